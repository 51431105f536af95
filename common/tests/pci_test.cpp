/*
 * Runs the PCI inventory against a fixture host, a folder tree with scripted command answers.
 * PCIinit takes the kept listing or has the command write one and builds a process-wide device
 * list; the getters answer from that list until PCI_deInit drops it. The PciList tests go through
 * this cycle and check names, slots, class filters and failure results. The other tests call the
 * parser, slot map, id lookup and product tables directly, without PCIinit.
 */
#include "pci.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <random>
#include <string>

#include "fixture_host.h"
#include "pci_listing.h"

namespace {

using kesta::testing::FixtureHost;

// getPciDeviceInfo hands back an array that is released with free, so the default delete[] of
// unique_ptr would not match it.
struct FreeDeleter {
    void operator()(void *p) const { std::free(p); }
};
using DeviceCopy = std::unique_ptr<PCIDevice[], FreeDeleter>;

// One record of the command output in the host's line order.
using Rec = kesta::testing::PciRecord;
std::string record(const Rec &r) { return kesta::testing::pci_record(r); }

// The device list outlives a test, so TearDown drops it; otherwise PCIinit in the next test would
// return -1. It also runs after tests that never initialised or have already called PCI_deInit, so
// that call must accept having nothing to drop.
struct PciList : ::testing::Test {
    FixtureHost host{"default"};
    void TearDown() override { PCI_deInit(); }

    // Class 0 asks for all devices, another value for that class alone. The check is non-fatal
    // because a fatal one cannot stand in a function that returns a value. The pointer starts
    // null, so a call that sets no array leaves an empty owner.
    DeviceCopy devices(int cls, unsigned *n)
    {
        PCIDevice *p = nullptr;
        EXPECT_EQ(getPciDeviceInfo(&p, n, cls), 0);
        return DeviceCopy(p);
    }
};

TEST_F(PciList, FixtureHostListNamesAndSlots)
{
    ASSERT_FALSE(host.exists("/opt/kesta/pcilist.txt"));
    // The .err file is what the scripted command prints on standard error. The word must reach
    // neither the test's own standard error nor the kept listing.
    host.write("/fixture/cmd/localcli/hardware_pci_list.err", "localcli: noise\n");
    ::testing::internal::CaptureStderr();
    PCIinit();
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "") << "standard error discarded";
    EXPECT_TRUE(host.exists("/opt/kesta/pcilist.txt"));
    EXPECT_EQ(host.read("/opt/kesta/pcilist.txt").find("noise"), std::string::npos);
    EXPECT_EQ(PCIinit(), -1);  // only once

    unsigned n = 0;
    DeviceCopy all = devices(0, &n);
    ASSERT_EQ(n, 15u);  // 18 functions, the 3 bridges dropped

    struct Want {
        int bus, dev, fn;
        const char *vendor, *product;
        int slot;
        const char *driver;
    };
    const Want want[] = {
        {0, 0x1f, 2, "Intel Corporation", "C610/X99 series chipset 6-Port SATA Controller [AHCI mode]", 0, "vmw_ahci"},
        {0, 0x1d, 0, "Intel Corporation", "Serial bus controller: Intel Corporation Wellsburg USB Enhanced Host Controller #1", 0, "None"},
        {1, 0, 0, "Kesta Enterprise", "Lumo Management Functions (Lumo Management Processor)", 0, "None"},
        {1, 0, 1, "Matrox Electronics Systems Ltd.", "MGA G200EH (Lumo Video Controller)", 0, "None"},
        {2, 0, 0, "Broadcom Inc. and subsidiaries", "QV Ethernet 1Gb 4-port BaseT Adapter", 0, "ntg3"},
        {2, 0, 3, "Broadcom Inc. and subsidiaries", "QV Ethernet 1Gb 4-port BaseT Adapter", 0, "ntg3"},
        {3, 0, 0, "Adaptec", "Tesselon P8i Controller", 3, "smartpqi"},
        {5, 0, 0, "Kesta Enterprise", "QV Tesselon P4 Controller", 0, "nqvsa"},
        {4, 0, 1, "Intel Corporation", "QV Ethernet 10Gb 2-port SFP+ Adapter", 1, "i40en"},
        {0x0b, 0, 0, "Vekora Storage", "VK1600 NVMe SSD Controller", 0, "nvme"},
    };
    for (const Want &w : want) {
        SCOPED_TRACE(testing::Message() << w.bus << ":" << w.dev << "." << w.fn);
        // A fresh zeroed record for each row, so a value left from the row before cannot satisfy a
        // check.
        PCIDevice d{};
        ASSERT_EQ(getPCIDevice(w.bus, w.dev, w.fn, &d), 0);
        EXPECT_STREQ(d.vendorName, w.vendor);
        EXPECT_STREQ(d.productName, w.product);
        EXPECT_EQ(d.slot, w.slot);
        EXPECT_STREQ(d.driverName, w.driver);
        EXPECT_EQ(d.status, 16);
        EXPECT_EQ(d.slotType, 1);  // no SMBIOS slot gave the slot
    }
    PCIDevice nic{};
    ASSERT_EQ(getPCIDevice(4, 0, 0, &nic), 0);
    EXPECT_STREQ(nic.devName, "vmnic4");
    EXPECT_STREQ(nic.busdevfuncStr, "00000:04:00.0");
    EXPECT_STREQ(nic.revisionStr, "02");
    EXPECT_EQ(nic.IRQ, 17);
    EXPECT_EQ(nic.classCode, 2);
    EXPECT_EQ(nic.subsystemVendorID, 0x103c);

