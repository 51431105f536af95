/*
 * Drives the NIC access layer against a fake host: the tests write small text files with a
 * driver's answers or the collector's output, call the readers and check the fields they fill. Two
 * driver paths are covered, a native one fed from /fixture/nicmgmt and a legacy one fed from
 * /fixture/nicdev through a replaceable control object. The fixture sets the hypervisor globals
 * and that object before a test and puts the globals back after it. NicFiles reuses the same setup
 * for the parsers of the address, interface, vSwitch, route and NIC lists, and also runs them over
 * randomly damaged input.
 */
#include "common_utilities.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <random>
#include <string>

#include "fixture_host.h"
#include "kesta_globals.h"
#include "nicdev_fixture.h"
#include "port_map_vmw.h"

namespace {

using kesta::testing::FixtureHost;

// Everything but the name and the bus address starts at zero. snprintf cuts a text that is too
// long for its field and still terminates it.
vqxNicIfPhysical_t phys(const char *name, const char *bus = "0000:02:00.0")
{
    vqxNicIfPhysical_t p{};
    std::snprintf(p.InterfaceName, sizeof p.InterfaceName, "%s", name);
    std::snprintf(p.busdevfuncStr, sizeof p.busdevfuncStr, "%s", bus);
    return p;
}

// gtest builds a new object for each test, so the host and devctl are made anew every time.
// saved_hv and saved_esx read the globals while the object is constructed, before SetUp() changes
// them; that is what lets TearDown() restore the old values.
struct NicAccess : ::testing::Test {
    FixtureHost host{"default"};
    FixtureNicDevCtl devctl;
    int saved_hv = isVMwareHypervisor, saved_esx = isVMwareESXi_5;
    void SetUp() override
    {
        isVMwareHypervisor = 1;
        isVMwareESXi_5 = 4;
        set_nic_devctl(&devctl);
    }
    void TearDown() override
    {
        // devctl is a member and is destroyed with the fixture, so its pointer is withdrawn first.
        // Left in place, it would refer to a dead object.
        set_nic_devctl(nullptr);
        isVMwareHypervisor = saved_hv;
        isVMwareESXi_5 = saved_esx;
    }
    // Sets what the native driver answers for one NIC. Calling it again for the same NIC replaces
    // the earlier answers, which the loops over cases depend on.
    void native(const std::string &nic, const std::string &conf)
    {
        host.write("/fixture/nicmgmt/" + nic + ".conf", conf);
    }
    // A legacy NIC needs two files: an empty node under /dev, and the conf file that holds the
    // answers.
    void legacy(const std::string &nic, const std::string &conf)
    {
        host.write("/dev/" + nic, "");
        host.write("/fixture/nicdev/" + nic + ".conf", conf);
    }
};

// The status word is matched without regard to case. An empty status gives link_down, and so does
// a failing properties call, even though the text in that case still says Up.
TEST_F(NicAccess, NativeLinkStates)
{
    struct Case {
        const char *conf;
        link_status_t want;
    } cases[] = {
        {"linkStatus = Up\n", link_up},
        {"linkStatus = up\n", link_up},
        {"linkStatus = UP\n", link_up},
        {"linkStatus = Down\n", link_down},
        {"linkStatus = \n", link_down},
        {"linkStatus = Up\nfail.properties = 0x0bad0010\n", link_down},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.conf);
        native("vmnic0", c.conf);
        vqxNicIfPhysical_t p = phys("vmnic0");
        EXPECT_EQ(get_phys_link_status_native_common(&p), c.want);
    }
    // A NIC without a conf file also reads as down on this path; the legacy path answers
    // link_unknown for a missing device.
    vqxNicIfPhysical_t gone = phys("vmnic9");
    EXPECT_EQ(get_phys_link_status_native_common(&gone), link_down);
}

