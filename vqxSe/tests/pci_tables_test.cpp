// The PCI slot and function tables' loaders over a host whose PCI listing
// and SMBIOS slot records the test states: device rows, empty-slot rows,
// the rows that must not be there, class texts and the maker's special
// cases.
#include "pci_vmware.h"

#include "fixture_host.h"
#include "table_rows.h"
#include "kesta_smbios.h"
#include "mibtable.h"
#include "pci_listing.h"
#include "smbiosgen.h"
#include "vqxSe.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <unistd.h>
#include <string>
#include <vector>

namespace {

using kesta::testing::FixtureHost;
using kesta::testing::PciRecord;
using kesta::testing::pci_record;

using kesta::testing::Container;

// Slot records: 1 in use by the card at bus 4 (PCI Express, x8); 2 empty
// PCI-X, 8 bit; 3 of unknown use, PCI Express, width unknown; 4 in use by a
// card the listing lacks; 5 empty but not an expansion slot by name; 6 an
// empty record whose key is that of the USB controller's row (x1, PCI-X).
constexpr char kSlots[] = R"(
record 9 0x0901
  str "PCI-E Slot 1"
  u8 0xA5
  u8 0x0B
  u8 4
  u8 4
  u16 1
  u8 4
  u8 1
  u16 0
  u8 0x04
  u8 0x00
record 9 0x0902
  str "PCI Slot 2"
  u8 0x12
  u8 0x03
  u8 3
  u8 4
  u16 2
  u8 4
  u8 1
  u16 0
  u8 0xFF
  u8 0xFF
record 9 0x0903
  str "Mezzanine Slot 3"
  u8 0xA5
  u8 0x02
  u8 2
  u8 4
  u16 3
  u8 4
  u8 1
  u16 0
  u8 0xFF
  u8 0xFF
record 9 0x0904
  str "PCI-E Slot 4"
  u8 0xAA
  u8 0x0B
  u8 4
  u8 4
  u16 4
  u8 4
  u8 1
  u16 0
  u8 0x0A
  u8 0x00
record 9 0x0905
  str "Riser Slot 5"
  u8 0xAA
  u8 0x0B
  u8 3
  u8 4
  u16 5
  u8 4
  u8 1
  u16 0
  u8 0xFF
  u8 0xFF
record 9 0x0906
  str "Mezzanine 6"
  u8 0x12
  u8 0x08
  u8 3
  u8 4
  u16 6
  u8 4
  u8 1
  u16 0
  u8 0x07
  u8 0x00
record 127 0x7F00
)";

// The last field of a record is the class word, base class in the high byte: 0x0C03 is class 0x0C,
// subclass 3. The bus 8 record has one value more, its slot number, and is the only one that names
// a slot itself. The other slot numbers in the expected rows come from matching the bus with the
// slot records above.
std::string listing()
{
    const PciRecord recs[] = {
        {4, 0, 0, 0x8086, 0x1572, 0x103C, 0x22FC, 0x0200},  // a two-port NIC of the maker
        {4, 0, 1, 0x8086, 0x1572, 0x103C, 0x22FC, 0x0200},
        {5, 0, 0, 0x14E4, 0x1657, 0x1028, 0x1F5B, 0x0200},  // another maker's NIC
        {6, 0, 0, 0x103C, 0x193F, 0x103C, 0x3354, 0x0104},  // the Tesselon controller, two functions
        {6, 0, 1, 0x103C, 0x193F, 0x103C, 0x3354, 0x0104},
        {7, 0, 0, 0x8086, 0x8D26, 0x103C, 0x8030, 0x0C03},  // USB, in slot 6
        {8, 0, 0, 0x1234, 0x0001, 0x1234, 0x0001, 0x0109, 9},  // storage subclass 9, slot 9
        {9, 0, 0, 0x103C, 0x3306, 0x103C, 0x3381, 0x0700},  // class 7
    };
    std::string s;
    for (const PciRecord &r : recs)
        s += pci_record(r);
    return s;
}

// The loaders work on module state outside the fixture, so the order of calls matters: SetUp makes
// the slot records and containers ready, start() states the PCI listing and fills both tables, and
// TearDown shuts the modules down again.
struct PciTables : ::testing::Test {
    FixtureHost host{""};
    Container slots, functs;