    unsigned nics = 0;
    // The filter compares the base class, the high byte of the listed class: 0x0200 gives 2.
    DeviceCopy net = devices(PCI_CLASS_NETWORK, &nics);
    EXPECT_EQ(nics, 6u);
    for (unsigned i = 0; i < nics; ++i)
        EXPECT_EQ(net[i].classCode, 2);

    unsigned slot = 99;
    EXPECT_EQ(getPCIDeviceSlotNum(4, 0, 1, &slot), 0);
    EXPECT_EQ(slot, 1u);  // from "PCI-E Slot 1": no SMBIOS slot map here
    EXPECT_EQ(getPCIDeviceSlotNum(9, 0, 0, &slot), -1);
}

TEST_F(PciList, KeptListIsNotRebuilt)
{
    // The kept file names four functions while the fixture's command would list 18, so a count of
    // 3 shows that the file was used and the command's answer was not.
    host.write("/opt/kesta/pcilist.txt",
               record({0, 0, 0, 0x8086, 0x6f00, 0, 0, 0x0600}) +
                   record({3, 0, 0, 0x9005, 0x028f, 0x103c, 0x0600, 0x0107}) +
                   record({4, 0, 0, 0x14e4, 0x165f, 0x103c, 0x1234, 0x0200}) +
                   record({6, 0, 0, 0x1234, 0x0001, 0x1234, 0x0001, 0x0880}));
    PCIinit();
    unsigned n = 0;
    DeviceCopy all = devices(0, &n);
    EXPECT_EQ(n, 3u);  // the bridge is dropped
    PCIDevice unknown{};
    ASSERT_EQ(getPCIDevice(6, 0, 0, &unknown), 0);
    EXPECT_STREQ(unknown.productName, "Unknown");  // no database knows it
    EXPECT_STREQ(unknown.vendorName, "");
    unsigned nics = 0;
    DeviceCopy net = devices(2, &nics);
    ASSERT_EQ(nics, 1u);
    // A maker subsystem id that no product row knows keeps the database name.
    EXPECT_STREQ(net[0].productName, "NetXtreme BCM5720 Gigabit Ethernet PCIe");
}

// The name sources are read once for a whole list, however many functions
// need them: two Intel functions no database knows take their names from
// one run of lspci.
TEST_F(PciList, OneListRunsLspciOnceForAllFunctionsItNames)
{
    std::filesystem::remove(host.at("/bin/lspci"));  // the fixture's link to its answers
    // Each run adds one line to lspci.calls, which makes the runs countable. The answers write the
    // device number in decimal, so 29.0 here matches the record with device 29 (0x1d).
    host.write("/bin/lspci", "#!/bin/sh\necho run >> \"$KESTA_ROOT/lspci.calls\"\n"
                             "echo '0000:000:29.0 Serial bus controller: First Unknown'\n"
                             "echo '0000:000:31.2 Mass storage controller: Second Unknown'\n");
    std::filesystem::permissions(host.at("/bin/lspci"), std::filesystem::perms::owner_all);
    host.write("/opt/kesta/pcilist.txt", record({0, 29, 0, 0x8086, 0x7777, 0, 0, 0x0c03}) +
                                             record({0, 31, 2, 0x8086, 0x7778, 0, 0, 0x0106}));
    PCIinit();
    PCIDevice a{}, b{};
    ASSERT_EQ(getPCIDevice(0, 29, 0, &a), 0);
    ASSERT_EQ(getPCIDevice(0, 31, 2, &b), 0);
    EXPECT_STREQ(a.productName, "Serial bus controller: First Unknown");
    EXPECT_STREQ(b.productName, "Mass storage controller: Second Unknown");
    EXPECT_EQ(host.read("/lspci.calls"), "run\n");
}

