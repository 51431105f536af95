// The FC module on the default host: its two adapters behind the stand-in
// vendor library named in hba.conf (a two-port adapter, a one-port adapter
// in loopback), their PCI functions in the host's listing, and the
// collector's FC adapter listing; the rows, the boot-state rule, the link
// cross-check, trap 16028, the delayed library load, the driver dates.
#include "fca_vmware.h"

#include "FcHbaApi.h"
#include "fixture_host.h"
#include "kesta_clock.h"
#include "kesta_dc.h"
#include "kesta_snmp.h"
#include "mib_status.h"
#include "mibtable.h"
#include "pci.h"
#include "pci_listing.h"
#include "registered_tables.h"
#include "table_rows.h"
#include "trap_capture.h"
#include "utils.h"
#include "vqxFca.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using kesta::testing::FixtureHost;
using kesta::testing::pci_record;
using kesta::testing::Container;
using kesta::testing::TrapCapture;

constexpr char kLibrary[] = "/opt/qv/qv-fc/lib/libqvfc.so";
constexpr char kAnswers[] = "/fixture/hbaapi/libqvfc.conf";

struct Fca : ::testing::Test {
    FixtureHost host{"default"};
    Container rows;
    std::unique_ptr<TrapCapture> capture;

    void SetUp() override
    {
        ::setenv("MIBS", "", 1);
        rows = kesta::testing::table_container("vqxFcaHostCntlrTable");
        ASSERT_TRUE(rows);
        std::filesystem::create_directories(std::filesystem::path(host.at(kLibrary)).parent_path());
        std::filesystem::copy_file(std::string(KESTA_BINARY_DIR) + "/lib/libqvfc.so", host.at(kLibrary));
        ::chmod(host.at(kLibrary).c_str(), 0755);
        ::chmod(host.at("/opt/qv/qv-fc/qv-hba.conf").c_str(), 0644);
        // The adapters' PCI functions: the two-port adapter in slot 2, the
        // other in slot 5.
        std::string list = host.read("/fixture/cmd/localcli/hardware_pci_list.out");
        list += pci_record({0xd8, 0, 0, 0x1077, 0x2031, 0x103C, 0x1957, 0x0c04, 2});
        list += pci_record({0xd8, 0, 1, 0x1077, 0x2031, 0x103C, 0x1957, 0x0c04, 2});
        list += pci_record({0x87, 1, 0, 0x19a2, 0x0714, 0x103C, 0x7A31, 0x0c04, 5});
        host.answer("localcli", "hardware_pci_list", list);
        PCIinit();
        init_sw_installed_table();
        capture = std::make_unique<TrapCapture>();
        libDelay = 0;
        timeToUpdateFCDriverDate = 0;
        links("link-up", "link-down");
    }
    void TearDown() override
    {
        capture.reset();
        vqxFca_deinit();
        deinit_sw_installed_table();
        PCI_deInit();
        libDelay = 0;
    }
    // The collector's FC listing with the link states of vmhba2 and vmhba3.
    void links(const std::string &vmhba2, const std::string &vmhba3)
    {
        host.write(fcFile,
                   "vmhba2    qlnativefc  " + vmhba2 + "  fc.20000024ff7a1b2c:21000024ff7a1b2c  (0000:d8:00.0) X\n"
                   "vmhba3    qlnativefc  " + vmhba3 + "  fc.20000024ff7a1b2c:21000024ff7a1b2d  (0000:d8:00.1) X\n");
        host.write(FCdone, "");
    }
    void answers(const std::string &from, const std::string &to)
    {
        std::string a = host.read(kAnswers);
        std::size_t p = a.find(from);
        ASSERT_NE(p, std::string::npos) << from;
        a.replace(p, from.size(), to);
        host.write(kAnswers, a);
    }
    int load() { return netsnmp_arch_fcahc_container_load(rows.get()); }
    vqxFcaHostCntlrTable_entry &row(oid index)
    {
        auto *r = static_cast<vqxFcaHostCntlrTable_entry *>(kesta::find_row(rows.get(), {index}));
        if (r == nullptr)
            throw std::runtime_error("no row " + std::to_string(index));
        return *r;
    }
    const std::vector<std::vector<std::string>> &traps() const { return capture->traps(); }
    std::pair<int, int> status(oid index) { return {row(index).vqxFcaHostCntlrStatus, row(index).vqxFcaHostCntlrCondition}; }
};

