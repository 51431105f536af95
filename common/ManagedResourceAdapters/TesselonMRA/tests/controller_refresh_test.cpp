// The controller's refresh on the default fixture host: the counters it
// advances, the rescan the monitor asks for, the commands a refresh sends,
// and what a failed refresh leaves.
#include "TesselonController.h"
#include "controller_test_support.h"

#include "kesta_paths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace {

using controller_test::Counters;
using controller_test::counters;
using controller_test::kNone;
using controller_test::startA;
using controller_test::startB;

// These tests need the log as well as the simulator's command record: a failed refresh returns 3
// whatever the cause, so only the logged text tells a refused command from a controller that could
// not be reached.
class Refresh : public controller_test::ControllerTest {
protected:
    // Collects log lines from the start of each test, so it also holds those of the refresh inside
    // handOut. Tests that look for one message call clear() first; otherwise a line from an
    // earlier refresh could satisfy them.
    mra_test::LogLines log_;
};

// Appends one expected line per drive, in ascending order because the command log is compared in
// sequence. With prefix "node A:" and 5 drives it adds "identify_physical_device node A:0" up to
// "node A:4". The list comes in by value, so the caller's own copy is unchanged unless the result
// is assigned back.
std::vector<std::string> withDrives(std::vector<std::string> lines, const std::string &prefix, int drives)
{
    for (int d = 0; d < drives; ++d)
        lines.push_back("identify_physical_device " + prefix + std::to_string(d));
    return lines;
}

TEST_F(Refresh, TheFirstRefreshIsTheRescanOfTheRegistrationAndTheSecondSendsOnlyWhatChanges)
{
    struct Case {
        const char *name;
        TesselonControllerData start;
        // The whole command log of the second refresh, in order; a command too many fails the case
        // just as a missing one does.
        std::vector<std::string> second;
    };
    std::vector<std::string> a = withDrives({"sense_erase_progress node A", "identify_logical_drive_status node A:0",
                                             "sense_configuration node A:0"},
                                            "node A:", 5);
    a.push_back("sense_bus_parameters node A:1");
    a.push_back("identify_driver_info word 2 A");
    // B's handle of the second refresh is the third one opened: its first
    // refresh opens one and its registration none.
    std::vector<std::string> b = {"init_nqvzk", "handle 2 opened", "identify_logical_drive_status handle 2 B:0",
                                  "sense_configuration handle 2 B:0", "identify_logical_drive_status handle 2 B:1",
                                  "sense_configuration handle 2 B:1"};
    b = withDrives(b, "handle 2 B:", 10);
    for (const char *line : {"sense_bus_parameters handle 2 B:1", "sense_bus_parameters handle 2 B:2",
                             "identify_driver_info handle 2 B", "handle 2 released"})
        b.push_back(line);
    std::vector<Case> cases = {{"A", startA(), a}, {"B", startB(), b}};

    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Both cases share one fixture, so the simulator is reset for each. The scenario is then
        // read once, because that first read creates the device nodes the controller is reached
        // through.
        zksim::reset();
        vmkmgmt_standin::reset();
        zksim::current_scenario();
        // handOut is not used here, since the test has to look at the monitor between the
        // registration and the first refresh.
        std::unique_ptr<TesselonController> controller = std::make_unique<TesselonController>(logger_);
        EXPECT_EQ(counters(*controller), (Counters{0, 0, 0, 0, kNone, kNone, kNone, kNone}));

        TesselonControllerAddress address = c.start.get_controller_address();
        EXPECT_EQ(monitor_.addController(address), 0);
        EXPECT_EQ(monitor_.controller_needs_rescan(address), 1u);
        ASSERT_EQ(controller->updateAll(&monitor_, c.start), 0);
        // Data and disk counts advance with each successful refresh, the significant count only
        // with a rescan, and the array count stays 0. The consumed twins keep 0xFFFFFFFF until a
        // consumer stores something.
        EXPECT_EQ(counters(*controller), (Counters{1, 1, 0, 1, kNone, kNone, kNone, kNone}));
        EXPECT_EQ(monitor_.controller_needs_rescan(address), 0u);
        EXPECT_FALSE(monitor_.time_for_rescan(address, 30));

        zksim::clear_log();
        ASSERT_EQ(refresh(*controller), 0);
        // No event is pending now, so the significant count stays at 1 while the data and disk
        // counts go to 2.
        EXPECT_EQ(counters(*controller), (Counters{2, 2, 0, 1, kNone, kNone, kNone, kNone}));
        EXPECT_EQ(zksim::log(), c.second);
    }
}

