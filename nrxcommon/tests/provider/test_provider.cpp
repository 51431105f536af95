// A small provider plug-in for the framework's tests: a handful of
// managed instances and associations in a collection, behind the full
// chain (logged provider, autostart decorator, perfmon decorator when
// switched on). Any provider name starting with "NRXTest" gets a chain of
// its own, so each test can start from a fresh one.
#include "AutostartDecorator.h"
#include "CIMIndication.h"
#include "CmpiManagedInstanceCollection.h"
#include "LoggedProvider.h"
#include "NRXUtil.h"
#include "PerfmonDecorator.h"

#include <atomic>
#include <chrono>
#include <map>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>

namespace {

using namespace CmpiCpp;

std::string const ns = "root/qvq";
std::atomic<int> factoryCalls{0};

CmpiBroker broker() { return CmpiBroker(NRX::NRXUtil::getBroker()); }

CmpiObjectPath thingPath(std::string const &name, std::string const &space = ns)
{
    CmpiObjectPath p = makeCmpiObjectPath(broker(), space, "NRX_TestThing");
    p.setHost(NRX::NRXUtil::getHostName());
    p.addKey("CreationClassName", "NRX_TestThing");
    p.addKey("Name", name);
    return p;
}

class Thing : public NRX::CmpiManagedInstance {
public:
    Thing(std::string name, unsigned short value) : name_(std::move(name)), value_(value) {}
    CmpiObjectPath getPath() override { return thingPath(name_); }
    CmpiInstance getInstance() override
    {
        if (name_ == "broken")
            throw CmpiStatus(CMPI_RC_ERR_FAILED, "broken thing");
        CmpiInstance i = makeCmpiInstance(broker(), getPath());
        i.addProperty("Name", name_);
        i.addProperty("Value", value_);
        return i;
    }
    CmpiName getClassName() override { return "NRX_TestThing"; }

private:
    std::string name_;
    unsigned short value_;
};

class Link : public NRX::CmpiManagedInstanceAssociation {
public:
    // `toSystem`: the far end is this host's computer system, which another
    // provider serves.
    Link(std::string a, std::string b, bool toSystem = false, std::string space = ns)
        : a_(std::move(a)), b_(std::move(b)), toSystem_(toSystem), ns_(std::move(space))
    {
    }
    CmpiObjectPath endA() { return thingPath(a_, ns_); }
    CmpiObjectPath endB()
    {
        return toSystem_ ? NRX::NRXUtil::getComputerSystemPath() : thingPath(b_, ns_);
    }
    CmpiObjectPath getPath() override
    {
        CmpiObjectPath p = makeCmpiObjectPath(broker(), ns_, "NRX_TestLink");
        p.setHost(NRX::NRXUtil::getHostName());
        p.addKey("Antecedent", CmpiData(endA()));
        p.addKey("Dependent", CmpiData(endB()));
        return p;
    }
    CmpiInstance getInstance() override
    {
        CmpiInstance i = makeCmpiInstance(broker(), getPath());
        i.addProperty("Antecedent", CmpiData(endA()));
        i.addProperty("Dependent", CmpiData(endB()));
        return i;
    }
    CmpiName getClassName() override { return "NRX_TestLink"; }
    CmpiObjectPath getAssociatedPath(CmpiObjectPath const &end) override
    {
        if (end == endA())
            return endB();
        if (end == endB())
            return endA();
        return makeCmpiObjectPath(broker());
    }

private:
    std::string a_, b_;
    bool toSystem_;
    std::string ns_;
};

// Ties a, b and hidden together; like a real association its keys are its
// two references (its first two ends).
class Group : public NRX::CmpiManagedInstanceMultiAssociation {
public:
    CmpiObjectPath getPath() override
    {
        CmpiObjectPath p = makeCmpiObjectPath(broker(), ns, "NRX_TestGroup");
        p.setHost(NRX::NRXUtil::getHostName());
        p.addKey("GroupComponent", CmpiData(thingPath("a")));
        p.addKey("PartComponent", CmpiData(thingPath("b")));
        return p;
    }
    CmpiInstance getInstance() override
    {
        CmpiInstance i = makeCmpiInstance(broker(), getPath());
        i.addProperty("GroupComponent", CmpiData(thingPath("a")));
        i.addProperty("PartComponent", CmpiData(thingPath("b")));
        return i;
    }
    CmpiName getClassName() override { return "NRX_TestGroup"; }
    std::vector<CmpiObjectPath> getAssociatedPaths(CmpiObjectPath const &end) override
    {
        std::vector<CmpiObjectPath> all{thingPath("a"), thingPath("b"), thingPath("hidden")};
        std::vector<CmpiObjectPath> others;
        bool member = false;
        for (auto &p : all) {
            if (p == end)
                member = true;
            else
                others.push_back(p);
        }
        return member ? others : std::vector<CmpiObjectPath>{};
    }
};

class Autostart : public NRX::CmpiManagedInstance {
public:
    explicit Autostart(std::string provider) : provider_(std::move(provider)) {}
    CmpiObjectPath getPath() override
    {
        CmpiObjectPath p = makeCmpiObjectPath(broker(), ns, "NRX_AutoStartTest");
        p.setHost(NRX::NRXUtil::getHostName());
        p.addKey("ProviderName", provider_);
        return p;
    }
    CmpiInstance getInstance() override
    {
        CmpiInstance i = makeCmpiInstance(broker(), getPath());
        i.addProperty("ProviderName", provider_);
        i.addProperty("WorkerPollInterval", static_cast<unsigned short>(30));
        return i;
    }
    CmpiName getClassName() override { return "NRX_AutoStartTest"; }

private:
    std::string provider_;
};

class TestProvider : public CmpiInstanceProvider,
                     public CmpiMethodProvider,
                     public CmpiAssociationProvider,
                     public CmpiIndicationProvider {
public:
    TestProvider(CmpiBroker const &b, Logger &logger)
        : broker_(b), logger_(logger), collection_(logger_)
    {
        NRX::NRXUtil::setBroker(b);
        collection_.createInstance(new Thing("a", 1));
        collection_.createInstance(new Thing("b", 2));
        auto *hidden = new Thing("hidden", 3);
        hidden->setVisible(false);
        collection_.createInstance(hidden);
        collection_.createInstance(new Link("a", "b"));
        collection_.createInstance(new Link("a", "", true));
        collection_.createInstance(new Link("b", "hidden"));
        collection_.createInstance(new Link("a", "b", false, "root/other"));
        collection_.createInstance(new Group());
    }

    void enumInstanceNames(CmpiContext const &ctx, CmpiObjectPath const &path,
                           CmpiObjectPathResult &result) override
    {
        collection_.enumInstanceNames(result, ctx, path);
    }
    void enumInstances(CmpiContext const &ctx, CmpiObjectPath const &path, char const **props,
                       CmpiInstanceResult &result) override
    {
        collection_.enumInstances(result, ctx, path, props);
    }
    void getInstance(CmpiContext const &ctx, CmpiObjectPath const &path, char const **props,
                     CmpiInstanceResult &result) override
    {
        collection_.getInstance(result, ctx, path, props);
    }
    // No execQuery, like the system's providers: the class library answers
    // "not supported" and the CIM server enumerates and filters itself (the
    // library would hand the server instances holding only their keys).
    void associators(CmpiContext const &ctx, CmpiObjectPath const &path, CmpiName const &ac,
                     CmpiName const &rc, CmpiName const &role, CmpiName const &rrole,
                     char const **props, CmpiInstanceResult &result) override
    {
        collection_.associators(result, ctx, path, ac, rc, role, rrole, props);
    }
    void associatorNames(CmpiContext const &ctx, CmpiObjectPath const &path, CmpiName const &ac,
                         CmpiName const &rc, CmpiName const &role, CmpiName const &rrole,
                         CmpiObjectPathResult &result) override
    {
        collection_.associatorNames(result, ctx, path, ac, rc, role, rrole);
    }
    void references(CmpiContext const &ctx, CmpiObjectPath const &path, CmpiName const &rc,
                    CmpiName const &role, char const **props, CmpiInstanceResult &result) override
    {
        collection_.references(result, ctx, path, rc, role, props);
    }
    void referenceNames(CmpiContext const &ctx, CmpiObjectPath const &path, CmpiName const &rc,
                        CmpiName const &role, CmpiObjectPathResult &result) override
    {
        collection_.referenceNames(result, ctx, path, rc, role);
    }
    void invokeMethod(CmpiContext const &ctx, CmpiObjectPath const &, CmpiName const &method,
                      CmpiArgs const &in, CmpiMethodResult &result) override
    {
        if (method == "PerformWork") {
            result.deliver(0u);
            return;
        }
        if (method == "Fail")
            throw CmpiStatus(CMPI_RC_ERR_INVALID_PARAMETER, "bad argument");
        if (method == "Throw")
            throw std::runtime_error("not a status");
        if (method == "SendAlert") {
            NRX::QVAlertIndication alert(logger_, "NRX_TestAlertIndication", ns, 3);
            alert.setProviderName("QV Test");
            alert.setNetworkIPAddress(ctx);
            CmpiInstance inst = alert.getInstance();
            CmpiMBService(NRX::NRXUtil::getBroker(), logger_).deliverIndication(ctx, ns, inst);
            result.deliver(static_cast<unsigned int>(alert.getId()));
            return;
        }
        if (method == "PostGroupStatus") {
            // Reports a group of class ClassName with the status Level
            // through the framework's upcall, as another provider would.
            CmpiObjectPath p = makeCmpiObjectPath(broker(), ns, in.getArg("ClassName").getString());
            CmpiInstance group = makeCmpiInstance(broker(), p);
            CmpiArray statuses = makeCmpiArray(broker(), 1, CMPI_uint16);
            statuses.setElementAt(0, CmpiData(in.getArg("Level").getUint16()));
            group.addProperty("GroupOperationalStatus", CmpiData(statuses));
            NRX::NRXUtil::postStatus(logger_, ctx, group);
            result.deliver(0u);
            return;
        }
        result.deliver(CmpiName("Echo"), method.str());
        result.deliver(1u);
    }
    CMPIBroker const *getBroker() override { return broker_.toCMPI(); }
    int unloadOK(CmpiContext const &) override { return neverUnload; }

private:
    CmpiBroker broker_;
    Logger logger_;
    NRX::CmpiManagedInstanceCollection collection_;
};

CmpiProvider *makeTestProvider(CmpiBroker const &b, Logger &logger)
{
    ++factoryCalls;
    // Widens the window in which concurrent first calls meet.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    return new TestProvider(b, logger);
}

CmpiProvider *makeNullProvider(CmpiBroker const &, Logger &)
{
    ++factoryCalls;
    return nullptr;
}

CmpiProvider *makePerfmonProvider(CmpiBroker const &b, Logger &logger)
{
    return new NRX::PerfmonDecorator(b, logger, makeTestProvider);
}

std::string currentName;  // provider name of the chain being built

CmpiProvider *makeAutostartProvider(CmpiBroker const &b, Logger &logger)
{
    auto *autostart = new Autostart(currentName);
    bool nullFactory = currentName.find("Null") != std::string::npos;
    NRX::ProviderFactory next = nullFactory                     ? makeNullProvider
                                : NRX::NRXUtil::PerfmonEnabled() ? makePerfmonProvider
                                                                 : makeTestProvider;
    return new NRX::AutostartDecorator(b, logger, autostart, next);
}

struct Registry {
    std::mutex mutex;
    std::map<std::string, std::unique_ptr<Logger>> loggers;
    std::map<std::string, std::unique_ptr<CmpiProvider>> chains;
};

Registry &registry()
{
    static Registry r;
    return r;
}

CmpiProvider *providerFor(CMPIBroker const *mb, char const *name)
{
    std::string provider = name ? name : "";
    if (provider.rfind("NRXTest", 0) != 0)
        return nullptr;
    Registry &r = registry();
    std::lock_guard<std::mutex> lock(r.mutex);
    auto found = r.chains.find(provider);
    if (found != r.chains.end())
        return found->second.get();
    auto &logger = r.loggers[provider];
    if (!logger)
        logger = std::make_unique<Logger>(provider);
    currentName = provider;
    auto chain = std::make_unique<NRX::LoggedProvider>(CmpiBroker(mb), *logger,
                                                       makeAutostartProvider);
    CmpiProvider *p = chain.get();
    r.chains[provider] = std::move(chain);
    return p;
}

template <class Kind, class MI>
MI *mi(CMPIBroker const *mb, char const *name, MI *(Kind::*get)())
{
    try {
        CmpiProvider *p = providerFor(mb, name);
        Kind *kind = p ? dynamic_cast<Kind *>(p) : nullptr;
        if (!kind)
            return nullptr;
        p->incRefcount();
        return (kind->*get)();
    } catch (...) {
        return nullptr;
    }
}

}  // namespace

