// The library's rescan of a controller beside a busy event reader, which
// rescans the same controller on every idle pass: the two refreshes take
// turns, so each one's commands fill the background page alone and every
// refresh succeeds.
#include "InternalTesselonControllerMRA.h"
#include "entry_test_support.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

using entry_test::kLunA;
using entry_test::kNodeA;
using entry_test::queueEvent;
using entry_test::queueMarker;

class Rescan : public entry_test::EntryTest {};

TEST_F(Rescan, RescansBesideABusyReaderTakeTurns)
{
    handOutBoth();
    const size_t drives = a_->getAllPhysicalDisks().size();
    ASSERT_GT(drives, 0u);

    // A significant event and an idle pass, round after round: the reader
    // rescans A each time.
    std::atomic<bool> done{false};
    std::atomic<int> rounds{0};
    std::thread feeder([&] {
        while (!done) {
            unsigned const before = zkbroker_standin::entries();
            queueEvent(kNodeA, kLunA, 1, 0, 0);
            queueMarker();
            if (!zkbroker_standin::wait_for_entries(before + 2, entry_test::kWaitSeconds))
                break;
            ++rounds;
        }
    });
    constexpr int kRescans = 200;
    int failed = 0;
    for (int i = 0; i < kRescans; ++i)
        failed += mra().rescanController(a_) == 0 ? 0 : 1;
    done = true;
    feeder.join();

    EXPECT_EQ(failed, 0);
    EXPECT_GT(rounds.load(), 0);
    EXPECT_EQ(a_->getAllPhysicalDisks().size(), drives);
    // The first refresh, the library's and the reader's.
    EXPECT_GE(a_->getControllerDataCount(), 1u + kRescans);
    EXPECT_TRUE(tearDownReturns());
}

}  // namespace
