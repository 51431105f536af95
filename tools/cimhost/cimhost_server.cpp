// The server: broker tables, request contexts, results, enumerations,
// plug-in loading and the routing of requests and upcalls.
#include "cimhost.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <thread>

namespace cimhost {

// One provider name loaded from one library, with the tables its factories returned. A null MI
// pointer means that kind of request is not served here, and the routing code tests for it before
// each call. cleanup(true) sets all four back to null while the entry itself stays in plugins_.
struct Server::Plugin {
    void *handle = nullptr;
    std::string name;
    // Matched through isA(), so naming a base class here also claims its registered subclasses.
    std::vector<std::string> classes;
    CMPIInstanceMI *inst = nullptr;
    CMPIAssociationMI *assoc = nullptr;
    CMPIMethodMI *meth = nullptr;
    CMPIIndicationMI *ind = nullptr;
};

namespace {

CMPIStatus ok() { return CMPIStatus{CMPI_RC_OK, nullptr}; }
// Callers may pass a null rc when they do not want a status. The message is cleared too, so that
// an earlier failure's text is not read together with the new code.
void setRc(CMPIStatus *rc, CMPIrc code)
{
    if (rc) {
        rc->rc = code;
        rc->msg = nullptr;
    }
}

// The broker's hdl is the Server pointer set in the constructor's initialiser. The cast back from
// void is only valid while that field holds exactly a Server pointer.
Server *serverOf(CMPIBroker const *mb) { return static_cast<Server *>(const_cast<void *>(mb->hdl)); }

std::string text(CMPIString const *s) { return stringText(s); }

// Returns its own copy of the name, unlike classView(), so the result outlives the path.
// doDeliver() depends on this: it releases the path first and looks the name up afterwards.
std::string classOf(CMPIObjectPath const *op)
{
    CMPIStatus rc = ok();
    CMPIString *s = op->ft->getClassName(op, &rc);
    return text(s);
}

// The class name where the path keeps it: valid while the path is.
std::string_view classView(CMPIObjectPath const *op)
{
    CMPIStatus rc = ok();
    CMPIString const *s = op->ft->getClassName(op, &rc);
    // A missing string or a null character pointer both give an empty view. isA() and
    // firstDeclaredKey() stop at once on an empty name, so a path without a class matches nothing
    // and has no declared keys.
    char const *p = s ? s->ft->getCharPtr(s, &rc) : nullptr;
    return p ? std::string_view(p) : std::string_view();
}

std::string nsOf(CMPIObjectPath const *op)
{
    CMPIStatus rc = ok();
    return text(op->ft->getNameSpace(op, &rc));
}

// ---- context

struct CtxObj {
    CMPIContext c;
    // Kept in the order of adding and without removing duplicates. The lookup by name scans from
    // the front, so when a name is added twice the first value keeps winning, while the count and
    // the access by index show both.
    std::vector<std::pair<std::string, Value>> entries;
    // Name strings created by the access by index. The context owns them and releases them in its
    // destructor, so the caller must neither release them nor use them after the context is gone.
    std::vector<CMPIString *> handedOut;
    ~CtxObj()
    {
        for (CMPIString *s : handedOut)
            s->ft->release(s);
    }
};

CtxObj *ctxOf(CMPIContext const *c) { return static_cast<CtxObj *>(c->hdl); }
CMPIContext *makeContext();

// Sets both flags, so a caller that tests only for "not found" and one that tests only for null
// each see that there is no value.
CMPIData missing()
{
    CMPIData d{};
    d.state = CMPI_notFound | CMPI_nullValue;
    return d;
}

// The initialisers are positional: each lambda has to stand where the CMPI header declares its
// function. Two entries of the same signature swapped by mistake would still compile.
CMPIContextFT contextFT = {
    CMPICurrentVersion,
    [](CMPIContext *c) -> CMPIStatus {
        delete ctxOf(c);
        return ok();
    },
    [](CMPIContext const *c, CMPIStatus *rc) -> CMPIContext * {
        setRc(rc, CMPI_RC_OK);
        CMPIContext *copy = makeContext();
        // Only the entries are copied. The strings in handedOut stay with the original, because
        // two contexts listing the same string would both release it.
        ctxOf(copy)->entries = ctxOf(c)->entries;
        return copy;
    },
    [](CMPIContext const *c, char const *name, CMPIStatus *rc) -> CMPIData {
        // The comparison is case-sensitive and the first match ends the search. A null name
        // matches no entry and so ends as "no such property".
        for (auto const &e : ctxOf(c)->entries)
            if (name && e.first == name) {
                setRc(rc, CMPI_RC_OK);
                return e.second.data();
            }
        setRc(rc, CMPI_RC_ERR_NO_SUCH_PROPERTY);
        return missing();
    },
    [](CMPIContext const *c, CMPICount index, CMPIString **name, CMPIStatus *rc) -> CMPIData {
        CtxObj *o = ctxOf(c);
        // The index counts from zero: a context from newContext() has three entries, so 0 to 2 are
        // valid and 3 gives the error. On that path *name is left untouched.
        if (index >= o->entries.size()) {
            setRc(rc, CMPI_RC_ERR_NO_SUCH_PROPERTY);
            return missing();
        }
        if (name) {
            *name = newString(o->entries[index].first.c_str());
            // The context is const for the caller, but its state is reached through hdl, which is
            // how the string can still be noted for release.
            o->handedOut.push_back(*name);
        }
        setRc(rc, CMPI_RC_OK);
        return o->entries[index].second.data();
    },
    [](CMPIContext const *c, CMPIStatus *rc) -> CMPICount {
        setRc(rc, CMPI_RC_OK);
        return static_cast<CMPICount>(ctxOf(c)->entries.size());
    },
    [](CMPIContext const *c, char const *name, CMPIValue const *value,
       CMPIType type) -> CMPIStatus {
        // Appends without looking for an existing entry of that name, so this cannot be used to
        // change a value already set. A null name is stored as empty text, since std::string
        // cannot be built from a null pointer.
        ctxOf(c)->entries.emplace_back(name ? name : "", Value(value, type));
        return ok();
    },
};

CMPIContext *makeContext()
{
    // The handle can only be filled in after the allocation, when the object's address is known.
    // Every function in the table goes through it, so it must be set before the context is handed
    // out. The caller ends the context's life with ft->release.
    auto *c = new CtxObj{{nullptr, &contextFT}, {}, {}};
    c->c.hdl = c;
    return &c->c;
}

// ---- result

// What a request's result takes, as a CIM server encodes its answer: paths
// for the name requests and createInstance, instances for the instance,
// associator, reference and query requests.
enum class Due { anything, paths, instances };

struct ResObj {
    CMPIResult c;
    std::vector<Value> items;
    bool done = false;
    Due due = Due::anything;
    // When null, keep() skips the key check and tests only the kind of result.
    Server const *server = nullptr;
    std::string refused;  // the first result a real server could not take

    // Defined below resultFT, because the constructor stores the table's address while the table's
    // lambdas need this type to be complete.
    ResObj(Due d, Server const *s);
    // c.hdl points back at this very object. A copy would carry the handle of the original, and
    // results returned through the copy would land in the wrong place.
    ResObj(ResObj const &) = delete;
    ResObj &operator=(ResObj const &) = delete;

