// The CIM server may run "PerformWork" in two threads at once, beside status
// reports, test events, computer-system requests and indication switches:
// every event still goes out once.
#include "baseserver_host.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <latch>
#include <thread>
#include <vector>

namespace {

using bstest::BaseServerHost;

size_t countOf(std::vector<int> const &events, int event)
{
    return static_cast<size_t>(std::count(events.begin(), events.end(), event));
}

// Runs each job in its own thread, all starting together.
void together(std::vector<std::function<void()>> const &jobs)
{
    std::latch start(static_cast<std::ptrdiff_t>(jobs.size()));
    std::vector<std::thread> threads;
    for (auto const &job : jobs)
        threads.emplace_back([&start, &job] {
            start.arrive_and_wait();
            job();
        });
    for (auto &t : threads)
        t.join();
}

TEST(BaseServerWorkerThreads, OverlappingRunsSendEachEventOnce)
{
    BaseServerHost h;
    h.data(bstest::fullData + "PostErrOccurred=1\nPostErrorCodes=3\nPostErrorMessages=Memory\n");
    h.fixture.write("/var/lib/nrx-standin/mpmra.txt", "HostNameResult=0\n");
    ASSERT_TRUE(h.load());
    h.server().enableIndications();

    std::atomic<int> queued{0};
    auto work = [&] { EXPECT_EQ(h.performWork().rc, CMPI_RC_OK); };
    auto report = [&] {
        for (int i = 0; i < 20; ++i)
            h.invoke("PostStatus", {"ClassName=string:C" + std::to_string(i % 4),
                                    "Status=uint16:" + std::to_string(2 + i % 5)});
    };
    auto test = [&] {
        for (int i = 0; i < 5; ++i)
            if (h.invoke("SendTestIndication", {"EventID=uint32:102"}).lines() ==
                std::vector<std::string>{"value 0"})
                ++queued;
    };
    auto gets = [&] {
        for (int i = 0; i < 10; ++i)
            EXPECT_EQ(h.get(bstest::csPathText()).rc, CMPI_RC_OK);
    };
    auto enable = [&] {
        for (int i = 0; i < 10; ++i)
            h.server().enableIndications();
    };
    together({work, work, report, test, gets, enable});

    // Anything still queued goes out with the next run.
    work();
    std::vector<int> events = h.deliveredEvents();
    EXPECT_EQ(countOf(events, 1), 1u);
    EXPECT_EQ(countOf(events, 202), 1u);
    EXPECT_EQ(countOf(events, 102), static_cast<size_t>(queued.load()));
    EXPECT_GE(queued.load(), 1);

    // Switching indications off and on beside runs repeats nothing.
    auto toggle = [&] {
        for (int i = 0; i < 10; ++i) {
            h.server().disableIndications();
            h.server().enableIndications();
        }
    };
    together({work, work, toggle, gets});
    events = h.deliveredEvents();
    EXPECT_EQ(countOf(events, 1), 1u);
    EXPECT_EQ(countOf(events, 202), 1u);
}

}  // namespace
