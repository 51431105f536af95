// The device-control path: the NIC list file, the driver folder, the
// ethtool requests, and the partition checks.
#include "EthernetMRI.h"

#include <gtest/gtest.h>

#include <cinttypes>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <vector>

#include "ethmri_fixture.h"

namespace {

using ethmri_test::Host;
using ethmri_test::LogLines;
using Names = std::vector<std::string>;

// The constructor of EthernetMRI already reads the NIC list file, so a test writes its files
// through host first and builds the EthernetMRI in its own body afterwards.
struct Legacy : ::testing::Test {
    Host host;
    LogLines log;
    Logger logger{"test"};

    // The NIC list file and the driver folder's entries.
    void list_file(const std::string &text) const { host.host.write("/opt/nrx/niclist.txt", text); }
    // The entries are empty files, because the interface list is built from their names and not
    // from their contents.
    void folder(const Names &entries) const
    {
        for (const std::string &e : entries)
            host.host.write("/vmfs/devices/char/vmkdriver/" + e, "");
    }

    // A record of that name with its node opened, as a caller drives it.
    net_if opened(EthernetMRI &mri, const std::string &name, const std::string &conf)
    {
        // The driver text goes in before the open, since this call also makes the device node that
        // _get_socket_desc opens. The record is returned with its descriptor open, and the test
        // that asked for it closes it. EXPECT is used because the ASSERT macros need a function
        // returning void.
        host.driver(name, conf);
        net_if rec(logger);
        rec.if_name = name;
        EXPECT_EQ(mri._get_socket_desc(&rec), 0);
        return rec;
    }
};

// The constructor's own read is checked first, then a second read on the same object, then a host
// with no list file.
TEST_F(Legacy, NicListFileGivesTheFilter)
{
    // Eight lines give four names. Leading blanks are skipped, the empty and the blank line give
    // nothing, and the lines starting with eth0 and Name are passed over. In the third line the
    // tab does not end the token, so the text behind it stays in the name, while the \r\n is
    // dropped.
    list_file("vmnic0\n"
              "vmnic1 0000:02:00.1 ntg3 Up\n"
              "   vmnic2\tstatic\r\n"
              "\n"
              "    \n"
              "eth0 other\n"
              "Name PCI\n"
              "vmnic3\r\n");
    EthernetMRI mri(logger);
    EXPECT_TRUE(mri.NicListread);
    // A token ends at a blank only, but never keeps the line end.
    EXPECT_EQ(mri.ifdevnameNicList, (Names{"vmnic0", "vmnic1", "vmnic2\tstatic", "vmnic3"}));
    EXPECT_TRUE(log.has("NicListread is 1\n"));
    EXPECT_TRUE(log.has(" devNameStr is vmnic0\n"));
    // A line that gives no name is still logged as read.
    EXPECT_TRUE(log.has("data line :eth0 other\n\n"));
    EXPECT_TRUE(log.has("Size of the ifdevnameNicList vector is 4\n"));

    // Reading again replaces the filter rather than adding to it: the four names from the
    // constructor are gone. An empty file still counts as read.
    list_file("");
    EXPECT_TRUE(mri.getNetworkNicList());
    EXPECT_TRUE(mri.ifdevnameNicList.empty());

    // A missing file also leaves the filter empty, but unlike the empty file above it clears
    // NicListread. _get_interface_list depends on that difference.
    Host bare;
    EthernetMRI none(logger);
    EXPECT_FALSE(none.NicListread);
    EXPECT_TRUE(none.ifdevnameNicList.empty());
    EXPECT_TRUE(log.has(" Unable to open file /opt/nrx/niclist.txt\n"));
    EXPECT_TRUE(log.has("NicListread is 0\n"));
}

TEST_F(Legacy, InterfaceListKeepsTheFolderEntriesTheFilterNames)
{
    // The entries are out of order on purpose, as the expected names come back sorted. The dotted
    // name and vmhba0 must not show up in any case.
    folder({"vmnic10", "vmnic2", ".vmnic1", "vmnic1", "vmhba0", "vmnic0"});
    // An rc of 0 means that at least one folder entry passed the filter; 1 means that none did. A
    // listed name without a folder entry, such as vmnic7, is not added.
    struct Case {
        const char *file;
        int rc;
        Names names;
    } cases[] = {
        {"vmnic2\nvmnic1 x\nvmnic0\n", 0, {"vmnic0", "vmnic1", "vmnic2"}},
        {"vmnic1\n", 0, {"vmnic1"}},  // vmnic10 is not vmnic1
        {"vmnic10\n", 0, {"vmnic10"}},
        {"vmnic7\n", 1, {}},
        {"eth0\n", 1, {}},  // an empty filter
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.file);
        list_file(c.file);
        EthernetMRI mri(logger);
        // The old entry shows that the vector is emptied before it is filled, also when the call
        // ends with 1.
        Names names{"stale"};
        EXPECT_EQ(mri._get_interface_list(names), c.rc);
        EXPECT_EQ(names, c.names);
    }
    // The messages from all five cases are collected by now. The count of 3 belongs to the first
    // case and the filter size of 0 to the last.
    EXPECT_TRUE(log.has("Interface name vmnic10 is NOT found in the ifdevnameNicList vector \n"));
    EXPECT_TRUE(log.has("Total valid Interface names found is 3"));
    EXPECT_TRUE(log.has("No valid interface names found! "));
    EXPECT_TRUE(log.has("ifdevnameNicList.size is 0"));

