#include "brovad_channel.h"
#include "brovad_forward.h"

#include "brovad_test_support.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <syslog.h>
#include <unistd.h>
#include <vector>

namespace {

using namespace brovad_test;
using kesta::testing::FixtureHost;
using kesta::testing::MpsimProcess;

// Hello and goodbye polls of 10 s take 100 ms here.
const bool kScaled = (::setenv("KESTA_TIME_SCALE", "100", 1), true);

// One packet as the processor sends it: the header, then `body`.
Bytes packet(uint16_t size, uint16_t seq, uint16_t cmd, uint16_t svc, const Bytes &body)
{
    Bytes p(8);
    pkt_hdr h{size, seq, cmd, svc};
    std::memcpy(p.data(), &h, sizeof h);
    p.insert(p.end(), body.begin(), body.end());
    return p;
}

Bytes le32(uint32_t v) { return {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)}; }

Bytes cat(std::initializer_list<Bytes> parts)
{
    Bytes out;
    for (const Bytes &b : parts)
        out.insert(out.end(), b.begin(), b.end());
    return out;
}

class Channel : public ::testing::Test {
protected:
    Channel() : sim_({master_.arg()}) {}

    void SetUp() override
    {
        ASSERT_TRUE(kScaled);
        reverse_mode = 0;
        bmc_fd = -1;
        service = 13;
        from_bmc_seq = 0;
        debug_mode = debug_tnif = debug_agentx = 0;
    }
    void TearDown() override { bmc_close(); }

    // Device 15 greeted, the master connected.
    void connect()
    {
        bmc_init();
        ASSERT_GE(bmc_fd, 0);
        ASSERT_EQ(do_hello_fwd(bmc_fd), 0);
        ASSERT_TRUE(master_.accept_within());
    }

    // The next packet from the processor, waited for.
    bool readable(int ms = 3000)
    {
        pollfd p{bmc_fd, POLLIN, 0};
        return ::poll(&p, 1, ms) == 1;
    }

    void inject(const Bytes &pkt) { ASSERT_EQ(sim_.ctl("agentx raw 15 " + to_hex(pkt)), "ok"); }

    FixtureHost host_{""};
    Syslog log_{host_};
    FakeMaster master_{host_};
    MpsimProcess sim_;
};

TEST_F(Channel, DevicesAreTakenFromTheTop)
{
    bmc_init();
    ASSERT_GE(bmc_fd, 0);
    int first = bmc_fd;
    bmc_init();  // one is open: nothing happens
    EXPECT_EQ(bmc_fd, first);
    EXPECT_TRUE(wait_status(sim_, "ok held 15"));

    bmc_fd = -1;  // another process's view: 15 is held
    bmc_init();
    EXPECT_TRUE(wait_status(sim_, "ok held 14 15"));
    EXPECT_EQ(bmc_close(), 0);
    EXPECT_EQ(bmc_fd, -1);
    EXPECT_EQ(bmc_close(), -1);
    ASSERT_TRUE(wait_status(sim_, "ok held 15")) << "14 given back";

    std::vector<int> held{first};
    for (int n = 0; n < 15; ++n)
        held.push_back(kesta::channel_open(n));
    EXPECT_TRUE(wait_status(sim_, "ok held 0 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15"));
    bmc_init();
    EXPECT_EQ(bmc_fd, -1);
    ASSERT_TRUE(log_.wait_ending("brovad[" + std::to_string(::getpid()) + "]: Failed: no available QV Lumo channels\n"));
    EXPECT_EQ(log_.ending("Failed: no available QV Lumo channels\n").front().rfind("<11>", 0), 0u)
        << "user facility, error priority";
    for (int fd : held)
        kesta::channel_close(fd);
}

