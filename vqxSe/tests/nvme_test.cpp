// The NVMe disk table's scan and loader over the kernel management
// interface's stand-in: adapters answered from fixture files, found in a
// PCI listing and SMBIOS records the test states; rows, conditions, wear,
// locations and the traps 1015 to 1018.
#include "nvme_vmware.h"

#include "fixture_host.h"
#include "kesta_smbios.h"
#include "mibtable.h"
#include "pci_listing.h"
#include "pci_vmware.h"
#include "smbiosgen.h"
#include "table_rows.h"
#include "trap_capture.h"
#include "vmkmgmt_standin.h"
#include "vqxSe.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {

using kesta::testing::FixtureHost;
using kesta::testing::PciRecord;

// Slot 2 holds the adapter at bus 0x21; its device-correlation record
// names the location.
constexpr char kSmbios[] = R"smbios(
record 9 0x0902
  str "PCI-E Slot 2"
  u8 0xAA
  u8 0x0B
  u8 4
  u8 4
  u16 2
  u8 0x04
  u8 0x01
  u16 0
  u8 0x21
  u8 0x00
record 203 0xCB05
  u16 0x0902
  u16 0xFFFF
  u16 0x1DED
  u16 0x0A01
  u16 0x1DED
  u16 0x0A11
  u8 0x01
  u8 0x08
  u16 0xFFFE
  u16 0x0001
  u8 0x01
  u8 0x02
  u8 1
  u8 0
  u8 0
  u8 0
  str "PciRoot(0x0)/Pci(0x3,0x0)/Pci(0x0,0x0)"
  str "NVMe.Slot.2.1"
  str "Slot 2 : VK1600 NVMe SSD"
  str "PCI-E Slot 2"
  u16 0x0902
record 127 0x7F00
)smbios";

// The adapters' functions: vmhba1 in bay 5 ("bdf"), vmhba12 (whose name
// begins with vmhba1) without a description, vmhba3 in slot 2, vmhba7 in a
// drive box. vmhba9 has no function.
std::string listing()
{
    auto nvme = [](int bus, const char *vmk, const char *descr) {
        PciRecord r{bus, 0, 0, 0x1DED, 0x0A01, 0x1DED, 0x0A11, 0x0108};
        r.vmkName = vmk;
        r.slotDescr = descr;
        return kesta::testing::pci_record(r);
    };
    return nvme(0x20, "vmhba1", "bdf 5:0.0") + nvme(0x21, "vmhba3", "PCI-E Slot 2") + nvme(0x22, "vmhba12", "") +
           nvme(0x23, "vmhba7", "NVMe Drive Box 1:3.0");
}

using Conf = std::map<std::string, std::string>;

struct Nvme : ::testing::Test {
    FixtureHost host{""};
    kesta::testing::TrapCapture traps;
    kesta::testing::Container rows = kesta::testing::table_container("vqxSePcieDiskTable");