    // No list file: the folder is not read.
    ASSERT_EQ(std::remove(host.host.at("/opt/nrx/niclist.txt").c_str()), 0);
    // The object has to be built after the file is removed, because its constructor sets
    // NicListread.
    EthernetMRI unread(logger);
    // The cases above logged lines starting with "Interface name", which would break the check
    // below that the folder was not read.
    log.clear();
    Names names;
    EXPECT_EQ(unread._get_interface_list(names), 1);
    EXPECT_TRUE(names.empty());
    EXPECT_TRUE(log.has("NetworkList file IS NOT read successfully"));
    EXPECT_FALSE(log.has_prefix("Interface name"));

    // No driver folder.
    Host bare;
    // The list file is present and names a NIC, so the result of 1 comes from the missing folder
    // and not from an empty filter.
    bare.host.write("/opt/nrx/niclist.txt", "vmnic0\n");
    EthernetMRI nofolder(logger);
    EXPECT_EQ(nofolder._get_interface_list(names), 1);
    EXPECT_TRUE(log.has("No file entries in /vmfs/devices/char/vmkdriver/ found "));
}

// A failed open must return -1 and leave the record's descriptor at -1, and a name too long for
// the path must be refused, not shortened.
TEST_F(Legacy, DeviceNode)
{
    EthernetMRI mri(logger);
    net_if rec(logger);
    // The longest path taken is 19 characters plus the terminating null. With 15 characters in the
    // name the path would be 5 + 15 = 20, one too many.
    struct Case {
        const char *name;
        int rc;
    } cases[] = {
        {"vmnic0", 0},
        {"vmnic123456789", 0},   // 14 characters: "/dev/" and it make 19
        {"vmnic1234567890", -1},  // 15
        {"vmnic5", -1},           // no node
        {"../vmnic0", -1},
        {"", -1},
    };
    // The 15-character name gets a node as well, so its refusal is due to the length and not to a
    // missing node.
    host.driver("vmnic0", "");
    host.driver("vmnic123456789", "");
    host.driver("vmnic1234567890", "");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // One record serves all the cases, so the descriptor of the case before, closed by now,
        // has to be cleared for the -1 check to mean anything.
        rec.sock_desc = -1;
        rec.if_name = c.name;
        EXPECT_EQ(mri._get_socket_desc(&rec), c.rc);
        if (c.rc == 0) {
            // F_GETFD succeeds only on an open descriptor, so this shows that the stored number is
            // a live one.
            EXPECT_GE(fcntl(rec.sock_desc, F_GETFD), 0);
            ::close(rec.sock_desc);
        } else {
            EXPECT_EQ(rec.sock_desc, -1);
        }
    }
    EXPECT_TRUE(log.has("ifname is /dev/vmnic0"));
    EXPECT_TRUE(log.has("ERROR! Cannot open network device!"));
    EXPECT_TRUE(log.has("ERROR: NIC name vmnic1234567890 does not fit the device node path"));
}

