/*
 * Tests the complete NIC model and the SNMP rows made from it. The fixture copies canned command
 * outputs to where the collector leaves them and starts the PCI and NIC libraries; refresh() then
 * forces a rebuild and returns the one shared model. Many tests change a file before or between
 * refreshes and check what is updated, what is kept from the last good read and which condition
 * follows. Others load the table containers from the model and look rows up by index. Since the
 * PCI list is read when PCIinit() runs, a test that changes it has to shut both libraries down and
 * start them again.
 */
#include "vqxnic.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <type_traits>

#include "common_utilities.h"
#include "fixture_host.h"
#include "kesta_globals.h"
#include "mib_status.h"
#include "mibtable.h"
#include "nicdev_fixture.h"
#include "pci.h"
#include "registered_tables.h"
#include "vqxNic_tables.h"

namespace {

using kesta::testing::FixtureHost;

// The main loop's NIC turn and the module release answer a status.
static_assert(std::is_same_v<decltype(check_nic_link_status()), int>);
static_assert(std::is_same_v<decltype(deinit_vqxNic()), int>);

// Places the four bytes in memory in the order they are written, so the result equals an address
// field in network order whatever the byte order of the machine. Composing it with shifts would
// not.
uint32_t quad(int a, int b, int c, int d)
{
    uint8_t bytes[4] = {static_cast<uint8_t>(a), static_cast<uint8_t>(b), static_cast<uint8_t>(c),
                        static_cast<uint8_t>(d)};
    uint32_t v;
    std::memcpy(&v, bytes, 4);
    return v;
}

// The rows have to go first, because CONTAINER_FREE releases the container but not the rows it
// points to. They are plain allocations, so free() is enough.
struct ContainerDeleter {
    void operator()(netsnmp_container *c) const
    {
        CONTAINER_CLEAR(c, [](void *row, void *) { std::free(row); }, nullptr);
        CONTAINER_FREE(c);
    }
};
// The container type is looked up by name, so netsnmp_container_init_list() has to run before the
// first call, as it does in the tests that use this.
std::unique_ptr<netsnmp_container, ContainerDeleter> make()
{
    return std::unique_ptr<netsnmp_container, ContainerDeleter>(netsnmp_container_find("table_container"));
}

// The default host with the collector's NIC files in place, the PCI list
// built and the NIC library started.
struct NicModel : ::testing::Test {
    FixtureHost host{"default"};
    int saved_hv = isVMwareHypervisor, saved_esx = isVMwareESXi_5;