    // Remembers only the first reason but answers each refused call with its own message. The note
    // in `refused` matters more than the returned status: resultReply() reads it, so a provider
    // that ignores the status still gets a failed request.
    CMPIStatus refuse(std::string const &why)
    {
        if (refused.empty())
            refused = why;
        return CMPIStatus{CMPI_RC_ERR_FAILED, newString(("cimhost: " + why).c_str())};
    }
    // Keeps one delivered path or instance, unless this result is due the
    // other kind (`wrongWhen`) or the server finds a key without a value.
    template <class KeyCheck>
    CMPIStatus keep(CMPIValue const &v, CMPIType type, Due wrongWhen, char const *wrongKind,
                    KeyCheck const &keyWithoutValue)
    {
        // Due::anything is never passed as wrongWhen, so method results accept both paths and
        // instances. For the others the kind decides first: an instance delivered to
        // enumInstanceNames is refused before its keys are looked at.
        if (due == wrongWhen)
            return refuse(wrongKind);
        if (server) {
            // An empty answer means that nothing is wrong; otherwise the text is the reason itself
            // and becomes part of the refusal.
            std::string why = keyWithoutValue(*server);
            if (!why.empty())
                return refuse(why);
        }
        items.emplace_back(&v, type);
        return ok();
    }
};

ResObj *resOf(CMPIResult const *r) { return static_cast<ResObj *>(r->hdl); }

CMPIResultFT resultFT = {
    CMPICurrentVersion,
    [](CMPIResult *) -> CMPIStatus { return ok(); },  // results live on the server's stack
    [](CMPIResult const *, CMPIStatus *rc) -> CMPIResult * {
        setRc(rc, CMPI_RC_ERR_NOT_SUPPORTED);
        return nullptr;
    },
    [](CMPIResult const *r, CMPIValue const *value, CMPIType type) -> CMPIStatus {
        // Plain data goes in without the checks in keep(). A method's return value arrives this
        // way, and doInvoke() later reads it from the first item.
        resOf(r)->items.emplace_back(value, type);
        return ok();
    },
    [](CMPIResult const *r, CMPIInstance const *inst) -> CMPIStatus {
        // A null instance is only reported to the provider. It is not noted as a refusal, so it
        // does not by itself fail the whole request.
        if (!inst)
            return CMPIStatus{CMPI_RC_ERR_INVALID_PARAMETER, nullptr};
        CMPIValue v{};
        v.inst = const_cast<CMPIInstance *>(inst);
        return resOf(r)->keep(v, CMPI_instance, Due::paths, "an instance where a path is due",
                              [&](Server const &s) {
                                  // Asked before the keys, so an instance with both problems is
                                  // refused for the array property. The returned name goes into
                                  // the message, which lets the provider's author find the
                                  // property.
                                  std::string const array = arraySetOnClone(inst);
                                  if (!array.empty())
                                      return "an array property set on a cloned instance: " + array;
                                  return s.keyWithoutValue(inst);
                              });
    },
    [](CMPIResult const *r, CMPIObjectPath const *op) -> CMPIStatus {
        if (!op)
            return CMPIStatus{CMPI_RC_ERR_INVALID_PARAMETER, nullptr};
        CMPIValue v{};
        v.ref = const_cast<CMPIObjectPath *>(op);
        return resOf(r)->keep(v, CMPI_ref, Due::instances, "a path where an instance is due",
                              [&](Server const &s) { return s.keyWithoutValue(op); });
    },
    [](CMPIResult const *r) -> CMPIStatus {
        resOf(r)->done = true;
        return ok();
    },
    [](CMPIResult const *, CMPIError const *) -> CMPIStatus { return ok(); },
};

ResObj::ResObj(Due d, Server const *s) : c{this, &resultFT}, due(d), server(s) {}

// The reply of one MI call: its status and what it delivered; a result the
// server refused fails the request with the refusal, whatever the provider
// made of it.
Reply resultReply(CMPIStatus const &st, ResObj &res);

// ---- enumeration

struct EnumObj {
    CMPIEnumeration c;
    std::vector<Value> items;
    // Index of the next item to hand out. It runs from 0 to items.size(), and the latter means the
    // enumeration is used up.
    size_t next = 0;
};

EnumObj *enumOf(CMPIEnumeration const *e) { return static_cast<EnumObj *>(e->hdl); }
CMPIEnumeration *makeEnum(std::vector<Value> items);

CMPIEnumerationFT enumerationFT = {
    CMPICurrentVersion,
    [](CMPIEnumeration *e) -> CMPIStatus {
        delete enumOf(e);
        return ok();
    },
    [](CMPIEnumeration const *e, CMPIStatus *rc) -> CMPIEnumeration * {
        setRc(rc, CMPI_RC_OK);
        CMPIEnumeration *copy = makeEnum(enumOf(e)->items);
        // The copy continues where the original stands: after two of five items have been read,
        // both have three left and then move on independently.
        enumOf(copy)->next = enumOf(e)->next;
        return copy;
    },
    [](CMPIEnumeration const *e, CMPIStatus *rc) -> CMPIData {
        EnumObj *o = enumOf(e);
        // At the end the position is not moved, so calling again gives the same error and the same
        // null data.
        if (o->next >= o->items.size()) {
            setRc(rc, CMPI_RC_ERR_NO_SUCH_PROPERTY);
            return missing();
        }
        setRc(rc, CMPI_RC_OK);
        // The position advances only here, on a successful read; asking whether more items follow
        // leaves it alone.
        return o->items[o->next++].data();
    },
    [](CMPIEnumeration const *e, CMPIStatus *rc) -> CMPIBoolean {
        setRc(rc, CMPI_RC_OK);
        return enumOf(e)->next < enumOf(e)->items.size();
    },
    [](CMPIEnumeration const *, CMPIStatus *rc) -> CMPIArray * {
        setRc(rc, CMPI_RC_ERR_NOT_SUPPORTED);
        return nullptr;
    },
};

// Takes the list by value so that doUpcall() can move its items in while cloning passes a copy.
// The caller owns the returned enumeration and must release it.
CMPIEnumeration *makeEnum(std::vector<Value> items)
{
    auto *e = new EnumObj{{nullptr, &enumerationFT}, std::move(items), 0};
    e->c.hdl = e;
    return &e->c;
}

// ---- broker tables

CMPIBrokerFT brokerFT = {
    CMPI_MB_Class_2 | CMPI_MB_Supports_IndicationMI,
    CMPICurrentVersion,
    "cimhost",
    [](CMPIBroker const *, CMPIContext const *ctx) -> CMPIContext * {
        // A new thread gets a context of its own with the same entries, so it does not depend on
        // how long the caller's context lives. Without a context to copy it gets an empty one.
        CMPIStatus rc = ok();
        return ctx ? ctx->ft->clone(ctx, &rc) : makeContext();
    },
    [](CMPIBroker const *, CMPIContext const *) -> CMPIStatus { return ok(); },
    [](CMPIBroker const *, CMPIContext const *) -> CMPIStatus { return ok(); },
    [](CMPIBroker const *mb, CMPIContext const *, char const *ns,
       CMPIInstance const *ind) -> CMPIStatus { return serverOf(mb)->doDeliver(ns, ind); },
    [](CMPIBroker const *mb, CMPIContext const *ctx, CMPIObjectPath const *op,
       CMPIStatus *rc) -> CMPIEnumeration * {
        return serverOf(mb)->doUpcall("enumInstanceNames", ctx, op, nullptr, rc);
    },
    [](CMPIBroker const *mb, CMPIContext const *ctx, CMPIObjectPath const *op,
       char const **props, CMPIStatus *rc) -> CMPIInstance * {
        // doUpcall() answers every kind with an enumeration, so a single instance has to be
        // unpacked from it. If it returns null, rc already holds the reason and must not be
        // overwritten.
        CMPIEnumeration *e = serverOf(mb)->doUpcall("getInstance", ctx, op, props, rc);
        if (!e)
            return nullptr;
        CMPIInstance *found = nullptr;
        if (!enumOf(e)->items.empty()) {
            CMPIData const &d = enumOf(e)->items[0].data();
            CMPIStatus ignored = ok();
            // The item belongs to the enumeration released just below, so the caller is given a
            // clone. An item of another type leaves `found` null and ends as "not found", as does
            // an empty enumeration.
            if (d.type == CMPI_instance && d.value.inst)
                found = d.value.inst->ft->clone(d.value.inst, &ignored);
        }
        e->ft->release(e);
        if (!found)
            setRc(rc, CMPI_RC_ERR_NOT_FOUND);
        return found;
    },
    [](CMPIBroker const *, CMPIContext const *, CMPIObjectPath const *, CMPIInstance const *,
       CMPIStatus *rc) -> CMPIObjectPath * {
        setRc(rc, CMPI_RC_ERR_NOT_SUPPORTED);
        return nullptr;
    },
    [](CMPIBroker const *, CMPIContext const *, CMPIObjectPath const *, CMPIInstance const *,
       char const **) -> CMPIStatus { return CMPIStatus{CMPI_RC_ERR_NOT_SUPPORTED, nullptr}; },
    [](CMPIBroker const *, CMPIContext const *, CMPIObjectPath const *) -> CMPIStatus {
        return CMPIStatus{CMPI_RC_ERR_NOT_SUPPORTED, nullptr};
    },
    [](CMPIBroker const *, CMPIContext const *, CMPIObjectPath const *, char const *,
       char const *, CMPIStatus *rc) -> CMPIEnumeration * {
        setRc(rc, CMPI_RC_ERR_NOT_SUPPORTED);
        return nullptr;
    },
    [](CMPIBroker const *mb, CMPIContext const *ctx, CMPIObjectPath const *op,
       char const **props, CMPIStatus *rc) -> CMPIEnumeration * {
        return serverOf(mb)->doUpcall("enumInstances", ctx, op, props, rc);
    },
    [](CMPIBroker const *mb, CMPIContext const *ctx, CMPIObjectPath const *op, char const *ac,
       char const *rcl, char const *role, char const *rrole, char const **props,
       CMPIStatus *rc) -> CMPIEnumeration * {
        return serverOf(mb)->doUpcall("associators", ctx, op, props, rc, ac, rcl, role, rrole);
    },
    [](CMPIBroker const *mb, CMPIContext const *ctx, CMPIObjectPath const *op, char const *ac,
       char const *rcl, char const *role, char const *rrole,
       CMPIStatus *rc) -> CMPIEnumeration * {
        return serverOf(mb)->doUpcall("associatorNames", ctx, op, nullptr, rc, ac, rcl, role,
                                      rrole);
    },
    [](CMPIBroker const *mb, CMPIContext const *ctx, CMPIObjectPath const *op, char const *rcl,
       char const *role, char const **props, CMPIStatus *rc) -> CMPIEnumeration * {
        // The class filter is passed as resultClass while assocClass stays null. assocRequest()
        // therefore leaves out no association provider by class, and each provider applies the
        // filter itself.
        return serverOf(mb)->doUpcall("references", ctx, op, props, rc, nullptr, rcl, role);
    },
    [](CMPIBroker const *mb, CMPIContext const *ctx, CMPIObjectPath const *op, char const *rcl,
       char const *role, CMPIStatus *rc) -> CMPIEnumeration * {
        return serverOf(mb)->doUpcall("referenceNames", ctx, op, nullptr, rc, nullptr, rcl,
                                      role);
    },
    [](CMPIBroker const *mb, CMPIContext const *ctx, CMPIObjectPath const *op,
       char const *method, CMPIArgs const *in, CMPIArgs *out, CMPIStatus *rc) -> CMPIData {
        return serverOf(mb)->doInvoke(ctx, op, method, in, out, rc);
    },
    [](CMPIBroker const *, CMPIContext const *, CMPIObjectPath const *, char const *,
       CMPIValue const *, CMPIType) -> CMPIStatus {
        return CMPIStatus{CMPI_RC_ERR_NOT_SUPPORTED, nullptr};
    },
    [](CMPIBroker const *, CMPIContext const *, CMPIObjectPath const *, char const *,
       CMPIStatus *rc) -> CMPIData {
        setRc(rc, CMPI_RC_ERR_NOT_SUPPORTED);
        return missing();
    },
};

// Returns the default text unchanged: the message id is ignored and the extra arguments are never
// read, so placeholders in the text stay as they are.
CMPIString *getMessage(CMPIBroker const *, char const *, char const *defMsg, CMPIStatus *rc,
                       CMPICount, ...)
{
    setRc(rc, CMPI_RC_OK);
    return newString(defMsg);
}

// The file handle is ignored like the id. Providers get their default text here even though
// opening a message file reports "not supported".
CMPIString *getMessage2(CMPIBroker const *, char const *, CMPIMsgFileHandle const,
                        char const *defMsg, CMPIStatus *rc, CMPICount, ...)
{
    setRc(rc, CMPI_RC_OK);
    return newString(defMsg);
}

// Factory functions for providers. They are positional like the other tables, and those that
// return a new object hand it over to the provider, which releases it through its ft table or the
// free functions in memFT.
CMPIBrokerEncFT encFT = {
    CMPICurrentVersion,
    [](CMPIBroker const *, CMPIObjectPath const *op, CMPIStatus *rc) -> CMPIInstance * {
        if (!op) {
            setRc(rc, CMPI_RC_ERR_INVALID_PARAMETER);
            return nullptr;
        }
        setRc(rc, CMPI_RC_OK);
        return newInstance(op);
    },
    [](CMPIBroker const *, char const *ns, char const *cn, CMPIStatus *rc) -> CMPIObjectPath * {
        setRc(rc, CMPI_RC_OK);
        // Null arguments become empty text, so a provider may create a path first and fill in its
        // namespace later.
        return newObjectPath(ns ? ns : "", cn ? cn : "");
    },
    [](CMPIBroker const *, CMPIStatus *rc) -> CMPIArgs * {
        setRc(rc, CMPI_RC_OK);
        return newArgs();
    },
    [](CMPIBroker const *, char const *data, CMPIStatus *rc) -> CMPIString * {
        setRc(rc, CMPI_RC_OK);
        return newString(data);
    },
    [](CMPIBroker const *, CMPICount max, CMPIType type, CMPIStatus *rc) -> CMPIArray * {
        setRc(rc, CMPI_RC_OK);
        return newArray(max, type);
    },
    [](CMPIBroker const *, CMPIStatus *rc) -> CMPIDateTime * {
        setRc(rc, CMPI_RC_OK);
        auto now = std::chrono::system_clock::now().time_since_epoch();
        // The time is counted in microseconds since the system clock's epoch, so one second is
        // 1000000. The false marks a point in time rather than an interval.
        return newDateTime(static_cast<unsigned long long>(
                               std::chrono::duration_cast<std::chrono::microseconds>(now).count()),
                           false);
    },
    [](CMPIBroker const *, CMPIUint64 binTime, CMPIBoolean interval,
       CMPIStatus *rc) -> CMPIDateTime * {
        setRc(rc, CMPI_RC_OK);
        return newDateTime(binTime, interval != 0);
    },
    [](CMPIBroker const *, char const *utcTime, CMPIStatus *rc) -> CMPIDateTime * {
        unsigned long long usec = 0;
        bool interval = false;
        // Null and unparsable text are answered alike. usec and interval are used only after
        // parseDateTime() has reported success.
        if (!utcTime || !parseDateTime(utcTime, usec, interval)) {
            setRc(rc, CMPI_RC_ERR_INVALID_PARAMETER);
            return nullptr;
        }
        setRc(rc, CMPI_RC_OK);
        return newDateTime(usec, interval);
    },
    [](CMPIBroker const *, char const *, char const *, CMPIArray **,
       CMPIStatus *rc) -> CMPISelectExp * {
        setRc(rc, CMPI_RC_ERR_NOT_SUPPORTED);
        return nullptr;
    },
    [](CMPIBroker const *mb, CMPIObjectPath const *op, char const *type,
       CMPIStatus *rc) -> CMPIBoolean {
        if (!op || !type) {
            setRc(rc, CMPI_RC_ERR_INVALID_PARAMETER);
            return 0;
        }
        setRc(rc, CMPI_RC_OK);
        // The view into the path is enough here, because the path outlives the call. A class never
        // registered with addClass() still counts as itself, but as no other class.
        return serverOf(mb)->isA(classView(op), type) ? 1 : 0;
    },
    [](CMPIBroker const *, void const *, CMPIStatus *rc) -> CMPIString * {
        setRc(rc, CMPI_RC_ERR_NOT_SUPPORTED);
        return nullptr;
    },
    [](CMPIBroker const *, void const *, char const *, CMPIStatus *rc) -> CMPIBoolean {
        setRc(rc, CMPI_RC_ERR_NOT_SUPPORTED);
        return 0;
    },
    [](CMPIBroker const *, void const *, CMPIStatus *rc) -> CMPIString * {
        setRc(rc, CMPI_RC_ERR_NOT_SUPPORTED);
        return nullptr;
    },
    getMessage,
    [](CMPIBroker const *, int, char const *, char const *, CMPIString const *) -> CMPIStatus {
        // Log messages, and trace messages below, are dropped but reported as accepted, so that a
        // provider does not take a failed log call for an error of its own.
        return ok();
    },
    [](CMPIBroker const *, CMPILevel, char const *, char const *,
       CMPIString const *) -> CMPIStatus { return ok(); },
    [](CMPIBroker const *, char const *, char const *, char const *, CMPIErrorSeverity const,
       CMPIErrorProbableCause const, CMPIrc const, CMPIStatus *rc) -> CMPIError * {
        setRc(rc, CMPI_RC_ERR_NOT_SUPPORTED);
        return nullptr;
    },
    [](CMPIBroker const *, char const *, CMPIMsgFileHandle *) -> CMPIStatus {
        return CMPIStatus{CMPI_RC_ERR_NOT_SUPPORTED, nullptr};
    },
    [](CMPIBroker const *, CMPIMsgFileHandle const) -> CMPIStatus {
        return CMPIStatus{CMPI_RC_ERR_NOT_SUPPORTED, nullptr};
    },
    getMessage2,
};

// Thread services are not offered; each entry fails.
CMPIBrokerExtFT extFT = {
    CMPICurrentVersion,
    [](char const *) -> char * { return nullptr; },
    [](CMPI_THREAD_RETURN (*)(void *), void *, int) -> CMPI_THREAD_TYPE { return nullptr; },
    [](CMPI_THREAD_TYPE, CMPI_THREAD_RETURN *) -> int { return -1; },
    [](CMPI_THREAD_RETURN) -> int { return -1; },
    [](CMPI_THREAD_TYPE) -> int { return -1; },
    [](CMPIUint32 msec) -> int {
        // Sleeping is the exception in this table: it blocks the calling thread for the given
        // milliseconds and reports success.
        std::this_thread::sleep_for(std::chrono::milliseconds(msec));
        return 0;
    },
    [](int *, void (*)(void)) -> int { return -1; },
    [](CMPI_THREAD_KEY_TYPE *, void (*)(void *)) -> int { return -1; },
    [](CMPI_THREAD_KEY_TYPE) -> int { return -1; },
    [](CMPI_THREAD_KEY_TYPE) -> void * { return nullptr; },
    [](CMPI_THREAD_KEY_TYPE, void *) -> int { return -1; },
    [](int) -> CMPI_MUTEX_TYPE { return nullptr; },
    [](CMPI_MUTEX_TYPE) {},
    [](CMPI_MUTEX_TYPE) {},
    [](CMPI_MUTEX_TYPE) {},
    [](int) -> CMPI_COND_TYPE { return nullptr; },
    [](CMPI_COND_TYPE) {},
    [](CMPI_COND_TYPE, CMPI_MUTEX_TYPE) -> int { return -1; },
    [](CMPI_COND_TYPE, CMPI_MUTEX_TYPE, struct timespec *) -> int { return -1; },
    [](CMPI_COND_TYPE) -> int { return -1; },
};

// Memory comes straight from the C heap and there is no mark and release. Nothing is collected at
// the end of a request, so a provider has to free each block and release each object it was given.
CMPIBrokerMemFT memFT = {
    CMPICurrentVersion,
    [](CMPIBroker const *, CMPIStatus *rc) -> CMPIGcStat * {
        setRc(rc, CMPI_RC_ERR_NOT_SUPPORTED);
        return nullptr;
    },
    [](CMPIBroker const *, CMPIGcStat const *) -> CMPIStatus {
        return CMPIStatus{CMPI_RC_ERR_NOT_SUPPORTED, nullptr};
    },
    [](CMPIBroker const *, size_t size) -> void * { return std::malloc(size); },
    [](CMPIBroker const *, size_t n, size_t s) -> void * { return std::calloc(n, s); },
    [](CMPIBroker const *, void *p, size_t size) -> void * { return std::realloc(p, size); },
    [](CMPIBroker const *, char const *s) -> char * { return s ? strdup(s) : nullptr; },
    [](CMPIBroker const *, void *p) { std::free(p); },
    [](CMPIBroker const *, CMPIInstance *o) { o->ft->release(o); },
    [](CMPIBroker const *, CMPIObjectPath *o) { o->ft->release(o); },
    [](CMPIBroker const *, CMPIArgs *o) { o->ft->release(o); },
    [](CMPIBroker const *, CMPIString *o) { o->ft->release(o); },
    [](CMPIBroker const *, CMPIArray *o) { o->ft->release(o); },
    [](CMPIBroker const *, CMPIDateTime *o) { o->ft->release(o); },
    [](CMPIBroker const *, CMPISelectExp *o) { o->ft->release(o); },
};

bool sameIgnoringHost(CMPIObjectPath const *a, CMPIObjectPath const *b)
{
    CMPIStatus rc = ok();
    CMPIObjectPath *ca = a->ft->clone(a, &rc);
    CMPIObjectPath *cb = b->ft->clone(b, &rc);
    // The host names are blanked on clones, so the caller's paths stay as they were. Two paths
    // that differ only in host "a" and host "b" then have equal texts. The comparison ignores case
    // in the whole text, key values included.
    ca->ft->setHostname(ca, "");
    cb->ft->setHostname(cb, "");
    bool same = sameNoCase(pathText(ca), pathText(cb));
    ca->ft->release(ca);
    cb->ft->release(cb);
    return same;
}

// Takes over the status message: its text is copied into the reply and the string is released.
// Callers must not touch st.msg afterwards, and can pass a fresh newString() without keeping a
// pointer to it.
Reply statusReply(CMPIStatus const &st)
{
    Reply r;
    r.rc = st.rc;
    if (st.msg) {
        r.message = stringText(st.msg);
        st.msg->ft->release(st.msg);
    }
    return r;
}

Reply resultReply(CMPIStatus const &st, ResObj &res)
{
    Reply r = statusReply(st);
    // Moves the items out, so res is spent afterwards. Items accepted before or after a refused
    // one stay in the reply: with three delivered and the second refused, the reply fails but
    // still holds the first and third.
    r.items = std::move(res.items);
    // Comes after the status has been converted, so that the refusal replaces both a success and
    // any other error the provider reported.
    if (!res.refused.empty()) {
        r.rc = CMPI_RC_ERR_FAILED;
        r.message = "cimhost: " + res.refused;
    }
    return r;
}

// Releases the context on every way out of the scope, early returns included. It expects a
// non-null pointer and cannot be copied, since a second holder would release the same context
// again.
struct ContextHolder {
    CMPIContext *ctx;
    explicit ContextHolder(CMPIContext *c) : ctx(c) {}
    ~ContextHolder() { ctx->ft->release(ctx); }
    ContextHolder(ContextHolder const &) = delete;
    ContextHolder &operator=(ContextHolder const &) = delete;
};

}  // namespace

// ---- server

Server::Server() : broker_{this, &brokerFT, &encFT, &extFT, &memFT} {}

Server::~Server()
{
    // Safe to reach after an explicit cleanup(true): the MI pointers are null by then, so no
    // provider is called a second time.
    cleanup(true);
    // Plug-in libraries stay loaded: a provider may still own objects
    // whose code lives there until process exit.
}

// The caller owns the context; the callers here wrap it in a ContextHolder. It always has the same
// three entries in the same order: namespace, invocation flags, principal.
CMPIContext *Server::newContext(std::string const &nameSpace) const
{
    CMPIContext *c = makeContext();
    CMPIValue v{};
    // For CMPI_chars the character pointer itself is passed as the value pointer, not the address
    // of a CMPIValue that contains it. The numeric flags entry below uses the normal form, with
    // &v.
    c->ft->addEntry(c, CMPIInitNameSpace, reinterpret_cast<CMPIValue const *>(nameSpace.c_str()),
                    CMPI_chars);
    v.uint32 = 0;
    c->ft->addEntry(c, CMPIInvocationFlags, &v, CMPI_uint32);
    c->ft->addEntry(c, CMPIPrincipal, reinterpret_cast<CMPIValue const *>("root"), CMPI_chars);
    return c;
}

void Server::addClass(std::string const &cls, std::string const &parent,
                      std::vector<std::string> const &keys)
{
    // Registering a class again replaces its parent. An empty parent marks a root, because the
    // walks in isA() and firstDeclaredKey() stop at an empty name.
    parents_[cls] = parent;
    // Only a non-empty list is stored, so a repeated call without keys keeps the earlier ones. A
    // subclass needs no copy of its parent's keys, as firstDeclaredKey() climbs to the ancestors.
    if (!keys.empty())
        keys_[cls] = keys;
}

// Walks from the class up through its parents and returns the first declared key for which
// `missing` is true, or empty text if there is none. If A declares Id and B derives from A, a B
// without Id yields "Id". An unregistered class declares nothing and so passes.
template <class Missing>
std::string Server::firstDeclaredKey(std::string_view cls, Missing const &missing) const
{
    std::string_view c = cls;
    // The limit ends the walk when the registered parents form a loop, such as A under B and B
    // under A.
    for (int depth = 0; depth < 64 && !c.empty(); ++depth) {
        auto k = keys_.find(c);
        if (k != keys_.end())
            for (std::string const &key : k->second)
                if (missing(key))
                    return key;
        auto it = parents_.find(c);
        if (it == parents_.end())
            break;
        // The view now refers to text inside parents_, so the table must not change during the
        // walk.
        c = it->second;
    }
    return {};
}

std::string Server::keyWithoutValue(CMPIInstance const *instance) const
{
    CMPIStatus rc = ok();
    CMPIObjectPath *op = instance->ft->getObjectPath(instance, &rc);
    if (!op)
        return "instance without a path";
    std::string_view const cls = classView(op);
    std::string const key = firstDeclaredKey(cls, [&](std::string const &name) {
        // A property the instance does not have and one that is present but null both count as a
        // missing key value.
        CMPIData d = instance->ft->getProperty(instance, name.c_str(), &rc);
        return rc.rc != CMPI_RC_OK || (d.state & CMPI_nullValue);
    });
    std::string why = key.empty() ? std::string()
                                  : std::string(cls) + " instance has no value for its key " + key;
    // cls is a view into this path, so the release has to wait until the message has been put
    // together.
    op->ft->release(op);
    return why;
}

// The same test for a path, reading keys instead of properties. The path is the caller's, so
// nothing is released here.
std::string Server::keyWithoutValue(CMPIObjectPath const *path) const
{
    std::string_view const cls = classView(path);
    std::string const key = firstDeclaredKey(cls, [&](std::string const &name) {
        CMPIStatus rc = ok();
        CMPIData d = path->ft->getKey(path, name.c_str(), &rc);
        return rc.rc != CMPI_RC_OK || (d.state & CMPI_nullValue);
    });
    if (key.empty())
        return {};
    return std::string(cls) + " path has no value for its key " + key;
}

// True when cls is the ancestor itself or is registered below it. With C under B and B under A,
// asking for C and "a" compares C, B and then A, and succeeds because case is ignored. The walk
// has the same limit of 64 steps as firstDeclaredKey().
bool Server::isA(std::string_view cls, std::string_view ancestor) const
{
    std::string_view c = cls;
    for (int depth = 0; depth < 64 && !c.empty(); ++depth) {
        // Compared before the table is consulted, so a class is found to be itself even when it
        // was never registered.
        if (sameNoCase(c, ancestor))
            return true;
        auto it = parents_.find(c);
        if (it == parents_.end())
            return false;
        c = it->second;
    }
    return false;
}

bool Server::load(std::string const &library, std::string const &providerName,
                  std::vector<std::string> const &classes, std::string *error)
{
    // RTLD_NOW makes a library with unresolved functions fail here, with a message, instead of in
    // the middle of a later request. RTLD_LOCAL keeps its symbols from being used to resolve those
    // of libraries loaded afterwards.
    void *h = dlopen(library.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!h) {
        if (error)
            *error = dlerror();
        return false;
    }
    auto plugin = std::make_unique<Plugin>();
    plugin->handle = h;
    plugin->name = providerName;
    plugin->classes = classes;
    CMPIContext *ctx = newContext();
    // The context is lent to the factories for this call only and is released when load() returns.
    ContextHolder hold(ctx);
    CMPIStatus rc = ok();
    char const *name = providerName.c_str();
    // Each factory is optional: a symbol that is absent leaves its pointer null. The provider name
    // is passed along, so one library can be loaded several times under different names.
    if (auto f = reinterpret_cast<CMPIGenericInstanceMIFactory>(
            dlsym(h, "_Generic_Create_InstanceMI")))
        plugin->inst = f(&broker_, ctx, name, &rc);
    if (auto f = reinterpret_cast<CMPIGenericAssociationMIFactory>(
            dlsym(h, "_Generic_Create_AssociationMI")))
        plugin->assoc = f(&broker_, ctx, name, &rc);
    if (auto f = reinterpret_cast<CMPIGenericMethodMIFactory>(
            dlsym(h, "_Generic_Create_MethodMI")))
        plugin->meth = f(&broker_, ctx, name, &rc);
    if (auto f = reinterpret_cast<CMPIGenericIndicationMIFactory>(
            dlsym(h, "_Generic_Create_IndicationMI")))
        plugin->ind = f(&broker_, ctx, name, &rc);
    // Tested before the plug-in joins plugins_, so that indicationRequest() never calls through
    // such a table.
    if (plugin->ind && plugin->ind->ft->ftVersion < 100) {
        if (error)
            *error = "indication MI of " + library + " has ftVersion below 100";
        return false;
    }
    // A library that yields no table at all is reported as an error at once, rather than as "not
    // supported" on each later request.
    if (!plugin->inst && !plugin->assoc && !plugin->meth && !plugin->ind) {
        if (error)
            *error = library + " serves no MI for " + providerName;
        return false;
    }
    // The position in this list matters: pluginFor() prefers the plug-in loaded first, and
    // assocRequest() joins results in this order.
    plugins_.push_back(std::move(plugin));
    return true;
}

// The first loaded plug-in with a listed class equal to cls or above it wins. Its MI for the
// request at hand may still be null, and callers must test that; no later plug-in is tried in its
// place. The pointer survives further loads because the list holds unique_ptr.
Server::Plugin *Server::pluginFor(std::string const &cls) const
{
    for (auto const &p : plugins_)
        for (auto const &c : p->classes)
            if (isA(cls, c))
                return p.get();
    return nullptr;
}

// Canned instances answer only instance upcalls, and only for classes that no plug-in claims.
// Requests made through the public methods do not look at them.
void Server::addCannedInstance(CMPIInstance const *instance)
{
    CMPIValue v{};
    v.inst = const_cast<CMPIInstance *>(instance);
    canned_.emplace_back(&v, CMPI_instance);
}

// Makes deliveries, upcalls and method upcalls for this class fail until it is called again with
// CMPI_RC_OK. Only the class itself is looked up, so its subclasses are not affected.
void Server::failUpcalls(std::string const &cls, CMPIrc rc, std::string const &message)
{
    if (rc == CMPI_RC_OK)
        failing_.erase(cls);
    else
        failing_[cls] = {rc, message};
}

void Server::record(Upcall u)
{
    // mutex_ is not recursive, so this must not be called by code that already holds it.
    std::lock_guard<std::mutex> lock(mutex_);
    upcalls_.push_back(std::move(u));
}

std::vector<Upcall> Server::upcalls() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    // Returns a copy, which the caller can read without the lock while providers go on making
    // upcalls.
    return upcalls_;
}

