#include "agentx_subagent.h"
#include "snmpQVLUMODomain.h"

#include "fixture_host.h"
#include "kesta_clock.h"
#include <net-snmp/agent/net-snmp-agent-includes.h>
#include "mpsim_process.h"
#include "syslog_capture.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <dlfcn.h>
#include <filesystem>
#include <random>
#include <csignal>
#include <sys/time.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <utility>
#include <vector>

// The library's AgentX codec, which the master session is created with.
extern "C" {
int agentx_parse(netsnmp_session *ss, netsnmp_pdu *pdu, u_char *data, size_t len);
int agentx_realloc_build(netsnmp_session *ss, netsnmp_pdu *pdu, u_char **buf, size_t *buf_len,
                         size_t *out_len);
int agentx_check_packet(u_char *packet, size_t packet_len);
}

namespace {

using kesta::testing::FixtureHost;
using kesta::testing::MpsimProcess;

// Handshake rounds and reset waits run on the one clock: make them short.
const bool kFastClock = (::setenv("KESTA_TIME_SCALE", "1000", 1), true);

bool log_has(const MpsimProcess &sim, const std::string &text)
{
    for (const std::string &l : sim.log_lines())
        if (l.find(text) != std::string::npos)
            return true;
    return false;
}

TEST(QvlumoOpen, TakesTheHighestFreeDeviceAndSaysGoodbye)
{
    FixtureHost host("");
    MpsimProcess sim;
    int h15 = kesta::channel_open(15), h14 = kesta::channel_open(14);
    ASSERT_GE(h15, 0);
    ASSERT_GE(h14, 0);
    for (int i = 0; i < 200 && sim.ctl("status") != "ok held 14 15"; ++i)
        ::usleep(5000);
    netsnmp_transport *t = netsnmp_lumo_transport();
    ASSERT_NE(t, nullptr);
    char *addr = netsnmp_lumo_fmtaddr(t, nullptr, 0);
    EXPECT_STREQ(addr, "QVLUMO:/vmfs/devices/char/vmkdriver/qvlumo-d0ccb13");
    std::free(addr);
    EXPECT_EQ(t->msgMaxSize, 1472u);
    EXPECT_TRUE(t->flags & NETSNMP_TRANSPORT_FLAG_STREAM);
    EXPECT_EQ(netsnmp_lumo_close(t), 0);
    EXPECT_EQ(netsnmp_lumo_close(t), -1);  // already closed
    netsnmp_lumo_free(t);
    EXPECT_TRUE(log_has(sim, "rx dev=13 cmd=0x0093 seq=0 svc=0 len=12"));
    EXPECT_TRUE(log_has(sim, "agentx dev=13 hello svc=0 flags=4"));
    EXPECT_TRUE(log_has(sim, "agentx dev=13 goodbye svc=0 flags=4"));
    kesta::channel_close(h15);
    kesta::channel_close(h14);

    netsnmp_transport none{};
    addr = netsnmp_lumo_fmtaddr(&none, nullptr, 0);
    EXPECT_STREQ(addr, "QVLUMO");
    std::free(addr);
}

TEST(QvlumoOpen, HelloReplies)
{
    struct Case {
        const char *mode;
        bool opens;
    } cases[] = {
        {"ok", true},
        // seq 7 with error code 5 first, then seq 0: the old reply is thrown
        // away and the handshake is done in the second round.
        {"stale 5", true},
        {"fail 5", false},
        {"short", false},   // 8 bytes cannot carry the error code
        {"silent", false},  // three rounds without a reply
    };
    for (const Case &c : cases) {
        FixtureHost host("");
        MpsimProcess sim;
        ASSERT_EQ(sim.ctl(std::string("agentx hello ") + c.mode), "ok");
        netsnmp_transport *t = netsnmp_lumo_transport();
        EXPECT_EQ(t != nullptr, c.opens) << c.mode;
        if (t != nullptr) {
            netsnmp_lumo_close(t);
            netsnmp_lumo_free(t);
        } else {
            // A failed handshake still ends with GOODBYE and a closed device.
            EXPECT_EQ(sim.ctl("status"), "ok held") << c.mode;
        }
    }
    FixtureHost host("");
    EXPECT_EQ(netsnmp_lumo_transport(), nullptr);  // no device at all
}

// Rounds that a signal cuts short are no reply: three of them fail the
// handshake instead of counting it as done.
TEST(QvlumoOpen, InterruptedHelloRoundsFail)
{
    FixtureHost host("");
    MpsimProcess sim;
    ASSERT_EQ(sim.ctl("agentx hello silent"), "ok");
    struct sigaction sa {}, old {};
    sa.sa_handler = [](int) {};
    sa.sa_flags = SA_RESTART;  // poll is cut short all the same
    sigemptyset(&sa.sa_mask);
    ASSERT_EQ(::sigaction(SIGALRM, &sa, &old), 0);
    struct itimerval every_ms {{0, 1000}, {0, 1000}}, off {};
    ::setitimer(ITIMER_REAL, &every_ms, nullptr);
    netsnmp_transport *t = netsnmp_lumo_transport();
    ::setitimer(ITIMER_REAL, &off, nullptr);
    ::sigaction(SIGALRM, &old, nullptr);
    EXPECT_EQ(t, nullptr);
    if (t != nullptr) {
        netsnmp_lumo_close(t);
        netsnmp_lumo_free(t);
    }
}

// The library's log lines, taken through its logging callback.
class SnmpLogCapture {
public:
    SnmpLogCapture()
    {
        snmp_register_callback(SNMP_CALLBACK_LIBRARY, SNMP_CALLBACK_LOGGING, take, this);
        snmp_enable_calllog();
    }
    ~SnmpLogCapture()
    {
        snmp_disable_calllog();
        snmp_unregister_callback(SNMP_CALLBACK_LIBRARY, SNMP_CALLBACK_LOGGING, take, this, 1);
    }
    SnmpLogCapture(const SnmpLogCapture &) = delete;
    SnmpLogCapture &operator=(const SnmpLogCapture &) = delete;