std::string text(const char *buf, std::size_t len) { return std::string(buf, len); }

TEST_F(Fca, RowsOfTwoAdaptersOneWithTwoPorts)
{
    ASSERT_EQ(vqxFca_init(), 0);
    EXPECT_EQ(NumAdapters, 2);
    ASSERT_EQ(NumFcaEntries, 3);
    ASSERT_EQ(load(), 0);
    ASSERT_EQ(CONTAINER_SIZE(rows.get()), 3u);

    struct Want {
        oid index;
        int slot, model, status, condition;
        const char *wwn, *serial, *location, *wwpn, *firmware, *rom, *pci;
    } want[] = {
        {1, 2, 80, 2, 2, "20000024ff7a1b2c", "KFC7300A1Z", "Slot 2", "21000024ff7a1b2c", "8.08.204", "3.43",
         "0000:d8:00.0"},
        // Online in the library, its link down in the host's listing, at the
        // first load: unknown until it has been online.
        {2, 2, 80, 1, 1, "20000024ff7a1b2c", "KFC7300A1Z", "Slot 2", "21000024ff7a1b2d", "8.08.204", "3.43",
         "0000:d8:00.0"},
        // Loopback.
        {3, 5, 18, 0, 4, "500143802a6b7c00", "KFC7400B2Y", "Slot 5", "500143802a6b7c01", "11.4.204.20",
         "11.4.2.1", "0000:87:01.0"},
    };
    for (const Want &w : want) {
        const vqxFcaHostCntlrTable_entry &r = row(w.index);
        SCOPED_TRACE(w.index);
        EXPECT_EQ(r.vqxFcaHostCntlrIndex, w.index);
        EXPECT_EQ(r.vqxFcaHostCntlrSlot, w.slot);
        EXPECT_EQ(r.vqxFcaHostCntlrModel, w.model);
        EXPECT_EQ(r.vqxFcaHostCntlrStatus, w.status);
        EXPECT_EQ(r.vqxFcaHostCntlrCondition, w.condition);
        EXPECT_EQ(r.vqxFcaHostCntlrOverallCondition, w.condition);
        EXPECT_EQ(text(r.vqxFcaHostCntlrWorldWideName, r.vqxFcaHostCntlrWorldWideName_len), w.wwn);
        EXPECT_EQ(r.vqxFcaHostCntlrStorBoxList_len, 0u);
        EXPECT_EQ(r.vqxFcaHostCntlrTapeCntlrList_len, 0u);
        EXPECT_EQ(text(r.vqxFcaHostCntlrSerialNumber, r.vqxFcaHostCntlrSerialNumber_len), w.serial);
        EXPECT_EQ(text(r.vqxFcaHostCntlrHwLocation, r.vqxFcaHostCntlrHwLocation_len), w.location);
        EXPECT_EQ(text(r.vqxFcaHostCntlrWorldWidePortName, r.vqxFcaHostCntlrWorldWidePortName_len), w.wwpn);
        EXPECT_EQ(text(r.vqxFcaHostCntlrFirmwareVersion, r.vqxFcaHostCntlrFirmwareVersion_len), w.firmware);
        EXPECT_EQ(text(r.vqxFcaHostCntlrOptionRomVersion, r.vqxFcaHostCntlrOptionRomVersion_len), w.rom);
        EXPECT_EQ(text(r.vqxFcaHostCntlrPciLocation, r.vqxFcaHostCntlrPciLocation_len), w.pci);
    }
    EXPECT_EQ(vqxHostMibHealthStatusArray[13], 4);
    EXPECT_EQ(vqxHostMibStatusArray[16].cond, 4);
    EXPECT_FALSE(host.exists(FCdone));
    EXPECT_TRUE(traps().empty());

    // The adapter table other modules read.
    int count = 0;
    ASSERT_EQ(lock_fca_mutex(), 0);
    const FCHBA_ADAPTER *t = getFcaTable(&count);
    ASSERT_EQ(count, 3);
    EXPECT_STREQ(t[0].driverName, "qlnativefc");
    EXPECT_STREQ(t[1].driverVersion, "2.1.73.0");
    EXPECT_STREQ(t[1].driverDate, "2017-07-08T09:10:11.12");  // its package is "scsi-qlnativefc"
    EXPECT_STREQ(t[0].modelDescription, "QV 16Gb 2-port Fibre Channel Host Bus Adapter");
    EXPECT_EQ(t[1].port.portNumber, 1u);
    EXPECT_EQ(t[1].domainID, 0);  // 255 from the vendor
    EXPECT_STREQ(t[2].driverName, "qvfcd");
    EXPECT_STREQ(t[2].driverDate, "");
    EXPECT_STREQ(t[2].modelDescription, "Generic FCHBA Model");
    EXPECT_EQ(unlock_fca_mutex(), 0);

    // The sizing pass, then the load: one adapter open at a time, each
    // closed after its last port, its PCI identity read once.
    EXPECT_EQ(host.read("/fixture/hbaapi/libqvfc.calls"),
              "load\nopen qvfc-0 256\nattributes 256\nclose 256\nopen qvfc-1 257\nattributes 257\nclose 257\n"
              "open qvfc-0 256\nattributes 256\nextra 256\nport 256 0\nstats 256 0\nport 256 1\nstats 256 1\n"
              "close 256\nopen qvfc-1 257\nattributes 257\nextra 257\nport 257 0\nstats 257 0\nclose 257\n");
}

