// The storage library opens, uses and releases native-driver handles from
// its caller's thread and its event reader at once.
#include "vmkmgmt.h"
#include "vmkmgmt_standin.h"

#include <atomic>
#include <cstdio>
#include <gtest/gtest.h>
#include <thread>
#include <vector>

namespace {

// The threads share one signature and one API, so the registry's map, numbers and counts are all
// contended.
TEST(VmkmgmtThreads, HandlesOpenedAndReleasedInThreeThreadsStayConsistent)
{
    vmkmgmt_standin::reset();
    std::atomic<int> told{0};
    // Both listeners add to one counter, so a full open and release raises told by 2. They run on
    // the calling thread, hence the atomic.
    vmkmgmt_standin::provide("threadApi", "threadkind",
                             {[&told](unsigned) { ++told; }, [&told](unsigned) { ++told; }});
    std::atomic<int> calls{0};
    vmkmgmt_standin::add_handler("threadkind", 1, [&calls](vmkmgmt_standin::Invocation &) {
        ++calls;
        return 0;
    });
    vmk_MgmtCallbackInfo cb = {VMK_MGMT_CALLBACK_KERNEL, 1, 1, 0, {}, {}};
    vmk_MgmtApiSignature sig = {};
    std::snprintf(sig.name, sizeof sig.name, "threadApi");
    sig.numCallbacks = 1;
    sig.callbacks = &cb;

    constexpr int kRounds = 300;
    std::vector<std::thread> threads;
    std::atomic<int> failures{0};
    for (int t = 0; t < 3; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < kRounds; ++i) {
                vmk_MgmtUserHandle h = nullptr;
                // The chain stops at the first failing step, so a bad round adds exactly 1 to
                // failures. The number is read between open and destroy, where a live handle must
                // not give 0.
                if (vmk_MgmtUserInit(&sig, 0, &h) != VMK_MGMT_OK ||
                    vmk_MgmtUserCallbackInvokeInt(h, 0, 1) != VMK_MGMT_OK ||
                    vmkmgmt_standin::handle_number(h) == 0 || vmk_MgmtUserDestroy(h) != VMK_MGMT_OK)
                    ++failures;
            }
        });
    for (auto &t : threads)
        t.join();
    // Compared only after the joins: 3 threads of 300 rounds make 900 calls, opens and destroys,
    // and 1800 listener calls.
    EXPECT_EQ(failures, 0);
    EXPECT_EQ(calls, 3 * kRounds);
    EXPECT_EQ(told, 2 * 3 * kRounds);
    vmkmgmt_standin::Counts c = vmkmgmt_standin::counts();
    EXPECT_EQ(c.opened, 3 * kRounds);
    EXPECT_EQ(c.destroyed, 3 * kRounds);
    EXPECT_EQ(c.live, 0);
}

}  // namespace