    void SetUp() override
    {
        std::vector<std::uint8_t> img;
        std::string error;
        ASSERT_TRUE(kesta::smbiosgen::generate(kSmbios, img, error)) << error;
        host.write(kesta::smbios::kDevicePath, std::string(img.begin(), img.end()));
        ASSERT_EQ(SmBiosInit(), 0);
        host.write("/opt/kesta/pcilist.txt", listing());
        PCIinit();
        netsnmp_arch_pci_init();
        nvme_init();
        global("adapters = vmhba1 vmhba3 vmhba12 vmhba7 vmhba9\nvmhba7.status = 2\n");
        for (const char *a : {"vmhba1", "vmhba3", "vmhba12", "vmhba9"})
            adapter(a, {});
        timeToRefreshNVMe = 0;
        forceRefreshNVMe = 0;
        vqxSePcieDiskCondition = 2;
    }
    void TearDown() override
    {
        nvme_deinit();
        netsnmp_arch_pci_deinit();
        PCI_deInit();
        SmBiosDeinit();
    }
    void global(const std::string &text) { host.write("/fixture/vmkmgmt/nvmeMgmt.conf", text); }
    // An adapter's fixture: a healthy disk at 40 C under a 70 C threshold,
    // with `changes` over it.
    void adapter(const std::string &name, const Conf &changes)
    {
        Conf c = {{"kind", "nvmeAdapter"},       {"serial", "SN" + name},  {"model", "VK1600 NVMe SSD"},
                  {"firmware", "F1"},            {"nsze", "4194304"},     {"critical_warning", "0"},
                  {"temperature", "313"},        {"percent_used", "10"},  {"power_on_hours", "1000"},
                  {"threshold", "343"}};
        for (const auto &[k, v] : changes)
            c[k] = v;
        std::string text;
        for (const auto &[k, v] : c)
            if (!v.empty())
                text += k + " = " + v + "\n";
        host.write("/fixture/vmkmgmt/nvmeMgmt-" + name + ".conf", text);
    }
    int load()
    {
        forceRefreshNVMe = 1;
        return netsnmp_arch_pcie_disk_container_load(rows.get());
    }
    vqxSePcieDisk_entry *row(oid bus)
    {
        return static_cast<vqxSePcieDisk_entry *>(kesta::find_row(rows.get(), {bus, 0, 0}));
    }
};

std::string text(const char *buf, std::size_t len) { return std::string(buf, len); }

TEST_F(Nvme, RowsOfTheAdaptersByTheirPciAddress)
{
    adapter("vmhba1", {{"serial", "AB12CD34EF56GH78IJ90"}, {"model", "VK1600 NVMe SSD"}, {"firmware", "VK02"},
                       {"nsze", "3125627568"}, {"temperature", "311"}, {"percent_used", "3"},
                       {"power_on_hours", "8760"}});
    adapter("vmhba12", {{"serial", "KX-77 spare"}, {"model", "KX3200"}});
    ASSERT_EQ(load(), 0);
    struct Want {
        oid bus;
        const char *os, *model, *fw, *serial, *loc;
        int capacity, condition, temp, threshold, wear, hours, used;
    } want[] = {
        // NSZE >> 11, kelvin - 273, the model's first word, the serial of 20
        // letters and digits whole, the firmware with its padding.
        {0x20, "vmhba1", "VK1600", "VK02    ", "AB12CD34EF56GH78IJ90", "Bay 4e", 1526185, 2, 38, 70, 2, 8760, 3},
        {0x21, "vmhba3", "VK1600", "F1      ", "SNvmhba3", "PCI-E Slot 2", 2048, 2, 40, 70, 2, 1000, 10},
        // Not taken for vmhba1 though its name begins with it; no slot
        // description: bay 0. The serial ends at its first dash.
        {0x22, "vmhba12", "KX3200", "F1      ", "KX", "Bay 0e", 2048, 2, 40, 70, 2, 1000, 10},
        // No fixture: it cannot be opened, and keeps its address, its name
        // and the condition of its adapter state (2, not good).
        {0x23, "vmhba7", "", "", "", "Bay 2e", 0, 3, 0, 0, 0, 0, 0},
    };
    EXPECT_EQ(CONTAINER_SIZE(rows.get()), std::size(want));  // vmhba9 has no address: no row
    for (const Want &w : want) {
        SCOPED_TRACE(w.os);
        vqxSePcieDisk_entry *r = row(w.bus);
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(text(r->vqxSePCIeDiskOsName, r->vqxSePCIeDiskOsName_len), w.os);
        EXPECT_EQ(text(r->vqxSePCIeDiskModel, r->vqxSePCIeDiskModel_len), w.model);
        EXPECT_EQ(text(r->vqxSePCIeDiskFwRev, r->vqxSePCIeDiskFwRev_len), w.fw);
        EXPECT_EQ(text(r->vqxSePCIeDiskSerialNumber, r->vqxSePCIeDiskSerialNumber_len), w.serial);
        EXPECT_EQ(text(r->vqxSePCIeDiskHwLocation, r->vqxSePCIeDiskHwLocation_len), w.loc);
        EXPECT_EQ(r->vqxSePCIeDiskCapacity, w.capacity);
        EXPECT_EQ(r->vqxSePCIeDiskCondition, w.condition);
        EXPECT_EQ(r->vqxSePCIeDiskCurrentTemperature, w.temp);
        EXPECT_EQ(r->vqxSePCIeDiskThresholdTemperature, w.threshold);
        EXPECT_EQ(r->vqxSePCIeDiskWearStatus, w.wear);
        EXPECT_EQ(r->vqxSePCIeDiskPowerOnHours, w.hours);
        EXPECT_EQ(r->vqxSePCIeDiskPercntEndrnceUsed, w.used);
    }
    EXPECT_EQ(row(0), nullptr);
    // vmhba7's condition 3 is not a reading: the highest of the opened ones.
    EXPECT_EQ(vqxSePcieDiskCondition, 2);
    // Its first row differs from the start values in its condition only.
    EXPECT_EQ(traps.numbers(), std::vector<int>{1017});
}

