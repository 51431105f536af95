/*
 * Feeds synthetic PCI listings to the port map and checks the port numbers, PCI ids, slot numbers,
 * IRQs and board names that come back. Each test puts a listing on a fixture host, runs PCIinit
 * and then port_map_init, makes its queries, and tears down in the reverse order. Lookups take
 * bus, device and function as numbers or as address text, and the expected results also pin down
 * what happens for functions the listing does not hold.
 */
#include "port_map_vmw.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "fixture_host.h"

namespace {

using kesta::testing::FixtureHost;

// A minimal network-class record of the PCI listing.
std::string nic_record(int bus, int dev, int fn, int sv, int sd, int irq = 11, int phys = 255)
{
    char a[32];
    // All parts are printed in hex, so bus 2, device 0, function 1 gives 0000:02:00.1. The text is
    // used twice below, as the record's heading and as its Address.
    std::snprintf(a, sizeof a, "0000:%02x:%02x.%x", bus, dev, fn);
    char buf[1600];
    // Interrupt Line stays at 0x0b (11) whatever irq is passed, so a test that expects 14 proves
    // the value came from the IRQ field. The closing blank line lets records be joined with a
    // plain +.
    std::snprintf(buf, sizeof buf,
                  "%s\n   Address: %s\n   Segment: 0x0000\n   Bus: 0x%02x\n   Slot: 0x%02x\n"
                  "   Function: 0x%x\n   VMkernel Name: vmnicX\n   Vendor Name: V\n   Device Name: NIC %d\n"
                  "   Configured Owner: VMkernel\n   Current Owner: VMkernel\n   Vendor ID: 0x14e4\n"
                  "   Device ID: 0x1657\n   SubVendor ID: 0x%04x\n   SubDevice ID: 0x%04x\n"
                  "   Device Class: 0x0200\n   Device Class Name: Ethernet controller\n"
                  "   Programming Interface: 0x00\n   Revision ID: 0x01\n   Interrupt Line: 0x0b\n"
                  "   IRQ: %d\n   Interrupt Vector: 0x3b\n   PCI Pin: 0x01\n   Spawned Bus: 0x00\n"
                  "   Flags: 0x3219\n   Module ID: 4001\n   Module Name: ntg3\n   Chassis: 0\n"
                  "   Physical Slot: %d\n   Slot Description:\n   Passthru Capable: true\n"
                  "   Parent Device: PCI 0:0:1:0\n   Dependent Device: PCI 0:1:0:0\n"
                  "   Reset Method: Function reset\n   FPT Sharable: true\n\n",
                  a, a, bus, dev, fn, fn, sv, sd, irq, phys);
    return buf;
}

struct PortMap : ::testing::Test {
    FixtureHost host{"default"};
    // ASSERT_EQ needs a void function, and when it fails it leaves only build; the calling test
    // body still goes on.
    void build(const std::string &listing)
    {
        host.write("/opt/kesta/pcilist.txt", listing);
        PCIinit();
        ASSERT_EQ(port_map_init(), 0);
    }
    void TearDown() override
    {
        port_map_deinit();
        PCI_deInit();
    }
    int port(int b, int d, int f)
    {
        // Starts at a value no port has, so a lookup that leaves its output alone shows up as 77.
        // The call is expected to return 0 in that case too.
        int32_t p = 77;
        EXPECT_EQ(get_slot_bay_info(b, d, f, &p), 0);
        return p;
    }
};

TEST_F(PortMap, FourPortAdapterGetsPortsOneToFourWithFunctionZeroIds)
{
    // Only function 0 carries 0x103c/0x22be. The loop expects that pair for all four functions, so
    // ids read from a function's own record would fail for 1 to 3.
    build(nic_record(2, 0, 0, 0x103c, 0x22be) + nic_record(2, 0, 1, 0x1111, 0x2222) +
          nic_record(2, 0, 2, 0x1111, 0x2223) + nic_record(2, 0, 3, 0x1111, 0x2224));
    for (int f = 0; f < 4; ++f) {
        SCOPED_TRACE(f);
        EXPECT_EQ(port(2, 0, f), f + 1);
        char text[32];
        std::snprintf(text, sizeof text, "0000:02:00.%d", f);
        unsigned short v = 0, d = 0, sv = 0, sd = 0;
        ASSERT_EQ(get_pci_info(text, &v, &d, &sv, &sd), 0);
        EXPECT_EQ(v, 0x14e4);
        EXPECT_EQ(sv, 0x103c);
        EXPECT_EQ(sd, 0x22be);
    }
    EXPECT_EQ(port(9, 0, 0), 77);  // unknown: untouched
    unsigned short v = 1;
    // Only the return code matters here, so one variable serves for all four outputs.
    EXPECT_EQ(get_pci_info("", &v, &v, &v, &v), 1);
    EXPECT_EQ(get_pci_info("0000:09:00.0", &v, &v, &v, &v), 1);
}

TEST_F(PortMap, GroupsFollowListOrder)
{
    // Two single-function adapters; then one device whose functions are
    // interrupted by another bus; then a group that starts at function 1.
    build(nic_record(3, 0, 0, 0x103c, 1) + nic_record(4, 0, 0, 0x103c, 2) +
          nic_record(5, 0, 0, 0x103c, 3) + nic_record(6, 0, 0, 0x103c, 4) +
          nic_record(5, 0, 1, 0x103c, 5) + nic_record(7, 0, 1, 0x103c, 6) + nic_record(7, 0, 2, 0x103c, 7));
    EXPECT_EQ(port(3, 0, 0), 1);
    EXPECT_EQ(port(4, 0, 0), 1);
    EXPECT_EQ(port(5, 0, 0), 1);
    EXPECT_EQ(port(5, 0, 1), 1);  // not adjacent: a new group
    // Ports count places within the group, not function numbers: function 1 opens the group and
    // gets 1, function 2 follows and gets 2.
    EXPECT_EQ(port(7, 0, 1), 1);
    EXPECT_EQ(port(7, 0, 2), 2);
    unsigned short v, d, sv, sd;
    ASSERT_EQ(get_pci_info("0000:07:00.2", &v, &d, &sv, &sd), 0);
    EXPECT_EQ(sd, 7);  // no function 0 opened the group: own ids kept
}

TEST_F(PortMap, SlotIrqAndBoardName)
{
    build(nic_record(2, 2, 0, 0x103c, 1, 255, 5) + nic_record(2, 2, 1, 0x103c, 1, 14, 6));
    // The second argument packs device and function into one number, device in the bits above the
    // low three: device 2, function 1 is 17.
    EXPECT_EQ(get_slot_number(2, (2 << 3) | 1), 6);
    EXPECT_EQ(get_slot_number(2, (2 << 3) | 0), 5);
    EXPECT_EQ(get_slot_number(2, (3 << 3) | 0), -1);
    EXPECT_EQ(get_IRQ(2, 2, 0), 0);  // 255 reads as 0
    EXPECT_EQ(get_IRQ(2, 2, 1), 14);
    char name[128] = "keep";
    EXPECT_EQ(get_pci_boardname(2, 2, 1, name), 0);
    // Only a change of the buffer is checked, not the name itself. The two calls after it must
    // report 1, for an unlisted device and for a null buffer.
    EXPECT_STRNE(name, "keep");
    EXPECT_EQ(get_pci_boardname(2, 9, 1, name), 1);
    EXPECT_EQ(get_pci_boardname(2, 2, 1, nullptr), 1);
}

// Sets up the host by hand because build insists that port_map_init returns 0, while here it must
// return -1. The lookups must still be callable after that failure and give their not-found
// results.
TEST(PortMapEmpty, HostWithoutNetworkFunctions)
{
    FixtureHost host{"default"};
    host.write("/opt/kesta/pcilist.txt", "");
    host.answer("localcli", "hardware_pci_list", "", 1);
    PCIinit();
    EXPECT_EQ(port_map_init(), -1);
    int32_t p = 5;
    EXPECT_EQ(get_slot_bay_info(2, 0, 0, &p), 0);
    EXPECT_EQ(p, 5);
    EXPECT_EQ(get_slot_number(2, 0), -1);
    EXPECT_EQ(get_IRQ(2, 0, 0), 0);
    port_map_deinit();
    PCI_deInit();
}

}  // namespace
