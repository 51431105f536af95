// The base server plug-in through the test CIM server: its entry points
// and registry, the provider's start-up, the objects its first request
// builds, and the computer system, operating system, their associations
// and the autostart instance as a CIM client sees them.
#include "baseserver_host.h"

#include "CmpiCpp.h"
#include "NRXUtil.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <unistd.h>

namespace {

using bstest::BaseServerHost;
using bstest::csPathText;
using bstest::fullData;
using bstest::host;
using bstest::osPathText;
using bstest::Properties;

std::string const provider = "NRXBaseServer";
std::string const versionLine = "NRX Providers Version:03.12.00\n";

template <class Fn>
Fn exported(BaseServerHost &h, char const *name)
{
    // Nothing checks the function type against the export, so the caller must pass the factory
    // type that belongs to the name.
    return reinterpret_cast<Fn>(h.symbol(name));
}


// The provider's own lines from its first "cxtor()" to the version line.
std::vector<std::string> constructorLines(BaseServerHost &h)
{
    // from() matches the source exactly, so the "cxtor()" lines of the objects, logged under
    // sources such as NRXBaseServer:NRX_ComputerSystem, do not get mixed in.
    std::vector<std::string> all = h.log.from(provider);
    auto begin = std::find(all.begin(), all.end(), "cxtor()");
    auto end = std::find(begin, all.end(), versionLine);
    // An empty result means that construction has not begun or has not reached the version line.
    // Without a "cxtor()" the second search runs over an empty range and gives the end as well.
    if (begin == all.end() || end == all.end())
        return {};
    // end points at the version line itself, so the + 1 keeps that line in the result.
    return std::vector<std::string>(begin, end + 1);
}

// ------------------------------------------------------------ entry points

TEST(BaseServerEntryPoints, EveryExportAndCaseOfTheNameReachOneProvider)
{
    BaseServerHost h;
    ASSERT_TRUE(h.load("NRXBaseServer"));  // asks all four factories
    auto instanceMI = exported<CMPIGenericInstanceMIFactory>(h, "_Generic_Create_InstanceMI");
    auto methodMI = exported<CMPIGenericMethodMIFactory>(h, "_Generic_Create_MethodMI");
    ASSERT_NE(instanceMI, nullptr);
    ASSERT_NE(methodMI, nullptr);
    CMPIContext *ctx = h.server().newContext();
    // Both spellings must lead to the same registry entry. Equal pointers prove that, where two
    // providers behaving alike would not.
    CMPIInstanceMI *a = instanceMI(h.server().broker(), ctx, "NRXBaseServer", nullptr);
    CMPIInstanceMI *b = instanceMI(h.server().broker(), ctx, "nrxbaseserver", nullptr);
    CMPIMethodMI *m1 = methodMI(h.server().broker(), ctx, "NRXBaseServer", nullptr);
    CMPIMethodMI *m2 = methodMI(h.server().broker(), ctx, "nrxbaseserver", nullptr);
    // Released before the assertions, because a failing ASSERT leaves the test at once and would
    // leak the context.
    ctx->ft->release(ctx);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a, b);
    ASSERT_NE(m1, nullptr);
    EXPECT_EQ(m1, m2);
    // load() asked four factories and this test called them four more times, yet the eight calls
    // may log only one construction.
    EXPECT_EQ(h.log.count(provider, "provider cxtor()"), 1u);
    EXPECT_EQ(h.log.count("nrxbaseserver", "provider cxtor()"), 0u);
}