TEST_F(Channel, PdusGoInPacketsOfWholeSixteens)
{
    connect();
    struct Case {
        std::size_t len;
        uint8_t type;
        int reverse;
        std::string rx;   // the processor's log of the packet
        std::string pad;  // what follows the PDU in it
    } cases[] = {
        {20, AGENTX_NOTIFY_PDU, 0, "cmd=0x0094 seq=1 svc=13 len=48", "req=20 rsvd=0 pad=zero"},
        {32, AGENTX_NOTIFY_PDU, 0, "cmd=0x0094 seq=2 svc=13 len=48", "req=32 rsvd=0 pad=none"},
        {4080, AGENTX_NOTIFY_PDU, 0, "cmd=0x0094 seq=3 svc=13 len=4096", "req=4080 rsvd=0 pad=none"},
        {28, AGENTX_RESPONSE_PDU, 0, "cmd=0x8094 seq=4 svc=13 len=48", "req=28 rsvd=0 pad=zero"},
        {21, AGENTX_CLOSE_PDU, 0, "cmd=0x0094 seq=5 svc=13 len=48", "req=21 rsvd=0 pad=zero"},
        {24, AGENTX_RESPONSE_PDU, 1, "cmd=0x8194 seq=6 svc=13 len=48", ""},
        {24, AGENTX_NOTIFY_PDU, 1, "cmd=0x0194 seq=7 svc=13 len=48", ""},
    };
    for (const Case &c : cases) {
        reverse_mode = c.reverse;
        Bytes p = pdu(c.type, c.len);
        int expect = static_cast<int>((c.len + 16 + 15) / 16 * 16);
        EXPECT_EQ(bmc_send(bmc_fd, p.data(), static_cast<int>(p.size())), expect) << c.len;
        EXPECT_TRUE(wait_log(sim_, "rx dev=15 " + c.rx)) << c.rx;
        if (c.pad.empty())
            continue;  // the relay takes forward-mode packets only
        EXPECT_TRUE(wait_log(sim_, "agentx dev=15 in len=" + std::to_string(expect) + " " + c.pad)) << c.pad;
        EXPECT_EQ(read_bytes(master_.conn(), p.size()), p) << "the PDU at the master, " << c.len << " bytes";
    }
    EXPECT_EQ(log_matching(sim_, "host type=").size(), 5u) << "each PDU seen whole";

    reverse_mode = 0;
    Bytes big = pdu(AGENTX_NOTIFY_PDU, 4081);
    errno = 0;
    EXPECT_EQ(bmc_send(bmc_fd, big.data(), 4081), -1);
    EXPECT_EQ(errno, EMSGSIZE);
    EXPECT_EQ(bmc_send(-1, big.data(), 20), -1);
    pause_ms(50);
    EXPECT_TRUE(log_matching(sim_, "seq=8 ").empty()) << "nothing sent for a refused PDU";

    // A device that takes 20 bytes of the 48 sent.
    {
        ShortWriteDevice cut(host_, 20);
        Bytes p = pdu(AGENTX_NOTIFY_PDU, 20);
        errno = 0;
        EXPECT_EQ(bmc_send(cut.fd(), p.data(), 20), -1);
        EXPECT_EQ(errno, ECOMM);
        EXPECT_EQ(::lseek(cut.fd(), 0, SEEK_END), 20) << "the device took 20 bytes";
    }
}

