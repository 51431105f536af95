// The provider bases and the MI tables that carry a CIM server's calls to
// their virtual operations. Each table entry catches what the operation
// throws and turns it into the call's CMPI status.
#include "CmpiCpp.h"

#include <exception>

namespace CmpiCpp {

namespace {

// Gives the status a message only when there is text and a provider whose broker can make strings;
// otherwise the code goes out alone. The handlers of guarded call this, so an exception leaving
// here would pass through the C function table into the server; that is why the broker calls have
// their own catch.
CMPIStatus makeStatus(CmpiProvider *provider, CMPIrc rc, std::string const &message)
{
    CMPIStatus st{rc, nullptr};
    if (message.empty() || !provider)
        return st;
    try {
        // getBroker is virtual and returns null unless a provider overrides it, so a provider
        // without an override reports bare codes.
        CMPIBroker const *b = provider->getBroker();
        if (b && b->eft && b->eft->newString) {
            // The outcome of newString lands in a throwaway status, so a string that could not be
            // made does not replace the code being reported.
            CMPIStatus ignored{CMPI_RC_OK, nullptr};
            st.msg = b->eft->newString(b, message.c_str(), &ignored);
        }
    } catch (...) {
        // No message then; the code still reaches the server.
    }
    return st;
}

// Runs one operation and reports its outcome as a CMPI status; a result
// is closed with returnDone when the operation succeeded.
template <class Fn>
CMPIStatus guarded(CmpiProvider *provider, CMPIResult const *result, Fn &&fn)
{
    // Everything the operation does must happen inside fn, including building its wrapper
    // arguments, because only exceptions raised in this block become a status.
    try {
        fn();
        // Runs only after fn has returned, so whatever the provider delivered is already with the
        // server. A throw skips it and leaves the result unclosed. Operations without a result
        // pass null.
        if (result && result->ft && result->ft->returnDone)
            result->ft->returnDone(result);
        return CMPIStatus{CMPI_RC_OK, nullptr};
    } catch (CmpiStatus const &s) {
        // Keeps the code the provider chose. An operation left at its default, for example, throws
        // through notSupported and reaches the server as CMPI_RC_ERR_NOT_SUPPORTED, not as a
        // general failure.
        return makeStatus(provider, s.getRC(), s.getMessage());
    } catch (std::exception const &e) {
        // Other exceptions carry no CMPI code, so they become CMPI_RC_ERR_FAILED and only their
        // text tells them apart.
        return makeStatus(provider, CMPI_RC_ERR_FAILED, e.what());
    } catch (...) {
        return makeStatus(provider, CMPI_RC_ERR_FAILED, "unknown exception");
    }
}

// Shared by the cleanup entry of all four tables. Unless the server is terminating, the provider
// may refuse to be unloaded, and its cleanup is then not run, so it stays usable.
CMPIStatus cleanupProvider(CmpiProvider *provider, CMPIContext const *ctx,
                           CMPIBoolean terminating)
{
    CmpiContext context(ctx);
    // Holds a refusal to unload. The lambda returns normally in that case, so guarded reports
    // CMPI_RC_OK and the refusal needs a place of its own.
    CMPIStatus st{CMPI_RC_OK, nullptr};
    CMPIStatus failed = guarded(provider, nullptr, [&] {
        // A terminating server does not ask: unloadOK is skipped and cleanup runs whatever the
        // provider would have answered.
        if (!terminating) {
            int answer = provider->unloadOK(context);
            if (answer == doNotUnloadNow) {
                st.rc = CMPI_RC_DO_NOT_UNLOAD;
                return;
            }
            if (answer == neverUnload) {
                st.rc = CMPI_RC_NEVER_UNLOAD;
                return;
            }
        }
        // Reached when terminating, or when unloadOK gave any answer other than the two refusals.
        // The flag lets the provider tell the end of the server from a plain unload.
        provider->cleanup(context, terminating != 0);
    });
    // An exception wins over the stored answer. If unloadOK returns doNotUnloadNow, failed is OK
    // and st carries CMPI_RC_DO_NOT_UNLOAD; if cleanup throws, st is still OK and failed is
    // returned.
    return failed.rc != CMPI_RC_OK ? failed : st;
}

// Passes each path to the server as soon as the provider delivers it; nothing is collected here.
// The CMPI result is borrowed for one call, so a provider must not keep a reference to this object
// after its operation returns.
class RawObjectPathResult : public CmpiObjectPathResult {
public:
    explicit RawObjectPathResult(CMPIResult const *r) : r_(r) {}
    void deliver(CmpiObjectPath const &path) override
    {
        // A refusal by the server is thrown through the provider's own loop up to guarded, so
        // enumeration stops at the first path that cannot be returned.
        detail::throwIfFailed(r_->ft->returnObjectPath(r_, path.toCMPI()));
    }

private:
    CMPIResult const *r_;
};

// A query answer: the provider delivers the paths it found, while a CIM
// server takes the answer to execQuery as instances. Each path goes to the
// server as an instance of that path holding its keys.
class QueryInstanceResult : public CmpiObjectPathResult {
public:
    // The broker may be null here. The check waits until deliver, so a query that finds nothing
    // still succeeds for a provider without a broker.
    QueryInstanceResult(CMPIResult const *r, CMPIBroker const *broker) : r_(r), broker_(broker) {}
    void deliver(CmpiObjectPath const &path) override
    {
        if (!broker_)
            throw CmpiStatus(CMPI_RC_ERR_FAILED, "no broker to build the query's instances");
        CmpiInstance instance = makeCmpiInstance(CmpiBroker(broker_), path);
        // Copies the keys over as properties, since the server reads instances here. A path with
        // the key Tag="one" arrives as an instance whose property Tag is "one". Properties that
        // are not keys are not filled in.
        for (unsigned int k = 0; k < path.getKeyCount(); ++k) {
            std::pair<CmpiName, CmpiData> key = path.getKeyAt(k);
            instance.addProperty(key.first, key.second);
        }
        detail::throwIfFailed(r_->ft->returnInstance(r_, instance.toCMPI()));
    }

private:
    CMPIResult const *r_;
    CMPIBroker const *broker_;
};

// Hands over instances just as delivered. The property list of a request is not applied here; it
// goes to the provider's operation, which has to honour it.
class RawInstanceResult : public CmpiInstanceResult {
public:
    explicit RawInstanceResult(CMPIResult const *r) : r_(r) {}
    void deliver(CmpiInstance const &instance) override
    {
        detail::throwIfFailed(r_->ft->returnInstance(r_, instance.toCMPI()));
    }

private:
    CMPIResult const *r_;
};

// Serves two channels: a value delivered without a name is the method's return value, and one with
// a name is an output argument. The typed overloads all end in the CmpiData version of their
// channel, so conversion and error handling live in two places only.
class RawMethodResult : public CmpiMethodResult {
public:
    RawMethodResult(CMPIResult const *r, CMPIArgs *out) : r_(r), out_(out) {}