    std::vector<std::pair<int, std::string>> lines;

private:
    static int take(int, int, void *serverarg, void *clientarg)
    {
        auto *msg = static_cast<struct snmp_log_message *>(serverarg);
        static_cast<SnmpLogCapture *>(clientarg)->lines.emplace_back(msg->priority, msg->msg);
        return 0;
    }
};

// A channel error of ENODEV is the processor's reset: one line operators
// watch for, then a 90 s wait before the attempt goes on; any other error
// neither logs nor waits.
TEST(QvlumoReset, ResetIsLoggedAndWaitedFor)
{
    SnmpLogCapture log;
    kesta::clock_sleep(0);
    check_Lumo_reset(EIO);
    EXPECT_TRUE(log.lines.empty());
    EXPECT_EQ(kesta::clock_last_sleep(), 0);
    check_Lumo_reset(ENODEV);
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_EQ(log.lines[0].first, LOG_INFO);
    EXPECT_EQ(log.lines[0].second, "kesta-snmp detected Lumo reset.\n");
    EXPECT_EQ(kesta::clock_last_sleep(), 90);
}

// A transport over one end of a socket pair; the test holds the other.
class Pair {
public:
    Pair()
    {
        int sv[2];
        EXPECT_EQ(::socketpair(AF_UNIX, SOCK_SEQPACKET, 0, sv), 0);
        peer = sv[1];
        t = netsnmp_lumo_transport_on(sv[0], 3);
    }
    ~Pair()
    {
        ::close(t->sock);
        t->sock = -1;
        netsnmp_lumo_free(t);
        ::close(peer);
    }
    Pair(const Pair &) = delete;
    Pair &operator=(const Pair &) = delete;

    void put(const std::vector<uint8_t> &p) { ASSERT_EQ(::send(peer, p.data(), p.size(), 0), (ssize_t)p.size()); }
    std::vector<uint8_t> take()
    {
        std::vector<uint8_t> b(4096);
        ssize_t n = ::recv(peer, b.data(), b.size(), MSG_DONTWAIT);
        b.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
        return b;
    }
    netsnmp_lumo_data_s &data() { return *static_cast<netsnmp_lumo_data_s *>(t->data); }