TEST(BaseServerEntryPoints, AnotherProviderNameGetsNothingAndLogsNothing)
{
    BaseServerHost h;
    // A false result still leaves the plug-in loaded in the server, so its factories can be called
    // directly below.
    EXPECT_FALSE(h.load("NRXTesselon"));
    CMPIBroker const *mb = h.server().broker();
    CMPIContext *ctx = h.server().newContext();
    char const *other = "NRXTesselon";
    EXPECT_EQ(exported<CMPIGenericInstanceMIFactory>(h, "_Generic_Create_InstanceMI")(
                  mb, ctx, other, nullptr),
              nullptr);
    EXPECT_EQ(exported<CMPIGenericAssociationMIFactory>(h, "_Generic_Create_AssociationMI")(
                  mb, ctx, other, nullptr),
              nullptr);
    EXPECT_EQ(exported<CMPIGenericMethodMIFactory>(h, "_Generic_Create_MethodMI")(
                  mb, ctx, other, nullptr),
              nullptr);
    EXPECT_EQ(exported<CMPIGenericIndicationMIFactory>(h, "_Generic_Create_IndicationMI")(
                  mb, ctx, other, nullptr),
              nullptr);
    ctx->ft->release(ctx);
    // size() counts the lines of all sources, so this also rules out messages logged under the
    // refused name.
    EXPECT_EQ(h.log.size(), 0u);
}

// ----------------------------------------------------------------- autostart

TEST(BaseServerAutostart, AnsweredBeforeTheProviderStarts)
{
    BaseServerHost h;
    ASSERT_TRUE(h.load());
    std::string const path =
        "//" + host() + "/root/qvq:NRX_AutoStartBaseServer.ProviderName=\"NRXBaseServer\"";
    // The whole printed instance is compared, so an added, missing or retyped property fails the
    // test just as a wrong value does.
    std::string const want = "instance " + path +
                             "\n  ProviderName [string] = \"NRXBaseServer\""
                             "\n  ProviderStartedHostname [string] = \"" +
                             host() +
                             "\""
                             "\n  WorkerMethodNameSpace [string] = \"root/qvq\""
                             "\n  WorkerPollInterval [uint16] = 30"
                             "\n  WorkerPollIntervalStagger [uint16] = 0";
    cimhost::Reply all = h.enumInstances("root/qvq:NRX_AutoStartBaseServer");
    EXPECT_EQ(all.rc, CMPI_RC_OK);
    EXPECT_EQ(all.lines(), std::vector<std::string>{want});
    cimhost::Reply one = h.get("root/qvq:NRX_AutoStartBaseServer.ProviderName=\"NRXBaseServer\"");
    EXPECT_EQ(one.lines(), std::vector<std::string>{want});
    EXPECT_EQ(h.enumNames("root/qvq:NRX_AutoStartBaseServer").lines(),
              std::vector<std::string>{"path " + path});
    // This must come before the next request. The version line ends the provider's construction,
    // so its absence shows that the three autostart answers above did not need the provider.
    EXPECT_FALSE(h.log.has(provider, versionLine));

    // A request for another class is what starts the provider, and it does so once.
    EXPECT_EQ(h.enumNames("root/qvq:NRX_OperatingSystem").rc, CMPI_RC_OK);
    EXPECT_EQ(h.log.count(provider, versionLine), 1u);
}

// With the switch file owned by root at the first call, the provider is
// built under the timing layer; the file is not looked at again.
TEST(BaseServerAutostart, PerfmonSwitchAtTheFirstCallTimesEveryLaterCall)
{
    // A file written by this test belongs to the effective user, so without root the ownership
    // condition cannot be met.
    if (geteuid() != 0)
        GTEST_SKIP() << "the switch file must be owned by root";
    BaseServerHost h;
    h.fixture.write("/tmp/NRXPerfmon", "");
    ASSERT_TRUE(h.load());
    // load() has already made the first factory calls, so the switch has been looked at by now.
    // With the file gone, the timing lines expected below must come from that earlier decision.
    std::remove(h.fixture.at("/tmp/NRXPerfmon").c_str());
    EXPECT_EQ(h.enumNames("root/qvq:NRX_ComputerSystem").rc, CMPI_RC_OK);
    EXPECT_EQ(h.enumNames("root/qvq:NRX_OperatingSystem").rc, CMPI_RC_OK);
    std::vector<std::string> timed = h.log.from(provider + ":perfmon");
    // One line for the construction and one for each of the two enumerations. This is an ASSERT
    // because the indexing below needs three entries.
    ASSERT_EQ(timed.size(), 3u);
    // rfind from position 0 can match only at the very start, so the prefix is checked and the
    // measured time left open.
    EXPECT_EQ(timed[0].rfind("constructor completed in ", 0), 0u) << timed[0];
    EXPECT_EQ(timed[1].rfind("enumInstanceNames completed in ", 0), 0u) << timed[1];
    EXPECT_EQ(timed[2].rfind("enumInstanceNames completed in ", 0), 0u) << timed[2];
}

