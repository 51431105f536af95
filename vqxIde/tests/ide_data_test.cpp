// The IDE/SATA module's two halves on fixture hosts: the collector's
// producer writing the SATA disk file from the host's listings and disk
// replies, and the agent's loaders filling the rows, watching the disks'
// status and raising trap 14004.
#include "ide_vmware.h"

#include "fixture_host.h"
#include "table_rows.h"
#include "trap_capture.h"
#include "kesta_snmp.h"

#include "kesta_dc.h"
#include "kesta_globals.h"
#include "mib_status.h"
#include "mibtable.h"
#include "pci.h"
#include "scsi_info.h"
#include "vqxIde.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <ostream>
#include <unistd.h>
#include <string>
#include <vector>

namespace {

using kesta::testing::FixtureHost;

// The identifiers have to match the fixture listings letter for letter, because the tests find and
// replace them there. The node paths below are the same identifiers under the device directory,
// and a test changes a drive's answer by writing a reply file into the folder of that name.
constexpr char kHdd[] = "t10.ATA_____KM2000HDXR_____________ZB1001A7";
constexpr char kSsd[] = "t10.ATA_____KS480SSDWR_____________PHY7001Q";
constexpr char kHddNode[] = "/vmfs/devices/disks/t10.ATA_____KM2000HDXR_____________ZB1001A7";
constexpr char kSsdNode[] = "/vmfs/devices/disks/t10.ATA_____KS480SSDWR_____________PHY7001Q";

using kesta::testing::Container;

// The default host: one SATA controller (0000:00:1f.2) with two local ATA
// disks, a hard disk and an SSD, whose nodes answer from reply folders.
struct Ide : ::testing::Test {
    // The fixture host is declared first, so it is built before the other members and destroyed
    // after them. The saved version value is also taken at construction, before SetUp overwrites
    // the global.
    FixtureHost host{"default"};
    kesta::testing::TrapCapture traps;
    int saved_esx = isVMwareESXi_5;
    Container disks;