TEST_F(NicAccess, NativeDriverFactsWithLargerPropertyArrays)
{
    native("vmnic4", "linkStatus = Up\nduplexSetting = full\nlinkSpeed = 10000\n"
                     "macAddress = 3c:fd:fe:a1:b2:c3\nports = FIBRE, DA, TP\n"
                     "advModes = 10000BaseSR/Full\nwakeOn = \n"
                     "driverName = i40en\nversion = 1.8.6\nfwVersion = 6.01 0x80003554\n");
    vqxNicIfPhysical_t p = phys("vmnic4", "0000:04:00.0");
    NicMgmtProperties props;
    // The init call already sets numFilled to 3, one for each name in the ports line, before the
    // properties are requested. The entries themselves are read only after NicMgmtCall() has
    // returned 0. The deinit call resets the pointer to null, so the entries must not be used
    // after it.
    initCommonMgmtProps(&props, "vmnic4");
    EXPECT_EQ(props.supportedPortsInfo.numFilled, 3u);  // sized for the real call
    ASSERT_NE(props.supportedPortsInfo.ports, nullptr);
    EXPECT_EQ(NicMgmtCall(NICMGMT_GET_PROPERTIES, "vmnic4", &props), 0);
    EXPECT_STREQ(props.supportedPortsInfo.ports[2], "TP");
    deinitCommonMgmtProps(&props);
    EXPECT_EQ(props.supportedPortsInfo.ports, nullptr);

    ethtool_info info;
    ASSERT_EQ(get_ethtool_info_native_common(&p, &info), 0);
    EXPECT_STREQ(info.pdriver_name, "i40en");
    EXPECT_STREQ(info.pdriver_version, "1.8.6");
    EXPECT_STREQ(info.pfirmware_version, "6.01 0x80003554");
    // The conf text has no bus line, so this address can only come from the record that phys()
    // made.
    EXPECT_STREQ(info.pbus_info, "0000:04:00.0");
    EXPECT_EQ(info.link_speed, 10000);
    EXPECT_EQ(info.duplex, 1);
    EXPECT_EQ(info.link_status, link_up);
    const uint8_t mac[6] = {0x3c, 0xfd, 0xfe, 0xa1, 0xb2, 0xc3};
    EXPECT_EQ(std::memcmp(info.perm_addr, mac, 6), 0);

    // A driver-info failure is only logged; a properties failure is the result.
    native("vmnic4", "linkStatus = Up\nfail.driverinfo = 5\n");
    EXPECT_EQ(get_ethtool_info_native_common(&p, &info), 0);
    // info still held i40en from the call above, so the empty name shows that old driver text does
    // not survive a call that could not read it.
    EXPECT_STREQ(info.pdriver_name, "");
    native("vmnic4", "fail.properties = 0x0bad0010\n");
    // The driver's error code is handed back unchanged, not turned into -1 as the counter call
    // below does.
    EXPECT_EQ(get_ethtool_info_native_common(&p, &info), 0x0bad0010);
}

TEST_F(NicAccess, NativeCounters)
{
    native("vmnic0", "bytesRx = 0x100000005\nbytesTx = 7\npacketsTx = 9\npacketsRx = 100\n"
                     "broadcastPktsRx = 4\nmulticastPktsRx = 6\nrxFrameErrors = 1\nerrorsRx = 2\n"
                     "errorsTx = 3\nrxLengthErrors = 8\ndroppedRx = 11\ndroppedTx = 12\n");
    vqxNicIfPhysical_t p = phys("vmnic0");
    nic_stats_t s{};
    std::strcpy(s.ifname, "vmnic0");
    s.AdapterOutDiscards = 99;  // rewritten whole
    ASSERT_EQ(vmw_get_stat_values_native_common(&p, &s), 0);
    // The name is the one field that has to survive the rewrite of the record.
    EXPECT_STREQ(s.ifname, "vmnic0");
    EXPECT_EQ(s.AdapterInOctets, 5u);  // low 32 bits
    EXPECT_EQ(s.AdapterOutOctets, 7u);
    EXPECT_EQ(s.AdapterGoodTransmits, 9u);
    // On this path only the 4 broadcast packets are counted here. The 6 multicast packets are left
    // out, while the legacy path adds the two.
    EXPECT_EQ(s.AdapterInNUCastPackets, 4u);
    EXPECT_EQ(s.AdapterGoodReceives, 100u);
    // Unicast is derived: 100 received, less 4 broadcast and 6 multicast, leaves 90.
    EXPECT_EQ(s.AdapterInUCastPackets, 90u);
    EXPECT_EQ(s.AdapterAlignmentErrors, 1u);
    EXPECT_EQ(s.AdapterInternalMacReceiveErrors, 2u);
    EXPECT_EQ(s.AdapterInternalMacTransmitErrors, 3u);
    EXPECT_EQ(s.AdapterFrameTooLongs, 8u);
    EXPECT_EQ(s.AdapterInDiscards, 11u);
    // The 99 set before the call is gone, and droppedTx = 12 is not carried into this field on the
    // native path.
    EXPECT_EQ(s.AdapterOutDiscards, 0u);
    native("vmnic0", "fail.stats = 1\n");
    // The conf asks for error 1, but the caller sees -1 for a failed read, the same as for a null
    // record.
    EXPECT_EQ(vmw_get_stat_values_native_common(&p, &s), -1);
    EXPECT_EQ(vmw_get_stat_values_native_common(&p, nullptr), -1);
}