void Server::clearUpcalls()
{
    std::lock_guard<std::mutex> lock(mutex_);
    upcalls_.clear();
}

std::vector<std::pair<std::string, std::string>> Server::deliveries() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<std::pair<std::string, std::string>> out;
    // Reads value.inst without testing the type, which holds because doDeliver() stores nothing
    // but instances.
    for (auto const &d : deliveries_)
        out.emplace_back(d.first, instanceText(d.second.data().value.inst));
    return out;
}

std::vector<Value> Server::deliveredInstances() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<Value> out;
    for (auto const &d : deliveries_)
        out.push_back(d.second);
    return out;
}

// Takes an indication from a provider: looks up its class, fails if that class is set to fail, and
// otherwise keeps the instance with its namespace for deliveries() and deliveredInstances().
CMPIStatus Server::doDeliver(char const *ns, CMPIInstance const *ind)
{
    if (!ind)
        return CMPIStatus{CMPI_RC_ERR_INVALID_PARAMETER, nullptr};
    CMPIStatus ignored = ok();
    CMPIObjectPath *ip = ind->ft->getObjectPath(ind, &ignored);
    std::string cls = ip ? classOf(ip) : std::string();
    if (ip)
        ip->ft->release(ip);
    // Comes before the instance is stored, so a delivery made to fail does not show up in
    // deliveries(). An empty text gives a status without a message.
    auto failing = failing_.find(cls);
    if (failing != failing_.end())
        return CMPIStatus{failing->second.first,
                          failing->second.second.empty()
                              ? nullptr
                              : newString(failing->second.second.c_str())};
    CMPIValue v{};
    v.inst = const_cast<CMPIInstance *>(ind);
    // Built before the lock is taken, so the lock covers only the append to the list.
    Value copy(&v, CMPI_instance);
    std::lock_guard<std::mutex> lock(mutex_);
    deliveries_.emplace_back(ns ? ns : "", std::move(copy));
    return ok();
}

