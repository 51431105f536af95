/*
 * Builds small SMBIOS images from text, stores them under the reader's device path on a fixture
 * host and compares what the reader decodes with the values written there. A test loads an image,
 * asks for a record type and inspects the returned array; the firmware tests go on to the table
 * that joins several record types. The reader holds one loaded table at a time, so it has to be
 * released before another image can be loaded, and queries made while none is loaded are refused.
 * The closing tests use the default host's own image and hand-filled structures for the printers.
 */
#include "smbios_vmw.h"

#include "fixture_host.h"
#include "kesta_smbios.h"
#include "smbiosgen.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

// Global because the sink is a lambda without captures, which can reach only objects of static
// lifetime.
std::vector<std::string> g_log;

// Owns one answer of the reader. The array is released with free, and count starts at -1 so that a
// call which does not set it cannot pass for an empty result.
template <class T>
struct Records {
    std::unique_ptr<T, decltype(&std::free)> p{nullptr, &std::free};
    int count = -1;
    int rc = 0;
    T &operator[](int i) { return p.get()[i]; }
};

template <class T>
Records<T> records(int type)
{
    Records<T> r;
    // Starts as a non-null address: a refused call has to store null itself, or the null checks in
    // RefusesWhatItCannotAnswer fail.
    unsigned char *raw = reinterpret_cast<unsigned char *>(0x1);
    r.rc = getSmbiosRecordsByType(type, &raw, &r.count);
    r.p.reset(reinterpret_cast<T *>(raw));
    return r;
}

// Makes a string of a text field so that EXPECT_EQ compares contents, not addresses; the void
// pointer takes the field whatever its character type.
std::string str(const void *field) { return static_cast<const char *>(field); }

class SmbiosReader : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The log outlives the fixture object, so the lines of an earlier test are dropped here.
        g_log.clear();
        kesta::smbios::set_log_sink([](const char *l) { g_log.emplace_back(l); });
    }
    void TearDown() override
    {
        // Runs even where a test has released the table itself or loaded none, so it relies on
        // SmBiosDeinit accepting a repeated call.
        SmBiosDeinit();
        kesta::smbios::set_log_sink(nullptr);
    }

    void load(const std::string &text)
    {
        // SmBiosInit refuses to run while a table is loaded, so the old one goes first; this lets
        // one test load several images.
        SmBiosDeinit();
        std::vector<std::uint8_t> img;
        std::string error;
        // A failed ASSERT leaves only load(), not the calling test, so callers still check rc or
        // count before they index a result.
        ASSERT_TRUE(kesta::smbiosgen::generate(text, img, error)) << error;
        host_.write(kesta::smbios::kDevicePath, std::string(img.begin(), img.end()));
        ASSERT_EQ(SmBiosInit(), 0);
    }

    kesta::testing::FixtureHost host_{""};
};

// A system record cut after its first `length` bytes: the fields in
// order, as far as they fit.
std::string system_record(int length)
{
    struct Field {
        int size;
        const char *line;
    };
    const Field fields[] = {
        {1, "str \"QV\""}, {1, "str \"Product\""}, {1, "str \"Ver\""},
        {1, "str \"Serial\""}, {16, "uuid 00112233-4455-6677-8899-aabbccddeeff"},
        {1, "u8 6"}, {1, "str \"SKU1\""}, {1, "str \"Maravel\""},
    };
    std::string text = "record 1 0x100\n";
    // The record header takes four bytes: type, length and a two-byte handle. A string costs one
    // byte here, its number; the text itself follows the record and does not count.
    int at = 4;
    for (const Field &f : fields) {
        // Stops at the first field that does not fit. Skipping it instead would let a later
        // one-byte field slide into its place: with length 20, the wake-up byte would land at
        // offset 8, where the UUID belongs.
        if (at + f.size > length)
            break;
        text += std::string("  ") + f.line + "\n";
        at += f.size;
    }
    return text;
}