    void SetUp() override
    {
        isVMwareHypervisor = 1;
        isVMwareESXi_5 = 4;
        // The files are in place and the PCI list is built before the NIC library starts, because
        // slots, ports and vendor numbers are resolved through that list. TearDown() stops the two
        // libraries in the opposite order.
        collect();
        PCIinit();
        InitLibVqxNic();
    }
    void TearDown() override
    {
        deInitLibVqxNic();
        PCI_deInit();
        isVMwareHypervisor = saved_hv;
        isVMwareESXi_5 = saved_esx;
    }
    // What the collector leaves in /tmp from the fixture's command outputs.
    void collect()
    {
        const std::pair<const char *, const char *> files[] = {
            {"network_vswitch_standard_list", vswFile}, {"network_ip_interface_list", ipFile},
            {"network_ip_interface_ipv4_get", ipv4File}, {"network_ip_interface_ipv6_address_list", ipv6File},
            {"network_ip_route_ipv4_list", routeFile},  {"network_nic_list", niclist}};
        for (auto [cmd, file] : files)
            host.write(file, host.read(std::string("/fixture/cmd/localcli/") + cmd + ".out"));
        // Written after the lists it belongs to. The first refresh removes it, and later refreshes
        // read changed files without it.
        host.write(NICdone, "");
    }
    // The recache is forced so that a change made to a file just before is seen at once. The
    // result refers to the shared model, not to a copy: a later refresh changes what an earlier
    // reference shows. A test that needs the old values has to copy them first, as
    // FailuresKeepTheLastGoodData does.
    vqxNic_t &refresh()
    {
        vForceVariableRecache();
        lock_mibvar_mutex();
        vqxNic_t *m = pstrGetNicMibVariables();
        unlock_mibvar_mutex();
        return *m;
    }
    // Replaces the text from the key to the end of its line and leaves the other answers alone.
    // The conf file must already contain the key; otherwise the position is npos and replace()
    // throws.
    void link(const char *nic, const char *state)
    {
        std::string conf = host.read(std::string("/fixture/nicmgmt/") + nic + ".conf");
        std::size_t p = conf.find("linkStatus = ");
        std::size_t e = conf.find('\n', p);
        conf.replace(p, e - p, std::string("linkStatus = ") + state);
        host.write(std::string("/fixture/nicmgmt/") + nic + ".conf", conf);
    }
};

TEST_F(NicModel, FixtureHostAdapters)
{
    vqxNic_t &m = refresh();
    ASSERT_EQ(m.NumPhysNics, 6);
    EXPECT_FALSE(host.exists(NICdone));  // consumed

    // Speed and condition go together: a NIC with link has condition 2, while vmnic1 and vmnic3,
    // which have had no link, show condition 1 and speed 0. Slot 0 holds the four-port adapter and
    // slot 1 the two-port one, and ports count from 1 within an adapter. The index in the model is
    // one more than the position in the array.
    struct Want {
        int i;
        const char *name, *part;
        int slot, port, cond;
        uint32_t speed;
        int mtu;
    } want[] = {
        {0, "QV Ethernet 1Gb 4-port BaseT Adapter", "KN1G4-001", 0, 1, 2, 1000, 1500},
        {1, "QV Ethernet 1Gb 4-port BaseT Adapter", "KN1G4-001", 0, 2, 1, 0, 1500},
        {3, "QV Ethernet 1Gb 4-port BaseT Adapter", "KN1G4-001", 0, 4, 1, 0, 1500},
        {4, "QV Ethernet 10Gb 2-port SFP+ Adapter", "KN10G2-001", 1, 1, 2, 10000, 9000},
        {5, "QV Ethernet 10Gb 2-port SFP+ Adapter", "KN10G2-001", 1, 2, 2, 10000, 9000},
    };
    for (const Want &w : want) {
        const vqxNicIfPhysical_t &P = m.pIfPhys[w.i];
        SCOPED_TRACE(P.InterfaceName);
        EXPECT_STREQ(P.AdapterName, w.name);
        EXPECT_STREQ(P.AdapterPartNumber, w.part);
        EXPECT_EQ(P.AdapterSlot, w.slot);
        EXPECT_EQ(P.AdapterPort, w.port);
        EXPECT_EQ(P.AdapterCondition, w.cond);
        EXPECT_EQ(P.AdapterMapSpeedMbps, w.speed);
        EXPECT_EQ(P.AdapterMTU, w.mtu);
        EXPECT_EQ(P.AdapterIndex, w.i + 1);
        EXPECT_EQ(P.native, 1);
    }
    const vqxNicIfPhysical_t &n4 = m.pIfPhys[4];
    EXPECT_STREQ(n4.AdapterHwLocation, "Slot 1");
    EXPECT_STREQ(n4.pchDriverName, "i40en");
    EXPECT_EQ(n4.PCI_Bus, 4);
    EXPECT_EQ(n4.AdapterInOctets, 1410065408u);  // 10000000000 wraps at 32 bits
    // 9 is the code for 10000 Mb/s at full duplex, as listed in SpeedAndDuplexCodes, and 3 in the
    // next field is full duplex.
    EXPECT_EQ(n4.AdapterConfiguredSpeedDuplex, 9);
    EXPECT_EQ(n4.AdapterDuplexState, 3);
    EXPECT_EQ(m.MibCondition, 2);  // NICs that never had link do not raise it
    // The overall condition is also published in this shared array, which has to follow
    // MibCondition.
    EXPECT_EQ(vqxHostMibHealthStatusArray[14], 2);

    // Addresses: vmk0 on vSwitch0 (vmnic1, vmnic0), vmk1 on vSwitch1.
    ASSERT_EQ(m.NumIPs, 2);
    EXPECT_EQ(m.pIpTable[0].ifcount, 2u);
    // Uplinks are recorded by adapter index in the order the vSwitch lists them, so vmnic1 gives 2
    // and comes before vmnic0 with 1.
    EXPECT_EQ(m.pIpTable[0].ifIndex[0], 2u);
    EXPECT_EQ(m.pIpTable[0].ifIndex[1], 1u);
    EXPECT_EQ(m.pIpTable[1].reasmMaxSz, 9000u);
    EXPECT_STREQ(m.pIfLog[0].MapIPV4Address, "192.0.2.21");
    // In the logical interface the prefix length is part of the text, whereas the address table
    // keeps it as a separate number.
    EXPECT_STREQ(m.pIfLog[0].MapIPV6Address, "fe80::9618:82ff:fe01:203/64");
    // vmnic2 is not an uplink of any interface, so it has no address to show.
    EXPECT_STREQ(m.pIfLog[2].MapIPV6Address, "N/A");
    EXPECT_EQ(m.pIfLog[4].ipv4_dhcp, 1u);
    EXPECT_EQ(m.pIfLog[4].ipv6_dhcp, 1u);
    EXPECT_EQ(m.pIfLog[0].ipv6_dhcp, 2u);

    // Routes: a routed entry's next hop is its gateway, a direct one the
    // interface's own address.
    ASSERT_EQ(m.NumRoutes, 3);
    EXPECT_EQ(m.pIpRouteTable[0].routeDest, 0u);
    EXPECT_EQ(m.pIpRouteTable[0].routeNextHop, quad(192, 0, 2, 1));
    EXPECT_EQ(m.pIpRouteTable[1].routeNextHop, quad(192, 0, 2, 21));
    EXPECT_EQ(m.pIpRouteTable[2].routeNextHop, quad(198, 51, 100, 8));
    EXPECT_EQ(m.pIpRouteTable[2].routeIfIndex, 6u);
    // The field is unsigned, so -1 has to be compared in its wrapped form, 4294967295.
    EXPECT_EQ(m.pIpRouteTable[0].routeMetric1, static_cast<uint32_t>(-1));
}

TEST_F(NicModel, LinkLossAndRecoveryDeriveStatus)
{
    // This refresh sets the starting point: vmnic0 is seen with link and vmnic1 without. Without
    // it, vmnic0 would first be seen down and could not count as having lost its link.
    refresh();
    link("vmnic0", "Down");
    link("vmnic1", "Up");
    vqxNic_t &m = refresh();
    const vqxNicIfPhysical_t &n0 = m.pIfPhys[0], &n1 = m.pIfPhys[1];
    // Losing a link that was there gives 4, while a NIC that never had one stays at 1.
    EXPECT_EQ(n0.AdapterCondition, 4);
    EXPECT_EQ(n0.AdapterStatus, 4);
    EXPECT_EQ(n0.AdapterIfStatus, 2);
    EXPECT_EQ(m.pIfLog[0].MapStatus, 5);
    EXPECT_EQ(n1.AdapterCondition, 2);  // first link: now counts as seen up
    EXPECT_EQ(n1.link_status_at_boot, 1);
    // One failed adapter is enough to raise the condition of the whole model, although the others,
    // and the newly linked vmnic1, are at 2 or 1.
    EXPECT_EQ(m.MibCondition, 4);
    EXPECT_EQ(m.MapOverallCondition, 4);
    EXPECT_EQ(vqxHostMibHealthStatusArray[14], 4);
    EXPECT_EQ(vqxHostMibStatusArray[18].cond, 4);
    link("vmnic0", "Up");
    // The failure does not stick: as soon as the link is back, the next refresh returns the
    // overall condition to 2.
    EXPECT_EQ(refresh().MibCondition, 2);
}

TEST_F(NicModel, FailuresKeepTheLastGoodData)
{
    // Copied by value, because the refresh below writes into the same array.
    const vqxNicIfPhysical_t good = refresh().pIfPhys[4];
    // Guards the comparison further down: if the text were empty from the start, keeping it would
    // prove nothing.
    ASSERT_NE(good.AdapterFWVersion[0], '\0');
    const vqxNicIfPhysical_t good2 = pGetNICTable()->pIfPhys[2];
    // Several failures are set up for a single refresh, each on its own source: driver information
    // for vmnic2, all answers for vmnic4, statistics for vmnic0, a missing IPv4 file and a route
    // file without one usable line. Each must leave its own data alone and not disturb the rest.
    host.write("/fixture/nicmgmt/vmnic2.conf",
               host.read("/fixture/nicmgmt/vmnic2.conf") + "fail.driverinfo = 5\n");
    std::filesystem::remove(host.at("/fixture/nicmgmt/vmnic4.conf"));  // the NIC vanished
    host.write("/fixture/nicmgmt/vmnic0.conf",
               host.read("/fixture/nicmgmt/vmnic0.conf") + "fail.stats = 0x0bad0020\n");
    std::filesystem::remove(host.at(ipv4File));
    host.write(routeFile, "Network Netmask\n---\n@@@ !!\n\x7f\n");
    vqxNic_t &m = refresh();
    // A route file that exists but cannot be understood does not empty the table; the three
    // earlier routes stay.
    EXPECT_EQ(m.NumRoutes, 3);
    EXPECT_STREQ(m.pIfPhys[4].AdapterName, "QV Ethernet 10Gb 2-port SFP+ Adapter");
    // A NIC that stops answering keeps its last condition and is not counted as a lost link.
    EXPECT_EQ(m.pIfPhys[4].AdapterCondition, 2);
    // Nothing the last good read gave is reset by a failing one.
    EXPECT_EQ(m.pIfPhys[4].AdapterMapSpeedMbps, 10000u);
    EXPECT_EQ(m.pIfPhys[4].AdapterSlot, 1);
    EXPECT_EQ(m.pIfPhys[4].AdapterPort, 1);
    EXPECT_STREQ(m.pIfPhys[4].AdapterHwLocation, "Slot 1");
    EXPECT_STREQ(m.pIfPhys[4].AdapterFWVersion, good.AdapterFWVersion);
    EXPECT_STREQ(m.pIfPhys[4].AdapterPartNumber, "KN10G2-001");
    // A failing driver-information call keeps the driver texts.
    EXPECT_STREQ(m.pIfPhys[2].pchDriverName, "ntg3");
    EXPECT_STREQ(m.pIfPhys[2].pchDriverVersion, good2.pchDriverVersion);
    EXPECT_STREQ(m.pIfPhys[2].AdapterFWVersion, good2.AdapterFWVersion);
    EXPECT_NE(good2.AdapterFWVersion[0], '\0');
    // A failing statistics call keeps the counters where they were.
    EXPECT_EQ(m.pIfPhys[0].AdapterInOctets, 1523003344u);
    EXPECT_EQ(m.pIfPhys[0].AdapterInDiscards, 12u);
    // Only the statistics failed for vmnic0. Its link state was read as usual, so its condition is
    // still good.
    EXPECT_EQ(m.pIfPhys[0].AdapterCondition, 2);
    EXPECT_EQ(m.NumIPs, 2);
    EXPECT_STREQ(m.pIfLog[0].MapIPV4Address, "192.0.2.21");
    EXPECT_EQ(m.NumPhysNics, 6);
    // A garbled address file keeps the table too; a good one replaces it.
    host.write(ipv4File, "h\nh\n\x01\x02 zz\n@@@@\n");
    EXPECT_EQ(refresh().NumIPs, 2);
    // So does a garbled NIC list for the MTU it gave.
    host.write(niclist, "h\nh\nvmnic0 \x01\x02\nvmnic4 zz\n");
    // vmnic5 is not in the damaged list at all, and it still keeps the MTU it had.
    EXPECT_EQ(refresh().pIfPhys[5].AdapterMTU, 9000);
    // Without the vSwitch list an interface keeps its uplinks.
    std::filesystem::remove(host.at(vswFile));
    // The valid address file is put back so that the table really is rebuilt. The uplinks then
    // have to be carried over from the earlier table, as the list that normally gives them is
    // gone.
    host.write(ipv4File, host.read("/fixture/cmd/localcli/network_ip_interface_ipv4_get.out"));
    vqxNic_t &k = refresh();
    ASSERT_EQ(k.NumIPs, 2);
    EXPECT_EQ(k.pIpTable[0].ifcount, 2u);
    EXPECT_STREQ(k.pIpTable[0].ifName[1], "vmnic0");
    EXPECT_EQ(k.pIpTable[0].ifIndex[1], 1u);
    // One readable line is enough to replace the table. The two earlier interfaces are dropped,
    // not merged with the new one.
    host.write(ipv4File, "h\nh\nvmk7 10.9.8.7 255.0.0.0 10.255.255.255 STATIC\n");
    EXPECT_EQ(refresh().NumIPs, 1);
}

TEST_F(NicModel, NicNeverReadHasItsOwnRowAndDefaults)
{
    // The answers are removed before the first refresh, so unlike in the test above there is no
    // earlier data to fall back on.
    std::filesystem::remove(host.at("/fixture/nicmgmt/vmnic4.conf"));
    std::filesystem::remove(host.at("/fixture/nicmgmt/vmnic5.conf"));
    vqxNic_t &m = refresh();
    ASSERT_EQ(m.NumPhysNics, 6);
    // The index follows from the position in the NIC list, not from the driver, so NICs that
    // cannot be read still get 5 and 6 and do not collide.
    EXPECT_EQ(m.pIfPhys[4].AdapterIndex, 5);
    EXPECT_EQ(m.pIfPhys[5].AdapterIndex, 6);
    EXPECT_EQ(m.pIfPhys[4].AdapterSlot, -1);
    EXPECT_EQ(m.pIfPhys[4].AdapterMapSpeedMbps, 0u);
    EXPECT_EQ(m.pIfPhys[4].AdapterStatsValid, 0);

    // Each keeps a row of its own in the adapter tables; the logical table
    // has nothing to show for them, and no row 0 stands in.
    netsnmp_container_init_list();
    auto phys = make();
    ASSERT_EQ(netsnmp_arch_ifphys_container_load(phys.get()), 0);
    EXPECT_EQ(CONTAINER_SIZE(phys.get()), 6u);
    EXPECT_NE(kesta::find_row(phys.get(), {6}), nullptr);
    // A row whose index was never set would show up under 0.
    EXPECT_EQ(kesta::find_row(phys.get(), {0}), nullptr);
    auto ifs = make();
    ASSERT_EQ(netsnmp_arch_interface_container_load(ifs.get()), 0);
    EXPECT_EQ(CONTAINER_SIZE(ifs.get()), 6u);
    auto log = make();
    ASSERT_EQ(netsnmp_arch_iflog_container_load(log.get()), 0);
    // The two NICs that were never read are left out here: 6 - 2 = 4.
    EXPECT_EQ(CONTAINER_SIZE(log.get()), 4u);
    EXPECT_EQ(kesta::find_row(log.get(), {0}), nullptr);
}

TEST_F(NicModel, NicNamedOtherThanVmnicGetsItsRows)
{
    std::string list = host.read(niclist);
    // Both texts are eight characters wide, so the columns after the name stay where they were.
    list.replace(list.find("vmnic5  "), 8, "nic5    ");
    host.write(niclist, list);
    // The driver is asked by the new name, so the answers have to exist under it as well.
    host.write("/fixture/nicmgmt/nic5.conf", host.read("/fixture/nicmgmt/vmnic5.conf"));
    vqxNic_t &m = refresh();
    ASSERT_EQ(m.NumPhysNics, 6);
    EXPECT_STREQ(m.pIfPhys[5].InterfaceName, "nic5");
    EXPECT_STREQ(m.pIfPhys[5].pchDriverName, "i40en");
    EXPECT_EQ(m.pIfPhys[5].AdapterMapSpeedMbps, 10000u);
    // The port is still 2: it depends on the PCI address, which has not changed, and not on the
    // digit in the name.
    EXPECT_EQ(m.pIfPhys[5].AdapterPort, 2);

    netsnmp_container_init_list();
    auto phys = make();
    ASSERT_EQ(netsnmp_arch_ifphys_container_load(phys.get()), 0);
    EXPECT_EQ(CONTAINER_SIZE(phys.get()), 6u);
    auto *p6 = static_cast<vqxNicIfPhysAdapterTable_entry *>(kesta::find_row(phys.get(), {6}));
    ASSERT_NE(p6, nullptr);
    EXPECT_EQ(p6->vqxNicIfPhysAdapterSpeedMbps, 10000u);
    auto ifs = make();
    ASSERT_EQ(netsnmp_arch_interface_container_load(ifs.get()), 0);
    auto *i6 = static_cast<interfaceTable_entry *>(kesta::find_row(ifs.get(), {6}));
    ASSERT_NE(i6, nullptr);
    // String columns carry a separate length, so the text is built from pointer and length instead
    // of relying on a terminator.
    EXPECT_EQ(std::string(i6->interfaceDescription, i6->interfaceDescription_len),
              "QV Ethernet 10Gb 2-port SFP+ Adapter");
    auto log = make();
    ASSERT_EQ(netsnmp_arch_iflog_container_load(log.get()), 0);
    auto *l6 = static_cast<vqxNicIfLogMapTable_entry *>(kesta::find_row(log.get(), {6}));
    ASSERT_NE(l6, nullptr);
    EXPECT_EQ(std::string(l6->vqxNicIfLogMapDescription, l6->vqxNicIfLogMapDescription_len),
              "Logical Interface for nic5");
}

TEST_F(NicModel, NoIpv6AddressReadsNotAvailable)
{
    // A VMkernel interface without an IPv6 line, then a host without any.
    host.write(ipv6File, "Interface Address Prefix Type\n---\n");
    vqxNic_t &m = refresh();
    EXPECT_STREQ(m.pIfLog[0].MapIPV4Address, "192.0.2.21");
    EXPECT_STREQ(m.pIfLog[0].MapIPV6Address, "N/A");
    host.write(ipv4File, "Name Address\n---\n");
    // A readable list without rows is taken at its word and empties the table, whereas a missing
    // or garbled file keeps the old one.
    EXPECT_EQ(refresh().NumIPs, 0);
    // m refers to the shared model, so these lines already see the result of the second refresh.
    EXPECT_STREQ(m.pIfLog[0].MapIPV6Address, "N/A");
    EXPECT_STREQ(m.pIfLog[0].MapIPV4Address, "");
}

TEST_F(NicModel, TableRowsFromTheModel)
{
    netsnmp_container_init_list();
    auto phys = make();
    ASSERT_EQ(netsnmp_arch_ifphys_container_load(phys.get()), 0);
    ASSERT_EQ(CONTAINER_SIZE(phys.get()), 6u);
    auto *p5 = static_cast<vqxNicIfPhysAdapterTable_entry *>(kesta::find_row(phys.get(), {5}));
    ASSERT_NE(p5, nullptr);
    EXPECT_EQ(p5->vqxNicIfPhysAdapterSpeedMbps, 10000u);
    EXPECT_EQ(p5->vqxNicIfPhysAdapterSpeed, 0u);  // 10 Gb/s does not fit
    EXPECT_EQ(p5->vqxNicIfPhysAdapterAggregationGID, -1);
    auto *p1 = static_cast<vqxNicIfPhysAdapterTable_entry *>(kesta::find_row(phys.get(), {1}));
    // This column is in bits per second: 1000 Mb/s becomes 1000000000, which still fits in 32
    // bits, unlike the 10000000000 of row 5.
    EXPECT_EQ(p1->vqxNicIfPhysAdapterSpeed, 1000000000u);
    auto *p2 = static_cast<vqxNicIfPhysAdapterTable_entry *>(kesta::find_row(phys.get(), {2}));
    EXPECT_EQ(p2->vqxNicIfPhysAdapterSpeedMbps, 0u);
    EXPECT_EQ(p2->vqxNicIfPhysAdapterDuplexState, 1);  // no link

    auto log = make();
    ASSERT_EQ(netsnmp_arch_iflog_container_load(log.get()), 0);
    auto *l2 = static_cast<vqxNicIfLogMapTable_entry *>(kesta::find_row(log.get(), {2}));
    ASSERT_NE(l2, nullptr);
    // The adapter index 2 is stored as four bytes with the lowest first. The expected string needs
    // its length of 4, as it would otherwise end at the first zero byte. The column below holds
    // the same index as a single byte.
    EXPECT_EQ(std::string(l2->vqxNicIfLogMapIfNumber, l2->vqxNicIfLogMapIfNumber_len), std::string("\x02\0\0\0", 4));
    EXPECT_EQ(std::string(l2->vqxNicIfLogMapPhysicalAdapters, l2->vqxNicIfLogMapPhysicalAdapters_len), "\x02");
    EXPECT_EQ(std::string(l2->vqxNicIfLogMapDescription, l2->vqxNicIfLogMapDescription_len),
              "Logical Interface for vmnic1");

    auto ifs = make();
    ASSERT_EQ(netsnmp_arch_interface_container_load(ifs.get()), 0);
    auto *i5 = static_cast<interfaceTable_entry *>(kesta::find_row(ifs.get(), {5}));
    // A speed too large for the column is shown here as the highest 32-bit value, while the
    // physical adapter table shows 0 for the same NIC.
    EXPECT_EQ(i5->interfaceSpeed, 4294967295u);
    auto *i2 = static_cast<interfaceTable_entry *>(kesta::find_row(ifs.get(), {2}));
    EXPECT_EQ(i2->interfaceAdminStatus, 2);
    EXPECT_EQ(i2->interfaceOperatingStatus, 2);

    auto ips = make();
    ASSERT_EQ(netsnmp_arch_ipAddress_container_load(ips.get()), 0);
    // There is one row for each pair of interface and uplink, numbered from 1. Rows 1 and 2
    // therefore carry the same address and differ in the adapter they name: vmnic1 with index 2,
    // then vmnic0 with index 1.
    ASSERT_EQ(CONTAINER_SIZE(ips.get()), 4u);  // two interfaces with two uplinks each
    auto *a1 = static_cast<ipAddressTable_entry *>(kesta::find_row(ips.get(), {1}));
    auto *a2 = static_cast<ipAddressTable_entry *>(kesta::find_row(ips.get(), {2}));
    EXPECT_EQ(a1->ipAddress, quad(192, 0, 2, 21));
    EXPECT_EQ(a2->ipAddress, quad(192, 0, 2, 21));
    EXPECT_EQ(a1->ipAddressIfIndex, 2);
    EXPECT_EQ(a2->ipAddressIfIndex, 1);
    EXPECT_EQ(a1->ipAddressBcastAddr, 1);

    EXPECT_EQ(get_interfaceIfNumber(), 6);
}

TEST_F(NicModel, NicsSharingOnePciFunctionGetTheirOwnPorts)
{
    // A dual-port adapter whose driver shows both ports on function 0.
    std::string pci = host.read("/opt/kesta/pcilist.txt");
    // Takes the text from the record's address line up to the end of the list; the next line then
    // cuts it after the blank line that closes the record.
    std::string rec = pci.substr(pci.find("0000:04:00.0\n"));
    rec = rec.substr(0, rec.find("\n\n") + 2);
    // Replaces the first match only. The text must be present, or replace() throws.
    auto swap = [&](const std::string &from, const std::string &to) { rec.replace(rec.find(from), from.size(), to); };
    // The address occurs twice, in the heading and in the Address line, and one replacement
    // spanning both keeps them equal.
    swap("0000:04:00.0\n   Address: 0000:04:00.0", "0000:06:00.0\n   Address: 0000:06:00.0");
    swap("Bus: 0x04", "Bus: 0x06");
    swap("Vendor ID: 0x8086", "Vendor ID: 0x15b3");
    swap("Device ID: 0x1572", "Device ID: 0x1003");
    // Both libraries were started by SetUp() with the old list, so they are stopped before the
    // file is changed and started again afterwards.
    deInitLibVqxNic();
    PCI_deInit();
    host.write("/opt/kesta/pcilist.txt", pci + rec);
    PCIinit();
    InitLibVqxNic();
    std::string list = host.read(niclist);
    list += "vmnic6  0000:06:00.0  nmlx4_en  Up  Up  10000  Full  f4:52:14:00:00:01  1500  ConnectX-3\n"
            "vmnic7  0000:06:00.0  nmlx4_en  Up  Up  10000  Full  f4:52:14:00:00:02  1500  ConnectX-3\n";
    host.write(niclist, list);
    for (const char *n : {"vmnic6", "vmnic7"})
        host.write(std::string("/fixture/nicmgmt/") + n + ".conf",
                   "linkStatus = Up\nlinkSpeed = 10000\ndriverName = nmlx4_en\nversion = 3.17\n");
    vqxNic_t &m = refresh();
    ASSERT_EQ(m.NumPhysNics, 8);
    EXPECT_EQ(m.pIfPhys[6].VendorID, 0x15B3);
    // The PCI function alone would give both NICs the same port. They are told apart by their
    // order in the list, so vmnic6 gets port 1 and vmnic7 port 2.
    EXPECT_EQ(m.pIfPhys[6].AdapterPort, 1);
    EXPECT_EQ(m.pIfPhys[7].AdapterPort, 2);
    EXPECT_EQ(m.pIfPhys[5].AdapterPort, 2);  // others keep the map's ports
}

// The configured speed-and-duplex code from what the driver reports. vmnic0
// is made a legacy NIC, whose driver also reports autonegotiation (the
// native path never does).
TEST_F(NicModel, SpeedAndDuplexCodes)
{
    FixtureNicDevCtl devctl;
    set_nic_devctl(&devctl);
    // With this node in place vmnic0 is handled as a legacy NIC, which the check of native == 0 in
    // the loop confirms.
    host.write("/vmfs/devices/char/vmkdriver/vmnic0", "");
    host.write("/dev/vmnic0", "");
    // The code is chosen from autonegotiation first: 100 Mb/s at full duplex gives 6, but with
    // autonegotiation on it gives 2, and so does speed 0. Without it, 10 and 100 have a code for
    // half and one for full duplex. 1000 and 10000 have one for full duplex only, so half duplex
    // falls back to 1, as do speeds without a code such as 0 and 2500.
    struct Case {
        int speed, full, autoneg, code;
    } cases[] = {
        {10, 1, 0, 4},    {100, 1, 0, 6},  {1000, 1, 0, 8},  {10000, 1, 0, 9},
        {10, 0, 0, 3},    {100, 0, 0, 5},  {1000, 0, 0, 1},  {10000, 0, 0, 1},
        {0, 1, 0, 1},     {2500, 1, 0, 1}, {100, 1, 1, 2},   {0, 0, 1, 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.speed) + (c.full ? " full" : " half") + (c.autoneg ? " autoneg" : ""));
        host.write("/fixture/nicdev/vmnic0.conf",
                   "driver = ntg3\nbus = 0000:02:00.0\nlink = 1\npermaddr = 94:18:82:01:02:03\ngset = " +
                       std::to_string(c.speed) + " " + std::to_string(c.full) + " " + std::to_string(c.autoneg) +
                       "\n");
        const vqxNicIfPhysical_t &P = refresh().pIfPhys[0];
        // Checked first, because the native path would ignore the nicdev answers and the codes
        // below would then say nothing about them.
        ASSERT_EQ(P.native, 0);
        EXPECT_EQ(P.AdapterConfiguredSpeedDuplex, c.code);
        // The duplex state follows the reported flag alone, even when the speed is 0 or
        // autonegotiation decides the code.
        EXPECT_EQ(P.AdapterDuplexState, c.full ? 3 : 2);
    }
    set_nic_devctl(nullptr);
}