// ------------------------------------------------------------- construction

TEST(BaseServerProvider, ConstructorStepsAndTheirLines)
{
    struct Case {
        char const *name;
        char const *evFilters;  // null: no event-filter configuration
        char const *mp;         // null: no management processor
        // Lines in the order of the steps: management processor, event filters, interval. A failed
        // step is logged and construction goes on to the version line. The interval is asked for
        // only after the filters have started, so InitResult=5 leaves the value at 0 despite
        // IntervalDays=3. IntervalResult=2 likewise discards the 9 days.
        std::vector<std::string> lines;
    } const cases[] = {
        {"all answer",
         "IntervalDays=3\n",
         "HostNameResult=0\n",
         {"cxtor()", "computer system MRA value = 0x0)", "Init EV filter SUCCESS 0",
          "NRXBaseServerProvider Constructor: getTimeIntervalEV() is SUCCESS, rtn is 0",
          " NRXBaseServerProvider Constructor: _EVval in day is 3", versionLine}},
        {"no processor, filters refuse to start",
         "InitResult=5\nIntervalDays=3\n",
         nullptr,
         {"cxtor()", "computer system MRA value = 0x0)", "failed to create MPMRA from factory!",
          "Init EV filter failed with 5", " NRXBaseServerProvider Constructor: _EVval in day is 0",
          versionLine}},
        {"processor refuses the name, no interval",
         "IntervalResult=2\nIntervalDays=9\n",
         "HostNameResult=1\n",
         {"cxtor()", "computer system MRA value = 0x0)", "failed to set Host Name in MP!",
          "Init EV filter SUCCESS 0",
          "NRXBaseServerProvider Constructor:getTimeIntervalEV() failed, rtn is 2",
          " NRXBaseServerProvider Constructor: _EVval in day is 0", versionLine}},
        {"no event-filter configuration",
         nullptr,
         "HostNameResult=0\n",
         {"cxtor()", "computer system MRA value = 0x0)", "Init EV filter failed with 1",
          " NRXBaseServerProvider Constructor: _EVval in day is 0", versionLine}},
    };
    for (auto const &c : cases) {
        SCOPED_TRACE(c.name);
        BaseServerHost h;
        h.fixture.write("/fixture/physloc/physloc.conf", "stormkite no\n");
        if (c.evFilters)
            h.fixture.write("/var/lib/nrx-standin/evfilters.txt", c.evFilters);
        if (c.mp)
            h.fixture.write("/var/lib/nrx-standin/mpmra.txt", c.mp);
        ASSERT_TRUE(h.load());
        EXPECT_TRUE(constructorLines(h).empty());  // not built by loading
        EXPECT_EQ(h.enumNames("root/qvq:NRX_ComputerSystem").rc, CMPI_RC_OK);
        EXPECT_EQ(constructorLines(h), c.lines);
        EXPECT_EQ(h.fixture.read("/fixture/physloc/calls.log"), "init 2\n");
        // This holds for the refusing processor too: with HostNameResult=1 the name is still
        // handed over and recorded, and the refusal shows in the log lines.
        if (c.mp) {
            EXPECT_EQ(h.fixture.read("/var/lib/nrx-standin/mpmra-hostname.txt"), host() + "\n");
        }
    }
}

// ------------------------------------------------------------------ factory