TEST_F(SmbiosReader, SystemRecordFieldsFollowItsLength)
{
    struct Case {
        int length;
        const char *product, *uuid, *sku, *family;
        int wake;
    };
    // A field can lie inside the record and still be left out. At length 7 the product number at
    // offset 5 is present, yet the name stays empty until 8; the UUID ends at byte 24 but is
    // decoded from 25 on; the SKU number is there at 26, but its text appears at 27, together with
    // the family.
    const Case cases[] = {
        {7, "", "", "", "", 0},
        {8, "Product", "", "", "", 0},
        {24, "Product", "", "", "", 0},
        {25, "Product", "33221100-5544-7766-8899-aabbccddeeff", ".", "", 6},
        {26, "Product", "33221100-5544-7766-8899-aabbccddeeff", ".", "", 6},
        {27, "Product", "33221100-5544-7766-8899-aabbccddeeff", "SKU1", "Maravel", 6},
    };
    for (const Case &c : cases) {
        load(system_record(c.length));
        auto r = records<SMBIOS_SYSTEM_INFORMATION>(SMBIOS_TYPE_SYSTEM);
        ASSERT_EQ(r.rc, 0) << c.length;
        ASSERT_EQ(r.count, 1);
        // Shows that the generated record really has the length under test, without which the
        // other expectations would prove nothing.
        EXPECT_EQ(r[0].header.byLength, c.length);
        EXPECT_EQ(r[0].header.wHandle, 0x100);
        EXPECT_EQ(str(r[0].productName), c.product) << c.length;
        EXPECT_EQ(str(r[0].systemUUID), c.uuid) << c.length;
        EXPECT_EQ(r[0].wakeupType, c.wake) << c.length;
        EXPECT_EQ(str(r[0].skuNumber), c.sku) << c.length;
        EXPECT_EQ(str(r[0].family), c.family) << c.length;
    }
}

TEST_F(SmbiosReader, UuidByteOrderFollowsTheVersionField)
{
    // Masks for the middle case: 0x41A3 & 0x11D0 is 0x0180 and 0x41A3 & 0xD011 is 0x4001, so
    // neither mask is complete and the stored order stands.
    struct Case {
        const char *bytes;  // as stored
        const char *want;
    };
    // The version field, read little-endian from bytes 14-15, tells the
    // order the first three fields were stored in.
    const Case cases[] = {
        // 0x11D0: all of 0x11D0 set, read little-endian as stored.
        {"00112233-4455-d011-8899-aabbccddeeff", "33221100-5544-11d0-8899-aabbccddeeff"},
        // 0xD1D1: all of 0x11D0 and all of 0xD011 set: still as stored.
        {"00112233-4455-d1d1-8899-aabbccddeeff", "33221100-5544-d1d1-8899-aabbccddeeff"},
        // 0xD011 and 0xD111: all of 0xD011 set without all of 0x11D0: stored
        // in network order, the first three fields swapped.
        {"00112233-4455-11d0-8899-aabbccddeeff", "00112233-4455-11d0-8899-aabbccddeeff"},
        {"00112233-4455-11d1-8899-aabbccddeeff", "00112233-4455-11d1-8899-aabbccddeeff"},
        // 0x41A3: neither mask all set: as stored.
        {"00112233-4455-a341-8899-aabbccddeeff", "33221100-5544-41a3-8899-aabbccddeeff"},
        // 0 is taken as stored.
        {"00112233-4455-0000-8899-aabbccddeeff", "33221100-5544-0000-8899-aabbccddeeff"},
    };
    for (const Case &c : cases) {
        // Four string numbers of 0 fill bytes 4 to 7 and put the UUID at offset 8; the closing
        // byte brings the length to 25, the shortest at which the UUID is decoded.
        load(std::string("record 1 1\n  strnum 0\n  strnum 0\n  strnum 0\n  strnum 0\n  uuid ") +
             c.bytes + "\n  u8 0\n");
        auto r = records<SMBIOS_SYSTEM_INFORMATION>(SMBIOS_TYPE_SYSTEM);
        ASSERT_EQ(r.rc, 0);
        EXPECT_EQ(str(r[0].systemUUID), c.want) << c.bytes;
    }
}