TEST_F(Legacy, DriverInformationAndItsBusText)
{
    EthernetMRI mri(logger);
    // The fields of the bus text are hexadecimal, so 1a is bus 26. The number of colons picks the
    // form: two read domain, bus, slot and function, one reads bus, slot and function, and none
    // sets all four to 0. "0000:05" has one colon, so it gives bus 0 and slot 5 and leaves the
    // function at 9. "zz:05:00.1" fails at its first field and changes nothing.
    struct Case {
        const char *bus;
        int32_t domain, bus_no, slot, func;
    } cases[] = {
        {"0000:05:00.1", 0, 5, 0, 1},
        {"05:00.1", 7, 5, 0, 1},  // the domain keeps its value
        {"0001:1a:1f.7", 1, 0x1a, 0x1f, 7},
        {"pci-nothing", 0, 0, 0, 0},
        {"", 0, 0, 0, 0},
        {"0000:05", 7, 0, 5, 9},  // one colon; the scan stops where the text does
        {"zz:05:00.1", 7, 9, 9, 9},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.bus);
        net_if rec = opened(mri, "vmnic3",
                            std::string("driver = tg3\nversion = 3.137\nfw = 5719-v1.46\nn_stats = 12\nbus = ") +
                                c.bus + "\n");
        // The values 7 and 9 are markers that tell a field left alone from one set to 0.
        rec.domain = 7;
        rec.bus = rec.slot = rec.func = 9;
        ASSERT_EQ(mri._get_driver_info(&rec), 0);
        EXPECT_EQ(rec.driver, "tg3");
        EXPECT_EQ(rec.version, "3.137");
        EXPECT_EQ(rec.fw_version, "5719-v1.46");
        // The bus text is kept as the driver gave it, even where no numbers could be read from it.
        EXPECT_EQ(rec.bus_info, c.bus);
        EXPECT_EQ(rec.n_stats, 12u);
        EXPECT_EQ(rec.domain, c.domain);
        EXPECT_EQ(rec.bus, c.bus_no);
        EXPECT_EQ(rec.slot, c.slot);
        EXPECT_EQ(rec.func, c.func);
        ::close(rec.sock_desc);
    }
    // When the request fails, the -1 is passed on and the record's earlier driver name stays.
    net_if rec = opened(mri, "vmnic3", "gdrvinfo = EIO\ndriver = tg3\n");
    rec.driver = "before";
    EXPECT_EQ(mri._get_driver_info(&rec), -1);
    EXPECT_EQ(rec.driver, "before");
    EXPECT_TRUE(log.has("ERROR: ETHTOOL_GDRVINFO ioctl to vmnic3 failed with errno 5 Input/output error\n"));
    ::close(rec.sock_desc);
}

TEST_F(Legacy, LinkSettingsCoalescingAndWakeOnLan)
{
    EthernetMRI mri(logger);
    // The gset numbers are speed, duplex, autonegotiation and port type, in that order. The wol
    // numbers are the supported and the enabled modes.
    net_if rec = opened(mri, "vmnic1", "link = 1\ngset = 10000 1 1 3\ncoalesce = 7\nwol = 0x121 0x20\n");
    ASSERT_EQ(mri._get_link_status(&rec), 0);
    // In link_status 1 is up and 2 is down, while 0 stands for not known. The driver's own 0 for a
    // link that is down therefore must not be stored as it is.
    EXPECT_EQ(rec.link_status, 1);
    ASSERT_EQ(mri._get_eth_settings(&rec), 0);
    EXPECT_EQ(rec.link_speed, 10000);
    EXPECT_EQ(rec.duplex, 1);
    EXPECT_EQ(rec.auto_neg, 1);
    EXPECT_EQ(rec.port_type, 3);
    ASSERT_EQ(mri._get_coalesce(&rec), 0);
    EXPECT_EQ(rec.sample_interval, 7u);
    ASSERT_EQ(mri._get_wol_settings(&rec), 0);
    EXPECT_EQ(rec.wakeOnLanSupported, 0x21);  // the low byte
    EXPECT_EQ(rec.wakeOnLanEnabled, 0x20);
    // The driver text above has no MTU entry; the call still returns 0 and gives 65535.
    EXPECT_EQ(mri._get_mtu(&rec), 0);
    EXPECT_EQ(rec.mtu, 65535u);
    EXPECT_TRUE(log.has("linkStatus from ioctl() is 1  (up)"));
    EXPECT_TRUE(log.has("ecmd.speed   = 10000,  pinfo->link_speed = 10000"));
    // Both numbers are printed in hexadecimal without a prefix: the driver's whole 0x121 and the
    // stored low byte 0x21.
    EXPECT_TRUE(log.has("wolinfo.supported = 121,  pinfo->wakeOnLanSupported = 21"));

    // Down, and an undetermined duplex as the driver gives it.
    host.driver("vmnic1", "link = 0\ngset = 65535 255 0 0\n");
    ASSERT_EQ(mri._get_link_status(&rec), 0);
    EXPECT_EQ(rec.link_status, 2);
    ASSERT_EQ(mri._get_eth_settings(&rec), 0);
    EXPECT_EQ(rec.link_speed, 65535);
    // The driver's 255 has the same bits as -1 in a signed byte. The speed of 65535 is not treated
    // that way and stays positive.
    EXPECT_EQ(rec.duplex, -1);

    // Failures set nothing, but for the link status reset first.
    host.driver("vmnic1", "link = EIO\ngset = EOPNOTSUPP\ncoalesce = EIO\nwol = EOPNOTSUPP\n");
    // The record still holds what the earlier requests stored, which makes a wrongly changed field
    // visible: speed 65535 from the second driver text, interval 7 and wake-on-LAN 0x21 from the
    // first.
    EXPECT_NE(mri._get_link_status(&rec), 0);
    EXPECT_EQ(rec.link_status, 0);
    EXPECT_NE(mri._get_eth_settings(&rec), 0);
    EXPECT_EQ(rec.link_speed, 65535);
    EXPECT_NE(mri._get_coalesce(&rec), 0);
    EXPECT_EQ(rec.sample_interval, 7u);
    EXPECT_NE(mri._get_wol_settings(&rec), 0);
    EXPECT_EQ(rec.wakeOnLanSupported, 0x21);
    EXPECT_TRUE(log.has("ERROR: ETHTOOL_GLINK ioctl to vmnic1  failed with errno 5 Input/output error\n"));
    EXPECT_TRUE(log.has("ERROR: ETHTOOL_GSET ioctl to vmnic1 failed with rval -1, errno 95\n"));
    EXPECT_TRUE(log.has("ERROR! ETHTOOL_GWOL ioctl to vmnic1 failed with errno 95 Operation not supported\n"));
    ::close(rec.sock_desc);
}

