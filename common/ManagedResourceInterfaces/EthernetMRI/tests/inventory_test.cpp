// The NIC management path: records, their steps and failures, the by-name
// refreshes, the physical location and the printed record.
#include "EthernetMRI.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <fcntl.h>
#include <memory>
#include <string>

#include "ethmri_fixture.h"

namespace {

using ethmri_test::Host;
using ethmri_test::LogLines;

// bytesRx is 2^36 + 3000, so a counter cut to 32 bits would show as 3000. The CRC and frame
// errors, 2 and 3, differ so that their sum of 5 cannot be mistaken for either one.
const char kVmnic0[] = "linkStatus = Up\nduplexSetting = Full\nmediaType = Twisted Pair\nlinkSpeed = 1000\n"
                       "mtu = 1500\nautoNegotiation = 1\nwakeOnLan = 1\nmacAddress = 94:18:82:01:02:03\n"
                       "ports = TP\nadvModes = 1000BaseT/Full\nwakeOn = MagicPacket\n"
                       "driverName = ntg3\nversion = 4.1.3.0\nfwVersion = bc 1.46\nbusInfo = 0000:02:00.0\n"
                       "rateSampleInterval = 5\n"
                       "packetsRx = 100\npacketsTx = 200\nbytesRx = 0x1000000BB8\nbytesTx = 4000\nerrorsRx = 7\n"
                       "rxCrcErrors = 2\nrxFrameErrors = 3\nerrorsTx = 9\nbroadcastPktsRx = 55\n";
// linkSpeed is 2^32 + 42, more than the record's speed member can hold. busInfo names function 0
// while the inventory below gives this NIC function 1, which shows where the record's address
// comes from.
const char kVmnic1[] = "linkStatus = Down\nduplexSetting = Half\nmediaType = FIBRE\nlinkSpeed = 0x10000002A\n"
                       "mtu = 9000\nautoNegotiation = 0\nwakeOnLan = 0\nmacAddress = 3c:fd:fe:a1:b2:c0\n"
                       "ports = FIBRE\nadvModes = 10000BaseSR/Full\n"
                       "driverName = qtx40\nversion = 1.8.6\nfwVersion = 6.01\nbusInfo = 0000:04:00.0\n"
                       "rateSampleInterval = 0\npacketsRx = 1\npacketsTx = 2\nbytesRx = 3\nbytesTx = 4\n";
// Each line gives bus, device, function, vendor, device id, NIC name and label. The third function
// has no NIC name, so it adds to the device total but to no record.
const char kPci[] = "function 0x02 0 0 0x14e4 0x1657 vmnic0 \"Embedded NIC 1 Port 1\" slot 0\n"
                    "function 0x04 0 1 0x8086 0x1572 vmnic1 \"Slot 4 Port 2\" slot 4\n"
                    "function 0x05 0 0 0x10de 0x1234 - \"Video\" slot 0\n";

// A new fixture is built for each test, so the captured log starts empty. Host comes first and is
// destroyed last, which keeps its device control installed while the other members exist.
struct Inventory : ::testing::Test {
    Host host;
    LogLines log;
    Logger logger{"test"};