TEST_F(SmbiosReader, StringsResolveOrSayUndefinedAndAreCleanedInPlace)
{
    // The raw literal leaves the backslash escapes for the generator to turn into bytes. The
    // second record uses string number 0, the third number 2 although it has a single string.
    load(R"(
record 9 0x901
  str "Slot\t1\x7f\x80x"
record 9 0x902
  strnum 0
record 9 0x903
  strnum 2
  string "only one"
)");
    // Asks twice because the first answer has already changed the loaded table: the tab, 0x7F and
    // 0x80 are now dots, and a second pass must give the same text.
    for (int round = 0; round < 2; ++round) {
        auto r = records<SMBIOS_SYSTEMSLOT>(SMBIOS_TYPE_SYSTEM_SLOT);
        ASSERT_EQ(r.count, 3);
        EXPECT_EQ(str(r[0].slotDesignation), "Slot.1..x") << round;
        EXPECT_EQ(str(r[1].slotDesignation), "Undefined");
        EXPECT_EQ(str(r[2].slotDesignation), "Undefined");
    }
}

TEST_F(SmbiosReader, OemRecordsHonourTheirLengthRules)
{
    // Record 0x22 holds five entries, of which four fit; its first port map
    // is MEZZ port 1, connected to MEZZ 2, bay offset 5, double wide.
    std::string zeros;
    // 94 zero bytes at three characters each, enough for the longest cut below, which takes 78.
    for (int i = 0; i < 30 + 48 + 16; ++i)
        zeros += " 00";
    // The port map records differ in their entry bytes. The first has 32, two entries of 16; the
    // second has 2 + 78 = 80, five entries; the third ends after its two leading bytes, at length
    // 6.
    load(R"(
record 195 0xC1
  str "SYSID-5"
record 195 0xC2
  str "SYSID-6"
  u8 0
record 204 0xCC1
  str "Rack"
  str "Enc"
  str "Model"
  str "12"
  u8 16
  u8 9
  str "ESN"
record 204 0xCC2
  str "Rack"
  str "Enc"
  str "Model"
  str "Undefined"
  u8 16
  u8 9
  str "ESN"
record 204 0xCC3               # length 10: no serial number, header only
  str "Rack"
  str "Enc"
  str "Model"
  str "1"
  u8 16
  u8 9
record 222 0x21
  u8 1
  u8 0
  bytes)" + zeros.substr(0, 32 * 3) + R"(
record 222 0x22
  u8 3
  u8 0
  bytes 21 85)" + zeros.substr(0, (16 * 5 - 2) * 3) + R"(
record 222 0x23
  u8 1
  u8 9
)");
    // The first record is 5 bytes long and gives its string. The extra byte makes the second 6
    // long, and its string stays empty although the number is there.
    auto ids = records<RXSMBIOS_SERV_SYS_ID>(SMBIOS_TYPE_SERVER_SYSTEM_ID);
    ASSERT_EQ(ids.count, 2);
    EXPECT_EQ(str(ids[0].serverSystemIdStr), "SYSID-5");
    EXPECT_EQ(str(ids[1].serverSystemIdStr), "");

    auto racks = records<RXSMBIOS_VQX_RACK_INFO>(SMBIOS_TYPE_RACK_LOCATION);
    ASSERT_EQ(racks.count, 3);
    // The bay number is stored as text: "12" is converted to 12, while "Undefined" in the next
    // record gives 0.
    EXPECT_EQ(racks[0].enclosureBayNumber, 12);
    EXPECT_EQ(racks[0].totalEnclosureBays, 16);
    EXPECT_EQ(str(racks[0].enclosureSerialNumber), "ESN");
    EXPECT_EQ(racks[1].enclosureBayNumber, 0);
    EXPECT_EQ(str(racks[2].rackName), "");

    auto maps = records<SMBIOS_NIC_PORT_MAP_INFO>(SMBIOS_TYPE_BLADE_PORT_MAP);
    ASSERT_EQ(maps.count, 3);
    // Header 4, two leading bytes and 32 bytes of entries make 38; (38 - 6) / 16 gives the two
    // entries.
    EXPECT_EQ(maps[0].header.byLength, 38);
    EXPECT_EQ(maps[0].byIOBays, 2);
    EXPECT_EQ(maps[1].byGbxTableVersion, 3);
    EXPECT_EQ(maps[1].byIOBays, 4);  // five entries in the record, four kept
    // The two bytes are 0x21 and 0x85. The low half of 0x21 is port 1 and the high half connection
    // 2; in 0x85 the top bit is the bay width and the low bits give offset 5.
    const SMBIOS_PORT_MAP &pm = maps[1].GbxConnectorEntry[0].PortMap[0];
    EXPECT_EQ(pm.mezzPortNumber, 1);
    EXPECT_EQ(pm.connection, 2);
    EXPECT_EQ(pm.portOffsetFromSVBBay, 5);
    EXPECT_EQ(pm.bayWidth, 1);
    EXPECT_EQ(maps[2].header.byLength, 6);
    EXPECT_EQ(maps[2].byIOBays, 0);
}