// Addresses are stored as twelve upper-case hex digits without separators. The two calls treat
// failure differently: _get_perm_MAC returns the request's result, while _get_curr_MAC returns 0
// even then.
TEST_F(Legacy, MacAddresses)
{
    EthernetMRI mri(logger);
    net_if rec = opened(mri, "vmnic2", "permaddr = 00:11:22:33:44:55\nhwaddr = 00:11:22:33:44:6f\n");
    ASSERT_EQ(mri._get_perm_MAC(&rec), 0);
    EXPECT_EQ(rec.perm_mac, "001122334455");
    EXPECT_EQ(mri._get_curr_MAC(&rec), 0);
    EXPECT_EQ(rec.curr_mac, "00112233446F");

    // The record's address is printed whole, not cut to 32 bits.
    bool found = false;
    // The loop looks for the message by its start and reads the hex number behind it. The check
    // expects the allocation to lie above 4 GiB, as is usual in a 64-bit process. The found flag
    // keeps the test from passing when the message was never logged.
    for (const nrxlog::Record &r : log.all()) {
        const std::string prefix = "permaddr_data addr malloc is 0x";
        if (r.message.compare(0, prefix.size(), prefix) != 0)
            continue;
        found = true;
        EXPECT_GT(std::strtoull(r.message.c_str() + prefix.size(), nullptr, 16), 0xFFFFFFFFull);
    }
    EXPECT_TRUE(found);

    // The permanent address request has three failure messages: one for EOPNOTSUPP, one for a
    // positive result with errno 0, and one for any other errno. The positive result reaches the
    // caller as 1.
    struct Case {
        const char *conf;
        int perm_rc;
        const char *message;
    } cases[] = {
        {"permaddr = EOPNOTSUPP\nhwaddr = ENODEV\n", -1,
         "ERROR: ETHTOOL_GPERMADDR ioctl to vmnic2 failed with rval -1, (errno 95) EOPNOTSUPP!\n"},
        {"permaddr = positive\nhwaddr = EIO\n", 1, "ERROR: ETHTOOL_GPERMADDR ioctl to vmnic2 failed with rval 1, errno 0\n"},
        {"permaddr = EIO\nhwaddr = EIO\n", -1, "ERROR: ETHTOOL_GPERMADDR ioctl to vmnic2 failed, (errno=5, -1), "},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.conf);
        host.driver("vmnic2", c.conf);
        EXPECT_EQ(mri._get_perm_MAC(&rec), c.perm_rc);
        // Both addresses were read before the loop and must survive each failure.
        EXPECT_EQ(rec.perm_mac, "001122334455");
        EXPECT_EQ(mri._get_curr_MAC(&rec), 0);
        EXPECT_EQ(rec.curr_mac, "00112233446F");
        EXPECT_TRUE(log.has_prefix(c.message));
    }
    // A missing device, ENODEV, is logged as information, any other failure tried here as an
    // error.
    EXPECT_TRUE(log.has_prefix("INFO: ioctl(SIOCGIFHWADDR) for vmnic2: errno=19, No such device, "));
    EXPECT_TRUE(log.has_prefix("ERROR: ioctl(SIOCGIFHWADDR) for vmnic2: errno=5, Input/output error, "));
    ::close(rec.sock_desc);
}

