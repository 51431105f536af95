// The event broker stand-in as the storage library's two event threads and
// its caller's thread use it at once.
#include "zk_eventbroker.h"
#include "zk_eventbroker_standin.h"

#include "Logger.h"
#include "fixture_host.h"
#include "zksim_control.h"

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <future>
#include <gtest/gtest.h>
#include <thread>
#include <vector>

namespace {

// 30 seconds of the project's clock last 30 ms.
const int kScaled = ::setenv("KESTA_TIME_SCALE", "1000", 1);

using zkbroker_standin::Item;

// Byte 6 holds 0x40, so as text this address is the 0000000000004001 used by the queue-line test.
// The record test compares all eight bytes in this order.
constexpr std::uint8_t kLun[8] = {0, 0, 0, 0, 0, 0, 0x40, 1};

// Only the class and the message vary between records, so those are what a test tells its events
// apart by. The rest is fixed: subclass 0, detail 0, logical drive 1, previous state 2, new state
// 3, spare state 4.
Item event(int eventClass, const std::string &message)
{
    Item i;
    i.record = zkbroker_standin::make_event("/dev/qvdzk0", kLun, eventClass, 0, 0, 1, 2, 3, 4, message);
    return i;
}

// The record stays zeroed, because the kind alone decides what get_event answers.
Item marker(Item::Kind kind)
{
    Item i;
    i.kind = kind;
    return i;
}

// The broker's clients, queue and counts belong to the process rather than to this object, so each
// case resets them before and after it runs. A case that starts a server does so through
// run_server, which keeps the thread in server_ for TearDown to join.
class Broker : public ::testing::Test {
protected:
    // The time scale is already in the environment here, since kScaled is initialised before any
    // case runs. Naming it only marks it as used.
    void SetUp() override
    {
        (void)kScaled;
        zkbroker_standin::reset();
    }
    void TearDown() override
    {
        // Leave no server behind for the next case.
        zk_eventbroker_stop();
        // The order matters: the stop must come before the join, which would otherwise wait on a
        // running server, and the join before the reset, which is not allowed while a thread is
        // inside the broker. A case that joined the server itself leaves nothing to join. With no
        // server running, the stop stays pending until the reset forgets it.
        if (server_.joinable())
            server_.join();
        zkbroker_standin::reset();
    }
    void run_server()
    {
        // A previous server thread must be joined before this assignment, as assigning over a
        // joinable std::thread terminates the program.
        server_ = std::thread([this] { zk_eventbroker_start(logger_, 1); });
        // Waits up to 500 times 2 ms, about a second, for the server to be up. Without this, a
        // stop issued right after could come before the start and be taken as a stop in advance.
        for (int i = 0; i < 500 && !zkbroker_standin::counts().running; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        ASSERT_TRUE(zkbroker_standin::counts().running);
    }

    // Handed to the server thread by reference, so it has to outlive that thread.
    Logger logger_{"test"};
    std::thread server_;
};

// Whether `f` finishes within a few seconds (a hang fails the case
// instead of the whole run).
template <class F>
bool finishes(F f)
{
    auto done = std::async(std::launch::async, f);
    return done.wait_for(std::chrono::seconds(5)) == std::future_status::ready;
}

TEST_F(Broker, StopBeforeStartMakesStartReturnAtOnce)
{
    // With no server to end, the stop is remembered and used up by the next start. Only a start
    // that ran a server is counted, hence the 0 below.
    zk_eventbroker_stop();
    EXPECT_TRUE(finishes([this] { zk_eventbroker_start(logger_, 1); }));
    EXPECT_EQ(zkbroker_standin::counts().starts, 0);
}

TEST_F(Broker, StartRunsUntilStop)
{
    run_server();
    EXPECT_EQ(zkbroker_standin::counts().starts, 1);
    zk_eventbroker_stop();
    // The join itself runs on the helper's thread. Once it is done server_ is no longer joinable,
    // which lets run_server use it again.
    EXPECT_TRUE(finishes([this] { server_.join(); }));
    EXPECT_FALSE(zkbroker_standin::counts().running);
    // That stop was used: a later server runs until its own stop.
    run_server();
    zk_eventbroker_stop();
    server_.join();
}

TEST_F(Broker, ShutdownWakesAWaitingReaderAndEndsTheServer)
{
    run_server();
    int h = zk_eventbroker_register_for_events();
    ASSERT_GE(h, 0);
    std::promise<bool> gotNoMore;
    std::thread reader([&] {
        zk_eventbroker_event_t *r = zk_eventbroker_get_event(h, 36000);  // 36 s: woken long before
        gotNoMore.set_value(r && zk_eventbroker_no_more_events(r));
        zk_eventbroker_free_event(r);
    });
    // Makes sure the reader has entered get_event before the shutdown is requested, so the case
    // tests waking a client and not just answering one that calls later.
    ASSERT_TRUE(zkbroker_standin::wait_for_entries(1, 5));
    zk_eventbroker_request_server_shutdown(h);
    auto result = gotNoMore.get_future();
    // The 5 real seconds are well below the reader's 36, so a result in this time means the
    // shutdown woke it and not its timeout.
    ASSERT_EQ(result.wait_for(std::chrono::seconds(5)), std::future_status::ready);
    EXPECT_TRUE(result.get());
    reader.join();
    EXPECT_TRUE(finishes([this] { server_.join(); }));
    // Every later call answers no-more at once.
    for (int i = 0; i < 3; ++i) {
        zk_eventbroker_event_t *r = zk_eventbroker_get_event(h, 3600);
        EXPECT_TRUE(zk_eventbroker_no_more_events(r));
        zk_eventbroker_free_event(r);
    }
}

TEST_F(Broker, DisconnectAndStopEndTheirClients)
{
    int a = zk_eventbroker_register_for_events();
    int b = zk_eventbroker_register_for_events();
    zk_eventbroker_disconnect(a);
    zk_eventbroker_event_t *r = zk_eventbroker_get_event(a, 3600);
    EXPECT_TRUE(zk_eventbroker_no_more_events(r));
    zk_eventbroker_free_event(r);
    // A timeout of 0 with an empty queue gives the timeout marker without waiting, which tells a
    // connected client from an ended one.
    r = zk_eventbroker_get_event(b, 0);
    EXPECT_TRUE(zk_eventbroker_timeout_event(r));  // b is still connected
    zk_eventbroker_free_event(r);
    // No server runs in this case: a stop ends the connected clients all the same.
    zk_eventbroker_stop();
    r = zk_eventbroker_get_event(b, 3600);
    EXPECT_TRUE(zk_eventbroker_no_more_events(r));
    zk_eventbroker_free_event(r);
    // A handle never handed out has no more events either.
    r = zk_eventbroker_get_event(99, 3600);
    EXPECT_TRUE(zk_eventbroker_no_more_events(r));
    zk_eventbroker_free_event(r);
}

TEST_F(Broker, RecordReadsBackFieldByFieldAtItsOffsets)
{
    int h = zk_eventbroker_register_for_events();
    Item i;
    i.record = zkbroker_standin::make_event("/dev/qvdzk0", kLun, 5, 0, 0, 7, 2, 10, 1, "State change");
    zkbroker_standin::queue(i);
    zk_eventbroker_event_t *r = zk_eventbroker_get_event(h, 30);
    ASSERT_NE(r, nullptr);
    EXPECT_FALSE(zk_eventbroker_timeout_event(r));
    EXPECT_FALSE(zk_eventbroker_no_more_events(r));
    // Reads the record as raw bytes, so the offsets are checked as plain numbers and not through
    // the struct's own members.
    const auto *bytes = reinterpret_cast<const std::uint8_t *>(r);
    EXPECT_EQ(std::memcmp(bytes, kLun, 8), 0);
    EXPECT_STREQ(reinterpret_cast<const char *>(bytes + 8), "/dev/qvdzk0");
    // The low byte comes first: bytes 5 and 0 at 1044 give 5 | (0 << 8) = 5.
    auto u16 = [bytes](std::size_t at) { return bytes[at] | (bytes[at + 1] << 8); };
    EXPECT_EQ(u16(1044), 5);
    EXPECT_EQ(u16(1046), 0);
    EXPECT_EQ(u16(1048), 0);
    EXPECT_EQ(u16(1050), 7);
    EXPECT_EQ(bytes[1052], 2);
    EXPECT_EQ(bytes[1053], 10);
    EXPECT_EQ(bytes[1054], 1);
    EXPECT_STREQ(reinterpret_cast<const char *>(bytes + 1114), "State change");
    zk_eventbroker_free_event(r);
    zkbroker_standin::Counts c = zkbroker_standin::counts();
    EXPECT_EQ(c.handedOut, 1);
    EXPECT_EQ(c.freed, 1);
    EXPECT_EQ(c.outstanding, 0);
}

TEST_F(Broker, MarkersAndNullOnDemandThenTheTimeoutOnTheProjectClock)
{
    int h = zk_eventbroker_register_for_events();
    // One item of each kind goes in ahead of the reads. The event behind the null shows that a
    // null answer uses up its own item and does not end the client.
    zkbroker_standin::queue(marker(Item::Kind::Timeout));
    zkbroker_standin::queue(marker(Item::Kind::NoMore));
    zkbroker_standin::queue(marker(Item::Kind::Null));
    zkbroker_standin::queue(event(1, "after the null"));

    auto started = std::chrono::steady_clock::now();
    zk_eventbroker_event_t *r = zk_eventbroker_get_event(h, 3600);
    EXPECT_TRUE(zk_eventbroker_timeout_event(r));
    zk_eventbroker_free_event(r);
    r = zk_eventbroker_get_event(h, 3600);
    EXPECT_TRUE(zk_eventbroker_no_more_events(r));
    zk_eventbroker_free_event(r);
    // A null answer carries no record, so there is nothing to free.
    EXPECT_EQ(zk_eventbroker_get_event(h, 3600), nullptr);
    r = zk_eventbroker_get_event(h, 3600);
    ASSERT_NE(r, nullptr);
    EXPECT_STREQ(r->message, "after the null");
    zk_eventbroker_free_event(r);
    // A single call that waited out its 3600 clock seconds would take 3.6 real seconds, already
    // over this limit.
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(3));  // none of them waited