    netsnmp_transport *t = nullptr;
    int peer = -1;
};

std::vector<uint8_t> packet(uint16_t cmd, uint16_t seq, uint32_t word8, uint32_t word12,
                            const std::string &payload, int pktsz = -1)
{
    std::vector<uint8_t> p(16 + payload.size());
    pkt_hdr h{static_cast<uint16_t>(pktsz < 0 ? p.size() : pktsz), seq, cmd, 0};
    std::memcpy(p.data(), &h, 8);
    std::memcpy(p.data() + 8, &word8, 4);
    std::memcpy(p.data() + 12, &word12, 4);
    std::memcpy(p.data() + 16, payload.data(), payload.size());
    return p;
}

TEST(QvlumoSend, WrapsPdusByKindWithRisingSequence)
{
    Pair p;
    std::vector<uint8_t> response(24, 0), notify(40, 0), big(1473, 0);
    response[1] = 18;
    notify[1] = 12;
    EXPECT_EQ(netsnmp_lumo_send(p.t, response.data(), 24, nullptr, nullptr), 40);
    EXPECT_EQ(netsnmp_lumo_send(p.t, notify.data(), 40, nullptr, nullptr), 56);
    std::vector<uint8_t> a = p.take(), b = p.take();
    ASSERT_EQ(a.size(), 40u);
    ASSERT_EQ(b.size(), 56u);
    pkt_hdr ha, hb;
    std::memcpy(&ha, a.data(), 8);
    std::memcpy(&hb, b.data(), 8);
    EXPECT_EQ(ha.cmd, 0x8094);
    EXPECT_EQ(hb.cmd, 0x0094);
    EXPECT_EQ(ha.pktsz, 40);
    EXPECT_EQ(hb.seq, ha.seq + 1);
    uint32_t len;
    std::memcpy(&len, b.data() + 12, 4);
    EXPECT_EQ(len, 40u);

    errno = 0;
    EXPECT_EQ(netsnmp_lumo_send(p.t, big.data(), 1473, nullptr, nullptr), -1);
    EXPECT_EQ(errno, EMSGSIZE);
    big[1] = 12;  // a Notify too
    EXPECT_EQ(netsnmp_lumo_send(p.t, big.data(), 1473, nullptr, nullptr), -1);
    EXPECT_EQ(errno, EMSGSIZE);
    EXPECT_EQ(netsnmp_lumo_send(p.t, nullptr, 10, nullptr, nullptr), -1);
    EXPECT_EQ(errno, EFAULT);
    EXPECT_TRUE(p.take().empty());  // nothing reached the device
    EXPECT_EQ(netsnmp_lumo_send(nullptr, notify.data(), 40, nullptr, nullptr), -1);
}

using LogSink = kesta::testing::SyslogCapture;

TEST(QvlumoRecv, LogMessageIsLoggedAndAcknowledged)
{
    FixtureHost host("");
    LogSink sink(host);
    Pair p;
    p.data().from_lumo_seq = 41;
    std::vector<uint8_t> m = packet(0x0095, 9, 5 /* size */, 0, "abcdeFGHIJ");
    p.put(m);
    char buf[1472];
    p.t->flags &= ~NETSNMP_TRANSPORT_FLAG_EMPTY_PKT;
    EXPECT_EQ(netsnmp_lumo_recv(p.t, buf, sizeof buf, nullptr, nullptr), 0);
    EXPECT_TRUE(p.t->flags & NETSNMP_TRANSPORT_FLAG_EMPTY_PKT);
    std::string line = sink.next();
    EXPECT_EQ(line.substr(0, 3), "<9>");  // user facility, alert
    EXPECT_EQ(line.substr(line.size() - 7), ": abcde") << line;
    std::vector<uint8_t> ack = p.take();
    ASSERT_EQ(ack.size(), 16u);
    pkt_8095 a;
    std::memcpy(&a, ack.data(), 16);
    EXPECT_EQ(a.hdr.cmd, 0x8095);
    EXPECT_EQ(a.hdr.pktsz, 16);
    EXPECT_EQ(a.hdr.seq, 42);
    EXPECT_EQ(a.errcode, 0u);
    EXPECT_EQ(p.data().from_lumo_seq, 42);

    // A size beyond the bytes held logs only what arrived.
    p.put(packet(0x0095, 10, 3000, 0, "xyz"));
    EXPECT_EQ(netsnmp_lumo_recv(p.t, buf, sizeof buf, nullptr, nullptr), 0);
    line = sink.next();
    EXPECT_EQ(line.substr(line.size() - 5), ": xyz") << line;
}

TEST(QvlumoRecv, Packets)
{
    const std::string pdu(40, 'P');
    struct Case {
        const char *what;
        std::vector<uint8_t> pkt;
        int want;
        bool empty_mark;
    } cases[] = {
        {"AgentX data", packet(0x0094, 5, 0, 40, pdu), 40, false},
        {"AgentX response", packet(0x8094, 6, 0, 40, pdu), 40, false},
        {"response with an error code", packet(0x8094, 6, 5, 40, pdu), -1, false},
        // Lengths that do not hold: the packet is dropped, the session
        // goes on (nothing to deliver).
        {"payload length beyond the packet", packet(0x0094, 5, 0, 41, pdu), 0, true},
        {"payload length beyond 1472", packet(0x0094, 5, 0, 5000, pdu), 0, true},
        {"packet size beyond what was read", packet(0x0094, 5, 0, 40, pdu, 200), 0, true},
        {"packet size below its header", packet(0x0094, 5, 0, 0, "", 8), 0, true},
        {"short packet", {0x08, 0x00, 0x01, 0x00, 0x94, 0x00}, -1, false},
        {"data packet without its lengths", {0x0c, 0, 1, 0, 0x94, 0, 0, 0, 0, 0, 0, 0}, -1, false},
        {"unknown command", packet(0x0777, 5, 0, 0, ""), -1, false},
        {"processor closes", {12, 0, 0, 0, 0x93, 0x80, 0, 0, 0, 0, 0, 0}, 0, false},
        {"processor refuses", {12, 0, 0, 0, 0x93, 0x80, 0, 0, 7, 0, 0, 0}, -1, false},
    };
    for (const Case &c : cases) {
        Pair p;
        p.put(c.pkt);
        char buf[1472];
        std::memset(buf, 0, sizeof buf);
        p.t->flags &= ~NETSNMP_TRANSPORT_FLAG_EMPTY_PKT;
        EXPECT_EQ(netsnmp_lumo_recv(p.t, buf, sizeof buf, nullptr, nullptr), c.want) << c.what;
        EXPECT_EQ((p.t->flags & NETSNMP_TRANSPORT_FLAG_EMPTY_PKT) != 0, c.empty_mark) << c.what;
        if (c.want == 40) {
            EXPECT_EQ(std::string(buf, 40), pdu) << c.what;
            EXPECT_EQ(p.data().to_lumo_seq, c.pkt[2]) << c.what;
        }
    }
    // Nothing pending: an empty packet, not a closed connection.
    Pair p;
    char buf[64];
    EXPECT_EQ(netsnmp_lumo_recv(p.t, buf, sizeof buf, nullptr, nullptr), 0);
    EXPECT_TRUE(p.t->flags & NETSNMP_TRANSPORT_FLAG_EMPTY_PKT);
    // A payload larger than the library's buffer is cut to it.
    p.put(packet(0x0094, 1, 0, 40, pdu));
    EXPECT_EQ(netsnmp_lumo_recv(p.t, buf, 16, nullptr, nullptr), 16);
    // The processor gone: an error, which ends the connection.
    ::close(p.peer);
    p.peer = ::dup(0);
    EXPECT_EQ(netsnmp_lumo_recv(p.t, buf, sizeof buf, nullptr, nullptr), -1);
}

// An AgentX PDU header in host order: version 1, `type`, session 0x0A0B,
// transaction 0x77, packet `packet`, then `payload` bytes of 'v'.
std::string agentx(uint8_t type, uint32_t packet_id, uint32_t payload, uint8_t flags = 0)
{
    std::string p(20 + payload, 'v');
    p[0] = 1;
    p[1] = static_cast<char>(type);
    p[2] = static_cast<char>(flags);
    p[3] = 0;
    uint32_t words[4] = {0x0A0B, 0x77, packet_id, payload};
    std::memcpy(p.data() + 4, words, sizeof words);
    return p;
}

// The Response an over-long answer or request gets: session 0x0A0B,
// transaction 0x77, packet 9, no bindings, res.error 1 (tooBig) on the
// request's first binding (res.index 1), in a
// 44-byte 0x8094 packet with the next sequence number.
const std::vector<uint8_t> kTooBigPacket = {
    44, 0, 8, 0, 0x94, 0x80, 0, 0,  0, 0, 0, 0,  28, 0, 0, 0,
    1, 18, 0, 0,  0x0B, 0x0A, 0, 0,  0x77, 0, 0, 0,  9, 0, 0, 0,  8, 0, 0, 0,
    0, 0, 0, 0,  1, 0, 1, 0};

// An answer beyond the largest payload goes out at once as tooBig to the
// same request: the master answers the manager instead of retrying until
// it gives the session up.
TEST(QvlumoSend, AnAnswerTooLongForOnePacketGoesOutAsTooBig)
{
    SnmpLogCapture log;
    Pair p;
    p.data().from_lumo_seq = 7;
    std::string answer = agentx(18, 9, 2000);
    EXPECT_EQ(netsnmp_lumo_send(p.t, answer.data(), static_cast<int>(answer.size()), nullptr, nullptr), 44);
    EXPECT_EQ(p.take(), kTooBigPacket);
    EXPECT_TRUE(p.take().empty());
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_EQ(log.lines[0].second,
              "snmpLUMODomain: Response of [2020] bytes beyond the largest payload [1472], sent as tooBig\n");
    // One byte less fits and goes as it is.
    std::string fits = agentx(18, 10, 1452);
    EXPECT_EQ(netsnmp_lumo_send(p.t, fits.data(), 1472, nullptr, nullptr), 1488);
    EXPECT_EQ(p.take().size(), 1488u);
}

// A packet longer than the payloads this transport reads, or whose sizes
// disagree, is dropped with one line naming the limit; a Get, GetNext,
// GetBulk or TestSet in it is answered tooBig, and the session goes on.
TEST(QvlumoRecv, OverLongPacketsAreDroppedAndRequestsAnsweredTooBig)
{
    struct Case {
        const char *what;
        std::vector<uint8_t> pkt;
        std::string line;
        bool answered;
    } cases[] = {
        {"a Get of 2196 bytes", packet(0x0094, 5, 0, 2196, agentx(5, 9, 2176)),
         "snmpLUMODomain: AgentX length [2196] beyond the largest payload [1472], packet dropped\n", true},
        {"a GetBulk whose length passes its packet", packet(0x0094, 5, 0, 300, agentx(7, 9, 40)),
         "snmpLUMODomain: AgentX length [300] beyond the packet [76], packet dropped\n", true},
        {"a GetNext in a packet bigger than was read", packet(0x0094, 5, 0, 60, agentx(6, 9, 40), 900),
         "snmpLUMODomain: packet size [900] beyond the bytes read [76], packet dropped\n", true},
        // A SET of 70 bindings, and one of 120 beyond the channel read: a
        // TestSet is answered tooBig as a read is.
        {"a TestSet of 2540 bytes", packet(0x0094, 5, 0, 2540, agentx(8, 9, 2520)),
         "snmpLUMODomain: AgentX length [2540] beyond the largest payload [1472], packet dropped\n", true},
        {"a TestSet beyond the channel read", packet(0x0094, 5, 0, 4340, agentx(8, 9, 4320)),
         "snmpLUMODomain: packet size [4356] beyond the channel read [4096], packet dropped\n", true},
        {"a CommitSet", packet(0x0094, 5, 0, 2196, agentx(9, 9, 2176)),
         "snmpLUMODomain: AgentX length [2196] beyond the largest payload [1472], packet dropped\n", false},
        {"a Notify", packet(0x0094, 5, 0, 2196, agentx(12, 9, 2176)),
         "snmpLUMODomain: AgentX length [2196] beyond the largest payload [1472], packet dropped\n", false},
        {"the master's Response", packet(0x8094, 5, 0, 2196, agentx(5, 9, 2176)),
         "snmpLUMODomain: AgentX length [2196] beyond the largest payload [1472], packet dropped\n", false},
        {"a header cut short", packet(0x0094, 5, 0, 40, agentx(5, 9, 40).substr(0, 19), 70),
         "snmpLUMODomain: packet size [70] beyond the bytes read [35], packet dropped\n", false},
    };
    for (const Case &c : cases) {
        SnmpLogCapture log;
        Pair p;
        p.data().from_lumo_seq = 7;
        p.put(c.pkt);
        char buf[1472];
        p.t->flags &= ~NETSNMP_TRANSPORT_FLAG_EMPTY_PKT;
        EXPECT_EQ(netsnmp_lumo_recv(p.t, buf, sizeof buf, nullptr, nullptr), 0) << c.what;
        EXPECT_TRUE(p.t->flags & NETSNMP_TRANSPORT_FLAG_EMPTY_PKT) << c.what;
        ASSERT_EQ(log.lines.size(), 1u) << c.what;
        EXPECT_EQ(log.lines[0].first, LOG_ERR) << c.what;
        EXPECT_EQ(log.lines[0].second, c.line) << c.what;
        EXPECT_EQ(p.take(), c.answered ? kTooBigPacket : std::vector<uint8_t>{}) << c.what;
        // The next request is delivered as ever.
        std::string next = agentx(5, 10, 40);
        p.put(packet(0x0094, 6, 0, static_cast<uint32_t>(next.size()), next));
        EXPECT_EQ(netsnmp_lumo_recv(p.t, buf, sizeof buf, nullptr, nullptr), 60) << c.what;
        EXPECT_EQ(std::string(buf, 60), next) << c.what;
    }
}

TEST(QvlumoRecv, FuzzedPacketsNeverOverrunOrCrash)
{
    FixtureHost host("");
    std::mt19937 rng(20261221);
    const std::vector<std::vector<uint8_t>> seeds = {
        packet(0x0094, 1, 0, 24, std::string(24, 'a')), packet(0x8094, 2, 0, 8, std::string(8, 'b')),
        packet(0x0095, 3, 12, 0, "hello world!"), {12, 0, 0, 0, 0x93, 0x80, 0, 0, 0, 0, 0, 0},
    };
    Pair p;
    for (int iter = 0; iter < 4000; ++iter) {
        std::vector<uint8_t> pkt = seeds[rng() % seeds.size()];
        int flips = 1 + static_cast<int>(rng() % 6);
        for (int i = 0; i < flips; ++i) {
            switch (rng() % 4) {
            case 0: pkt[rng() % pkt.size()] = static_cast<uint8_t>(rng()); break;
            case 1: pkt.resize(rng() % (pkt.size() + 1)); break;
            case 2: pkt.resize(pkt.size() + rng() % 2000, static_cast<uint8_t>(rng())); break;
            case 3: if (pkt.size() >= 16) std::memset(pkt.data() + 8 + rng() % 8, 0xff, 1); break;
            }
            if (pkt.empty())
                pkt.push_back(0);
        }
        ASSERT_EQ(::send(p.peer, pkt.data(), pkt.size(), 0), static_cast<ssize_t>(pkt.size()));
        int size = 1 + static_cast<int>(rng() % 1472);
        std::vector<char> buf(static_cast<std::size_t>(size) + 16, '\x5a');
        int n = netsnmp_lumo_recv(p.t, buf.data(), size, nullptr, nullptr);
        ASSERT_GE(n, -1);
        ASSERT_LE(n, size);
        for (int i = size; i < size + 16; ++i)
            ASSERT_EQ(buf[static_cast<std::size_t>(i)], '\x5a');  // nothing written past the buffer
        while (!p.take().empty()) {
        }
    }
}

// A master session as the agents open it, over the channel transport on
// one end of a socket pair, in an agent set up as a subagent; the test is
// the processor on the other end.
class SetSession {
public:
    SetSession()
    {
        static const bool agent = [] {
            netsnmp_ds_set_boolean(NETSNMP_DS_LIBRARY_ID, NETSNMP_DS_LIB_DONT_READ_CONFIGS, 1);
            netsnmp_ds_set_boolean(NETSNMP_DS_APPLICATION_ID, NETSNMP_DS_AGENT_ROLE, 1);
            return init_agent("settest") == 0;
        }();
        EXPECT_TRUE(agent);
        int sv[2];
        EXPECT_EQ(::socketpair(AF_UNIX, SOCK_SEQPACKET, 0, sv), 0);
        peer = sv[1];
        netsnmp_session s;
        snmp_sess_init(&s);
        s.version = 193;  // AgentX 1
        s.flags |= SNMP_FLAGS_STREAM_SOCKET;
        s.callback = handle_agentx_packet;
        ss = snmp_add_full(&s, netsnmp_lumo_transport_on(sv[0], 3), nullptr, agentx_parse, nullptr, nullptr,
                           agentx_realloc_build, agentx_check_packet, nullptr);
        EXPECT_NE(ss, nullptr);
    }
    ~SetSession()
    {
        snmp_close(ss);
        ::close(peer);
    }
    SetSession(const SetSession &) = delete;
    SetSession &operator=(const SetSession &) = delete;