TEST_F(PciList, MissingOrGarbledListingGivesAnEmptyList)
{
    // The command fails too: a kept file that names no function is listed
    // again, and this listing gives nothing either.
    host.answer("localcli", "hardware_pci_list", "", 1);
    // Empty text, binary garbage, a property with no address before it, and an address with hardly
    // any other fields: none of them makes a device.
    const char *listings[] = {"", "garbage\n\n\x01\x02", "   Device Class: 0x0200\n",
                              "   Address: 0000:04:00.0\n   Segment: 0x0000\n"};
    for (const char *text : listings) {
        SCOPED_TRACE(text);
        host.write("/opt/kesta/pcilist.txt", text);
        PCIinit();
        unsigned n = 77;
        DeviceCopy all = devices(0, &n);
        EXPECT_EQ(n, 0u);
        // Needed in each round, since a second PCIinit without it returns -1 and would not look at
        // the next text.
        PCI_deInit();
    }
    // No listing and a command that fails: its status is the result.
    std::filesystem::remove(host.at("/opt/kesta/pcilist.txt"));
    EXPECT_EQ(PCIinit(), 1);
    unsigned n = 77;
    // A failed start still counts as a start: the query succeeds with a count of 0, unlike the -1
    // that NotInitialised expects when PCIinit was not called at all.
    DeviceCopy all = devices(0, &n);
    EXPECT_EQ(n, 0u);
}

// The list is the agent's own file: a link planted at its name, to a file
// of someone else's or to nowhere, is replaced by the command's listing,
// never followed.
TEST_F(PciList, ALinkAtTheListIsReplacedNotFollowed)
{
    const std::string listing = host.read("/fixture/cmd/localcli/hardware_pci_list.out");
    host.write("/etc/shadow", "root:*:19000::::::\n");
    // The two targets differ for code that follows links: the first looks like an existing list,
    // the second like a missing one that could be created through the link.
    for (const char *target : {"/etc/shadow", "/etc/created-by-the-agent"}) {
        SCOPED_TRACE(target);
        std::filesystem::remove(host.at("/opt/kesta/pcilist.txt"));
        std::filesystem::create_symlink(host.at(target), host.at("/opt/kesta/pcilist.txt"));
        PCIinit();
        EXPECT_FALSE(std::filesystem::is_symlink(host.at("/opt/kesta/pcilist.txt")));
        EXPECT_EQ(host.read("/opt/kesta/pcilist.txt"), listing);
        unsigned n = 0;
        DeviceCopy all = devices(0, &n);
        EXPECT_EQ(n, 15u);
        PCI_deInit();
    }
    EXPECT_EQ(host.read("/etc/shadow"), "root:*:19000::::::\n");
    EXPECT_FALSE(host.exists("/etc/created-by-the-agent"));
}

// A listing cut off at the size cap, or of a command that failed, is no
// list: no file is kept, so the next start lists again.
TEST_F(PciList, AFailedListingLeavesNoFile)
{
    const std::string answer = host.at("/fixture/cmd/localcli/hardware_pci_list.out");
    const std::string listing = host.read("/fixture/cmd/localcli/hardware_pci_list.out");
    std::filesystem::rename(answer, answer + ".good");
    // Reading /dev/zero has no end, so the size cap is what stops this listing.
    std::filesystem::create_symlink("/dev/zero", answer);
    ::testing::internal::CaptureStderr();
    PCIinit();
    ::testing::internal::GetCapturedStderr();
    EXPECT_FALSE(host.exists("/opt/kesta/pcilist.txt"));
    unsigned n = 77;
    DeviceCopy all = devices(0, &n);
    EXPECT_EQ(n, 0u);
    PCI_deInit();

    std::filesystem::remove(answer);
    std::filesystem::copy_file(answer + ".good", answer);
    // The answer is whole again and the exit status is now 1, so the status by itself must be
    // enough to reject the listing.
    host.write("/fixture/cmd/localcli/hardware_pci_list.rc", "1\n");
    EXPECT_EQ(PCIinit(), 1);
    EXPECT_FALSE(host.exists("/opt/kesta/pcilist.txt"));
    all = devices(0, &n);
    EXPECT_EQ(n, 0u);
    PCI_deInit();

    std::filesystem::remove(host.at("/fixture/cmd/localcli/hardware_pci_list.rc"));
    EXPECT_EQ(PCIinit(), 0);
    EXPECT_EQ(host.read("/opt/kesta/pcilist.txt"), listing);
    all = devices(0, &n);
    EXPECT_EQ(n, 15u);
}

