// System and CPLD firmware as a CIM client sees them: the classification
// by boot indicator, the version parts from the major/minor text, the
// status of an image that is not running, the entry log lines of the
// system-firmware classes, the CPLD texts and log lines, and the order the
// factory makes them in.
#include "baseserver_host.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

using bstest::BaseServerHost;
using bstest::host;
using bstest::Properties;

// The provider's own log lines carry this bare text as their source. The checks append ":" and a
// class name to reach the lines written for objects of that class.
std::string const provider = "NRXBaseServer";
// The tests write this file through the host's fixture before load(), one "[image]" section for
// each firmware record.
char const *const sfw = "/var/lib/nrx-standin/sfw.txt";

// The index counts from one, so a loop over results passes i + 1. firmwarePath(1) ends in
// InstanceID="QVQ:NRX_SystemFirmware:1". The text has no "path " in front, which a caller must add
// when it compares with Reply::lines().
std::string firmwarePath(int index)
{
    return "//" + host() + "/root/qvq:NRX_SystemFirmware.InstanceID=\"QVQ:NRX_SystemFirmware:" +
           std::to_string(index) + "\"";
}

// The properties of each instance of a class, in InstanceID order.
std::vector<Properties> each(BaseServerHost &h, std::string const &classPath)
{
    // Nothing is sorted here: the result keeps the order in which lines() hands the texts back.
    // Callers pair element i with record i, so they depend on that order.
    std::vector<Properties> out;
    for (auto const &line : h.enumInstances(classPath).lines())
        out.push_back(bstest::propertiesOf(line));
    return out;
}

// A property's "type = value", or nothing when the instance lacks it.
std::optional<std::string> value(Properties const &p, char const *name)
{
    // The empty optional keeps a property the instance lacks apart from one that is present with a
    // NULL value, such as "uint16[] = {NULL}". find() also leaves the map as it is, where
    // operator[] would add the name.
    auto it = p.find(name);
    return it == p.end() ? std::nullopt : std::optional<std::string>(it->second);
}

// The boot indicator picks the classification: 2 gives 10, while 1, an unreadable value or a
// missing one gives 11, and 7 gives arrays holding NULL. The major/minor text is read in parts:
// "2.30" gives 2 and 30, "v.4.5" gives 4 and 5, "3" gives a major part alone, and "2.30a" gives
// neither.
TEST(BaseServerSystemFirmware, PropertiesChosenByTheRecord)
{
    using V = std::optional<std::string>;
    struct Case {
        char const *record;
        // An initializer of {} is an empty optional, which demands that the property be absent,
        // not merely empty.
        V classifications, descriptions, major, minor, version;
    } const cases[] = {
        {"SFWBootIndicator = 2\nSFWVersion = v\nSFWMajminVersion = 2.30\n", "uint16[] = {10}",
         "string[] = {\"Unified Extensible Firmware Interface(UEFI)\"}", "uint16 = 2",
         "uint16 = 30", "string = \"v\""},
        {"SFWBootIndicator = 1\nSFWVersion = v\nSFWMajminVersion = 2.30a\n", "uint16[] = {11}",
         "string[] = {\"System Firmware\"}", {}, {}, "string = \"v\""},
        // The parts are read only with the version text.
        {"SFWBootIndicator = x\nSFWMajminVersion = 2.30\n", "uint16[] = {11}",
         "string[] = {\"System Firmware\"}", {}, {}, {}},
        {"SFWBootIndicator = 7\nSFWVersion = v\nSFWMajminVersion = 3\n", "uint16[] = {NULL}",
         "string[] = {NULL}", "uint16 = 3", {}, "string = \"v\""},
        {"SFWVersion = v\nSFWMajminVersion = v.4.5\n", "uint16[] = {11}",
         "string[] = {\"System Firmware\"}", "uint16 = 4", "uint16 = 5", "string = \"v\""},
    };
    // The records go into one file and so share one load. A record's position in it decides the
    // number at the end of its InstanceID.
    std::string records;
    for (auto const &c : cases)
        records += std::string("[image]\n") + c.record;
    BaseServerHost h;
    h.fixture.write(sfw, records);
    ASSERT_TRUE(h.load());
    std::vector<Properties> got = each(h, "root/qvq:NRX_SystemFirmware");
    // This has to stop the test on a mismatch, because the loop below uses the index of got to
    // read cases.
    ASSERT_EQ(got.size(), std::size(cases));
    for (size_t i = 0; i < got.size(); ++i) {
        SCOPED_TRACE(cases[i].record);
        Properties const &p = got[i];
        // Checking the InstanceID first proves that instance i really came from record i, on which
        // the other comparisons rest.
        EXPECT_EQ(value(p, "InstanceID"),
                  "string = \"QVQ:NRX_SystemFirmware:" + std::to_string(i + 1) + "\"");
        EXPECT_EQ(value(p, "Classifications"), cases[i].classifications);
        EXPECT_EQ(value(p, "ClassificationDescriptions"), cases[i].descriptions);
        EXPECT_EQ(value(p, "MajorVersion"), cases[i].major);
        EXPECT_EQ(value(p, "MinorVersion"), cases[i].minor);
        EXPECT_EQ(value(p, "VersionString"), cases[i].version);
        EXPECT_EQ(value(p, "HealthState"), "uint16 = 5");
        // No record above has an SFWReleaseDate line, so ReleaseDate must be missing here too.
        for (char const *absent : {"Caption", "Name", "IdentityInfoValue", "ReleaseDate"})
            EXPECT_FALSE(value(p, absent)) << absent;
    }
}