TEST_F(SmbiosReader, ShortRecordsDecodeNothingBeyondTheirLength)
{
    // A correlation record is read without a length test: a short one must
    // not pick up the next record's bytes as its fields.
    load(R"(
record 203 0xCB1
  u16 0x0901
  u16 0xFFFF
  string "not a field"
record 240 0xF01
  u16 0xCB1
  u16 0x5678
  string "1.0"
record 41 0x2901
  str "LOM"
  u8 0x85
)");
    // The record is 8 bytes long, so the handle at bytes 4 and 5 is real and the later fields must
    // read as zero or "Undefined".
    auto cor = records<RXSMBIOS_DEVICE_COR>(SMBIOS_TYPE_DEVICE_CORRELATION);
    ASSERT_EQ(cor.count, 1);
    EXPECT_EQ(cor[0].devHandle, 0x0901);
    EXPECT_EQ(cor[0].pciVendor, 0);
    EXPECT_EQ(cor[0].map2dev, 0);
    EXPECT_EQ(str(cor[0].Name), "Undefined");
    // The value 0x5678 covers just half of the four-byte version field, and a field partly inside
    // the record is not read in part. The string "1.0" exists too, but no byte within the length
    // refers to it.
    auto inv = records<RXSMBIOS_FW_INV>(SMBIOS_TYPE_FW_INVENTORY);
    ASSERT_EQ(inv.count, 1);
    EXPECT_EQ(inv[0].devHandle, 0xCB1);
    EXPECT_EQ(inv[0].fwPackageVer, 0u);  // bytes 6-9 lie beyond length 8
    EXPECT_EQ(str(inv[0].fwPackageVerStr), "Undefined");
    auto dev = records<SMBIOS_ONBOARD_DEVICES_EX_INFORMATION>(SMBIOS_TYPE_ONBOARD_DEVICES_EX);
    ASSERT_EQ(dev.count, 1);
    EXPECT_EQ(str(dev[0].byReference), "LOM");
    // The top bit of 0x85 is not part of the type, which leaves 5.
    EXPECT_EQ(dev[0].byDeviceType, 5);
    EXPECT_EQ(dev[0].byBusNumber, 0);
}

TEST_F(SmbiosReader, DamagedTableKeepsTheRecordsBeforeTheDamageAndLogsOnce)
{
    load(R"(
record 1 1
  str "QV"
record 127 2
record 9 3
  str "after end-of-table"
record 9 4 length 250
  u8 1
)");
    // Loading alone has produced the message. The assertion has to come before g_log[0], which
    // would not exist in an empty log.
    ASSERT_EQ(g_log.size(), 1u);
    EXPECT_NE(g_log[0].find("runs past the table end"), std::string::npos);
    // The slot behind record 127 is found, so the end-of-table record does not stop the walk; the
    // damaged slot with the claimed length of 250 does, and is not counted.
    auto slots = records<SMBIOS_SYSTEMSLOT>(SMBIOS_TYPE_SYSTEM_SLOT);
    ASSERT_EQ(slots.count, 1);
    EXPECT_EQ(str(slots[0].slotDesignation), "after end-of-table");
    auto sys = records<SMBIOS_SYSTEM_INFORMATION>(SMBIOS_TYPE_SYSTEM);
    EXPECT_EQ(sys.count, 1);
    // The two queries have added no further message.
    EXPECT_EQ(g_log.size(), 1u);
}