TEST_F(PciList, NotInitialised)
{
    // An address that is never dereferenced, used as a mark: a refused call must leave both
    // outputs as they were. The helper devices() would pass this pointer to free, so the call is
    // made directly.
    PCIDevice *p = reinterpret_cast<PCIDevice *>(0x1);
    unsigned n = 5;
    EXPECT_EQ(getPciDeviceInfo(&p, &n, 0), -1);
    EXPECT_EQ(p, reinterpret_cast<PCIDevice *>(0x1));
    EXPECT_EQ(n, 5u);
    unsigned slot = 0;
    EXPECT_EQ(getPCIDeviceSlotNum(0, 0, 0, &slot), -1);
}

TEST(PciSlots, SlotMapSkipsUnusableRecordsAndIgnoresFunction)
{
    using kesta::pci::SlotRecord;
    // The fields are slot, slot type, bus, and device with function in one byte. The device sits
    // above the three function bits, so 2 << 3 (0x10) is device 2, function 0. 0xFF marks an
    // unknown bus or device.
    const std::vector<SlotRecord> recs = {
        {1, 0xA5, 0xFF, 0x00},       // bus unknown: skipped
        {2, 0xA5, 0x05, 0xFF},       // device unknown: skipped
        {5, 0xAA, 0x07, (2 << 3)},   // the slot of bus 7 device 2
        {6, 0xAB, 0x08, 0x00},
    };
    auto map = kesta::pci::build_slot_map(recs);
    ASSERT_EQ(map.size(), 2u);
    EXPECT_EQ(map[0].slot, 5);

    // Three sources of a slot number are ranked here. Bus 7 is in the slot map and gets 5 for both
    // functions. Buses 9 and 10 have physical slot 255, so the number comes from the description,
    // whether it says "Slot 4" or "slot 6". Bus 11 has physical slot 3, which beats the 4 in its
    // text.
    std::string text = record({7, 2, 0, 0x14e4, 0x1657, 0x14e4, 0x1657, 0x0200}) +
                       record({7, 2, 1, 0x14e4, 0x1657, 0x14e4, 0x1657, 0x0200}) +
                       record({9, 0, 0, 0x14e4, 0x1657, 0x14e4, 0x1657, 0x0200, 255, "PCI-E Slot 4"}) +
                       record({10, 0, 0, 0x14e4, 0x1657, 0x14e4, 0x1657, 0x0200, 255, "riser slot 6"}) +
                       record({11, 0, 0, 0x14e4, 0x1657, 0x14e4, 0x1657, 0x0200, 3, "PCI-E Slot 4"});
    FixtureHost host{"default"};
    auto devs = kesta::pci::parse_pci_list(text, map, recs);
    ASSERT_EQ(devs.size(), 5u);
    EXPECT_EQ(devs[0].slot, 5);
    EXPECT_EQ(devs[1].slot, 5);  // function 1 of the same device
    EXPECT_EQ(devs[0].slotType, 0xAA);
    EXPECT_EQ(devs[2].slot, 4);  // from the description
    EXPECT_EQ(devs[2].slotType, 1);
    EXPECT_EQ(devs[3].slot, 6);
    EXPECT_EQ(devs[4].slot, 3);  // the physical slot wins over the text
}

