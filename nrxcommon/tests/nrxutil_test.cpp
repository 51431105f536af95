/*
 * Exercises the shared NRXUtil helpers and the operational status functions, from plain value
 * conversions to calls that need a CIM broker. The first two tests work on numbers and strings
 * alone and need no set-up. The others use the WithServer fixture, which hands the broker of a
 * fresh in-process server to NRXUtil before the test body runs, since the helpers take the broker
 * from that shared setting. Those tests then check the results as path text, as files left or
 * removed, as recorded upcalls and as log lines.
 */
#include "LoggerCapture.h"
#include "NRXUtil.h"
#include "OperationalStatus.h"
#include "cimhost.h"
#include "fixture_host.h"
#include "kesta_paths.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

using NRX::NRXUtil;
using NRX::operationalStatus;

// Lets the tables give statuses as plain numbers, including ones such as 19 that have no text of
// their own.
operationalStatus op(int v) { return static_cast<operationalStatus>(v); }

TEST(OperationalStatus, WorstOfMergeTextsAndMaps)
{
    // The merge follows a ranking, not the size of the numbers: 10 with 3 gives 3 in either order,
    // and 5 gives way to 2. The result need not be one of the inputs, as 2 with 13 gives 7. An
    // unknown status such as 200 leaves the current value alone, and 0 with 1 gives 0 in either
    // order.
    struct Case {
        int current, status, want;
    } cases[] = {{2, 8, 2}, {0, 1, 0}, {10, 3, 3}, {3, 10, 3}, {7, 2, 7},
                 {5, 2, 2}, {2, 200, 2}, {2, 13, 7}, {6, 3, 6}, {1, 0, 0}};
    for (auto const &c : cases)
        EXPECT_EQ(NRX::updateWorst(op(c.current), op(c.status)), c.want)
            << c.current << " with " << c.status;

    EXPECT_EQ(NRX::opstatusToString(op(19)), "Unknown operationalStatus value 19");
    EXPECT_EQ(NRX::opstatusToString(op(16)), "Supporting entity in error");
    // 18 is the highest value kept; 19 and the like fall back to 0 instead of being cast to a
    // status without a name.
    EXPECT_EQ(NRX::opstatusFromUint16(18), 18);
    EXPECT_EQ(NRX::opstatusFromUint16(19), 0);
    EXPECT_EQ(NRXUtil::opstatusToHealthState(op(13)), 30);
    EXPECT_EQ(NRXUtil::opstatusToHealthState(op(11)), 10);
    EXPECT_EQ(NRXUtil::qvLogToCIMSeverity(NRX::qvlogAlertLevel(7)), 6);
    EXPECT_EQ(NRXUtil::qvLogToCIMSeverity(NRX::qvlogAlertLevel(4)), 0);
}

TEST(NRXUtil, VersionParts)
{
    // Parts count from 0, and a leading "v.", "T." or "F." is not a part, so part 0 of "v.4.5" is
    // 4. Empty pieces are skipped and trailing letters ignored: part 1 of "1..2b" is 2. A missing
    // part sets the output to 65535, but so does the twenty-digit number that is found, so only
    // the return value tells them apart. 70000 wraps to 70000 - 65536 = 4464.
    struct Case {
        char const *text;
        int part;
        bool found;
        unsigned short out;
    } cases[] = {
        {"1.2.3", 1, true, 2},       {"v.4.5", 0, true, 4},    {"T.1.2", 0, true, 1},
        {"F.1.2", 1, true, 2},       {"1.2", 3, false, 65535}, {"", 0, false, 65535},
        {"03.12.00", 2, true, 0},    {"1..2b", 1, true, 2},
        {"1.99999999999999999999", 1, true, 65535}, {"1.2", -1, false, 65535},
        {"1.70000", 1, true, static_cast<unsigned short>(70000)},
    };
    for (auto const &c : cases) {
        // No case expects 7, so a call that returns without writing its output is caught,
        // including on the not-found path.
        unsigned short out = 7;
        EXPECT_EQ(NRXUtil::stringVersionGetPart(c.text, out, c.part), c.found) << c.text;
        EXPECT_EQ(out, c.out) << c.text;
    }
    // An empty version is valid, and so is a trailing letter; the hyphen is what makes the last
    // one fail.
    EXPECT_TRUE(NRXUtil::validateVersion("1.20b"));
    EXPECT_TRUE(NRXUtil::validateVersion(""));
    EXPECT_FALSE(NRXUtil::validateVersion("1.2-3"));
}