    void SetUp() override
    {
        // With the value 4 the PCI addresses of the adapter list are read as hexadecimal, as the
        // fixture writes them (1f.2). DiskToHostMatch shows that 3 reads them as decimal.
        isVMwareESXi_5 = 4;
        netsnmp_container_init_list();
        // The container is looked up by its table's name after the container list is initialised.
        // The tests call the loader on it directly, with no agent loop in between.
        disks.reset(netsnmp_container_find("vqxIdeAtaDiskTable:table_container"));
        ASSERT_TRUE(disks);
        PCIinit();
        // Both refresh controls are globals that outlive a test. Without the reset, a refresh time
        // left by an earlier test could make the first load skip its read.
        timeToRefreshIde = 0;
        forceRefreshIde = 0;
    }
    void TearDown() override
    {
        // The SATA host list is built from the PCI device list, so it is released first. The
        // version global is put back because tests outside this fixture share it.
        free_sata_hosts();
        PCI_deInit();
        isVMwareESXi_5 = saved_esx;
    }
    // One forced disk reload over the given SATA disk file.
    int reload(const std::string &file)
    {
        // The loader reads the disk file when the marker is there and a refresh is due. It removes
        // the marker and clears the flag as it goes, so both have to be set again for each reload;
        // without the flag, a second call within 300 s would return 0 and read nothing.
        host.write(sataDiskFile, file);
        host.write(IDEdone, "");
        forceRefreshIde = 1;
        return netsnmp_arch_idedisk_container_load(disks.get());
    }
    vqxIdeAtaDiskTable_entry *row(oid cntlr, oid disk)
    {
        // The index is the controller (host index + 1) and then the disk number, so the hard disk
        // of host 0 is {1, 1}. A missing row gives null, which the tests use to show that a row
        // has gone.
        return static_cast<vqxIdeAtaDiskTable_entry *>(kesta::find_row(disks.get(), {cntlr, disk}));
    }
    void set_path_state(const char *disk, const char *state)
    {
        std::string list = host.read("/fixture/cmd/localcli/storage_core_path_list.out");
        // The two disks differ in the target number of the path name: 0 for the hard disk, 1 for
        // the SSD. The search for the state starts at that block, because the other paths in the
        // list have state lines too and the first one need not belong to this disk.
        std::size_t block = list.find(std::string("sata.vmhba0-sata.0:") + (disk == kHdd ? "0-" : "1-"));
        std::size_t at = list.find("   State: ", block);
        // The old text is replaced up to the end of its line, so a new state of another length,
        // such as "dead" for "active", leaves the lines after it intact.
        list.replace(at, list.find('\n', at) - at, std::string("   State: ") + state);
        host.answer("localcli", "storage_core_path_list", list);
    }
};

// The string columns carry their length in a separate field, so the comparison takes exactly that
// many bytes and doesn't depend on a terminating zero.
std::string text(const char *buf, std::size_t len) { return std::string(buf, len); }

// The default host's device list without its two local ATA disks.
std::string without_ata_disks(std::string list)
{
    for (const char *disk : {kHdd, kSsd}) {
        // The newlines on both sides make this match the line that holds nothing but the
        // identifier, which opens the disk's block, and not a device path containing it. Should
        // the disk be absent, erase throws on the npos position and the test fails instead of
        // running on an unchanged list.
        const std::size_t at = list.find(std::string("\n") + disk + "\n");
        // The search for the blank line starts one past the newline before the identifier, so it
        // finds the end of this block and not the gap in front of it. That closing blank line
        // stays, and the neighbouring blocks remain separated.
        list.erase(at, list.find("\n\n", at + 1) - at);
    }
    return list;
}

// What the default host must yield: both disks on host 0, numbered from 1 in the order of the
// device list. The hard disk has no rated temperature and gets 0, the SSD has 70. The firmware
// revision is the short one of the listing (HPG3); the loader later replaces it with the longer
// one the drive itself reports.
constexpr char kDefaultDisks[] =
    "Host 0  Disk 1 Size 1907729 \r\n"
    "dname /vmfs/devices/disks/t10.ATA_____KM2000HDXR_____________ZB1001A7 \r\n"
    "ZB1001A7  KM2000HDXR  HPG3  active  0  0\r\n"
    "Host 0  Disk 2 Size 457862 \r\n"
    "dname /vmfs/devices/disks/t10.ATA_____KS480SSDWR_____________PHY7001Q \r\n"
    "PHY7001Q  KS480SSDWR  4IYV  active  1  70\r\n";

TEST_F(Ide, ProducerWritesTheMatchedDisksAndItsMarker)
{
    // Mode 0 runs the listing commands itself. Mode 1, used further down, takes the listing files
    // as it finds them.
    get_ide_data(0);
    EXPECT_EQ(host.read(sataDiskFile), kDefaultDisks);
    EXPECT_TRUE(host.exists(IDEdone));
    // The scratch files of the pass are gone.
    for (const char *f : {sataDevFile, sataStatFile, sataAdapterFile, sataSmartFile})
        EXPECT_FALSE(host.exists(f)) << f;
    // This file marks a host without SATA disks, so it must not appear when two were matched.
    EXPECT_FALSE(host.exists("/opt/kesta/kesta-no-ide.done"));
}

// The SATA disk file of an earlier pass, with the hard disk's path dead.
constexpr char kEarlierDisks[] =
    "Host 0  Disk 1 Size 1907729 \r\n"
    "dname /vmfs/devices/disks/t10.ATA_____KM2000HDXR_____________ZB1001A7 \r\n"
    "ZB1001A7  KM2000HDXR  HPG3  dead  0  0\r\n"
    "Host 0  Disk 2 Size 457862 \r\n"
    "dname /vmfs/devices/disks/t10.ATA_____KS480SSDWR_____________PHY7001Q \r\n"
    "PHY7001Q  KS480SSDWR  4IYV  active  1  70\r\n";

// The cases separate three outcomes of a pass: the file is rewritten, it is emptied because the
// host really has no SATA disk, or it is left alone without a marker because a listing can't be
// relied on. Confusing the last two would make the agent drop the rows of disks that are still
// there.
TEST_F(Ide, ProducerCases)
{
    const std::string kListings = "/fixture/cmd/localcli/";
    // The host's path list, ending where `at` says (the command exits 0).
    auto paths_cut = [&](std::function<std::size_t(const std::string &)> at) {
        return [&kListings, at](FixtureHost &h) {
            // The list is read from the host of the running case and cut at the offset the
            // callback computes from it, so the cuts follow the fixture's text and need no fixed
            // positions.
            const std::string list = h.read(kListings + "storage_core_path_list.out");
            h.answer("localcli", "storage_core_path_list", list.substr(0, at(list)));
        };
    };
    struct Case {
        const char *what;
        std::function<void(FixtureHost &)> change;
        const char *file;  // null: the earlier pass's file stays
        bool marker;
    } cases[] = {
        {"a disk that no path block names matches no host and takes no other disk's state",
         [&](FixtureHost &h) {
             std::string list = h.read(kListings + "storage_core_path_list.out");
             // This removes the SSD's block and whatever follows it, so the hard disk's entry is
             // whole and the SSD isn't named at all. The pass still counts as good and just leaves
             // the SSD out, unlike the cases below where a disk is named but its entry is
             // incomplete.
             list.erase(list.find("\nsata.vmhba0-sata.0:1-"));
             h.answer("localcli", "storage_core_path_list", list);
         },
         "Host 0  Disk 1 Size 1907729 \r\n"
         "dname /vmfs/devices/disks/t10.ATA_____KM2000HDXR_____________ZB1001A7 \r\n"
         "ZB1001A7  KM2000HDXR  HPG3  active  0  0\r\n",
         true},
        {"no disk on the controller: an empty file replaces the old one",
         [&](FixtureHost &h) {
             std::string a = h.read(kListings + "storage_core_adapter_list.out");
             // Both texts are 14 characters long, so the columns of the line don't shift. The
             // adapter now claims function 5, which the PCI list doesn't have, so neither disk
             // finds a host although the listings themselves are complete.
             a.replace(a.find("(0000:00:1f.2)"), 14, "(0000:00:1f.5)");
             h.answer("localcli", "storage_core_adapter_list", a);
         },
         "", true},
        {"devices listed, none of them a local ATA disk: an empty file",
         [&](FixtureHost &h) {
             // The other devices stay in the list. That is what tells this case from the empty
             // device list below: a list with some device in it is believed when it shows no local
             // ATA disk.
             h.answer("localcli", "storage_core_device_list",
                      without_ata_disks(h.read(kListings + "storage_core_device_list.out")));
         },
         "", true},
        {"a disk without serial number keeps its field",
         [](FixtureHost &h) { h.write(std::string(kHddNode) + "/12018000fc00", "fail EIO"); },
         "Host 0  Disk 1 Size 1907729 \r\n"
         "dname /vmfs/devices/disks/t10.ATA_____KM2000HDXR_____________ZB1001A7 \r\n"
         "  KM2000HDXR  HPG3  active  0  0\r\n"
         "Host 0  Disk 2 Size 457862 \r\n"
         "dname /vmfs/devices/disks/t10.ATA_____KS480SSDWR_____________PHY7001Q \r\n"
         "PHY7001Q  KS480SSDWR  4IYV  active  1  70\r\n",
         true},
        {"a serial with blanks and control bytes inside",
         [](FixtureHost &h) {
             // The reply has a 4-byte header whose last byte gives the length, 0x0a = 10. The
             // payload is "PH  Y7" at offsets 4 to 9, then CR, LF, "Q" and a blank at 10 to 13.
             // The producer drops the control bytes, shrinks the two blanks to one and trims the
             // end, giving "PH Y7Q". Kept as they were, the two blanks would split the field and
             // the line break would split the line.
             h.write(std::string(kSsdNode) + "/12018000fc00", "data 00 80 00 0a\ntext 4 \"PH  Y7\"\nat 10 0d 0a 51 20");
         },
         "Host 0  Disk 1 Size 1907729 \r\n"
         "dname /vmfs/devices/disks/t10.ATA_____KM2000HDXR_____________ZB1001A7 \r\n"
         "ZB1001A7  KM2000HDXR  HPG3  active  0  0\r\n"
         "Host 0  Disk 2 Size 457862 \r\n"
         "dname /vmfs/devices/disks/t10.ATA_____KS480SSDWR_____________PHY7001Q \r\n"
         "PH Y7Q  KS480SSDWR  4IYV  active  1  70\r\n",
         true},
        // A listing that fails names no disk; that is not "no disk". Nor
        // is a listing that exits 0 but cannot be the host's: a host lists
        // at least its boot device, and the listed disks' paths.
        {"an unreadable device list",
         [](FixtureHost &h) {
             // The command exits 0 here, so the exit status doesn't give the failure away. The
             // text has to be rejected because no device can be read from it, even though it
             // contains the words "Local ATA".
             h.answer("localcli", "storage_core_device_list", "\x1b[2J\x93\xfe Local ATA\x01\n\n\xff\xd8\x7f  Devfs\n");
         },
         nullptr, false},
        {"an empty device list", [](FixtureHost &h) { h.answer("localcli", "storage_core_device_list", ""); },
         nullptr, false},
        {"an empty path list", [](FixtureHost &h) { h.answer("localcli", "storage_core_path_list", ""); }, nullptr,
         false},
        {"an unreadable path list",
         [](FixtureHost &h) { h.answer("localcli", "storage_core_path_list", "\x1b[2J\x93\xfe sata.\x01\n\n\xff"); },
         nullptr, false},
        {"a path list that names none of the local ATA disks",
         paths_cut([](const std::string &p) { return p.find("\nsata.vmhba0-"); }), nullptr, false},
        {"a path list that gives the hard disk no state",
         [&](FixtureHost &h) {
             // The whole state line of the hard disk goes, including its newline, while the SSD's
             // entry stays complete. One named disk without a state is enough to refuse the pass;
             // writing the file with the SSD alone would make the hard disk look removed.
             std::string list = h.read(kListings + "storage_core_path_list.out");
             const std::size_t at = list.find("   State: ", list.find("sata.vmhba0-sata.0:0-"));
             list.erase(at, list.find('\n', at) + 1 - at);
             h.answer("localcli", "storage_core_path_list", list);
         },
         nullptr, false},
        {"a path list cut inside the SSD's first line",
         paths_cut([](const std::string &p) { return p.find("sata.vmhba0-sata.0:1-") + 30; }), nullptr, false},
        {"a path list cut before the SSD's state",
         paths_cut([](const std::string &p) { return p.find("   State: ", p.find("sata.vmhba0-sata.0:1-")); }),
         nullptr, false},
        {"a path list cut inside the SSD's state line",
         paths_cut([](const std::string &p) { return p.find("   State: ", p.find("sata.vmhba0-sata.0:1-")) + 13; }),
         nullptr, false},
        {"a path list cut inside the hard disk's entry, the SSD's with it",
         paths_cut([](const std::string &p) { return p.find("   Plugin: ", p.find("sata.vmhba0-sata.0:0-")) + 8; }),
         nullptr, false},
        {"a device list that ends inside a disk",
         [&](FixtureHost &h) {
             // The list now stops before the SSD flag of the SSD, in the middle of its block. The
             // hard disk ahead of it is complete, yet the pass is refused as a whole and no file
             // with one disk is written.
             std::string l = h.read(kListings + "storage_core_device_list.out");
             l.erase(l.find("   Is SSD: true"));
             h.answer("localcli", "storage_core_device_list", l);
         },
         nullptr, false},
        {"the path listing missing",
         [&](FixtureHost &h) { std::filesystem::remove(h.at(kListings + "storage_core_path_list.out")); },
         nullptr, false},
        {"the path listing failing", [](FixtureHost &h) { h.answer("localcli", "storage_core_path_list", "", 1); },
         nullptr, false},
        {"the adapter listing failing after what it printed",
         [&](FixtureHost &h) {
             // The output is the complete, good list and just the exit code is 1. The exit status
             // therefore counts even when the text would parse.
             h.answer("localcli", "storage_core_adapter_list", h.read(kListings + "storage_core_adapter_list.out"), 1);
         },
         nullptr, false},
        {"the device list failing after what it printed",
         [&](FixtureHost &h) {
             h.answer("localcli", "storage_core_device_list", h.read(kListings + "storage_core_device_list.out"), 1);
         },
         nullptr, false},
        {"the device list cut off at the collector's size cap",
         [&](FixtureHost &h) {
             std::string l = h.read(kListings + "storage_core_device_list.out");
             // The appended newlines come to 17 << 20 = 17825792 bytes, which takes the output
             // over the size cap. Both disks stand whole before the padding, but a listing that
             // was cut can't show that nothing followed, so the pass is refused.
             h.answer("localcli", "storage_core_device_list", l + std::string(17u << 20, '\n'));
         },
         nullptr, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh host for each case keeps one case's changed listings, files and marker from
        // reaching the next. While it exists, the producer works on it and not on the fixture's
        // own host.
        FixtureHost h("default");
        h.write(sataDiskFile, kEarlierDisks);
        c.change(h);
        get_ide_data(0);
        // A null file means that the earlier content must survive byte for byte. That content has
        // the hard disk's path dead, while the default listings say active, so an unwanted rewrite
        // can't go unnoticed.
        EXPECT_EQ(h.read(sataDiskFile), c.file != nullptr ? c.file : kEarlierDisks);
        EXPECT_EQ(h.exists(IDEdone), c.marker);
    }
}

TEST_F(Ide, DeviceIdentifiersReachTheSmartCommandAsOneArgument)
{
    // An identifier made of shell syntax is passed as it is, never run.
    const std::string id = "t10.ATA_____X;touch${IFS}pwned";
    std::string list = host.read("/fixture/cmd/localcli/storage_core_device_list.out");
    // The loop ends because the new identifier doesn't contain the old one. Both listings need the
    // same replacement, in the device path as well, or the disk would not be matched to its path
    // any more.
    for (std::size_t at; (at = list.find(kHdd)) != std::string::npos;)
        list.replace(at, std::strlen(kHdd), id);
    host.answer("localcli", "storage_core_device_list", list);
    std::string paths = host.read("/fixture/cmd/localcli/storage_core_path_list.out");
    for (std::size_t at; (at = paths.find(kHdd)) != std::string::npos;)
        paths.replace(at, std::strlen(kHdd), id);
    host.answer("localcli", "storage_core_path_list", paths);
    // The fixture's answer is filed under the command's arguments, so it is found only if the
    // identifier arrives unchanged and in one piece. A shell would cut the command at the
    // semicolon and expand ${IFS} to a blank, running "touch pwned".
    host.answer("localcli", "storage_core_device_smart_get_-d_" + id,
                "Driver Rated Max Temperature  55     0          0\n");
    get_ide_data(0);
    // The 55 of the smart answer shows up as the rated temperature of a disk whose SSD flag is 0.
    // The SSD's line ends in "1  70", so this match can come only from the hard disk.
    EXPECT_NE(host.read(sataDiskFile).find("active  0  55\r\n"), std::string::npos) << host.read(sataDiskFile);
    EXPECT_FALSE(host.exists("/pwned"));
}

TEST_F(Ide, NoSataDiskInTheUpdate0Mode)
{
    // The listings are used as found: a device list with no local ATA disk
    // marks the host and empties the disk table.
    host.write(sataDiskFile, kEarlierDisks);
    // Just the device list is provided, without path or adapter list. With no local ATA disk in it
    // there is nothing to match, so the other two aren't needed for the pass to succeed.
    host.write(sataDevFile, "mpx.vmhba32:C0:T0:L0\n   Display Name: Local USB Direct-Access\n");
    get_ide_data(1);
    EXPECT_TRUE(host.exists("/opt/kesta/kesta-no-ide.done"));
    EXPECT_FALSE(host.exists(sataDevFile));
    EXPECT_EQ(host.read(sataDiskFile), "");
    EXPECT_TRUE(host.exists(IDEdone));

    // A path listing that is not there: the earlier file stays, no marker.
    FixtureHost h("default");
    h.write(sataDiskFile, kEarlierDisks);
    h.write(sataDevFile, h.read("/fixture/cmd/localcli/storage_core_device_list.out"));
    h.write(sataAdapterFile, h.read("/fixture/cmd/localcli/storage_core_adapter_list.out"));
    // The device list names two ATA disks this time, so the path list is needed, and its absence
    // means "unknown" and not "no disk".
    get_ide_data(1);
    EXPECT_EQ(h.read(sataDiskFile), kEarlierDisks);
    EXPECT_FALSE(h.exists(IDEdone));
    // With it there, the disks of this pass.
    h.write(sataStatFile, h.read("/fixture/cmd/localcli/storage_core_path_list.out"));
    // Only the path list was added since the failed pass. That this pass succeeds shows that a
    // refused pass leaves the device and adapter lists in place, so they can be used once the last
    // one arrives.
    get_ide_data(1);
    EXPECT_EQ(h.read(sataDiskFile), kDefaultDisks);
    EXPECT_TRUE(h.exists(IDEdone));
}

TEST_F(Ide, DiskToHostMatch)
{
    // Three paths on two adapters: t10.A on vmhba0, t10.B on vmhba1, and t10.C, whose block names
    // no adapter. The match goes from the disk to its block, from there to the adapter name, and
    // from the adapter's line to the PCI address that is compared with the host.
    const char *kStat = "sata.vmhba0-sata.0:0-t10.A\n   UID: sata.vmhba0-sata.0:0-t10.A\n   Adapter: vmhba0\n"
                        "   State: standby\n"
                        "sata.vmhba1-sata.0:0-t10.B\n   Adapter: vmhba1\n   State: active\n"
                        "sata.vmhba1-sata.0:1-t10.C\n   State: dead\n";
    // Device 0x1f is 31 in decimal, so "00:31.2" matches where addresses are decimal. Read as
    // hexadecimal, 31 is device 49 and matches nothing. The state is reported even when the
    // controller doesn't match, because it is taken from the disk's block before the address
    // decides; t10.C shows that a block without an adapter gives neither.
    struct Case {
        const char *what;
        int esxi;
        const char *adapters;
        const char *disk;
        int want;
        const char *state;
    } cases[] = {
        {"hexadecimal on ESXi 6", 4, "vmhba0 vmw_ahci link-n/a sata.vmhba0 (0000:00:1f.2) AHCI\n", "t10.A", 1, "standby"},
        {"decimal before ESXi 6", 3, "vmhba0 vmw_ahci link-n/a sata.vmhba0 (0000:00:31.2) AHCI\n", "t10.A", 1, "standby"},
        {"decimal misread on ESXi 6", 4, "vmhba0 vmw_ahci link-n/a sata.vmhba0 (0000:00:31.2) AHCI\n", "t10.A", 0, "standby"},
        {"no domain", 4, "vmhba0 vmw_ahci link-n/a sata.vmhba0 (00:31.2) AHCI\n", "t10.A", 1, "standby"},
        {"another function", 4, "vmhba0 vmw_ahci link-n/a sata.vmhba0 (0000:00:1f.5) AHCI\n", "t10.A", 0, "standby"},
        {"the adapter's own line", 4,
         "vmhba1 vmw_ahci link-n/a sata.vmhba1 (0000:00:1f.5) A\nvmhba0 vmw_ahci link-n/a sata.vmhba0 (0000:00:1f.2) B\n",
         "t10.A", 1, "standby"},
        {"a disk of another adapter", 4, "vmhba1 vmw_ahci link-n/a sata.vmhba1 (0000:00:1f.2) AHCI\n", "t10.B", 1, "active"},
        {"no address in the adapter line", 4, "vmhba0 vmw_ahci link-n/a sata.vmhba0 AHCI controller\n", "t10.A", 0, "standby"},
        {"a block without adapter", 4, "vmhba0 vmw_ahci link-n/a sata.vmhba0 (0000:00:1f.2) AHCI\n", "t10.C", 0, ""},
        {"a disk no block names", 4, "vmhba0 vmw_ahci link-n/a sata.vmhba0 (0000:00:1f.2) AHCI\n", "t10.D", 0, ""},
    };
    // The match looks the host up by its index in the SATA host list, so that list has to be built
    // first. The default host has one entry, function 0000:00:1f.2.
    ASSERT_EQ(getSataHosts(), 1);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        isVMwareESXi_5 = c.esxi;
        host.write(sataStatFile, kStat);
        host.write(sataAdapterFile, c.adapters);
        // The buffer starts with old text to show that the function overwrites it in each case,
        // with an empty string when it has no state to give. Its 32 bytes are the least a caller
        // may pass.
        char state[32] = "previous";
        std::string disk = c.disk;
        EXPECT_EQ(vmware_is_sata_controller(disk.data(), 0, state), c.want);
        EXPECT_STREQ(state, c.state);
    }
    char state[32];
    char disk[] = "t10.A";
    // The list has one host, so index 1 is just past its end. The adapters of the last case would
    // match host 0, but the index has to be refused first.
    EXPECT_EQ(vmware_is_sata_controller(disk, 1, state), 0);  // no such host
}

TEST(IdeHosts, LastSataFunctionOfThePciListComesFirst)
{
    FixtureHost host("default");
    std::string list = host.read("/fixture/cmd/localcli/hardware_pci_list.out");
    std::size_t at = list.find("0000:00:1d.0\n");
    const std::size_t from = list.find("0000:00:1f.2\n");
    // The text from the SATA function's heading up to the next device's heading is copied as a
    // second block, to be turned into another function of the same controller.
    std::string second = list.substr(from, at - from);
    // Address and function number both have to change, as a PCI entry states them separately. The
    // replacements have the same length and don't contain what they replace, so the loop comes to
    // an end.
    for (auto [a, b] : {std::pair{"00:1f.2", "00:1f.5"}, std::pair{"Function: 0x2", "Function: 0x5"}})
        for (std::size_t p; (p = second.find(a)) != std::string::npos;)
            second.replace(p, std::strlen(a), b);
    // The copy goes in behind the original, so the PCI list has function 2 and then function 5.
    // The host list is built in reverse, which puts function 5 at index 0.
    list.insert(at, second);
    host.answer("localcli", "hardware_pci_list", list);
    PCIinit();
    ASSERT_EQ(getSataHosts(), 2);
    EXPECT_EQ(pSataHostDeviceTbl[0].functionNum, 5);
    EXPECT_EQ(pSataHostDeviceTbl[1].functionNum, 2);

    netsnmp_container_init_list();
    Container ctl(netsnmp_container_find("vqxIdeControllerTable:table_container"));
    ASSERT_EQ(netsnmp_arch_idecntlr_container_load(ctl.get()), 0);
    ASSERT_EQ(CONTAINER_SIZE(ctl.get()), 2u);
    // Controller index 1 is host index 0, so this row must describe function 5. Had the order not
    // been reversed, the location below would read 1f.2, and disks would be shown under the wrong
    // controller number.
    auto *first = static_cast<vqxIdeControllerTable_entry *>(kesta::find_row(ctl.get(), {1}));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(text(first->vqxIdeControllerPciLocation, first->vqxIdeControllerPciLocation_len), "0000:00:1f.5");
    EXPECT_EQ(text(first->vqxIdeControllerHwLocation, first->vqxIdeControllerHwLocation_len), "Slot 0");
    EXPECT_EQ(text(first->vqxIdeControllerModel, first->vqxIdeControllerModel_len),
              "C610/X99 series chipset 6-Port SATA Controller [AHCI mode]");
    // The controller's firmware revision stays empty, with length 0, and isn't filled with a
    // placeholder.
    EXPECT_EQ(first->vqxIdeControllerFwRev_len, 0u);
    free_sata_hosts();
    PCI_deInit();
}

TEST(IdeHosts, NoSataHostGivesNoControllerRows)
{
    FixtureHost host("default");
    host.answer("localcli", "hardware_pci_list", "");
    PCIinit();
    EXPECT_EQ(getSataHosts(), 0);
    netsnmp_container_init_list();
    Container ctl(netsnmp_container_find("vqxIdeControllerTable:table_container"));
    // Without a SATA host the loader reports -1 and adds no row, so an absent controller and an
    // empty table go together.
    EXPECT_EQ(netsnmp_arch_idecntlr_container_load(ctl.get()), -1);
    EXPECT_EQ(CONTAINER_SIZE(ctl.get()), 0u);
    // No listing file is prepared for this pass. The lack of a SATA host is enough to mark the
    // machine as having no IDE disks.
    get_ide_data(1);
    EXPECT_TRUE(host.exists("/opt/kesta/kesta-no-ide.done"));
    PCI_deInit();
}

TEST_F(Ide, DiskRowsFromTheFileAndTheDrives)
{
    ASSERT_EQ(reload(kDefaultDisks), 0);
    // The loader uses up the marker, so the same disk file isn't taken for a new one at the next
    // load.
    EXPECT_FALSE(host.exists(IDEdone));
    ASSERT_EQ(CONTAINER_SIZE(disks.get()), 2u);
    vqxIdeAtaDiskTable_entry *h = row(1, 1), *s = row(1, 2);
    ASSERT_TRUE(h && s);
    EXPECT_EQ(text(h->vqxIdeAtaDiskModel, h->vqxIdeAtaDiskModel_len), "KM2000HDXR");
    // The file says HPG3, but the drive's own reply is longer and wins. The value from the file is
    // what the row would have without such a reply.
    EXPECT_EQ(text(h->vqxIdeAtaDiskFwRev, h->vqxIdeAtaDiskFwRev_len), "HPG3A100");  // the drive's own
    EXPECT_EQ(text(h->vqxIdeAtaDiskSerialNumber, h->vqxIdeAtaDiskSerialNumber_len), "ZB1001A7");
    EXPECT_EQ(text(h->vqxIdeAtaDiskOsName, h->vqxIdeAtaDiskOsName_len), kHddNode);
    EXPECT_EQ(h->vqxIdeAtaDiskCapacity, 1907729);
    // Status 2 comes from the path state "active"; "dead" gives 4 and other states give 1.
    EXPECT_EQ(h->vqxIdeAtaDiskStatus, 2);
    EXPECT_EQ(h->vqxIdeAtaDiskCondition, 2);
    // The drive number is the disk's row index plus 4: row 1 gives 5, row 2 gives 6, and row 3
    // gives 7 in RowsFollowTheirDisks.
    EXPECT_EQ(h->vqxIdeAtaDiskNumber, 5);
    EXPECT_EQ(s->vqxIdeAtaDiskNumber, 6);
    EXPECT_EQ(h->vqxIdeAtaDiskMediaType, 2);
    EXPECT_EQ(h->vqxIdeAtaDiskSSDWearStatus, 1);
    // 4294967295 is 0xFFFFFFFF, the unsigned columns' way of saying "no value". The hard disk has
    // no wear figures, so its hours, its wear and its remaining time carry it, and its wear status
    // is 1.
    EXPECT_EQ(h->vqxIdeAtaDiskPowerOnHours, 4294967295u);
    EXPECT_EQ(h->vqxIdeAtaDiskSSDPercntEndrnceUsed, 4294967295u);
    EXPECT_EQ(h->vqxIdeAtaDiskSSDEstTimeRemainingHours, 4294967295u);
    EXPECT_EQ(h->vqxIdeAtaDiskCurrTemperature, 33u);
    EXPECT_EQ(h->vqxIdeAtaDiskTemperatureThreshold, 0u);
    EXPECT_EQ(s->vqxIdeAtaDiskMediaType, 3);
    EXPECT_EQ(text(s->vqxIdeAtaDiskFwRev, s->vqxIdeAtaDiskFwRev_len), "4IYVDC02");
    EXPECT_EQ(s->vqxIdeAtaDiskPowerOnHours, 10000u);
    EXPECT_EQ(s->vqxIdeAtaDiskSSDPercntEndrnceUsed, 96u);
    EXPECT_EQ(s->vqxIdeAtaDiskSSDWearStatus, 4);
    // At 96 percent worn after 10000 hours, the whole life is 10000 * 100 / 96 = 10416 hours,
    // which leaves 416. The wear status is 4 because 96 lies in the range 95 to 97.
    EXPECT_EQ(s->vqxIdeAtaDiskSSDEstTimeRemainingHours, 416u);
    EXPECT_EQ(s->vqxIdeAtaDiskCurrTemperature, 35u);
    EXPECT_EQ(s->vqxIdeAtaDiskTemperatureThreshold, 70u);
    for (auto *r : {h, s}) {
        EXPECT_EQ(r->vqxIdeAtaDiskSmartEnabled, 1);
        EXPECT_EQ(r->vqxIdeAtaDiskTransferMode, 1);
        EXPECT_EQ(r->vqxIdeAtaDiskChannel, 4);
        EXPECT_EQ(r->vqxIdeAtaDiskLogicalDriveMember, 1);
        EXPECT_EQ(r->vqxIdeAtaDiskIsSpare, 1);
        EXPECT_EQ(r->vqxIdeAtaDiskType, 3);
        EXPECT_EQ(r->vqxIdeAtaDiskSataVersion, 3);
    }
    EXPECT_EQ(vqxHostMibHealthStatusArray[12], 2);
    // A first load has no earlier status to compare with, so new rows raise no trap whatever their
    // state.
    EXPECT_TRUE(traps.traps().empty());
}

TEST_F(Ide, StatusChangeRaisesTheTrapAndTheModuleCondition)
{
    // This load sets the statuses that the next one is compared with. Without it the dead disk
    // would be a new row and raise nothing.
    ASSERT_EQ(reload(kDefaultDisks), 0);
    std::string dead = kDefaultDisks;
    // The first "active" in the text is in the hard disk's lines, so the SSD stays active. The
    // module's condition must still become 4, as it follows the worst disk.
    dead.replace(dead.find("active"), 6, "dead");
    ASSERT_EQ(reload(dead), 0);
    EXPECT_EQ(row(1, 1)->vqxIdeAtaDiskStatus, 4);
    EXPECT_EQ(row(1, 1)->vqxIdeAtaDiskCondition, 4);
    EXPECT_EQ(vqxHostMibHealthStatusArray[12], 4);
    EXPECT_EQ(vqxHostMibStatusArray[14].cond, 4);
    ASSERT_EQ(traps.traps().size(), 1u);
    // The object names end in column, controller index and disk index, so "5.1.1" is the serial
    // number of disk 1 on controller 1. Entries of the list without "=" give just the object, as
    // their values differ between runs.
    const std::string col = ".1.3.6.1.4.1.232.14.2.4.1.1.";
    const std::vector<std::string> want = {
        ".1.3.6.1.2.1.1.3.0",  // sysUpTime and the trap OID come first in every notification
        ".1.3.6.1.6.3.1.1.4.1.0=OID: .1.3.6.1.4.1.232.0.14004",
        ".1.3.6.1.2.1.1.5.0",
        ".1.3.6.1.4.1.232.11.2.11.1.0=INTEGER: 16",
        col + "1.1.1=INTEGER: 1",
        col + "2.1.1=INTEGER: 1",
        col + "3.1.1=STRING: \"KM2000HDXR\"",
        col + "4.1.1=STRING: \"HPG3A100\"",
        col + "5.1.1=STRING: \"ZB1001A7\"",
        col + "6.1.1=INTEGER: 4",
        col + "11.1.1=INTEGER: 4",
        col + "12.1.1=INTEGER: 5",
        // ... and the enterprise, last, as an enterprise-specific trap carries it
        ".1.3.6.1.6.3.1.1.4.3.0=OID: .1.3.6.1.4.1.232",
    };
    EXPECT_EQ(traps.compare(0, want), "");
    // Unchanged on the next load: no further trap. Back to active: one more.
    ASSERT_EQ(reload(dead), 0);
    EXPECT_EQ(traps.traps().size(), 1u);
    ASSERT_EQ(reload(kDefaultDisks), 0);
    ASSERT_EQ(traps.traps().size(), 2u);
    // Entry 3 of the trap is 16 when the disk went dead and 8 when it came back, so a receiver can
    // tell the two directions apart by it.
    EXPECT_EQ(traps.traps()[1][3], ".1.3.6.1.4.1.232.11.2.11.1.0=INTEGER: 8");
    EXPECT_EQ(vqxHostMibHealthStatusArray[12], 2);
}

TEST_F(Ide, ReloadCases)
{
    ASSERT_EQ(reload(kDefaultDisks), 0);
    // A standby path: status 1, the module stays at 2.
    std::string standby = kDefaultDisks;
    standby.replace(standby.find("active"), 6, "standby");
    ASSERT_EQ(reload(standby), 0);
    EXPECT_EQ(row(1, 1)->vqxIdeAtaDiskStatus, 1);
    EXPECT_EQ(vqxHostMibHealthStatusArray[12], 2);

    // The node no longer opens: last drive values kept, status from the path.
    std::filesystem::remove_all(host.at(kSsdNode));
    std::string ssd_dead = kDefaultDisks;
    // The last "active" in the text belongs to the SSD, whose node has just been removed. The path
    // state still comes from the file, so the status can change although the drive no longer
    // answers.
    ssd_dead.replace(ssd_dead.rfind("active"), 6, "dead");
    ASSERT_EQ(reload(ssd_dead), 0);
    EXPECT_EQ(row(1, 2)->vqxIdeAtaDiskStatus, 4);
    // Temperature and remaining hours are the values of the last successful read. Clearing them
    // would take away the last known figures of a disk just as it fails.
    EXPECT_EQ(row(1, 2)->vqxIdeAtaDiskCurrTemperature, 35u);
    EXPECT_EQ(row(1, 2)->vqxIdeAtaDiskSSDEstTimeRemainingHours, 416u);

    // A disk that left the file takes its row, and its condition, with it.
    ASSERT_EQ(vqxHostMibHealthStatusArray[12], 4);
    // With a character array as its source, this constructor takes a count, so the string is the
    // part before the second "Host" line. Given a std::string instead, the same two arguments
    // would mean a start position and yield the SSD's lines.
    std::string only_hdd(kDefaultDisks, std::string(kDefaultDisks).find("Host 0  Disk 2"));
    ASSERT_EQ(reload(only_hdd), 0);
    EXPECT_EQ(CONTAINER_SIZE(disks.get()), 1u);
    EXPECT_EQ(row(1, 2), nullptr);
    // The condition is worked out from the rows that remain. The dead SSD has gone with its row,
    // so nothing holds the value at 4.
    EXPECT_EQ(vqxHostMibHealthStatusArray[12], 2);
    EXPECT_EQ(vqxHostMibStatusArray[14].cond, 2);

    // Marker there but no file: the marker goes, the rows stay.
    host.write(IDEdone, "");
    ::unlink(host.at(sataDiskFile).c_str());
    forceRefreshIde = 1;
    // The missing file is a failure and not an empty table. The marker goes all the same, since it
    // announces a file that isn't there.
    EXPECT_EQ(netsnmp_arch_idedisk_container_load(disks.get()), -1);
    EXPECT_FALSE(host.exists(IDEdone));
    EXPECT_EQ(CONTAINER_SIZE(disks.get()), 1u);

    // No marker: nothing is read.
    host.write(sataDiskFile, "");
    forceRefreshIde = 1;
    // The disk file is empty and would clear the table if it were read. The row that stays shows
    // that the loader looks for the marker first.
    EXPECT_EQ(netsnmp_arch_idedisk_container_load(disks.get()), -1);
    EXPECT_EQ(CONTAINER_SIZE(disks.get()), 1u);

    // Not forced and within 300 s of the last read: not even the marker is looked at.
    host.write(IDEdone, "");
    // The flag isn't set again here. That this call returns 0 and leaves the marker shows that the
    // previous call cleared the flag and moved the refresh time on, although it found no marker.
    EXPECT_EQ(netsnmp_arch_idedisk_container_load(disks.get()), 0);
    EXPECT_TRUE(host.exists(IDEdone));
}

TEST_F(Ide, CurrentTemperatureFromTheSctStatus)
{
    ASSERT_EQ(reload(kDefaultDisks), 0);
    // The starting value is 33, so a stale reading in a later case would show up as 33 or as the
    // previous case's number.
    ASSERT_EQ(row(1, 1)->vqxIdeAtaDiskCurrTemperature, 33u);
    // The temperature is the byte at offset 200, taken as unsigned: 0x7f gives 127 and 0x81 gives
    // 129, not a negative number. Between them, 0x80 means that there is no reading and becomes 0.
    struct Case {
        const char *reply;  // the hard disk's SCT status
        unsigned temperature;
    } const cases[] = {
        {"at 0 03 00\nat 200 80", 0},  // 0x80: the drive has no reading
        {"at 0 03 00\nat 200 7f", 127},
        {"at 0 03 00\nat 200 81", 129},
        {"at 0 03 00\nat 200 2a", 42},
        {"fail EIO", 0},  // unreadable: not the last reading
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.reply);
        host.write(std::string(kHddNode) + "/85080e00d5000100e0004f00c200b000", c.reply);
        ASSERT_EQ(reload(kDefaultDisks), 0);
        EXPECT_EQ(row(1, 1)->vqxIdeAtaDiskCurrTemperature, c.temperature);
        // The SSD's replies aren't touched, so its 35 must stay the same while the hard disk's
        // value changes.
        EXPECT_EQ(row(1, 2)->vqxIdeAtaDiskCurrTemperature, 35u);
    }
}