TEST_F(Channel, ReceivedPacketsAreDispatchedByCommand)
{
    connect();
    Bytes payload24(24, 0x5A);
    struct Case {
        const char *what;
        Bytes pkt;
        int rc;
        int err;
        std::size_t copied;  // bytes of payload24 expected at the start of buf
        uint8_t after = 0;   // the byte after them: the drop mark, or nothing
    } cases[] = {
        {"16 bytes are ignored", packet(16, 1, 0x0094, 0, cat({le32(0), le32(0)})), 0, 0, 0},
        // (and dropped: one byte is no PDU)
        {"17 bytes are dispatched", packet(17, 2, 0x0094, 0, cat({le32(0), le32(1), {0x5A}})), 0, 0, 0,
         BROVA_DROP_MARK},
        {"a Response with errcode 3 fails, its payload copied",
         packet(40, 3, 0x8094, 0, cat({le32(3), le32(24), payload24})), -1, 3, 24},
        // Lengths that do not hold: dropped (a cut PDU would leave the
        // client's stream inside it), marked for the caller.
        {"a length past the packet is dropped", packet(40, 4, 0x0094, 0, cat({le32(0), le32(100), payload24})),
         0, 0, 0, BROVA_DROP_MARK},
        {"a packet longer than the read is dropped",
         packet(100, 5, 0x0094, 0, cat({le32(0), le32(24), payload24})), 0, 0, 0, BROVA_DROP_MARK},
        {"an accepted hello reply carries nothing", packet(20, 0, 0x8093, 0, cat({le32(0), le32(0), le32(0)})), 0,
         0, 0},
        {"a refused hello reply fails", packet(20, 0, 0x8093, 0, cat({le32(7), le32(0), le32(0)})), -1, 7, 0},
    };
    for (const Case &c : cases) {
        inject(c.pkt);
        ASSERT_TRUE(readable()) << c.what;
        uint8_t buf[BROVA_AGENTX_MAX] = {};
        errno = 12345;
        EXPECT_EQ(bmc_recv(bmc_fd, buf), c.rc) << c.what;
        EXPECT_EQ(errno, c.err) << c.what;
        EXPECT_EQ(Bytes(buf, buf + c.copied), Bytes(payload24.begin(), payload24.begin() + c.copied)) << c.what;
        EXPECT_EQ(buf[c.copied], c.after) << c.what << ": nothing beyond";
    }

    // A full packet carries 4080 bytes.
    Bytes full = pdu(AGENTX_NOTIFY_PDU, 4080, 0x33);
    inject(packet(4096, 6, 0x0094, 0, cat({le32(0), le32(4080), full})));
    ASSERT_TRUE(readable());
    std::vector<uint8_t> buf(BROVA_AGENTX_MAX);
    EXPECT_EQ(bmc_recv(bmc_fd, buf.data()), 4080);
    EXPECT_EQ(buf, full);

    uint8_t none[BROVA_AGENTX_MAX];
    EXPECT_EQ(bmc_recv(-1, none), 0);
}

TEST_F(Channel, ProcessorLogMessagesAreLoggedAsTextAndAcknowledged)
{
    connect();
    from_bmc_seq = 7;
    // size 5: "%d%sX" and no more, although the packet holds more text.
    Bytes text = {'%', 'd', '%', 's', 'X', ' ', 't', 'a', 'i', 'l'};
    inject(packet(26, 9, 0x0095, 0, cat({{5, 0, 0, 0}, le32(0), text})));
    ASSERT_TRUE(readable());
    uint8_t buf[BROVA_AGENTX_MAX] = {};
    EXPECT_EQ(bmc_recv(bmc_fd, buf), 0);
    EXPECT_EQ(buf[0], BROVA_LOG_MARK);
    EXPECT_EQ(errno, 0);
    std::string ident = std::string(program_invocation_short_name) + "[" + std::to_string(::getpid()) + "]: ";
    ASSERT_TRUE(log_.wait_ending(ident + "%d%sX"));
    EXPECT_EQ(log_.ending(ident + "%d%sX").front().rfind("<9>", 0), 0u) << "user facility, alert priority";
    // The acknowledgement takes the counter's value, then the counter moves.
    EXPECT_TRUE(wait_log(sim_, "rx dev=15 cmd=0x8095 seq=7 svc=13 len=16"));
    EXPECT_EQ(from_bmc_seq, 8);
    Bytes p = pdu(AGENTX_NOTIFY_PDU, 20);
    EXPECT_EQ(bmc_send(bmc_fd, p.data(), 20), 48);
    EXPECT_TRUE(wait_log(sim_, "rx dev=15 cmd=0x0094 seq=9 svc=13 len=48"));
}

