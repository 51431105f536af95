/*
 * Checks how an enclosure derives its overall status, turns its states into text and is matched
 * against an earlier list of enclosures. Two kinds of matching are kept apart: compare() pairs by
 * enclosure box number and returns a bit mask of what changed, while presence goes by serial
 * number or, for an enclosure without one, by box and ports. A cage swapped within the same box
 * therefore gives an empty mask, yet is listed as both new and removed. The matching and copy
 * tests start from the healthy baseline that enclosure() builds.
 */
#include "TesselonEnclosure.h"
#include "mra_test_support.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using mra_test::path;

// Builds a healthy baseline, so that a test changing one state sees only the mask bits of that
// state. `ports` reaches the port list alone: the single path stays on "1E" whatever ports are
// passed.
TesselonEnclosure enclosure(unsigned int enclosureBox, const char *serial,
                            std::vector<std::string> ports = {"1E"})
{
    TesselonEnclosure e;
    e.setEnclosureBoxNumber(enclosureBox);
    // Kept one above the enclosure box number so that a lookup by the wrong one of the two gives a
    // different answer: enclosure(2, ...) has box number 3.
    e.setBoxNumber(enclosureBox + 1);
    e.setSerialNumber(serial);
    e.setZKPorts(ports);
    e.setPaths({path("1E", enclosureBox + 1)});
    e.setFanStatus(FAN_OK);
    e.setPowerSupplyStatus(POWER_SUPPLY_REDUNDANT);
    e.setTempSensorStatus(TEMP_SENSOR_OK);
    return e;
}

TEST(Enclosure, DefaultEnclosure)
{
    TesselonEnclosure e;
    EXPECT_EQ(e.getBoxNumber(), 0u);
    EXPECT_EQ(e.getEnclosureBoxNumber(), 0u);
    EXPECT_STREQ(TesselonEnclosure::FanStatusToStr(e.getFanStatus()), "Not Detected");
    EXPECT_STREQ(TesselonEnclosure::PowerSupplyStatusToStr(e.getPowerSupplyStatus()),
                 "Not Detected");
    EXPECT_STREQ(TesselonEnclosure::TempSensorStatusToStr(e.getTempSensorStatus()), "Not Detected");
    // States that were not detected don't lower the overall status.
    EXPECT_EQ(e.getOverallStatus(), ENCLOSURE_STATUS_OK);
    EXPECT_STREQ(TesselonEnclosure::OverallStatusToStr(e.getOverallStatus()), "OK");
    EXPECT_STREQ(TesselonEnclosure::DuplexLocationToStr(e.getDuplexLocation()), "None");
    EXPECT_STREQ(TesselonEnclosure::BackplaneSpeedToStr(e.getBackplaneSpeed()), "Other");
    EXPECT_EQ(e.getSerialNumber(), "");
    EXPECT_TRUE(e.getPaths().empty());
}

TEST(Enclosure, OverallStatus)
{
    // Plain ints, so that a row can also hold values outside the enumerations; the casts below
    // turn them into the setters' types.
    struct Case {
        int fan;
        int power;
        int temperature;
        EnclosureStatusTypeEnum overall;
    };
    // The worst state decides. In the first row the temperature 0x800A alone would mean degraded,
    // as the fifth row shows, but the fan's 0x8003 raises the result to error. The power supply
    // goes no further than degraded here, with 0x8007, and 0x8005 still counts as OK.
    const Case cases[] = {
        {0x8003, 0x8006, 0x800A, ENCLOSURE_STATUS_ERROR},
        {0x8001, 0x8006, 0x800B, ENCLOSURE_STATUS_ERROR},
        {0x8002, 0x8006, 0x8009, ENCLOSURE_STATUS_DEGRADED},
        {0x8001, 0x8007, 0x8009, ENCLOSURE_STATUS_DEGRADED},
        {0x8001, 0x8006, 0x800A, ENCLOSURE_STATUS_DEGRADED},
        {0x8001, 0x8005, 0x8009, ENCLOSURE_STATUS_OK},
        {0x8000, 0x8004, 0x8008, ENCLOSURE_STATUS_OK},
        {0x1234, 0, -1, ENCLOSURE_STATUS_OK},  // values no state names count as OK
    };
    for (const Case &c : cases) {
        TesselonEnclosure e;
        e.setFanStatus(static_cast<EnclosureFanStatusTypeEnum>(c.fan));
        e.setPowerSupplyStatus(static_cast<EnclosurePowerSupplyStatusTypeEnum>(c.power));
        e.setTempSensorStatus(static_cast<EnclosureTempSensorStatusTypeEnum>(c.temperature));
        // Hex, so that a failure prints the codes as the table writes them.
        EXPECT_EQ(e.getOverallStatus(), c.overall)
            << std::hex << c.fan << " " << c.power << " " << c.temperature;
    }
}