// Common path of the three read requests: find the plug-in, call the function that `kind` names,
// turn status and results into a reply. Any kind other than the two enumerations is treated as
// getInstance, so a new kind needs its own branch here.
Reply Server::instanceRequest(std::string const &kind, CMPIObjectPath const *path,
                              char const **properties, CMPIContext const *ctx)
{
    Plugin *p = pluginFor(classOf(path));
    if (!p || !p->inst)
        return statusReply(CMPIStatus{CMPI_RC_ERR_NOT_SUPPORTED, nullptr});
    // Sets what keep() will accept: with enumInstanceNames an instance is refused, with the other
    // two a path is.
    ResObj res(kind == "enumInstanceNames" ? Due::paths : Due::instances, this);
    CMPIInstanceMI *mi = p->inst;
    CMPIStatus st = ok();
    if (kind == "enumInstanceNames")
        st = mi->ft->enumerateInstanceNames(mi, ctx, &res.c, path);
    else if (kind == "enumInstances")
        st = mi->ft->enumerateInstances(mi, ctx, &res.c, path, properties);
    else
        st = mi->ft->getInstance(mi, ctx, &res.c, path, properties);
    Reply r = resultReply(st, res);
    // A provider that finds nothing answers with nothing; the server tells
    // its client that the instance was not found, as a CIM server does.
    if (kind == "getInstance" && r.rc == CMPI_RC_OK && r.items.empty())
        r.rc = CMPI_RC_ERR_NOT_FOUND;
    return r;
}