    // Creates no device nodes; a test that opens descriptors adds them with host.driver(). Call
    // this before get_network_data(), which reads these files.
    void two_nics() const
    {
        host.nic_list("vmnic0\nvmnic1\n");
        host.nic("vmnic0", kVmnic0);
        host.nic("vmnic1", kVmnic1);
        host.pci(kPci);
    }
};

TEST_F(Inventory, TwoNicsGiveTwoFullRecords)
{
    two_nics();
    EthernetMRI mri(logger);
    ASSERT_EQ(mri.get_network_data(), 0);
    ASSERT_EQ(mri.netIfCount, 2);
    ASSERT_EQ(mri.netIfList.size(), 2u);

    net_if const &a = mri.netIfList[0];
    // This path opens no device node and asks for no ethtool counter count, so both members keep
    // their reset values.
    EXPECT_EQ(a.sock_desc, -1);
    EXPECT_EQ(a.n_stats, 0u);
    EXPECT_EQ(a.if_name, "vmnic0");
    EXPECT_EQ(a.driver, "ntg3");
    EXPECT_EQ(a.version, "4.1.3.0");
    EXPECT_EQ(a.fw_version, "bc 1.46");
    EXPECT_EQ(a.bus_info, "0000:02:00.0");
    EXPECT_EQ(a.domain, 0);
    EXPECT_EQ(a.bus, 2);
    EXPECT_EQ(a.slot, 0);
    EXPECT_EQ(a.func, 0);
    EXPECT_EQ(a.link_status, 1);
    EXPECT_EQ(a.link_speed, 1000);
    EXPECT_EQ(a.reserved, 0);
    EXPECT_EQ(a.duplex, 1);
    // Twisted pair gives 0 and fibre gives 3.
    EXPECT_EQ(a.port_type, 0);
    EXPECT_EQ(a.auto_neg, 1);
    // The wakeOnLan setting reaches only the supported flag. The enabled flag stays 0 even though
    // wakeOn lists MagicPacket.
    EXPECT_EQ(a.wakeOnLanSupported, 1);
    EXPECT_EQ(a.wakeOnLanEnabled, 0);
    EXPECT_EQ(a.mtu, 1500u);
    EXPECT_EQ(a.sample_interval, 5u);
    EXPECT_EQ(a.rx_bytes, 0x1000000BB8u);
    EXPECT_EQ(a.tx_bytes, 4000u);
    EXPECT_EQ(a.rx_packets, 100u);
    EXPECT_EQ(a.tx_packets, 200u);
    // The management statistics have no matching counter here, so the reset value remains; the
    // same goes for the deferred and collision counters.
    EXPECT_EQ(a.align_errors, 0u);
    EXPECT_EQ(a.deferred_tx, 0u);
    EXPECT_EQ(a.excessive_collisions, 0u);
    EXPECT_EQ(a.fcs_errors, 5u);  // CRC and frame errors together
    // The totals errorsRx and errorsTx land in the two internal MAC error counters.
    EXPECT_EQ(a.int_mac_rx_errors, 7u);
    EXPECT_EQ(a.int_mac_tx_errors, 9u);
    EXPECT_EQ(a.late_collisions, 0u);
    EXPECT_EQ(a.multi_collisions, 0u);
    EXPECT_EQ(a.single_collisions, 0u);
    // The management path keeps the colons, unlike the device-control path, whose permanent
    // address is 12 bare digits. One macAddress fills both members.
    EXPECT_EQ(a.curr_mac, "94:18:82:01:02:03");
    EXPECT_EQ(a.perm_mac, "94:18:82:01:02:03");
    EXPECT_EQ(a.pci_vendor_id, 0x14E4u);
    EXPECT_EQ(a.pci_device_id, 0x1657u);
    EXPECT_EQ(a.pci_name, "Embedded NIC 1 Port 1");
    EXPECT_EQ(a.module_name, "");
    // The object adds its own suffix to the log source, and the records it builds take that
    // logger.
    EXPECT_EQ(a.logger.getLogSource(), "test:EthernetMRI");

    net_if const &b = mri.netIfList[1];
    EXPECT_EQ(b.if_name, "vmnic1");
    EXPECT_EQ(b.driver, "qtx40");
    EXPECT_EQ(b.bus, 4);
    EXPECT_EQ(b.slot, 0);
    // Function 1 comes from the PCI inventory; parsing busInfo, 0000:04:00.0, would have given 0.
    EXPECT_EQ(b.func, 1);
    EXPECT_EQ(b.link_status, 2);
    EXPECT_EQ(b.link_speed, 42);  // the low 16 bits of the speed
    EXPECT_EQ(b.duplex, 0);
    EXPECT_EQ(b.port_type, 3);
    EXPECT_EQ(b.auto_neg, 0);
    EXPECT_EQ(b.wakeOnLanSupported, 0);
    EXPECT_EQ(b.mtu, 9000u);
    EXPECT_EQ(b.curr_mac, "3c:fd:fe:a1:b2:c0");
    EXPECT_EQ(b.pci_vendor_id, 0x8086u);
    EXPECT_EQ(b.pci_device_id, 0x1572u);
    EXPECT_EQ(b.pci_name, "Slot 4 Port 2");
    EXPECT_EQ(b.rx_bytes, 3u);
    EXPECT_EQ(b.fcs_errors, 0u);

    // has() compares whole messages, so the trailing newline is part of what is expected.
    EXPECT_TRUE(log.has("making Initial call to NicMgmtCall\n"));
    EXPECT_TRUE(log.has("Number of NICS present: 2\n"));
    // Counts every function in the inventory, the one without a NIC included.
    EXPECT_TRUE(log.has("Total pci Device Count 3"));
}

TEST_F(Inventory, PropertiesTextsMapAsTheLibraryGivesThem)
{
    // Matching is case-sensitive and, for the link, not tied to the start of the text: "Link Up or
    // Down" counts as up, while "UP" matches nothing and gives 0. "Fibre" and "FIBRE" both give
    // port 3 but "fibre" gives 0, and a duplex text other than "Full" or "Half" leaves -1.
    struct Case {
        const char *conf;
        int32_t link;
        int8_t duplex;
        uint8_t port;
    } cases[] = {
        {"linkStatus = Link Up or Down\nduplexSetting = Full\nmediaType = Fibre\n", 1, 1, 3},
        {"linkStatus = Down\nduplexSetting = full\nmediaType = fibre\n", 2, -1, 0},
        {"linkStatus = unknown\nduplexSetting = Auto\nmediaType = Twisted Pair\n", 0, -1, 0},
        {"linkStatus = UP\nduplexSetting = Half\nmediaType = FIBRE\n", 0, 0, 3},
    };
    host.nic_list("vmnic0\n");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.conf);
        host.nic("vmnic0", c.conf);
        // A new object for each case, so a value left by the previous one cannot pass for a
        // result.
        EthernetMRI mri(logger);
        ASSERT_EQ(mri.get_network_data(), 0);
        ASSERT_EQ(mri.netIfCount, 1);
        EXPECT_EQ(mri.netIfList[0].link_status, c.link);
        EXPECT_EQ(mri.netIfList[0].duplex, c.duplex);
        EXPECT_EQ(mri.netIfList[0].port_type, c.port);
    }
}

