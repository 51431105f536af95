// The test provider plug-in, loaded by the test CIM server through its
// four entry points: the collection's answers and the chain's log lines.
#include "LoggerCapture.h"
#include "NRXUtil.h"
#include "cimhost.h"
#include "fixture_host.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <dlfcn.h>
#include <memory>
#include <mutex>
#include <string>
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

struct PathHolder {
    CMPIObjectPath *p;
    explicit PathHolder(std::string const &text) : p(cimhost::parsePath(text)) {}
    ~PathHolder()
    {
        if (p)
            p->ft->release(p);
    }
};

std::string host() { return NRX::NRXUtil::getHostName(); }
std::string thing(std::string const &name, std::string const &ns = "root/qvq")
{
    return "//" + host() + "/" + ns + ":NRX_TestThing.CreationClassName=\"NRX_TestThing\",Name=\"" +
           name + "\"";
}

class ProviderChain : public ::testing::Test {
protected:
    void SetUp() override
    {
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

    // A hidden object and an unknown key are both an empty answer.
    PathHolder hidden(thing("hidden"));
    PathHolder missing(thing("zzz"));
    for (CMPIObjectPath *p : {hidden.p, missing.p}) {
        cimhost::Reply r = server.getInstance(p);
        EXPECT_EQ(r.rc, CMPI_RC_OK);
        EXPECT_TRUE(r.items.empty());
    }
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
    void *h = dlopen(NRX_TEST_PROVIDER, RTLD_NOW | RTLD_NOLOAD);
    ASSERT_NE(h, nullptr);
    auto calls = reinterpret_cast<int (*)()>(dlsym(h, "nrxtest_factory_calls"));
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
    dlclose(h);
}

}  // namespace