// Asks the association providers in load order and joins their results. Unlike instance requests,
// which go to one plug-in, an association may be served by several, so all that fit are called
// until one fails.
Reply Server::assocRequest(std::string const &kind, CMPIObjectPath const *path,
                           char const *assocClass, char const *resultClass, char const *role,
                           char const *resultRole, char const **properties,
                           CMPIContext const *ctx)
{
    Reply all;
    bool any = false;
    for (auto const &p : plugins_) {
        if (!p->assoc)
            continue;
        // A null or empty class means no filter, and then every plug-in with an association MI is
        // asked.
        if (assocClass && *assocClass) {
            bool serves = false;
            // The classes may be related in either direction. With B under A, a request for A
            // reaches a provider listing B, because a B is also an A, and a request for B reaches
            // one listing A, because it may deliver B as well.
            for (auto const &c : p->classes)
                serves = serves || isA(c, assocClass) || isA(assocClass, c);
            if (!serves)
                continue;
        }
        any = true;
        bool names = kind == "associatorNames" || kind == "referenceNames";
        ResObj res(names ? Due::paths : Due::instances, this);
        CMPIAssociationMI *mi = p->assoc;
        CMPIStatus st = ok();
        if (kind == "associators")
            st = mi->ft->associators(mi, ctx, &res.c, path, assocClass, resultClass, role,
                                     resultRole, properties);
        else if (kind == "associatorNames")
            st = mi->ft->associatorNames(mi, ctx, &res.c, path, assocClass, resultClass, role,
                                         resultRole);
        else if (kind == "references")
            st = mi->ft->references(mi, ctx, &res.c, path, resultClass, role, properties);
        else
            st = mi->ft->referenceNames(mi, ctx, &res.c, path, resultClass, role);
        Reply one = resultReply(st, res);
        for (auto &v : one.items)
            all.items.push_back(std::move(v));
        // The first failure ends the request, and later providers are not asked. The reply then
        // holds the error together with the items gathered so far.
        if (one.rc != CMPI_RC_OK) {
            all.rc = one.rc;
            all.message = one.message;
            return all;
        }
    }
    // Separates "nobody to ask" from "asked and found nothing": the latter stays a success with no
    // items.
    if (!any)
        all.rc = CMPI_RC_ERR_NOT_SUPPORTED;
    return all;
}