// A name that does not fit the interface request's 15 characters fails the
// request instead of running past it.
TEST_F(Legacy, NameTooLongForTheInterfaceRequest)
{
    EthernetMRI mri(logger);
    // The name has 16 characters. The interface request's name field has 16 bytes, one of them for
    // the terminating null.
    host.driver("vmnic12345678901", "link = 1\nhwaddr = 00:11:22:33:44:6f\n");
    net_if rec(logger);
    rec.if_name = "vmnic12345678901";
    // The node is opened directly because _get_socket_desc refuses a name this long. With a valid
    // descriptor, the failures below come from filling the request.
    rec.sock_desc = ::open(host.host.at("/dev/vmnic12345678901").c_str(), O_RDWR);
    ASSERT_GE(rec.sock_desc, 0);
    // Starting from 1 shows that the status is reset to 0 even when the request cannot be built.
    rec.link_status = 1;
    EXPECT_NE(mri._get_link_status(&rec), 0);
    EXPECT_EQ(rec.link_status, 0);
    EXPECT_NE(mri._get_driver_info(&rec), 0);
    // As with a failed ioctl, the result is 0, and the address stays empty.
    EXPECT_EQ(mri._get_curr_MAC(&rec), 0);
    EXPECT_EQ(rec.curr_mac, "");
    EXPECT_TRUE(log.has("ERROR: NIC name vmnic12345678901 does not fit the interface request"));
    ::close(rec.sock_desc);
}

TEST_F(Legacy, StatisticsByName)
{
    EthernetMRI mri(logger);
    // Nearly every value is different, so two swapped counters would show. The last two names
    // belong to no counter: rx_bytesX merely begins like rx_bytes, so names have to match whole.
    net_if rec = opened(mri, "vmnic4",
                        "stat rx_bytes = 100\nstat tx_octets = 2\nstat rx_ucast_packets = 3\nstat tx_packets = 4\n"
                        "stat rx_align_errors = 5\nstat tx_deferred = 6\nstat tx_excess_collisions = 7\n"
                        "stat rx_frame_errors = 8\nstat rx_mac_ctrl_rcvd = 9\nstat tx_mac_errors = 10\n"
                        "stat tx_late_collisions = 11\nstat tx_mult_collisions = 12\n"
                        "stat tx_single_coll_ok = 13\nstat rx_octets = 0x1000000000\nstat rx_bytesX = 99\n"
                        "stat rx_broadcast = 98\n");
    // _get_driver_info has to come first, because it sets n_stats, the number of statistics that
    // _get_eth_stats asks for.
    ASSERT_EQ(mri._get_driver_info(&rec), 0);
    EXPECT_EQ(rec.n_stats, 16u);
    ASSERT_EQ(mri._get_eth_stats(&rec), 0);
    // The value also needs more than 32 bits, so a counter cut to that width would read 0.
    EXPECT_EQ(rec.rx_bytes, 0x1000000000u);  // rx_octets comes later than rx_bytes
    EXPECT_EQ(rec.tx_bytes, 2u);
    EXPECT_EQ(rec.rx_packets, 3u);
    EXPECT_EQ(rec.tx_packets, 4u);
    EXPECT_EQ(rec.align_errors, 5u);
    EXPECT_EQ(rec.deferred_tx, 6u);
    EXPECT_EQ(rec.excessive_collisions, 7u);
    EXPECT_EQ(rec.fcs_errors, 8u);
    EXPECT_EQ(rec.int_mac_rx_errors, 9u);
    EXPECT_EQ(rec.int_mac_tx_errors, 10u);
    EXPECT_EQ(rec.late_collisions, 11u);
    EXPECT_EQ(rec.multi_collisions, 12u);
    EXPECT_EQ(rec.single_collisions, 13u);
    ::close(rec.sock_desc);

    // n_stats 0 reads nothing.
    net_if none = opened(mri, "vmnic5", "stat rx_bytes = 100\n");
    // _get_driver_info was not called on this record, so the count is still 0 although the driver
    // has one statistic. That is a success, not an error.
    EXPECT_EQ(none.n_stats, 0u);
    ASSERT_EQ(mri._get_eth_stats(&none), 0);
    EXPECT_EQ(none.rx_bytes, 0u);
    ::close(none.sock_desc);

    // A failing request is the result; the counters stay.
    for (const char *conf : {"gstrings = EIO\nstat rx_bytes = 100\n", "gstats = EIO\nstat rx_bytes = 100\n"}) {
        SCOPED_TRACE(conf);
        net_if f = opened(mri, "vmnic6", conf);
        // The count is set by hand so that the requests are really made, and 42 marks a counter
        // that must not change.
        f.n_stats = 1;
        f.rx_bytes = 42;
        EXPECT_EQ(mri._get_eth_stats(&f), -1);
        EXPECT_EQ(f.rx_bytes, 42u);
        ::close(f.sock_desc);
    }
    EXPECT_TRUE(log.has("ERROR: ETHTOOL_GSTRINGS ioctl to vmnic6 failed with errno 5 Input/output error\n"));
    EXPECT_TRUE(log.has("ERROR: ETHTOOL_GSTATS ioctl to vmnic6 failed with errno 5 Input/output error\n"));
}