    void SetUp() override
    {
        std::vector<std::uint8_t> img;
        std::string error;
        ASSERT_TRUE(kesta::smbiosgen::generate(kSlots, img, error)) << error;
        // The image has to be on the fixture host before SmBiosInit, which is the call that takes
        // the slot records in.
        host.write(kesta::smbios::kDevicePath, std::string(img.begin(), img.end()));
        ASSERT_EQ(SmBiosInit(), 0);
        // This registers the container factories. The two finds below depend on it; without a
        // registered type they give null.
        netsnmp_container_init_list();
        slots.reset(netsnmp_container_find("vqxSePciSlotTable:table_container"));
        functs.reset(netsnmp_container_find("vqxSePciFunctTable:table_container"));
    }
    void TearDown() override
    {
        // Shut down in the reverse order of the start. The table module keeps its snapshot over a
        // second init, as TheSnapshotIsTakenOnce shows, so one left behind here could reach the
        // next test in the same process.
        netsnmp_arch_pci_deinit();
        PCI_deInit();
        SmBiosDeinit();
    }
    void start(const std::string &pcilist)
    {
        // The listing is written first, then read by PCIinit, and only then does the table module
        // start, since it builds on what PCIinit found. A failed ASSERT below leaves only this
        // helper and not the calling test, which goes on with whatever rows there are.
        host.write("/opt/kesta/pcilist.txt", pcilist);
        PCIinit();
        netsnmp_arch_pci_init();
        ASSERT_EQ(netsnmp_arch_pcislot_container_load(slots.get()), 0);
        ASSERT_EQ(netsnmp_arch_pcifunc_container_load(functs.get()), 0);
    }
    vqxSePciSlotTable_entry *slot(oid b, oid d, oid f, oid s)
    {
        // The slot table has a four-part index with the physical slot last. Two empty slots share
        // the address 255.31.7 and differ only in that part.
        return static_cast<vqxSePciSlotTable_entry *>(kesta::find_row(slots.get(), {b, d, f, s}));
    }
    vqxSePciFunctTable_entry *funct(oid b, oid d, oid f)
    {
        return static_cast<vqxSePciFunctTable_entry *>(kesta::find_row(functs.get(), {b, d, f}));
    }
};

// Takes the length from the row because the columns hold binary values: a class code such as 00 00
// 02 would be an empty text if it were read up to its first zero byte.
std::string str(const char *p, std::size_t n) { return std::string(p, n); }

TEST_F(PciTables, SlotRows)
{
    start(listing());
    // An empty slot has no card to name, so its eight subsystem characters are expected as eight
    // 0xFF bytes and not as hex digits.
    const std::string none(8, '\xFF');
    // The width column follows the width byte of the slot record: 0x0B gives 9, 0x08 gives 6, 0x03
    // gives 1 and 0x02 gives 0, while a card without a record gets 2. An empty slot's address
    // comes from the record's last two bytes: FF FF is bus 255, and 0xFF splits into device 31 and
    // function 7 (31 * 8 + 7).
    struct Want {
        oid bus, dev, fn, phys;
        const char *board;  // null: the product name, not examined here
        std::string subsystem;
        int width, ext, type, mode;
    } want[] = {
        {4, 0, 0, 1, nullptr, "80861572", 9, 0, 6, 1},  // one row for the two functions; PCI Express slot
        {5, 0, 0, 0, nullptr, "14E41657", 2, 0, 2, 1},  // no slot: width 2
        {6, 0, 0, 0, "QV Dynamic Tesselon T88s", "103C193F", 2, 0, 2, 1},
        {6, 0, 1, 0, "QV Dynamic Tesselon T88s", "103C193F", 2, 0, 2, 1},
        {7, 0, 0, 6, nullptr, "80868D26", 6, 0, 2, 1},  // in a PCI-X (0x12) slot
        {8, 0, 0, 9, nullptr, "12340001", 2, 0, 2, 1},  // slot 9 has no record
        {9, 0, 0, 0, nullptr, "103C3306", 2, 0, 2, 1},
        {255, 31, 7, 2, "(Empty)", none, 1, 2, 18, 2},
        {255, 31, 7, 3, "(No PCI Bus Controller)", none, 0, 2, 6, 2},
    };
    // The loop only finds missing rows, so the count is what catches extra ones. Eight functions
    // give seven rows, as 4.0.1 shares the row of 4.0.0, and slots 2 and 3 add two. Record 4 is in
    // use by an unlisted card, record 5 has the wrong name, and record 6 would repeat the key
    // 7.0.0.6.
    EXPECT_EQ(CONTAINER_SIZE(slots.get()), std::size(want));
    for (const Want &w : want) {
        SCOPED_TRACE(testing::Message() << w.bus << "." << w.dev << "." << w.fn << "." << w.phys);
        vqxSePciSlotTable_entry *r = slot(w.bus, w.dev, w.fn, w.phys);
        ASSERT_NE(r, nullptr);
        if (w.board) {
            EXPECT_EQ(str(r->vqxSePciSlotBoardName, r->vqxSePciSlotBoardName_len), w.board);
        }
        EXPECT_EQ(str(r->vqxSePciSlotSubSystemID, r->vqxSePciSlotSubSystemID_len), w.subsystem);
        EXPECT_EQ(r->vqxSePciSlotWidth, w.width);
        EXPECT_EQ(r->vqxSePciSlotSpeed, 2);
        EXPECT_EQ(r->vqxSePciSlotExtendedInfo, w.ext);
        EXPECT_EQ(r->vqxSePciSlotType, w.type);
        EXPECT_EQ(r->vqxSePciSlotCurrentMode, w.mode);
        // These three columns and the speed above have the same value in every row, whether the
        // slot is used or empty.
        EXPECT_EQ(r->vqxSePciMaxSlotSpeed, 0);
        EXPECT_EQ(r->vqxSePciXMaxSlotSpeed, -1);
        EXPECT_EQ(r->vqxSePciCurrentSlotSpeed, 0);
    }
}

