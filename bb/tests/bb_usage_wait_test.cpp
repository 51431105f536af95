// The feeder's wait for the collector's usage sample: a sample that does
// not come (its commands failing or hanging in the collector) holds the
// feeder up for a bounded time only, and a round without a sample sends no
// usage records.
#include "bb_test_util.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace {

// The sample wait is minutes of the clock: let them pass at once.
const int kFastClock = ::setenv("KESTA_TIME_SCALE", "10000", 1);

using bbtest::SimHost;

TEST(BbUsageWait, ARoundWithoutASampleSendsNoUsageRecords)
{
    (void)kFastClock;
    SimHost s("");
    bb_wait();  // returns without a sample
    EXPECT_EQ(get_usage_data(), 2);
    BB_LOG_DYNAMIC();
    EXPECT_EQ(s.logged(11).size(), 0u);
    EXPECT_EQ(s.logged(12).size(), 0u);
    EXPECT_EQ(s.logged(13).size(), 0u);

    // The next round's sample is sent.
    s.host().write(bbUsage_file, "cartels 6\r\nworlds 11\r\nloadavg1 5\r\nloadavg5 250\r\nloadavg15 150\r\n"
                                 "totalMBytes 65439\r\nfreeMBytes 43442\r\nkernelMBytes 1120\r\n"
                                 "nonKernelMBytes 20877\r\ncosMBytes 0\r\nkrsvdMBytes 2934\r\n"
                                 "kursvdMBytes 59105\r\ncpus 0\r\ncpus 0\r\ncores 0\r\n");
    s.host().write(BBdone_file, "");
    std::this_thread::sleep_for(std::chrono::milliseconds(20));  // past the 60 s period
    BB_LOG_DYNAMIC();
    auto os = s.logged(11);
    ASSERT_EQ(os.size(), 1u);
    EXPECT_EQ(os[0].raw("data").substr(16, 8), "05000000");  // the 1-minute load, 5
}

}  // namespace
