// The computer-system data stand-in: its list, number and flag values as
// the fixture file gives them, present or absent, and the values the
// provider sets, which the data source does not overwrite.
#include "ComputerSystemMRA.h"
#include "fixture_host.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// Writes the text as the fixture, then loads the first record into a new data object. The source
// is destroyed on return, so the callers' getters run on the data object after its source is gone.
std::unique_ptr<ComputerSystemMRADataObject> read(kesta::testing::FixtureHost &fixture,
                                                  std::string const &text, Logger &logger)
{
    fixture.write("/var/lib/nrx-standin/computersystem.txt", text);
    std::unique_ptr<ComputerSystemMRA> source(computerSystemMRAFactory(logger));
    EXPECT_NE(source, nullptr);
    auto data = std::make_unique<ComputerSystemMRADataObject>(logger);
    if (source) {
        // EXPECT and not ASSERT: the fatal gtest macros return without a value, which does not
        // compile in a function that returns one.
        EXPECT_EQ(source->getFirstData(0, *data), 0);
    }
    return data;
}

// Loads one fixture with usable values, then a second with bad, empty and missing ones. The
// variables are reused between the two halves, so the order of the checks matters.
TEST(ComputerSystemMRAStandin, ListsNumbersAndFlags)
{
    kesta::testing::FixtureHost fixture{""};
    Logger logger("test");
    auto data = read(fixture,
                     "ShutdownCause=3\nPostErrOccurred=true\nPostErrorCodes=12,0x20,255\n"
                     "PostErrorMessages=Fan 2 missing|DIMM 4 degraded\n"
                     "CPLDFirmwareVersion=0x0A|0x11\nQZChassisCPLD=1\nIsStormkite=0\n",
                     logger);
    shutdownCauseEnum cause = SHUTDOWN_CAUSE_NONE;
    EXPECT_EQ(data->getShutdownCause(cause), 0);
    EXPECT_EQ(cause, SHUTDOWN_CAUSE_FAN_FAILURE);
    bool flag = false;
    EXPECT_EQ(data->getPostErrOccurred(flag), 0);
    EXPECT_TRUE(flag);
    std::vector<unsigned char> codes;
    EXPECT_EQ(data->getPostErrorCodes(codes), 0);
    // Decimal and hexadecimal items may be mixed in one list: 0x20 arrives as 32, and 255 is the
    // largest value an unsigned char holds.
    EXPECT_EQ(codes, (std::vector<unsigned char>{12, 32, 255}));
    std::vector<std::string> texts;
    EXPECT_EQ(data->getPostErrorMessages(texts), 0);
    EXPECT_EQ(texts, (std::vector<std::string>{"Fan 2 missing", "DIMM 4 degraded"}));
    bool backplane = false;
    EXPECT_EQ(data->getCPLDFirmwareVersion(texts, backplane), 0);
    // Version items stay text: "0x0A" is handed out as written, not as 10.
    EXPECT_EQ(texts, (std::vector<std::string>{"0x0A", "0x11"}));
    EXPECT_TRUE(backplane);
    // Set to true first, so that the false expected from IsStormkite=0 must have been written by
    // the call.
    flag = true;
    EXPECT_EQ(data->get_isStormkite(flag), 0);
    EXPECT_FALSE(flag);

    // Absent or unreadable values report non-zero and leave the argument.
    data = read(fixture,
                "PostErrorCodes=12,256\nIsStormkite=maybe\nCPLDFirmwareVersion=\nShutdownCause=\n",
                logger);
    // 256 is one above the unsigned char range. A single bad item fails the whole list: the valid
    // 12 is not delivered either, and the 7 stays.
    codes = {7};
    EXPECT_NE(data->getPostErrorCodes(codes), 0);
    EXPECT_EQ(codes, std::vector<unsigned char>{7});
    EXPECT_NE(data->get_isStormkite(flag), 0);
    EXPECT_NE(data->getShutdownCause(cause), 0);
    EXPECT_NE(data->getPostErrOccurred(flag), 0);
    EXPECT_NE(data->getPostErrorMessages(texts), 0);
    // Both arguments start with leftovers, because an empty CPLDFirmwareVersion counts as present:
    // the call succeeds and must clear them. The empty ShutdownCause above fails instead.
    texts = {"old"};
    backplane = true;
    EXPECT_EQ(data->getCPLDFirmwareVersion(texts, backplane), 0);  // present, empty
    EXPECT_TRUE(texts.empty());
    EXPECT_FALSE(backplane);
}