// Each name of the driver statistics table, alone among names of no
// counter, fills its counter and no other.
TEST_F(Legacy, EveryStatisticsNameFillsItsCounter)
{
    using Counter = uint64_t net_if::*;
    // A pointer to member lets a row say which field of the record it fills, so one loop can check
    // them all.
    struct Named {
        const char *name;
        Counter counter;
    };
    // The driver's names, and then the counters under their own names.
    const Named names[] = {
        {"rx_bytes", &net_if::rx_bytes},
        {"rx_octets", &net_if::rx_bytes},
        {"rx bytes", &net_if::rx_bytes},
        {"tx_bytes", &net_if::tx_bytes},
        {"tx_octets", &net_if::tx_bytes},
        {"tx bytes", &net_if::tx_bytes},
        {"rx_ucast_packets", &net_if::rx_packets},
        {"rx_packets", &net_if::rx_packets},
        {"tx_ucast_packets", &net_if::tx_packets},
        {"tx_packets", &net_if::tx_packets},
        {"rx_align_errors", &net_if::align_errors},
        {"tx_deferred", &net_if::deferred_tx},
        {"tx_excess_collisions", &net_if::excessive_collisions},
        {"tx_excessive_collisions", &net_if::excessive_collisions},
        {"rx_fcs_errors", &net_if::fcs_errors},
        {"rx_frame_errors", &net_if::fcs_errors},
        {"rx_mac_ctrl_frames", &net_if::int_mac_rx_errors},
        {"rx_mac_ctrl_rcvd", &net_if::int_mac_rx_errors},
        {"rx_errors", &net_if::int_mac_rx_errors},
        {"tx_errors", &net_if::int_mac_tx_errors},
        {"tx_mac_errors", &net_if::int_mac_tx_errors},
        {"tx_late_collisions", &net_if::late_collisions},
        {"tx_multi_collisions", &net_if::multi_collisions},
        {"tx_mult_collisions", &net_if::multi_collisions},
        {"tx_multi_coll_ok", &net_if::multi_collisions},
        {"tx_single_collisions", &net_if::single_collisions},
        {"tx_single_coll_ok", &net_if::single_collisions},
    };
    // Several names above share a counter, so this second table lists each counter once. Its names
    // serve as labels in failure messages.
    const Named counters[] = {
        {"rx_bytes", &net_if::rx_bytes},
        {"tx_bytes", &net_if::tx_bytes},
        {"rx_packets", &net_if::rx_packets},
        {"tx_packets", &net_if::tx_packets},
        {"align_errors", &net_if::align_errors},
        {"deferred_tx", &net_if::deferred_tx},
        {"excessive_collisions", &net_if::excessive_collisions},
        {"fcs_errors", &net_if::fcs_errors},
        {"int_mac_rx_errors", &net_if::int_mac_rx_errors},
        {"int_mac_tx_errors", &net_if::int_mac_tx_errors},
        {"late_collisions", &net_if::late_collisions},
        {"multi_collisions", &net_if::multi_collisions},
        {"single_collisions", &net_if::single_collisions},
    };
    EthernetMRI mri(logger);
    // The tested name stands second of three, so a value taken from the wrong position would be 5
    // or 6 instead of 77. tx_errors_x would also put 6 into the transmit error counter if names
    // were compared by their beginning.
    for (const auto &n : names) {
        SCOPED_TRACE(n.name);
        net_if rec = opened(mri, "vmnic4",
                            std::string("stat rx_drops = 5\nstat ") + n.name + " = 77\nstat tx_errors_x = 6\n");
        ASSERT_EQ(mri._get_driver_info(&rec), 0);
        ASSERT_EQ(mri._get_eth_stats(&rec), 0);
        // Every counter is looked at: 77 in the one the name belongs to and 0 in the other twelve.
        for (const auto &c : counters)
            EXPECT_EQ(rec.*c.counter, c.counter == n.counter ? 77u : 0u) << c.name;
        ::close(rec.sock_desc);
    }
}

