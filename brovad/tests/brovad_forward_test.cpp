// The forward proxy as a daemon (the brovad program under the subreaper
// tool) between clients on /var/agentx/bmc and the simulated processor,
// whose AgentX relay leads to a master played by the test.
#include "brovad_test_support.h"

#include <gtest/gtest.h>

#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using namespace brovad_test;
using kesta::testing::FixtureHost;
using kesta::testing::MpsimProcess;

class Forward : public ::testing::Test {
protected:
    Forward() : sim_({master_.arg()}) {}

    // A client that the processor has greeted, with the master connected.
    int connected_client(std::size_t connects)
    {
        int c = daemon_.connect();
        EXPECT_GE(c, 0);
        EXPECT_TRUE(master_.accept_within());
        EXPECT_TRUE(log_.wait_ending("BMC Proxy Connected.\n", connects));
        return c;
    }

    // No device held any more, and the next client is served.
    void next_client_served(std::size_t connects)
    {
        EXPECT_TRUE(wait_status(sim_, "ok held"));
        ASSERT_EQ(sim_.ctl("agentx hello ok"), "ok");
        int c = connected_client(connects);
        Bytes p = pdu(1, 28, 0x11, 77);
        ASSERT_EQ(::send(c, p.data(), p.size(), 0), static_cast<ssize_t>(p.size()));
        EXPECT_EQ(read_bytes(master_.conn(), p.size()), p);
        ::close(c);
        EXPECT_TRUE(wait_status(sim_, "ok held"));
    }

    FixtureHost host_{""};
    Syslog log_{host_};
    FakeMaster master_{host_};
    MpsimProcess sim_;
    BrovadDaemon daemon_{host_};
};