// The NIC module's tables as registered: cache times and flag sets.
TEST_F(NicModel, TablesRegisterTheirCacheTimesAndFlags)
{
    // The agent library has to be running before init_vqxNic() can register its tables with it.
    kesta::testing::start_agent_library();
    init_vqxNic();
    // The last two numbers of each entry are the cache time and the flag set. ipAddressTable is
    // the exception, with flags 1 where the others have 31.
    kesta::testing::expect_table_caches({
        {"vqxNicIfPhysAdapterTable", {1, 3, 6, 1, 4, 1, 232, 18, 2, 3, 1}, 60, 31},
        {"vqxNicIfLogMapTable", {1, 3, 6, 1, 4, 1, 232, 18, 2, 2, 1}, 60, 31},
        {"interfaceTable", {1, 3, 6, 1, 2, 1, 2, 2}, 60, 31},
        {"ipAddressTable", {1, 3, 6, 1, 2, 1, 4, 20}, 60, 1},
        {"ipRouteTable", {1, 3, 6, 1, 2, 1, 4, 21}, 60, 31},
    });
}

// Uses no fixture class, because NicModel would put the collector's files in place and start the
// PCI list first.
TEST(NicModelEmpty, NoNicDataGivesTheEmptyModel)
{
    FixtureHost host{"default"};
    InitLibVqxNic();
    lock_mibvar_mutex();
    // Even without data the call gives a usable model with zero adapters, not null.
    // nicMibVarsInitialized stays 0, which tells this state from a model that was filled.
    vqxNic_t *m = pstrGetNicMibVariables();
    EXPECT_EQ(m->NumPhysNics, 0);
    EXPECT_EQ(nicMibVarsInitialized, 0);
    unlock_mibvar_mutex();
    deInitLibVqxNic();
}

}  // namespace
