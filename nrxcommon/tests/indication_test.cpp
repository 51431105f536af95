#include "CIMIndication.h"
#include "KraCliStandin.h"
#include "LoggerCapture.h"
#include "NRXUtil.h"
#include "PerfmonDecorator.h"
#include "cimhost.h"
#include "fixture_host.h"
#include "ip_endpoints.h"

#include <gtest/gtest.h>

#include <map>
#include <sys/utsname.h>
#include <unistd.h>
#include <string>
#include <vector>

namespace {

// Googletest builds a new object of this class for each test, so the broker has to be set again in
// SetUp: the server it came from goes away with the previous object. The sink writes to lines
// through this, which is why TearDown clears it while the members still exist.
class Indications : public ::testing::Test {
protected:
    void SetUp() override
    {
        NRX::NRXUtil::setBroker(CmpiCpp::CmpiBroker(server.broker()));
        nrxlog::setSink([this](nrxlog::Record const &r) { lines.push_back(r.message); });
        // The call counters outlive a test, and checks such as "opens is 0" or "closes is 1" count
        // from this reset.
        kracli_standin::reset();
    }
    void TearDown() override { nrxlog::clearSink(); }

    // Turns each property into "type value", with "[]" after the type of an array, for example
    // "uint16 2" or "string[] {75,37.5}". A wrong CMPI type therefore fails a comparison just as a
    // wrong value does. In the returned map operator[] yields an empty string for a missing name
    // and inserts it, so absence has to be tested with count().
    std::map<std::string, std::string> props(CmpiCpp::CmpiInstance const &inst)
    {
        std::map<std::string, std::string> out;
        for (unsigned int i = 0; i < inst.getPropertyCount(); ++i) {
            auto p = inst.getPropertyAt(i);
            out[p.first.str()] = CmpiCpp::CmpiData::typeToString(p.second.getType()) +
                                 (p.second.isArray() ? "[]" : "") + " " + p.second.str();
        }
        return out;
    }

