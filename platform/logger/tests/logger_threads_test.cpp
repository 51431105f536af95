#include "Logger.h"
#include "LoggerCapture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

namespace {

// Lines from several threads while the sink is replaced: each line reaches
// one of the sinks whole, with its own source and text, and none is lost.
TEST(LoggerThreads, LinesStayWholeWhileTheSinkIsReplaced)
{
    constexpr int threads = 4;
    constexpr int lines = 2000;
    std::atomic<int> counted[2] = {0, 0};
    std::atomic<int> torn{0};
    auto sinkFor = [&](int which) {
        return [&, which](nrxlog::Record const &r) {
            // "worker<i>" logs "line <i>/<n>" with its own i.
            int source = -1, text = -1, n = -1;
            if (std::sscanf(r.source.c_str(), "worker%d", &source) != 1 ||
                std::sscanf(r.message.c_str(), "line %d/%d", &text, &n) != 2 || source != text ||
                r.message != "line " + std::to_string(text) + "/" + std::to_string(n))
                torn.fetch_add(1);
            counted[which].fetch_add(1);
        };
    };
    nrxlog::setSink(sinkFor(0));

    std::atomic<bool> done{false};
    std::thread swapper([&] {
        for (int i = 1; !done.load(); ++i)
            nrxlog::setSink(sinkFor(i % 2));
    });
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t)
        workers.emplace_back([t] {
            Logger log("worker" + std::to_string(t));
            for (int n = 0; n < lines; ++n)
                log.info("line %d/%d", t, n);
        });
    for (std::thread &w : workers)
        w.join();
    done = true;
    swapper.join();
    nrxlog::clearSink();

    EXPECT_EQ(torn.load(), 0);
    EXPECT_EQ(counted[0].load() + counted[1].load(), threads * lines);
}

}  // namespace
