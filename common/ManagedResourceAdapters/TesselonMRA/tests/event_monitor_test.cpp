// The event monitor's registry: one entry per controller address, its
// pending events, the rescans done and the time since the last one.
#include "TesselonEventMonitor.h"
#include "mra_test_support.h"

#include "NRXPhyslocStandin.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

TesselonControllerAddress address(const char *node, uint8_t lastLunByte, int slot)
{
    TesselonControllerAddress a;
    a.set_device_node(node);
    const uint8_t lun[8] = {0, 0, 0, 0, 0, 0, 0x40, lastLunByte};
    a.set_lunaddress(lun);
    a.set_slot(slot);
    a.set_type(TESSELON_ADDRESS_DEVICE_NODE);
    return a;
}

class Registry : public ::testing::Test {
protected:
    Registry()
    {
        physloc_standin::reset();
        monitor_ = std::make_unique<TesselonEventMonitor>(logger_, &controllers_);
    }
    ~Registry() override { physloc_standin::reset(); }

    std::vector<std::string> lines() { return log_.texts(); }
    // The lines of time_for_rescan alone: the reader thread started by the
    // first registration logs its own.
    std::vector<std::string> timeLines()
    {
        std::vector<std::string> out;
        for (const std::string &l : log_.texts())
            if (l.find("time difference") != std::string::npos)
                out.push_back(l);
        return out;
    }

    mra_test::LogLines log_;
    Logger logger_{"test"};
    std::vector<TesselonController *> controllers_;
    std::unique_ptr<TesselonEventMonitor> monitor_;
};

TEST_F(Registry, OneEntryPerNodeLunAndSlot)
{
    EXPECT_EQ(monitor_->addController(address("/dev/qvdzk0", 0, 0)), 0);
    EXPECT_EQ(monitor_->addController(address("/dev/qvdzk0", 0, 0)), 1);
    // Another slot, another LUN or another node is another controller.
    EXPECT_EQ(monitor_->addController(address("/dev/qvdzk0", 0, 1)), 0);
    EXPECT_EQ(monitor_->addController(address("/dev/qvdzk0", 1, 0)), 0);
    EXPECT_EQ(monitor_->addController(address("/dev/qvdzk1", 0, 0)), 0);
    // The type takes no part.
    TesselonControllerAddress native = address("/dev/qvdzk1", 0, 0);
    native.set_type(TESSELON_ADDRESS_NATIVE);
    EXPECT_EQ(monitor_->addController(native), 1);
}

TEST_F(Registry, ANewControllerHasOnePendingEventUntilItsRescan)
{
    TesselonControllerAddress a = address("/dev/qvdzk0", 0, 0);
    EXPECT_EQ(monitor_->controller_needs_rescan(a), 0u);  // not registered
    monitor_->addController(a);
    EXPECT_EQ(monitor_->controller_needs_rescan(a), 1u);
    monitor_->mark_controller_rescanned(a, 1);
    EXPECT_EQ(monitor_->controller_needs_rescan(a), 0u);

    // Three events before the next rescan: one rescan covers them all.
    for (int i = 0; i < 3; ++i)
        monitor_->count_significant_event("/dev/qvdzk0", a.get_lunaddress());
    EXPECT_EQ(monitor_->controller_needs_rescan(a), 4u);
    monitor_->mark_controller_rescanned(a, 4);
    EXPECT_EQ(monitor_->controller_needs_rescan(a), 0u);
}

// Events count for every entry of the node and LUN, whatever its slot.
TEST_F(Registry, EventsCountByNodeAndLun)
{
    TesselonControllerAddress a0 = address("/dev/qvdzk0", 0, 0), a1 = address("/dev/qvdzk0", 0, 1);
    TesselonControllerAddress other = address("/dev/qvdzk0", 1, 0);
    for (const TesselonControllerAddress &a : {a0, a1, other}) {
        monitor_->addController(a);
        monitor_->mark_controller_rescanned(a, 1);
    }
    monitor_->count_significant_event("/dev/qvdzk0", a0.get_lunaddress());
    monitor_->count_significant_event("/dev/qvdzk7", a0.get_lunaddress());  // nobody's
    EXPECT_EQ(monitor_->controller_needs_rescan(a0), 2u);
    EXPECT_EQ(monitor_->controller_needs_rescan(a1), 2u);
    EXPECT_EQ(monitor_->controller_needs_rescan(other), 0u);

    // Marking another slot's entry leaves this one's.
    monitor_->mark_controller_rescanned(a1, 2);
    EXPECT_EQ(monitor_->controller_needs_rescan(a0), 2u);
    EXPECT_EQ(monitor_->controller_needs_rescan(a1), 0u);
}

// A controller never rescanned is due at once; the time compares by node
// and LUN, so two slots of one controller share the first entry's time.
TEST_F(Registry, TimeForRescanSinceTheLastRescan)
{
    TesselonControllerAddress a0 = address("/dev/qvdzk0", 0, 0), a1 = address("/dev/qvdzk0", 0, 1);
    EXPECT_FALSE(monitor_->time_for_rescan(a0, 30));  // not registered
    monitor_->addController(a0);
    monitor_->addController(a1);
    EXPECT_TRUE(monitor_->time_for_rescan(a0, 30));
    monitor_->mark_controller_rescanned(a0, 1);
    log_.clear();
    EXPECT_FALSE(monitor_->time_for_rescan(a0, 30));
    // Now or a second later.
    EXPECT_THAT(timeLines(), ::testing::ElementsAre(::testing::AnyOf("test:TesselonEventMonitor|time difference = 0\n",
                                                                 "test:TesselonEventMonitor|time difference = 1\n")));
    EXPECT_FALSE(monitor_->time_for_rescan(a1, 30));
    // The second entry's own rescan time is never read.
    monitor_.reset();
    monitor_ = std::make_unique<TesselonEventMonitor>(logger_, &controllers_);
    monitor_->addController(a0);
    monitor_->addController(a1);
    monitor_->mark_controller_rescanned(a1, 1);
    EXPECT_TRUE(monitor_->time_for_rescan(a1, 30));
}

TEST_F(Registry, TheLocationServiceIsOpenForTheMonitorsLife)
{
    EXPECT_EQ(physloc_standin::init_count(255), 1);
    EXPECT_EQ(physloc_standin::close_count(255), 0);
    log_.clear();
    monitor_.reset();
    EXPECT_EQ(physloc_standin::close_count(255), 1);
    EXPECT_EQ(physloc_standin::unbalanced_closes(), 0);
    std::vector<std::string> want = {"test:TesselonEventMonitor|dxtor", "test:TesselonEventMonitor|clearing  lists",
                                     "test:TesselonEventMonitor|dxtor done"};
    EXPECT_EQ(lines(), want);
}

}  // namespace