TEST(Enclosure, CompareAgainstTheLastEnclosures)
{
    // Bit 0x2 stands for the overall status and comes on top of the state's own bit when that
    // changes too: a degraded fan gives 0x4 + 0x2 = 0x6 and a critical temperature 0x10 + 0x2 =
    // 0x12. A non-redundant supply leaves the overall status OK, hence 0x8 alone. Changed paths
    // set 0x40 and 0x100 together. 0x1 means that no earlier enclosure has this enclosure box
    // number.
    const std::vector<mra_test::MaskCase<TesselonEnclosure>> cases = {
        {"unchanged", [](TesselonEnclosure &) {}, 0},
        {"fan degraded", [](TesselonEnclosure &e) { e.setFanStatus(FAN_DEGRADED); }, 0x6},
        {"power supply non redundant",
         [](TesselonEnclosure &e) { e.setPowerSupplyStatus(POWER_SUPPLY_NON_REDUNDANT); }, 0x8},
        {"temperature critical",
         [](TesselonEnclosure &e) { e.setTempSensorStatus(TEMP_SENSOR_CRITICAL); }, 0x12},
        {"box number", [](TesselonEnclosure &e) { e.setBoxNumber(9); }, 0x20},
        {"path to another box", [](TesselonEnclosure &e) { e.setPaths({path("1E", 7)}); }, 0x140},
        {"path status only",
         [](TesselonEnclosure &e) { e.setPaths({path("1E", 3, PATH_STATUS_ERROR)}); }, 0},
        {"second path",
         [](TesselonEnclosure &e) {
             e.setPaths({path("1E", 3), path("2E", 3)});
         },
         0x140},
        {"paths in another order",
         [](TesselonEnclosure &e) {
             e.setPaths({path("2E", 3), path("1E", 3)});
         },
         0x140},
        {"other serial, same enclosure box",
         [](TesselonEnclosure &e) { e.setSerialNumber("OTHER"); }, 0},
        {"identity is not compared",
         [](TesselonEnclosure &e) {
             e.setFWVersion("0104");
             e.setModel("ZK Cage 12");
             e.setDriveBays(12);
         },
         0},
        {"other enclosure box", [](TesselonEnclosure &e) { e.setEnclosureBoxNumber(5); }, 0x1},
    };
    std::vector<TesselonEnclosure> last = {enclosure(0, "CAGE0"), enclosure(2, "CAGE2")};
    // Box 3 is what the path cases rely on: a path "1E" to box 3 with another status gives no bit,
    // one to box 7 does.
    last[1].setPaths({path("1E", 3)});
    mra_test::expectMasks(last, cases);
}