    // The agent's answer to `pdu`, sent in a 0x0094 packet: the packet it
    // wrote back, or nothing when none came within `ms`.
    std::vector<uint8_t> ask(const std::string &pdu, int ms = 2000)
    {
        std::vector<uint8_t> p = packet(0x0094, ++seq, 0, static_cast<uint32_t>(pdu.size()), pdu);
        EXPECT_EQ(::send(peer, p.data(), p.size(), 0), static_cast<ssize_t>(p.size()));
        std::vector<uint8_t> b(4096);
        for (int waited = 0; waited < ms; ++waited) {
            agent_check_and_process(0);
            ssize_t n = ::recv(peer, b.data(), b.size(), MSG_DONTWAIT);
            if (n > 0) {
                b.resize(static_cast<std::size_t>(n));
                return b;
            }
            ::usleep(1000);
        }
        return {};
    }

    netsnmp_session *ss = nullptr;
    int peer = -1;
    uint16_t seq = 0;
};

// A set phase of transaction `transid` (packet `packet`), without
// bindings: header only.
std::string set_phase(uint8_t type, uint32_t transid, uint32_t packet_id)
{
    std::string p = agentx(type, packet_id, 0);
    std::memcpy(p.data() + 8, &transid, 4);
    return p;
}

// res.error and res.index of the AgentX Response in a 0x8094 packet, and
// the packet id it answers; -1s for anything else.
struct Answer {
    long packet = -1, error = -1, index = -1;
    bool operator==(const Answer &) const = default;
};
Answer answer_of(const std::vector<uint8_t> &pkt)
{
    if (pkt.size() < 44 || pkt[4] != 0x94 || pkt[5] != 0x80 || pkt[17] != 18)
        return {};
    uint32_t packet_id;
    uint16_t error, index;
    std::memcpy(&packet_id, pkt.data() + 28, 4);
    std::memcpy(&error, pkt.data() + 40, 2);
    std::memcpy(&index, pkt.data() + 42, 2);
    return {packet_id, error, index};
}

// The later phases of a transaction whose TestSet never reached the agent
// (answered tooBig by the transport, or lost) end nothing and are answered
// with what they mean for a transaction that changed nothing: the
// CommitSet commitFailed, the UndoSet and the CleanupSet noError (the
// library would answer each processingError and log its own failure); only
// the first two are news worth a line. A transaction whose TestSet the
// agent took still goes through the library and writes its value.
TEST(AgentxSet, PhasesOfATransactionNeverTestedAreAnsweredHere)
{
    SnmpLogCapture log;
    SetSession set;
    ASSERT_NE(set.ss, nullptr);
    // Session 0x0A0B, transaction 0x99, packet 21; no bindings; commitFailed
    // (14) on the first binding, in a 44-byte 0x8094 packet of sequence 1.
    const std::vector<uint8_t> commit_failed = {
        44, 0, 1, 0, 0x94, 0x80, 0, 0,  0, 0, 0, 0,  28, 0, 0, 0,
        1, 18, 0, 0,  0x0B, 0x0A, 0, 0,  0x99, 0, 0, 0,  21, 0, 0, 0,  8, 0, 0, 0,
        0, 0, 0, 0,  14, 0, 1, 0};
    EXPECT_EQ(set.ask(set_phase(9, 0x99, 21)), commit_failed);
    // The same for an UndoSet and a CleanupSet, with noError and no
    // binding named.
    for (uint8_t type : {10, 11}) {
        const std::vector<uint8_t> done = {
            44, 0, static_cast<uint8_t>(type - 8), 0, 0x94, 0x80, 0, 0,  0, 0, 0, 0,  28, 0, 0, 0,
            1, 18, 0, 0,  0x0B, 0x0A, 0, 0,  0x99, 0, 0, 0,  static_cast<uint8_t>(12 + type), 0, 0, 0,  8, 0, 0, 0,
            0, 0, 0, 0,  0, 0, 0, 0};
        EXPECT_EQ(set.ask(set_phase(type, 0x99, 12 + type)), done) << int(type);
    }
    using Line = std::pair<int, std::string>;
    EXPECT_EQ(log.lines,
              (std::vector<Line>{
                  {LOG_WARNING, "AgentX CommitSet of transaction 153, which was never tested, answered commitFailed\n"},
                  {LOG_WARNING, "AgentX UndoSet of transaction 153, which was never tested, answered noError\n"}}));

    // A writable integer, set to 42 by transaction 0x55: the TestSet's one
    // binding (Integer, 1.3.6.1.4.1.99999.65.1.0 with prefix 4), then the
    // CommitSet and the CleanupSet, all the library's.
    static const oid kWritable[] = {1, 3, 6, 1, 4, 1, 99999, 65, 1, 0};
    static long value = 7;
    ASSERT_EQ(netsnmp_register_long_instance("setTest", kWritable, OID_LENGTH(kWritable), &value, nullptr),
              MIB_REGISTERED_OK);
    std::string test = agentx(8, 31, 32);
    std::memcpy(test.data() + 8, "\x55\0\0\0", 4);
    const uint8_t binding[32] = {2, 0, 0, 0,  5, 4, 0, 0,  1, 0, 0, 0,  0x9F, 0x86, 0x01, 0,  65, 0, 0, 0,
                                 1, 0, 0, 0,  0, 0, 0, 0,  42, 0, 0, 0};
    std::memcpy(test.data() + 20, binding, sizeof binding);
    EXPECT_EQ(answer_of(set.ask(test)), (Answer{31, 0, 0}));
    EXPECT_EQ(answer_of(set.ask(set_phase(9, 0x55, 32))), (Answer{32, 0, 0}));
    EXPECT_EQ(value, 42);
    EXPECT_EQ(answer_of(set.ask(set_phase(11, 0x55, 33))), (Answer{33, 0, 0}));
    EXPECT_EQ(value, 42);
    // The cleanup ended the transaction: a late CommitSet of it is not
    // committed again.
    EXPECT_EQ(answer_of(set.ask(set_phase(9, 0x55, 34))), (Answer{34, 14, 1}));
    EXPECT_EQ(log.lines.size(), 3u);
    // An undo ends a transaction as well: the library puts the value back
    // and forgets the transaction, so a CleanupSet after it is one of a
    // transaction it does not know.
    std::memcpy(test.data() + 8, "\x66\0\0\0", 4);
    test[48] = 43;
    EXPECT_EQ(answer_of(set.ask(test)), (Answer{31, 0, 0}));
    EXPECT_EQ(answer_of(set.ask(set_phase(9, 0x66, 40))), (Answer{40, 0, 0}));
    EXPECT_EQ(value, 43);
    EXPECT_EQ(answer_of(set.ask(set_phase(10, 0x66, 41))), (Answer{41, 0, 0}));
    EXPECT_EQ(value, 42);
    EXPECT_EQ(answer_of(set.ask(set_phase(11, 0x66, 42))), (Answer{42, 0, 0}));
    EXPECT_EQ(log.lines.size(), 3u);
    unregister_mib(const_cast<oid *>(kWritable), OID_LENGTH(kWritable));
}

TEST(AgentxReconnect, OurHandlerIsTheOneTheLibraryCalls)
{
    // The library's own references resolve to the executable's definition;
    // if the override stopped taking effect this would name the library's.
    const std::pair<const char *, void *> overrides[] = {
        {"handle_agentx_packet", reinterpret_cast<void *>(&handle_agentx_packet)},
        {"agentx_register", reinterpret_cast<void *>(&agentx_register)},
        {"agentx_open_session", reinterpret_cast<void *>(&agentx_open_session)},
        {"subagent_open_master_session", reinterpret_cast<void *>(&subagent_open_master_session)},
    };
    for (const auto &[name, ours] : overrides) {
        SCOPED_TRACE(name);
        void *seen = ::dlsym(RTLD_DEFAULT, name);
        EXPECT_EQ(seen, ours);
        void *library = ::dlsym(RTLD_NEXT, name);
        EXPECT_NE(library, nullptr);
        EXPECT_NE(library, seen);
    }
}

TEST(AgentxReconnect, DisconnectsInARowKeepOneReopenTimer)
{
    netsnmp_ds_set_int(NETSNMP_DS_APPLICATION_ID, NETSNMP_DS_AGENT_AGENTX_PING_INTERVAL, 15);
    netsnmp_session s;
    snmp_sess_init(&s);
    s.securityModel = SNMP_DEFAULT_SECMODEL;
    struct synch_state wait {};
    wait.waiting = 1;
    // The first drops a synchronous wait, which must end as failed.
    EXPECT_EQ(handle_agentx_packet(NETSNMP_CALLBACK_OP_DISCONNECT, &s, 0, nullptr, &wait), 0);
    EXPECT_EQ(wait.waiting, 0);
    EXPECT_EQ(wait.status, STAT_ERROR);
    EXPECT_EQ(_reopen_alarm_registered, 1);
    EXPECT_EQ(kesta_agentx_reopen_timers(), 1);
    EXPECT_EQ(handle_agentx_packet(NETSNMP_CALLBACK_OP_DISCONNECT, &s, 0, nullptr, nullptr), 0);
    EXPECT_EQ(kesta_agentx_reopen_timers(), 1);
    // A failing direct reopen does not add one either.
    subagent_register_ping_alarm(nullptr);
    EXPECT_EQ(kesta_agentx_reopen_timers(), 1);
    snmp_alarm_unregister_all();
}

}  // namespace