// The rows a disk reload leaves: (controller, disk number, serial number,
// status) in index order.
struct Shown {
    oid cntlr, disk;
    std::string serial;
    int status;
    int drive_number;
    // Needed to compare whole vectors of rows in one check. The drive number takes part, so a row
    // that keeps its index but gets a new drive number counts as a difference.
    bool operator==(const Shown &o) const
    {
        return cntlr == o.cntlr && disk == o.disk && serial == o.serial && status == o.status &&
               drive_number == o.drive_number;
    }
};
// The test library finds this operator through the type's namespace and prints readable rows when
// a comparison fails, where it would otherwise print raw bytes.
std::ostream &operator<<(std::ostream &os, const Shown &r)
{
    return os << r.cntlr << "." << r.disk << " " << r.serial << " status " << r.status << " number "
              << r.drive_number;
}

TEST_F(Ide, RowsFollowTheirDisks)
{
    // The file counts its disks anew at every pass; a row stays with the
    // disk its device path names.
    auto disk_lines = [](int number, const char *node, const char *serial, const char *model, const char *state,
                         int ssd) {
        // The three lines of one disk in the producer's format, with fixed host, size, revision
        // and rated temperature. The number is a parameter of its own, so a test can list the same
        // device path under different numbers.
        return "Host 0  Disk " + std::to_string(number) + " Size 1000 \r\ndname " + node + " \r\n" + serial +
               "  " + model + "  R1  " + state + "  " + std::to_string(ssd) + "  0\r\n";
    };
    const std::string hdd = disk_lines(1, kHddNode, "ZB1001A7", "KM2000HDXR", "dead", 0);
    auto shown = [&] {
        std::vector<Shown> out;
        for (auto *r : kesta::testing::rows<vqxIdeAtaDiskTable_entry>(disks.get()))
            out.push_back({r->vqxIdeAtaDiskControllerIndex, r->vqxIdeAtaDiskIndex,
                           text(r->vqxIdeAtaDiskSerialNumber, r->vqxIdeAtaDiskSerialNumber_len),
                           r->vqxIdeAtaDiskStatus, r->vqxIdeAtaDiskNumber});
        return out;
    };
    ASSERT_EQ(reload(hdd + disk_lines(2, kSsdNode, "PHY7001Q", "KS480SSDWR", "active", 1)), 0);
    ASSERT_EQ(vqxHostMibHealthStatusArray[12], 4);

    // The dead hard disk is pulled: the SSD is disk 1 of the file now.
    ASSERT_EQ(reload(disk_lines(1, kSsdNode, "PHY7001Q", "KS480SSDWR", "active", 1)), 0);
    // The SSD is disk 1 of the file but keeps row 2 and drive number 6, because its device path is
    // already known there. A match by number would have turned the dead hard disk's row into the
    // SSD.
    EXPECT_EQ(shown(), (std::vector<Shown>{{1, 2, "PHY7001Q", 2, 6}}));
    const vqxIdeAtaDiskTable_entry *ssd = row(1, 2);
    EXPECT_EQ(text(ssd->vqxIdeAtaDiskModel, ssd->vqxIdeAtaDiskModel_len), "KS480SSDWR");
    EXPECT_EQ(text(ssd->vqxIdeAtaDiskOsName, ssd->vqxIdeAtaDiskOsName_len), kSsdNode);
    EXPECT_EQ(ssd->vqxIdeAtaDiskSSDEstTimeRemainingHours, 416u);
    EXPECT_EQ(vqxHostMibHealthStatusArray[12], 2);
    EXPECT_EQ(vqxHostMibStatusArray[14].cond, 2);
    // The file's disk 1 went from dead to active, but that is a different disk. The SSD's own
    // status hasn't changed, so a trap here would report a recovery that didn't happen.
    EXPECT_TRUE(traps.traps().empty());

    // Its own path goes dead: the trap names its own row.
    ASSERT_EQ(reload(disk_lines(1, kSsdNode, "PHY7001Q", "KS480SSDWR", "dead", 1)), 0);
    ASSERT_EQ(traps.traps().size(), 1u);
    // The index at the end is 1.2, the SSD's kept row, even though the file calls it disk 1.
    EXPECT_EQ(traps.traps()[0][8], ".1.3.6.1.4.1.232.14.2.4.1.1.5.1.2=STRING: \"PHY7001Q\"");
    EXPECT_EQ(traps.traps()[0][9], ".1.3.6.1.4.1.232.14.2.4.1.1.6.1.2=INTEGER: 4");
    EXPECT_EQ(vqxHostMibHealthStatusArray[12], 4);

    // A new disk listed under a free number takes it; the hard disk back
    // as disk 3 of the file gets number 3 (new rows raise no trap).
    const char kOther[] = "/vmfs/devices/disks/t10.ATA_____KX1000NM_____WX41";
    ASSERT_EQ(reload(disk_lines(1, kOther, "WX41", "KX1000NM", "active", 0) +
                     disk_lines(2, kSsdNode, "PHY7001Q", "KS480SSDWR", "dead", 1)),
              0);
    // Number 1 has been free since the hard disk left, so the new disk gets the number it is
    // listed under. The SSD is listed as 2 and already holds 2.
    EXPECT_EQ(shown(), (std::vector<Shown>{{1, 1, "WX41", 2, 5}, {1, 2, "PHY7001Q", 4, 6}}));
    ASSERT_EQ(reload(disk_lines(1, kSsdNode, "PHY7001Q", "KS480SSDWR", "dead", 1) +
                     disk_lines(2, kOther, "WX41", "KX1000NM", "active", 0) +
                     disk_lines(3, kHddNode, "ZB1001A7", "KM2000HDXR", "active", 0)),
              0);
    // In the file the SSD is 1, the other disk 2 and the hard disk 3. The two known disks keep
    // rows 2 and 1, and the hard disk, whose old row is gone, enters as a new disk under its
    // listed number 3.
    EXPECT_EQ(shown(), (std::vector<Shown>{{1, 1, "WX41", 2, 5}, {1, 2, "PHY7001Q", 4, 6}, {1, 3, "ZB1001A7", 2, 7}}));
    EXPECT_EQ(traps.traps().size(), 1u);

    // A new disk listed under the number the SSD's kept row holds takes the
    // lowest free one, which the disk that went left.
    const char kNew[] = "/vmfs/devices/disks/t10.ATA_____KX2000NM_____WX77";
    ASSERT_EQ(reload(disk_lines(1, kSsdNode, "PHY7001Q", "KS480SSDWR", "dead", 1) +
                     disk_lines(2, kNew, "WX77", "KX2000NM", "active", 0) +
                     disk_lines(3, kHddNode, "ZB1001A7", "KM2000HDXR", "active", 0)),
              0);
    // The new disk is listed as 2, which the SSD holds. WX41 has left in the same load and freed
    // number 1, so WX77 gets row 1 and drive number 5. Old rows therefore have to be dropped
    // before new disks are given their numbers.
    EXPECT_EQ(shown(), (std::vector<Shown>{{1, 1, "WX77", 2, 5}, {1, 2, "PHY7001Q", 4, 6}, {1, 3, "ZB1001A7", 2, 7}}));
    EXPECT_EQ(traps.traps().size(), 1u);

    // Every listing read and no SATA disk: the table empties.
    ASSERT_EQ(reload(""), 0);
    // An empty file with its marker is a valid answer, unlike a missing file, so the rows are
    // removed and the condition returns to 2.
    EXPECT_EQ(CONTAINER_SIZE(disks.get()), 0u);
    EXPECT_EQ(vqxHostMibHealthStatusArray[12], 2);
    EXPECT_EQ(vqxHostMibStatusArray[14].cond, 2);
}

