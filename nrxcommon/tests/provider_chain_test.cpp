// The test provider plug-in, loaded by the test CIM server through its
// four entry points: the collection's answers and the chain's log lines.
#include "LoggedProvider.h"
#include "LoggerCapture.h"
#include "NRXUtil.h"
#include "cimhost.h"
#include "fixture_host.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <dlfcn.h>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

struct Captured {
    std::mutex mutex;
    std::vector<std::string> lines;  // "source|message"
    Captured()
    {
        nrxlog::setSink([this](nrxlog::Record const &r) {
            std::lock_guard<std::mutex> lock(mutex);
            lines.push_back(r.source + "|" + r.message);
        });
    }
    ~Captured() { nrxlog::clearSink(); }
    bool has(std::string const &line)
    {
        std::lock_guard<std::mutex> lock(mutex);
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    }
    std::vector<std::string> from(std::string const &source)
    {
        std::lock_guard<std::mutex> lock(mutex);
        std::vector<std::string> out;
        for (auto const &l : lines)
            if (l.rfind(source + "|", 0) == 0)
                out.push_back(l.substr(source.size() + 1));
        return out;
    }
    void clear()
    {
        std::lock_guard<std::mutex> lock(mutex);
        lines.clear();
    }
};

using cimhost::PathHolder;

std::string host() { return NRX::NRXUtil::getHostName(); }
std::string thing(std::string const &name, std::string const &ns = "root/qvq")
{
    return "//" + host() + "/" + ns + ":NRX_TestThing.CreationClassName=\"NRX_TestThing\",Name=\"" +
           name + "\"";
}

// How often the loaded test provider's own factory has run.
using FactoryCalls = int (*)();
FactoryCalls factoryCalls()
{
    void *h = dlopen(NRX_TEST_PROVIDER, RTLD_NOW | RTLD_NOLOAD);
    if (!h)
        return nullptr;
    auto calls = reinterpret_cast<FactoryCalls>(dlsym(h, "nrxtest_factory_calls"));
    dlclose(h);  // drops only the reference taken here; the server keeps its own
    return calls;
}

class ProviderChain : public ::testing::Test {
protected:
    void SetUp() override
    {
        prepareHost();
        // A real server's schema: an association's references are its keys,
        // and a result without them cannot be encoded.
        server.addClass("CIM_Dependency", "", {"Antecedent", "Dependent"});
        server.addClass("CIM_Component", "", {"GroupComponent", "PartComponent"});
        server.addClass("NRX_TestThing", "CIM_ManagedElement");
        server.addClass("NRX_TestLink", "CIM_Dependency");
        server.addClass("NRX_TestGroup", "CIM_Component");
        server.addClass("NRX_ComputerSystem", "CIM_ComputerSystem");
        std::string error;
        provider = name();
        ASSERT_TRUE(server.load(NRX_TEST_PROVIDER, provider,
                                {"NRX_TestThing", "NRX_TestLink", "NRX_TestGroup",
                                 "NRX_AutoStartTest"},
                                &error))
            << error;
        CMPIObjectPath *cs = cimhost::parsePath(
            "root/qvq:NRX_ComputerSystem.CreationClassName=\"NRX_ComputerSystem\",Name=\"" +
            host() + "\"");
        CMPIInstance *inst = cimhost::newInstance(cs);
        CMPIValue v{};
        inst->ft->setProperty(inst, "Name", reinterpret_cast<CMPIValue const *>("server"),
                              CMPI_chars);
        (void)v;
        server.addCannedInstance(inst);
        inst->ft->release(inst);
        cs->ft->release(cs);
    }
    // Runs before the chain is built (switch files are read then).
    virtual void prepareHost() {}
    virtual std::string name() { return "NRXTest" + std::to_string(counter++); }
    std::string name0() const { return provider; }
    std::string provider;

    kesta::testing::FixtureHost fixture{""};
    Captured log;
    cimhost::Server server;
    static int counter;
};
int ProviderChain::counter = 0;