class WithServer : public ::testing::Test {
protected:
    // Every test has its own server, so the broker must be set again before NRXUtil is used; the
    // one set for the test before went away with its server.
    void SetUp() override { NRXUtil::setBroker(CmpiCpp::CmpiBroker(server.broker())); }
    kesta::testing::FixtureHost fixture{""};
    cimhost::Server server;
};

TEST_F(WithServer, StandardPaths)
{
    std::string host = NRXUtil::getHostName();
    // The tag is the number without its last two digits: 12345 becomes "123".
    EXPECT_EQ(NRXUtil::getChassisPath(12345).str(),
              "//" + host + "/root/qvq:NRX_ComputerSystemChassis.CreationClassName="
                            "\"NRX_ComputerSystemChassis\",Tag=\"123\"");
    EXPECT_EQ(NRXUtil::getComputerSystemPath().str(),
              "//" + host + "/root/qvq:NRX_ComputerSystem.CreationClassName="
                            "\"NRX_ComputerSystem\",Name=\"" + host + "\"");
    // The numbers are written as lower-case hexadecimal with fixed widths of four, two, two and
    // one digits, so 0, 0x1a, 3, 1 becomes 0000:1a:03.1. A decimal reading would give 26 for the
    // bus.
    CmpiCpp::CmpiData id = NRXUtil::getPCIDevicePath(0, 0x1a, 3, 1).getKey("DeviceID");
    EXPECT_EQ(id.getString(), "QVQ:NRX_PCIDevice:0000:1a:03.1");
}

TEST_F(WithServer, SwitchFilesMustBeOwnedByRoot)
{
    // Without root, the files written below would not belong to root and chown to another user
    // would fail, so neither half of the rule could be shown.
    if (geteuid() != 0)
        GTEST_SKIP() << "needs root to give files away";
    fixture.write("/tmp/NRXPerfmon", "");
    fixture.write("/tmp/NRX.test", "");
    fixture.write("/tmp/NRX.heartbeats", "");
    ASSERT_EQ(chown(fixture.at("/tmp/NRX.heartbeats").c_str(), 65534, 65534), 0);
    EXPECT_TRUE(NRXUtil::PerfmonEnabled());
    EXPECT_TRUE(fixture.exists("/tmp/NRXPerfmon"));
    EXPECT_FALSE(NRXUtil::HeartBeatIndicationsEnabled());
    // This switch works once: the first call finds the file, removes it and answers true, so the
    // second call answers false. The perfmon switch above leaves its file in place.
    EXPECT_TRUE(NRXUtil::TestIndicationsEnabled());
    EXPECT_FALSE(fixture.exists("/tmp/NRX.test"));
    EXPECT_FALSE(NRXUtil::TestIndicationsEnabled());

    fixture.write("/tmp/NRX.EVConf", "");
    ASSERT_EQ(chown(fixture.at("/tmp/NRX.EVConf").c_str(), 65534, 65534), 0);
    EXPECT_FALSE(NRXUtil::TimeIntervalConfigured());
    EXPECT_FALSE(fixture.exists("/tmp/NRX.EVConf"));  // removed all the same
}