TEST_F(SmbiosReader, RefusesWhatItCannotAnswer)
{
    // Not initialised.
    auto none = records<SMBIOS_SYSTEM_INFORMATION>(SMBIOS_TYPE_SYSTEM);
    EXPECT_EQ(none.rc, -1);
    EXPECT_EQ(none.p, nullptr);
    EXPECT_EQ(none.count, 0);
    // A lookup without an answer leaves the caller's buffer as it was, so callers have to fill in
    // their own default first.
    char buf[128] = "kept";
    getFwVersionfromBios(0, 0, buf);
    EXPECT_STREQ(buf, "kept");

    load("record 2 1\n  str \"board\"\nrecord 1 2\n");
    EXPECT_EQ(SmBiosInit(), -1);  // already initialised
    // Type 2 is in the loaded table and is refused all the same: -1 can mean a type that is not
    // decoded as well as one that is absent.
    for (int type : {2, 4, 127, 999, int(SMBIOS_TYPE_BIOS)}) {
        auto r = records<unsigned char>(type);
        EXPECT_EQ(r.rc, -1) << type;
        EXPECT_EQ(r.p, nullptr) << type;
        EXPECT_EQ(r.count, 0) << type;
    }
    unsigned char *p = nullptr;
    // A request for zero records is refused, as is decoding from a null record.
    EXPECT_EQ(allocMemForRecords(SMBIOS_TYPE_BIOS, &p, 0), -1);
    EXPECT_EQ(DmiBios_Decode(nullptr, buf, 0), -1);

    SmBiosDeinit();
    EXPECT_EQ(records<SMBIOS_SYSTEM_INFORMATION>(SMBIOS_TYPE_SYSTEM).rc, -1);
    host_.write(kesta::smbios::kDevicePath, std::string(64, 'x'));
    EXPECT_EQ(SmBiosInit(), -1);  // no anchor
    host_.write(kesta::smbios::kDevicePath, "");
    EXPECT_EQ(SmBiosInit(), -1);  // nothing read
}

TEST_F(SmbiosReader, FirmwareTableFindsDevicesThroughTheirCorrelation)
{
    load(R"(
record 9 0x901
  str "Slot 1"
  bytes AA 0B 04 04
  u16 1
  bytes 04 01
  u16 0
  u8 0x08
  u8 0x00
record 41 0x901               # same handle as the slot: the slot wins
  str "Shadow"
  u8 0x85
  u8 1
  u16 0
  u8 0x77
  u8 0x00
record 41 0x2901
  str "LOM"
  u8 0x85
  u8 1
  u16 0
  u8 0x02
  u8 0x0A                     # device 1, function 2
record 203 0xCB1
  u16 0x2901
  bytes 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00
  str "path"
  str "NIC.LOM.1"
  str "LOM NIC"
  str "Embedded"
  u16 0
record 203 0xCB2
  u16 0x0901
  bytes 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00
  str "path"
  str "NIC.Slot.1"
  str "Slot NIC"
  str "Slot 1"
  u16 0x0901
record 240 0xF1
  u16 0xCB1
  u32 1
  str "lom-fw-a"
record 240 0xF2
  u16 0xCB1
  u32 2
  str "lom-fw-b"
record 240 0xF3
  u16 0xCB2
  u32 3
  str "slot-fw"
record 240 0xF4
  u16 0xDEAD
  u32 4
  str "orphan"
)");
    // A firmware row is found by following handles: record 240 names a correlation record 203,
    // which names the slot or onboard device that holds the PCI address. 0xF1 leads to 0xCB1, then
    // 0x2901, which gives bus 2 and the byte 0x0A, split as 0x0A >> 3 = 1 and 0x0A & 7 = 2.
    KESTA_FW_TBL *t = nullptr;
    int n = 0;
    getKestaFwTable(&t, &n);
    ASSERT_EQ(n, 4);
    EXPECT_EQ(t[0].busNumber, 2);
    EXPECT_EQ(t[0].deviceNumber, 1);
    EXPECT_EQ(t[0].functionNumber, 2);
    EXPECT_STREQ(t[0].Name, "LOM NIC");
    EXPECT_STREQ(t[0].uefiLoc, "Embedded");
    // Handle 0x901 belongs to two records; bus 8 comes from the slot, where the onboard device
    // would have given 0x77.
    EXPECT_EQ(t[2].busNumber, 8);
    EXPECT_STREQ(t[2].fwPackageVerStr, "slot-fw");
    // Handle 0xDEAD matches no correlation record; the row is kept, with a zero address and an
    // empty name.
    EXPECT_EQ(t[3].busNumber, 0);
    EXPECT_STREQ(t[3].Name, "");

    char buf[128] = "none";
    // The lookup takes bus and device but no function, so it matches the row although its function
    // is 2.
    getFwVersionfromBios(2, 1, buf);
    EXPECT_STREQ(buf, "lom-fw-a");  // the first of the two rows
    getFwVersionfromBios(8, 0, buf);
    EXPECT_STREQ(buf, "slot-fw");
    std::strcpy(buf, "kept");
    getFwVersionfromBios(9, 9, buf);
    EXPECT_STREQ(buf, "kept");
}