TEST_F(Fca, StatusChangesSendTheTrapOnce)
{
    ASSERT_EQ(vqxFca_init(), 0);
    ASSERT_EQ(load(), 0);
    EXPECT_EQ(status(2), std::make_pair(1, 1));
    // Nothing new: the port that was down at the first load stays unknown.
    ASSERT_EQ(load(), 0);
    EXPECT_EQ(status(2), std::make_pair(1, 1));
    EXPECT_TRUE(traps().empty());

    links("link-up", "link-up");
    ASSERT_EQ(load(), 0);
    EXPECT_EQ(status(2), std::make_pair(2, 2));
    ASSERT_EQ(traps().size(), 1u);
    EXPECT_EQ(capture->value(0, ".1.3.6.1.4.1.232.11.2.11.1.0"), "INTEGER: 8");

    // Once online, a lost link is down.
    links("link-up", "link-down");
    ASSERT_EQ(load(), 0);
    EXPECT_EQ(status(2), std::make_pair(7, 3));
    EXPECT_EQ(vqxHostMibHealthStatusArray[13], 4);  // the loopback port is worse
    ASSERT_EQ(traps().size(), 2u);
    const std::string col = ".1.3.6.1.4.1.232.16.2.7.1.1.";
    const std::vector<std::string> want = {
        ".1.3.6.1.2.1.1.3.0",
        ".1.3.6.1.6.3.1.1.4.1.0=OID: .1.3.6.1.4.1.232.0.16028",
        ".1.3.6.1.2.1.1.5.0=STRING: \"esx-fixture01.example.com\"",
        ".1.3.6.1.4.1.232.11.2.11.1.0=INTEGER: 12",
        col + "11.2=STRING: \"Slot 2\"",
        col + "1.2=INTEGER: 2",
        col + "4.2=INTEGER: 7",
        col + "3.2=INTEGER: 80",
        col + "10.2=STRING: \"KFC7300A1Z\"",
        col + "6.2=STRING: \"20000024ff7a1b2c\"",
        col + "12.2=STRING: \"21000024ff7a1b2d\"",
        ".1.3.6.1.6.3.1.1.4.3.0=OID: .1.3.6.1.4.1.232",
    };
    EXPECT_EQ(capture->compare(1, want), "");

    // Loads without a fresh listing check against the last one: no swing
    // back to the library's view, no trap.
    ASSERT_FALSE(host.exists(FCdone));
    ASSERT_EQ(load(), 0);
    ASSERT_EQ(load(), 0);
    EXPECT_EQ(status(2), std::make_pair(7, 3));
    EXPECT_EQ(traps().size(), 2u);
}