// A packet longer than the channel read, or whose lengths do not hold, is
// dropped with one line naming the limit; a Get, GetNext, GetBulk or
// TestSet in it is answered tooBig (reaching the master as any Response),
// and the relay goes on.
TEST_F(Channel, OverLongPacketsAreDroppedAndRequestsAnsweredTooBig)
{
    connect();
    // Session 0, transaction 0, packet 0x2233; res.error 1 (tooBig) on the
    // first binding.
    const Bytes too_big = {1, 18, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x33, 0x22, 0, 0, 8, 0, 0, 0,
                           0, 0, 0, 0, 1, 0, 1, 0};
    struct Case {
        const char *what;
        Bytes pkt;
        const char *line;
        bool answered;
    } cases[] = {
        {"a Get longer than the channel read", packet(5016, 3, 0x0094, 0, cat({le32(0), le32(5000), pdu(5, 5000, 0x61, 0x2233)})),
         "bmc_recv: packet size [5016] beyond the channel read [4096], packet dropped\n", true},
        {"a GetNext whose length passes its packet", packet(76, 4, 0x0094, 0, cat({le32(0), le32(90), pdu(6, 60, 0x62, 0x2233)})),
         "bmc_recv: AgentX length [90] beyond the packet [76], packet dropped\n", true},
        // A SET of 120 bindings: tooBig is a legal answer to a TestSet.
        {"a TestSet longer than the channel read",
         packet(4356, 4, 0x0094, 0, cat({le32(0), le32(4340), pdu(8, 4340, 0x63, 0x2233)})),
         "bmc_recv: packet size [4356] beyond the channel read [4096], packet dropped\n", true},
        {"a Notify longer than the channel read", packet(4200, 5, 0x0094, 0, cat({le32(0), le32(4184), pdu(12, 4184)})),
         "bmc_recv: packet size [4200] beyond the channel read [4096], packet dropped\n", false},
        {"the master's Response", packet(4200, 6, 0x8094, 0, cat({le32(0), le32(4184), pdu(5, 4184)})),
         "bmc_recv: packet size [4200] beyond the channel read [4096], packet dropped\n", false},
    };
    int answers = 0;
    for (const Case &c : cases) {
        log_.clear();
        inject(c.pkt);
        ASSERT_TRUE(readable()) << c.what;
        EXPECT_EQ(proxy_bmc(bmc_fd, -1), 0) << c.what << ": nothing relayed, the connection goes on";
        EXPECT_TRUE(log_.wait_ending(c.line)) << c.what;
        EXPECT_EQ(log_.ending(c.line).front().rfind("<11>", 0), 0u) << c.what;
        if (c.answered) {
            ++answers;
            EXPECT_TRUE(wait_log(sim_, "rx dev=15 cmd=0x8094 seq=" + std::to_string(answers) + " svc=13 len=48"))
                << c.what;
            EXPECT_EQ(read_bytes(master_.conn(), too_big.size()), too_big) << c.what;
        }
    }
    pause_ms(50);
    EXPECT_EQ(log_matching(sim_, "rx dev=15 cmd=0x8094").size(), 3u) << "no answer but to the requests";
}

