// The reverse mode's exchanges with the simulated processor: the hello's
// reply cycles, the connect, the goodbye, and the channel's packets handed
// to the trap relay.
#include "brovad_channel.h"
#include "brovad_notify.h"
#include "brovad_reverse.h"
#include "brovad_trap.h"

#include "brovad_test_support.h"

#include <gtest/gtest.h>

#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

using namespace brovad_test;
using kesta::testing::FixtureHost;
using kesta::testing::MpsimProcess;

// Reply polls of 10 s take 100 ms here.
const bool kScaled = (::setenv("KESTA_TIME_SCALE", "100", 1), true);

class Reverse : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(kScaled);
        reverse_mode = 1;
        bmc_fd = -1;
        service = 13;
        from_bmc_seq = 0;
        debug_mode = 1;
        debug_tnif = debug_agentx = 0;
        bmc_init();
        ASSERT_GE(bmc_fd, 0);
        ASSERT_TRUE(wait_status(sim_, "ok held 15"));
    }
    void TearDown() override
    {
        bmc_close();
        debug_mode = 0;
        reverse_mode = 0;
        trapTargets.clear();
    }

    // Replies a mode sends beyond what was waited for go first.
    void drain()
    {
        pause_ms(20);
        uint8_t buf[BROVA_PACKET_MAX];
        pollfd p{bmc_fd, POLLIN, 0};
        while (::poll(&p, 1, 0) == 1 && qvlumo_read(bmc_fd, buf, sizeof buf) > 0) {
        }
    }

    bool readable(int ms = 3000)
    {
        pollfd p{bmc_fd, POLLIN, 0};
        return ::poll(&p, 1, ms) == 1;
    }

    FixtureHost host_{""};
    Syslog log_{host_};
    MpsimProcess sim_;
};

TEST_F(Reverse, HelloReplyCycles)
{
    struct Case {
        const char *mode;
        int rc;
        std::size_t polls;  // reply polls waited
        const char *error;  // the error line logged, or none
    } cases[] = {
        {"ok", 0, 1, nullptr},
        {"errcode 9", 0, 1, nullptr},  // numbered 0: the answer, whatever its error
        {"more", 0, 2, nullptr},       // `more` set: a second cycle, which the next reply ends
        {"seq3", -1, 3, "Failed: Timed out waiting for BROVA_HELLO response\n"},
        {"silent", -1, 3, "Failed: Timed out waiting for BROVA_HELLO response\n"},
    };
    for (const Case &c : cases) {
        ASSERT_EQ(sim_.ctl(std::string("rev hello ") + c.mode), "ok");
        log_.clear();
        EXPECT_EQ(do_hello_rev(bmc_fd), c.rc) << c.mode;
        EXPECT_EQ(log_.ending("waiting on Lumo reverse mode response\n").size(), c.polls) << c.mode;
        EXPECT_EQ(log_.ending("Failed: Timed out waiting for BROVA_HELLO response\n").size(),
                  c.error != nullptr ? 1u : 0u)
            << c.mode;
        drain();
    }
    EXPECT_EQ(log_matching(sim_, "rx dev=15 cmd=0x0193 seq=0 svc=13 len=16").size(), 5u);
    EXPECT_EQ(log_matching(sim_, "rev dev=15 hello svc=13").size(), 5u);

    // A reply numbered above 2 with an error code fails at once.
    ASSERT_EQ(sim_.ctl("rev hello silent"), "ok");
    Bytes reply(4084, 0);
    pkt_hdr h{4084, 3, 0x8193, 13};
    std::memcpy(reply.data(), &h, sizeof h);
    reply[8] = 5;
    ASSERT_EQ(sim_.ctl("agentx raw 15 " + to_hex(reply)), "ok");
    log_.clear();
    EXPECT_EQ(do_hello_rev(bmc_fd), -1);
    EXPECT_EQ(log_.ending("Failed: read()<errcode error=5\n").size(), 1u);
}