    // Nothing queued: 30 clock seconds pass, then the timeout marker.
    r = zk_eventbroker_get_event(h, 30);
    EXPECT_TRUE(zk_eventbroker_timeout_event(r));
    zk_eventbroker_free_event(r);
    EXPECT_EQ(zkbroker_standin::counts().outstanding, 0);
}

TEST_F(Broker, FreesAreCountedAndAForeignOrSecondFreeIsRefused)
{
    int h = zk_eventbroker_register_for_events();
    // Nothing is queued, so this is a timeout marker, which is counted and freed like an event
    // record.
    zk_eventbroker_event_t *r = zk_eventbroker_get_event(h, 0);
    zk_eventbroker_free_event(r);
    zk_eventbroker_free_event(r);
    zk_eventbroker_event_t local{};
    // A record the broker never handed out. With the repeated free above it makes the two bad
    // frees, and neither adds to the freed count.
    zk_eventbroker_free_event(&local);
    EXPECT_FALSE(zk_eventbroker_timeout_event(&local));
    zkbroker_standin::Counts c = zkbroker_standin::counts();
    EXPECT_EQ(c.freed, 1);
    EXPECT_EQ(c.badFrees, 2);
}

TEST_F(Broker, AHandleIsGivenBackOnce)
{
    int h = zk_eventbroker_register_for_events();
    zkbroker_standin::disconnect_clients();  // the broker's end is not the client's
    // The client still has to give its handle back after the broker dropped it, and this succeeds
    // once. A repeat, or a handle not handed out, gets -1.
    EXPECT_EQ(zk_eventbroker_disconnect(h), 0);
    EXPECT_EQ(zk_eventbroker_disconnect(h), -1);
    EXPECT_EQ(zk_eventbroker_disconnect(h + 1), -1);
    zkbroker_standin::Counts c = zkbroker_standin::counts();
    EXPECT_EQ(c.disconnects, 1);
    EXPECT_EQ(c.badDisconnects, 2);
}

TEST_F(Broker, RegistrationFailsOnDemand)
{
    // Set for one call only: the first registration returns -4 and the next gets a handle.
    zkbroker_standin::fail_registration(-4, true);
    EXPECT_EQ(zk_eventbroker_register_for_events(), -4);
    EXPECT_GE(zk_eventbroker_register_for_events(), 0);

    kesta::testing::FixtureHost host{""};
    // Unlike the one-time fault above, this one from the faults file still applies to the second
    // call.
    host.write(zksim::kFaultsFile, "fault 1 register_for_events * result=-7\n");
    EXPECT_EQ(zk_eventbroker_register_for_events(), -7);
    EXPECT_EQ(zk_eventbroker_register_for_events(), -7);
}

TEST_F(Broker, ItemsQueuedByAnotherProcessArriveInOrder)
{
    kesta::testing::FixtureHost host{""};
    // Creates the control folder. Queueing for another process needs it, and the entries file is
    // written only while it exists.
    host.write(std::string(zksim::kControlFolder) + "/.keep", "");
    std::string error;
    // Queued before any client registered: kept for the first one.
    ASSERT_TRUE(zkbroker_standin::queue_for_other_process(
        "event node /dev/qvdzk0 lun 0000000000004001 class 5 subclass 3 ld 2 message \"first one\"", error))
        << error;
    ASSERT_TRUE(zkbroker_standin::queue_for_other_process("timeout", error));
    ASSERT_TRUE(zkbroker_standin::queue_for_other_process("event class 6", error));
    // A class must fit the record's 16-bit field, whose largest value is 65535.
    EXPECT_FALSE(zkbroker_standin::queue_for_other_process("event class 70000", error));
    // Starts with the letters of "event" but is a different word, so the keyword has to match
    // whole.
    EXPECT_FALSE(zkbroker_standin::queue_for_other_process("eventually", error));
    int h = zk_eventbroker_register_for_events();
    zk_eventbroker_event_t *r = zk_eventbroker_get_event(h, 30);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->event_class, 5);
    EXPECT_EQ(r->event_subclass, 3);
    EXPECT_EQ(r->logical_drive, 2);
    EXPECT_EQ(r->lun_address[6], 0x40);
    EXPECT_STREQ(r->message, "first one");
    zk_eventbroker_free_event(r);
    r = zk_eventbroker_get_event(h, 30);
    EXPECT_TRUE(zk_eventbroker_timeout_event(r));
    zk_eventbroker_free_event(r);
    r = zk_eventbroker_get_event(h, 30);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->event_class, 6);
    zk_eventbroker_free_event(r);
    // One entry for each of the three get_event calls above, whatever each was answered with.
    EXPECT_EQ(host.read(zksim::kEntriesFile), "3\n");
}