// A payload goes to the client as exactly one PDU: one whose header (in
// the byte order its flags give) claims more or less than the packet's
// AgentX length is dropped with one line naming both lengths and answered
// nothing, and the next packet is relayed whole.
TEST_F(Channel, PayloadsThatAreNotOnePduAreDropped)
{
    connect();
    int client[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, client), 0);
    Bytes more = pdu(5, 40, 0x61);
    more[16] = 60;  // 20 + 60 bytes claimed
    // A PDU of 24 bytes and one of 20 joined in one packet.
    Bytes joined = cat({pdu(5, 24, 0x62), pdu(12, 20, 0x63)});
    // Its length 20 in host order, read in network order as 0x14000000.
    Bytes order = pdu(5, 40, 0x64);
    order[2] = 0x10;
    struct Case {
        const char *what;
        Bytes payload;
        const char *line;
    } cases[] = {
        {"a header claiming more", more, "bmc_recv: PDU length [80] unlike the AgentX length [40], packet dropped\n"},
        {"a header claiming less", joined,
         "bmc_recv: PDU length [24] unlike the AgentX length [44], packet dropped\n"},
        {"a length in the other byte order", order,
         "bmc_recv: PDU length [335544340] unlike the AgentX length [40], packet dropped\n"},
        {"less than a header", Bytes(19, 0x65), "bmc_recv: AgentX length [19] below the PDU header [20], packet dropped\n"},
    };
    // A Get in network byte order whose header tells its length.
    Bytes next = pdu(5, 40, 0x66);
    next[2] = 0x10;
    next[16] = next[17] = next[18] = 0;
    next[19] = 20;
    uint16_t seq = 0;
    for (const Case &c : cases) {
        log_.clear();
        auto len = static_cast<uint32_t>(c.payload.size());
        inject(packet(static_cast<uint16_t>(16 + len), ++seq, 0x0094, 0, cat({le32(0), le32(len), c.payload})));
        ASSERT_TRUE(readable()) << c.what;
        EXPECT_EQ(proxy_bmc(bmc_fd, client[0]), 0) << c.what << ": nothing relayed, the connection goes on";
        ASSERT_TRUE(log_.wait_ending(c.line)) << c.what;
        EXPECT_EQ(log_.ending(c.line).front().rfind("<11>", 0), 0u) << c.what;
        inject(packet(56, ++seq, 0x0094, 0, cat({le32(0), le32(40), next})));
        ASSERT_TRUE(readable()) << c.what;
        EXPECT_EQ(proxy_bmc(bmc_fd, client[0]), 1) << c.what;
        EXPECT_EQ(read_bytes(client[1], next.size() + 1, 200), next) << c.what << ": the next PDU and nothing else";
        EXPECT_EQ(log_.ending("packet dropped\n").size(), 1u) << c.what;
    }
    pause_ms(50);
    for (const char *sent : {"rx dev=15 cmd=0x0094", "rx dev=15 cmd=0x8094"})
        EXPECT_TRUE(log_matching(sim_, sent).empty()) << "nothing answered";
    ::close(client[0]);
    ::close(client[1]);
}

TEST_F(Channel, HelloReplies)
{
    bmc_init();
    ASSERT_GE(bmc_fd, 0);
    struct Case {
        const char *mode;
        int rc;
        const char *error;  // the error line logged, or none
    } cases[] = {
        {"ok", 0, nullptr},
        {"errcode 9", 0, nullptr},  // sequence 0 is the answer, whatever its error
        {"seq5", 0, nullptr},       // three replies passed over: accepted
        {"silent", -1, "Failed: Timed out waiting for SNMP_HELLO response\n"},
    };
    for (const Case &c : cases) {
        ASSERT_EQ(sim_.ctl(std::string("agentx hello ") + c.mode), "ok");
        log_.clear();
        EXPECT_EQ(do_hello_fwd(bmc_fd), c.rc) << c.mode;
        if (c.error != nullptr) {
            EXPECT_EQ(log_.ending(c.error).size(), 1u) << c.mode;
        }
        // Replies of a mode that sends more than is waited for go first.
        pause_ms(20);
        uint8_t drain[16];
        while (qvlumo_read(bmc_fd, drain, sizeof drain) > 0) {
        }
    }
    EXPECT_EQ(log_matching(sim_, "rx dev=15 cmd=0x0093 seq=0 svc=13 len=12").size(), 4u);

    // A reply with another sequence number fails only with an error code.
    ASSERT_EQ(sim_.ctl("agentx hello silent"), "ok");
    inject(packet(12, 4, 0x8093, 0, le32(9)));
    log_.clear();
    EXPECT_EQ(do_hello_fwd(bmc_fd), -1);
    EXPECT_EQ(log_.ending("Failed: read()<errcode error=9\n").size(), 1u);
}