TEST_F(PciTables, FunctionRows)
{
    start(listing());
    struct Want {
        oid bus, dev, fn;
        // Three bytes with the lowest first, so class 0x0104 becomes 00 04 01. The explicit length
        // 3 is needed because the literals begin with a zero byte, at which a plain conversion
        // would stop.
        std::string code;
        const char *text;
        // The NIC on bus 4 has subsystem vendor 0x103C and is expected under its subsystem IDs,
        // 0x22FC and 0x103C. The USB controller has the same subsystem vendor but keeps its own
        // IDs, 0x8D26 and 0x8086, so the vendor alone does not decide it.
        int device, vendor;
    } want[] = {
        {4, 0, 0, std::string("\x00\x00\x02", 3), "Ethernet Controller", 0x22FC, 0x103C},
        {4, 0, 1, std::string("\x00\x00\x02", 3), "Ethernet Controller", 0x22FC, 0x103C},
        {5, 0, 0, std::string("\x00\x00\x02", 3), "Ethernet Controller", 0x1657, 0x14E4},
        {6, 0, 0, std::string("\x00\x04\x01", 3), "RAID Controller", 0x193F, 0x103C},
        {7, 0, 0, std::string("\x00\x03\x0C", 3), "USB Controller", 0x8D26, 0x8086},
        {8, 0, 0, std::string("\x00\x09\x01", 3), "Storage Controller", 0x0001, 0x1234},
        {9, 0, 0, std::string("\x00\x00\x07", 3), "Other", 0x3306, 0x103C},
    };
    // Unlike the slot table, this one has a row for each function. The count also covers 6.0.1,
    // which is not in the list above.
    EXPECT_EQ(CONTAINER_SIZE(functs.get()), 8u);
    for (const Want &w : want) {
        SCOPED_TRACE(testing::Message() << w.bus << "." << w.dev << "." << w.fn);
        vqxSePciFunctTable_entry *r = funct(w.bus, w.dev, w.fn);
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(str(r->vqxSePciFunctClassCode, r->vqxSePciFunctClassCode_len), w.code);
        EXPECT_EQ(str(r->vqxSePciFunctClassDescription, r->vqxSePciFunctClassDescription_len), w.text);
        EXPECT_EQ(r->vqxSePciFunctDeviceID, w.device);
        EXPECT_EQ(r->vqxSePciFunctVendorID, w.vendor);
        EXPECT_EQ(r->vqxSePciFunctRevID, 0x0a);
        EXPECT_EQ(r->vqxSePciFunctIntLine, 11);
        EXPECT_EQ(r->vqxSePciFunctDevStatus, 2);
    }
}