TEST(SmbiosReaderFixtureHost, DefaultHostPassesTheFamilyGateAndKnowsItsFirmware)
{
    // This host brings its own image, so nothing is generated and SmBiosInit reads it directly.
    kesta::testing::FixtureHost host("default");
    ASSERT_EQ(SmBiosInit(), 0);
    auto sys = records<SMBIOS_SYSTEM_INFORMATION>(SMBIOS_TYPE_SYSTEM);
    ASSERT_EQ(sys.count, 1);
    EXPECT_EQ(str(sys[0].manufacturer), "QV");
    EXPECT_EQ(str(sys[0].family), "Maravel");
    auto slots = records<SMBIOS_SYSTEMSLOT>(SMBIOS_TYPE_SYSTEM_SLOT);
    EXPECT_EQ(slots.count, 5);
    struct Want {
        std::uint8_t bus, device;
        const char *version;
    };
    for (const Want &w : {Want{2, 0, "20.12.41"}, Want{4, 0, "6.01"}, Want{5, 0, "1.98"}}) {
        // Cleared for each lookup: a miss leaves the buffer alone, and the previous version would
        // otherwise remain in it.
        char buf[128] = "";
        getFwVersionfromBios(w.bus, w.device, buf);
        EXPECT_STREQ(buf, w.version) << int(w.bus);
    }
    SmBiosDeinit();
}

}  // namespace

namespace {

TEST(SmbiosPrinters, FirmwareTableAndPortMapConnectionsPrintTheirFixedTexts)
{
    // Zeroed first, so the fields not set below print nothing unexpected. The output is compared
    // whole, which makes its spelling and column spacing part of the check.
    KESTA_FW_TBL row{};
    row.busNumber = 0x12;
    row.deviceNumber = 3;
    row.functionNumber = 1;
    std::strcpy(row.fwPackageVerStr, "1.98");
    std::strcpy(row.Name, "Embedded RAID");
    std::strcpy(row.uefiLoc, "Slot 3");
    ::testing::internal::CaptureStdout();
    KestaFwTable_Print(&row, 1);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(),
              "KESTA Firmware Table Entry [0]\n"
              "   FW Package Version Str: 1.98\n"
              "   Device Name:            Embedded RAID\n"
              "   Device UEFI Path:       Slot 3\n"
              "   PCI Bus Number:         0x12\n"
              "   PCI Device Number:      0x3\n"
              "   PCI Funciton Number:    0x1\n"
              "\n");

    SMBIOS_NIC_PORT_MAP_INFO map{};
    // One value for each text expected below: 0 is not connected, 3 names a MEZZ number, 15 is the
    // embedded device and 7 is reserved.
    const unsigned connections[] = {0, 3, 15, 7};
    for (int m = 0; m < 4; ++m)
        map.GbxConnectorEntry[0].PortMap[m].connection = connections[m] & 0xF;
    map.GbxConnectorEntry[0].PortMap[1].bayWidth = 1;
    ::testing::internal::CaptureStdout();
    DmiQVQBladePortMap_Print(&map, 1);
    const std::string out = ::testing::internal::GetCapturedStdout();
    // The last heading, entry 3 with port 7, shows that the printer runs through all 4 x 8
    // positions even though byIOBays is 0 in this map.
    for (const char *want :
         {"   recordCount 1, maxgbxconnectorentry 4, maxbays 8\n",
          " GbxConnectorEntry [0] portMap[0]:\n", "   Not Connected\n",
          "   Switch Port Connects to MEZZ# 3\n",
          "   Switch Port Connects to Embedded Device on Virtual MEZZ\n", "   Reserved Value\n",
          "   Bay Width:  Double Wide\n", " GbxConnectorEntry [3] portMap[7]:\n"})
        EXPECT_NE(out.find(want), std::string::npos) << want;
}

}  // namespace