TEST_F(Refresh, AnEventMakesTheNextRefreshARescanThatMarksEveryEventSoFar)
{
    std::unique_ptr<TesselonController> a = handOut(startA());
    TesselonControllerAddress address = startA().get_controller_address();
    // The registration counted as event 1 and handOut's refresh dealt with it. Three more bring
    // the number to 4, so a nonzero answer is the number of events so far, not of those still
    // pending, which would be 3.
    for (int i = 0; i < 3; ++i)
        monitor_.count_significant_event("/dev/qvdzk0", controller_test::kLunA);
    EXPECT_EQ(monitor_.controller_needs_rescan(address), 4u);

    zksim::clear_log();
    ASSERT_EQ(refresh(*a), 0);
    // Three events cost one rescan: the significant count goes from 1 to 2, not to 4.
    EXPECT_EQ(counters(*a), (Counters{2, 2, 0, 2, kNone, kNone, kNone, kNone}));
    EXPECT_EQ(monitor_.controller_needs_rescan(address), 0u);
    // A rescan sends the commands whose answers rarely change.
    std::vector<std::string> log = zksim::log();
    EXPECT_NE(std::find(log.begin(), log.end(), "identify_controller node A"), log.end());
    EXPECT_NE(std::find(log.begin(), log.end(), "sense_statistics node A:0"), log.end());
}

// The consumer's twins change only through their setters.
TEST_F(Refresh, ConsumedTwinsKeepWhatTheConsumerStored)
{
    std::unique_ptr<TesselonController> b = handOut(startB());
    b->setConsumedControllerDataCount(1);
    b->setConsumedDiskVectorCount(1);
    // A stored 0 must be kept apart from the untouched value 0xFFFFFFFF.
    b->setConsumedZCUArrayVectorCount(0);
    b->setConsumedPossibleSignificantDiskVectorChangeCount(1);
    ASSERT_EQ(refresh(*b), 0);
    // The refresh moves the data and disk counts to 2 while their twins stay at 1; that difference
    // is what a consumer can compare to see new data.
    EXPECT_EQ(counters(*b), (Counters{2, 2, 0, 1, 1, 1, 0, 1}));
}

// A failed refresh leaves the counters, the foreground page and the rescan
// still to do; the current data is what the refresh started from.
TEST_F(Refresh, ARefusedCommandFailsTheRefreshAndChangesNothingReaders)
{
    struct Case {
        const char *name;
        TesselonControllerData start;
        const char *controller;
        std::string message;
        size_t disks;
    };
    std::vector<Case> cases = {
        {"A", startA(), "A", "test:TesselonController|update_controller /dev/qvdzk0 failed.\n", 5},
        {"B", startB(), "B", "test:TesselonController|update_controller slot 1 failed.\n", 10},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<TesselonController> controller = handOut(c.start);
        TesselonControllerAddress address = c.start.get_controller_address();
        // The event makes the next refresh a rescan. The refused command is not among those an
        // ordinary refresh sends, as the first test lists them, so without the event the fault
        // would not be met.
        monitor_.count_significant_event(address.get_device_node(), address.get_lunaddress());
        zksim::add_fault("sense_subsystem_info", c.controller, "status=1");
        log_.clear();

        TesselonControllerData start = controller->getZKData();
        // Marks the start data, so that it can be recognised in the controller after the failure.
        start.setCacheSerialNumber("started from");
        EXPECT_EQ(controller->updateAll(&monitor_, start), 3);
        std::vector<std::string> lines = log_.texts();
        EXPECT_NE(std::find(lines.begin(), lines.end(), c.message), lines.end());
        EXPECT_EQ(counters(*controller), (Counters{1, 1, 0, 1, kNone, kNone, kNone, kNone}));
        EXPECT_EQ(controller->getAllPhysicalDisks().size(), c.disks);
        // Event 2 follows the registration's event 1 and is still to do, because the failed
        // refresh did not mark it.
        EXPECT_EQ(monitor_.controller_needs_rescan(address), 2u);
        std::string cacheSerial;
        controller->getZKData().getCacheSerialNumber(cacheSerial);
        EXPECT_EQ(cacheSerial, "started from");

        // Once the controller answers again, the pending rescan is done.
        zksim::clear_faults();
        ASSERT_EQ(refresh(*controller), 0);
        EXPECT_EQ(counters(*controller), (Counters{2, 2, 0, 2, kNone, kNone, kNone, kNone}));
    }
}

