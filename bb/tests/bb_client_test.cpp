// The health-log client against the simulated processor: what goes on the
// wire, what the replies mean, and how failures close the channel.
#include "bb_test_util.h"
#include "kesta_snmp.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

using bbtest::SimHost;

namespace {

// Counts the channel opens the simulator logged. rfind with position 0 matches only at the start
// of a line, so it works as a prefix test.
int opens(const SimHost &s)
{
    auto p = s.packets();
    return static_cast<int>(std::count_if(p.begin(), p.end(),
                                          [](const std::string &l) { return l.rfind("open dev=", 0) == 0; }));
}

TEST(BbClient, RequestsCarrySizesAndSequenceNumbers)
{
    SimHost s("");
    int status = -1;
    EXPECT_NE(bb_supported(&status), 0);  // the simulated log answers "supported" with a code
    EXPECT_EQ(bb_class_allocate("KESTA-CLASS-NAME-LONGER-THAN-THIRTY-ONE"), 33);
    int handle = -1;
    ASSERT_EQ(bb_register("KESTA-CLASS-NAME-LONGER-THAN-THIRTY-ONE", 33, 0, 962, &handle), 0);
    EXPECT_EQ(handle, 256);
    EXPECT_EQ(bb_status(handle, &status), 0);
    EXPECT_EQ(status, 0);
    // The flags passed here are 0x04000000 and arrive as 0x0C000000: an array registration adds
    // the bit 0x08000000 itself.
    ASSERT_EQ(bb_register_array("KESTA", 33, 0x04000000, 8, 4, &handle), 0);

    auto r = s.records();
    ASSERT_EQ(r.size(), 5u);
    // control requests carry 0, blackbox requests count from 1
    EXPECT_EQ(r[0].op(), "supported");
    EXPECT_EQ(r[0].num("seq"), 0);
    EXPECT_EQ(r[1].op(), "alloc");
    EXPECT_EQ(r[1].num("seq"), 1);
    // The class allocation goes out through doWrite(), which stores the size in pktsz, so both
    // lengths are 52. The registration below is written as it stands by bb_write_read(), so its
    // pktsz stays 0 although its length is 1008.
    EXPECT_EQ(r[1].num("len"), 52);
    EXPECT_EQ(r[1].num("pktsz"), 52);
    EXPECT_EQ(r[1].raw("name"), std::string("KESTA-CLASS-NAME-LONGER-THAN-THIRTY-ONE").substr(0, 31));
    EXPECT_EQ(r[2].num("seq"), 2);
    EXPECT_EQ(r[2].num("len"), 1008);
    EXPECT_EQ(r[2].num("pktsz"), 0);
    EXPECT_EQ(r[2].raw("name").size(), 31u);
    EXPECT_EQ(r[2].num("count"), 0);
    EXPECT_EQ(r[2].num("flags"), 0);
    EXPECT_EQ(r[3].op(), "status");
    EXPECT_EQ(r[3].num("seq"), 0);
    EXPECT_EQ(r[3].num("handle"), 256);
    EXPECT_EQ(r[4].num("seq"), 3);
    EXPECT_EQ(r[4].num("flags"), 0x0C000000);
    EXPECT_EQ(r[4].num("count"), 4);
}

TEST(BbClient, SequenceWrapsToZero)
{
    SimHost s("");
    // The counter is advanced before it is used, so 65534 gives 65535 to the first request; the
    // 16-bit range then ends and the next two carry 0 and 1.
    s_sequence = 65534;
    bb_code_set(1, 1);
    bb_code_set(1, 1);
    bb_code_set(1, 1);
    auto r = s.records("details");
    ASSERT_EQ(r.size(), 3u);
    EXPECT_EQ(r[0].num("seq"), 65535);
    EXPECT_EQ(r[1].num("seq"), 0);
    EXPECT_EQ(r[2].num("seq"), 1);
}

TEST(BbClient, DisabledWhenEitherSwitchIsSet)
{
    SimHost s("");
    const struct {
        const char *which;
        int want;
    } cases[] = {{"none", 0}, {"sw", BB_RC_DISABLED}, {"hw", BB_RC_DISABLED}, {"none", 0}};
    for (const auto &c : cases) {
        ASSERT_EQ(s.ctl(std::string("dhx disabled ") + c.which), "ok");
        int status = -1;
        EXPECT_EQ(bb_disabled(-1, &status), c.want) << c.which;
    }
}

TEST(BbClient, InformationReplyIsDumpedUnderTheClientToken)
{
    SimHost s("");
    ASSERT_EQ(s.ctl("dhx disabled file"), "ok");
    snmp_set_do_debugging(1);
    debug_register_tokens("bb:bb_log");
    ::testing::internal::CaptureStderr();
    int status = -1;
    int rc = bb_disabled(-1, &status);
    std::string debug = ::testing::internal::GetCapturedStderr();
    snmp_set_do_debugging(0);
    EXPECT_EQ(rc, 0);  // the file switch disables no records
    EXPECT_NE(debug.find("*** Reply Structure Dump "
                         "00000000 00000000 00000000 00000000 00000001 00000000 00000000 00000000\n"),
              std::string::npos)
        << debug;
    EXPECT_NE(debug.find("*** Return BB File Disabled 1\n"), std::string::npos) << debug;
}

TEST(BbClient, ClearedStatusBitIsHandedBack)
{
    SimHost s("");
    int handle = -1;
    ASSERT_EQ(bb_register("KESTA", 33, 0, 962, &handle), 0);
    s.ctl("dhx cleared");
    int status = 0;
    ASSERT_EQ(bb_status(handle, &status), 0);
    // The bit is reported once: the first status reply after the clear carries 0x8000 and the
    // second does not, so a caller that drops the first status misses the clear. Both calls still
    // return 0.
    EXPECT_EQ(status & 0x8000, 0x8000);
    ASSERT_EQ(bb_status(handle, &status), 0);
    EXPECT_EQ(status & 0x8000, 0);
}

TEST(BbClient, ErrorReplyClosesTheChannelAndTheNextRequestReopensIt)
{
    SimHost s("");
    int handle = -1;
    ASSERT_EQ(bb_register("KESTA", 33, 0, 962, &handle), 0);
    ASSERT_NE(bb_fd, -1);
    // The session is set by hand because bb_register() was called directly; with real values in
    // place, the -1 found afterwards must come from the reset hook.
    s_kesta_bb_class = 33;
    s_MainFeeder.Handle = handle;
    s.ctl("dhx fail details 7");
    EXPECT_EQ(bb_code_set(handle, 3), 7);  // passed back unchanged
    EXPECT_EQ(bb_fd, -1);
    // the reset hook forgot the session and noted a reset
    EXPECT_EQ(s_kesta_bb_class, -1);
    EXPECT_EQ(s_MainFeeder.Handle, -1);
    EXPECT_EQ(Lumo_reset, 1);
    EXPECT_EQ(bb_code_set(handle, 3), 0);
    // One open for the registration and one for the request after the failure; the refused request
    // itself still used the first descriptor.
    EXPECT_EQ(opens(s), 2);
}

TEST(BbClient, RepliesThatCannotCarryTheAnswerFail)
{
    SimHost s("");
    const struct {
        const char *op;
        int len;
    } cases[] = {
        {"register", 0}, {"register", 11}, {"register", 15},  // no handle
        {"status", 12},  {"supported", 8},  {"info", 35},      // no status word, no switches
        {"details", 4},  {"alloc", 10},                        // no reply code
    };
    for (const auto &c : cases) {
        // Each failure closes the channel and runs the reset hook, so each case starts from a new
        // session and cannot lean on the one before.
        bbtest::fresh_session();
        s.ctl(std::string("dhx short ") + c.op + " " + std::to_string(c.len));
        // A marker value: the caller's variable must stay untouched when the call fails, not be
        // filled from the zeroes behind a short reply.
        int out = 12345;
        int rc = 0;
        std::string op = c.op;
        if (op == "register")
            rc = bb_register("KESTA", 33, 0, 962, &out);
        else if (op == "status")
            rc = bb_status(256, &out);
        else if (op == "supported")
            rc = bb_supported(&out);
        else if (op == "info")
            rc = bb_disabled(256, &out);
        else if (op == "details")
            rc = bb_code_set(256, 1);
        else
            rc = bb_class_allocate("KESTA");
        EXPECT_EQ(rc, -1) << c.op << " " << c.len;
        EXPECT_EQ(out, 12345) << c.op;
        EXPECT_EQ(bb_fd, -1) << c.op;
    }
}

TEST(BbClient, MissingReplyIsAFailureNotAHang)
{
    SimHost s("");
    s.ctl("dhx mute details");
    EXPECT_EQ(bb_code_set(256, 1), -1);
    EXPECT_EQ(bb_fd, -1);
    EXPECT_EQ(Lumo_reset, 1);
}

// The feeder's stop: the feeders are unregistered while the processor
// answers; once a request of the stop got no answer, nothing more is sent
// (or waited for) until the feeder runs again.
TEST(BbClient, StopGivesUpOnceTheProcessorIsSilent)
{
    // With an answering processor both feeders are unregistered and the later status request is
    // sent. When the first unregister gets no reply, no_answer() sets g_silent_at_stop, and the
    // second unregister and the status request then fail in init_bb() without being written, which
    // gives 1 and 0.
    const struct {
        const char *what;
        const char *ctl;  // null: the processor answers
        std::size_t unregisters, statuses;
    } cases[] = {
        {"answering", nullptr, 2, 1},
        {"silent", "dhx mute unregister", 1, 0},
    };
    for (const auto &c : cases) {
        SimHost s("");
        int main_handle = -1, cpu_handle = -1;
        ASSERT_EQ(bb_register("KESTA", 33, 0, 962, &main_handle), 0);
        ASSERT_EQ(bb_register_array("KESTA", 33, 0x04000000, 8, 4, &cpu_handle), 0);
        s_kesta_bb_class = 33;
        s_MainFeeder.Handle = main_handle;
        s_ProcessorUsageFeeder.Handle = cpu_handle;
        if (c.ctl != nullptr)
            s.ctl(c.ctl);
        // Must come before the shutdown: a lost reply sets the give-up flag only while
        // kesta_keep_running() is false.
        kesta_running = 0;
        _BB_SHUTDOWN();
        int status = 0;
        EXPECT_EQ(bb_status(main_handle, &status), c.statuses == 1 ? 0 : -1) << c.what;
        EXPECT_EQ(s.records("unregister").size(), c.unregisters) << c.what;
        EXPECT_EQ(s.records("status").size(), c.statuses) << c.what;
        kesta_running = 1;  // running again: the channel is tried again
        // given_up() clears the flag when it finds the feeder running, so this request opens the
        // channel again. Only unregister requests are muted, so the status gets its reply.
        EXPECT_EQ(bb_status(main_handle, &status), 0) << c.what;
    }
}

TEST(BbClient, OversizedPayloadsAreRefusedBeforeSending)
{
    SimHost s("");
    std::string big(BB_LOG_DATA_MAX + 1, 'x');
    EXPECT_EQ(bb_log(256, big.data(), static_cast<unsigned>(big.size())), -1);
    BLACKBOX_DESCRIPTOR d[11] = {};
    EXPECT_EQ(bb_descriptor_code(256, sizeof d, d), -1);
    // Both refusals come before a write, so the simulator has recorded no request.
    EXPECT_TRUE(s.records().empty());
}

}  // namespace