TEST_F(Fca, PortStateAndLinkGiveStatusAndCondition)
{
    // Each state and link at the first load, and at a later load of a port
    // that was online at the first: there a lost link is down, not unknown.
    struct Case {
        const char *state;  // the library's
        const char *link;   // the host's
        int status, condition;            // at the first load
        int later_status, later_condition;  // once the port has been online
    } cases[] = {
        {"2", "link-up", 2, 2, 2, 2},   {"2", "link-down", 1, 1, 7, 3}, {"2", "link", 1, 1, 7, 3},
        {"2", "", 2, 2, 2, 2},  // no line: the library's state stands
        {"1", "link-up", 1, 1, 1, 1},   {"3", "link-up", 5, 3, 5, 3},   {"4", "link-up", 5, 3, 5, 3},
        {"5", "link-up", 5, 3, 5, 3},   {"6", "link-up", 1, 1, 7, 3},   {"7", "link-up", 3, 4, 3, 4},
        {"8", "link-up", 0, 4, 0, 4},   {"0", "link-up", 2, 2, 2, 2},   {"9", "link-down", 1, 1, 7, 3},
        {"12", "link", 1, 1, 7, 3},
    };
    auto port = [&](const Case &c) {
        answers("osdevice=vmhba2", "osdevice=vmhba2 state=" + std::string(c.state));
        if (*c.link)
            links(c.link, "link-up");
        else
            host.write(fcFile, ""), host.write(FCdone, "");
    };
    auto restart = [&](const Case &c) {
        vqxFca_deinit();
        CONTAINER_CLEAR(rows.get(), [](void *r, void *) { std::free(r); }, nullptr);
        answers("osdevice=vmhba2 state=" + std::string(c.state), "osdevice=vmhba2");
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.state) + " " + c.link);
        port(c);
        ASSERT_EQ(vqxFca_init(), 0);
        ASSERT_EQ(load(), 0);
        EXPECT_EQ(status(1), std::make_pair(c.status, c.condition));
        restart(c);

        links("link-up", "link-up");
        ASSERT_EQ(vqxFca_init(), 0);
        ASSERT_EQ(load(), 0);
        ASSERT_EQ(status(1), std::make_pair(2, 2));
        capture->clear();
        port(c);
        ASSERT_EQ(load(), 0);
        EXPECT_EQ(status(1), std::make_pair(c.later_status, c.later_condition));
        EXPECT_EQ(traps().size(), c.later_status == 2 ? 0u : 1u);  // row 1's change only
        restart(c);
    }
    // The two mappings on their own, every value the tables name.
    const int states[][2] = {{1, 1}, {2, 2}, {3, 5}, {4, 5}, {5, 5}, {6, 7}, {7, 3}, {8, 0}, {0, 0}, {99, 0}};
    for (auto [state, st] : states)
        EXPECT_EQ(decodeFcHostStatus(state), st) << state;
    const int statuses[][2] = {{1, 1}, {2, 2}, {3, 4}, {4, 4}, {5, 3}, {6, 4}, {7, 3}, {0, 4}, {8, 4}};
    for (auto [st, cond] : statuses)
        EXPECT_EQ(updateFcaHostCondition(st), cond) << st;
}

TEST_F(Fca, SoftwareFcoeDeviceDelaysTheLibraryLoad)
{
    host.write("/vmfs/devices/bnx2fc", "");
    std::time_t before = kesta::clock_now();
    ASSERT_EQ(vqxFca_init(), 1);
    EXPECT_EQ(libDelay, 1);
    EXPECT_GE(delayTime, before + 120);
    EXPECT_EQ(load(), -1);
    EXPECT_EQ(CONTAINER_SIZE(rows.get()), 0u);
    EXPECT_FALSE(host.exists("/fixture/hbaapi/libqvfc.calls"));  // nothing loaded

    delayTime = kesta::clock_now();  // the 120 s have passed
    ASSERT_EQ(load(), 0);
    EXPECT_EQ(libDelay, 2);
    EXPECT_EQ(CONTAINER_SIZE(rows.get()), 3u);
    EXPECT_EQ(status(1), std::make_pair(2, 2));
}

