/*
 * Feeds the inventory one fixture that mixes good and bad lines, then checks the parsed devices,
 * the number of log messages and both slot queries, failing ones included.
 */
#include "PCIMRI.h"

#include <gtest/gtest.h>

#include "LoggerCapture.h"
#include "fixture_host.h"

namespace {

TEST(PciInventory, FunctionsAndSlotAnswersFromTheFixture)
{
    kesta::testing::FixtureHost host("");
    // After the comment line come three usable functions and four bad lines: a malformed number,
    // "slot" without a value, "sk" with three of its five numbers, and a line not starting with
    // "function".
    host.write("/fixture/pcimri/functions",
               "# bus dev func vendor device nic name answers\n"
               "function 0x04 0 1 0x8086 0x1572 vmnic5 \"Slot 4 Port 2\" slot 4 sk 1 2 3 5 6\n"
               "function 2 0 0 0x14e4 0x1657 - Video slot fail sk fail\n"
               "function 3 0 0 0x14e4 0x1657 vmnic9 Quiet\n"
               "function 0x1g 0 0 1 2 vmnic1 Bad\n"
               "function 5 0 0 1 2 vmnic1 Bad slot\n"
               "function 5 0 0 1 2 vmnic1 Bad sk 1 2 3\n"
               "slot 4\n");
    std::vector<std::string> logged;
    nrxlog::setSink([&](nrxlog::Record const &r) { logged.push_back(r.message); });
    Logger logger("test");
    PCIMRI inventory(logger);
    // The sink holds a reference to the local vector, so it is removed before that vector goes
    // away.
    nrxlog::clearSink();

    ASSERT_EQ(inventory.pciDevices.size(), 3u);
    PCIMRIDevice const &d = inventory.pciDevices[0];
    EXPECT_EQ(d.bus, 4);
    EXPECT_EQ(d.device, 0);
    EXPECT_EQ(d.function, 1);
    EXPECT_EQ(d.vendorId, 0x8086u);
    EXPECT_EQ(d.deviceId, 0x1572u);
    EXPECT_EQ(d.nicName, "vmnic5");
    EXPECT_EQ(d.name, "Slot 4 Port 2");
    EXPECT_EQ(inventory.pciDevices[1].nicName, "");
    EXPECT_EQ(logged.size(), 4u);  // one line per line not understood

    int slot = -9, e = -9, b = -9, rc = -9, rp = -9;
    EXPECT_EQ(inventory.getPCIDeviceSlotNum(4, 0, 1, slot), 0);
    EXPECT_EQ(slot, 4);
    EXPECT_EQ(inventory.getPCIDeviceSlotInfoforSK(4, 0, 1, e, b, rc, rp, slot), 0);
    EXPECT_EQ(e, 1);
    EXPECT_EQ(b, 2);
    EXPECT_EQ(rc, 3);
    EXPECT_EQ(rp, 5);
    EXPECT_EQ(slot, 6);
    // Failing, unanswered and unknown functions.
    EXPECT_NE(inventory.getPCIDeviceSlotNum(2, 0, 0, slot), 0);
    EXPECT_NE(inventory.getPCIDeviceSlotInfoforSK(2, 0, 0, e, b, rc, rp, slot), 0);
    EXPECT_NE(inventory.getPCIDeviceSlotNum(3, 0, 0, slot), 0);
    EXPECT_NE(inventory.getPCIDeviceSlotNum(4, 0, 2, slot), 0);
    // Still the 6 from the multi-partition query, as failed queries leave the argument alone.
    EXPECT_EQ(slot, 6);
}

}  // namespace