TEST_F(Inventory, ThreePortsAreFetchedOnTheRetry)
{
    host.nic_list("vmnic0\n");
    // Three ports, one advertised mode and an empty wakeOn list, which are the counts 3, 1 and 0
    // expected in the log below.
    host.nic("vmnic0", "linkStatus = Up\nmediaType = FIBRE\nports = TP, FIBRE, DA\nadvModes = 1000BaseT/Full\n"
                       "wakeOn = \nmtu = 1500\n");
    EthernetMRI mri(logger);
    ASSERT_EQ(mri.get_network_data(), 0);
    ASSERT_EQ(mri.netIfCount, 1);
    EXPECT_EQ(mri.netIfList[0].link_status, 1);
    EXPECT_EQ(mri.netIfList[0].port_type, 3);
    EXPECT_EQ(mri.netIfList[0].mtu, 1500u);
    // The first properties call returns nonzero without this being the end of the step: the counts
    // are logged, the call is repeated, and the fields above come from the second answer.
    EXPECT_TRUE(log.has("NICMGMT_GET_PROPERTIES post struct init rc nonZero "));
    EXPECT_TRUE(log.has("Ports: 3\n"));
    EXPECT_TRUE(log.has("Links: 1\n"));
    EXPECT_TRUE(log.has("Options: 0\n"));
    EXPECT_TRUE(log.has("Success getting Props\n"));
}

TEST_F(Inventory, FailingStepsLeaveTheirDefaultsAndTheNicListed)
{
    // Each case breaks one step for vmnic0. The checks then expect reset values in that step's
    // fields alone and the file's values in all the others.
    enum Step { Driver, Properties, Coalescing, Statistics };
    struct Case {
        Step step;
        const char *fail;
        const char *message;
    } cases[] = {
        {Driver, "fail.driverinfo = 5\n", "NICMGMT_GET_DRIVER_INFO failed"},
        {Properties, "fail.properties = 0x0bad0010\n", "NICMGMT_GET_PROPERTIES rc nonZero: "},
        {Coalescing, "fail.coalesce = 1\n", "NICMGMT_GET_NORMAL_COALESCE_PARAMS failed"},
        {Statistics, "fail.stats = 1\n", "NICMGMT_GET_STATS failed"},
    };
    host.nic_list("vmnic0\nvmnic1\n");
    host.nic("vmnic1", kVmnic1);
    host.pci(kPci);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.fail);
        // Without this, a message logged by an earlier case could satisfy the check for the
        // current one.
        log.clear();
        // The failure line is added to an otherwise complete configuration, so nothing but the
        // chosen step can explain a missing value.
        host.nic("vmnic0", std::string(kVmnic0) + c.fail);
        EthernetMRI mri(logger);
        ASSERT_EQ(mri.get_network_data(), 0);
        ASSERT_EQ(mri.netIfCount, 2);
        net_if const &a = mri.netIfList[0];
        EXPECT_TRUE(log.has(c.message));
        EXPECT_EQ(a.driver, c.step == Driver ? "" : "ntg3");
        EXPECT_EQ(a.bus_info, c.step == Driver ? "" : "0000:02:00.0");
        EXPECT_EQ(a.link_status, c.step == Properties ? 0 : 1);
        // 65535 is the value set by the record's reset, not one read from the NIC.
        EXPECT_EQ(a.link_speed, c.step == Properties ? 65535 : 1000);
        EXPECT_EQ(a.duplex, c.step == Properties ? -1 : 1);
        EXPECT_EQ(a.curr_mac, c.step == Properties ? "" : "94:18:82:01:02:03");
        EXPECT_EQ(a.sample_interval, c.step == Coalescing ? 0u : 5u);
        EXPECT_EQ(a.rx_packets, c.step == Statistics ? 0u : 100u);
        EXPECT_EQ(a.pci_vendor_id, 0x14E4u);  // the other steps still ran
        // A failure on the first NIC must not stop the walk before the second.
        EXPECT_EQ(mri.netIfList[1].driver, "qtx40");
    }
}