TEST_F(Fca, ModuleRegistersItsGroupAndTable)
{
    kesta::testing::start_agent_library();
    init_vqxFibreArray();
    kesta::testing::expect_table_caches({
        {"vqxFcaHostCntlrTable", {1, 3, 6, 1, 4, 1, 232, 16, 2, 7, 1}, 300, 31},
    });
    const MibStatusEntry &e = vqxHostMibStatusArray[16];
    EXPECT_EQ(e.stat, 1);
    EXPECT_EQ(e.cond, 2);
    EXPECT_EQ(e.major, 1);
    EXPECT_EQ(e.minor, 34);
    // The registration's load has set the condition of the worst port.
    EXPECT_EQ(vqxHostMibHealthStatusArray[13], 4);
    EXPECT_EQ(NumFcaEntries, 3);
}

TEST_F(Fca, NoLibraryNoRows)
{
    host.write("/opt/qv/qv-fc/qv-hba.conf", "");
    ASSERT_EQ(vqxFca_init(), 0);
    EXPECT_EQ(load(), -1);
    EXPECT_EQ(CONTAINER_SIZE(rows.get()), 0u);
    EXPECT_FALSE(host.exists(FCdone));  // consumed all the same
}

// An adapter that cannot be read on a later pass keeps its own records:
// the next adapter's data does not slide into them.
TEST_F(Fca, UnreadableAdapterKeepsItsRecords)
{
    ASSERT_EQ(vqxFca_init(), 0);
    ASSERT_EQ(load(), 0);
    answers("adapter qvfc-0 ", "adapter qvfc-0 open=fail ");
    answers("state=8", "state=2");
    ASSERT_EQ(load(), 0);
    EXPECT_EQ(text(row(2).vqxFcaHostCntlrWorldWidePortName, 16), "21000024ff7a1b2d");
    EXPECT_EQ(text(row(3).vqxFcaHostCntlrWorldWidePortName, 16), "500143802a6b7c01");
    EXPECT_EQ(status(3), std::make_pair(2, 2));
}

// A port whose attributes cannot be read keeps its own last values, not
// its neighbour's.
TEST_F(Fca, UnreadablePortKeepsItsOwnValues)
{
    ASSERT_EQ(vqxFca_init(), 0);
    ASSERT_EQ(load(), 0);
    answers("port wwn=21000024ff7a1b2d", "# port wwn=21000024ff7a1b2d");
    answers("adapter qvfc-0 ", "adapter qvfc-0 ports=2 ");
    answers("wwn=21000024ff7a1b2c fabric=100000051e0a7b01 fcid=0x010200 state=2",
            "wwn=21000024ff7a1b2c fabric=100000051e0a7b01 fcid=0x010200 state=6");
    ASSERT_EQ(load(), 0);
    EXPECT_EQ(text(row(2).vqxFcaHostCntlrWorldWidePortName, 16), "21000024ff7a1b2d");
    EXPECT_EQ(status(2), std::make_pair(1, 1));
    EXPECT_EQ(status(1), std::make_pair(7, 3));
}

TEST(FcaText, CleanString)
{
    struct Case {
        const char *in, *out;
    } cases[] = {
        {"KFC7300A1Z  ", "KFC7300A1Z"}, {"QV  16Gb   HBA\r\n", "QV 16Gb HBA"}, {"abc~", "abc"},
        {"   ", ""},                    {"", ""},                              {"a\tb ", "a\tb"},
    };
    for (const Case &c : cases) {
        char buf[64];
        std::strcpy(buf, c.in);
        cleanString(buf);
        EXPECT_STREQ(buf, c.out) << c.in;
    }
}

TEST(FcaText, LinkListingFuzz)
{
    std::mt19937 rng(24);
    const std::string alphabet = "vmhba0123 :\t\r\nfc.link-up";
    for (int i = 0; i < 20000; ++i) {
        std::string t(rng() % 700, ' ');
        for (char &ch : t)
            ch = rng() % 8 == 0 ? static_cast<char>(rng()) : alphabet[rng() % alphabet.size()];
        for (const kesta::fca::FcLink &l : kesta::fca::parse_fc_links(t)) {
            EXPECT_FALSE(l.port.empty());
            EXPECT_LE(l.driver.size() + l.state.size() + l.port.size(), 511u);
        }
    }
}

}  // namespace