extern "C" {

CMPIInstanceMI *_Generic_Create_InstanceMI(CMPIBroker const *mb, CMPIContext const *,
                                           char const *name, CMPIStatus *)
{
    return mi<CmpiInstanceProvider>(mb, name, &CmpiInstanceProvider::getInstanceMI);
}

CMPIAssociationMI *_Generic_Create_AssociationMI(CMPIBroker const *mb, CMPIContext const *,
                                                 char const *name, CMPIStatus *)
{
    return mi<CmpiAssociationProvider>(mb, name, &CmpiAssociationProvider::getAssociationMI);
}

CMPIMethodMI *_Generic_Create_MethodMI(CMPIBroker const *mb, CMPIContext const *,
                                       char const *name, CMPIStatus *)
{
    return mi<CmpiMethodProvider>(mb, name, &CmpiMethodProvider::getMethodMI);
}

CMPIIndicationMI *_Generic_Create_IndicationMI(CMPIBroker const *mb, CMPIContext const *,
                                               char const *name, CMPIStatus *)
{
    return mi<CmpiIndicationProvider>(mb, name, &CmpiIndicationProvider::getIndicationMI);
}

// How often the provider's own factory ran, for the tests.
int nrxtest_factory_calls() { return factoryCalls.load(); }

// Drops every chain (the CIM server would unload the library).
void nrxtest_unload()
{
    Registry &r = registry();
    std::lock_guard<std::mutex> lock(r.mutex);
    r.chains.clear();
}

}  // extern "C"