TEST_F(Inventory, NoNicsGiveAnEmptyList)
{
    // A failed count looks the same as a host without NICs and returns 0. A failed fill comes
    // after a count of 1, so it is reported as 1. In both cases the list must end up empty, with
    // no half-built record.
    struct Case {
        const char *list;  // null: no list at all
        int rc;
    } cases[] = {
        {"", 0},
        {nullptr, 0},
        {"fail.count = 0x0bad0010\nvmnic0\n", 0},  // the count stays 0
        {"fail.fill = 0x0bad0010\nvmnic0\n", 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.list ? c.list : "(none)");
        // Hides the fixture's host with an empty one, so the null case cannot find a list left by
        // the case before it. Its destructor puts the fixture's device control back.
        Host h;
        if (c.list)
            h.nic_list(c.list);
        // The NIC's own configuration is present in every case, so an empty result can only come
        // from the list calls.
        h.nic("vmnic0", kVmnic0);
        EthernetMRI mri(logger);
        EXPECT_EQ(mri.get_network_data(), c.rc);
        EXPECT_EQ(mri.netIfCount, 0);
        EXPECT_TRUE(mri.netIfList.empty());
    }
    // The log is not cleared between cases, so this line may come from any of them.
    EXPECT_TRUE(log.has("NICMGMT_GET_NIC_LIST failed "));
}

TEST_F(Inventory, PciAddressFromTheInventory)
{
    host.nic_list("vmnic0\nvmnic1\n");
    host.nic("vmnic0", kVmnic0);
    host.nic("vmnic1", kVmnic1);
    // vmnic0 is not named; vmnic1 twice, the later entry winning.
    host.pci("function 0x02 0 0 0x14e4 0x1657 vmnic9 \"Other\"\n"
             "function 0x04 0 0 0x8086 0x1572 vmnic1 \"First\"\n"
             "function 0x06 0x1f 7 0x15b3 0x1015 vmnic1 \"Second\"\n");
    EthernetMRI mri(logger);
    ASSERT_EQ(mri.get_network_data(), 0);
    ASSERT_EQ(mri.netIfCount, 2);
    net_if const &a = mri.netIfList[0];
    // busInfo still says bus 2, but the address members are filled from the inventory only, so a
    // NIC it does not name keeps zeros.
    EXPECT_EQ(a.domain, 0);
    EXPECT_EQ(a.bus, 0);
    EXPECT_EQ(a.slot, 0);
    EXPECT_EQ(a.func, 0);
    EXPECT_EQ(a.pci_vendor_id, 0u);
    EXPECT_EQ(a.pci_device_id, 0u);
    EXPECT_EQ(a.pci_name, "");
    net_if const &b = mri.netIfList[1];
    // Taken from the second vmnic1 line. Device 0x1f and function 7 are the highest numbers PCI
    // allows, so a mask that is too narrow would show here.
    EXPECT_EQ(b.bus, 6);
    EXPECT_EQ(b.slot, 0x1f);
    EXPECT_EQ(b.func, 7);
    EXPECT_EQ(b.pci_vendor_id, 0x15B3u);
    EXPECT_EQ(b.pci_device_id, 0x1015u);
    EXPECT_EQ(b.pci_name, "Second");

    // No inventory at all: the step fails, the record stays.
    Host bare;
    bare.nic_list("vmnic0\n");
    bare.nic("vmnic0", kVmnic0);
    EthernetMRI none(logger);
    // A missing inventory does not make the whole collection fail; the result is still 0.
    ASSERT_EQ(none.get_network_data(), 0);
    ASSERT_EQ(none.netIfCount, 1);
    EXPECT_EQ(none.netIfList[0].driver, "ntg3");
    EXPECT_TRUE(log.has("ERROR finding any PCI Devices from PCIMRI!!!"));
}