TEST_F(Reverse, ConnectAndGoodbye)
{
    rev_sess = 0;
    EXPECT_EQ(do_connect_rev(bmc_fd), 0);
    EXPECT_TRUE(wait_log(sim_, "rev dev=15 connect session=0"));
    int fd = bmc_fd;
    EXPECT_EQ(go_bye_rev(fd), 0);
    EXPECT_EQ(bmc_fd, -1) << "the goodbye closes the device";
    EXPECT_TRUE(wait_log(sim_, "rev dev=15 goodbye"));
    EXPECT_TRUE(wait_log(sim_, "close dev=15"));

    // An unanswered goodbye still closes it.
    ASSERT_TRUE(wait_status(sim_, "ok held"));
    bmc_init();
    ASSERT_GE(bmc_fd, 0);
    ASSERT_TRUE(wait_status(sim_, "ok held 15"));
    ASSERT_EQ(sim_.ctl("rev hello silent"), "ok");
    ASSERT_EQ(sim_.ctl("drop 15"), "ok");
    EXPECT_TRUE(wait_log(sim_, "close dev=15", 2));
    EXPECT_NE(go_bye_rev(bmc_fd), 0);
    EXPECT_EQ(bmc_fd, -1);
}

TEST_F(Reverse, ChannelPacketsToTheTrapRelay)
{
    TrapSink sink;
    trapTargets = {TrapTarget{"127.0.0.1", sink.port(), "public"}};
    snmp_enabled = 1;
    ASSERT_EQ(do_hello_rev(bmc_fd), 0);

    struct Case {
        const char *command;
        int rc;
        int traps;
    } cases[] = {
        {"rev notify 12345 1.3.6.1.4.1.232.0.11003 int:1.3.6.1.4.1.232.1.1.0=1", 0, 1},
        {"rev notify 1 1.3.6.1.4.1.232.0.6061", 1, 1},  // the reset: relayed, and said
        // A Response is no notification.
        {"rev raw 0112000000000000000000000000000000000000", 0, 0},
        // A log message of the processor relays nothing.
        {"agentx log 15 hello", -1, 0},
    };
    for (const Case &c : cases) {
        ASSERT_EQ(sim_.ctl(c.command), "ok") << c.command;
        ASSERT_TRUE(readable()) << c.command;
        EXPECT_EQ(proxy_bmc_trap(bmc_fd), c.rc) << c.command;
        EXPECT_EQ(sink.count(), c.traps) << c.command;
    }
    EXPECT_TRUE(wait_log(sim_, "ack dev=15"));
}