// The release date in seconds since 1970 as a datetime, the epoch itself
// included; one before 1970 is left out with a warning.
TEST(BaseServerSystemFirmware, AReleaseDateIsServedFromTheEpochOn)
{
    BaseServerHost h;
    // 1704412800 is midnight UTC on 5 January 2024, and -86400 is exactly one day before the
    // epoch. The zero record sits on the boundary and must still be served.
    h.fixture.write(sfw, "[image]\nSFWReleaseDate = 1704412800\n[image]\nSFWReleaseDate = -86400\n"
                         "[image]\nSFWReleaseDate = 0\n");
    ASSERT_TRUE(h.load());
    std::vector<Properties> got = each(h, "root/qvq:NRX_SystemFirmware");
    // Three instances for three records show that a refused date costs the object only that
    // property.
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(value(got[0], "ReleaseDate"), "datetime = 20240105000000.000000+000");
    EXPECT_FALSE(value(got[1], "ReleaseDate"));
    EXPECT_EQ(value(got[2], "ReleaseDate"), "datetime = 19700101000000.000000+000");
    EXPECT_EQ(h.log.count(provider + ":NRX_SystemFirmware",
                          "ReleaseDate left out: -86400 seconds is before 1970"),
              1u);
}

TEST(BaseServerSystemFirmware, AnImageNotRunningIsTheFallBack)
{
    // Only a readable "0" changes the second status element from 2 to 4. A missing or unreadable
    // flag is treated like "1", so an image counts as running unless the record says otherwise.
    struct Case {
        char const *active;  // null: the flag cannot be read
        char const *status;
    } const cases[] = {
        {"1", "uint16[] = {6,2}"},
        {"0", "uint16[] = {6,4}"},
        {nullptr, "uint16[] = {6,2}"},
        {"maybe", "uint16[] = {6,2}"},
    };
    std::string records;
    // For the null case the section holds just an empty line, so there is no SFWActive key to
    // read.
    for (auto const &c : cases)
        records += std::string("[image]\n") + (c.active ? std::string("SFWActive = ") + c.active : "") +
                   "\n";
    BaseServerHost h;
    h.fixture.write(sfw, records);
    ASSERT_TRUE(h.load());
    std::vector<Properties> got = each(h, "root/qvq:NRX_SystemElementFirmwareIdentity");
    ASSERT_EQ(got.size(), std::size(cases));
    for (size_t i = 0; i < got.size(); ++i) {
        EXPECT_EQ(value(got[i], "ElementSoftwareStatus"), cases[i].status)
            << (cases[i].active ? cases[i].active : "none");
        // The Antecedent ties association i to firmware i + 1, which shows that the status was
        // compared with the right record.
        EXPECT_EQ(value(got[i], "Antecedent"), "ref = \"" + firmwarePath(int(i) + 1) + "\"");
    }
}

// The system-firmware classes log each entry; the collection first finds
// the object by its path.
TEST(BaseServerSystemFirmware, EntryLines)
{
    BaseServerHost h("B1");
    ASSERT_TRUE(h.load());
    // By the time this enumeration has answered, the objects exist and their constructor lines are
    // logged. Clearing the log afterwards leaves only the lines of the request under test.
    ASSERT_EQ(h.enumNames("root/qvq:NRX_SystemFirmware").items.size(), 2u);
    h.log.clear();
    ASSERT_EQ(h.get(firmwarePath(1)).rc, CMPI_RC_OK);
    // The first getPath() is the lookup and the other two lines belong to serving the instance.
    // Image 1 matches at once, so image 2 adds no line.
    EXPECT_EQ(h.log.from(provider + ":NRX_SystemFirmware"),
              (std::vector<std::string>{"getPath()", "getInstance()", "getPath()"}));
    h.log.clear();
    ASSERT_EQ(h.enumInstances("root/qvq:NRX_SystemInstalledFirmwareIdentity").items.size(), 2u);
    // The same three lines appear once for each of the two images, one image finished before the
    // next begins.
    EXPECT_EQ(h.log.from(provider + ":NRX_SystemInstalledFirmwareIdentity"),
              (std::vector<std::string>{"getPath()", "getInstance()", "getPath()", "getPath()",
                                        "getInstance()", "getPath()"}));
    h.log.clear();
    ASSERT_EQ(h.associatorNames(firmwarePath(2), "NRX_SystemElementFirmwareIdentity").items.size(),
              1u);
    // Both association objects are asked for their far end, but only the one belonging to image 2
    // answers. That is why there are two log lines for a single result.
    EXPECT_EQ(h.log.count(provider + ":NRX_SystemElementFirmwareIdentity", "getAssociatedPath()"),
              2u);
    // The CPLD classes log nothing there.
    EXPECT_TRUE(h.log.from(provider + ":NRX_CPLDElementFirmwareIdentity").empty());
}