TEST_F(ProviderChain, EnumeratesAndGetsVisibleInstances)
{
    PathHolder cls("root/qvq:NRX_TestThing");
    cimhost::Reply names = server.enumInstanceNames(cls.p);
    ASSERT_EQ(names.rc, CMPI_RC_OK);
    EXPECT_EQ(names.lines(), (std::vector<std::string>{"path " + thing("a"), "path " + thing("b")}));

    PathHolder other("root/other:NRX_TestThing");
    EXPECT_TRUE(server.enumInstances(other.p).items.empty());

    // The host of the request is replaced before comparing.
    PathHolder get("//elsewhere/root/qvq:NRX_TestThing.CreationClassName=\"NRX_TestThing\","
                   "Name=\"b\"");
    cimhost::Reply got = server.getInstance(get.p);
    ASSERT_EQ(got.items.size(), 1u);
    EXPECT_NE(got.lines()[0].find("Value [uint16] = 2"), std::string::npos);

    // A hidden object and an unknown key are both an empty answer from the
    // provider, which the server reports as not found.
    PathHolder hidden(thing("hidden"));
    PathHolder missing(thing("zzz"));
    for (CMPIObjectPath *p : {hidden.p, missing.p}) {
        cimhost::Reply r = server.getInstance(p);
        EXPECT_EQ(r.rc, CMPI_RC_ERR_NOT_FOUND);
        EXPECT_TRUE(r.items.empty());
    }
    EXPECT_TRUE(log.has(name0() + "|returned 0 objects from getInstance()"));
    EXPECT_TRUE(log.has(name0() + ":CmpiManagedInstanceCollection|instance not found"));
}

