// The broker ends the reader's client while the library runs on: the
// reader, answered "no more events", waits one timeout, registers again and
// counts the next significant event; a registration that fails then is
// tried again after the next wait. The clock runs 300 times faster here:
// the reader's 30-second waits last 0.1 s.
#include "InternalTesselonControllerMRA.h"
#include "entry_test_support.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

using entry_test::kLunA;
using entry_test::kNodeA;
using entry_test::queueEvent;

// Before the first use of the clock in this process.
const bool scaled = setenv("KESTA_TIME_SCALE", "300", 1) == 0;

class Reconnect : public entry_test::EntryTest {};

TEST_F(Reconnect, ADroppedReaderRegistersAgainAndCountsTheNextEvent)
{
    ASSERT_TRUE(scaled);
    handOutBoth();
    struct Case {
        const char *name;
        int failedRegistrations;  // before the one that succeeds
    } const cases[] = {{"registered at once", 0}, {"after a failed registration", 1}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const int registrations = zkbroker_standin::counts().registrations;
        const size_t failures = linesWith("|zk_eventbroker_register_for_events failed.").size();
        const uint32_t significant = a_->getPossibleSignificantDiskVectorChangeCount();
        if (c.failedRegistrations)
            zkbroker_standin::fail_registration(-5, true);
        zkbroker_standin::disconnect_clients();
        ASSERT_TRUE(entry_test::waitUntil(
            [&] { return zkbroker_standin::counts().registrations == registrations + 1; }));
        EXPECT_EQ(zkbroker_standin::counts().connected, 1);
        EXPECT_EQ(linesWith("|zk_eventbroker_register_for_events failed.").size(),
                  failures + static_cast<size_t>(c.failedRegistrations));

        queueEvent(kNodeA, kLunA, 1, 0, 0, 0, 0);
        ASSERT_TRUE(entry_test::waitUntil(
            [&] { return a_->getPossibleSignificantDiskVectorChangeCount() == significant + 1; }));
    }
    EXPECT_TRUE(tearDownReturns());
    zkbroker_standin::Counts counts = zkbroker_standin::counts();
    EXPECT_EQ(counts.connected, 0);
    EXPECT_EQ(counts.outstanding, 0);
    EXPECT_EQ(counts.badFrees, 0);
}

}  // namespace
