// The SCSI/SAS module on the fixture host "sas" (two HBAs behind the
// simulated HBAs, four drives, the collector's adapter and path lists, the
// drives' reply folders): the SAS list's refresh and its lock, the driver
// dates, the HBA and drive loaders with their values, and the drive
// status watch behind trap 5022.
#include "sas_vmware.h"
#include "vqxScsi.h"

#include "fixture_host.h"
#include "sashba_sim.h"
#include "table_rows.h"
#include "trap_capture.h"

#include "kesta_clock.h"
#include "kesta_dc.h"
#include "kesta_globals.h"
#include "mib_status.h"
#include "mibtable.h"
#include "pci.h"
#include "smbios_vmw.h"
#include "utils.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <functional>
#include <regex>
#include <string>
#include <vector>

namespace {

using kesta::testing::Container;
using kesta::testing::FixtureHost;
using kesta::testing::SasHbaSim;

constexpr char kSasDisk[] = "/vmfs/devices/disks/naa.5000c500566e18ff";
constexpr char kSataDisk[] = "/vmfs/devices/disks/t10.ATA_____KX1000NM________________________WX41A0012345";
constexpr char kExternalDisk[] = "/vmfs/devices/disks/naa.5000c50000a1b2c0";
constexpr char kSecondHbaDisk[] = "/vmfs/devices/disks/naa.5000c500aabbcc00";
constexpr char kPathList[] = "/fixture/cmd/localcli/storage_core_path_list.out";

std::string text(const char *buf, std::size_t len)
{
    return std::string(buf, len);
}

// The fixture host with its simulated HBAs, the PCI list and SMBIOS
// records read, and the host taken for ESXi 6.
class SasModule : public ::testing::Test {
protected:
    void SetUp() override
    {
        isVMwareESXi_5 = 4;
        SmBiosInit();
        PCIinit();
        init_sw_installed_table();
    }
    void TearDown() override
    {
        vqxscsi::reset_sas_state();
        deinit_sw_installed_table();
        PCI_deInit();
        SmBiosDeinit();
        isVMwareESXi_5 = saved_esx_;
    }

    // The collector's SAS source as the collector runs it: both files and
    // the marker.
    void collect() { get_sas_data(); }
    // A forced refresh.
    void refresh()
    {
        forceRefreshSas = 1;
        getSasData();
    }
    SAS_LL_HBA *hba(int n) const
    {
        SAS_LL_HBA *h = getSasList()->pHead;
        while (h != nullptr && n-- > 0)
            h = h->pNext;
        return h;
    }
    const VQX_SAS_PHYSICAL *drive(int hba_position, ULONG index) const
    {
        for (SAS_LL_PHYDRV *p = hba(hba_position) ? hba(hba_position)->pPhyDrvHead : nullptr; p; p = p->pNext)
            if (p->Data.Index == index)
                return &p->Data;
        return nullptr;
    }
    std::vector<std::string> os_names() const
    {
        std::vector<std::string> out;
        for (SAS_LL_HBA *h = getSasList()->pHead; h != nullptr; h = h->pNext)
            for (SAS_LL_PHYDRV *p = h->pPhyDrvHead; p != nullptr; p = p->pNext)
                out.emplace_back(p->Data.OsName);
        return out;
    }
    bool collector_files_there() const
    {
        return host_.exists(sasFile) && host_.exists(sas2File) && host_.exists(SASdone);
    }
    // A change of the topology the simulator serves.
    void edit_topology(const std::string &from, const std::string &to)
    {
        std::string t = host_.read("/fixture/sas/topology");
        std::size_t at = t.find(from);
        ASSERT_NE(at, std::string::npos) << from;
        t.replace(at, from.size(), to);
        sim_.rewrite(t);
    }