TEST_F(Forward, RelaysBothWaysUntilTheClientCloses)
{
    ASSERT_TRUE(daemon_.listening());
    struct stat st {};
    ASSERT_EQ(::stat(host_.at("/var/agentx").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);

    int c = connected_client(1);
    EXPECT_TRUE(wait_log(sim_, "rx dev=15 cmd=0x0093 seq=0 svc=13 len=12"));
    EXPECT_EQ(log_matching(sim_, "agentx dev=15 hello "), std::vector<std::string>{"agentx dev=15 hello svc=13 flags=4"});

    // Client to processor, and back.
    Bytes open = pdu(1, 40, 0x21, 5);
    ASSERT_EQ(::send(c, open.data(), open.size(), 0), 40);
    EXPECT_EQ(read_bytes(master_.conn(), 40), open);
    EXPECT_TRUE(wait_log(sim_, "rx dev=15 cmd=0x0094 seq=1 svc=13 len=64"));
    Bytes resp = pdu(18, 28, 0x00, 5);
    ASSERT_EQ(::send(master_.conn(), resp.data(), resp.size(), 0), 28);
    EXPECT_EQ(read_bytes(c, 28), resp);

    // Two PDUs in one write travel in one packet; the client's Response
    // goes as 0x8094.
    Bytes two = pdu(18, 24, 0x31, 6);
    Bytes second = pdu(12, 20, 0x32, 7);
    two.insert(two.end(), second.begin(), second.end());
    ASSERT_EQ(::send(c, two.data(), two.size(), 0), 44);
    EXPECT_EQ(read_bytes(master_.conn(), 44), two);
    EXPECT_TRUE(wait_log(sim_, "rx dev=15 cmd=0x8094 seq=2 svc=13 len=64"));
    EXPECT_TRUE(wait_log(sim_, "host type=12 packet=7 len=20"));

    // A log message of the processor is logged at alert priority and
    // acknowledged, and the relay goes on.
    ASSERT_EQ(sim_.ctl("agentx log 15 fan 3 replaced"), "ok");
    ASSERT_TRUE(log_.wait_ending("]: fan 3 replaced"));
    EXPECT_EQ(log_.ending("]: fan 3 replaced").front().rfind("<9>", 0), 0u);
    EXPECT_TRUE(wait_log(sim_, "ack dev=15 seq=2"));
    ASSERT_EQ(::send(master_.conn(), resp.data(), resp.size(), 0), 28);
    EXPECT_EQ(read_bytes(c, 28), resp);

    // A Close: forwarded, then the goodbye, and the child is gone.
    Bytes close = pdu(2, 24, 0x01, 8);
    ASSERT_EQ(::send(c, close.data(), close.size(), 0), 24);
    EXPECT_EQ(read_bytes(master_.conn(), 24), close);
    EXPECT_TRUE(wait_log(sim_, "agentx dev=15 goodbye "));
    EXPECT_EQ(log_matching(sim_, "agentx dev=15 goodbye "), std::vector<std::string>{"agentx dev=15 goodbye svc=13 flags=4"});
    EXPECT_TRUE(closed_within(c, 3000));
    EXPECT_TRUE(wait_status(sim_, "ok held"));
    ::close(c);
    next_client_served(2);
}

TEST_F(Forward, EachClientHoldsADeviceOfItsOwn)
{
    int a = connected_client(1);
    int b = connected_client(2);
    EXPECT_TRUE(wait_status(sim_, "ok held 14 15"));
    ::close(a);
    EXPECT_TRUE(wait_status(sim_, "ok held 14"));
    EXPECT_TRUE(wait_log(sim_, "agentx dev=15 goodbye svc=13"));
    ::close(b);
    EXPECT_TRUE(wait_status(sim_, "ok held"));
}

TEST_F(Forward, AProcessorIgnoringService13IsGreetedOnService0)
{
    ASSERT_EQ(sim_.ctl("agentx svc13 ignore"), "ok");
    auto start = std::chrono::steady_clock::now();
    int c = connected_client(1);
    // Three polls of 10 s on the clock (25 times faster here).
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(1100));
    EXPECT_EQ(log_matching(sim_, "agentx dev=15 ignored svc=13 cmd=0x0093").size(), 1u);
    EXPECT_TRUE(wait_log(sim_, "agentx dev=15 hello svc=0"));
    Bytes p = pdu(12, 20);
    ASSERT_EQ(::send(c, p.data(), p.size(), 0), 20);
    EXPECT_EQ(read_bytes(master_.conn(), 20), p);
    ::close(c);
    EXPECT_TRUE(wait_log(sim_, "agentx dev=15 goodbye svc=0"));
    EXPECT_TRUE(wait_status(sim_, "ok held"));
    for (const std::string &l : log_matching(sim_, "rx dev=15 ")) {
        if (l.find("cmd=0x0093") == std::string::npos || l.find("svc=13") == std::string::npos) {
            EXPECT_NE(l.find(" svc=0 "), std::string::npos) << l;
        }
    }
}

TEST_F(Forward, HelloRepliesTakenAsAccepting)
{
    std::size_t connects = 0;
    for (const char *mode : {"errcode 5", "seq5"}) {
        ASSERT_EQ(sim_.ctl(std::string("agentx hello ") + mode), "ok");
        int c = connected_client(++connects);
        Bytes p = pdu(12, 20);
        ASSERT_EQ(::send(c, p.data(), p.size(), 0), 20);
        EXPECT_EQ(read_bytes(master_.conn(), 20), p) << mode;
        ::close(c);
        EXPECT_TRUE(wait_status(sim_, "ok held")) << mode;
    }
    EXPECT_TRUE(log_matching(sim_, "svc=0").empty()) << "service 13 throughout";
}