TEST_F(NicAccess, LegacyDriverFacts)
{
    // mac_last shows which address was taken. With permaddr present it is 0x55, even though hwaddr
    // ends in 66. When the permanent address is unsupported, or the request answers with a
    // positive value, hwaddr is used instead. A real error such as EIO leaves the address zero,
    // yet the call still succeeds. An unsupported GSET or a speed of 65535 gives speed 0, whereas
    // EIO from GSET fails the whole call with 1.
    struct Case {
        const char *name;
        const char *conf;
        int rc;
        uint16_t speed;
        link_status_t link;
        uint8_t mac_last;
    } cases[] = {
        {"full", "driver = tg3\nversion = 3.1\nfw = v1\nbus = 0000:02:00.1\nlink = 1\n"
                 "gset = 1000 1 1\npermaddr = 00:11:22:33:44:55\nhwaddr = 00:11:22:33:44:66\n",
         0, 1000, link_up, 0x55},
        {"no GSET", "driver = e1000\nlink = 0\ngset = EOPNOTSUPP\npermaddr = 00:11:22:33:44:55\n", 0, 0,
         link_down, 0x55},
        {"unknown speed", "driver = e1000\nlink = 1\ngset = 65535 1 0\npermaddr = 00:11:22:33:44:55\n", 0, 0,
         link_up, 0x55},
        {"no GPERMADDR", "driver = e1000\nlink = 1\ngset = 100 0 0\npermaddr = EOPNOTSUPP\n"
                         "hwaddr = 00:11:22:33:44:66\n",
         0, 100, link_up, 0x66},
        {"positive GPERMADDR", "driver = e1000\nlink = 1\npermaddr = positive\nhwaddr = 00:11:22:33:44:67\n", 0,
         0, link_up, 0x67},
        {"GPERMADDR error", "driver = e1000\nlink = EOPNOTSUPP\npermaddr = EIO\nhwaddr = 00:11:22:33:44:67\n", 0,
         0, link_unknown, 0x00},
        {"GSET error", "driver = e1000\nlink = 1\ngset = EIO\n", 1, 0, link_up, 0x00},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        legacy("vmnic1", c.conf);
        ethtool_info info;
        EXPECT_EQ(get_ethtool_info("vmnic1", &info), c.rc);
        // After a failure the record is not compared, so the speed, link and address listed for
        // the GSET error case are never looked at.
        if (c.rc != 0)
            continue;
        EXPECT_EQ(info.link_speed, c.speed);
        EXPECT_EQ(info.link_status, c.link);
        EXPECT_EQ(info.perm_addr[5], c.mac_last);
    }
    // The same NIC is written once more with complete answers, to check the text fields and the
    // autonegotiation and duplex flags that the table has no columns for.
    legacy("vmnic1", "driver = tg3\nversion = 3.1\nfw = v1\nbus = 0000:02:00.1\nlink = 1\ngset = 1000 1 1\n");
    ethtool_info info;
    ASSERT_EQ(get_ethtool_info("vmnic1", &info), 0);
    EXPECT_STREQ(info.pdriver_name, "tg3");
    EXPECT_STREQ(info.pbus_info, "0000:02:00.1");
    EXPECT_EQ(info.autoneg, 1);
    EXPECT_EQ(info.duplex, 1);
    // No device, a name too long for an interface request, a name that is a path.
    EXPECT_EQ(get_ethtool_info("vmnic7", &info), 1);
    // This name has 18 characters, while a Linux interface request has room for 15 and a
    // terminator.
    EXPECT_EQ(get_ethtool_info("vmnic1234567890123", &info), 1);
    EXPECT_EQ(get_ethtool_info("../etc/passwd", &info), 1);
    // With no device to ask, the state is unknown, not down.
    EXPECT_EQ(get_phys_link_status(-1, "vmnic7"), link_unknown);
}