// Runs a method for a client request. The return value may be of any kind, hence Due::anything,
// and the output arguments go into the reply as text.
Reply Server::invokeWith(CMPIObjectPath const *path, char const *method, CMPIArgs const *in,
                         CMPIContext const *ctx)
{
    Plugin *p = pluginFor(classOf(path));
    if (!p || !p->meth)
        return statusReply(CMPIStatus{CMPI_RC_ERR_NOT_SUPPORTED, nullptr});
    ResObj res(Due::anything, this);
    CMPIArgs *out = newArgs();
    // The provider always receives an argument object: when the caller gave none, an empty one is
    // made here and released below. The caller's own `in` is never released.
    CMPIArgs *empty = in ? nullptr : newArgs();
    CMPIStatus st = p->meth->ft->invokeMethod(p->meth, ctx, &res.c, path, method,
                                              in ? in : empty, out);
    Reply r = resultReply(st, res);
    // The text must be taken before the arguments are released on the next line.
    r.outArgs = argsText(out);
    out->ft->release(out);
    if (empty)
        empty->ft->release(empty);
    return r;
}

// Each public request makes a context of its own from the path's namespace, and the holder keeps
// it alive until the reply is complete. Upcalls differ: they pass on the context that the provider
// supplied.
Reply Server::enumInstanceNames(CMPIObjectPath const *classPath)
{
    ContextHolder ctx(newContext(nsOf(classPath)));
    return instanceRequest("enumInstanceNames", classPath, nullptr, ctx.ctx);
}