// The collector and the agent together: a dead disk stays dead, in its row
// and in the module's condition, while a listing fails; listings that read
// fine and name no local ATA disk empty the table.
TEST_F(Ide, ADeadDiskStaysWhileAListingFails)
{
    // One collector run followed by one forced agent load. The marker is left to the producer
    // here, so the loader's -1 shows that the producer withheld it.
    auto pass = [&] {
        get_ide_data(0);
        forceRefreshIde = 1;
        return netsnmp_arch_idedisk_container_load(disks.get());
    };
    const std::string paths = host.read("/fixture/cmd/localcli/storage_core_path_list.out");
    ASSERT_EQ(pass(), 0);
    set_path_state(kHdd, "dead");
    ASSERT_EQ(pass(), 0);
    ASSERT_EQ(row(1, 1)->vqxIdeAtaDiskStatus, 4);
    ASSERT_EQ(vqxHostMibHealthStatusArray[12], 4);
    ASSERT_EQ(traps.traps().size(), 1u);

    // The default path list is removed while the hard disk is dead. If the producer wrote an empty
    // file now, the agent would drop the row and the module would look healthy.
    std::filesystem::remove(host.at("/fixture/cmd/localcli/storage_core_path_list.out"));
    // As the module's start leaves them after the first load: the next
    // load shows the rows' condition again, new file or not.
    vqxHostMibHealthStatusArray[12] = 2;
    vqxHostMibStatusArray[14].cond = 2;
    // The second round shows that repeated failures don't wear the rows or the condition down.
    for (int i = 0; i < 2; ++i) {
        ASSERT_EQ(pass(), -1) << "no new SATA disk file";
        EXPECT_EQ(row(1, 1)->vqxIdeAtaDiskStatus, 4);
        EXPECT_EQ(row(1, 2)->vqxIdeAtaDiskStatus, 2);
        // The load returns -1 and still puts the condition back to 4, working from the rows it
        // kept. Otherwise the value 2 set above would hide the dead disk until a listing succeeds.
        EXPECT_EQ(vqxHostMibHealthStatusArray[12], 4);
        EXPECT_EQ(vqxHostMibStatusArray[14].cond, 4);
    }
    host.answer("localcli", "storage_core_path_list", "", 1);
    EXPECT_EQ(pass(), -1);
    EXPECT_EQ(vqxHostMibHealthStatusArray[12], 4);
    EXPECT_EQ(traps.traps().size(), 1u);

    // Listings that exit 0 and cannot be the host's: the same; good
    // listings afterwards give the same rows.
    host.answer("localcli", "storage_core_path_list", paths);
    // The saved list has the hard disk active, so the dead state is put in again before the copy
    // for the cases below is taken.
    set_path_state(kHdd, "dead");
    const std::string dead_paths = host.read("/fixture/cmd/localcli/storage_core_path_list.out");
    const std::string devices = host.read("/fixture/cmd/localcli/storage_core_device_list.out");
    const std::pair<const char *, std::string> unread[] = {
        {"storage_core_device_list", "\x93\xfe\x01 garbled\n"},
        {"storage_core_path_list", ""},
        {"storage_core_path_list",
         dead_paths.substr(0, dead_paths.find("   State: ", dead_paths.find("sata.vmhba0-sata.0:0-")))},
    };
    // Each of the three answers spoils one listing while the other stays good: a device list
    // without a readable device, an empty path list, and a path list that stops before the hard
    // disk's state.
    for (const auto &[listing, bad] : unread) {
        SCOPED_TRACE(std::string(listing) + ": " + bad.substr(0, 20));
        host.answer("localcli", listing, bad);
        ASSERT_EQ(pass(), -1);
        EXPECT_EQ(CONTAINER_SIZE(disks.get()), 2u);
        EXPECT_EQ(row(1, 1)->vqxIdeAtaDiskStatus, 4);
        EXPECT_EQ(row(1, 2)->vqxIdeAtaDiskStatus, 2);
        EXPECT_EQ(vqxHostMibHealthStatusArray[12], 4);
        // Both listings are restored whichever was spoiled, so the next case starts from good
        // ones. The pass that follows must reach the same rows and serial numbers, with the hard
        // disk still dead.
        host.answer("localcli", "storage_core_device_list", devices);
        host.answer("localcli", "storage_core_path_list", dead_paths);
        ASSERT_EQ(pass(), 0);
        EXPECT_EQ(text(row(1, 1)->vqxIdeAtaDiskSerialNumber, row(1, 1)->vqxIdeAtaDiskSerialNumber_len), "ZB1001A7");
        EXPECT_EQ(text(row(1, 2)->vqxIdeAtaDiskSerialNumber, row(1, 2)->vqxIdeAtaDiskSerialNumber_len), "PHY7001Q");
        EXPECT_EQ(row(1, 1)->vqxIdeAtaDiskStatus, 4);
    }
    // The count is still the one trap from the first change to dead. Losing and rebuilding the
    // rows, or reading a failed listing as a recovery, could have added more.
    EXPECT_EQ(traps.traps().size(), 1u);

    // Devices listed and none of them a local ATA disk: the table empties.
    host.answer("localcli", "storage_core_device_list", without_ata_disks(devices));
    ASSERT_EQ(pass(), 0);
    EXPECT_EQ(CONTAINER_SIZE(disks.get()), 0u);
    EXPECT_EQ(vqxHostMibHealthStatusArray[12], 2);
}