TEST_F(ProviderChain, AssociationsReachHiddenEndsAndOtherProviders)
{
    PathHolder a(thing("a"));
    cimhost::Reply names = server.associatorNames(a.p, nullptr, nullptr, nullptr, nullptr);
    ASSERT_EQ(names.rc, CMPI_RC_OK);
    std::string cs = "//" + host() +
                     "/root/qvq:NRX_ComputerSystem.CreationClassName=\"NRX_ComputerSystem\","
                     "Name=\"" + host() + "\"";
    // Link a-b, link a-system, group (b and hidden); the other namespace's
    // link does not count.
    EXPECT_EQ(names.lines(),
              (std::vector<std::string>{"path " + cs, "path " + thing("b"), "path " + thing("b"),
                                        "path " + thing("hidden")}));

    cimhost::Reply full = server.associators(a.p, nullptr, nullptr, nullptr, nullptr, nullptr);
    ASSERT_EQ(full.rc, CMPI_RC_OK);
    ASSERT_EQ(full.items.size(), 4u);  // the hidden far end is delivered too
    EXPECT_TRUE(log.has(name0() + ":CmpiManagedInstanceCollection|got instance via upcall"));
    auto upcalls = server.upcalls();
    ASSERT_EQ(upcalls.size(), 1u);
    EXPECT_EQ(upcalls[0].kind, "getInstance");

    // An association class filter applies to the association itself.
    cimhost::Reply groups =
        server.associators(a.p, "NRX_TestGroup", nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(groups.items.size(), 2u);

    // The group is reported once among the references.
    cimhost::Reply refs = server.referenceNames(a.p, nullptr, nullptr);
    EXPECT_EQ(refs.items.size(), 3u);
    cimhost::Reply linkRefs = server.references(a.p, "NRX_TestLink", nullptr, nullptr);
    EXPECT_EQ(linkRefs.items.size(), 2u);
}

// The provider leaves queries to the server, which answers with the full
// instances that match, where clause applied.
TEST_F(ProviderChain, QueriesAnswerTheFullMatchingInstances)
{
    PathHolder cls("root/qvq:NRX_TestThing");
    auto instance = [](std::string const &name, int value) {
        return "instance " + thing(name) + "\n  Name [string] = \"" + name +
               "\"\n  Value [uint16] = " + std::to_string(value);
    };
    std::string deep = "select * from NRX_TestThing where ";
    for (int i = 0; i < 100; ++i)
        deep += "not ";
    deep += "Value = 1";
    struct Case {
        std::string query;
        char const *language;
        CMPIrc rc;
        std::vector<std::string> lines;
    } const cases[] = {
        {"SELECT * FROM NRX_TestThing", "WQL", CMPI_RC_OK, {instance("a", 1), instance("b", 2)}},
        {"select * from NRX_TestThing where Value = 2", "WQL", CMPI_RC_OK, {instance("b", 2)}},
        {"select * from NRX_TestThing where Value <> 2 and Name = 'a'", "wql", CMPI_RC_OK,
         {instance("a", 1)}},
        {"select * from NRX_TestThing where (Value > 1 or Name = \"a\") and not Value = 2", "WQL",
         CMPI_RC_OK, {instance("a", 1)}},
        {"select * from NRX_TestThing where Name = 2", "WQL", CMPI_RC_OK, {}},
        {"select * from NRX_TestThing where Missing = 1", "WQL", CMPI_RC_OK, {}},
        {"select * from NRX_TestThing", "CQL", CMPI_RC_ERR_QUERY_LANGUAGE_NOT_SUPPORTED, {}},
        {"delete NRX_TestThing", "WQL", CMPI_RC_ERR_INVALID_QUERY, {}},
        {"select * from NRX_TestThing where Value =", "WQL", CMPI_RC_ERR_INVALID_QUERY, {}},
        {"select * from NRX_TestThing where Value = 2 extra", "WQL", CMPI_RC_ERR_INVALID_QUERY, {}},
        {deep, "WQL", CMPI_RC_ERR_INVALID_QUERY, {}},
    };
    for (auto const &c : cases) {
        SCOPED_TRACE(c.query);
        cimhost::Reply r = server.execQuery(cls.p, c.query.c_str(), c.language);
        EXPECT_EQ(r.rc, c.rc) << r.message;
        EXPECT_EQ(r.lines(), c.lines);
    }
}

// The group association's instance and path carry both references.
TEST_F(ProviderChain, GroupAssociationCarriesItsReferences)
{
    PathHolder a(thing("a"));
    cimhost::Reply refs = server.references(a.p, "NRX_TestGroup", nullptr, nullptr);
    ASSERT_EQ(refs.rc, CMPI_RC_OK) << refs.message;
    std::string const group = "//" + host() + "/root/qvq:NRX_TestGroup.GroupComponent=\"" +
                              thing("a") + "\",PartComponent=\"" + thing("b") + "\"";
    EXPECT_EQ(refs.lines(), (std::vector<std::string>{"instance " + group +
                                                      "\n  GroupComponent [ref] = \"" + thing("a") +
                                                      "\"\n  PartComponent [ref] = \"" +
                                                      thing("b") + "\""}));
    cimhost::Reply names = server.referenceNames(a.p, "NRX_TestGroup", nullptr);
    ASSERT_EQ(names.rc, CMPI_RC_OK) << names.message;
    EXPECT_EQ(names.lines(), (std::vector<std::string>{"path " + group}));
}

TEST_F(ProviderChain, FailedUpcallIsLoggedAndSkipped)
{
    server.failUpcalls("NRX_ComputerSystem", CMPI_RC_ERR_FAILED, "down");
    PathHolder a(thing("a"));
    cimhost::Reply full = server.associators(a.p, "NRX_TestLink", nullptr, nullptr, nullptr,
                                             nullptr);
    ASSERT_EQ(full.rc, CMPI_RC_OK);
    EXPECT_EQ(full.items.size(), 1u);  // b only
    EXPECT_TRUE(log.has(name0() + ":CmpiManagedInstanceCollection|upcall failed!"));
}

TEST_F(ProviderChain, UnsupportedFiltersAreRefusedWithCode7)
{
    PathHolder a(thing("a"));
    char const *props[] = {"Name", nullptr};
    struct Case {
        char const *what;
        cimhost::Reply reply;
        char const *message;
    } cases[] = {
        {"role and resultRole", server.associators(a.p, nullptr, nullptr, "R", "RR", nullptr),
         "role filters not supported"},
        {"resultRole", server.associatorNames(a.p, nullptr, nullptr, nullptr, "RR"),
         "resultRole filters not supported"},
        {"properties", server.associators(a.p, nullptr, nullptr, nullptr, nullptr, props),
         "property filters not supported"},
        {"references role", server.referenceNames(a.p, nullptr, "R"), "role filters not supported"},
        {"references properties", server.references(a.p, nullptr, nullptr, props),
         "property filters not supported"},
    };
    for (auto const &c : cases) {
        EXPECT_EQ(c.reply.rc, CMPI_RC_ERR_NOT_SUPPORTED) << c.what;
        EXPECT_EQ(c.reply.message, c.message) << c.what;
    }
}

TEST_F(ProviderChain, LogsEntryExitAndExceptionLines)
{
    std::string n = name0();
    PathHolder cls("root/qvq:NRX_TestThing");
    server.enumInstanceNames(cls.p);
    PathHolder empty("root/qvq:NRX_Nothing");
    PathHolder work("root/qvq:NRX_TestThing");
    cimhost::Reply failed = server.invokeMethod(work.p, "Fail", nullptr);
    EXPECT_EQ(failed.rc, CMPI_RC_ERR_INVALID_PARAMETER);
    cimhost::Reply other = server.invokeMethod(work.p, "Throw", nullptr);
    EXPECT_EQ(other.rc, CMPI_RC_ERR_FAILED);

    auto lines = log.from(n);
    auto has = [&](std::string const &l) {
        return std::find(lines.begin(), lines.end(), l) != lines.end();
    };
    EXPECT_TRUE(has("provider cxtor()"));
    EXPECT_TRUE(has("returned from provider cxtor()"));
    EXPECT_TRUE(has("enumInstanceNames(root/qvq:NRX_TestThing)"));
    EXPECT_TRUE(has("returned 2 objects from enumInstanceNames()"));
    EXPECT_TRUE(has("invokeMethod(path=root/qvq:NRX_TestThing, methodName=\"Fail\")"));
    EXPECT_TRUE(has("invokeMethod() exception: CMPI_RC_ERR_INVALID_PARAMETER (4): bad argument"));
    // A foreign exception passes without an exception or exit line.
    EXPECT_TRUE(has("invokeMethod(path=root/qvq:NRX_TestThing, methodName=\"Throw\")"));
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "returned from invokeMethod()"), 0);
}