// Without a handle nothing can be sent, on the first refresh as on later
// ones: the old replies of the background page are not decoded again.
TEST_F(Refresh, ANativeRefreshWithoutAHandleFailsAndSendsNothing)
{
    // Set before handOut, so that even the first refresh gets no handle.
    zksim::add_fault("init_nqvzk", "native", "null");
    int first = -1;
    std::unique_ptr<TesselonController> b = handOut(startB(), &first);
    EXPECT_EQ(first, 3);
    EXPECT_EQ(counters(*b), (Counters{0, 0, 0, 0, kNone, kNone, kNone, kNone}));
    EXPECT_EQ(zksim::log(), std::vector<std::string>{"init_nqvzk fault null"});

    zksim::clear_faults();
    // The event of the registration is still pending after the failed first refresh, so this one
    // is a rescan and takes the significant count to 1.
    ASSERT_EQ(refresh(*b), 0);
    zksim::add_fault("init_nqvzk", "native", "null");
    zksim::clear_log();
    log_.clear();
    // The controller now has replies from a good refresh. Decoding them again would look like
    // success, so the result, the unchanged counters and the command log are all checked.
    EXPECT_EQ(refresh(*b), 3);
    EXPECT_EQ(counters(*b), (Counters{1, 1, 0, 1, kNone, kNone, kNone, kNone}));
    EXPECT_EQ(zksim::log(), std::vector<std::string>{"init_nqvzk fault null"});
    std::vector<std::string> lines = log_.texts();
    EXPECT_NE(std::find(lines.begin(), lines.end(), "test:TesselonController|update_controller slot 1 failed.\n"),
              lines.end());
}

TEST_F(Refresh, AControllerThatCannotBeReachedFailsBeforeAnyCommand)
{
    // The device node is gone: no message.
    std::unique_ptr<TesselonController> a = handOut(startA());
    ASSERT_EQ(std::remove(kesta::path("/dev/qvdzk0").c_str()), 0);
    zksim::clear_log();
    log_.clear();
    EXPECT_EQ(refresh(*a), 3);
    EXPECT_TRUE(zksim::log().empty());
    // Unlike a refused command, a missing node logs no line with "failed" in it.
    for (const std::string &line : log_.texts())
        EXPECT_EQ(line.find("failed"), std::string::npos) << line;
    EXPECT_EQ(counters(*a), (Counters{1, 1, 0, 1, kNone, kNone, kNone, kNone}));

    // An address of no transport sends nothing and finds no reply to read.
    TesselonController unset(logger_);
    log_.clear();
    EXPECT_EQ(unset.updateAll(&monitor_, TesselonControllerData()), 3);
    std::vector<std::string> lines = log_.texts();
    // The match is on the whole line, including the two blanks before "failed".
    EXPECT_NE(std::find(lines.begin(), lines.end(), "test:TesselonController|Getting basic info from ctlr  failed.\n"),
              lines.end());
}

}  // namespace