TEST_F(PciTables, TheSnapshotIsTakenOnce)
{
    start(listing());
    // The hardware changes while the agent runs: the rows do not.
    PCI_deInit();
    ::unlink(host.at("/opt/kesta/pcilist.txt").c_str());
    // Bus 12 is not in the first listing, so a second snapshot would show up both as a row for
    // that card and as a different row count.
    host.write("/opt/kesta/pcilist.txt", pci_record({12, 0, 0, 0x8086, 0x1572, 0x103C, 0x22FC, 0x0200}));
    PCIinit();
    netsnmp_arch_pci_init();
    // The rows are heap blocks owned by the container, so they are freed while it is emptied.
    // Without this the count below could still be that of the first load.
    CONTAINER_CLEAR(slots.get(), [](void *row, void *) { std::free(row); }, nullptr);
    ASSERT_EQ(netsnmp_arch_pcislot_container_load(slots.get()), 0);
    EXPECT_EQ(CONTAINER_SIZE(slots.get()), 9u);
    EXPECT_EQ(slot(12, 0, 0, 0), nullptr);
    EXPECT_EQ(vqxse::pci_snapshot().size(), 8u);
}

TEST_F(PciTables, NoPciListGivesNoRowsAtAll)
{
    host.write("/opt/kesta/pcilist.txt", "");
    PCIinit();
    netsnmp_arch_pci_init();
    // The slot records from SetUp are still loaded, so records 2 and 3 could give their rows here.
    // The loaders report success all the same: a host without listed devices is not an error.
    EXPECT_EQ(netsnmp_arch_pcislot_container_load(slots.get()), 0);
    EXPECT_EQ(netsnmp_arch_pcifunc_container_load(functs.get()), 0);
    EXPECT_EQ(CONTAINER_SIZE(slots.get()), 0u);  // not even the empty slots
    EXPECT_EQ(CONTAINER_SIZE(functs.get()), 0u);
    EXPECT_TRUE(vqxse::pci_snapshot().empty());
}

// Class 1 shows that the subclass picks the text where it has one of its own. Pairs such as 1/9,
// 2/4 and 0x0C/5 expect a general text for the class, and classes 7 and 0x0D end in "Other".
TEST(PciClassText, Cases)
{
    struct Case {
        int base, sub;
        const char *text;
    } cases[] = {
        {1, 0, "SCSI Controller"},      {1, 6, "SATA Contrller"},
        {1, 8, "SSD Controller"},       {1, 9, "Storage Controller"},
        {2, 0, "Ethernet Controller"},  {2, 4, "Network Controller"},
        {3, 1, "XGA Controller"},       {4, 1, "Audio device"},
        {5, 1, "Flash memory controller"}, {6, 1, "PCI/ISA bridge"},
        {6, 4, "Bridge Device"},        {8, 0x80, "Base System Peripheral"},
        {0x0C, 3, "USB Controller"},    {0x0C, 5, "Serial Bus Controller"},
        {0x11, 0, "Signal Processing Controller"}, {7, 0, "Other"},
        {0x0D, 0, "Other"},
    };
    for (const Case &c : cases)
        EXPECT_STREQ(get_pci_class_desc(c.base, c.sub), c.text) << c.base << "/" << c.sub;
}

TEST(PciWidth, Cases)
{
    // Records 0 and 1 share slot ID 1 on purpose, so that the name has to decide between them.
    SMBIOS_SYSTEMSLOT recs[3] = {};
    std::strcpy(recs[0].slotDesignation, "Riser 1");
    recs[0].slotID = 1;
    recs[0].dataBusWidth = 0x0B;
    std::strcpy(recs[1].slotDesignation, "PCI-E Slot 1");
    recs[1].slotID = 1;
    recs[1].dataBusWidth = 0x08;
    std::strcpy(recs[2].slotDesignation, "Mezzanine 2");
    recs[2].slotID = 2;
    recs[2].dataBusWidth = 0x02;
    // "Riser 1" comes first, but its name is not that of an expansion slot. Its 0x0B would give 9,
    // as in SlotRows; the expected 6 belongs to the 0x08 of "PCI-E Slot 1".
    EXPECT_EQ(get_pci_width(recs, 3, 1), 6);  // the first record named an expansion slot
    EXPECT_EQ(get_pci_width(recs, 3, 2), 0);  // width unknown
    EXPECT_EQ(get_pci_width(recs, 3, 3), 2);  // no record
    EXPECT_EQ(get_pci_width(nullptr, 0, 1), 2);
}

}  // namespace