TEST_F(ProviderChain, MethodResultsAreLoggedAndCounted)
{
    PathHolder work("root/qvq:NRX_TestThing");
    CMPIArgs *in = cimhost::newArgs();
    ASSERT_TRUE(cimhost::addArgText(in, "Level=uint16:7"));
    cimhost::Reply r = server.invokeMethod(work.p, "Other", in);
    in->ft->release(in);
    ASSERT_EQ(r.rc, CMPI_RC_OK);
    EXPECT_EQ(r.lines(), std::vector<std::string>{"value 1"});
    EXPECT_EQ(r.outArgs, "Echo [string] = \"Other\"");
    auto lines = log.from(name0());
    auto has = [&](std::string const &l) {
        return std::find(lines.begin(), lines.end(), l) != lines.end();
    };
    EXPECT_TRUE(has("invokeMethod(path=root/qvq:NRX_TestThing, methodName=\"Other\", Level=7)"));
    EXPECT_TRUE(has("deliver(Echo=[string]Other)"));
    EXPECT_TRUE(has("deliver([uint32]1)"));
    EXPECT_TRUE(has("returned from invokeMethod()"));
}

TEST_F(ProviderChain, AutostartInstanceIsAnsweredBeforeTheProviderStarts)
{
    auto calls = factoryCalls();
    ASSERT_NE(calls, nullptr);
    int before = calls();

    PathHolder autostart("root/other:NRX_AutoStartTest");
    cimhost::Reply all = server.enumInstances(autostart.p);
    ASSERT_EQ(all.items.size(), 1u);
    PathHolder byPath("//nohost/root/qvq:NRX_AutoStartTest.ProviderName=\"" + name0() + "\"");
    EXPECT_EQ(server.getInstance(byPath.p).items.size(), 1u);
    EXPECT_EQ(server.cleanup(false).rc, CMPI_RC_DO_NOT_UNLOAD);  // not started: 1
    EXPECT_EQ(calls(), before);

    PathHolder work(std::string("root/qvq:NRX_AutoStartTest.ProviderName=\"") + name0() + "\"");
    EXPECT_EQ(server.invokeMethod(work.p, "PerformWork", nullptr).rc, CMPI_RC_OK);
    EXPECT_EQ(calls(), before + 1);
    EXPECT_EQ(server.cleanup(false).rc, CMPI_RC_NEVER_UNLOAD);
}