TEST_F(NicAccess, LegacyCounters)
{
    legacy("vmnic2", "stat rx_broadcast = 3\nstat rx_multicast = 4\nstat rx_packets = 50\n"
                     "stat tx_packets = 60\nstat rx_bytesX = 1000\nstat rx_bytes = 0x100000002\n"
                     "stat rx_length_errors = 5\nstat rx_long_length_errors = 6\nstat tx_dropped = 1\n");
    nic_stats_t s{};
    std::strcpy(s.ifname, "vmnic2");
    // n_stats is set by the caller and tells the call how many statistics the driver was known to
    // have. It matches the nine stat lines above.
    s.n_stats = 9;
    ASSERT_EQ(vmw_get_stat_values(&s), 0);
    EXPECT_EQ(s.AdapterInNUCastPackets, 7u);  // summed
    // The fallback takes the 50 good receives as they are; the 7 broadcast and multicast packets
    // are not subtracted, unlike on the native path.
    EXPECT_EQ(s.AdapterInUCastPackets, 50u);  // no unicast counter: good receives
    EXPECT_EQ(s.AdapterOutUCastPackets, 60u);
    // The value 0x100000002 keeps only its low 32 bits, which gives 2. Had rx_bytesX been matched
    // by its beginning, its 1000 would have shown up here.
    EXPECT_EQ(s.AdapterInOctets, 2u);  // a name that only begins alike is ignored
    // Both length error counters go into this field: 5 + 6 = 11.
    EXPECT_EQ(s.AdapterFrameTooLongs, 11u);
    EXPECT_EQ(s.AdapterOutDiscards, 1u);
    EXPECT_EQ(s.n_stats, 9);

    // A strings reply shorter than asked: only what it vouches for is read.
    legacy("vmnic2", "strings_len = 2\nstat rx_broadcast = 3\nstat rx_multicast = 4\nstat rx_packets = 50\n");
    // The record is cleared so that numbers left from the call above cannot pass for new ones.
    s = {};
    std::strcpy(s.ifname, "vmnic2");
    s.n_stats = 3;
    ASSERT_EQ(vmw_get_stat_values(&s), 0);
    EXPECT_EQ(s.AdapterInNUCastPackets, 7u);
    // Three names were asked for but the reply covers two, so rx_broadcast and rx_multicast are
    // used (3 + 4 = 7 above) and rx_packets = 50 is not.
    EXPECT_EQ(s.AdapterGoodReceives, 0u);

    // Failing string set: the record stays as it was.
    legacy("vmnic2", "gstrings = EIO\nstat rx_packets = 50\n");
    s = {};
    std::strcpy(s.ifname, "vmnic2");
    s.n_stats = 1;
    s.AdapterGoodReceives = 42;
    // The failing request is not reported to the caller: the result is 0, and the old value of 42
    // is the only sign that nothing was read.
    EXPECT_EQ(vmw_get_stat_values(&s), 0);
    EXPECT_EQ(s.AdapterGoodReceives, 42u);
    // An absurd count is refused, not allocated.
    s.n_stats = 1 << 30;
    // At the 32 bytes ethtool uses for each name, 1 << 30 entries would take 32 GiB for the names
    // alone.
    EXPECT_EQ(vmw_get_stat_values(&s), -1);
    EXPECT_EQ(vmw_get_stat_values(nullptr), -1);
}

