#include "KraCli.h"
#include "KraCliStandin.h"

#include "fixture_host.h"

#include <gtest/gtest.h>

namespace {

constexpr std::uint8_t kBattery = 0x29;
constexpr std::uint8_t kSensorSpecific = 0x6F;
constexpr std::uint16_t kLow = 1 << 0, kFailed = 1 << 1, kPresent = 1 << 2;

// The first battery sensor of the handle's list, as the battery probe
// picks it; null without one.
const BMC_SENSOR *first_battery(const BMC_RECORD &bmc)
{
    // Both fields must match, so a battery with another reading type is passed over. The result
    // points into `bmc` and is only good while that record lives and is not refilled.
    for (std::uint32_t i = 0; i < bmc.sensorCount; ++i)
        if (bmc.sensors[i].sensorType == kBattery && bmc.sensors[i].readingType == kSensorSpecific)
            return &bmc.sensors[i];
    return nullptr;
}

class BatterySensor : public ::testing::Test {
protected:
    void SetUp() override { kracli_standin::reset(); }
    void TearDown() override { kracli_standin::reset(); }
    kesta::testing::FixtureHost host_{""};
};

TEST_F(BatterySensor, ListedSensorReadsBackItsStateBits)
{
    kracli_standin::Settings s;
    // The order makes the choice visible: matching on the type alone would give sensor 7, and
    // taking the last match would give sensor 10.
    s.sensors = {
        {1, 0x01, 0x01, 0, "Temp 1"},                          // a temperature sensor comes first
        {7, kBattery, 0x01, kPresent, "Battery threshold"},    // a battery, but not sensor-specific
        {9, kBattery, kSensorSpecific, kPresent | kLow, "Smart Battery"},
        {10, kBattery, kSensorSpecific, kPresent | kFailed, "Second Battery"},
    };
    kracli_standin::configure(s);
    BMC_RECORD bmc;
    ASSERT_EQ(BMC_open(&bmc, nullptr, 0x4002), 0);
    EXPECT_EQ(kracli_standin::calls().openFlags, 0x4002);
    ASSERT_EQ(bmc.sensorCount, 4u);
    const BMC_SENSOR *battery = first_battery(bmc);
    ASSERT_NE(battery, nullptr);
    EXPECT_EQ(battery->number, 9);
    EXPECT_STREQ(battery->name, "Smart Battery");
    BMC_SENSOR_READING reading;
    ASSERT_EQ(BMC_sensor_read(&bmc, battery, &reading), 0);
    // Bits 2 and 0 make 5; sensor 10 would have given 4 + 2 = 6, so the value also shows which
    // sensor was read.
    EXPECT_EQ(reading.states, kPresent | kLow);
    EXPECT_EQ(reading.flags & 1, 1);
    BMC_close(&bmc);
    EXPECT_EQ(kracli_standin::calls().closes, 1);
    EXPECT_EQ(kracli_standin::calls().sensorReads, 1);
}

TEST_F(BatterySensor, OpenAndReadFailuresAreReported)
{
    kracli_standin::Settings s;
    s.sensors = {{9, kBattery, kSensorSpecific, kPresent}};
    s.openResult = 5;
    kracli_standin::configure(s);
    BMC_RECORD bmc;
    int opened = BMC_open(&bmc, nullptr, 0x4002);
    EXPECT_NE(opened, 0);
    EXPECT_STREQ(BMC_strerror(opened), "BMC not reachable");
    // `bmc` was never initialised here, so the 0 has to come from the failed open itself.
    EXPECT_EQ(bmc.sensorCount, 0u);

    s.openResult = 0;
    s.sensorReadResult = 6;
    kracli_standin::configure(s);
    ASSERT_EQ(BMC_open(&bmc, nullptr, 0x4002), 0);
    BMC_SENSOR_READING reading;
    EXPECT_EQ(BMC_sensor_read(&bmc, first_battery(bmc), &reading), 6);
    BMC_close(&bmc);

    // A sensor that is not in the list does not read.
    s.sensorReadResult = 0;
    kracli_standin::configure(s);
    ASSERT_EQ(BMC_open(&bmc, nullptr, 0x4002), 0);
    // The configured read result is back to 0 and the type pair is that of a battery, so a nonzero
    // result can only come from the sensor not being listed.
    BMC_SENSOR stranger{44, kBattery, kSensorSpecific, 0, "x"};
    EXPECT_NE(BMC_sensor_read(&bmc, &stranger, &reading), 0);
    BMC_close(&bmc);
}

TEST_F(BatterySensor, AnotherProcessesSensorsComeFromTheFixture)
{
    // Nothing is configured after the reset, so the one sensor counted below comes from the file.
    // Its states 0x4 are bit 2, kPresent.
    host_.write("/fixture/kracli/sensors.conf",
                "# the CIM server's BMC\nsensor 3 0x29 0x6f 0x4 \"Smart Battery\"\nsensor x 1 1 1\n");
    BMC_RECORD bmc;
    ASSERT_EQ(BMC_open(&bmc, nullptr, 0x4002), 0);
    ASSERT_EQ(bmc.sensorCount, 1u);  // the malformed line is skipped
    BMC_SENSOR_READING reading;
    ASSERT_EQ(BMC_sensor_read(&bmc, first_battery(bmc), &reading), 0);
    EXPECT_EQ(reading.states, kPresent);
    BMC_close(&bmc);

    host_.write("/fixture/kracli/sensors.conf", "sensor 3 0x29 0x6f 0x4\nread-fail 12\n");
    ASSERT_EQ(BMC_open(&bmc, nullptr, 0x4002), 0);
    EXPECT_EQ(BMC_sensor_read(&bmc, first_battery(bmc), &reading), 12);
    BMC_close(&bmc);
    host_.write("/fixture/kracli/sensors.conf", "open-fail -3\n");
    // The file's code comes back with its sign, so callers have to test for nonzero rather than
    // for a positive value.
    EXPECT_EQ(BMC_open(&bmc, nullptr, 0x4002), -3);
}

}  // namespace