TEST_F(Ide, WearStatusAndRemainingLife)
{
    // Remaining hours are hours * 100 / used - hours in whole numbers: 95 percent after 10000
    // hours gives 10526 - 10000 = 526. From 100 percent on the result is 0, where unsigned
    // arithmetic would wrap round. Zero hours, zero wear or unknown hours give -1. The wear status
    // is 2 up to 94, 4 from 95, 5 from 98 and 6 from 100.
    struct Case {
        unsigned used, hours;
        int wear;
        long remaining;
    } cases[] = {
        {94, 10000, 2, 638},  {95, 10000, 4, 526},  {96, 10000, 4, 416},
        {97, 10000, 4, 309},  {98, 10000, 5, 204},  {99, 10000, 5, 101},
        {100, 10000, 6, 0},   {255, 10000, 6, 0},  // unreadable wear: no time is left, not billions of hours
        {50, 0, 2, -1},       {0, 10000, 2, -1},   {50, 0xFFFFFFFFu, 2, -1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.used << "% " << c.hours << " h");
        vqxIdeAtaDiskTable_entry e{};
        e.vqxIdeAtaDiskPowerOnHours = c.hours;
        e.vqxIdeAtaDiskSSDPercntEndrnceUsed = c.used;
        EXPECT_EQ(disk_wear_status(c.used), c.wear);
        EXPECT_EQ(get_remaining_hours(&e), c.remaining);
    }
    vqxIdeAtaDiskTable_entry e{};
    e.vqxIdeAtaDiskPowerOnHours = 65535;
    e.vqxIdeAtaDiskSSDPercntEndrnceUsed = 50;
    // 65535 hours counts as no reading. The call then changes the row as well: hours and wear both
    // become 0xFFFFFFFF, so callers can't treat it as a plain calculation.
    EXPECT_EQ(get_remaining_hours(&e), -1);
    EXPECT_EQ(e.vqxIdeAtaDiskPowerOnHours, 0xFFFFFFFFu);
    EXPECT_EQ(e.vqxIdeAtaDiskSSDPercntEndrnceUsed, 0xFFFFFFFFu);
    e.vqxIdeAtaDiskPowerOnHours = 100;
    e.vqxIdeAtaDiskSSDPercntEndrnceUsed = 40000;
    EXPECT_EQ(get_remaining_hours(&e), -1);
    // The 100 hours were plausible by themselves, but the wear of 40000 isn't, and one bad figure
    // discards both.
    EXPECT_EQ(e.vqxIdeAtaDiskPowerOnHours, 0xFFFFFFFFu);
}