TEST_F(ProviderChain, UpcallsReachAnotherLoadedPluginAndIndicationsAreDelivered)
{
    // A second chain serves the computer system; the far end of the link
    // to it is fetched from that plug-in, not from the canned answers.
    std::string peer = "NRXTestPeer" + std::to_string(counter++);
    std::string error;
    ASSERT_TRUE(server.load(NRX_TEST_PROVIDER, peer, {"NRX_ComputerSystem"}, &error)) << error;
    PathHolder a(thing("a"));
    cimhost::Reply r = server.associators(a.p, "NRX_TestLink", nullptr, nullptr, nullptr, nullptr);
    ASSERT_EQ(r.rc, CMPI_RC_OK);
    EXPECT_EQ(r.items.size(), 1u);  // the peer holds no computer system
    std::string cs = "//" + host() +
                     "/root/qvq:NRX_ComputerSystem.CreationClassName=\"NRX_ComputerSystem\","
                     "Name=\"" + host() + "\"";
    EXPECT_TRUE(log.has(peer + "|getInstance(" + cs + ")"));
    EXPECT_TRUE(log.has(peer + "|returned 0 objects from getInstance()"));
    EXPECT_TRUE(log.has(name0() + ":CmpiManagedInstanceCollection|upcall failed!"));

    // An alert built by the provider reaches the server's deliveries.
    cimhost::Reply sent = server.invokeMethod(a.p, "SendAlert", nullptr);
    ASSERT_EQ(sent.rc, CMPI_RC_OK);
    ASSERT_EQ(sent.items.size(), 1u);
    std::string id = sent.lines()[0].substr(std::string("value ").size());
    auto delivered = server.deliveries();
    ASSERT_EQ(delivered.size(), 1u);
    EXPECT_EQ(delivered[0].first, "root/qvq");
    EXPECT_NE(delivered[0].second.find("IndicationIdentifier [string] = \"NRX:NRX_TestAlertIndication:" +
                                       id + "\""),
              std::string::npos)
        << delivered[0].second;
    EXPECT_NE(delivered[0].second.find("ProviderName [string] = \"QV Test\""), std::string::npos);
    auto upcalls = server.upcalls();
    EXPECT_TRUE(std::any_of(upcalls.begin(), upcalls.end(), [](cimhost::Upcall const &u) {
        return u.kind == "enumInstances" && u.path.find("QV_IPProtocolEndpoint") != std::string::npos;
    }));
}

// Lines of one source compared with the expected ones; an expected line
// ending in "*" stands for any line that starts with the text before it.
void expectLines(std::vector<std::string> const &got, std::vector<std::string> const &want,
                 std::string const &what)
{
    bool same = got.size() == want.size();
    for (size_t i = 0; same && i < got.size(); ++i) {
        std::string const &w = want[i];
        same = !w.empty() && w.back() == '*' ? got[i].rfind(w.substr(0, w.size() - 1), 0) == 0
                                              : got[i] == w;
    }
    if (!same) {
        std::string text;
        for (auto const &l : got)
            text += "\n  " + l;
        ADD_FAILURE() << what << ": logged" << text;
    }
}