Reply Server::enumInstances(CMPIObjectPath const *classPath, char const **properties)
{
    ContextHolder ctx(newContext(nsOf(classPath)));
    return instanceRequest("enumInstances", classPath, properties, ctx.ctx);
}

Reply Server::getInstance(CMPIObjectPath const *path, char const **properties)
{
    ContextHolder ctx(newContext(nsOf(path)));
    return instanceRequest("getInstance", path, properties, ctx.ctx);
}

Reply Server::associators(CMPIObjectPath const *path, char const *assocClass,
                          char const *resultClass, char const *role, char const *resultRole,
                          char const **properties)
{
    ContextHolder ctx(newContext(nsOf(path)));
    return assocRequest("associators", path, assocClass, resultClass, role, resultRole,
                        properties, ctx.ctx);
}

Reply Server::associatorNames(CMPIObjectPath const *path, char const *assocClass,
                              char const *resultClass, char const *role, char const *resultRole)
{
    ContextHolder ctx(newContext(nsOf(path)));
    return assocRequest("associatorNames", path, assocClass, resultClass, role, resultRole,
                        nullptr, ctx.ctx);
}

Reply Server::references(CMPIObjectPath const *path, char const *resultClass, char const *role,
                         char const **properties)
{
    ContextHolder ctx(newContext(nsOf(path)));
    // assocClass is null, so no provider is left out by class; resultClass only reaches the
    // providers as an argument.
    return assocRequest("references", path, nullptr, resultClass, role, nullptr, properties,
                        ctx.ctx);
}

Reply Server::referenceNames(CMPIObjectPath const *path, char const *resultClass,
                             char const *role)
{
    ContextHolder ctx(newContext(nsOf(path)));
    return assocRequest("referenceNames", path, nullptr, resultClass, role, nullptr, nullptr,
                        ctx.ctx);
}

Reply Server::invokeMethod(CMPIObjectPath const *path, char const *method, CMPIArgs const *in)
{
    ContextHolder ctx(newContext(nsOf(path)));
    return invokeWith(path, method, in, ctx.ctx);
}

// Shared frame for create, modify, delete and query: it makes the context, finds the plug-in and
// collects the results, while `call` makes the one provider call that differs. answersInstances
// decides whether instances or paths are accepted.
Reply Server::instanceCall(
    CMPIObjectPath const *path, bool answersInstances,
    std::function<CMPIStatus(CMPIInstanceMI *, CMPIContext const *, CMPIResult const *)> const &call)
{
    ContextHolder ctx(newContext(nsOf(path)));
    Plugin *p = pluginFor(classOf(path));
    if (!p || !p->inst)
        return statusReply(CMPIStatus{CMPI_RC_ERR_NOT_SUPPORTED, nullptr});
    ResObj res(answersInstances ? Due::instances : Due::paths, this);
    // The provider call is an argument, so it has finished before resultReply() starts to read
    // res, which is passed by reference.
    return resultReply(call(p->inst, ctx.ctx, &res.c), res);
}

Reply Server::createInstance(CMPIObjectPath const *path, CMPIInstance const *instance)
{
    return instanceCall(path, false, [&](auto *mi, auto const *ctx, auto const *res) {
        return mi->ft->createInstance(mi, ctx, res, path, instance);
    });
}

Reply Server::modifyInstance(CMPIObjectPath const *path, CMPIInstance const *instance,
                             char const **properties)
{
    // A modification has no instances to return; with `false` here, an instance delivered by the
    // provider would be refused.
    return instanceCall(path, false, [&](auto *mi, auto const *ctx, auto const *res) {
        return mi->ft->modifyInstance(mi, ctx, res, path, instance, properties);
    });
}

Reply Server::deleteInstance(CMPIObjectPath const *path)
{
    return instanceCall(path, false, [&](auto *mi, auto const *ctx, auto const *res) {
        return mi->ft->deleteInstance(mi, ctx, res, path);
    });
}

Reply Server::execQuery(CMPIObjectPath const *path, char const *query, char const *language)
{
    // The provider gets the query first. Only "not supported", which is also the answer when no
    // plug-in fits, leads to the evaluation below; any other error is returned as it is.
    Reply answered = instanceCall(path, true, [&](auto *mi, auto const *ctx, auto const *res) {
        return mi->ft->execQuery(mi, ctx, res, path, query, language);
    });
    if (answered.rc != CMPI_RC_ERR_NOT_SUPPORTED)
        return answered;
    // The evaluation here understands WQL alone, in any letter case. For another language the
    // error message carries the name that was asked for.
    if (!language || !sameNoCase(language, "wql"))
        return statusReply(CMPIStatus{CMPI_RC_ERR_QUERY_LANGUAGE_NOT_SUPPORTED,
                                      newString(language ? language : "")});
    Query q;
    std::string error;
    if (!Query::parse(query ? query : "", q, error))
        return statusReply(CMPIStatus{CMPI_RC_ERR_INVALID_QUERY, newString(error.c_str())});
    // The class comes from the query text and only the namespace from the path, so the instances
    // may come from a different plug-in than the one asked above.
    CMPIObjectPath *cls = newObjectPath(nsOf(path), q.className());
    Reply all = enumInstances(cls);
    cls->ft->release(cls);
    if (all.rc != CMPI_RC_OK)
        return all;
    Reply matching;
    // Only items that are instances and fulfil the query are kept, in the order the provider
    // delivered them.
    for (Value const &item : all.items)
        if (item.data().type == CMPI_instance && q.matches(item.data().value.inst))
            matching.items.push_back(item);
    return matching;
}

// Calls one indication function on each fitting plug-in. The provider gets a null pointer where
// the filter expression belongs, since the broker does not build such expressions, and has to work
// from the class name and path.
Reply Server::indicationRequest(std::string const &kind, char const *className,
                                CMPIObjectPath const *path, char const *owner, bool flag)
{
    // Enabling and disabling concern no particular path, so they use a fixed namespace.
    ContextHolder ctx(newContext(path ? nsOf(path) : std::string("root/qvq")));
    Reply all;
    bool any = false;
    for (auto const &p : plugins_) {
        if (!p->ind)
            continue;
        // A path limits the call to plug-ins that list its class or one of its ancestors. Without
        // a path every indication MI is called.
        if (path) {
            bool serves = false;
            for (auto const &c : p->classes)
                serves = serves || isA(classOf(path), c);
            if (!serves)
                continue;
        }
        any = true;
        CMPIIndicationMI *mi = p->ind;
        // Carries "first" for an activation and "last" for a deactivation; the other kinds do not
        // use it.
        CMPIBoolean b = flag ? 1 : 0;
        CMPIStatus st = ok();
        if (kind == "authorizeFilter")
            st = mi->ft->authorizeFilter(mi, ctx.ctx, nullptr, className, path, owner);
        else if (kind == "mustPoll")
            st = mi->ft->mustPoll(mi, ctx.ctx, nullptr, className, path);
        else if (kind == "activateFilter")
            st = mi->ft->activateFilter(mi, ctx.ctx, nullptr, className, path, b);
        else if (kind == "deactivateFilter")
            st = mi->ft->deActivateFilter(mi, ctx.ctx, nullptr, className, path, b);
        else if (kind == "enableIndications")
            st = mi->ft->enableIndications(mi, ctx.ctx);
        else
            st = mi->ft->disableIndications(mi, ctx.ctx);
        Reply one = statusReply(st);
        // Only the first error is kept, but the loop goes on, unlike in assocRequest(). If the
        // first of three providers fails to disable its indications, the other two are still told
        // to.
        if (one.rc != CMPI_RC_OK && all.rc == CMPI_RC_OK) {
            all.rc = one.rc;
            all.message = one.message;
        }
    }
    if (!any)
        all.rc = CMPI_RC_ERR_NOT_SUPPORTED;
    return all;
}