TEST(BaseServerFactory, FirstRequestBuildsTheObjectsOnceInOrder)
{
    BaseServerHost h;
    h.data(fullData);
    ASSERT_TRUE(h.load());
    // The operating system is asked for first although its object is made third: a request for one
    // class builds the whole set, and the next request finds it ready.
    EXPECT_EQ(h.enumNames("root/qvq:NRX_OperatingSystem").lines(),
              std::vector<std::string>{"path " + osPathText("TestVisor")});
    EXPECT_EQ(h.enumNames("root/qvq:NRX_ComputerSystem").lines(),
              std::vector<std::string>{"path " + csPathText()});
    EXPECT_EQ(h.log.count(provider, "_cmpiManagedInstanceFactory"), 1u);

    // Each object logs "cxtor()" under its own source as it is made.
    EXPECT_EQ(h.log.sourcesOf("cxtor()", provider + ":NRX_"),
              (std::vector<std::string>{provider + ":NRX_AutoStartBaseServer",
                                        provider + ":NRX_ComputerSystem",
                                        provider + ":NRX_OperatingSystem",
                                        provider + ":NRX_RunningOS",
                                        provider + ":NRX_InstalledOS",
                                        provider + ":NRX_ComputerSystemChassis",
                                        provider + ":NRX_ComputerSystemPackage",
                                        provider + ":NRX_NRXSoftwareIdentity",
                                        provider + ":NRX_NRXInstalledSoftwareIdentity"}));

    // The class is known but the key value is not. A miss after a successful build is a final
    // answer and no reason to build again, so the factory count stays at 1.
    cimhost::Reply unknown = h.get(
        "root/qvq:NRX_ComputerSystem.CreationClassName=\"NRX_ComputerSystem\",Name=\"other\"");
    EXPECT_EQ(unknown.rc, CMPI_RC_ERR_NOT_FOUND);
    EXPECT_TRUE(h.log.has(provider, "getInstance() exception: CMPI_RC_ERR_NOT_FOUND (6)"));
    EXPECT_EQ(h.log.count(provider, "_cmpiManagedInstanceFactory"), 1u);
}

// The computer system's path is the one the framework builds for callers
// without the object.
TEST(BaseServerFactory, ComputerSystemPathIsTheSystemWidePath)
{
    BaseServerHost h;
    h.data(fullData);
    ASSERT_TRUE(h.load());
    cimhost::Reply names = h.enumNames("root/qvq:NRX_ComputerSystem");
    ASSERT_EQ(names.items.size(), 1u);
    // Wrapping the served reference lets the framework's own path comparison decide. The text
    // check below then fixes the printed form as well.
    CmpiCpp::CmpiObjectPath served(names.items[0].data().value.ref);
    EXPECT_TRUE(served == NRX::NRXUtil::getComputerSystemPath());
    EXPECT_EQ(names.lines(), std::vector<std::string>{"path " + csPathText()});
}

// Without data to build from, every request still answers, and the next
// request tries again.
TEST(BaseServerFactory, WithoutComputerSystemDataRequestsAnswerAndRetry)
{
    // The cases fail at different steps. Without a file the data object cannot be created; with
    // Fail=1 it is created but its first read fails, whatever else the file holds.
    struct Case {
        char const *name;
        char const *data;  // null: no data source at all
        char const *error;
    } const cases[] = {
        {"no data source", nullptr, "failed to create _computerSystemMRA from factory!"},
        {"data unreadable", "Fail=1\nHostOSName=TestVisor\n",
         "failed to _computerSystemMRA::getFirstData()"},
    };
    for (auto const &c : cases) {
        SCOPED_TRACE(c.name);
        BaseServerHost h;
        if (c.data)
            h.data(c.data);
        ASSERT_TRUE(h.load());
        for (int i = 0; i < 3; ++i) {
            cimhost::Reply r = h.enumInstances("root/qvq:NRX_ComputerSystem");
            EXPECT_EQ(r.rc, CMPI_RC_OK);
            EXPECT_TRUE(r.items.empty());
        }
        // An enumeration without objects is an empty success, whereas a get for a path that no
        // object holds is NOT_FOUND.
        EXPECT_EQ(h.get(csPathText()).rc, CMPI_RC_ERR_NOT_FOUND);
        EXPECT_EQ(h.referenceNames(csPathText(), nullptr).items.size(), 0u);
        // Three enumerations, one get and one reference query make five requests. Each finds
        // nothing built and tries again, giving five factory runs and five errors; a remembered
        // failure would give one.
        EXPECT_EQ(h.log.count(provider, "_cmpiManagedInstanceFactory"), 5u);
        EXPECT_EQ(h.log.count(provider, c.error), 5u);
    }
}

}  // namespace