    kesta::testing::FixtureHost fixture{""};
    cimhost::Server server;
    Logger logger{"test"};
    std::vector<std::string> lines;
};

TEST_F(Indications, DefaultsAndRunningIdentifiers)
{
    // Two different indication classes draw from one running number. Other tests in the process
    // may have used numbers already, so only the step of one is checked, not an absolute value.
    NRX::QVAlertIndication first(logger, "NRX_TestAlert", "root/qvq", 2);
    NRX::CIMAlertIndication second(logger, "NRX_Other", "root/qvq", 3);
    EXPECT_EQ(second.getId(), first.getId() + 1);

    auto p = props(first.getInstance());
    EXPECT_EQ(p["IndicationIdentifier"],
              "string NRX:NRX_TestAlert:" + std::to_string(first.getId()));
    std::map<std::string, std::string> want = {
        {"Description", "string unknown"}, {"EventID", "string 0"},
        {"AlertType", "uint16 1"}, {"ProviderName", "string unknown"},
        {"RecommendedActions", "string[] {none}"}, {"SystemCreationClassName", "string unknown"},
        {"AlertingManagedElement", "string "}, {"AlertingElementFormat", "uint16 0"},
        {"Summary", "string unknown"}, {"EventCategory", "uint32 0"},
        {"ProbableCause", "uint16 0"}, {"ProbableCauseDescription", "string unknown"},
        {"ProviderVersion", "string 03.12.50"}, {"ImpactedDomain", "uint16 4"},
        {"PerceivedSeverity", "uint16 2"}, {"SystemName", "string " + NRX::NRXUtil::getHostName()},
    };
    // A missing property shows up here as an empty string and fails. The size check that follows
    // works out as the 16 names in want, the identifier, the time and one more property that is
    // not compared.
    for (auto const &[k, v] : want)
        EXPECT_EQ(p[k], v) << k;
    // Rows 1-18 and ImpactedDomain; no conditional property, no system data.
    EXPECT_EQ(p.size(), 19u);
    EXPECT_EQ(p["IndicationTime"].rfind("dateTime ", 0), 0u);
    // No computer system file has been written in this test, so the lookup fails. It must leave a
    // log line and still produce a complete alert.
    EXPECT_NE(std::find(lines.begin(), lines.end(), "failed to _computerSystemMRA::getFirstData()"),
              lines.end());
}

TEST_F(Indications, ConditionalPropertiesAndOutsideData)
{
    // The virtual serial number is present but empty, and RackUUID is not given at all. Both cases
    // must leave the property out of the alert instead of adding an empty string.
    fixture.write("/var/lib/nrx-standin/computersystem.txt",
                  "OSType=1\nBiosVersion=U30 v2.10\nSystemSerialNumber=SN1\n"
                  "SystemVirtualSerialNumber=\n");
    fixture.write("/var/lib/nrx-standin/blade.txt",
                  "IsBlade=1\nIsSLServer=0\nEnclosureName=enc1\nRackName=r1\n");
    NRX::QVAlertIndication alert(logger, "NRX_TestAlert", "root/qvq", 5);
    alert.setEventSubCategory(5);
    alert.setTemperatureVariables(75.0f, 37.5f);
    alert.setHWFirmwareVersion("1.0");
    alert.setHWSerialNumber("XY");
    alert.setHWLogicalLocation("L");
    auto p = props(alert.getInstance());
    EXPECT_EQ(p["EventSubCategory"], "uint32 5");
    // Numbers are written without trailing zeros, 75.0f as "75", and VariableTypes has one entry
    // for each value.
    EXPECT_EQ(p["VariableValues"], "string[] {75,37.5}");
    EXPECT_EQ(p["VariableTypes"], "uint16[] {9,9}");
    // Firmware version and serial number are arrays of two elements whose second is empty, hence
    // the comma before the brace. The logical location has a single element.
    EXPECT_EQ(p["HWFirmwareVersion"], "string[] {1.0,}");
    EXPECT_EQ(p["HWSerialNumber"], "string[] {XY,}");
    EXPECT_EQ(p["HWLogicalLocation"], "string[] {L}");
    EXPECT_EQ(p["OSType"], "uint16 39");
    EXPECT_EQ(p["SystemFirmwareVersion"], "string[] {U30 v2.10}");
    EXPECT_EQ(p["SystemSerialNumber"], "string SN1");
    EXPECT_EQ(p.count("SystemVirtualSerialNumber"), 0u);
    EXPECT_EQ(p["EnclosureName"], "string enc1");
    EXPECT_EQ(p.count("RackUUID"), 0u);
    // With the blade file in place the value is 3, while DefaultsAndRunningIdentifiers, which
    // writes no such file, expects 4.
    EXPECT_EQ(p["ImpactedDomain"], "uint16 3");
}

TEST_F(Indications, NetworkAddressesComeFromTheEndpoints)
{
    kesta::testing::addIpEndpoints(
        server, {{4096, "10.0.0.5", ""}, {4097, "", "fe80::1"}, {1, "1.1.1.1", ""}});
    CMPIContext *ctx = server.newContext();
    NRX::QVAlertIndication alert(logger, "NRX_TestAlert", "root/qvq", 3);
    alert.setNetworkIPAddress(CmpiCpp::CmpiContext(ctx));
    EXPECT_EQ(props(alert.getInstance())["NetworkAddresses"], "string[] {10.0.0.5,fe80::1}");

    // The second call on the same alert fails. It must not throw, and it must drop the addresses
    // set by the first call, so that the alert does not carry stale ones.
    server.failUpcalls("QV_IPProtocolEndpoint", CMPI_RC_ERR_FAILED, "gone");
    alert.setNetworkIPAddress(CmpiCpp::CmpiContext(ctx));
    EXPECT_EQ(props(alert.getInstance()).count("NetworkAddresses"), 0u);
    EXPECT_NE(std::find(lines.begin(), lines.end(),
                        "setNetworkIPAddress: caught CmpiStatus exception: CMPI_RC_ERR_FAILED (1): gone"),
              lines.end());
    ctx->ft->release(ctx);
}

TEST_F(Indications, EnclosureManagerCommandLine)
{
    NRX::QVAlertIndication info(logger, "NRX_A", "root/qvq", 2);
    info.setProviderName("QV WBEM");
    info.setEventID("2");
    EXPECT_EQ(info.mp_event_gen(), 0);
    EXPECT_EQ(kracli_standin::calls().opens, 0);  // not qualified: BMC untouched

    // This alert has the same severity as the one before but goes out to the BMC, so severity
    // alone does not decide. The provider name is also replaced on the way: "QV FCHBA" is sent as
    // QV_Fibre_Channel.
    NRX::QVAlertIndication fc(logger, "NRX_A", "root/qvq", 2);
    fc.setProviderName("QV FCHBA");
    fc.setEventID("1");
    // A part number starting with NULL suppresses the --HPART option altogether, whereas "ABC" in
    // the loop below is sent. In the location the hyphens are removed, giving Slot3Bay2.
    fc.setHWPartNumber("NULL-1234");
    fc.setHWPhysicalLocation("Slot-3-Bay-2");
    EXPECT_EQ(fc.mp_event_gen(), 0);
    std::string cmd = kracli_standin::calls().command;
    EXPECT_EQ(cmd.rfind("--PNAM QV_Fibre_Channel --EID 1 --PVER 03.12.50 --OSTYP 39", 0), 0u)
        << cmd;
    EXPECT_NE(cmd.find(" --EVTTYP 1 --IMD 5 --SGUID "), std::string::npos);
    EXPECT_NE(cmd.find(" --HPHYL Slot3Bay2 --SFWVER "), std::string::npos);
    EXPECT_EQ(cmd.find("HPART"), std::string::npos);
    EXPECT_EQ(kracli_standin::calls().header, "MPEventGen");
    EXPECT_EQ(kracli_standin::calls().outSize, 200000u);
    EXPECT_EQ(kracli_standin::calls().errSize, 15000u);
    EXPECT_EQ(kracli_standin::calls().closes, 1);

    // A nonzero execResult is returned as it is. With execResult 0 the response code decides, and
    // codes 1 to 9 all come back as 1, so only the log line tells them apart. The unknown
    // interface error is logged in hexadecimal: 0x55 appears as "55".
    struct Case {
        int execResult;
        int response;
        int want;
        char const *line;
    } cases[] = {
        {221, 0, 221, "Command time out."},
        {238, 0, 238, "The size of stdout or stderr is not enough."},
        {170, 0, 170, "The pointer to the stdout or stderr is NULL."},
        {0x55, 0, 0x55, "Unknown interface error(55)."},
        {0, 1, 1, "Provided command input data is not complete."},
        {0, 2, 1, "Internal error - internal error detected - memory could not be allocated, etc."},
        {0, 3, 1, "Error in index - given handle number does not match any currently outstanding "
                  "requests."},
        {0, 4, 1, "Cli entries full - maximum number of outstanding ipmi cli entries has been "
                  "reached."},
        {0, 5, 1, "Invalid command - provided command is not supported via the ipmi cli "
                  "interface."},
        {0, 6, 1, "Internal error - internal error detected - memory could not be allocated, etc."},
        {0, 7, 1, "Response does not fit into cli response message - output data > excess data "
                  "lost."},
        {0, 8, 1, "Length exceeded - argument or environment variable length exceeded limit."},
        {0, 9, 1, "Unknown response error."},
        {0, 0, 0, nullptr},
    };
    for (auto const &c : cases) {
        kracli_standin::Settings s;
        s.execResult = c.execResult;
        s.responseCode = static_cast<std::uint8_t>(c.response);
        kracli_standin::configure(s);
        NRX::QVAlertIndication warn(logger, "NRX_A", "root/qvq", 3);
        warn.setProviderName("QV Cooling Fans");
        warn.setHWPartNumber("ABC");
        // Drops messages from earlier rounds and from building the alert, so that lines.back()
        // belongs to the call under test.
        lines.clear();
        EXPECT_EQ(warn.mp_event_gen(), c.want) << c.execResult << "/" << c.response;
        if (c.line) {
            EXPECT_EQ(lines.back(), c.line);
        }
        EXPECT_NE(kracli_standin::calls().command.find("--PNAM QV_Cooling_Fans --HPART ABC "),
                  std::string::npos);
    }

    kracli_standin::Settings other;
    other.manufacturerId = 12;
    kracli_standin::configure(other);
    // A different manufacturer is no error: the result is 0, but the BMC that was opened to find
    // this out must be closed again. The count is compared with a baseline because the loop above
    // has closed it many times.
    int closes = kracli_standin::calls().closes;
    NRX::QVAlertIndication elsewhere(logger, "NRX_A", "root/qvq", 4);
    EXPECT_EQ(elsewhere.mp_event_gen(), 0);
    EXPECT_EQ(kracli_standin::calls().closes, closes + 1);
}

// The whole line of a critical alert with addresses, in option order, and
// the BMC that cannot be opened.
TEST_F(Indications, EnclosureManagerLineInOptionOrder)
{
    kesta::testing::addIpEndpoints(
        server, {{4096, "a", nullptr}, {4096, "b", nullptr}, {4096, "c", nullptr}});
    CMPIContext *ctx = server.newContext();
    NRX::QVAlertIndication alert(logger, "NRX_A", "root/qvq", 6);
    alert.setProviderName("QV Cooling");
    alert.setEventID("2");
    alert.setNetworkIPAddress(CmpiCpp::CmpiContext(ctx));
    ctx->ft->release(ctx);
    auto p = props(alert.getInstance());
    // The firmware text is taken from the alert itself. The prefix "string[] {" has 10 characters
    // and the closing brace one, hence 11: "string[] {U30 v2.10}" has 20 characters and leaves 9.
    // Without the property the expected value stays empty.
    std::string firmware;
    if (p.count("SystemFirmwareVersion"))
        firmware = p["SystemFirmwareVersion"].substr(std::string("string[] {").size(),
                                                     p["SystemFirmwareVersion"].size() - 11);
    utsname uts{};
    ASSERT_EQ(uname(&uts), 0);
    // Passing one byte less than the array keeps the last zero in place, so the name is terminated
    // even if it is cut.
    char host[255] = {};
    ASSERT_EQ(gethostname(host, sizeof host - 1), 0);
    EXPECT_EQ(alert.mp_event_gen(), 0);
    // Comparing the whole line fixes the order of the options, the "__" between addresses, and
    // that part number and location, which were not set, add no option.
    EXPECT_EQ(kracli_standin::calls().command,
              std::string("--PNAM QV_Cooling --EID 2 --PVER 03.12.50 --OSTYP 39 --OSVER ") +
                  uts.release + " --EVTTYP 2 --IMD 5 --SGUID " + kracli_standin::Settings{}.systemGuid +
                  " --SFWVER " + firmware + " --NWADD a__b__c --SNAM " + host);

    kracli_standin::Settings closed;
    closed.openResult = 5;
    kracli_standin::configure(closed);
    int execs = kracli_standin::calls().execs;
    lines.clear();
    EXPECT_EQ(alert.mp_event_gen(), 1);
    EXPECT_EQ(kracli_standin::calls().execs, execs);
    EXPECT_EQ(lines.back(), "BMC_open() failed: BMC not reachable");
}

// Values from outside stay one option argument each: white space in them
// becomes "_", so a "--" inside cannot start an option of its own.
TEST_F(Indications, EnclosureManagerValuesCannotAddOptions)
{
    kesta::testing::addIpEndpoints(server, {{4096, "10.0.0.5 --SNAM n", nullptr}});
    CMPIContext *ctx = server.newContext();

    kracli_standin::Settings s;
    s.systemGuid = "guid\t--SNAM g";
    kracli_standin::configure(s);
    NRX::QVAlertIndication alert(logger, "NRX_A", "root/qvq", 3);
    alert.setProviderName("QV Cooling");
    alert.setHWPartNumber("X --SNAM y");
    alert.setEventID("2 --SNAM e");
    // Two rules meet here: the hyphens are dropped and white space becomes "_", so the value ends
    // up as Bay_2_SNAMz.
    alert.setHWPhysicalLocation("Bay 2\n--SNAM-z");
    alert.setNetworkIPAddress(CmpiCpp::CmpiContext(ctx));
    ctx->ft->release(ctx);
    utsname uts{};
    ASSERT_EQ(uname(&uts), 0);
    char host[255] = {};
    ASSERT_EQ(gethostname(host, sizeof host - 1), 0);

    EXPECT_EQ(alert.mp_event_gen(), 0);
    std::string const cmd = kracli_standin::calls().command;
    EXPECT_EQ(cmd, std::string("--PNAM QV_Cooling --HPART X_--SNAM_y --EID 2_--SNAM_e --PVER 03.12.50 "
                               "--OSTYP 39 --OSVER ") +
                       uts.release + " --EVTTYP 2 --IMD 5 --SGUID guid_--SNAM_g --HPHYL Bay_2_SNAMz"
                                     " --SFWVER  --NWADD 10.0.0.5_--SNAM_n --SNAM " + host);
    // The first and last match coincide only if the option, with a blank on each side, does not
    // occur twice.
    EXPECT_EQ(cmd.find(" --SNAM "), cmd.rfind(" --SNAM ")) << "one host name option";
}

TEST(Perfmon, ElapsedTimeInHundredths)
{
    std::vector<std::string> lines;
    // Installed before the decorator is built, because the constructor logs a line too and
    // lines[0] is checked for it below.
    nrxlog::setSink([&](nrxlog::Record const &r) { lines.push_back(r.source + "|" + r.message); });
    Logger logger("prov");
    NRX::PerfmonDecorator perfmon(CmpiCpp::CmpiBroker(), logger,
                                  [](CmpiCpp::CmpiBroker const &, Logger &) {
                                      return static_cast<CmpiCpp::CmpiProvider *>(
                                          new CmpiCpp::CmpiInstanceProvider());
                                  });
    // Start and end are given as seconds and microseconds. In the first row the microseconds run
    // backwards: 11.1 s less 10.9 s needs a borrow and gives 0.20. The last row, 4000
    // microseconds, falls below a hundredth and shows as 0.00.
    struct Case {
        long s0, u0, s1, u1;
        char const *want;
    } cases[] = {{10, 900000, 11, 100000, "prov:perfmon|x completed in 0.20s"},
                 {10, 100000, 11, 900000, "prov:perfmon|x completed in 1.80s"},
                 {10, 0, 10, 4000, "prov:perfmon|x completed in 0.00s"}};
    for (auto const &c : cases) {
        timeval a{c.s0, c.u0}, b{c.s1, c.u1};
        perfmon._logTimeTaken("x", &a, &b);
        EXPECT_EQ(lines.back(), c.want);
    }
    EXPECT_EQ(lines[0].rfind("prov:perfmon|constructor completed in ", 0), 0u);
    // A status from the provider is timed and passes on unchanged.
    CmpiCpp::CmpiContext ctx;
    CmpiCpp::CmpiObjectPath path;
    EXPECT_THROW(perfmon.deleteInstance(ctx, path), CmpiCpp::CmpiStatus);
    EXPECT_EQ(lines.back().rfind("prov:perfmon|deleteInstance completed in ", 0), 0u);
    // The sink refers to the local vector, so it has to go before this function returns.
    nrxlog::clearSink();
}

}  // namespace
