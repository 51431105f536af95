/*
 * Feeds SmBios with SMBIOS images built from text and checks what its getters hand out afterwards.
 * install() turns a record description into table bytes and writes them to the device path on the
 * fixture host, so it has to run before scan(). Log records pass through a sink into lines_, which
 * lets the failure tests check the message as well as the result. The last test reads the
 * ready-made default host instead.
 */
#include "SmBios.h"

#include "LoggerCapture.h"
#include "fixture_host.h"
#include "kesta_smbios.h"
#include "smbiosgen.h"

#include <gtest/gtest.h>

namespace {

class SmBiosClass : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The sink holds `this`, so TearDown has to clear it before lines_ goes away with the
        // fixture.
        nrxlog::setSink([this](nrxlog::Record const &r) { lines_.push_back(r); });
        kesta::smbios::set_log_sink([](const char *) {});
    }
    void TearDown() override
    {
        nrxlog::clearSink();
        kesta::smbios::set_log_sink(nullptr);
    }

    // An ASSERT in a helper leaves only the helper: after a failed install() the test body runs on
    // and stops at its own scan() check.
    void install(const std::string &text)
    {
        std::vector<std::uint8_t> img;
        std::string error;
        ASSERT_TRUE(kesta::smbiosgen::generate(text, img, error)) << error;
        host_.write(kesta::smbios::kDevicePath, std::string(img.begin(), img.end()));
    }

    kesta::testing::FixtureHost host_{""};
    Logger logger_{"test"};
    std::vector<nrxlog::Record> lines_;
};

TEST_F(SmBiosClass, DecodesTheRecordsItsCallersRead)
{
    // A record line gives type and handle; the lines under it fill the formatted area in order,
    // starting at offset 4 behind the header.
    install(R"(
record 0 0
  str "QV"
  str "U30"
  u16 0xF000
  str "01/02/2021"
  u8 0x3F
  u64 0x0000000100000000      # the generation flag bit
  u8 0x03
  u8 0x0F
record 1 0x100
  str "qve"
  str "Kestrel Vek10 Plus"
  str ""
  str "SN1"
  uuid 00112233-4455-6677-8899-aabbccddeeff
  u8 6
  str "SKU-\x01A"
  str "Family"
record 4 0x400
  str "1/3/0"
  bytes 03 B3 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 41
record 4 0x401
  str "2/2/1"
  bytes 03 B3 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 01
record 195 0xC3
  str "SYS-ID"
record 224 0xE0
  bytes 00 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F 10 11 12
)");
    SmBios smbios(logger_);
    ASSERT_EQ(smbios.scan(), SmBios::scanPass);
    ASSERT_NE(smbios.getDmiBios(), nullptr);
    EXPECT_EQ(smbios.getDmiBios()->version, "U30");
    // The size byte counts 64 KiB units less one: 0x3F is 63, so (63 + 1) * 64 = 4096.
    EXPECT_EQ(smbios.getDmiBios()->romSizeKiB, 4096u);
    EXPECT_EQ(smbios.getDmiBios()->platformGenerationFlag, 1);
    const DmiSystem *sys = smbios.getDmiSystem();
    ASSERT_NE(sys, nullptr);
    EXPECT_EQ(sys->manufacturer, "qve");
    EXPECT_EQ(sys->productName, "Kestrel Vek10 Plus");
    EXPECT_EQ(sys->version, "");
    EXPECT_EQ(sys->skuNumber, "SKU-.A");
    // The first three UUID fields are stored little-endian, so their bytes read back swapped
    // (00112233 becomes 33221100); the last two keep their order.
    EXPECT_EQ(sys->uuid, "33221100-5544-7766-8899-aabbccddeeff");
    std::vector<DmiProcessor *> cpus;
    smbios.getProcessors(cpus);
    ASSERT_EQ(cpus.size(), 2u);
    EXPECT_EQ(cpus[0]->socketDesignation, "1/3/0");
    // The last byte given is the status at offset 24: 0x41 has bit 6 (0x40) set, 0x01 has not.
    EXPECT_EQ(cpus[0]->socketPopulated, 1);
    EXPECT_EQ(cpus[1]->socketPopulated, 0);
    ASSERT_NE(smbios.getQVQServerSystemId(), nullptr);
    EXPECT_EQ(smbios.getQVQServerSystemId()->serverSystemId, "SYS-ID");
    std::vector<DmiQVQI2CDeviceInfo *> i2c;
    smbios.getQVQI2CDeviceInfo(i2c);
    ASSERT_EQ(i2c.size(), 1u);
    // Offsets count the 4 header bytes, so byte 16 is data byte 12, 0x0C. The record ends at 4 +
    // 19 = 23 bytes, which makes offset 40 read as 0.
    EXPECT_EQ(i2c[0]->byte(16), 0x0C);
    EXPECT_EQ(i2c[0]->byte(18), 0x0E);
    EXPECT_EQ(i2c[0]->byte(40), 0);
}

TEST_F(SmBiosClass, MissingOrAnchorlessImageFailsTheScanAndLogs)
{
    SmBios smbios(logger_);
    EXPECT_EQ(smbios.scan(), SmBios::scanFail);
    EXPECT_EQ(smbios.getDmiSystem(), nullptr);
    host_.write(kesta::smbios::kDevicePath, std::string(100, 'x'));
    EXPECT_EQ(smbios.scan(), SmBios::scanFail);
    ASSERT_EQ(lines_.size(), 2u);
    EXPECT_EQ(lines_[0].source, "test:SmBios");
    EXPECT_NE(lines_[0].message.find("could not be read"), std::string::npos);
    EXPECT_NE(lines_[1].message.find("no SMBIOS entry point"), std::string::npos);
}

TEST_F(SmBiosClass, DamagedTableKeepsTheRecordsBeforeTheDamage)
{
    // The type 1 record behind the damaged one is intact but is lost too, hence the null system
    // below.
    install("record 0 0\n  str \"V\"\nrecord 4 1 length 200\nrecord 1 2\n  str \"QV\"\n");
    SmBios smbios(logger_);
    ASSERT_EQ(smbios.scan(), SmBios::scanPass);
    EXPECT_NE(smbios.getDmiBios(), nullptr);
    EXPECT_EQ(smbios.getDmiSystem(), nullptr);
    std::vector<DmiProcessor *> cpus;
    smbios.getProcessors(cpus);
    EXPECT_TRUE(cpus.empty());
    ASSERT_EQ(lines_.size(), 1u);
    EXPECT_NE(lines_[0].message.find("damaged"), std::string::npos);
}

TEST(SmBiosFixtureHost, DefaultHostIsASupportedServerOfTheMaker)
{
    kesta::testing::FixtureHost host("default");
    Logger logger("test");
    SmBios smbios(logger);
    ASSERT_EQ(smbios.scan(), SmBios::scanPass);
    ASSERT_NE(smbios.getDmiSystem(), nullptr);
    EXPECT_EQ(smbios.getDmiSystem()->manufacturer, "QV");
    EXPECT_EQ(smbios.getDmiSystem()->family, "Maravel");
    EXPECT_EQ(smbios.getDmiBios()->platformGenerationFlag, 0);
}

}  // namespace
