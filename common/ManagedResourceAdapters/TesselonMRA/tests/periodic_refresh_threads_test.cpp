// Without events the reader still refreshes every controller whose last
// rescan is more than 30 seconds old, on every idle pass, without marking a
// rescan. The clock runs 300 times faster here: the reader's 30-second wait
// for an event lasts 0.1 s.
#include "InternalTesselonControllerMRA.h"
#include "entry_test_support.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Before the first use of the clock in this process.
const bool scaled = setenv("KESTA_TIME_SCALE", "300", 1) == 0;

class Periodic : public entry_test::EntryTest {};

TEST_F(Periodic, IdlePassesRefreshWithoutRescanOnceThirtySecondsHavePassed)
{
    ASSERT_TRUE(scaled);
    handOutBoth();
    // Two refreshes after the first: the second shows the rescan time stays.
    ASSERT_TRUE(entry_test::waitUntil(
        [this] { return a_->getControllerDataCount() >= 3 && b_->getControllerDataCount() >= 3; }));
    for (TesselonController *c : {a_, b_}) {
        EXPECT_EQ(c->getPossibleSignificantDiskVectorChangeCount(), 1u);
        EXPECT_GE(c->getDiskVectorCount(), 3u);
        EXPECT_FALSE(mra().controllerNeedsRescan(c));
    }
    std::vector<std::string> differences = linesWith("|time difference = ");
    ASSERT_FALSE(differences.empty());
    int seconds = std::atoi(differences.back().substr(differences.back().find("= ") + 2).c_str());
    EXPECT_GT(seconds, 30);
    EXPECT_TRUE(tearDownReturns());
}

}  // namespace