    int saved_esx_ = isVMwareESXi_5;
    FixtureHost host_{"sas"};
    SasHbaSim sim_{host_, host_.read("/fixture/sas/topology")};
};

TEST_F(SasModule, StartUpNamesEveryDriveFromTheCollectorsLists)
{
    collect();
    ASSERT_TRUE(collector_files_there());
    initialize_SasList();
    EXPECT_EQ(sasInitialized, 1);
    EXPECT_EQ(NumSasHost, 2);
    EXPECT_EQ(sas_first_run_from_boot, 1);
    EXPECT_GE(trapRefreshSas, kesta::clock_now() + 119);
    ASSERT_NE(hba(1), nullptr);
    EXPECT_EQ(hba(2), nullptr);
    EXPECT_STREQ(hba(0)->Data.OS_HBA_UID, "sas.500605b0000a");
    EXPECT_STREQ(hba(1)->Data.OS_HBA_UID, "sas.500605b0000b");
    // By SAS address; the SATA drive, whose path names another address, by
    // its unit serial number.
    EXPECT_EQ(os_names(), (std::vector<std::string>{kSasDisk, kSataDisk, kExternalDisk, kSecondHbaDisk}));
    EXPECT_STREQ(hba(0)->Data.driverDate, "2024-03-05T10:12:44.123456+00:00");
    EXPECT_STREQ(hba(1)->Data.driverDate, "2024-03-05T10:12:44.123456+00:00");
    // Consumed: the collector may write the next pair.
    EXPECT_FALSE(host_.exists(sasFile));
    EXPECT_FALSE(host_.exists(sas2File));
    EXPECT_FALSE(host_.exists(SASdone));
}

TEST_F(SasModule, WhatTheRefreshReadsAndKeeps)
{
    initialize_SasList();
    // No marker: no collector file is read or deleted, and no drive has a
    // path yet.
    host_.write(sas2File, host_.read("/fixture/cmd/localcli/storage_core_adapter_list.out"));
    host_.write(sasFile, host_.read(kPathList));
    refresh();
    EXPECT_TRUE(host_.exists(sasFile));
    EXPECT_TRUE(host_.exists(sas2File));
    EXPECT_STREQ(hba(0)->Data.OS_HBA_UID, "");
    EXPECT_EQ(os_names(), (std::vector<std::string>{"", "", "", ""}));

    // The marker: the pair is read and consumed.
    host_.write(SASdone, "");
    refresh();
    EXPECT_FALSE(collector_files_there());
    EXPECT_EQ(os_names()[0], kSasDisk);

    // Between two collector passes each drive keeps its path (the library
    // empties it at every pass).
    refresh();
    EXPECT_EQ(os_names(), (std::vector<std::string>{kSasDisk, kSataDisk, kExternalDisk, kSecondHbaDisk}));

    // Within 120 seconds and not forced, nothing is asked of the HBAs.
    const std::size_t asked = sim_.commands().size();
    getSasData();
    EXPECT_EQ(sim_.commands().size(), asked);
    refresh();
    EXPECT_GT(sim_.commands().size(), asked);

    // A marker with one file missing: both and the marker go, the paths
    // stay.
    host_.write(sasFile, host_.read(kPathList));
    host_.write(SASdone, "");
    refresh();
    EXPECT_FALSE(host_.exists(sasFile));
    EXPECT_FALSE(host_.exists(SASdone));
    EXPECT_EQ(os_names()[3], kSecondHbaDisk);

    // A fresh pair whose path list no longer names the SATA drive: its path
    // goes, the others are named anew.
    std::string paths = host_.read(kPathList);
    std::size_t block = paths.find("sas.500605b0000a1100-sas.5001438000000e1a-");
    paths.erase(block, paths.find("\n\n", block) + 2 - block);
    host_.write(sasFile, paths);
    host_.write(sas2File, host_.read("/fixture/cmd/localcli/storage_core_adapter_list.out"));
    host_.write(SASdone, "");
    refresh();
    EXPECT_EQ(os_names(), (std::vector<std::string>{kSasDisk, "", kExternalDisk, kSecondHbaDisk}));
}

TEST_F(SasModule, TheLockIsErrorChecking)
{
    EXPECT_NE(lock_sas_mutex(), 0);  // before start-up
    initialize_SasList();
    ASSERT_EQ(lock_sas_mutex(), 0);
    EXPECT_EQ(lock_sas_mutex(), EDEADLK);  // the same thread again: refused, not blocked
    // A loader that cannot lock changes nothing.
    Container hbas = kesta::testing::table_container("vqxSasHbaTable");
    EXPECT_EQ(netsnmp_arch_sashba_container_load(hbas.get()), -1);
    EXPECT_EQ(CONTAINER_SIZE(hbas.get()), 0u);
    unlock_sas_mutex();
    EXPECT_EQ(lock_sas_mutex(), 0);
    unlock_sas_mutex();
    uninitialize_Sas();
    EXPECT_NE(lock_sas_mutex(), 0);  // after the stop
}

TEST_F(SasModule, DriverDates)
{
    initialize_SasList();
    const std::string dir = "/var/db/esximg/vibs/";
    auto vib = [&](const char *file, const char *name, const char *version, const char *date) {
        host_.write(dir + file, std::string("<vib>\n<name>") + name + "</name>\n<version>" + version +
                                    "</version>\n<installdate>" + date + "</installdate>\n</vib>\n");
    };
    struct Case {
        const char *what;
        std::function<void()> setup;
        const char *driver;  // the first HBA's driver name
        const char *want;
    } const cases[] = {
        {"the first record of either name whose version holds the driver's",
         [&] {
             std::filesystem::remove_all(host_.at(dir));
             vib("a.xml", "mpt2sas", "19.00.00.00-1", "2019-01-01");
             vib("b.xml", "scsi-mpt2sas", "20.00.00.00-1", "2020-02-02");
             vib("c.xml", "mpt2sas", "20.00.00.00-2", "2021-03-03");
         },
         "mpt2sas", "2020-02-02"},
        {"an older driver's package", [&] { vib("d.xml", "scsi-mptsas", "20.00.00.00-9", "2018-04-04"); }, "mptsas",
         "2018-04-04"},
        {"no record: the date stays", [&] { std::filesystem::remove_all(host_.at(dir)); }, "mptsas", "2018-04-04"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        c.setup();
        kesta::set_text(hba(0)->Data.driverName, c.driver);
        get_sas_driver_date(getSasList()->pHead);
        EXPECT_STREQ(hba(0)->Data.driverDate, c.want);
    }
    // The software table's lock failing leaves every date as it was.
    vib("e.xml", "mptsas", "20.00.00.00", "2030-01-01");
    ASSERT_EQ(lock_swtbl_mutex(), 0);
    get_sas_driver_date(getSasList()->pHead);
    unlock_swtbl_mutex();
    EXPECT_STREQ(hba(0)->Data.driverDate, "2018-04-04");
}

TEST(SasPaths, AdapterLinesPathLinesAndPlacement)
{
    const char line[] = "vmhba1    mpt2sas     link-n/a    sas.500605b0000a1100    (0000:03:00.0) CV2308";
    const char older[] = "vmhba1    mpt2sas     link-n/a    sas.500605b0000a1100    (0000:14:00.0) CV2308";
    EXPECT_EQ(vqxscsi::adapter_uid(line, 3, 0, 0, true), "sas.500605b0000a");
    EXPECT_EQ(vqxscsi::adapter_uid(line, 3, 0, 1, true), "");
    EXPECT_EQ(vqxscsi::adapter_uid(older, 0x14, 0, 0, true), "sas.500605b0000a");
    EXPECT_EQ(vqxscsi::adapter_uid(older, 14, 0, 0, false), "sas.500605b0000a");  // decimal before ESXi 6
    EXPECT_EQ(vqxscsi::adapter_uid("vmhba1 mpt2sas sas.500605b0000a1100 0000:03:00.0", 3, 0, 0, true), "");
    EXPECT_EQ(vqxscsi::adapter_uid("vmhba1 mpt2sas fc.5006 (0000:03:00.0)", 3, 0, 0, true), "");

    struct Case {
        const char *line;
        bool path;
        const char *adapter, *target, *device;
    } const cases[] = {
        {"sas.500605b0000a1100-sas.5000c500566e18fd-naa.5000c500566e18ff", true, "sas.500605b0000a",
         "5000C500566E18FD", "naa.5000c500566e18ff"},
        {"   UID: sas.500605b0000a1100-sas.5000c500566e18fd-naa.5000c500566e18ff", true, "sas.500605b0000a",
         "5000C500566E18FD", "naa.5000c500566e18ff"},
        {"sas.500605b0000a1100-sas.5000c500566e18fd-mpx.vmhba1:C0:T0:L0", true, "sas.500605b0000a",
         "5000C500566E18FD", "mpx.vmhba1"},
        {"sas.500605b0000a1100-sas.5000c500566e18fd-naa.1 trailing words", true, "sas.500605b0000a",
         "5000C500566E18FD", "naa.1"},
        {"sas.500605b0000a1100-sas.5000c500566e18fd-../../dev/sda", true, "sas.500605b0000a", "5000C500566E18FD",
         ""},
        {"   Adapter Identifier: sas.500605b0000a1100", false, "", "", ""},
        {"sas.500605b0000a1100-sas.5000c500566e18fd", false, "", "", ""},
        {"sas.500605b0000a1100--", true, "sas.500605b0000a", "", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.line);
        vqxscsi::PathLine p;
        ASSERT_EQ(vqxscsi::parse_path_line(c.line, p), c.path);
        if (!c.path)
            continue;
        EXPECT_EQ(p.adapter, c.adapter);
        EXPECT_EQ(p.target, c.target);
        EXPECT_EQ(p.device, c.device);
    }

    const std::pair<const char *, int> placements[] = {
        {"Port 2E Box 1 Bay 4", 3}, {"Port 1I Box 1 Bay 1", 2}, {"Port 1I Bay 3", 2}, {"Index 1 Box 1 Bay 2", 1},
        {"Port ?? Device 2", 1},    {"Port 12", 1},             {"Port", 1},          {"Port 3X Bay 1", 1},
        {"", 1},
    };
    for (auto [location, placement] : placements)
        EXPECT_EQ(vqxscsi::placement_of(location), placement) << location;
}

TEST_F(SasModule, EachDriveIsMatchedOnlyAmongItsOwnHbasPaths)
{
    initialize_SasList();
    // Ahead of the rest, a path of the first HBA to the second HBA's
    // drive's address, naming another device.
    std::string paths = host_.read(kPathList);
    std::size_t block = paths.find("sas.500605b0000b2200-");
    std::string decoy = paths.substr(block, paths.find("\n\n", block) + 2 - block);
    decoy = std::regex_replace(decoy, std::regex("500605b0000b2200"), "500605b0000a1100");
    decoy = std::regex_replace(decoy, std::regex("naa\\.5000c500aabbcc00"), "naa.600508b1001c0009");
    const std::vector<vqxscsi::NumberedLine> lines = vqxscsi::sas_lines(decoy + paths);
    const VQX_SAS_PHYSICAL *second = drive(1, 1);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(vqxscsi::match_device(lines, "sas.500605b0000b", *second), "naa.5000c500aabbcc00");
    EXPECT_EQ(vqxscsi::match_device(lines, "sas.500605b0000a", *second), "naa.600508b1001c0009");
    // An HBA whose UID was never found names no drive.
    EXPECT_EQ(vqxscsi::match_device(lines, "", *second), "");
    // The SATA drive by its unit serial number (blanks after it dropped);
    // with another serial number, by nothing.
    VQX_SAS_PHYSICAL sata = *drive(0, 2);
    EXPECT_EQ(vqxscsi::match_device(lines, "sas.500605b0000a", sata),
              "t10.ATA_____KX1000NM________________________WX41A0012345");
    kesta::set_text(sata.SerialNumber, "WX41A0012346");
    EXPECT_EQ(vqxscsi::match_device(lines, "sas.500605b0000a", sata), "");

    // Within one refresh each device's serial number is read once, however
    // many drives look at it.
    vqxscsi::SerialCache serials;
    kesta::set_text(sata.SerialNumber, "WX41A0012345");
    ASSERT_NE(vqxscsi::match_device(lines, "sas.500605b0000a", sata, &serials), "");
    std::filesystem::remove_all(host_.at(kSataDisk));
    EXPECT_EQ(vqxscsi::match_device(lines, "sas.500605b0000a", sata, &serials),
              "t10.ATA_____KX1000NM________________________WX41A0012345");
    EXPECT_EQ(vqxscsi::match_device(lines, "sas.500605b0000a", sata), "");
}

// The two tables' loaders over the list. The HBA table's container is
// reached, as in the agent, through a cache listed under the HBA table's
// OID.
class SasTables : public SasModule {
protected:
    void SetUp() override
    {
        SasModule::SetUp();
        hbas_ = kesta::testing::table_container("vqxSasHbaTable");
        drives_ = kesta::testing::table_container("vqxSasPhyDrvTable");
        hba_cache_ = netsnmp_cache_create(120, nullptr, nullptr, vqxSasHbaTable_oid, OID_LENGTH(vqxSasHbaTable_oid));
        ASSERT_NE(hba_cache_, nullptr);
        hba_cache_->magic = hbas_.get();
        vqxHostMibHealthStatusArray[10] = 0;
        vqxHostMibStatusArray[5] = MibStatusEntry{};
    }
    void TearDown() override
    {
        netsnmp_cache_remove(hba_cache_);
        netsnmp_cache_free(hba_cache_);
        drives_.reset();
        hbas_.reset();
        SasModule::TearDown();
    }
    // Start-up with the collector's pair there, the HBA rows loaded.
    void start()
    {
        collect();
        initialize_SasList();
        ASSERT_EQ(netsnmp_arch_sashba_container_load(hbas_.get()), 0);
    }
    // A status check's drive load (a forced refresh first).
    int check()
    {
        forceRefreshSas = 1;
        return netsnmp_arch_sasphydrv_container_load(drives_.get());
    }
    // What the drive table's cache does when it empties the table.
    void expire()
    {
        CONTAINER_CLEAR(drives_.get(), [](void *row, void *) { std::free(row); }, nullptr);
        sas_first_run_from_boot = 1;
    }
    vqxSasPhyDrvTable_entry *row(oid h, oid d)
    {
        return static_cast<vqxSasPhyDrvTable_entry *>(kesta::find_row(drives_.get(), {h, d}));
    }
    // The status varbinds of the traps so far, "hba.drive=status".
    std::vector<std::string> trapped() const
    {
        std::vector<std::string> out;
        const std::regex status(R"(^\.1\.3\.6\.1\.4\.1\.232\.5\.5\.2\.1\.1\.5\.(\d+\.\d+)=INTEGER: (\d+)$)");
        for (const auto &t : traps_.traps())
            for (const std::string &vb : t) {
                std::smatch m;
                if (std::regex_match(vb, m, status))
                    out.push_back(m[1].str() + "=" + m[2].str());
            }
        return out;
    }

    kesta::testing::TrapCapture traps_;
    Container hbas_, drives_;
    netsnmp_cache *hba_cache_ = nullptr;
};

TEST_F(SasTables, RowsOfBothHbasAndTheirDrives)
{
    start();
    ASSERT_EQ(CONTAINER_SIZE(hbas_.get()), 2u);
    auto *h1 = static_cast<vqxSasHbaTable_entry *>(kesta::find_row(hbas_.get(), {1}));
    auto *h2 = static_cast<vqxSasHbaTable_entry *>(kesta::find_row(hbas_.get(), {2}));
    ASSERT_TRUE(h1 && h2);
    EXPECT_EQ(text(h1->vqxSasHbaHwLocation, h1->vqxSasHbaHwLocation_len), "Slot 3");
    EXPECT_EQ(h1->vqxSasHbaModel, 10);
    EXPECT_EQ(h1->vqxSasHbaStatus, 2);
    EXPECT_EQ(h1->vqxSasHbaCondition, 2);
    EXPECT_EQ(h1->vqxSasHbaOverallCondition, 2);
    EXPECT_EQ(text(h1->vqxSasHbaSerialNumber, h1->vqxSasHbaSerialNumber_len), "CVH11A0001");
    EXPECT_EQ(text(h1->vqxSasHbaFwVersion, h1->vqxSasHbaFwVersion_len), "11.0.0.0");
    EXPECT_EQ(text(h1->vqxSasHbaBiosVersion, h1->vqxSasHbaBiosVersion_len), "7.39.2.0");
    EXPECT_EQ(text(h1->vqxSasHbaPciLocation, h1->vqxSasHbaPciLocation_len), "0000:03:00.0");
    EXPECT_EQ(text(h2->vqxSasHbaHwLocation, h2->vqxSasHbaHwLocation_len), "Slot 0");
    EXPECT_EQ(text(h2->vqxSasHbaPciLocation, h2->vqxSasHbaPciLocation_len), "0000:0e:00.0");

    ASSERT_EQ(check(), 1);
    ASSERT_EQ(CONTAINER_SIZE(drives_.get()), 4u);
    struct Want {
        oid hba, index;
        const char *location;
        int placement, type;
        const char *os;
        unsigned temperature, threshold;
    } const want[] = {
        {1, 1, "Port 1I Box 1 Bay 1", 2, 2, kSasDisk, 36, 65},
        {1, 2, "Port 1I Box 1 Bay 2", 2, 3, kSataDisk, 31, 70},
        {1, 3, "Port 2E Box 1 Bay 4", 3, 2, kExternalDisk, 40, 0},  // the exceptions page's current value only
        {2, 1, "Port 1I Bay 3", 2, 2, kSecondHbaDisk, 38, 60},
    };
    for (const Want &w : want) {
        SCOPED_TRACE(w.location);
        const vqxSasPhyDrvTable_entry *r = row(w.hba, w.index);
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(text(r->vqxSasPhyDrvLocationString, r->vqxSasPhyDrvLocationString_len), w.location);
        EXPECT_EQ(r->vqxSasPhyDrvPlacement, w.placement);
        EXPECT_EQ(r->vqxSasPhyDrvType, w.type);
        EXPECT_EQ(text(r->vqxSasPhyDrvOsName, r->vqxSasPhyDrvOsName_len), w.os);
        EXPECT_EQ(r->vqxSasPhyDrvCurrTemperature, w.temperature);
        EXPECT_EQ(r->vqxSasPhyDrvTemperatureThreshold, w.threshold);
        EXPECT_EQ(r->vqxSasPhyDrvStatus, 2);
        EXPECT_EQ(r->vqxSasPhyDrvCondition, 2);
        EXPECT_EQ(r->OldStatus, 2);
    }
    const vqxSasPhyDrvTable_entry *d = row(1, 1);
    EXPECT_EQ(text(d->vqxSasPhyDrvModel, d->vqxSasPhyDrvModel_len), "ACME    DK0600SAS10K    ");
    EXPECT_EQ(text(d->vqxSasPhyDrvFWRev, d->vqxSasPhyDrvFWRev_len), "HPD4");
    EXPECT_EQ(text(d->vqxSasPhyDrvSerialNumber, d->vqxSasPhyDrvSerialNumber_len), "S0V3AB12");
    EXPECT_EQ(text(d->vqxSasPhyDrvSasAddress, d->vqxSasPhyDrvSasAddress_len), "5000C500566E18FD");
    EXPECT_EQ(d->vqxSasPhyDrvSize, 572325);
    EXPECT_EQ(d->vqxSasPhyDrvHotPlug, 2);
    EXPECT_EQ(d->vqxSasPhyDrvMemberLogDrv, 4);
    EXPECT_EQ(text(d->vqxSasPhyDrvSsBoxModel, d->vqxSasPhyDrvSsBoxModel_len), "QVC-8 SFF CAGE");
    EXPECT_EQ(text(d->vqxSasPhyDrvSsBoxSerialNumber, d->vqxSasPhyDrvSsBoxSerialNumber_len), "CAGE0E01");
    EXPECT_EQ(vqxHostMibHealthStatusArray[10], 2);
    EXPECT_EQ(vqxHostMibStatusArray[5].cond, 2);
    EXPECT_EQ(sas_first_run_from_boot, 0);
    EXPECT_TRUE(traps_.traps().empty());
}

TEST_F(SasTables, AStatusChangeRaisesOneTrapAcrossExpiries)
{
    start();
    ASSERT_EQ(check(), 1);
    edit_topology("  serial \"S0V3AB12\"\n", "  serial \"S0V3AB12\"\n  smart-sense 0x5d 0x10\n");
    ASSERT_EQ(check(), 1);
    ASSERT_EQ(traps_.traps().size(), 1u);
    const std::string col = ".1.3.6.1.4.1.232.5.5.2.1.1.";
    const std::vector<std::string> want = {
        ".1.3.6.1.2.1.1.3.0",
        ".1.3.6.1.6.3.1.1.4.1.0=OID: .1.3.6.1.4.1.232.0.5022",
        ".1.3.6.1.2.1.1.5.0",
        ".1.3.6.1.4.1.232.11.2.11.1.0=INTEGER: 12",
        ".1.3.6.1.4.1.232.5.5.1.1.1.2.1=STRING: \"Slot 3\"",
        col + "3.1.1=STRING: \"Port 1I Box 1 Bay 1\"",
        col + "1.1.1=INTEGER: 1",
        col + "2.1.1=INTEGER: 1",
        col + "5.1.1=INTEGER: 3",
        col + "16.1.1=INTEGER: 2",
        col + "4.1.1=STRING: \"ACME    DK0600SAS10K    \"",
        col + "7.1.1=STRING: \"HPD4\"",
        col + "10.1.1=STRING: \"S0V3AB12\"",
        col + "17.1.1=STRING: \"5000C500566E18FD\"",
        ".1.3.6.1.6.3.1.1.4.3.0=OID: .1.3.6.1.4.1.232",
    };
    EXPECT_EQ(traps_.compare(0, want), "");
    EXPECT_EQ(vqxHostMibHealthStatusArray[10], 3);
    EXPECT_EQ(vqxHostMibStatusArray[5].cond, 3);

    // Unchanged at the next load, and when the table is emptied and every
    // row comes back.
    ASSERT_EQ(check(), 1);
    expire();
    ASSERT_EQ(check(), 1);
    EXPECT_EQ(CONTAINER_SIZE(drives_.get()), 4u);
    EXPECT_EQ(row(1, 1)->OldStatus, 3);
    EXPECT_EQ(trapped(), (std::vector<std::string>{"1.1=3"}));
}

TEST_F(SasTables, DrivesThatComeAndGo)
{
    // At start-up a drive that is not OK raises its trap; the OK ones do not.
    edit_topology("  serial \"S0X1EF56\"\n", "  serial \"S0X1EF56\"\n  smart-sense 0x5d 0\n");
    start();
    ASSERT_EQ(check(), 1);
    EXPECT_EQ(trapped(), (std::vector<std::string>{"2.1=3"}));

    // A drive put in while the agent runs: one trap with its status.
    edit_topology("  slot 4 -> 5000c50000a1b2c3\n", "  slot 4 -> 5000c50000a1b2c3\n  slot 5 -> 5000c50000a1b2c5\n");
    std::string t = host_.read("/fixture/sas/topology");
    sim_.rewrite(t + "disk 5000c50000a1b2c5\n  vendor \"ACME\"\n  product \"DK0900SAS15K\"\n  serial \"S0W9CD99\"\n");
    ASSERT_EQ(check(), 1);
    EXPECT_EQ(trapped(), (std::vector<std::string>{"2.1=3", "1.4=2"}));
    EXPECT_EQ(text(row(1, 4)->vqxSasPhyDrvLocationString, row(1, 4)->vqxSasPhyDrvLocationString_len),
              "Port 2E Box 1 Bay 5");
    EXPECT_EQ(row(1, 4)->vqxSasPhyDrvCurrTemperature, 0u);  // no device path: nothing read

    // A drive taken out shows 6 for one load, then its row is left alone
    // and does not come back once the table is emptied.
    edit_topology("  slot 4 -> 5000c50000a1b2c3\n", "");
    ASSERT_EQ(check(), 1);
    EXPECT_EQ(row(1, 3)->vqxSasPhyDrvStatus, 6);
    EXPECT_EQ(row(1, 3)->vqxSasPhyDrvCondition, 4);
    EXPECT_EQ(vqxHostMibHealthStatusArray[10], 4);
    // Its trap's flags carry the condition (failed), not the status 6.
    ASSERT_EQ(traps_.traps().size(), 3u);
    EXPECT_EQ(traps_.value(2, ".1.3.6.1.4.1.232.11.2.11.1.0"), "INTEGER: 16");
    ASSERT_EQ(check(), 1);
    EXPECT_EQ(row(1, 3)->vqxSasPhyDrvStatus, 6);
    expire();
    ASSERT_EQ(check(), 1);
    EXPECT_EQ(row(1, 3), nullptr);
    EXPECT_EQ(CONTAINER_SIZE(drives_.get()), 4u);
    EXPECT_EQ(vqxHostMibHealthStatusArray[10], 3);
    EXPECT_EQ(trapped(), (std::vector<std::string>{"2.1=3", "1.4=2", "1.3=6"}));
}

TEST_F(SasTables, TemperatureSources)
{
    start();
    struct Case {
        const char *what;
        const char *node;
        const char *file;     // replaced reply of the node
        const char *content;  // null: the node is removed
        oid hba, index;
        unsigned temperature, threshold;
    } const cases[] = {
        {"a SATA drive whose page cannot be read: no other source", kSataDisk,
         "/85090e00000001000400050000002f00", "fail EIO", 1, 2, 0, 0},
        {"a SAS drive's temperature page first", kExternalDisk, "/4d004d00000000001000",
         "data 0d 00 00 0c\ndata 00 00 03 02 00 2a\ndata 00 01 03 02 00 46\n", 1, 3, 42, 70},
        {"a device node that does not open", kSasDisk, "", nullptr, 1, 1, 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        if (c.content == nullptr)
            std::filesystem::remove_all(host_.at(c.node));
        else
            host_.write(std::string(c.node) + c.file, c.content);
        ASSERT_EQ(check(), 1);
        const vqxSasPhyDrvTable_entry *r = row(c.hba, c.index);
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(r->vqxSasPhyDrvCurrTemperature, c.temperature);
        EXPECT_EQ(r->vqxSasPhyDrvTemperatureThreshold, c.threshold);
    }
}

TEST_F(SasTables, WithoutHostsOrHbaRows)
{
    // No HBA rows yet: no drive row, the health is 2.
    collect();
    initialize_SasList();
    ASSERT_EQ(check(), 1);
    EXPECT_EQ(CONTAINER_SIZE(drives_.get()), 0u);
    EXPECT_EQ(vqxHostMibHealthStatusArray[10], 2);

    // No HBA table at all: nothing is done, the health stays.
    netsnmp_cache_remove(hba_cache_);
    vqxHostMibHealthStatusArray[10] = 7;
    EXPECT_EQ(check(), 0);
    EXPECT_EQ(vqxHostMibHealthStatusArray[10], 7);
    netsnmp_cache_free(hba_cache_);
    hba_cache_ = netsnmp_cache_create(120, nullptr, nullptr, vqxSasHbaTable_oid, OID_LENGTH(vqxSasHbaTable_oid));
    hba_cache_->magic = hbas_.get();

    // No SAS host among the PCI functions: the HBA table stays empty.
    vqxscsi::reset_sas_state();
    PCI_deInit();
    initialize_SasList();
    EXPECT_EQ(NumSasHost, 0);
    EXPECT_EQ(getSasList()->pHead, nullptr);
    EXPECT_EQ(netsnmp_arch_sashba_container_load(hbas_.get()), -1);
    EXPECT_EQ(CONTAINER_SIZE(hbas_.get()), 0u);
    PCIinit();
}

}  // namespace