// The driver may have more statistics now than when its count was read,
// and writes every one it has whatever room the request gives: the
// buffers hold them all and only the counted ones are read.
TEST_F(NicAccess, LegacyCountersStayInsideTheBuffers)
{
    // Nine statistics, with rx_bytes and tx_bytes first, so a caller that knows of only two still
    // finds both of them.
    const std::string grown = "sized_by_driver = 1\nstat rx_bytes = 1\nstat tx_bytes = 2\nstat rx_packets = 3\n"
                              "stat tx_packets = 4\nstat rx_errors = 5\nstat tx_errors = 6\nstat tx_dropped = 7\n"
                              "stat rx_discards = 8\nstat rx_fcs_errors = 9\n";
    // n_stats is the old count in the record, and the conf decides what the driver has now. In the
    // first case the driver writes nine values while the record counts two: rx_bytes 1 and
    // tx_bytes 2 are read, and rx_packets = 3 lies past the count, so good_receives stays 0. In
    // the third case the record counts nine but only one is left, and the fields without a
    // statistic stay 0. The last case is refused with -1 because of the driver's present count,
    // although the record's own count is just 1.
    struct Case {
        const char *what;
        std::string conf;
        int n_stats;
        int rc;
        uint32_t rx_bytes, tx_bytes, good_receives;
    } cases[] = {
        {"grown from 2 to 9", grown, 2, 0, 1, 2, 0},
        {"the fresh count failing: the known one is used",
         "gdrvinfo = EIO\nstat rx_bytes = 1\nstat tx_bytes = 2\nstat rx_packets = 3\n", 2, 0, 1, 2, 0},
        {"shrunk from 9 to 1", "stat rx_bytes = 10\n", 9, 0, 10, 0, 0},
        {"a strings reply claiming more than asked", "strings_len = 1000\nstat rx_bytes = 7\nstat tx_bytes = 8\n", 2, 0,
         7, 8, 0},
        {"a count beyond belief now", "sized_by_driver = 1\nn_stats = 0x40000000\nstat rx_bytes = 1\n", 1, -1, 0, 0,
         0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        legacy("vmnic2", c.conf);
        nic_stats_t s{};
        std::strcpy(s.ifname, "vmnic2");
        s.n_stats = c.n_stats;
        ASSERT_EQ(vmw_get_stat_values(&s), c.rc);
        EXPECT_EQ(s.AdapterInOctets, c.rx_bytes);
        EXPECT_EQ(s.AdapterOutOctets, c.tx_bytes);
        EXPECT_EQ(s.AdapterGoodReceives, c.good_receives);
        // A different count found during the call is not written back, whether the call succeeds
        // or fails.
        EXPECT_EQ(s.n_stats, c.n_stats);
    }
}

// vmnic1 is the second uplink of vmk1, so the search has to go through the whole uplink list of an
// interface and not stop at its first entry.
TEST_F(NicAccess, DynamicInfoTakesTheFirstInterfaceThatUsesTheNic)
{
    ipTable_t ips[2]{};
    std::strcpy(ips[0].vmkName, "vmk0");
    ips[0].ifcount = 1;
    std::strcpy(ips[0].ifName[0], "vmnic0");
    std::strcpy(ips[0].MapIPV4Address, "10.0.0.5");
    std::strcpy(ips[1].vmkName, "vmk1");
    ips[1].ifcount = 2;
    std::strcpy(ips[1].ifName[0], "vmnic3");
    std::strcpy(ips[1].ifName[1], "vmnic1");
    std::strcpy(ips[1].MapIPV4Address, "10.0.1.5");
    std::strcpy(ips[1].MapIPV6Address, "fe80::1");
    ips[1].pipv6_refix_length = 64;
    ips[1].ipv4_dhcp = 1;

    native("vmnic1", "linkStatus = Up\n");
    vqxNicIfPhysical_t p = phys("vmnic1");
    // The conf text gives no MAC address, so AB in the result shows that the native path takes the
    // address from the physical record.
    p.AdapterMACAddress[0] = 0xab;
    dynamic_interface_info_t d;
    ASSERT_EQ(get_dynamic_interface_info_native_common(&p, &d, 2, ips), 0);
    EXPECT_STREQ(d.pip_addr, "10.0.1.5");
    EXPECT_STREQ(d.pipv6_shorthand_addr, "fe80::1");
    EXPECT_EQ(d.pipv6_refix_length, 64u);
    EXPECT_EQ(d.ipv4_dhcp, 1);
    EXPECT_EQ(d.if_status, link_up);
    EXPECT_STREQ(d.pcurrent_mac, "AB:00:00:00:00:00");

    legacy("vmnic5", "link = 0\nhwaddr = 00:0a:0b:0c:0d:0e\n");
    // vmnic5 is an uplink of neither interface. That is not an error: the call returns 0, and the
    // addresses left in d by the call above are replaced by an empty IPv4 text and N/A for IPv6.
    ASSERT_EQ(get_dynamic_interface_info("vmnic5", &d, 2, ips), 0);
    EXPECT_STREQ(d.pcurrent_mac, "00:0A:0B:0C:0D:0E");
    EXPECT_STREQ(d.pip_addr, "");
    EXPECT_STREQ(d.pipv6_shorthand_addr, "N/A");
    EXPECT_EQ(d.if_status, link_down);
    // Only a device that cannot be read at all makes the call fail.
    EXPECT_EQ(get_dynamic_interface_info("vmnic8", &d, 2, ips), -1);
}

// Adds nothing to the setup; it gives the file parsers a suite name of their own.
struct NicFiles : NicAccess {};

TEST_F(NicFiles, IpTableFromTheCollectorFiles)
{
    // Both address files start with two heading lines, which must not be counted as interfaces.
    // The three rows differ in address type, so that DHCP, STATIC and NONE all pass through the
    // parser.
    host.write(ipv4File,
               "Name  IPv4 Address   IPv4 Netmask   IPv4 Broadcast  Address Type  Gateway       DHCP DNS\n"
               "----  -------------  -------------  --------------  ------------  ------------  --------\n"
               "vmk0  192.168.10.21  255.255.255.0  192.168.10.255  STATIC        192.168.10.1  false\n"
               "vmk1  10.20.0.8      255.255.0.0    10.20.255.254   DHCP          0.0.0.0       true\n"
               "vmk2  172.16.0.4     255.255.255.0  172.16.0.255    NONE          0.0.0.0       false\n");
    host.write(ipv6File,
               "Interface  Address                   Netmask  Type    Status\n"
               "---------  ------------------------  -------  ------  ---------\n"
               "vmk0       fe80::9618:82ff:fe01:210       64  STATIC  PREFERRED\n"
               "vmk1       2001:db8::8                    48  DHCP    PREFERRED\n"
               "vmk1       2001:db8::9                  0x40  STATIC  PREFERRED\n");
    host.write(ipFile, "vmk0\n   Name: vmk0\n   MAC Address: 94:18:82:01:02:10\n   Enabled: true\n"
                       "   Portset: vSwitch0\n   Portgroup: Management Network\n"
                       "vmk1\n   Name: vmk1\n   MAC Address: 00:50:56:6a:11:22\n   Enabled: true\n"
                       "   Portset: vSwitch1\n   Portgroup: vMotion\n"
                       "vmk2\n   Name: vmk2\n   MAC Address: 00:50:56:6a:11:23\n   Enabled: true\n"
                       "   Portset: vSwitch2\n");
    std::string vsw;
    // Builds one block in the layout of the vSwitch listing. MTU is the 7th line and Uplinks the
    // 13th, and the seed in the mutation test keeps the same places.
    auto add_vswitch = [&](const std::string &name, int mtu, const std::string &uplinks) {
        vsw += name + "\n   Name: " + name + "\n   Class: cswitch\n   Num Ports: 4352\n   Used Ports: 4\n"
               "   Configured Ports: 128\n   MTU: " + std::to_string(mtu) + "\n   CDP Status: listen\n"
               "   Beacon Enabled: false\n   Beacon Interval: 1\n   Beacon Threshold: 3\n"
               "   Beacon Required By:\n   Uplinks:" + uplinks + "\n   Portgroups: VM Network\n";
    };
    add_vswitch("vSwitch0", 1500, " vmnic1, vmnic0");
    std::string forty;
    // Names vmnic0 to vmnic39, eight more than the 32 uplinks an interface can hold.
    for (int i = 0; i < 40; ++i)
        forty += (i ? ", vmnic" : " vmnic") + std::to_string(i);
    add_vswitch("vSwitch1", 9000, forty);
    add_vswitch("vSwitch2", 1500, "");
    // Brings the list to 300 vSwitches, more than the 256 entries of vswTbl. The three that the
    // interfaces use come first, so the cut does not affect them.
    for (int i = 3; i < 300; ++i)
        add_vswitch("vSwitch" + std::to_string(i), 1500, " vmnic0");
    host.write(vswFile, vsw);

    ASSERT_EQ(get_numIPs(), 3);
    ipTable_t t[3]{};
    update_ipAddressTable(3, t);
    EXPECT_STREQ(t[0].vmkName, "vmk0");
    const uint8_t addr[4] = {192, 168, 10, 21};
    EXPECT_EQ(std::memcmp(&t[0].ipAddress, addr, 4), 0);
    const uint8_t mask[4] = {255, 255, 255, 0};
    EXPECT_EQ(std::memcmp(&t[0].netMask, mask, 4), 0);
    EXPECT_EQ(t[0].bcastAddr, 1u);  // .255 is odd
    // The broadcast address here ends in 254, which is even: the field holds just the lowest bit
    // of the address, not the address itself.
    EXPECT_EQ(t[1].bcastAddr, 0u);
    // The address type is stored as a number: 1 for DHCP and 2 for STATIC.
    EXPECT_EQ(t[0].ipv4_dhcp, 2u);
    EXPECT_EQ(t[1].ipv4_dhcp, 1u);
    EXPECT_STREQ(t[0].MapIPV6Address, "fe80::9618:82ff:fe01:210");
    EXPECT_EQ(t[0].pipv6_refix_length, 64u);
    EXPECT_STREQ(t[1].MapIPV6Address, "2001:db8::9");  // a later line overwrites
    // The prefix length may also be written in hexadecimal: 0x40 is 64, and it replaces the 48 of
    // the earlier vmk1 line.
    EXPECT_EQ(t[1].pipv6_refix_length, 64u);
    EXPECT_EQ(t[1].ipv6_dhcp, 2u);
    EXPECT_STREQ(t[0].vswitch, "vSwitch0");
    // The vSwitch name comes from the Portset line of the interface list, and is then looked up in
    // the vSwitch list for the uplinks and the MTU.
    EXPECT_STREQ(t[2].vswitch, "vSwitch2");
    ASSERT_EQ(t[0].ifcount, 2u);
    EXPECT_STREQ(t[0].ifName[0], "vmnic1");
    EXPECT_STREQ(t[0].ifName[1], "vmnic0");
    EXPECT_EQ(t[0].reasmMaxSz, 1500u);
    EXPECT_EQ(t[1].ifcount, 32u);  // 40 uplinks cut to 32
    EXPECT_STREQ(t[1].ifName[31], "vmnic31");
    EXPECT_EQ(t[1].reasmMaxSz, 9000u);
    // An empty Uplinks line gives no uplinks, not one with an empty name.
    EXPECT_EQ(t[2].ifcount, 0u);
    EXPECT_STREQ(vswTbl[255].vswname, "vSwitch255");  // 256 read, the rest ignored
}

TEST_F(NicFiles, RoutesMtuAndPciAddresses)
{
    host.write(routeFile, "Network       Netmask        Gateway       Interface  Source\n"
                          "------------  -------------  ------------  ---------  ------\n"
                          "default       0.0.0.0        192.168.10.1  vmk0       MANUAL\n"
                          "192.168.10.0  255.255.255.0  0.0.0.0       vmk0       MANUAL\n"
                          "10.1.0.0      255.255.0.0    Local Subnet  vmk1\n");
    commonRouteTable_t *raw = nullptr;
    int n = 0;
    vmw_get_route_info(&raw, &n);
    // The routine hands over an array that the caller has to release with free(). The smart
    // pointer does so even when an assertion leaves the test early.
    std::unique_ptr<commonRouteTable_t, decltype(&std::free)> routes(raw, &std::free);
    ASSERT_EQ(n, 3);
    // The word default in the Network column is turned into 0.0.0.0.
    EXPECT_STREQ(raw[0].routeDest, "0.0.0.0");
    EXPECT_STREQ(raw[0].routeNextHop, "192.168.10.1");
    EXPECT_STREQ(raw[0].vmkname, "vmk0");
    EXPECT_STREQ(raw[1].routeMask, "255.255.255.0");
    // Local Subnet is two words in the Gateway column and this line has no Source, so the
    // interface name has to be found in spite of the shifted words.
    EXPECT_STREQ(raw[2].vmkname, "vmk1");

    host.write(niclist,
               "Name    PCI Device    Driver  Admin Status  Link Status  Speed  Duplex  MAC Address         MTU  Description\n"
               "------  ------------  ------  ------------  -----------  -----  ------  -----------------  ----  -----------\n"
               "vmnic0  0000:02:00.0  ntg3    Up            Up            1000  Full    94:18:82:01:02:10  1500  NIC\n"
               "vmnic4  0000:04:00.0  i40en   Up            Down             0  Half    3c:fd:fe:a1:b2:c3  9000  NIC\n");
    EXPECT_EQ(get_mtu("vmnic4"), 9000);
    // A NIC that is not in the list gives 0, the same answer as when the list itself is missing.
    EXPECT_EQ(get_mtu("vmnic7"), 0);

    // The parts are read as hexadecimal, so 1a:1f.7 is bus 26, device 31, function 7. The leading
    // domain may be left out, but a missing colon, one part too many or an empty text is refused,
    // and then all three outputs are -1.
    struct Case {
        const char *text;
        int rc, bus, dev, fn;
    } cases[] = {
        {"0000:04:00.1", 0, 4, 0, 1}, {"04:00.1", 0, 4, 0, 1}, {"0000:1a:1f.7", 0, 0x1a, 0x1f, 7},
        {"0400.1", -1, -1, -1, -1},   {"0:0:04:00.1", -1, -1, -1, -1}, {"", -1, -1, -1, -1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        // The outputs start at 9, a value no case expects, so an output that was left unwritten
        // would be noticed.
        int32_t b = 9, d = 9, f = 9;
        EXPECT_EQ(getBusDevFunc(c.text, &b, &d, &f), c.rc);
        EXPECT_EQ(b, c.bus);
        EXPECT_EQ(d, c.dev);
        EXPECT_EQ(f, c.fn);
    }
    int32_t port = 5;
    EXPECT_EQ(get_slot_info("nonsense", &port), 1);
    EXPECT_EQ(port, -1);
    // The result tells whether the address could be parsed, not whether a port was found: it is 0
    // here although the port stays -1.
    EXPECT_EQ(get_slot_info("0000:04:00.1", &port), 0);
    EXPECT_EQ(port, -1);  // no port map built
}

TEST_F(NicFiles, MissingFilesAreNotFatal)
{
    // A missing file gives -1, so callers can tell it from a file that lists no interfaces.
    EXPECT_EQ(get_numIPs(), -1);
    ipTable_t t[1]{};
    update_ipAddressTable(1, t);
    EXPECT_STREQ(t[0].vmkName, "");
    // The pointer and the count start with values that are plainly wrong, to show that both are
    // overwritten when there is no file. The pointer is never followed.
    commonRouteTable_t *routes = reinterpret_cast<commonRouteTable_t *>(1);
    int n = 5;
    vmw_get_route_info(&routes, &n);
    EXPECT_EQ(routes, nullptr);
    EXPECT_EQ(n, 0);
    EXPECT_EQ(get_mtu("vmnic0"), 0);
}

TEST_F(NicFiles, MutatedFilesNeverOverrun)
{
    // One small valid text for each parser. The filler lines a to d and 1 to 5 keep MTU and
    // Uplinks in the places they have in a full vSwitch block, so many damaged texts still get
    // deep into the parser.
    const std::string seeds[] = {
        "Name IPv4\n----\nvmk0 192.168.10.21 255.255.255.0 192.168.10.255 STATIC\n",
        "vmk0\n   Name: vmk0\n   MAC Address: x\n   Enabled: true\n   Portset: vSwitch0\n",
        "vSwitch0\n   Name: vSwitch0\n   a\n   b\n   c\n   d\n   MTU: 1500\n   1\n   2\n   3\n   4\n   5\n"
        "   Uplinks: vmnic1, vmnic0\n",
        "h\nh\ndefault 0.0.0.0 192.168.10.1 vmk0\n",
    };
    // The seed is fixed and the generator is defined by the standard, so a failing round comes
    // back on the next run.
    std::mt19937 rng(77);
    for (int iter = 0; iter < 300; ++iter) {
        std::string files[4];
        for (int k = 0; k < 4; ++k) {
            std::string s = seeds[k];
            for (int e = 0; e < 8; ++e) {
                // The position may equal the length, which lets insertions go at the very end.
                // Overwriting a character therefore needs the extra check below, while insert and
                // erase accept that position.
                std::size_t at = rng() % (s.size() + 1);
                switch (rng() % 4) {
                case 0: if (at < s.size()) s[at] = static_cast<char>(rng()); break;
                // Up to 1999 characters in one piece, to push a single word or line far beyond its
                // normal length.
                case 1: s.insert(at, std::string(rng() % 2000, 'x')); break;
                case 2: s.insert(at, rng() % 2 ? ", vmnicZ" : "\n"); break;
                default: s.erase(at, rng() % 10); break;
                }
            }
            files[k] = s;
        }
        host.write(ipv4File, files[0]);
        // The IPv6 reader gets the damaged IPv4 text, so it also has to cope with columns that
        // were never meant for it.
        host.write(ipv6File, files[0]);
        host.write(ipFile, files[1]);
        host.write(vswFile, files[2]);
        host.write(routeFile, files[3]);
        int n = get_numIPs();
        if (n > 0 && n < 64) {
            // The array has exactly n entries, so a write past the counted interfaces leaves the
            // allocation, where a memory checker can see it.
            std::unique_ptr<ipTable_t[]> t(new ipTable_t[n]{});
            update_ipAddressTable(n, t.get());
            for (int i = 0; i < n; ++i)
                ASSERT_LE(t[i].ifcount, 32u);
        }
        commonRouteTable_t *routes = nullptr;
        int rn = 0;
        vmw_get_route_info(&routes, &rn);
        // No check is needed when no routes were found, as free() accepts null.
        std::free(routes);
    }
}

}  // namespace