// brovad -R as a daemon: its listener on /var/agentx/brovad serves only
// agents of the expected user, relays what they write, and ends with the
// loop once the stop file appears, while it waits for an agent too.
TEST(ReverseDaemon, ListenerServesTheExpectedUserAndEndsOnTheStopFile)
{
    FixtureHost host("");
    Syslog log(host);
    TrapSink sink;
    host.write("/etc/vmware/snmp.xml",
               "<enable>true</enable>\n<targets>127.0.0.1@" + std::to_string(sink.port()) + "/public</targets>\n");
    MpsimProcess sim;
    BrovadDaemon daemon(host, "25", {"-R"}, "/var/agentx/brovad");
    ASSERT_TRUE(daemon.listening());
    ASSERT_TRUE(wait_log(sim, "rev dev=15 connect session=0"));
    for (int i = 0; i < 300 && !host.exists("/opt/kesta/brova_rev.text"); ++i)
        pause_ms(10);
    EXPECT_TRUE(host.exists("/opt/kesta/brova_rev.text")) << "the marker while the listener waits";

    if (::geteuid() == 0) {
        // Open the way for another user, as a careless folder would.
        ASSERT_EQ(::chmod(host.at("/var/agentx").c_str(), 0755), 0);
        ASSERT_EQ(::chmod(daemon.socket_path().c_str(), 0777), 0);
        ::chmod(host.root().c_str(), 0755);
        ::chmod(host.at("/var").c_str(), 0755);
        pid_t pid = ::fork();
        if (pid == 0) {
            if (::setgid(65534) != 0 || ::setuid(65534) != 0)
                _exit(2);
            int c = connect_stream(daemon.socket_path());
            if (c < 0)
                _exit(3);
            Bytes p = notify({uptime(1), trap_oid({1, 232, 0, 1})});
            (void)!::send(c, p.data(), p.size(), MSG_NOSIGNAL);  // it may be closed already
            _exit(closed_within(c, 10000) ? 0 : 4);
        }
        int st = 0;
        ASSERT_EQ(::waitpid(pid, &st, 0), pid);
        EXPECT_TRUE(WIFEXITED(st) && WEXITSTATUS(st) == 0) << "the connection is closed at once (client exit " << WEXITSTATUS(st) << ": 3 no connect, 4 not closed)";
        EXPECT_TRUE(log.wait_ending("Refused a client of user 65534 on /var/agentx/brovad.\n"));
        EXPECT_EQ(sink.count(), 0) << "nothing relayed for it";
    }

    int c = daemon.connect();
    ASSERT_GE(c, 0);
    Bytes p = notify({uptime(1), trap_oid({1, 232, 0, 18012}), vb(2, oid(4, {1, 232, 1, 1, 0}), u32(1))});
    ASSERT_EQ(::send(c, p.data(), p.size(), 0), static_cast<ssize_t>(p.size()));
    EXPECT_EQ(sink.count(), 1);
    EXPECT_TRUE(host.exists("/opt/kesta/brova_rev.text")) << "the marker while the listener serves";
    ::close(c);
    for (int i = 0; i < 300 && host.exists("/opt/kesta/brova_rev.text"); ++i)
        pause_ms(10);
    EXPECT_FALSE(host.exists("/opt/kesta/brova_rev.text")) << "the marker after the agent left";
    for (int i = 0; i < 300 && !host.exists("/opt/kesta/brova_rev.text"); ++i)
        pause_ms(10);
    EXPECT_TRUE(host.exists("/opt/kesta/brova_rev.text")) << "the marker after the pause";

    // The listener waits for the next agent: the stop file ends it and the
    // loop, the loop with a goodbye.
    host.write("/opt/kesta/stop_brova_rev.text", "");
    EXPECT_TRUE(daemon.ended_within(3000));
    EXPECT_TRUE(wait_log(sim, "rev dev=15 goodbye"));
}

}  // namespace

namespace {

// A processor that never answers the hello: the loop keeps trying, three
// hellos on a device and then a device opened anew, and the stop file still
// ends it (and the listener) between the tries.
TEST(ReverseDaemon, StopFileEndsALoopThatNeverRegisters)
{
    FixtureHost host("");
    host.write("/etc/vmware/snmp.xml", "<enable>true</enable>\n");
    MpsimProcess sim;
    ASSERT_EQ(sim.ctl("rev hello silent"), "ok");
    BrovadDaemon daemon(host, "100", {"-R"}, "/var/agentx/brovad");
    ASSERT_TRUE(daemon.listening());
    ASSERT_TRUE(wait_log(sim, "rev dev=15 hello svc=13"));
    ASSERT_TRUE(wait_log(sim, "open dev=15", 2, 20000)) << "the device is not opened anew";
    // The hellos of each opening of the device until it is closed.
    std::vector<std::size_t> hellos;
    std::size_t seen = 0;
    for (const std::string &l : sim.log_lines()) {
        if (l == "open dev=15")
            seen = 0;
        else if (l == "rev dev=15 hello svc=13")
            ++seen;
        else if (l == "close dev=15")
            hellos.push_back(seen);
    }
    ASSERT_FALSE(hellos.empty());
    EXPECT_EQ(hellos.front(), 3u) << "hellos on the device before it was closed";
    host.write("/opt/kesta/stop_brova_rev.text", "");
    EXPECT_TRUE(daemon.ended_within(10000));
    EXPECT_TRUE(log_matching(sim, "rev dev=15 connect").empty());
}

}  // namespace