// A 16-character name fills the list entry with no NUL: it is read within
// the entry and refused by every call, whose 16-byte argument cannot hold it.
TEST_F(Inventory, NameTooLongForTheArgumentFailsEachCall)
{
    host.nic_list("vmnic0\nvmnic12345678901\n");
    host.nic("vmnic0", kVmnic0);
    EthernetMRI mri(logger);
    ASSERT_EQ(mri.get_network_data(), 0);
    // The refused NIC keeps its place in the list, so the count still matches what the library
    // reported.
    ASSERT_EQ(mri.netIfCount, 2);
    net_if const &b = mri.netIfList[1];
    EXPECT_EQ(b.if_name, "vmnic12345678901");
    EXPECT_EQ(b.link_status, 0);
    EXPECT_EQ(b.driver, "");
    EXPECT_EQ(b.rx_packets, 0u);
    // copy_name() needs room for the NUL: 16 characters are refused by a 16-byte buffer, while 15
    // would fit.
    EXPECT_TRUE(log.has("ERROR: NIC name vmnic12345678901 does not fit the 16-byte name argument"));
    EXPECT_EQ(mri.netIfList[0].driver, "ntg3");
}

TEST_F(Inventory, ListGrownBetweenTheCallsReadsOnlyWhatWasAllocated)
{
    // The "late" entry is missing from the count but present when the list is filled. Room is made
    // for two names, so vmnic0 and vmnic7 are read and vmnic1, now third, is left out.
    host.nic_list("vmnic0\nlate vmnic7\nvmnic1\n");
    host.nic("vmnic0", kVmnic0);
    host.nic("vmnic1", kVmnic1);
    host.nic("vmnic7", kVmnic1);
    EthernetMRI mri(logger);
    ASSERT_EQ(mri.get_network_data(), 0);
    ASSERT_EQ(mri.netIfCount, 2);
    ASSERT_EQ(mri.netIfList.size(), 2u);
    EXPECT_EQ(mri.netIfList[0].if_name, "vmnic0");
    EXPECT_EQ(mri.netIfList[1].if_name, "vmnic7");
    EXPECT_TRUE(log.has("Number of NICS present: 2\n"));
}

TEST_F(Inventory, RebuildingClosesTheOpenedNodes)
{
    two_nics();
    // _get_socket_desc() opens a node under /dev, which two_nics() does not create.
    host.driver("vmnic0", "");
    host.driver("vmnic1", "");
    EthernetMRI mri(logger);
    ASSERT_EQ(mri.get_network_data(), 0);
    ASSERT_EQ(mri._get_socket_desc(&mri.netIfList[0]), 0);
    ASSERT_EQ(mri._get_socket_desc(&mri.netIfList[1]), 0);
    // Saved now because the rebuild replaces the records that hold these numbers.
    const int fd0 = mri.netIfList[0].sock_desc, fd1 = mri.netIfList[1].sock_desc;
    // F_GETFD succeeds on an open descriptor and returns -1 on a closed one. This check proves
    // that the -1 results below are a change.
    ASSERT_GE(fcntl(fd0, F_GETFD), 0);
    ASSERT_EQ(mri.get_network_data(), 0);
    // Checked straight after the rebuild: a later open could be given the same number and make a
    // closed descriptor look open.
    EXPECT_EQ(fcntl(fd0, F_GETFD), -1);
    EXPECT_EQ(fcntl(fd1, F_GETFD), -1);
    ASSERT_EQ(mri.netIfCount, 2);
    EXPECT_EQ(mri.netIfList[0].sock_desc, -1);

    // The destructor closes what is open at the end, and only its own.
    ASSERT_EQ(mri._get_socket_desc(&mri.netIfList[1]), 0);
    const int fd = mri.netIfList[1].sock_desc;
    // A second object with a descriptor of its own, held by pointer so that it can be destroyed
    // while the first is still alive.
    auto other = std::make_unique<EthernetMRI>(logger);
    ASSERT_EQ(other->get_network_data(), 0);
    ASSERT_EQ(other->_get_socket_desc(&other->netIfList[0]), 0);
    const int ofd = other->netIfList[0].sock_desc;
    // With equal numbers the last two checks could not tell the two objects apart.
    ASSERT_NE(ofd, fd);
    other.reset();
    EXPECT_EQ(fcntl(ofd, F_GETFD), -1);
    // The first object's descriptor has to survive the other's destructor.
    EXPECT_GE(fcntl(fd, F_GETFD), 0);
}