TEST(ComputerSystemMRAStandin, ValuesTheProviderSetStayOverTheSource)
{
    kesta::testing::FixtureHost fixture{""};
    Logger logger("test");
    fixture.write("/var/lib/nrx-standin/computersystem.txt",
                  "HostOSCaption=From the library\nLastBootUpTime=100\nSolutionName=A\n");
    std::unique_ptr<ComputerSystemMRA> source(computerSystemMRAFactory(logger));
    ASSERT_NE(source, nullptr);
    ComputerSystemMRADataObject data(logger);
    // The setters run before the first load, so the load and the later refresh both have to leave
    // these two values alone.
    data.setHostOSCaption("From the hypervisor");
    data.setLastBootUpTime(1700000000);
    ASSERT_EQ(source->getFirstData(0, data), 0);
    // The rewritten file changes the caption again, drops LastBootUpTime and turns SolutionName
    // from A to B.
    fixture.write("/var/lib/nrx-standin/computersystem.txt",
                  "HostOSCaption=Changed\nSolutionName=B\n");
    ASSERT_EQ(source->refreshData(data), 0);
    std::string text;
    long seconds = 0;
    EXPECT_EQ(data.getHostOSCaption(text), 0);
    EXPECT_EQ(text, "From the hypervisor");
    EXPECT_EQ(data.getLastBootUpTime(seconds), 0);
    EXPECT_EQ(seconds, 1700000000);
    EXPECT_EQ(data.getSolutionName(text), 0);
    // B shows that the refresh really took in the new file, so the kept caption is not just the
    // result of a refresh that did nothing.
    EXPECT_EQ(text, "B");
}

}  // namespace

namespace {

TEST(ComputerSystemMRAStandin, ChassisValuesAndBladeRecords)
{
    kesta::testing::FixtureHost fixture{""};
    Logger logger("test");
    auto data = read(fixture, "TPMStatus=3\nChassisType=0x17\nChassisTypeText=Rack Mount Chassis\n",
                     logger);
    TPMStatusEnum tpm = TPM_STATUS_UNKNOWN;
    EXPECT_EQ(data->getTPMStatus(tpm), 0);
    EXPECT_EQ(tpm, TPM_STATUS_PRESENT_ENABLED);
    int type = 0;
    std::string text;
    EXPECT_EQ(data->getChassisType(type), 0);
    // 0x17 is 1 * 16 + 7 = 23.
    EXPECT_EQ(type, 23);
    // The argument's type picks the overload: an int receives the number, a std::string the text.
    EXPECT_EQ(data->getChassisType(text), 0);
    EXPECT_EQ(text, "Rack Mount Chassis");
    EXPECT_NE(data->getSystemAssetTag(text), 0);

    std::unique_ptr<ComputerSystemMRA> source(computerSystemMRAFactory(logger));
    ASSERT_NE(source, nullptr);
    ComputerSystemChassisMRADataObject blade(logger);
    EXPECT_NE(source->getFirstBladeData(false, blade), 0);  // no blade file
    // Two records: the first is complete, the second has no manufacturer and a number one above
    // the largest 32-bit value, 0xFFFFFFFF.
    fixture.write("/var/lib/nrx-standin/computersystem-blades.txt",
                  "[bay 5]\nManufacturer = Corvane\nChassisOEMInformation = 0xFFA10000\n"
                  "ChassisType = 28\n[bay ?]\nChassisOEMInformation = 0x100000000\n");
    ASSERT_EQ(source->getFirstBladeData(false, blade), 0);
    unsigned int oem = 0;
    EXPECT_EQ(blade.getManufacturer(text), 0);
    EXPECT_EQ(text, "Corvane");
    EXPECT_EQ(blade.getChassisOEMInformation(oem), 0);
    EXPECT_EQ(oem, 0xFFA10000u);
    EXPECT_EQ(blade.getChassisType(type), 0);
    EXPECT_EQ(type, 28);
    // The copy is taken before the same object is filled with the next record; the check on it
    // further down shows that it keeps its own manufacturer.
    ComputerSystemChassisMRADataObject first = blade;
    ASSERT_EQ(source->getNextBladeData(false, blade), 0);
    // The second record names no manufacturer, so "Corvane" must not linger from the first one.
    EXPECT_NE(blade.getManufacturer(text), 0);
    EXPECT_NE(blade.getChassisOEMInformation(oem), 0);  // beyond 32 bits
    EXPECT_EQ(first.getManufacturer(text), 0);
    EXPECT_NE(source->getNextBladeData(false, blade), 0);
    EXPECT_EQ(ComputerSystemChassisMRADataObject(logger).getChassisVersion(text), 1);
}

}  // namespace