    void deliver(CmpiData const &value) override
    {
        // Starts as a null value of type CMPI_null; toArgument then sets the pointer and type that
        // returnData is given.
        CMPIValue const *v = nullptr;
        CMPIType t = CMPI_null;
        value.toArgument(v, t);
        detail::throwIfFailed(r_->ft->returnData(r_, v, t));
    }
    // The overloads for plain types let a provider write deliver(5) and get exactly an int, with
    // no ambiguity between the numeric versions. The temporary CmpiData lives until the inner
    // deliver has returned, so its value is still there when the server is called.
    void deliver(unsigned char v) override { deliver(CmpiData(v)); }
    void deliver(signed char v) override { deliver(CmpiData(v)); }
    void deliver(unsigned short v) override { deliver(CmpiData(v)); }
    void deliver(short v) override { deliver(CmpiData(v)); }
    void deliver(unsigned int v) override { deliver(CmpiData(v)); }
    void deliver(int v) override { deliver(CmpiData(v)); }
    void deliver(unsigned long long v) override { deliver(CmpiData(v)); }
    void deliver(long long v) override { deliver(CmpiData(v)); }
    void deliver(float v) override { deliver(CmpiData(v)); }
    void deliver(double v) override { deliver(CmpiData(v)); }
    void deliver(bool v) override { deliver(CmpiData(v)); }
    // Without this overload a string literal would go to the bool version, because C++ prefers the
    // built-in pointer to bool conversion over building a std::string.
    void deliver(char const *v) override { deliver(CmpiData(v)); }
    void deliver(std::string const &v) override { deliver(CmpiData(v)); }
    void deliver(CmpiObjectPath const &v) override { deliver(CmpiData(v)); }