TEST(IdeFile, DiskLinesRoundTrip)
{
    vqxide::DiskLine d;
    d.host = 1;
    d.disk = 3;
    d.size_mb = 100;
    d.dname = "/vmfs/devices/disks/t10.X";
    // A single blank inside a field must survive, because two blanks in a row separate fields.
    d.serial = "AB C";
    d.model = "M";
    // An empty field puts two separators next to each other, hence the four blanks between "M" and
    // "active". A reader that treated a run of blanks as one separator would shift the state into
    // the revision.
    d.fwrev = "";
    d.state = "active";
    d.ssd = 1;
    d.rated = 60;
    std::string text = vqxide::format_disk_lines(d) + "garbage line\r\nHost x\r\n";
    EXPECT_EQ(vqxide::format_disk_lines(d),
              "Host 1  Disk 3 Size 100 \r\ndname /vmfs/devices/disks/t10.X \r\nAB C  M    active  1  60\r\n");
    auto back = vqxide::parse_sata_disk_file(text);
    // The garbage and the "Host x" line behind the good record are skipped. They neither add a
    // disk nor spoil the one already read.
    ASSERT_EQ(back.size(), 1u);
    EXPECT_EQ(back[0].serial, "AB C");
    EXPECT_EQ(back[0].fwrev, "");
    EXPECT_EQ(back[0].state, "active");
    EXPECT_EQ(back[0].rated, 60);
    // Long values are cut to what the rows hold.
    d.serial = std::string(60, 'S');
    // The path is 201 characters with its slash and the serial 60. They come back as 135 and 40,
    // while the disk itself is still accepted.
    d.dname = "/" + std::string(200, 'p');
    back = vqxide::parse_sata_disk_file(vqxide::format_disk_lines(d));
    ASSERT_EQ(back.size(), 1u);
    EXPECT_EQ(back[0].serial.size(), 40u);
    EXPECT_EQ(back[0].dname.size(), 135u);
}

}  // namespace