// The driver now has more statistics than when n_stats was read, and
// writes them all: the buffers hold them and the first n_stats are read.
TEST_F(Legacy, GrownStatisticsCountStaysInsideTheBuffers)
{
    EthernetMRI mri(logger);
    // Two statistics are counted here. The driver text is then replaced by one with six, with the
    // descriptor still open, so the next reply is larger than the record expects.
    net_if rec = opened(mri, "vmnic4", "sized_by_driver = 1\nstat rx_bytes = 1\nstat tx_bytes = 2\n");
    ASSERT_EQ(mri._get_driver_info(&rec), 0);
    ASSERT_EQ(rec.n_stats, 2u);
    host.driver("vmnic4", "sized_by_driver = 1\nstat rx_bytes = 1\nstat tx_bytes = 2\nstat rx_packets = 3\n"
                          "stat tx_packets = 4\nstat rx_errors = 5\nstat tx_errors = 6\n");
    ASSERT_EQ(mri._get_eth_stats(&rec), 0);
    EXPECT_EQ(rec.rx_bytes, 1u);
    EXPECT_EQ(rec.tx_bytes, 2u);
    // The third statistic was delivered but lies past n_stats, so it is ignored, and the record's
    // count is not raised.
    EXPECT_EQ(rec.rx_packets, 0u);
    EXPECT_EQ(rec.n_stats, 2u);

    // A reply claiming more names than the request had room for.
    host.driver("vmnic4", "strings_len = 1000\nstat rx_bytes = 7\nstat tx_bytes = 8\n");
    rec.n_stats = 1000;
    ASSERT_EQ(mri._get_eth_stats(&rec), 0);
    EXPECT_EQ(rec.rx_bytes, 7u);
    EXPECT_EQ(rec.tx_bytes, 8u);

    // A count beyond belief is not allocated.
    rec.n_stats = 0xFFFFFFFFu;
    // At 32 bytes a name, this count would need about 128 GiB for the names alone. The result is 1
    // here, while a failed request gives -1.
    EXPECT_EQ(mri._get_eth_stats(&rec), 1);
    EXPECT_TRUE(log.has("No memory available for ethtool strings and stats!\n"));
    ::close(rec.sock_desc);
}

TEST_F(Legacy, NetXenPartitionCheck)
{
    host.nic_list("vmnic0\nvmnic1\n");
    host.nic("vmnic0", "linkStatus = Up\n");
    host.nic("vmnic1", "linkStatus = Up\n");
    EthernetMRI mri(logger);
    // This fills netIfList, where _getNtXnPartitionInfo later finds a NIC by its name.
    ASSERT_EQ(mri.get_network_data(), 0);
    host.driver("vmnic0", "");
    // The descriptor must be stored in the list's own record, not in a copy, as that is the one
    // looked up. The record of vmnic1 stays unopened for the check further down.
    ASSERT_EQ(mri._get_socket_desc(&mri.netIfList[0]), 0);

    // The answer is the driver's result word followed by its data word. The whole data word has to
    // be 1: 0x101 ends in the same byte but does not count. An error in the result word still
    // returns 0, with the NIC taken as not partitioned, whereas a failed ioctl returns 1.
    struct Case {
        const char *answer;
        int rc;
        unsigned partitioned;
    } cases[] = {
        {"0 1", 0, 1},
        {"0 2", 0, 0},
        {"0 0x101", 0, 0},
        {"5 1", 0, 0},  // the driver's result word tells an error
        {"EIO", 1, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.answer);
        host.driver("vmnic0", std::string("netxen = ") + c.answer + "\n");
        // The 7 shows that the output is written in each case, also after a failed ioctl.
        unsigned partitioned = 7;
        EXPECT_EQ(mri._getNtXnPartitionInfo("vmnic0", partitioned), c.rc);
        EXPECT_EQ(partitioned, c.partitioned);
    }
    EXPECT_TRUE(log.has("partitionInfo from NetXen ioctl is (pData)0x1  ; (iocmd) 01 00 00 00"));
    EXPECT_TRUE(log.has("NetXen ioctl rv returns ERROR (0x5)."));
    EXPECT_TRUE(log.has("NetXen ioctl failed: Input/output error\n"));

    host.driver("vmnic0", "netxen = 0 0xFFFFFF80\n");
    unsigned partitioned = 7;
    EXPECT_EQ(mri._getNtXnPartitionInfo("vmnic0", partitioned), 0);
    // The bytes are printed as signed values widened to 32 bits, lowest first. 0xFFFFFF80 is
    // stored as 80 ff ff ff, so 80 appears as ffffff80 and each ff as ffffffff.
    EXPECT_TRUE(log.has("partitionInfo from NetXen ioctl is (pData)0xffffff80  ; (iocmd) ffffff80 ffffffff ffffffff ffffffff"));

    // Not opened, or not listed.
    partitioned = 7;
    // A listed NIC that is not open sets the output to 0, but one that is not in the list leaves
    // it as it was.
    EXPECT_EQ(mri._getNtXnPartitionInfo("vmnic1", partitioned), 1);
    EXPECT_EQ(partitioned, 0u);
    EXPECT_TRUE(log.has("ERROR opening socket for NetXen ioctl!"));
    partitioned = 7;
    EXPECT_EQ(mri._getNtXnPartitionInfo("vmnic9", partitioned), 1);
    EXPECT_EQ(partitioned, 7u);
    EXPECT_TRUE(log.has("ERROR finding vmnic9 in EthMRI data struct"));
}