Reply Server::authorizeFilter(char const *className, CMPIObjectPath const *path,
                              char const *owner)
{
    return indicationRequest("authorizeFilter", className, path, owner, false);
}

Reply Server::mustPoll(char const *className, CMPIObjectPath const *path)
{
    return indicationRequest("mustPoll", className, path, nullptr, false);
}

Reply Server::activateFilter(char const *className, CMPIObjectPath const *path, bool first)
{
    return indicationRequest("activateFilter", className, path, nullptr, first);
}

Reply Server::deactivateFilter(char const *className, CMPIObjectPath const *path, bool last)
{
    return indicationRequest("deactivateFilter", className, path, nullptr, last);
}

Reply Server::enableIndications()
{
    return indicationRequest("enableIndications", nullptr, nullptr, nullptr, false);
}

Reply Server::disableIndications()
{
    return indicationRequest("disableIndications", nullptr, nullptr, nullptr, false);
}

// Calls the cleanup of every MI of every plug-in, even after one has failed, and returns the first
// error code. Messages are released without being reported.
Reply Server::cleanup(bool terminating)
{
    Reply r;
    ContextHolder ctx(newContext());
    CMPIBoolean t = terminating ? 1 : 0;
    auto note = [&](CMPIStatus st) {
        if (st.msg)
            st.msg->ft->release(st.msg);
        if (st.rc != CMPI_RC_OK && r.rc == CMPI_RC_OK)
            r.rc = st.rc;
    };
    for (auto &p : plugins_) {
        if (p->inst)
            note(p->inst->ft->cleanup(p->inst, ctx.ctx, t));
        if (p->assoc)
            note(p->assoc->ft->cleanup(p->assoc, ctx.ctx, t));
        if (p->meth)
            note(p->meth->ft->cleanup(p->meth, ctx.ctx, t));
        if (p->ind)
            note(p->ind->ft->cleanup(p->ind, ctx.ctx, t));
        // A provider may free its tables when terminating, so the pointers are dropped here. Later
        // requests then get "not supported", and another cleanup finds nothing to call.
        if (terminating)
            p->inst = nullptr, p->assoc = nullptr, p->meth = nullptr, p->ind = nullptr;
    }
    return r;
}

// Answers a provider's call back into the broker. Sources are tried in a fixed order: a failure
// set for the class, the association providers for association kinds, the plug-in for the class,
// and last the canned instances. Returns an enumeration that the caller releases, or null with the
// reason in rc.
CMPIEnumeration *Server::doUpcall(std::string const &kind, CMPIContext const *ctx,
                                  CMPIObjectPath const *op, char const **props, CMPIStatus *rc,
                                  char const *assocClass, char const *resultClass,
                                  char const *role, char const *resultRole)
{
    if (!op) {
        setRc(rc, CMPI_RC_ERR_INVALID_PARAMETER);
        return nullptr;
    }
    std::string cls = classOf(op);
    // Recorded before the failure check, so upcalls() also shows calls that were made to fail.
    // Calls without a path have already returned and are not recorded.
    record(Upcall{kind, pathText(op), "", ""});
    auto failing = failing_.find(cls);
    if (failing != failing_.end()) {
        if (rc) {
            rc->rc = failing->second.first;
            rc->msg = failing->second.second.empty()
                          ? nullptr
                          : newString(failing->second.second.c_str());
        }
        return nullptr;
    }
    Reply r;
    if (kind == "associators" || kind == "associatorNames" || kind == "references" ||
        kind == "referenceNames") {
        r = assocRequest(kind, op, assocClass, resultClass, role, resultRole, props, ctx);
    } else if (pluginFor(cls)) {
        // A plug-in that claims the class decides the answer, even if it has no instance MI and
        // the result is "not supported". The call runs without the lock, because the provider may
        // make upcalls of its own and record() takes the same mutex.
        r = instanceRequest(kind, op, props, ctx);
    } else {
        std::lock_guard<std::mutex> lock(mutex_);
        for (Value const &v : canned_) {
            CMPIInstance *inst = v.data().value.inst;
            CMPIStatus ignored = ok();
            CMPIObjectPath *ip = inst->ft->getObjectPath(inst, &ignored);
            bool match = false;
            // getInstance needs the same path apart from the host. The enumerations take
            // subclasses too: with B under A, a canned B is found when A is asked for in the same
            // namespace.
            if (kind == "getInstance")
                match = sameIgnoringHost(ip, op);
            else
                match = isA(classOf(ip), cls) && sameNoCase(nsOf(ip), nsOf(op));
            if (match) {
                if (kind == "enumInstanceNames") {
                    CMPIValue pv{};
                    pv.ref = ip;
                    r.items.emplace_back(&pv, CMPI_ref);
                } else {
                    r.items.push_back(v);
                }
            }
            ip->ft->release(ip);
        }
        // Matches what instanceRequest() does for plug-ins, so a provider sees the same code
        // whichever source was asked.
        if (kind == "getInstance" && r.items.empty())
            r.rc = CMPI_RC_ERR_NOT_FOUND;
    }
    // On failure the items are dropped and no enumeration is made. The reply holds its message as
    // a std::string, so a new CMPIString is created for the provider, but only if it passed an rc.
    if (r.rc != CMPI_RC_OK) {
        if (rc) {
            rc->rc = r.rc;
            rc->msg = r.message.empty() ? nullptr : newString(r.message.c_str());
        }
        return nullptr;
    }
    setRc(rc, CMPI_RC_OK);
    return makeEnum(std::move(r.items));
}

// Method upcall: recorded first, then failed if the class is set to fail, then run by the plug-in.
// Without a method provider it succeeds with a return value of 0, so a provider can be tried out
// without the classes it calls.
CMPIData Server::doInvoke(CMPIContext const *ctx, CMPIObjectPath const *op, char const *method,
                          CMPIArgs const *in, CMPIArgs *out, CMPIStatus *rc)
{
    CMPIData result{};
    // Every early return and every result that cannot be handed back leaves this null value in
    // place.
    result.state = CMPI_nullValue;
    if (!op || !method) {
        setRc(rc, CMPI_RC_ERR_INVALID_PARAMETER);
        return result;
    }
    std::string cls = classOf(op);
    record(Upcall{"invokeMethod", pathText(op), method, argsText(in)});
    auto failing = failing_.find(cls);
    if (failing != failing_.end()) {
        if (rc) {
            rc->rc = failing->second.first;
            rc->msg = failing->second.second.empty()
                          ? nullptr
                          : newString(failing->second.second.c_str());
        }
        return result;
    }
    Plugin *p = pluginFor(cls);
    if (!p || !p->meth) {
        // Canned answer: the method ran and returned 0.
        setRc(rc, CMPI_RC_OK);
        result.type = CMPI_uint32;
        result.state = CMPI_goodValue;
        result.value.uint32 = 0;
        return result;
    }
    // The results live only until this function returns. An integer is copied out whole in its
    // CMPIData, but a string or array would point at something that ends with res, which is why
    // those types are left as null.
    ResObj res(Due::anything, this);
    CMPIStatus st = p->meth->ft->invokeMethod(p->meth, ctx, &res.c, op, method, in, out);
    // The status message passes to the caller together with rc. Without an rc nobody could release
    // it, so that is done here.
    if (rc)
        *rc = st;
    else if (st.msg)
        st.msg->ft->release(st.msg);
    // The value is only borrowed by the caller for the call; scalars are
    // handed back, anything else reads as null.
    if (!res.items.empty() && !(res.items[0].data().type & (CMPI_ENC | CMPI_ARRAY)))
        result = res.items[0].data();
    return result;
}

}  // namespace cimhost