TEST(BaseServerCPLDFirmware, TextsWithoutProductNameAndTheConstructorLines)
{
    BaseServerHost h;
    // No product name is supplied. The texts below therefore keep their leading space and the
    // empty "()", and the last log line ends right after "product name:".
    h.data("CPLDFirmwareVersion=0x0A\n");
    ASSERT_TRUE(h.load());
    Properties p = h.only("root/qvq:NRX_CPLDFirmware");
    EXPECT_EQ(p["Name"], "string = \" System Programmable Logic Device():0\"");
    EXPECT_EQ(p["Description"], "string = \" System Programmable Logic Device()\"");
    EXPECT_EQ(p["VersionString"], "string = \" System CPLD 0x0A\"");
    EXPECT_EQ(p["IdentityInfoValue"],
              "string[] = {\"QVQ:\",\"System Programmable Logic Device:0\"}");
    // This compares the complete list for the class, so an added, dropped or reordered constructor
    // line fails the test.
    EXPECT_EQ(h.log.from(provider + ":NRX_CPLDFirmware"),
              (std::vector<std::string>{"cxtor()", "cpldFirmwareVersion:0x0A", "qzChassisCPLD:0",
                                        "product name:"}));
}

TEST(BaseServerFactory, FirmwareAfterTheOtherObjectsInOrder)
{
    BaseServerHost h("B1");
    ASSERT_TRUE(h.load());
    // The request makes sure the objects have been built before the constructor lines are
    // examined.
    EXPECT_EQ(h.enumNames("root/qvq:NRX_CPLDFirmware").rc, CMPI_RC_OK);
    std::vector<std::string> want{
        "NRX_AutoStartBaseServer",     "NRX_ComputerSystem",
        "NRX_OperatingSystem",         "NRX_RunningOS",
        "NRX_InstalledOS",             "NRX_ComputerSystemChassis",
        "NRX_ComputerSystemPackage",   "NRX_NRXSoftwareIdentity",
        "NRX_NRXInstalledSoftwareIdentity"};
    // The three CPLD classes repeat as a group for each device. They are not collected class by
    // class, and the system firmware below follows the same pattern.
    for (int i = 0; i < 2; ++i)
        for (char const *c : {"NRX_CPLDFirmware", "NRX_CPLDElementFirmwareIdentity",
                              "NRX_CPLDInstalledFirmwareIdentity"})
            want.push_back(c);
    for (int i = 0; i < 2; ++i)
        for (char const *c : {"NRX_SystemFirmware", "NRX_SystemElementFirmwareIdentity",
                              "NRX_SystemInstalledFirmwareIdentity"})
            want.push_back(c);
    for (auto &w : want)
        w = provider + ":" + w;
    // Each "cxtor()" line stands for one object made, so the sources in log order give the order
    // of construction.
    EXPECT_EQ(h.log.sourcesOf("cxtor()", provider + ":NRX_"), want);

    // Without computer-system data the firmware alone is built, once.
    BaseServerHost bare("B1");
    // The file has to go before load(), so that the provider finds no computer-system data from
    // the start.
    std::remove(bare.fixture.at("/var/lib/nrx-standin/computersystem.txt").c_str());
    ASSERT_TRUE(bare.load());
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(bare.enumNames("root/qvq:NRX_SystemFirmware").items.size(), 2u);
    // Three enumerations with a single factory line show that the objects are kept between
    // requests, even when there is no computer system among them.
    EXPECT_EQ(bare.log.count(provider, "_cmpiManagedInstanceFactory"), 1u);
    // The firmware associations still accept the computer system's path as an end, although no
    // such object was built.
    EXPECT_EQ(bare.associatorNames(bstest::csPathText(), "NRX_SystemElementFirmwareIdentity")
                  .lines(),
              (std::vector<std::string>{"path " + firmwarePath(1), "path " + firmwarePath(2)}));
}

}  // namespace