    void deliver(CmpiName const &name, CmpiData const &value) override
    {
        // Checked only when a named value is delivered, so a method that just returns a value
        // works without an output list.
        if (!out_)
            throw CmpiStatus(CMPI_RC_ERR_INVALID_HANDLE, "no output argument list");
        CMPIValue const *v = nullptr;
        CMPIType t = CMPI_null;
        value.toArgument(v, t);
        detail::throwIfFailed(out_->ft->addArg(out_, name.c_str(), v, t));
    }
    // Named counterparts of the overloads above, with the same reasons for an exact version per
    // type. A new value type needs an overload in both groups.
    void deliver(CmpiName const &n, unsigned char v) override { deliver(n, CmpiData(v)); }
    void deliver(CmpiName const &n, signed char v) override { deliver(n, CmpiData(v)); }
    void deliver(CmpiName const &n, unsigned short v) override { deliver(n, CmpiData(v)); }
    void deliver(CmpiName const &n, short v) override { deliver(n, CmpiData(v)); }
    void deliver(CmpiName const &n, unsigned int v) override { deliver(n, CmpiData(v)); }
    void deliver(CmpiName const &n, int v) override { deliver(n, CmpiData(v)); }
    void deliver(CmpiName const &n, unsigned long long v) override { deliver(n, CmpiData(v)); }
    void deliver(CmpiName const &n, long long v) override { deliver(n, CmpiData(v)); }
    void deliver(CmpiName const &n, float v) override { deliver(n, CmpiData(v)); }
    void deliver(CmpiName const &n, double v) override { deliver(n, CmpiData(v)); }
    void deliver(CmpiName const &n, bool v) override { deliver(n, CmpiData(v)); }
    void deliver(CmpiName const &n, char const *v) override { deliver(n, CmpiData(v)); }
    void deliver(CmpiName const &n, std::string const &v) override { deliver(n, CmpiData(v)); }
    void deliver(CmpiName const &n, CmpiObjectPath const &v) override { deliver(n, CmpiData(v)); }

private:
    CMPIResult const *r_;
    CMPIArgs *out_;
};

// Building a std::string from a null pointer is undefined, so null becomes empty text. The
// provider therefore cannot tell an omitted argument from an empty one.
std::string textOrEmpty(char const *s) { return s ? s : ""; }

// ---- instance MI

CmpiInstanceProvider *instanceOf(CMPIInstanceMI *mi)
{
    // The handle was stored as a CmpiInstanceProvider pointer by that class's constructor and must
    // be cast back to exactly that type. A provider deriving from several of these bases has them
    // at different addresses, so going from void directly to CmpiProvider or to another base could
    // give a wrong pointer.
    return static_cast<CmpiInstanceProvider *>(const_cast<void *>(mi->hdl));
}

CMPIStatus instCleanup(CMPIInstanceMI *mi, CMPIContext const *ctx, CMPIBoolean terminating)
{
    return cleanupProvider(instanceOf(mi), ctx, terminating);
}

// The pattern of the entries below: recover the provider, then build the result adapter and the
// context and path wrappers inside the lambda, where an exception from their constructors is
// caught as well.
CMPIStatus instEnumNames(CMPIInstanceMI *mi, CMPIContext const *ctx, CMPIResult const *rslt,
                         CMPIObjectPath const *op)
{
    CmpiInstanceProvider *p = instanceOf(mi);
    return guarded(p, rslt, [&] {
        RawObjectPathResult result(rslt);
        p->enumInstanceNames(CmpiContext(ctx), CmpiObjectPath(op), result);
    });
}

// The property list goes through as the server's raw array; nothing here copies it or checks it
// for null.
CMPIStatus instEnum(CMPIInstanceMI *mi, CMPIContext const *ctx, CMPIResult const *rslt,
                    CMPIObjectPath const *op, char const **props)
{
    CmpiInstanceProvider *p = instanceOf(mi);
    return guarded(p, rslt, [&] {
        RawInstanceResult result(rslt);
        p->enumInstances(CmpiContext(ctx), CmpiObjectPath(op), props, result);
    });
}

// Uses the same adapter as enumInstances, so nothing here limits the provider to one delivery.
CMPIStatus instGet(CMPIInstanceMI *mi, CMPIContext const *ctx, CMPIResult const *rslt,
                   CMPIObjectPath const *op, char const **props)
{
    CmpiInstanceProvider *p = instanceOf(mi);
    return guarded(p, rslt, [&] {
        RawInstanceResult result(rslt);
        p->getInstance(CmpiContext(ctx), CmpiObjectPath(op), props, result);
    });
}

// The provider answers with the path of what it created, so the adapter takes paths although the
// input is an instance.
CMPIStatus instCreate(CMPIInstanceMI *mi, CMPIContext const *ctx, CMPIResult const *rslt,
                      CMPIObjectPath const *op, CMPIInstance const *inst)
{
    CmpiInstanceProvider *p = instanceOf(mi);
    return guarded(p, rslt, [&] {
        RawObjectPathResult result(rslt);
        p->createInstance(CmpiContext(ctx), CmpiObjectPath(op), CmpiInstance(inst), result);
    });
}

// There is nothing to deliver, so the operation gets no result object. The server's result still
// goes to guarded, which closes it with returnDone on success.
CMPIStatus instModify(CMPIInstanceMI *mi, CMPIContext const *ctx, CMPIResult const *rslt,
                      CMPIObjectPath const *op, CMPIInstance const *inst, char const **props)
{
    CmpiInstanceProvider *p = instanceOf(mi);
    return guarded(p, rslt, [&] {
        p->modifyInstance(CmpiContext(ctx), CmpiObjectPath(op), CmpiInstance(inst), props);
    });
}

CMPIStatus instDelete(CMPIInstanceMI *mi, CMPIContext const *ctx, CMPIResult const *rslt,
                      CMPIObjectPath const *op)
{
    CmpiInstanceProvider *p = instanceOf(mi);
    return guarded(p, rslt,
                   [&] { p->deleteInstance(CmpiContext(ctx), CmpiObjectPath(op)); });
}

CMPIStatus instQuery(CMPIInstanceMI *mi, CMPIContext const *ctx, CMPIResult const *rslt,
                     CMPIObjectPath const *op, char const *query, char const *lang)
{
    CmpiInstanceProvider *p = instanceOf(mi);
    return guarded(p, rslt, [&] {
        // Asking for the broker inside the lambda keeps an exception from an overridden getBroker
        // within guarded.
        QueryInstanceResult result(rslt, p->getBroker());
        p->execQuery(CmpiContext(ctx), CmpiObjectPath(op), textOrEmpty(query),
                     textOrEmpty(lang), result);
    });
}

// Initialised by position, so the functions must stay in the order of the CMPIInstanceMIFT
// members. Every instance provider points to this one table, so nothing specific to a provider can
// be kept in it; the handle in the MI tells them apart.
CMPIInstanceMIFT instanceFT = {CMPICurrentVersion, CMPICurrentVersion, "NRXCmpiCppInstance",
                               instCleanup, instEnumNames, instEnum, instGet, instCreate,
                               instModify, instDelete, instQuery};

// ---- method MI

CmpiMethodProvider *methodOf(CMPIMethodMI *mi)
{
    // The same rule as in instanceOf: the type must be the one whose constructor stored the
    // handle.
    return static_cast<CmpiMethodProvider *>(const_cast<void *>(mi->hdl));
}

CMPIStatus methCleanup(CMPIMethodMI *mi, CMPIContext const *ctx, CMPIBoolean terminating)
{
    return cleanupProvider(methodOf(mi), ctx, terminating);
}

CMPIStatus methInvoke(CMPIMethodMI *mi, CMPIContext const *ctx, CMPIResult const *rslt,
                      CMPIObjectPath const *op, char const *method, CMPIArgs const *in,
                      CMPIArgs *out)
{
    CmpiMethodProvider *p = methodOf(mi);
    return guarded(p, rslt, [&] {
        RawMethodResult result(rslt, out);
        // A call without input arguments gives the provider an empty list, so invokeMethod does
        // not have to deal with a null one.
        CmpiArgs args = in ? CmpiArgs(in) : CmpiArgs();
        p->invokeMethod(CmpiContext(ctx), CmpiObjectPath(op), CmpiName(method), args, result);
    });
}

// Entries go by position here too: cleanup first, then the invocation.
CMPIMethodMIFT methodFT = {CMPICurrentVersion, CMPICurrentVersion, "NRXCmpiCppMethod",
                           methCleanup, methInvoke};

// ---- association MI

CmpiAssociationProvider *assocOf(CMPIAssociationMI *mi)
{
    // Matches the pointer stored by the CmpiAssociationProvider constructor.
    return static_cast<CmpiAssociationProvider *>(const_cast<void *>(mi->hdl));
}

CMPIStatus assocCleanup(CMPIAssociationMI *mi, CMPIContext const *ctx, CMPIBoolean terminating)
{
    return cleanupProvider(assocOf(mi), ctx, terminating);
}

CMPIStatus assocAssociators(CMPIAssociationMI *mi, CMPIContext const *ctx,
                            CMPIResult const *rslt, CMPIObjectPath const *op,
                            char const *assocClass, char const *resultClass, char const *role,
                            char const *resultRole, char const **props)
{
    CmpiAssociationProvider *p = assocOf(mi);
    return guarded(p, rslt, [&] {
        RawInstanceResult result(rslt);
        // The four names have the same type, so the compiler would accept them in a wrong order.
        // They must stay as association class, result class, role, result role, as in
        // associatorNames.
        p->associators(CmpiContext(ctx), CmpiObjectPath(op), CmpiName(assocClass),
                       CmpiName(resultClass), CmpiName(role), CmpiName(resultRole), props,
                       result);
    });
}

// Takes the same four filters as assocAssociators but no property list, since only paths are
// returned.
CMPIStatus assocAssociatorNames(CMPIAssociationMI *mi, CMPIContext const *ctx,
                                CMPIResult const *rslt, CMPIObjectPath const *op,
                                char const *assocClass, char const *resultClass,
                                char const *role, char const *resultRole)
{
    CmpiAssociationProvider *p = assocOf(mi);
    return guarded(p, rslt, [&] {
        RawObjectPathResult result(rslt);
        p->associatorNames(CmpiContext(ctx), CmpiObjectPath(op), CmpiName(assocClass),
                           CmpiName(resultClass), CmpiName(role), CmpiName(resultRole), result);
    });
}

// Has two name filters where associators has four: the associations are themselves the results, so
// the result class already selects them and there is no far end to filter.
CMPIStatus assocReferences(CMPIAssociationMI *mi, CMPIContext const *ctx, CMPIResult const *rslt,
                           CMPIObjectPath const *op, char const *resultClass, char const *role,
                           char const **props)
{
    CmpiAssociationProvider *p = assocOf(mi);
    return guarded(p, rslt, [&] {
        RawInstanceResult result(rslt);
        p->references(CmpiContext(ctx), CmpiObjectPath(op), CmpiName(resultClass),
                      CmpiName(role), props, result);
    });
}

// The path-only form of assocReferences.
CMPIStatus assocReferenceNames(CMPIAssociationMI *mi, CMPIContext const *ctx,
                               CMPIResult const *rslt, CMPIObjectPath const *op,
                               char const *resultClass, char const *role)
{
    CmpiAssociationProvider *p = assocOf(mi);
    return guarded(p, rslt, [&] {
        RawObjectPathResult result(rslt);
        p->referenceNames(CmpiContext(ctx), CmpiObjectPath(op), CmpiName(resultClass),
                          CmpiName(role), result);
    });
}

CMPIAssociationMIFT associationFT = {CMPICurrentVersion, CMPICurrentVersion,
                                     "NRXCmpiCppAssociation", assocCleanup, assocAssociators,
                                     assocAssociatorNames, assocReferences, assocReferenceNames};

// ---- indication MI

CmpiIndicationProvider *indicationOf(CMPIIndicationMI *mi)
{
    // Matches the pointer stored by the CmpiIndicationProvider constructor.
    return static_cast<CmpiIndicationProvider *>(const_cast<void *>(mi->hdl));
}

CMPIStatus indCleanup(CMPIIndicationMI *mi, CMPIContext const *ctx, CMPIBoolean terminating)
{
    return cleanupProvider(indicationOf(mi), ctx, terminating);
}

CMPIStatus indAuthorize(CMPIIndicationMI *mi, CMPIContext const *ctx,
                        CMPISelectExp const *filter, char const *className,
                        CMPIObjectPath const *op, char const *owner)
{
    CmpiIndicationProvider *p = indicationOf(mi);
    // Indication calls have no CMPI result to fill or close, so guarded gets null and the status
    // is the whole answer. A provider refuses a filter by throwing.
    return guarded(p, nullptr, [&] {
        // The filter is handed over as the raw CMPI pointer, unlike the context and path, which
        // are wrapped.
        p->authorizeFilter(CmpiContext(ctx), filter, textOrEmpty(className), CmpiObjectPath(op),
                           textOrEmpty(owner));
    });
}

CMPIStatus indMustPoll(CMPIIndicationMI *mi, CMPIContext const *ctx, CMPISelectExp const *filter,
                       char const *className, CMPIObjectPath const *op)
{
    CmpiIndicationProvider *p = indicationOf(mi);
    return guarded(p, nullptr, [&] {
        // The operation returns nothing, so the server learns the provider's answer only from
        // whether it threw and with which code.
        p->mustPoll(CmpiContext(ctx), filter, textOrEmpty(className), CmpiObjectPath(op));
    });
}

CMPIStatus indActivate(CMPIIndicationMI *mi, CMPIContext const *ctx, CMPISelectExp const *filter,
                       char const *className, CMPIObjectPath const *op, CMPIBoolean first)
{
    CmpiIndicationProvider *p = indicationOf(mi);
    return guarded(p, nullptr, [&] {
        // Comparing with zero turns any nonzero CMPIBoolean into true before it reaches the C++
        // interface.
        p->activateFilter(CmpiContext(ctx), filter, textOrEmpty(className), CmpiObjectPath(op),
                          first != 0);
    });
}

CMPIStatus indDeactivate(CMPIIndicationMI *mi, CMPIContext const *ctx,
                         CMPISelectExp const *filter, char const *className,
                         CMPIObjectPath const *op, CMPIBoolean last)
{
    CmpiIndicationProvider *p = indicationOf(mi);
    return guarded(p, nullptr, [&] {
        // The flag now marks the last deactivation, where activateFilter was told of the first
        // activation.
        p->deactivateFilter(CmpiContext(ctx), filter, textOrEmpty(className), CmpiObjectPath(op),
                            last != 0);
    });
}

CMPIStatus indEnable(CMPIIndicationMI *mi, CMPIContext const *ctx)
{
    CmpiIndicationProvider *p = indicationOf(mi);
    return guarded(p, nullptr, [&] { p->enableIndications(CmpiContext(ctx)); });
}

CMPIStatus indDisable(CMPIIndicationMI *mi, CMPIContext const *ctx)
{
    CmpiIndicationProvider *p = indicationOf(mi);
    return guarded(p, nullptr, [&] { p->disableIndications(CmpiContext(ctx)); });
}

// Must follow the member order of CMPIIndicationMIFT. Several entries differ little in signature,
// so keep each in its place when adding one.
CMPIIndicationMIFT indicationFT = {CMPICurrentVersion, CMPICurrentVersion,
                                   "NRXCmpiCppIndication", indCleanup, indAuthorize,
                                   indMustPoll, indActivate, indDeactivate, indEnable,
                                   indDisable};

// The default body of the instance, method and association operations. A provider overrides just
// what it offers, and guarded turns the exception into the status for the rest.
[[noreturn]] void notSupported() { throw CmpiStatus(CMPI_RC_ERR_NOT_SUPPORTED); }

}  // namespace

CmpiResult::~CmpiResult() = default;

CmpiProvider::CmpiProvider() = default;
CmpiProvider::~CmpiProvider() = default;
// By default a provider agrees to be unloaded, so cleanupProvider goes on to call cleanup.
int CmpiProvider::unloadOK(CmpiContext const &) { return okToUnload; }
void CmpiProvider::cleanup(CmpiContext const &, bool) {}
// A provider should override this to send error texts, and has to if its execQuery delivers paths,
// because QueryInstanceResult throws without a broker.
CMPIBroker const *CmpiProvider::getBroker() { return nullptr; }

// Stores the handle first and the table second. The handle is this object's own address, so the
// provider must stay alive and in place for as long as the server may call through mi_.
CmpiInstanceProvider::CmpiInstanceProvider() : mi_{this, &instanceFT} {}
CmpiInstanceProvider::~CmpiInstanceProvider() = default;
void CmpiInstanceProvider::enumInstanceNames(CmpiContext const &, CmpiObjectPath const &,
                                             CmpiObjectPathResult &)
{
    notSupported();
}
void CmpiInstanceProvider::enumInstances(CmpiContext const &, CmpiObjectPath const &,
                                         char const **, CmpiInstanceResult &)
{
    notSupported();
}
void CmpiInstanceProvider::getInstance(CmpiContext const &, CmpiObjectPath const &,
                                       char const **, CmpiInstanceResult &)
{
    notSupported();
}
void CmpiInstanceProvider::createInstance(CmpiContext const &, CmpiObjectPath const &,
                                          CmpiInstance const &, CmpiObjectPathResult &)
{
    notSupported();
}
void CmpiInstanceProvider::modifyInstance(CmpiContext const &, CmpiObjectPath const &,
                                          CmpiInstance const &, char const **)
{
    notSupported();
}
void CmpiInstanceProvider::deleteInstance(CmpiContext const &, CmpiObjectPath const &)
{
    notSupported();
}
void CmpiInstanceProvider::execQuery(CmpiContext const &, CmpiObjectPath const &,
                                     std::string const &, std::string const &,
                                     CmpiObjectPathResult &)
{
    notSupported();
}

// The handle is the CmpiMethodProvider part of the object, which methodOf relies on.
CmpiMethodProvider::CmpiMethodProvider() : mi_{this, &methodFT} {}
CmpiMethodProvider::~CmpiMethodProvider() = default;
void CmpiMethodProvider::invokeMethod(CmpiContext const &, CmpiObjectPath const &,
                                      CmpiName const &, CmpiArgs const &, CmpiMethodResult &)
{
    notSupported();
}

// Sets the handle that assocOf casts back.
CmpiAssociationProvider::CmpiAssociationProvider() : mi_{this, &associationFT} {}
CmpiAssociationProvider::~CmpiAssociationProvider() = default;
void CmpiAssociationProvider::associators(CmpiContext const &, CmpiObjectPath const &,
                                          CmpiName const &, CmpiName const &, CmpiName const &,
                                          CmpiName const &, char const **, CmpiInstanceResult &)
{
    notSupported();
}
void CmpiAssociationProvider::associatorNames(CmpiContext const &, CmpiObjectPath const &,
                                              CmpiName const &, CmpiName const &,
                                              CmpiName const &, CmpiName const &,
                                              CmpiObjectPathResult &)
{
    notSupported();
}
void CmpiAssociationProvider::references(CmpiContext const &, CmpiObjectPath const &,
                                         CmpiName const &, CmpiName const &, char const **,
                                         CmpiInstanceResult &)
{
    notSupported();
}
void CmpiAssociationProvider::referenceNames(CmpiContext const &, CmpiObjectPath const &,
                                             CmpiName const &, CmpiName const &,
                                             CmpiObjectPathResult &)
{
    notSupported();
}

CmpiIndicationProvider::CmpiIndicationProvider() : mi_{this, &indicationFT} {}
CmpiIndicationProvider::~CmpiIndicationProvider() = default;
// Unlike the operations above, the indication defaults do nothing and return, which reaches the
// server as CMPI_RC_OK. A provider that does not override this one accepts every filter.
void CmpiIndicationProvider::authorizeFilter(CmpiContext const &, _CMPISelectExp const *,
                                             std::string const &, CmpiObjectPath const &,
                                             std::string const &)
{
}
void CmpiIndicationProvider::mustPoll(CmpiContext const &, _CMPISelectExp const *,
                                      std::string const &, CmpiObjectPath const &)
{
}
// Doing nothing counts as success, so a provider that needs to track its active filters must
// override both this and deactivateFilter.
void CmpiIndicationProvider::activateFilter(CmpiContext const &, _CMPISelectExp const *,
                                            std::string const &, CmpiObjectPath const &, bool)
{
}
void CmpiIndicationProvider::deactivateFilter(CmpiContext const &, _CMPISelectExp const *,
                                              std::string const &, CmpiObjectPath const &, bool)
{
}
void CmpiIndicationProvider::enableIndications(CmpiContext const &) {}
void CmpiIndicationProvider::disableIndications(CmpiContext const &) {}

}  // namespace CmpiCpp
