// The event monitor's threads through the event broker stand-in: the
// reader counts significant events by node and LUN, rescans on its next
// idle pass, logs every event, ends on a failed registration or a null
// record, and stops with the monitor, which goes before the controllers.
// The reader waits 30 real seconds for an event here (no time scale), so
// nothing is refreshed for lack of events during a test.
#include "InternalTesselonControllerMRA.h"
#include "TesselonEventMonitor.h"
#include "entry_test_support.h"

#include "zk_eventbroker.h"
#include "zksim_control.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using entry_test::kLunA;
using entry_test::kLunB;
using entry_test::kNodeA;
using entry_test::kNodeB;
using entry_test::queueEvent;
using entry_test::queueMarker;
using zkbroker_standin::Item;

constexpr char kMonitor[] = "test:InternalTesselonControllerMRA:TesselonEventMonitor|";

class Events : public entry_test::EntryTest {};

TEST_F(Events, ASignificantEventRescansItsControllerOnTheNextPass)
{
    handOutBoth();
    // A logical drive appears on controller A; only a rescan finds it.
    host_.write(zksim::kScenarioFile, host_.read(zksim::kScenarioFile) + "controller A\nld 1 raid raid0 data 4\n");
    ASSERT_TRUE(feed(1, [] { queueEvent(kNodeA, kLunA, 5, 0, 0, 3, 12); }));
    EXPECT_TRUE(mra().controllerNeedsRescan(a_));
    EXPECT_FALSE(mra().controllerNeedsRescan(b_));
    EXPECT_EQ(a_->getAllLogicalDisks().size(), 1u);  // not before the pass

    ASSERT_TRUE(feed(1, [] { queueMarker(); }));
    EXPECT_EQ(a_->getPossibleSignificantDiskVectorChangeCount(), 2u);
    EXPECT_EQ(a_->getControllerDataCount(), 2u);
    EXPECT_FALSE(mra().controllerNeedsRescan(a_));
    std::vector<TesselonLogicalDisk> logical = a_->getAllLogicalDisks();
    ASSERT_EQ(logical.size(), 2u);
    EXPECT_EQ(logical[1].getLogicalVolumeNumber(), 1u);
    // B had nothing to rescan and was refreshed less than 30 s ago.
    EXPECT_EQ(b_->getControllerDataCount(), 1u);
    EXPECT_EQ(b_->getPossibleSignificantDiskVectorChangeCount(), 1u);

    // A timeout marker is an idle pass too; with nothing due it refreshes
    // nothing.
    ASSERT_TRUE(feed(1, [] { queueMarker(); }));
    EXPECT_EQ(a_->getControllerDataCount(), 2u);
}

