// NRX_ComputerSystem as a CIM client sees it: every property from the
// computer-system data, the fallbacks for missing values, the platform's
// partition properties, the LED walk and the solution data read afresh.
#include "baseserver_host.h"

#include <gtest/gtest.h>

namespace {

using bstest::BaseServerHost;
using bstest::csPathText;
using bstest::fullData;
using bstest::host;
using bstest::Properties;

std::string quoted(std::string const &text) { return "\"" + text + "\""; }

TEST(BaseServerComputerSystem, EveryPropertyFromFullData)
{
    BaseServerHost h;
    h.data(fullData);
    // A locator LED (type 4) in state 2, which appears below as LocationIndicator 3.
    h.leds("4 2\n");
    ASSERT_TRUE(h.load());
    // The host name serves as Caption, Description, ElementName and Name alike, so it is quoted
    // once here.
    std::string const hq = quoted(host());
    // IdentifyingDescriptions and OtherIdentifyingInfo are parallel arrays of seven: the entry at
    // one index names the value at the same index in the other. For example, the third pair is
    // "CIM:Model:SerialNumber" with the product name and serial joined by a colon. Adding or
    // moving an entry in one array requires the same change in the other.
    std::string const want =
        "instance " + csPathText() +
        "\n  Caption [string] = " + hq +
        "\n  CreationClassName [string] = \"NRX_ComputerSystem\""
        "\n  Dedicated [uint16[]] = {0}"
        "\n  Description [string] = " + hq +
        "\n  ElementName [string] = " + hq +
        "\n  EnabledState [uint16] = 5"
        "\n  HealthState [uint16] = 0"
        "\n  IdentifyingDescriptions [string[]] = {\"CIM:GUID\",\"CIM:MAC\","
        "\"CIM:Model:SerialNumber\",\"CIM:Tag\",\"CIM:CorrelatableID\",\"QVQ:ProductID\","
        "\"QVQ:NRXTarget\"}"
        "\n  IdentifyingNumber [string] = \"31323334-0000-1111-2222-333344445555\""
        "\n  IncludedInSolution [boolean] = true"
        "\n  LocationIndicator [uint16] = 3"
        "\n  Model [string] = \"Kestrel DL9 Gen3\""
        "\n  Name [string] = " + hq +
        "\n  NameFormat [string] = \"DNSName\""
        "\n  OperationalStatus [uint16[]] = {2}"
        "\n  OperationalStatusClassNames [string[]] = {\"NRX_ComputerSystem\"}"
        "\n  OtherIdentifyingInfo [string[]] = {\"31323334-0000-1111-2222-333344445555\","
        "\"02:00:00:00:00:01\",\"Kestrel DL9 Gen3:KSN0042\",\"1\",\"corr-7\",\"777000-B21\","
        "\"x86-vmwarehost\"}"
        "\n  PrimaryOwnerContact [string] = \"ops@example.test\""
        "\n  PrimaryOwnerName [string] = \"Ops Team\""
        "\n  PrimaryOwnerPager [string] = \"555-0100\""
        "\n  RequestedState [uint16] = 12"
        "\n  ResetCapability [uint16] = 4"
        "\n  Roles [string[]] = {\"not set\"}"
        "\n  SecondaryOwnerContact [string] = \"night@example.test\""
        "\n  SecondaryOwnerName [string] = \"Night Shift\""
        "\n  SecondaryOwnerPager [string] = \"555-0199\""
        "\n  SerialNumber [string] = \"KSN0042\""
        "\n  SolutionName [string] = \"Rack One\""
        "\n  Status [string] = \"OK\""
        "\n  StatusDescriptions [string[]] = {\"OK\"}"
        "\n  TimeOfLastStateChange [datetime] = 19700101000000.000000+000";
    // A get and an enumeration must give the identical text, so neither way may add or drop
    // properties.
    EXPECT_EQ(h.get(csPathText()).lines(), std::vector<std::string>{want});
    EXPECT_EQ(h.enumInstances("root/qvq:NRX_ComputerSystem").lines(),
              std::vector<std::string>{want});
}

// Missing values leave their properties out or take their fallbacks; the
// multi-partition platform adds its partition properties.
TEST(BaseServerComputerSystem, MissingValuesAndThePlatform)
{
    // Missing identifiers keep their places in OtherIdentifyingInfo as empty strings, so the
    // positions still match the descriptions. The model entry keeps its colon: ":" with both parts
    // missing, ":KSN9" with a serial alone. PartitionNumber depends on the platform first: the
    // multi-partition one shows "None" when the number is missing, while a single system leaves
    // the property out even when given 3. A flag set to 0 is shown, as with IncludedInSolution,
    // whereas a missing flag leaves its property out.
    struct Case {
        char const *name;
        char const *data;
        Properties present;               // these, with these values
        std::vector<char const *> absent;  // and not these
    } const cases[] = {
        {"nothing known", "IsStormkite=0\n",
         {{"OtherIdentifyingInfo",
           "string[] = {\"\",\"\",\":\",\"1\",\"\",\"\",\"x86-vmwarehost\"}"},
          {"Dedicated", "uint16[] = {0}"}},
         {"Model", "SerialNumber", "IdentifyingNumber", "ResetCapability", "PartitionNumber",
          "IncludedInSolution", "SolutionName", "PrimaryOwnerName", "SecondaryOwnerPager",
          "LocationIndicator"}},
        {"no product name or serial", "SystemUUID=u-1\nSystemMACAddress=m-1\n",
         {{"OtherIdentifyingInfo",
           "string[] = {\"u-1\",\"m-1\",\":\",\"1\",\"\",\"\",\"x86-vmwarehost\"}"},
          {"IdentifyingNumber", "string = \"u-1\""}},
         {"Model", "SerialNumber"}},
        {"serial only", "SystemSerialNumber=KSN9\n",
         {{"OtherIdentifyingInfo",
           "string[] = {\"\",\"\",\":KSN9\",\"1\",\"\",\"\",\"x86-vmwarehost\"}"},
          {"SerialNumber", "string = \"KSN9\""}},
         {"Model"}},
        {"multi-partition without a partition number", "IsStormkite=1\n",
         {{"PartitionNumber", "string = \"None\""}, {"Dedicated", "uint16[] = {2,32569,32572}"}},
         {}},
        {"multi-partition with a partition number", "IsStormkite=1\nPartitionNumber=3\n",
         {{"PartitionNumber", "string = \"3\""}, {"Dedicated", "uint16[] = {2,32569,32572}"}},
         {}},
        {"single system with a partition number", "IsStormkite=0\nPartitionNumber=3\n",
         {{"Dedicated", "uint16[] = {0}"}},
         {"PartitionNumber"}},
        {"cannot be reset", "CanSystemBeReset=0\n", {{"ResetCapability", "uint16 = 3"}}, {}},
        {"not in a solution, empty name", "IncludedInSolution=0\nSolutionName=\n",
         {{"IncludedInSolution", "boolean = false"}},
         {"SolutionName"}},
    };
    for (auto const &c : cases) {
        SCOPED_TRACE(c.name);
        BaseServerHost h;
        h.data(c.data);
        ASSERT_TRUE(h.load());
        Properties p = h.computerSystem();
        // Indexing inserts an empty entry for a property that is missing, which then fails the
        // comparison. No name stands in both lists of a case, so such an entry cannot disturb the
        // absence checks below.
        for (auto const &[name, value] : c.present)
            EXPECT_EQ(p[name], value) << name;
        for (char const *name : c.absent)
            EXPECT_EQ(p.count(name), 0u) << name;
    }
}

// The LED records are walked anew for every instance: a unit-identification
// LED (type 1) ends the walk, a locator LED (type 4) shows too, the last
// qualifying record wins, and a record without a type is passed over.
TEST(BaseServerComputerSystem, LocationIndicatorFromTheLedWalk)
{
    // A record is a type and a state, with "-" for a missing value. States 1, 2 and 3 show as 2, 3
    // and 5, and the unknown state 7 shows as 0. In "4 2, 1 3" the locator gives 3 and the type 1
    // record then replaces it with 5; in "1 1, 4 3" the walk stops at the first record, so the
    // result is 2. Type 1 ends the walk even without a state, so "1 -, 4 2" gives no property at
    // all.
    struct Case {
        char const *records;  // null: no LED source
        char const *want;     // null: no LocationIndicator
    } const cases[] = {
        {"4 2\n1 3\n", "uint16 = 5"},
        {"1 3\n4 2\n", "uint16 = 5"},
        {"1 1\n4 3\n", "uint16 = 2"},
        {"4 1\n3 3\n", "uint16 = 2"},
        {"4 3\n2 1\n", "uint16 = 5"},
        {"- 1\n1 2\n", "uint16 = 3"},
        {"4 7\n", "uint16 = 0"},
        {"1 -\n4 2\n", nullptr},
        {"4 -\n", nullptr},
        {"2 1\n3 2\n", nullptr},
        {"", nullptr},
        {nullptr, nullptr},
    };
    // One host serves all the cases, which itself shows that the LED file is read anew: a
    // remembered value would fail the next case that differs.
    BaseServerHost h;
    h.data("SystemUUID=u-1\n");
    ASSERT_TRUE(h.load());
    for (auto const &c : cases) {
        SCOPED_TRACE(c.records ? c.records : "(no LED source)");
        // The file of the previous case must go first, or the case without a source would still
        // find it. For the first case there is nothing to remove.
        std::remove(h.fixture.at("/var/lib/nrx-standin/computersystem-leds.txt").c_str());
        if (c.records)
            h.leds(c.records);
        // Cleared so that the message looked for below can come only from this case's request.
        h.log.clear();
        Properties p = h.computerSystem();
        if (c.want)
            EXPECT_EQ(p["LocationIndicator"], c.want);
        else
            EXPECT_EQ(p.count("LocationIndicator"), 0u);
        // Checked both ways: the error must appear without a source and must not appear otherwise.
        // An empty file counts as a source with no records, so it leaves the property out
        // silently.
        EXPECT_EQ(h.log.has("NRXBaseServer:NRX_ComputerSystem",
                            "failed to get computerSystemLedMRA from factory"),
                  c.records == nullptr);
        EXPECT_EQ(p["IdentifyingNumber"], "string = \"u-1\"");  // the instance still comes
    }
}

// The solution data are read afresh for each instance; the rest stays as
// it was when the provider built its objects.
TEST(BaseServerComputerSystem, SolutionDataReadAfreshTheRestKept)
{
    BaseServerHost h;
    // The name is given although the flag is 0. Both are expected below, so the flag does not
    // suppress the name.
    h.data("SystemSerialNumber=KSN1\nIncludedInSolution=0\nSolutionName=Rack One\n");
    ASSERT_TRUE(h.load());
    Properties p = h.computerSystem();
    EXPECT_EQ(p["SolutionName"], "string = \"Rack One\"");
    EXPECT_EQ(p["IncludedInSolution"], "boolean = false");

    // All three values change in the file, but just the two solution values may change in the
    // instance. The serial number stays KSN1, because it was taken when the objects were built.
    h.data("SystemSerialNumber=KSN2\nIncludedInSolution=1\nSolutionName=Rack Two\n");
    p = h.computerSystem();
    EXPECT_EQ(p["SolutionName"], "string = \"Rack Two\"");
    EXPECT_EQ(p["IncludedInSolution"], "boolean = true");
    EXPECT_EQ(p["SerialNumber"], "string = \"KSN1\"");

    // A source that cannot be read now keeps the last solution data.
    std::remove(h.fixture.at("/var/lib/nrx-standin/computersystem.txt").c_str());
    // The instance must still be served after the failed read, with the name from the last
    // successful one and not the "Rack One" of the start.
    p = h.computerSystem();
    EXPECT_EQ(p["SolutionName"], "string = \"Rack Two\"");
}

}  // namespace