TEST_F(WithServer, PostStatusMakesOneUpcall)
{
    std::vector<std::string> lines;
    // The sink writes into a local vector, which is why the test ends by clearing it.
    nrxlog::setSink([&](nrxlog::Record const &r) { lines.push_back(r.message); });
    Logger logger("test");
    NRXUtil::resetCachesForTest();
    CmpiCpp::CmpiBroker b(server.broker());
    CMPIContext *ctx = server.newContext();

    CmpiCpp::CmpiInstance withStatus =
        CmpiCpp::makeCmpiInstance(b, CmpiCpp::makeCmpiObjectPath(b, "root/qvq", "NRX_Coll"));
    // 77 lies above 18, the last value opstatusFromUint16 keeps, and the upcall carries Status 0:
    // neither the raw 77 nor the valid 2 that follows it.
    CmpiCpp::CmpiArray group = CmpiCpp::makeCmpiArray(b, 2, CMPI_uint16);
    group.setElementAt(0, static_cast<unsigned short>(77));
    group.setElementAt(1, static_cast<unsigned short>(2));
    withStatus.addProperty("GroupOperationalStatus", group);
    NRXUtil::postStatus(logger, CmpiCpp::CmpiContext(ctx), withStatus);

    auto calls = server.upcalls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].kind, "invokeMethod");
    // The call goes to the class, not to an instance, so the path has no keys. The collection is
    // identified only by the ClassName argument, taken from the instance passed in.
    EXPECT_EQ(calls[0].path, "root/qvq:NRX_ComputerSystem");
    EXPECT_EQ(calls[0].method, "PostStatus");
    EXPECT_EQ(calls[0].args, "ClassName [string] = \"NRX_Coll\"\nStatus [uint16] = 0");

    // The earlier upcall is dropped first; otherwise the check for no upcalls would fail on it.
    server.clearUpcalls();
    CmpiCpp::CmpiInstance without =
        CmpiCpp::makeCmpiInstance(b, CmpiCpp::makeCmpiObjectPath(b, "root/qvq", "NRX_Coll"));
    NRXUtil::postStatus(logger, CmpiCpp::CmpiContext(ctx), without);
    EXPECT_TRUE(server.upcalls().empty());
    EXPECT_EQ(lines.back(), "GroupOperationalStatus not found in collection in NRXUtil::postStatus()");

    // A failed upcall is logged and swallowed, so posting a status cannot make the caller's own
    // operation fail. An exception escaping here would fail the test.
    server.failUpcalls("NRX_ComputerSystem", CMPI_RC_ERR_NOT_FOUND, "no provider");
    NRXUtil::postStatus(logger, CmpiCpp::CmpiContext(ctx), withStatus);
    EXPECT_EQ(lines.back(), "ignoring exception thrown in invokeMethod() upcall in "
                            "NRXUtil::postStatus(): CMPI_RC_ERR_NOT_FOUND (6): no provider");
    ctx->ft->release(ctx);
    nrxlog::clearSink();
}

TEST_F(WithServer, ArgumentAndKeyReaders)
{
    CmpiCpp::CmpiBroker b(server.broker());
    CmpiCpp::CmpiArgs args = CmpiCpp::makeCmpiArgs(b);
    args.addArg("Level", static_cast<unsigned short>(3));
    EXPECT_EQ(NRXUtil::getArg(args, "Level", CMPI_uint16).getUint16(), 3);
    try {
        // The type has to match exactly: a uint16 is not widened to uint32, although the value
        // would fit. FAIL() is reached only when nothing is thrown.
        NRXUtil::getArg(args, "Level", CMPI_uint32);
        FAIL();
    } catch (CmpiCpp::CmpiStatus const &s) {
        EXPECT_EQ(s.getRC(), CMPI_RC_ERR_INVALID_PARAMETER);
        EXPECT_EQ(s.getMessage(), "Argument 'Level' has bad type uint16, expecting uint32");
    }
    try {
        NRXUtil::getArg(args, "Missing", CMPI_uint16);
        FAIL();
    } catch (CmpiCpp::CmpiStatus const &s) {
        EXPECT_EQ(s.getMessage(), "Argument 'Missing' not present");
    }

    std::string out = "unchanged";
    CmpiCpp::CmpiObjectPath other = CmpiCpp::makeCmpiObjectPath(b, "root/qvq", "X");
    other.addKey("Name", "n");
    EXPECT_FALSE(NRXUtil::getInstanceID(other, out));
    CmpiCpp::CmpiObjectPath withId = CmpiCpp::makeCmpiObjectPath(b, "root/qvq", "X");
    withId.addKey("InstanceID", "QV:1");
    EXPECT_TRUE(NRXUtil::getInstanceID(withId, out));
    EXPECT_EQ(out, "QV:1");

    // Only the two characters become elements; the string's terminating null is not counted.
    CmpiCpp::CmpiArray bytes = NRXUtil::stringToUint8Array("AB");
    ASSERT_EQ(bytes.getSize(), 2u);
    EXPECT_EQ(bytes.getElementAt(1).getUint8(), 'B');
}

}  // namespace