// Which events count, and for which controller: every entry of the event's
// device node and LUN address.
TEST_F(Events, SignificantEventsCountForTheirNodeAndLun)
{
    handOutBoth();
    struct Case {
        const char *name;
        const char *node;
        const uint8_t *lun;
        int eventClass, subclass, detail, previous, next;
        bool forA, forB;
    };
    const std::vector<Case> cases = {
        {"drive state 3 to 12", kNodeA, kLunA, 5, 0, 0, 3, 12, true, false},
        {"drive state 3 to 4", kNodeA, kLunA, 5, 0, 0, 3, 4, false, false},
        {"drive state unchanged", kNodeA, kLunA, 5, 0, 0, 4, 4, true, false},
        {"drive state from 2", kNodeA, kLunA, 5, 0, 0, 2, 3, true, false},
        {"drive state to 2", kNodeA, kLunA, 5, 0, 0, 3, 2, true, false},
        {"drive state from 5", kNodeA, kLunA, 5, 0, 0, 5, 3, true, false},
        {"drive state from 10", kNodeA, kLunA, 5, 0, 0, 10, 3, true, false},
        {"drive state to 10", kNodeA, kLunA, 5, 0, 0, 3, 10, true, false},
        {"drive state 7 to 11", kNodeA, kLunA, 5, 0, 0, 7, 11, false, false},
        {"class 5/0 detail 1 is no state change", kNodeA, kLunA, 5, 0, 1, 3, 12, false, false},
        {"class 5/3", kNodeA, kLunA, 5, 3, 7, 0, 0, true, false},
        {"class 5/1", kNodeA, kLunA, 5, 1, 0, 0, 0, false, false},
        {"class 1", kNodeA, kLunA, 1, 4, 2, 0, 0, true, false},
        {"class 6", kNodeA, kLunA, 6, 0, 0, 0, 0, true, false},
        {"class 0/1/0", kNodeA, kLunA, 0, 1, 0, 0, 0, true, false},
        {"class 0/1/1", kNodeA, kLunA, 0, 1, 1, 0, 0, false, false},
        {"class 0/0/0", kNodeA, kLunA, 0, 0, 0, 0, 0, false, false},
        {"class 2", kNodeA, kLunA, 2, 0, 0, 0, 0, false, false},
        {"controller B", kNodeB, kLunB, 1, 0, 0, 0, 0, false, true},
        {"A's node with B's LUN", kNodeA, kLunB, 1, 0, 0, 0, 0, false, false},
        {"an unknown node", "/dev/qvdzk7", kLunA, 1, 0, 0, 0, 0, false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        zkbroker_standin::Item item;
        uint8_t lun[8];
        std::memcpy(lun, c.lun, 8);
        item.record = zkbroker_standin::make_event(c.node, lun, c.eventClass, c.subclass, c.detail, 0, c.previous,
                                                   c.next, 0, "");
        ASSERT_TRUE(feed(1, [&] { zkbroker_standin::queue(item); }));
        EXPECT_EQ(mra().controllerNeedsRescan(a_), c.forA);
        EXPECT_EQ(mra().controllerNeedsRescan(b_), c.forB);
        if (c.forA || c.forB) {
            ASSERT_TRUE(feed(1, [] { queueMarker(); }));  // rescanned: nothing pending for the next case
        }
    }
    EXPECT_FALSE(linesWith("Event received from: /dev/qvdzk7/0000000000004000\n").empty());
}

TEST_F(Events, EveryEventIsLoggedWithinItsRecordsFields)
{
    handOutBoth();
    Item stateChange;
    stateChange.record =
        zkbroker_standin::make_event(kNodeA, kLunA, 5, 0, 0, 1, 3, 12, 0, "Logical drive 1 state change");
    Item fan;
    fan.record = zkbroker_standin::make_event(kNodeB, kLunB, 1, 2, 3, 0, 0, 0, 0, "Fan failed");
    // Texts that fill their fields without a terminating zero.
    Item filled;
    std::memset(filled.record.device_node, 'n', sizeof filled.record.device_node);
    std::memset(filled.record.message, 'm', sizeof filled.record.message);
    filled.record.lun_address[0] = 0xAB;
    log_.clear();
    ASSERT_TRUE(feed(3, [&] {
        zkbroker_standin::queue(stateChange);
        zkbroker_standin::queue(fan);
        zkbroker_standin::queue(filled);
    }));
    std::string m = kMonitor;
    EXPECT_EQ(linesWith("|Event"),
              (std::vector<std::string>{
                  m + "Event received from: /dev/qvdzk0/0000000000004000\n",
                  m + "Event:  5/0/0:'Logical drive 1 state change logical drive 1: prev state:3, new state:12, "
                      "spare state:0\n'\n",
                  m + "Event received from: /dev/nqvzk1/0000000000004001\n",
                  m + "Event:  1/2/3:'Fan failed '\n",
                  m + "Event received from: " + std::string(1036, 'n') + "/ab00000000000000\n",
                  m + "Event:  0/0/0:'" + std::string(256, 'm') + " '\n",
              }));
}

// The registry counts every event of a controller; one rescan covers them
// all, and the rescanned count becomes the event count.
TEST(Monitor, ThreeEventsBeforeOnePassGiveOneRescan)
{
    mra_test::LogLines log;
    kesta::testing::FixtureHost host("default");
    entry_test::resetStandins();
    zksim::current_scenario();
    Logger logger("test");
    std::vector<TesselonController *> listed;
    auto controller = std::make_unique<TesselonController>(logger);
    auto monitor = std::make_unique<TesselonEventMonitor>(logger, &listed);

    TesselonControllerAddress a;
    a.set_device_node(kNodeA);
    a.set_lunaddress(kLunA);
    a.set_slot(0);
    a.set_type(TESSELON_ADDRESS_DEVICE_NODE);
    TesselonControllerData start;
    start.setInstanceID(0, a);
    monitor->addController(a);
    ASSERT_EQ(controller->updateAll(monitor.get(), start), 0);
    monitor->appendController(controller.get());
    ASSERT_TRUE(zkbroker_standin::wait_for_entries(1, entry_test::kWaitSeconds));

    unsigned before = zkbroker_standin::entries();
    for (int i = 0; i < 3; ++i)
        queueEvent(kNodeA, kLunA, 1, 0, 0);
    ASSERT_TRUE(zkbroker_standin::wait_for_entries(before + 3, entry_test::kWaitSeconds));
    EXPECT_EQ(monitor->controller_needs_rescan(a), 4u);
    queueMarker();
    ASSERT_TRUE(zkbroker_standin::wait_for_entries(before + 4, entry_test::kWaitSeconds));
    EXPECT_EQ(monitor->controller_needs_rescan(a), 0u);
    EXPECT_EQ(controller->getPossibleSignificantDiskVectorChangeCount(), 2u);
    EXPECT_EQ(controller->getControllerDataCount(), 2u);

    monitor.reset();
    controller.reset();
    entry_test::resetStandins();
}

TEST_F(Events, AFailedRegistrationEndsTheReader)
{
    zkbroker_standin::fail_registration(-1, false);
    TesselonController *a = mra().getFirstData();
    ASSERT_NE(a, nullptr);
    ASSERT_TRUE(waitForLine("zk_eventbroker_register_for_events failed."));
    queueEvent(kNodeA, kLunA, 1, 0, 0);
    queueMarker();
    EXPECT_EQ(zkbroker_standin::entries(), 0u);
    EXPECT_TRUE(linesWith("event_reading_thread running").empty());
    EXPECT_TRUE(tearDownReturns());
    EXPECT_EQ(zkbroker_standin::counts().outstanding, 0);
}

TEST_F(Events, ANullRecordEndsTheReader)
{
    handOutBoth();
    queueMarker(Item::Kind::Null);
    ASSERT_TRUE(waitForLine("Unexpected NULL event at TesselonEventMonitor.cpp:"));
    queueEvent(kNodeA, kLunA, 1, 0, 0);
    queueMarker();
    // The reader asked once and left: the event and the marker stay queued.
    EXPECT_EQ(zkbroker_standin::entries(), 1u);
    EXPECT_FALSE(mra().controllerNeedsRescan(a_));
    EXPECT_EQ(a_->getControllerDataCount(), 1u);
    EXPECT_TRUE(tearDownReturns());
    zkbroker_standin::Counts counts = zkbroker_standin::counts();
    EXPECT_EQ(counts.outstanding, 0);
    EXPECT_EQ(counts.connected, 0);
}

// Once the broker's server has stopped, every question is answered at once
// with the no-more-events marker: the reader makes its idle pass and waits
// one timeout before it asks again, instead of asking in a loop.
TEST_F(Events, AStoppedBrokerIsNotAskedInALoop)
{
    handOutBoth();
    zk_eventbroker_stop();
    ASSERT_TRUE(entry_test::waitUntil([] { return zkbroker_standin::counts().freed == 1; }));
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_EQ(zkbroker_standin::entries(), 1u);
    EXPECT_EQ(zkbroker_standin::counts().handedOut, 1);
    EXPECT_TRUE(tearDownReturns());
}

// ---- teardown -----------------------------------------------------------------------------------------

class Teardown : public entry_test::EntryTest {};

// The reader may not have registered yet, or be waiting in get_event:
// either way the teardown stops it without waiting out the 30 seconds,
// frees every record once and leaves no client connected.
TEST_F(Teardown, RightAfterTheFirstRegistration)
{
    for (int i = 0; i < 10; ++i) {
        SCOPED_TRACE(i);
        entry_test::resetStandins();
        ASSERT_NE(mra().getFirstData(), nullptr);
        ASSERT_TRUE(tearDownReturns());
        zkbroker_standin::Counts counts = zkbroker_standin::counts();
        EXPECT_EQ(counts.outstanding, 0);
        EXPECT_EQ(counts.badFrees, 0);
        EXPECT_EQ(counts.freed, counts.handedOut);
        EXPECT_EQ(counts.connected, 0);
        EXPECT_FALSE(counts.running);
        EXPECT_EQ(physloc_standin::init_count(255), 2);
        EXPECT_EQ(physloc_standin::close_count(255), 2);
    }
    // A bare monitor, destroyed as soon as its threads start.
    std::vector<TesselonController *> none;
    TesselonControllerAddress a;
    a.set_device_node(kNodeA);
    for (int i = 0; i < 10; ++i) {
        SCOPED_TRACE(i);
        auto monitor = std::make_unique<TesselonEventMonitor>(logger_, &none);
        monitor->addController(a);
        ASSERT_TRUE(entry_test::returnsWithinWait([&] { monitor.reset(); }));
        EXPECT_EQ(zkbroker_standin::counts().connected, 0);
    }
}

// A teardown that begins before the reader's registration has returned
// does not know the reader's handle; the reader, finding the stop, leaves
// without asking for events and disconnects itself.
TEST_F(Teardown, AReaderThatRegistersLateStillSeesTheStop)
{
    std::vector<TesselonController *> none;
    TesselonControllerAddress a;
    a.set_device_node(kNodeA);
    zkbroker_standin::hold_registrations(true);
    auto monitor = std::make_unique<TesselonEventMonitor>(logger_, &none);
    monitor->addController(a);
    ASSERT_TRUE(entry_test::waitUntil([] { return zkbroker_standin::registrations_held() == 1; }));
    std::promise<void> done;
    std::future<void> returned = done.get_future();
    std::thread teardown([&] {
        monitor.reset();
        done.set_value();
    });
    EXPECT_TRUE(waitForLine("TesselonEventMonitor|dxtor"));
    std::this_thread::sleep_for(std::chrono::milliseconds(20));  // the teardown has stopped the reader by now
    zkbroker_standin::hold_registrations(false);
    EXPECT_EQ(returned.wait_for(std::chrono::duration<double>(entry_test::kWaitSeconds)), std::future_status::ready);
    teardown.join();
    zkbroker_standin::Counts counts = zkbroker_standin::counts();
    EXPECT_EQ(counts.registrations, 1);
    EXPECT_EQ(counts.connected, 0);
    EXPECT_EQ(counts.outstanding, 0);
}

TEST_F(Teardown, StopsTheMonitorBeforeDeletingTheControllers)
{
    handOutBoth();
    log_.clear();
    mra_.reset();
    std::vector<std::string> steps;
    for (const std::string &l : log_.texts())
        if (l.rfind("test:", 0) == 0 &&
            (l.find("dxtor") != std::string::npos || l.find("join complete") != std::string::npos ||
             l.find("clearing") != std::string::npos))
            steps.push_back(l);
    std::string m = kMonitor;
    EXPECT_EQ(steps, (std::vector<std::string>{"test:InternalTesselonControllerMRA|dxtor()", m + "dxtor",
                                               m + "event read thread join complete", m + "clearing  lists",
                                               m + "dxtor done",
                                               "test:InternalTesselonControllerMRA:TesselonController|dxtor()",
                                               "test:InternalTesselonControllerMRA:TesselonController|dxtor()"}));
    zkbroker_standin::Counts counts = zkbroker_standin::counts();
    EXPECT_EQ(counts.freed, counts.handedOut);
    EXPECT_EQ(counts.badFrees, 0);
    EXPECT_EQ(physloc_standin::init_count(255), 2);
    EXPECT_EQ(physloc_standin::close_count(255), 2);
}

// ---- threads meeting ------------------------------------------------------------------------------------

class Threads : public entry_test::EntryTest {};

// Controllers are handed out while the reader copies the controller list on
// every pass and rescans the first controller.
TEST_F(Threads, HandingOutWhileTheReaderCopiesTheList)
{
    constexpr int kControllers = 6;
    zksim::Scenario s;
    for (int i = 0; i < kControllers; ++i) {
        zksim::Controller &c = s.controller("C" + std::to_string(i), zksim::Driver::SoftwareRaid);
        c.node = "/dev/qvdzk1" + std::to_string(i);
        c.lun[7] = static_cast<uint8_t>(i);
        c.identify.board_id.set(0x7A24103C);
        c.pd(0);
        c.box(1);
    }
    zksim::install(s);
    const uint8_t lun0[8] = {};

    std::atomic<bool> done{false};
    std::thread feeder([&] {
        while (!done) {
            unsigned before = zkbroker_standin::entries();
            queueEvent("/dev/qvdzk10", lun0, 1, 0, 0);
            queueMarker();
            zkbroker_standin::wait_for_entries(before + 2, 0.05);
        }
    });
    // Each discovery appends the controllers again, and the walk covers
    // every run so far: 6, then 12, then 18.
    int handedOut = 0;
    for (int round = 0; round < 3; ++round)
        for (TesselonController *c = mra().getFirstData(); c != nullptr; c = mra().getNextData(c))
            ++handedOut;
    done = true;
    feeder.join();
    EXPECT_EQ(handedOut, 6 * kControllers);
    EXPECT_TRUE(tearDownReturns());
}

// The reader rescans both controllers while the provider reads their views
// and data and writes the snapshots and consumed counts.
TEST_F(Threads, RefreshesAgainstProviderReadsAndSnapshotWrites)
{
    handOutBoth();

    constexpr int kRounds = 8;
    std::atomic<bool> done{false};
    std::atomic<int> wholeViews{0};
    std::thread provider([&] {
        while (!done) {
            for (TesselonController *c : {a_, b_}) {
                uint32_t count = c->getDiskVectorCount();
                TesselonControllerData data = c->getZKData();
                std::vector<TesselonEnclosure> enclosures = c->getAllEnclosures();
                std::vector<TesselonLogicalDisk> logical = c->getAllLogicalDisks();
                std::vector<TesselonPhysicalDisk> physical = c->getAllPhysicalDisks();
                std::vector<TesselonZCUArray> arrays;
                c->getZCUArrays(arrays);
                wholeViews += physical.size() == (c == a_ ? 5u : 10u) ? 1 : 0;
                c->setLastAllEnclosures(enclosures);
                c->setLastLogicalDisks(logical);
                c->setLastAllPhysicalDisks(physical);
                c->setLastZCUArrays(arrays);
                c->setLastZKData(data);
                c->setConsumedDiskVectorCount(count);
                c->setConsumedControllerDataCount(c->getControllerDataCount());
                c->setConsumedPossibleSignificantDiskVectorChangeCount(
                    c->getPossibleSignificantDiskVectorChangeCount());
                mra().controllerNeedsRescan(c);
            }
        }
    });
    for (int round = 0; round < kRounds; ++round)
        ASSERT_TRUE(feed(3, [] {
            queueEvent(kNodeA, kLunA, 6, 0, 0);
            queueEvent(kNodeB, kLunB, 6, 0, 0);
            queueMarker();
        }));
    done = true;
    provider.join();
    for (TesselonController *c : {a_, b_}) {
        EXPECT_EQ(c->getPossibleSignificantDiskVectorChangeCount(), 1u + kRounds);
        EXPECT_EQ(c->getControllerDataCount(), 1u + kRounds);
    }
    EXPECT_GT(wholeViews.load(), 0);
    EXPECT_TRUE(tearDownReturns());
}

}  // namespace