TEST_F(ProviderChain, EveryOperationLogsItsEntryAndExitOrExceptionLine)
{
    std::string const a = thing("a");
    std::string const b = thing("b");
    PathHolder pa(a), pb(b), pc(thing("c"));
    PathHolder cls("root/qvq:NRX_TestThing");
    PathHolder otherNs("root/other:NRX_TestThing");
    CMPIInstance *inst = cimhost::newInstance(pc.p);
    std::string const unsupported = "CMPI_RC_ERR_NOT_SUPPORTED (7)";
    auto fourTimes = [](std::vector<std::string> lines) {
        std::vector<std::string> out;
        for (int i = 0; i < 4; ++i)
            out.insert(out.end(), lines.begin(), lines.end());
        return out;
    };

    struct Case {
        char const *what;
        std::function<cimhost::Reply()> call;
        std::vector<std::string> lines;
    } cases[] = {
        // Before the provider is started the autostart layer says 1.
        {"cleanup before start", [&] { return server.cleanup(false); },
         fourTimes({"unloadOK()", "returned from unloadOK, doNotUnloadNow"})},
        {"enumInstanceNames", [&] { return server.enumInstanceNames(cls.p); },
         {"enumInstanceNames(root/qvq:NRX_TestThing)", "deliver(" + a + ")", "deliver(" + b + ")",
          "returned 2 objects from enumInstanceNames()"}},
        {"enumInstances, nothing", [&] { return server.enumInstances(otherNs.p); },
         {"enumInstances(root/other:NRX_TestThing)", "returned 0 objects from enumInstances()"}},
        {"getInstance", [&] { return server.getInstance(pb.p); },
         {"getInstance(" + b + ")", "deliver(" + b + ")", "returned 1 object from getInstance()"}},
        {"createInstance", [&] { return server.createInstance(pc.p, inst); },
         {"createInstance(" + thing("c") + ")", "createInstance() exception: " + unsupported}},
        {"modifyInstance", [&] { return server.modifyInstance(pc.p, inst); },
         {"modifyInstance(" + thing("c") + ")", "modifyInstance() exception: " + unsupported}},
        {"deleteInstance", [&] { return server.deleteInstance(pc.p); },
         {"deleteInstance(" + thing("c") + ")", "deleteInstance() exception: " + unsupported}},
        // Not supported by the provider: the server enumerates instead.
        {"execQuery",
         [&] { return server.execQuery(cls.p, "select * from NRX_TestThing", "WQL"); },
         {"execQuery(root/qvq:NRX_TestThing)", "execQuery() exception: " + unsupported,
          "enumInstances(root/qvq:NRX_TestThing)", "deliver(" + a + ")", "deliver(" + b + ")",
          "returned 2 objects from enumInstances()"}},
        {"associators",
         [&] { return server.associators(pa.p, "NRX_TestLink", nullptr, nullptr, nullptr, nullptr); },
         {"associators(path=" + a + ", assocClass=NRX_TestLink, resultClass=, role=, resultRole=)",
          "deliver(" + b + ")", "deliver(*", "returned 2 objects from associators()"}},
        {"associatorNames",
         [&] { return server.associatorNames(pa.p, "NRX_TestGroup", "NRX_TestThing", nullptr, nullptr); },
         {"associatorNames(path=" + a +
              ", assocClass=NRX_TestGroup, resultClass=NRX_TestThing, role=, resultRole=)",
          "deliver(" + b + ")", "deliver(" + thing("hidden") + ")",
          "returned 2 objects from associatorNames()"}},
        {"references", [&] { return server.references(pa.p, "NRX_TestGroup", nullptr, nullptr); },
         {"references(path=" + a + ", resultClass=NRX_TestGroup, role=)", "deliver(*",
          "returned 1 object from references()"}},
        {"referenceNames with a role", [&] { return server.referenceNames(pa.p, nullptr, "R"); },
         {"referenceNames(path=" + a + ", resultClass=, role=R)",
          "referenceNames() exception: " + unsupported + ": role filters not supported"}},
        {"invokeMethod", [&] { return server.invokeMethod(pa.p, "Other", nullptr); },
         {"invokeMethod(path=" + a + ", methodName=\"Other\")", "deliver(Echo=[string]Other)",
          "deliver([uint32]1)", "returned from invokeMethod()"}},
        // The class library's indication operations accept by default.
        {"authorizeFilter", [&] { return server.authorizeFilter("NRX_TestAlert", pa.p, "root"); },
         {"authorizeFilter(classname=\"NRX_TestAlert\", path=" + a + ", user=root)",
          "returned from authorizeFilter()"}},
        {"mustPoll", [&] { return server.mustPoll("NRX_TestAlert", pa.p); },
         {"mustPoll(classname=\"NRX_TestAlert\", path=" + a + ")",
          "returned from mustPoll()"}},
        {"activateFilter", [&] { return server.activateFilter("NRX_TestAlert", pa.p, true); },
         {"activateFilter(classname=\"NRX_TestAlert\", path=" + a + ", last=1)",
          "returned from activateFilter()"}},
        {"deactivateFilter", [&] { return server.deactivateFilter("NRX_TestAlert", pa.p, false); },
         {"deactivateFilter(classname=\"NRX_TestAlert\", path=" + a + ", last=0)",
          "returned from deactivateFilter()"}},
        {"enableIndications", [&] { return server.enableIndications(); },
         {"enableIndications()", "returned from enableIndications()"}},
        {"disableIndications", [&] { return server.disableIndications(); },
         {"disableIndications()", "returned from disableIndications()"}},
        {"cleanup after start", [&] { return server.cleanup(false); },
         fourTimes({"unloadOK()", "returned from unloadOK, neverUnload"})},
        {"cleanup when terminating", [&] { return server.cleanup(true); },
         fourTimes({"cleanup(terminating=1)", "returned from cleanup()"})},
    };
    for (auto const &c : cases) {
        log.clear();
        c.call();
        expectLines(log.from(name0()), c.lines, c.what);
    }
    inst->ft->release(inst);
}

// With the switch file owned by root when the chain is built, the provider
// is built under the timing layer, which logs under its own source.
class PerfmonChain : public ProviderChain {
protected:
    void prepareHost() override { fixture.write("/tmp/NRXPerfmon", ""); }
};