TEST_F(Nvme, TemperatureAgainstItsThreshold)
{
    struct Step {
        int celsius;
        int condition;
        std::vector<int> traps;
    } steps[] = {
        {69, 2, {}},
        {71, 3, {1017, 1015}},
        {70, 2, {1017, 1016}},  // at the threshold is not over it
        {70, 2, {}},
        {72, 3, {1017}},  // from exactly the threshold: not a rise from below it
        {60, 2, {1017, 1016}},
    };
    global("adapters = vmhba1\n");
    for (const Step &s : steps) {
        SCOPED_TRACE(s.celsius);
        traps.clear();
        adapter("vmhba1", {{"temperature", std::to_string(s.celsius + 273)}});
        ASSERT_EQ(load(), 0);
        EXPECT_EQ(row(0x20)->vqxSePCIeDiskCurrentTemperature, s.celsius);
        EXPECT_EQ(row(0x20)->vqxSePCIeDiskCondition, s.condition);
        EXPECT_EQ(vqxSePcieDiskCondition, s.condition);
        EXPECT_EQ(traps.numbers(), s.traps);
    }
}

TEST_F(Nvme, TheTrapNamesTheDiskByItsLocationAndAddress)
{
    global("adapters = vmhba1\n");
    adapter("vmhba1", {{"temperature", "344"}});
    ASSERT_EQ(load(), 0);
    ASSERT_EQ(traps.numbers(), (std::vector<int>{1017, 1015}));
    const std::string col = ".1.3.6.1.4.1.232.1.2.23.1.1.";
    for (std::size_t k : {0, 1}) {
        EXPECT_EQ(traps.compare(k, {".1.3.6.1.2.1.1.3.0",
                                    ".1.3.6.1.6.3.1.1.4.1.0=OID: .1.3.6.1.4.1.232.0." +
                                        std::string(k == 0 ? "1017" : "1015"),
                                    ".1.3.6.1.2.1.1.5.0", ".1.3.6.1.4.1.232.11.2.11.1.0=INTEGER: 12",
                                    col + "11.32.0.0=STRING: \"Bay 4e\"", col + "1.32.0.0=INTEGER: 32",
                                    col + "2.32.0.0=INTEGER: 0", col + "3.32.0.0=INTEGER: 0",
                                    col + "8.32.0.0=INTEGER: 3", ".1.3.6.1.6.3.1.1.4.3.0=OID: .1.3.6.1.4.1.232"}),
                  "");
    }
    // Only the four numbers are NVMe traps.
    vqxSePcieDisk_entry *r = row(0x20);
    traps.clear();
    for (int id : {1014, 1019, 0})
        SendNVMeTrap(id, r);
    SendNVMeTrap(1016, nullptr);
    EXPECT_TRUE(traps.traps().empty());
}