// Writes one inventory line for each function, numbered from 0 in slot 0 of the bus. For example,
// functions(1, 6, "0x14e4", "0x1650") gives: function 6 0 0 0x14e4 0x1650 vmnic0 "Port". Joined
// calls start again at function 0, so numbers and NIC names can repeat.
std::string functions(int count, int bus, const char *vendor, const char *device)
{
    std::string text;
    for (int f = 0; f < count; ++f)
        text += "function " + std::to_string(bus) + " 0 " + std::to_string(f) + " " + vendor + " " + device +
                " vmnic" + std::to_string(f) + " \"Port\"\n";
    return text;
}

TEST_F(Legacy, BroadcomPartitionCheck)
{
    // Three functions make the adapter partitioned and two do not. Functions count if they share
    // the bus and the vendor: in the third case four are listed, but one is on bus 6 and one has
    // vendor 0x8086, which leaves two. With an unsupported device id or an empty inventory the
    // result is 1 and the output keeps its 7.
    struct Case {
        const char *name;
        std::string inventory;
        unsigned device_id;
        int rc;
        unsigned partitioned;
    } cases[] = {
        {"three functions", functions(3, 5, "0x14e4", "0x1650"), 0x1650, 0, 1},
        {"two functions", functions(2, 5, "0x14e4", "0x1650"), 0x1650, 0, 0},
        {"three on other devices",
         functions(2, 5, "0x14e4", "0x1650") + functions(1, 6, "0x14e4", "0x1650") + functions(1, 5, "0x8086", "0x1650"),
         0x1650, 0, 0},
        {"another device id", functions(3, 5, "0x14e4", "0x1657"), 0x1657, 1, 7},
        {"empty inventory", "", 0x1650, 1, 7},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case has its own host, and the inventory is in place before the EthernetMRI is
        // built.
        Host h;
        h.pci(c.inventory);
        EthernetMRI mri(logger);
        unsigned partitioned = 7;
        EXPECT_EQ(mri._getBrcmPartitionInfo(c.device_id, pcidev_t{0, 5, 0, 0}, partitioned), c.rc);
        EXPECT_EQ(partitioned, c.partitioned);
    }
    EXPECT_TRUE(log.has("Ethernet interface is not a Broadcom Plyx-10 Capable device."));
    EXPECT_TRUE(log.has("Total Functions found 3"));
    EXPECT_TRUE(log.has("Ethernet interface is partitioned"));
}

TEST_F(Legacy, AdapterPartitionedByItsFunctionCount)
{
    // The count has to be exactly 8; neither 7 nor 16 will do. In the fourth case 4 + 4 functions
    // on bus 5 make 8, and the three on bus 6 are left out.
    struct Case {
        std::string inventory;
        bool want;
    } cases[] = {
        {functions(8, 5, "0x14e4", "0x1650"), true},
        {functions(7, 5, "0x14e4", "0x1650"), false},
        {functions(16, 5, "0x14e4", "0x1650"), false},
        // Whatever their vendors and ids.
        {functions(4, 5, "0x14e4", "0x1650") + functions(4, 5, "0x8086", "0x1572") + functions(3, 6, "0x8086", "0x1572"),
         true},
        {"", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.inventory);
        Host h;
        h.pci(c.inventory);
        EthernetMRI mri(logger);
        // The question is asked for function 3, yet all functions of its device are counted.
        EXPECT_EQ(mri.isAdapterPartitioned(pcidev_t{0, 5, 0, 3}), c.want);
    }
    EXPECT_TRUE(log.has("isAdapterPartitioned(): Ethernet interface is partitioned"));
    EXPECT_TRUE(log.has("isAdapterPartitioned(): Total Functions found 16"));
}

}  // namespace