TEST_F(PerfmonChain, TimesTheProviderAndEveryCall)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "the switch file must be owned by root";
    std::string const perfmon = name0() + ":perfmon";
    EXPECT_TRUE(log.from(perfmon).empty());  // nothing before the first start

    PathHolder cls("root/qvq:NRX_TestThing");
    EXPECT_EQ(server.enumInstanceNames(cls.p).items.size(), 2u);
    PathHolder a(thing("a"));
    EXPECT_EQ(server.deleteInstance(a.p).rc, CMPI_RC_ERR_NOT_SUPPORTED);
    expectLines(log.from(perfmon),
                {"constructor completed in *", "enumInstanceNames completed in *",
                 "deleteInstance completed in *"},
                "perfmon lines");
    // The failure still reaches the outer layer unchanged.
    EXPECT_TRUE(log.has(name0() + "|deleteInstance() exception: CMPI_RC_ERR_NOT_SUPPORTED (7)"));
}

// A factory that builds nothing: each call that needs the provider fails
// with status 100 and the factory is tried again the next time.
class NullFactoryChain : public ProviderChain {
protected:
    std::string name() override { return "NRXTestNull" + std::to_string(counter++); }
};

TEST_F(NullFactoryChain, EveryCallThatNeedsTheProviderFailsAndRetries)
{
    auto calls = factoryCalls();
    ASSERT_NE(calls, nullptr);
    int before = calls();

    PathHolder cls("root/qvq:NRX_TestThing");
    for (int i = 1; i <= 2; ++i) {
        cimhost::Reply r = server.enumInstanceNames(cls.p);
        EXPECT_EQ(r.rc, CMPI_RC_ERROR_SYSTEM);
        EXPECT_EQ(r.message, "Unable to start provider");
        EXPECT_EQ(calls(), before + i);
    }
    EXPECT_TRUE(log.has(name0() + "|Unable to start provider"));
    EXPECT_TRUE(log.has(name0() + "|enumInstanceNames() exception: CMPI_RC_ERROR_SYSTEM (100): "
                                  "Unable to start provider"));
    // The autostart instance is still answered.
    PathHolder autostart("root/qvq:NRX_AutoStartTest");
    EXPECT_EQ(server.enumInstanceNames(autostart.p).items.size(), 1u);
}

// A provider of one kind only, asked for an operation of another kind.
class InstanceOnly : public CmpiCpp::CmpiInstanceProvider {};

CmpiCpp::CmpiProvider *makeInstanceOnly(CmpiCpp::CmpiBroker const &, Logger &)
{
    return new InstanceOnly;
}

class DiscardInstances : public CmpiCpp::CmpiInstanceResult {
public:
    void deliver(CmpiCpp::CmpiInstance const &) override {}
};

TEST(ProviderCasts, WrongKindFailsWithStatus100AndIsLogged)
{
    Captured log;
    Logger logger("CastTest");
    NRX::LoggedProvider chain(CmpiCpp::CmpiBroker(), logger, makeInstanceOnly);
    DiscardInstances result;
    CmpiCpp::CmpiContext ctx;
    CmpiCpp::CmpiObjectPath path;
    try {
        chain.associators(ctx, path, "", "", "", "", nullptr, result);
        ADD_FAILURE() << "no status thrown";
    } catch (CmpiCpp::CmpiStatus const &s) {
        EXPECT_EQ(s.getRC(), CMPI_RC_ERROR_SYSTEM);
        EXPECT_EQ(s.getMessage(), "Not an association provider");
    }
    EXPECT_TRUE(log.has("CastTest|associators() exception: CMPI_RC_ERROR_SYSTEM (100): "
                        "Not an association provider"));
    // A null provider, and a provider of another kind, fail every cast.
    InstanceOnly only;
    struct Kind {
        char const *message;
        std::function<void()> call;
    } kinds[] = {
        {"Not an instance provider", [] { NRX::asInstanceProvider(nullptr); }},
        {"Not a method provider", [&] { NRX::asMethodProvider(&only); }},
        {"Not an indication provider", [&] { NRX::asIndicationProvider(&only); }},
        {"Not an association provider", [&] { NRX::asAssociationProvider(&only); }},
    };
    for (auto const &k : kinds) {
        try {
            k.call();
            ADD_FAILURE() << k.message << ": no status thrown";
        } catch (CmpiCpp::CmpiStatus const &s) {
            EXPECT_EQ(s.getRC(), CMPI_RC_ERROR_SYSTEM);
            EXPECT_EQ(s.getMessage(), k.message);
        }
    }
}

}  // namespace
