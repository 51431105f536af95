#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "DataStore.h"
#include "fixture_host.h"

namespace {

// Threads sharing one store, each appending, growing, shrinking and removing
// its own keys: the store's lock keeps every record whole.
TEST(DataStoreThreads, ConcurrentWritersKeepEveryRecord)
{
    kesta::testing::FixtureHost host("");
    std::filesystem::create_directories(host.at("/etc/cim"));
    std::unique_ptr<NRX::DataStore> store(NRX::makeDataStore("shared"));

    constexpr int kThreads = 4;
    constexpr int kRounds = 40;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&store, t] {
            std::string const key = "thread" + std::to_string(t);
            std::string const scratch = "scratch" + std::to_string(t);
            for (int i = 0; i < kRounds; ++i) {
                store->storeString(key, std::string(1 + i % 7, static_cast<char>('a' + t)));
                store->storeUint64(scratch, static_cast<unsigned long long>(i));
                (void)store->fetchString(key);
                if (i % 5 == 4)
                    store->remove(scratch);
            }
        });
    }
    for (auto& th : threads)
        th.join();

    for (int t = 0; t < kThreads; ++t) {
        std::string const key = "thread" + std::to_string(t);
        EXPECT_EQ(std::string(1 + (kRounds - 1) % 7, static_cast<char>('a' + t)), store->fetchString(key));
        EXPECT_FALSE(store->exists("scratch" + std::to_string(t)));
    }
}

}  // namespace