TEST_F(Channel, Goodbyes)
{
    connect();
    // An answer with an error code fails the goodbye.
    inject(packet(12, 0, 0x8093, 0, le32(4)));
    ASSERT_TRUE(readable());
    EXPECT_EQ(go_bye_fwd(bmc_fd), -1);
    EXPECT_TRUE(log_.wait_ending("Failed: read() returned err=4\n"));
    EXPECT_TRUE(wait_log(sim_, "agentx dev=15 goodbye svc=13"));
    pause_ms(20);
    uint8_t drain[16];
    while (qvlumo_read(bmc_fd, drain, sizeof drain) > 0) {
    }
    EXPECT_EQ(go_bye_fwd(bmc_fd), 0);

    // The processor resets: the write fails as ENODEV, which costs the
    // 90 s (0.9 s here) the processor is given to come back.
    ASSERT_EQ(sim_.ctl("reset 5"), "ok");
    EXPECT_TRUE(wait_log(sim_, "reset"));
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(go_bye_fwd(bmc_fd), -1);
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(850));
    EXPECT_TRUE(log_.wait_ending("Failed: Writing SNMP_HELLO_BYE send=-1 errno =19\n"));
    EXPECT_TRUE(log_.wait_ending("Detected Lumo Reset.\n"));
}

TEST_F(Channel, DebugSwitchAndDumps)
{
    // Absent: debug lines cost nothing and say nothing.
    init_debug_mode();
    EXPECT_EQ(debug_mode, 0);
    debuglog("quiet\n");
    brovalog(LOG_INFO, "loud\n");
    EXPECT_TRUE(log_.wait_ending("brovad[" + std::to_string(::getpid()) + "]: loud\n"));
    EXPECT_TRUE(log_.ending("quiet\n").empty());

    // A link to a file of ours does not count.
    host_.write("/tmp/real.text", "");
    ASSERT_EQ(::symlink(host_.at("/tmp/real.text").c_str(), host_.at("/tmp/brovad.text").c_str()), 0);
    init_debug_mode();
    EXPECT_EQ(debug_mode, 0);
    ::unlink(host_.at("/tmp/brovad.text").c_str());

    host_.write("/tmp/brovad.text", "");
    if (::geteuid() == 0) {
        ASSERT_EQ(::chown(host_.at("/tmp/brovad.text").c_str(), 65534, 65534), 0);
        init_debug_mode();
        EXPECT_EQ(debug_mode, 0) << "owned by another user";
        ASSERT_EQ(::chown(host_.at("/tmp/brovad.text").c_str(), 0, 0), 0);
    }
    init_debug_mode();
    EXPECT_EQ(debug_mode, 1);
    EXPECT_EQ(debug_tnif, 1);
    EXPECT_EQ(debug_agentx, 1);

    log_.clear();
    Bytes b(20);
    for (std::size_t i = 0; i < b.size(); ++i)
        b[i] = static_cast<uint8_t>(i);
    dump_raw(b.data(), b.size());
    std::vector<std::string> want = {
        "dump_raw(): size of buf is [20], count1 [16], count2 [4]\n",
        "00 01 02 03  04 05 06 07  08 09 0a 0b  0c 0d 0e 0f\n",
        "10 11 12 13 \n",
    };
    ASSERT_TRUE(log_.wait_ending(want.back()));
    std::vector<std::string> got;
    for (const std::string &l : log_.lines())
        got.push_back(l.substr(l.find("]: ") + 3));
    EXPECT_EQ(got, want);

    // The identity of the reverse mode, and a long message cut to 511
    // characters.
    reverse_mode = 1;
    brovalog(LOG_ERR, "%s", std::string(600, 'x').c_str());
    ASSERT_TRUE(log_.wait_ending(std::string(511, 'x')));
    std::string l = log_.ending(std::string(511, 'x')).front();
    EXPECT_NE(l.find(" brovad_rev[" + std::to_string(::getpid()) + "]: " + std::string(511, 'x')), std::string::npos);
    EXPECT_EQ(l.find(std::string(512, 'x')), std::string::npos);
}

}  // namespace