TEST_F(Nvme, WearFromThePercentageUsed)
{
    struct Step {
        int used;
        int wear, condition;
        std::vector<int> traps;
    } steps[] = {
        {94, 2, 2, {}},
        {95, 4, 2, {1018}},
        {97, 4, 2, {}},
        {98, 5, 2, {1018}},
        {100, 6, 3, {1017, 1018}},
        {255, 6, 3, {}},
    };
    ASSERT_EQ(load(), 0);
    for (const Step &s : steps) {
        SCOPED_TRACE(s.used);
        traps.clear();
        adapter("vmhba3", {{"percent_used", std::to_string(s.used)}});
        ASSERT_EQ(load(), 0);
        EXPECT_EQ(row(0x21)->vqxSePCIeDiskWearStatus, s.wear);
        EXPECT_EQ(row(0x21)->vqxSePCIeDiskCondition, s.condition);
        EXPECT_EQ(traps.numbers(), s.traps);
    }
}

TEST_F(Nvme, WhatTheDriveReportsOrCannotReport)
{
    struct Case {
        const char *name;
        Conf changes;
        int condition;
        std::vector<int> traps;
        int threshold, temp, capacity;
        const char *model;
    } cases[] = {
        {"critical warning", {{"critical_warning", "4"}}, 3, {1017}, 70, 40, 2048, "VK1600"},
        // No threshold is no over-temperature: not 0 degrees, which every
        // disk is above.
        {"threshold unreadable", {{"fail.get_features", "2"}, {"temperature", "344"}}, 2, {}, 0, 71, 2048, "VK1600"},
        {"no threshold at all", {{"threshold", ""}}, 2, {}, 0, 40, 2048, "VK1600"},
        {"controller data unreadable", {{"fail.identify_controller", "2"}}, 2, {}, 70, 40, 0, ""},
        {"namespace unreadable", {{"fail.identify_namespace", "11"}}, 2, {}, 70, 40, 0, "VK1600"},
        {"health log unreadable", {{"fail.get_log_page", "2"}, {"percent_used", "100"}}, 2, {}, 70, 0, 2048, "VK1600"},
        {"every command refused", {{"fail.17", "0x0BAD0001"}}, 2, {}, 0, 0, 0, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        host.write("/fixture/vmkmgmt/nvmeMgmt.conf", "adapters = vmhba3\n");
        adapter("vmhba3", c.changes);
        CONTAINER_CLEAR(rows.get(), [](void *r, void *) { std::free(r); }, nullptr);
        traps.clear();
        ASSERT_EQ(load(), 0);
        vqxSePcieDisk_entry *r = row(0x21);
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(r->vqxSePCIeDiskCondition, c.condition);
        EXPECT_EQ(vqxSePcieDiskCondition, c.condition);
        EXPECT_EQ(traps.numbers(), c.traps);
        EXPECT_EQ(r->vqxSePCIeDiskThresholdTemperature, c.threshold);
        EXPECT_EQ(r->vqxSePCIeDiskCurrentTemperature, c.temp);
        EXPECT_EQ(r->vqxSePCIeDiskCapacity, c.capacity);
        EXPECT_EQ(r->vqxSePCIeDiskWearStatus, 2);
        EXPECT_EQ(text(r->vqxSePCIeDiskModel, r->vqxSePCIeDiskModel_len), c.model);
    }
}

TEST_F(Nvme, AFailedAdapterListChangesNothing)
{
    adapter("vmhba1", {{"temperature", "344"}});
    ASSERT_EQ(load(), 0);
    ASSERT_EQ(vqxSePcieDiskCondition, 3);
    const std::size_t before = CONTAINER_SIZE(rows.get());
    traps.clear();
    adapter("vmhba1", {});
    for (const char *broken : {"adapters = vmhba1\nfail.16 = 0x0BAD0002\n", "fail.init = 0x0BAD1001\n"}) {
        global(broken);
        EXPECT_EQ(load(), -1) << broken;
        EXPECT_EQ(CONTAINER_SIZE(rows.get()), before);
        EXPECT_EQ(row(0x20)->vqxSePCIeDiskCurrentTemperature, 71);
        EXPECT_EQ(vqxSePcieDiskCondition, 3);
    }
    ::unlink(host.at("/fixture/vmkmgmt/nvmeMgmt.conf").c_str());
    EXPECT_EQ(load(), -1);  // no driver at all
    EXPECT_TRUE(traps.traps().empty());
    // Back: an empty list is a good scan.
    global("adapters =\n");
    EXPECT_EQ(load(), 0);
    EXPECT_EQ(vqxSePcieDiskCondition, 2);
    EXPECT_EQ(CONTAINER_SIZE(rows.get()), before);  // rows stay
}

TEST_F(Nvme, TheLoaderReadsTheDisksAtMostEvery120SecondsUnlessForced)
{
    ASSERT_EQ(load(), 0);
    adapter("vmhba1", {{"temperature", "300"}});
    EXPECT_EQ(netsnmp_arch_pcie_disk_container_load(rows.get()), 0);
    EXPECT_EQ(row(0x20)->vqxSePCIeDiskCurrentTemperature, 40);
    timeToRefreshNVMe = 0;
    EXPECT_EQ(netsnmp_arch_pcie_disk_container_load(rows.get()), 0);
    EXPECT_EQ(row(0x20)->vqxSePCIeDiskCurrentTemperature, 27);
    EXPECT_EQ(forceRefreshNVMe, 0);
}

TEST_F(Nvme, ADriverListingMoreThan64AdaptersIsCutTo64)
{
    const auto builtin = [] {
        for (const auto &b : vmkmgmt_standin::builtin_handlers())
            if (std::string(b.kind) == "nvmeMgmt" && b.callbackId == 16)
                return b.handler;
        return static_cast<int (*)(vmkmgmt_standin::Invocation &)>(nullptr);
    }();
    ASSERT_NE(builtin, nullptr);
    vmkmgmt_standin::add_handler("nvmeMgmt", 16, [](vmkmgmt_standin::Invocation &inv) {
        const std::uint32_t count = 1000;
        std::memcpy(inv.params[0].data, &count, 4);
        auto *a = static_cast<nvmeAdapterInfo *>(inv.params[1].data);
        for (int i = 0; i < NVME_MAX_ADAPTERS; ++i) {
            std::memset(a[i].name, 'x', sizeof a[i].name);  // no terminator
            std::snprintf(a[i].signature, sizeof a[i].signature, "none%d", i);
            a[i].status = 1;
        }
        return 0;
    });
    nvme_disk_table *list = nullptr;
    EXPECT_EQ(get_nvme_disks(&list), NVME_MAX_ADAPTERS);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(std::string(list[63].devname), std::string(32, 'x'));
    EXPECT_EQ(list[63].has_address, 0);
    vmkmgmt_standin::add_handler("nvmeMgmt", 16, builtin);
    EXPECT_EQ(get_nvme_disks(&list), 5);
}

TEST(NvmeText, GetStrEndsAtTheFirstCharacterNotALetterOrDigit)
{
    struct Case {
        const char *in;
        int len;
        const char *out;
    } cases[] = {
        {"VK1600 NVMe SSD", 256, "VK1600"}, {"AB12-CD", 20, "AB12"}, {"ABCDEFGH", 4, "ABCDEFGH"},
        {"  lead", 10, ""},                 {"", 5, ""},              {"ok\xC3\xA9", 8, "ok"},
    };
    for (const Case &c : cases) {
        char buf[64] = {};
        std::strcpy(buf, c.in);
        getStr(buf, c.len);
        EXPECT_STREQ(buf, c.out) << c.in;
    }
}

}  // namespace