TEST(Enclosure, PresenceByEnclosureIdentity)
{
    // `e` is the enclosure looked for and `in` the list searched; the rule depends on whether `e`
    // has a serial, so swapping the two can change the answer.
    struct Case {
        const char *what;
        TesselonEnclosure e;
        std::vector<TesselonEnclosure> in;
        bool present;
    };
    // With a serial, nothing else counts: CAGE1 is found in box 4, but not in its own box 1 when
    // the entry there has no serial. Without one, the box number picks the entry and the port
    // lists must agree, and a serial on that entry is ignored.
    const Case cases[] = {
        {"same serial", enclosure(1, "CAGE1"), {enclosure(4, "CAGE1")}, true},
        {"other serial, same box", enclosure(1, "CAGE1"), {enclosure(1, "CAGE9")}, false},
        {"serial against one without", enclosure(1, "CAGE1"), {enclosure(1, "")}, false},
        {"no serials, same ports",
         enclosure(1, "", {"1E", "2E"}),
         {enclosure(1, "", {"1E", "2E"})},
         true},
        {"no serials, fewer ports",
         enclosure(1, "", {"1E"}),
         {enclosure(1, "", {"1E", "2E"})},
         false},
        {"no serial, same ports, other one has a serial",
         enclosure(1, ""),
         {enclosure(1, "CAGE1")},
         true},
        // Only the first enclosure of the box number is looked at.
        {"no serials, second of the box matches",
         enclosure(1, "", {"2E"}),
         {enclosure(1, "", {"1E"}), enclosure(1, "", {"2E"})},
         false},
        {"no serial, box missing", enclosure(1, ""), {enclosure(2, "")}, false},
        {"empty vector", enclosure(1, "CAGE1"), {}, false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(c.e._ZKEnclosureInVector(c.in), c.present) << c.what;
}

TEST(Enclosure, SameBoxWithAnotherSerialIsNewAndRemoved)
{
    const std::vector<TesselonEnclosure> last = {enclosure(1, "CAGE-OLD"), enclosure(2, "CAGE2")};
    const std::vector<TesselonEnclosure> current = {enclosure(1, "CAGE-NEW"), enclosure(2, "CAGE2"),
                                                    enclosure(3, "CAGE3")};
    // Starts at a value no entry has, so the 0 expected below can only have been written by
    // compare().
    unsigned int index = 9;
    // Both enclosures in box 1 have equal states, so the mask is empty although the serials
    // differ.
    EXPECT_EQ(current[0].compare(last, index), 0u);
    EXPECT_EQ(index, 0u);
    // Results keep the order of the current list; CAGE2 is in both lists and so in neither result.
    const std::vector<TesselonEnclosure> added = findNewZKEnclosures(last, current);
    ASSERT_EQ(added.size(), 2u);
    EXPECT_EQ(added[0].getSerialNumber(), "CAGE-NEW");
    EXPECT_EQ(added[1].getSerialNumber(), "CAGE3");
    const std::vector<TesselonEnclosure> removed = findRemovedZKEnclosures(last, current);
    ASSERT_EQ(removed.size(), 1u);
    EXPECT_EQ(removed[0].getSerialNumber(), "CAGE-OLD");
    // The lookup uses the enclosure box number and returns a position, or -1 when there is none.
    // CAGE2 at position 1 has box number 3, yet the answer is position 2.
    EXPECT_EQ(findEnclosureInVector(3, current), 2);
    EXPECT_EQ(findEnclosureInVector(7, current), -1);
}

TEST(Enclosure, CopiesCarryTheLastPaths)
{
    TesselonEnclosure e = enclosure(4, "CAGE4", {"1E", "2E"});
    // Two paths, where the current path list has one, so a copy that took the wrong list would
    // show in the port string.
    e.setLastAllPhysicalPaths({path("1E", 5), path("2E", 5)});
    e.setDuplexLocation(DUPLEX_BOTTOM);
    TesselonEnclosure copy(e);
    TesselonEnclosure assigned;
    // Assigned after a separate declaration, because initialising with `= e` would run the copy
    // constructor again.
    assigned = e;
    for (const TesselonEnclosure *c : {&copy, &assigned}) {
        unsigned int index = 1;
        // An empty mask doesn't prove that the serial was copied, since compare() ignores it; it
        // is checked on its own below.
        EXPECT_EQ(c->compare({e}, index), 0u);
        EXPECT_EQ(pathsToPortStr(c->getLastAllPhysicalPaths()), "1E,2E");
        EXPECT_EQ(c->getZKPorts(), (std::vector<std::string>{"1E", "2E"}));
        EXPECT_EQ(c->getDuplexLocation(), DUPLEX_BOTTOM);
        EXPECT_EQ(c->getSerialNumber(), "CAGE4");
    }
}

TEST(Enclosure, EnumerationTexts)
{
    using E = TesselonEnclosure;
    struct Case {
        const char *got;
        const char *expected;
    };
    // The casts probe just outside each range. Fan, power supply and temperature codes follow one
    // another, so a neighbour's code must read as unknown: 0x8004 is no fan state, and 0x8003 and
    // 0x8008 enclose the power supply's.
    const Case cases[] = {
        {E::OverallStatusToStr(ENCLOSURE_STATUS_DEGRADED), "Degraded"},
        {E::OverallStatusToStr(ENCLOSURE_STATUS_ERROR), "Error"},
        {E::OverallStatusToStr(static_cast<EnclosureStatusTypeEnum>(0)), "Unknown"},
        {E::FanStatusToStr(FAN_FAILED), "Failed"},
        {E::FanStatusToStr(static_cast<EnclosureFanStatusTypeEnum>(0x8004)), "Unknown"},
        {E::FanStatusToStr(static_cast<EnclosureFanStatusTypeEnum>(0x7FFF)), "Unknown"},
        {E::PowerSupplyStatusToStr(POWER_SUPPLY_REDUNDANT_DEGRADED), "Redundant Degraded"},
        {E::PowerSupplyStatusToStr(static_cast<EnclosurePowerSupplyStatusTypeEnum>(0x8003)),
         "Unknown"},
        {E::PowerSupplyStatusToStr(static_cast<EnclosurePowerSupplyStatusTypeEnum>(0x8008)),
         "Unknown"},
        {E::TempSensorStatusToStr(TEMP_SENSOR_WARNING), "Warning"},
        {E::TempSensorStatusToStr(static_cast<EnclosureTempSensorStatusTypeEnum>(0x800C)),
         "Unknown"},
        {E::TempSensorStatusToStr(static_cast<EnclosureTempSensorStatusTypeEnum>(-1)), "Unknown"},
        {E::DuplexLocationToStr(DUPLEX_TOP), "Duplex Top"},
        {E::DuplexLocationToStr(static_cast<CageDuplexLocationTypeEnum>(3)), "Unknown"},
        {E::BackplaneSpeedToStr(BACKPLANE_SAS2), "SAS2"},
        {E::BackplaneSpeedToStr(static_cast<CageBackPlaneSpeedTypeEnum>(6)), "Unknown"},
    };
    for (const Case &c : cases)
        EXPECT_STREQ(c.got, c.expected);
}

TEST(Records, EnclosureLoggerLogsUnderItsOwnSource)
{
    mra_test::LogLines log;
    Logger provider("NRXTesselon");
    {
        // The inner scope destroys the enclosure before the log is read; otherwise the dxtor()
        // line would be missing.
        TesselonEnclosure e(provider);
    }
    EXPECT_EQ(log.texts(), (std::vector<std::string>{"NRXTesselon:TesselonEnclosure|cxtor()",
                                                     "NRXTesselon:TesselonEnclosure|dxtor()"}));
}

}  // namespace