TEST_F(Broker, HandshakeCountsEveryEntryIntoGetEvent)
{
    int h = zk_eventbroker_register_for_events();
    std::thread reader([h] {
        for (int i = 0; i < 3; ++i)
            zk_eventbroker_free_event(zk_eventbroker_get_event(h, 30));
    });
    // The count rises on entry, so the reader may still be waiting inside its third call here. It
    // is joined before the exact total is compared.
    EXPECT_TRUE(zkbroker_standin::wait_for_entries(3, 5));
    reader.join();
    EXPECT_EQ(zkbroker_standin::entries(), 3u);
    // No fourth call is coming, so the wait gives up after 50 real milliseconds and returns false.
    EXPECT_FALSE(zkbroker_standin::wait_for_entries(4, 0.05));
}

// The broker thread, the event reader and the caller's thread at once, as
// the storage library runs them: nothing is lost, doubled or left unfreed.
TEST_F(Broker, ThreeThreadsShareTheBroker)
{
    run_server();
    int h = zk_eventbroker_register_for_events();
    constexpr int kEvents = 200;
    std::vector<int> seen;
    std::thread reader([&] {
        for (;;) {
            // The short timeout may run out between two events. The timeout marker is freed and
            // the loop goes on, and only the no-more marker or a null ends it.
            zk_eventbroker_event_t *r = zk_eventbroker_get_event(h, 30);
            if (r == nullptr)
                break;
            // Kept in a variable because the record is freed before the loop decides whether to
            // leave.
            bool end = zk_eventbroker_no_more_events(r);
            if (!end && !zk_eventbroker_timeout_event(r))
                seen.push_back(r->event_class);
            zk_eventbroker_free_event(r);
            if (end)
                break;
        }
    });
    // The class doubles as a sequence number from 0 to 199, so a lost, repeated or reordered event
    // shows up in the comparison below.
    for (int i = 0; i < kEvents; ++i)
        zkbroker_standin::queue(event(i, "e"));
    for (int i = 0; i < 1000 && zkbroker_standin::counts().freed < kEvents; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    zk_eventbroker_request_server_shutdown(h);
    zk_eventbroker_disconnect(h);
    // The reader fills the vector without a lock, so it must be joined before the vector is read
    // here.
    reader.join();
    server_.join();
    // Stops the case on a wrong size, before the loop indexes up to kEvents.
    ASSERT_EQ(seen.size(), static_cast<std::size_t>(kEvents));
    for (int i = 0; i < kEvents; ++i)
        EXPECT_EQ(seen[i], i);
    EXPECT_EQ(zkbroker_standin::counts().outstanding, 0);
}

}  // namespace