TEST_F(Forward, FailuresEndOneClientOnly)
{
    std::size_t connects = 0;

    // No hello answered on either service: the client is let go, no
    // goodbye.
    ASSERT_EQ(sim_.ctl("agentx hello silent"), "ok");
    int c = daemon_.connect();
    ASSERT_GE(c, 0);
    EXPECT_TRUE(log_.wait_ending(" no Lumo HELLO. Exit brovad.\n"));
    EXPECT_TRUE(closed_within(c, 3000));
    ::close(c);
    EXPECT_TRUE(log_matching(sim_, "goodbye").empty());
    next_client_served(++connects);

    Bytes half = pdu(1, 60);
    half.resize(30);
    struct Case {
        const char *what;
        Bytes from_client;      // written, then the client closes
        const char *processor;  // or what the processor does, an mpsim control command
        bool master_gone;       // or the master closes its connection
    } cases[] = {
        {"garbage is relayed as it is", {'n', 'o', 't', ' ', 'a', 'g', 'e', 'n', 't', 'x'}, nullptr, false},
        {"a client gone in the middle of a PDU", half, nullptr, false},
        {"a Response with an error code", {}, "agentx bad 15 errcode", false},
        {"a packet too short to carry anything", {}, "agentx bad 15 short", false},
        {"the master gone (the processor says so in a bare reply)", {}, nullptr, true},
        {"a client that only shuts its side", pdu(12, 20), "shut", false},
    };
    for (const Case &k : cases) {
        c = connected_client(++connects);
        if (k.processor != nullptr && std::string(k.processor) == "shut") {
            // A PDU written, the client shuts its sending side and waits:
            // the end of its stream ends the connection.
            ASSERT_EQ(::send(c, k.from_client.data(), k.from_client.size(), 0), 20);
            ASSERT_EQ(::shutdown(c, SHUT_WR), 0);
            EXPECT_EQ(read_bytes(master_.conn(), 20), k.from_client) << k.what;
            EXPECT_TRUE(closed_within(c, 3000)) << k.what;
        } else if (k.processor != nullptr || k.master_gone) {
            if (k.master_gone)
                master_.drop();
            else
                ASSERT_EQ(sim_.ctl(k.processor), "ok") << k.what;
            EXPECT_TRUE(closed_within(c, 3000)) << k.what;
        } else {
            ASSERT_EQ(::send(c, k.from_client.data(), k.from_client.size(), 0),
                      static_cast<ssize_t>(k.from_client.size()));
            EXPECT_EQ(read_bytes(master_.conn(), k.from_client.size()), k.from_client) << k.what;
        }
        ::close(c);
        EXPECT_TRUE(wait_log(sim_, "agentx dev=15 goodbye", connects)) << k.what;
        next_client_served(++connects);
    }

    // The processor resets under a client: the goodbye fails as ENODEV and
    // waits the 90 s (3.6 s here) given to the processor.
    c = connected_client(++connects);
    ASSERT_EQ(sim_.ctl("reset 1"), "ok");
    EXPECT_TRUE(log_.wait_ending("Detected Lumo Reset.\n", 1, 5000));
    ::close(c);
    EXPECT_TRUE(wait_log(sim_, "devices back"));
    next_client_served(++connects);
}

TEST_F(Forward, OnlyClientsOfTheExpectedUserAreServed)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to connect as another user";
    // Open the way for another user, as a careless folder would.
    ASSERT_EQ(::chmod(host_.at("/var/agentx").c_str(), 0755), 0);
    ASSERT_EQ(::chmod(daemon_.socket_path().c_str(), 0777), 0);
    ::chmod(host_.root().c_str(), 0755);
    ::chmod(host_.at("/var").c_str(), 0755);
    pid_t pid = ::fork();
    if (pid == 0) {
        if (::setgid(65534) != 0 || ::setuid(65534) != 0)
            _exit(2);
        int c = connect_stream(daemon_.socket_path());
        if (c < 0)
            _exit(3);
        Bytes p = pdu(1, 20);
        // Refused at once, the connection may be gone before this send:
        // that must not end the client with SIGPIPE.
        (void)!::send(c, p.data(), p.size(), MSG_NOSIGNAL);
        _exit(closed_within(c, 10000) ? 0 : 4);
    }
    int st = 0;
    ASSERT_EQ(::waitpid(pid, &st, 0), pid);
    EXPECT_TRUE(WIFEXITED(st) && WEXITSTATUS(st) == 0)
        << "the connection is closed at once (client exit " << WEXITSTATUS(st) << ", signal "
        << (WIFSIGNALED(st) ? WTERMSIG(st) : 0) << ": 3 no connect, 4 not closed)";
    EXPECT_TRUE(log_.wait_ending("Refused a client of user 65534 on /var/agentx/bmc.\n"));
    EXPECT_TRUE(log_matching(sim_, "open dev=").empty()) << "no device opened for it";
    next_client_served(1);
}

}  // namespace