TEST_F(Inventory, ByNameRefreshesTheListedRecordInPlace)
{
    two_nics();
    EthernetMRI mri(logger);
    ASSERT_EQ(mri.get_network_data(), 0);
    // Names must match in full, so the prefix "vmnic" finds nothing. The result points into
    // netIfList and is of use only until the list is rebuilt.
    EXPECT_EQ(mri._find_interface("vmnic1"), &mri.netIfList[1]);
    EXPECT_EQ(mri._find_interface("vmnic"), nullptr);

    // The file changes after the records were built, so new values below prove that each call asks
    // the library again.
    host.nic("vmnic1", "linkStatus = Up\nduplexSetting = Full\nlinkSpeed = 25000\nbytesRx = 77\n");
    net_if *rec = mri._get_link_status(std::string("vmnic1"));
    ASSERT_EQ(rec, &mri.netIfList[1]);
    EXPECT_EQ(rec->link_status, 1);
    EXPECT_EQ(rec->link_speed, 25000);
    // The file now says 77, yet the old 3 stays: a link refresh does not fetch the counters.
    EXPECT_EQ(rec->rx_bytes, 3u);  // properties only
    host.nic("vmnic1", "linkStatus = Down\nduplexSetting = Half\n");
    // The settings refresh updates the link status too, since both are in the same properties
    // record.
    EXPECT_EQ(mri._get_eth_settings(std::string("vmnic1")), rec);
    EXPECT_EQ(rec->link_status, 2);
    EXPECT_EQ(rec->duplex, 0);
    // The reverse check: the file offers both a new counter and a link that is up, and only the
    // counter may change.
    host.nic("vmnic1", "bytesRx = 77\nlinkStatus = Up\n");
    EXPECT_EQ(mri._get_eth_stats(std::string("vmnic1")), rec);
    EXPECT_EQ(rec->rx_bytes, 77u);
    EXPECT_EQ(rec->link_status, 2);  // counters only

    // The lines logged by the refreshes above have to go, or the empty-log check below would fail.
    log.clear();
    // An unlisted name gives null and leaves no log line, so the lookup has to come before any
    // step that logs.
    EXPECT_EQ(mri._get_eth_settings(std::string("vmnic9")), nullptr);
    EXPECT_EQ(mri._get_link_status(std::string("vmnic9")), nullptr);
    EXPECT_EQ(mri._get_eth_stats(std::string("vmnic9")), nullptr);
    EXPECT_TRUE(log.all().empty());  // nothing asked
}