TEST(PciIds, LookupCases)
{
    FixtureHost host{""};
    // Vendors start a line, devices have one tab and subsystems two. Device 0001 stands under both
    // vendors, so a lookup must stay inside its vendor's block, and the comment line within a
    // block must not end it.
    host.write("/ids",
               "# comment\n"
               "1111  Vendor One\n"
               "\t0001  Dev One\n"
               "\t\t2222 0003  Sub Of Dev One\n"
               "# inside\n"
               "\t0002  Dev Two\n"
               "\t\t2222 0004  Sub Of Dev Two\n"
               "3333  Vendor Three\n"
               "\t0001  Other Vendor Dev\n");
    // A subsystem of -1 means none is asked for. found speaks of the device and sub of the
    // subsystem: 2222:0009 under device 0002 is found with sub false and keeps the device's name.
    // A known vendor is named even when its device is not found.
    struct Case {
        int ven, dev, sv, sd;
        bool found, sub;
        const char *vendor, *product;
    } cases[] = {
        {0x1111, 0x0001, -1, -1, true, false, "Vendor One", "Dev One"},
        {0x1111, 0x0002, 0x2222, 0x0004, true, true, "Vendor One", "Sub Of Dev Two"},
        {0x1111, 0x0002, 0x2222, 0x0009, true, false, "Vendor One", "Dev Two"},
        // a subsystem line under another device is not this device's
        {0x1111, 0x0002, 0x2222, 0x0003, true, false, "Vendor One", "Dev Two"},
        {0x1111, 0x0009, -1, -1, false, false, "Vendor One", ""},
        {0x3333, 0x0001, -1, -1, true, false, "Vendor Three", "Other Vendor Dev"},
        {0x4444, 0x0001, -1, -1, false, false, "", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.ven << ":" << c.dev << " " << c.sv << ":" << c.sd);
        std::string v, p;
        // Starts true so that the rows expecting false prove that the lookup writes it.
        bool sub = true;
        EXPECT_EQ(kesta::pci::pci_ids_lookup(host.at("/ids"), c.ven, c.dev, c.sv, c.sd, &v, &p, &sub), c.found);
        EXPECT_EQ(sub, c.sub);
        EXPECT_EQ(v, c.vendor);
        EXPECT_EQ(p, c.product);
    }
}

TEST(PciProducts, FcaModelLookup)
{
    char name[128] = "";
    // The mark 7 shows that an unknown board leaves the flag untouched, though it still gets a
    // generic name and model 18.
    int fcoe = 7;
    EXPECT_EQ(getFcaHostCntlrModel(0x12345678, name, &fcoe), 18);
    EXPECT_STREQ(name, "Generic FCHBA Model");
    EXPECT_EQ(fcoe, 7);
    // The test counts on the last table row being a converged adapter; a row of another kind added
    // behind it would break the expected flag of 1.
    const FCA_HBA_LIST &cna = kesta::pci::fca_product_table().back();
    EXPECT_EQ(getFcaHostCntlrModel(static_cast<int>(cna.ulBoardId), name, &fcoe), cna.bRegModel);
    EXPECT_STREQ(name, cna.szHbaQVModel);
    EXPECT_EQ(fcoe, 1);  // "Converged"
    // Only the low 16 bits of the vendor count: 0x1014E4 is cut to 0x14E4, so both calls must
    // return the same row.
    EXPECT_EQ(get_nic_hw_info(0x1014E4, 0x1657, 0x103c, 0x22be),
              get_nic_hw_info(0x14e4, 0x1657, 0x103c, 0x22be));  // 16-bit compare
    EXPECT_EQ(get_nic_hw_info(0x14e4, 0x1657, 0x103c, 0x22bf), nullptr);
}

TEST(PciFuzz, MutatedListingsNeverCrash)
{
    FixtureHost host{"default"};
    std::string seed = host.read("/fixture/cmd/localcli/hardware_pci_list.out");
    ASSERT_FALSE(seed.empty());
    // The fixed seed repeats the same random numbers on each run, so a failure can be reproduced.
    std::mt19937 rng(1234);
    std::vector<PCI_SLOT_MAP> map = {{4, 0, 4}};
    std::vector<kesta::pci::SlotRecord> recs = {{4, 0xAA, 4, 0}};
    for (int iter = 0; iter < 150; ++iter) {
        // Cuts the listing at a random point, often in the middle of a field. The result can be
        // empty, and then no edits are made.
        std::string s = seed.substr(0, rng() % seed.size());
        int edits = 1 + static_cast<int>(rng() % 30);
        for (int e = 0; e < edits && !s.empty(); ++e) {
            std::size_t at = rng() % s.size();
            switch (rng() % 4) {
            case 0: s[at] = static_cast<char>(rng()); break;
            case 1: s.erase(at, rng() % 40); break;
            // Up to 299 copies of one character, to overfill fixed-size name and number fields.
            case 2: s.insert(at, std::string(rng() % 300, static_cast<char>('0' + rng() % 70))); break;
            default: s.insert(at, "\n   Address:"); break;
            }
        }
        auto devs = kesta::pci::parse_pci_list(s, map, recs);
        for (const PCIDevice &d : devs) {
            // A string length below the array size means the terminator lies inside the array, so
            // overlong text was cut and not left open.
            ASSERT_LT(std::strlen(d.productName), sizeof d.productName);
            ASSERT_LT(std::strlen(d.busdevfuncStr), sizeof d.busdevfuncStr);
            ASSERT_LT(std::strlen(d.slotDescr), sizeof d.slotDescr);
        }
    }
}

}  // namespace
