// Shared by the tests of the library entry and the event threads: a fixture
// host with every stand-in reset, the entry made on first use, and the
// event broker stand-in driven by queued records and its handshake (the
// count of get_event entries: the reader has finished with one record once
// it asks for the next).
#pragma once

#include "InternalTesselonControllerMRA.h"
#include "controller_test_support.h"
#include "mra_test_support.h"

#include "NRXPhyslocStandin.h"
#include "zk_eventbroker_standin.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace entry_test {

// Default fixture host: controller A (software RAID, instance 0) and B
// (native driver, instance 1).
using controller_test::kLunA;
using controller_test::kLunB;
using controller_test::kNodeA;
using controller_test::kNodeB;

// Long enough for a loaded machine under a sanitizer, far below the
// reader's 30-second wait for an event.
inline constexpr double kWaitSeconds = 10;

// Polls `done` until it holds or the wait is over.
template <class Done>
bool waitUntil(Done done)
{
    auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(kWaitSeconds);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

// Runs `work` in another thread: false when it did not return within the
// wait (it is waited for all the same), which tells a teardown that waits
// out the reader's 30-second get_event from one that stops it.
template <class Work>
bool returnsWithinWait(Work work)
{
    std::promise<void> done;
    std::future<void> returned = done.get_future();
    std::thread t([&] {
        work();
        done.set_value();
    });
    bool ok = returned.wait_for(std::chrono::duration<double>(kWaitSeconds)) == std::future_status::ready;
    t.join();
    return ok;
}

inline void queueEvent(const char *node, const uint8_t (&lun)[8], int eventClass, int subclass, int detail,
                       int previousState = 0, int newState = 0, const char *message = "")
{
    zkbroker_standin::Item item;
    item.record = zkbroker_standin::make_event(node, lun, eventClass, subclass, detail, 0, previousState, newState,
                                               0, message);
    zkbroker_standin::queue(item);
}

inline void queueMarker(zkbroker_standin::Item::Kind kind = zkbroker_standin::Item::Kind::Timeout)
{
    zkbroker_standin::Item item;
    item.kind = kind;
    zkbroker_standin::queue(item);
}

inline void resetStandins()
{
    zksim::reset();
    vmkmgmt_standin::reset();
    kracli_standin::reset();
    physloc_standin::reset();
    zkbroker_standin::reset();
}

class EntryTest : public ::testing::Test {
protected:
    explicit EntryTest(const char *host = "default") : host_(host)
    {
        resetStandins();
        zksim::current_scenario();  // the simulator creates the device nodes on its first read
    }
    ~EntryTest() override
    {
        mra_.reset();
        resetStandins();
    }

    InternalTesselonControllerMRA &mra()
    {
        if (!mra_)
            mra_.reset(internalTesselonControllerMRAFactory(logger_));
        return *mra_;
    }

    // Both default controllers handed out, and the reader waiting for its
    // first event.
    void handOutBoth()
    {
        a_ = mra().getFirstData();
        ASSERT_NE(a_, nullptr);
        b_ = mra().getNextData(a_);
        ASSERT_NE(b_, nullptr);
        ASSERT_TRUE(zkbroker_standin::wait_for_entries(1, kWaitSeconds));
    }

    // Queues what `queue` queues and waits until the reader has taken
    // `records` records and asks for the next.
    template <class Queue>
    bool feed(unsigned records, Queue queue)
    {
        unsigned before = zkbroker_standin::entries();
        queue();
        return zkbroker_standin::wait_for_entries(before + records, kWaitSeconds);
    }

    // Destroys the entry in another thread; false when that did not return
    // within the wait.
    bool tearDownReturns()
    {
        return returnsWithinWait([this] { mra_.reset(); });
    }

    // The log lines holding `text`.
    std::vector<std::string> linesWith(const std::string &text)
    {
        std::vector<std::string> out;
        for (const std::string &l : log_.texts())
            if (l.find(text) != std::string::npos)
                out.push_back(l);
        return out;
    }

    bool waitForLine(const std::string &text)
    {
        return waitUntil([&] { return !linesWith(text).empty(); });
    }

    mra_test::LogLines log_;
    kesta::testing::FixtureHost host_;
    Logger logger_{"test"};
    std::unique_ptr<InternalTesselonControllerMRA> mra_;
    TesselonController *a_ = nullptr;
    TesselonController *b_ = nullptr;
};

}  // namespace entry_test