TEST_F(Inventory, DeviceLocation)
{
    using Bytes = std::array<uint8_t, 8>;
    // Without stormkite, a positive slot gives 0x85 and its low byte: 300 - 256 = 44. Zero,
    // negative and failed answers give 0x88 with slot 0. With stormkite, root ports 5 and 7 give
    // 0x84, port 3 gives 0x83 and port 2 gives 0x88, the other bytes still filled; a slot of 0 or
    // less, or a failed query, falls back to 0x88 with slot 0.
    struct Case {
        const char *name;
        bool stormkite;
        // The last case offers a usable plain slot 4 beside a failing "sk" answer, which shows
        // that a failed blade query does not turn to the plain one.
        const char *answer;  // the function's slot answers in the inventory
        // Byte 0 is the kind of location and byte 2 the slot; bytes that are not set stay 0xFF.
        // For "sk 1 2 3 5 6" the slot 6 goes to byte 2, root port 5 to byte 3, then 3 and 2 to
        // bytes 4 and 5, and 1 to byte 7, with byte 6 zero.
        Bytes want;
    } cases[] = {
        {"slot 4", false, "slot 4", {0x85, 0xFF, 4, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}},
        {"slot 0", false, "slot 0", {0x88, 0xFF, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}},
        {"slot 300", false, "slot 300", {0x85, 0xFF, 44, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}},
        {"negative slot", false, "slot -1", {0x88, 0xFF, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}},
        {"failed query", false, "slot fail", {0x88, 0xFF, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}},
        {"root port 5", true, "sk 1 2 3 5 6", {0x84, 0xFF, 6, 5, 3, 2, 0, 1}},
        {"root port 7", true, "sk 1 2 3 7 6", {0x84, 0xFF, 6, 7, 3, 2, 0, 1}},
        {"root port 3", true, "sk 1 2 3 3 6", {0x83, 0xFF, 6, 3, 3, 2, 0, 1}},
        {"root port 2", true, "sk 1 2 3 2 6", {0x88, 0xFF, 6, 2, 3, 2, 0, 1}},
        {"blade slot 0", true, "sk 1 2 3 5 0", {0x88, 0xFF, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}},
        {"blade negative slot", true, "sk 1 2 3 5 -2", {0x88, 0xFF, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}},
        {"blade failed query", true, "slot 4 sk fail", {0x88, 0xFF, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A separate host for each case, because both the stormkite flag and the inventory change.
        Host h;
        h.stormkite(c.stormkite);
        h.pci(std::string("function 0x04 0 1 0x8086 0x1572 vmnic1 \"Slot 4 Port 2\" ") + c.answer + "\n");
        EthernetMRI mri(logger);
        // Bus 4, device 0, function 1 has to match the inventory line written above.
        // get_network_data() is not needed first.
        physloc_t loc = mri.get_dev_loc(pcidev_t{0, 4, 0, 1});
        Bytes got;
        // Copied into an array so that a mismatch compares and prints all eight bytes together.
        std::copy(std::begin(loc.bytes), std::end(loc.bytes), got.begin());
        EXPECT_EQ(got, c.want);
    }
    EXPECT_TRUE(log.has("get_dev_loc: bus 4 dev 0 func 1"));
    EXPECT_TRUE(log.has("get_dev_loc: PCIMRI getPCIDeviceSlotNum FAILED!"));
    EXPECT_TRUE(log.has("get_dev_loc: PCIMRI getPCIDeviceSlotInfoforSK FAILED!"));
    // Messages pile up over all the cases; this one fits the first, with slot 4.
    EXPECT_TRUE(log.has("get_dev_loc: Final slot is 4"));
    EXPECT_TRUE(log.has(" rootPortNum returned is 5"));
}

// The exact text print() must give for golden_record(), spacing included. 18446744073709551615 is
// 2^64 - 1, which a signed or narrower format would print differently, and the enabled flag 0x20
// appears in decimal as 32.
const char kGolden[] = "net_if print()\n"
                       "Number of u64s returned for GSTATS: 23\n"
                       "interface name:  vmnic0\n"
                       "driver:          ntg3\n"
                       "driver version:  4.1.3.0\n"
                       "fw version:      bc 1.46\n"
                       "bus info string: 0000:02:00.1\n"
                       "bus info values: \n"
                       "  domain= 0, bus= 2, slot= 0, func= 1\n"
                       "Module name: ntg3mod\n"
                       "Current MAC address:   941882010203\n"
                       "Permanent MAC address: 941882010204\n"
                       "physical link status: 1 up\n"
                       "link Speed is 1000 Mb/s\n"
                       "Duplex  = Full\n"
                       "port    = 3\n"
                       "autoneg = 1\n"
                       "wakeOnLanSupported = 1\n"
                       "wakeOnLanEnabled   = 32\n"
                       "mtu = 1500\n"
                       "sample Interval = 5\n"
                       "Statistics\n"
                       "Bytes Received = 18446744073709551615\n"
                       "Bytes Transmitted = 2\n"
                       "Packets Received = 3\n"
                       "Packets Transmitted = 4\n"
                       "Alignment Errors = 5\n"
                       "Deferred Transmissions = 6\n"
                       "Excessive Collisions = 7\n"
                       "FCS Errors = 8\n"
                       "Internal MAC Receive Errors = 9\n"
                       "Internal MAC Transmit Errors = 10\n"
                       "Late Collisions = 11\n"
                       "Multiple Collision Frames = 12\n"
                       "Single Collision Frames = 13\n";

// The counters all differ and the two MAC addresses differ in their last digit, so a swapped label
// or member changes the output. Members not set here, such as domain and slot, keep the zeros of
// the reset.
net_if golden_record(Logger &logger)
{
    net_if r(logger);
    r.n_stats = 23;
    r.if_name = "vmnic0";
    r.driver = "ntg3";
    r.version = "4.1.3.0";
    r.fw_version = "bc 1.46";
    r.bus_info = "0000:02:00.1";
    r.bus = 2;
    r.func = 1;
    r.module_name = "ntg3mod";
    r.curr_mac = "941882010203";
    r.perm_mac = "941882010204";
    r.link_status = 1;
    r.link_speed = 1000;
    r.duplex = 1;
    r.port_type = 3;
    r.auto_neg = 1;
    r.wakeOnLanSupported = 1;
    r.wakeOnLanEnabled = 0x20;
    r.mtu = 1500;
    r.sample_interval = 5;
    r.rx_bytes = UINT64_MAX;
    r.tx_bytes = 2;
    r.rx_packets = 3;
    r.tx_packets = 4;
    r.align_errors = 5;
    r.deferred_tx = 6;
    r.excessive_collisions = 7;
    r.fcs_errors = 8;
    r.int_mac_rx_errors = 9;
    r.int_mac_tx_errors = 10;
    r.late_collisions = 11;
    r.multi_collisions = 12;
    r.single_collisions = 13;
    return r;
}

// Takes a non-const reference because print() is not a const method.
std::string printed(net_if &r)
{
    ::testing::internal::CaptureStdout();
    r.print();
    return ::testing::internal::GetCapturedStdout();
}

// Changes the first match only. The text must contain `from`: if it does not, find() gives npos
// and replace() throws, so a stale expectation cannot slip through unchanged.
std::string replaced(std::string text, const std::string &from, const std::string &to)
{
    text.replace(text.find(from), from.size(), to);
    return text;
}

TEST_F(Inventory, PrintedRecord)
{
    net_if r = golden_record(logger);
    EXPECT_EQ(printed(r), kGolden);

    // Covers the branches of print(): status 2 hides the stored speed of 1000, status 9 keeps its
    // number but borrows the text "unknown", and duplex 5 prints as Full because only -1 and 0 are
    // special.
    struct Case {
        int32_t link;
        int8_t duplex;
        const char *link_lines;
        const char *duplex_line;
    } cases[] = {
        {2, 0, "physical link status: 2 down\nlink Speed is UNKNOWN\n", "Duplex  = Half\n"},
        {0, -1, "physical link status: 0 unknown\nlink Speed is 1000 Mb/s\n", "Duplex is UNKNOWN\n"},
        {4, 5, "physical link status: 4 degraded\nlink Speed is 1000 Mb/s\n", "Duplex  = Full\n"},
        {9, 1, "physical link status: 9 unknown\nlink Speed is 1000 Mb/s\n", "Duplex  = Full\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.link);
        // The same record serves all the cases; only these two members change, so every other line
        // must still match the golden text.
        r.link_status = c.link;
        r.duplex = c.duplex;
        std::string want = replaced(kGolden, "physical link status: 1 up\nlink Speed is 1000 Mb/s\n", c.link_lines);
        // Works on the text already changed for the link, so both replacements apply to one
        // expectation.
        EXPECT_EQ(printed(r), replaced(want, "Duplex  = Full\n", c.duplex_line));
    }
}

TEST_F(Inventory, RecordsCopyEveryMemberAndLogTheirLife)
{
    Logger own("rec");
    // The record is built inside golden_record(), so the two log lines checked next come from the
    // constructor there.
    net_if a = golden_record(own);
    EXPECT_TRUE(log.has("net_if cxtor()"));
    EXPECT_TRUE(log.has("_init_netif_data"));
    // Drops the constructor's lines so that the copy's silence can be seen.
    log.clear();
    net_if b(a);
    EXPECT_TRUE(log.all().empty());  // copies log nothing
    // Starts with a different logger on purpose: the source "rec" seen below can only have come
    // through the assignment.
    net_if c(logger);
    c = a;
    EXPECT_EQ(printed(b), kGolden);
    EXPECT_EQ(printed(c), kGolden);
    EXPECT_EQ(c.logger.getLogSource(), "rec");
    // Resets the data members but not the logger, so the record goes on logging under "rec".
    c._init_netif_data();
    EXPECT_EQ(c.if_name, "");
    EXPECT_EQ(c.link_speed, 65535);
    EXPECT_EQ(c.duplex, -1);
    EXPECT_EQ(c.sock_desc, -1);
    EXPECT_EQ(c.rx_bytes, 0u);
    EXPECT_EQ(c.logger.getLogSource(), "rec");

    // The object: its own source, its construction and destruction logged.
    auto mri = std::make_unique<EthernetMRI>(logger);
    EXPECT_EQ(mri->logger.getLogSource(), "test:EthernetMRI");
    // The object changes the source on its own copy, so the caller's logger keeps its name.
    EXPECT_EQ(logger.getLogSource(), "test");
    // Construction alone collects no NICs; that waits for get_network_data().
    EXPECT_EQ(mri->netIfCount, 0);
    // The comparison is exact, so the "net_if cxtor()" lines of the records above do not satisfy
    // it.
    EXPECT_TRUE(log.has("cxtor()"));
    mri.reset();
    EXPECT_TRUE(log.has("dxtor()"));
}

}  // namespace
