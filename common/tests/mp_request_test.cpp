#include "mp_request.h"

#include "fixture_host.h"
#include "mpsim_process.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <unistd.h>
#include <vector>

namespace {

using kesta::testing::FixtureHost;
using kesta::testing::MpsimProcess;

TEST(MpRequest, OpenTakesFirstFreeDevice)
{
    FixtureHost host("");
    MpsimProcess sim;
    int held0 = kesta::channel_open(0);
    int held1 = kesta::channel_open(1);
    ASSERT_GE(held0, 0);
    ASSERT_GE(held1, 0);
    // Give the simulator a moment to take both clients.
    for (int i = 0; i < 200 && sim.ctl("status") != "ok held 0 1"; ++i)
        ::usleep(5000);
    int fd = openMP();
    ASSERT_GE(fd, 0);
    EXPECT_EQ(sim.ctl("status"), "ok held 0 1 2");
    closeMP(fd);
    closeMP(held0);
    closeMP(held1);
    closeMP(-1);  // harmless
}

TEST(MpRequest, Ipv4AddressIsReadLastOctetFirst)
{
    FixtureHost host("");
    MpsimProcess sim({"--ipv4=172.16.1.10"});
    char addr[16] = "unchanged";
    ASSERT_EQ(get_Lumo_IPv4(addr), 0);
    EXPECT_STREQ(addr, "172.16.1.10");
    EXPECT_EQ(get_Lumo_IPv4(nullptr), 0);
    EXPECT_EQ(sim.ctl("status"), "ok held");  // the device was closed again
}

TEST(MpRequest, Ipv6Settings)
{
    FixtureHost host("");
    MpsimProcess sim;
    struct Case {
        const char *addr;
        unsigned options;
        const char *text;
        int v6, v4;
    } cases[] = {
        {"fe80::210:18ff:fe00:1", 3, "fe80::0210:18ff:fe00:0001", 1, 1},
        {"2001:db8:0:1::1", 1, "2001:0db8:0000:0001::0001", 1, 0},
        {"::", 3, "::", 1, 1},
        {"1::", 3, "0001::", 1, 1},
        {"1:0:2:3:4:5:6:7", 3, "0001::0002:0003:0004:0005:0006:0007", 1, 1},
        {"1:0:0:2:0:0:3:4", 3, "0001::0002:0000:0000:0003:0004", 1, 1},
        {"fe80::1", 2, "", 0, 1},  // IPv6 off: no text
        {"none", 3, "", 1, 1},     // no usable entry
    };
    for (const Case &c : cases) {
        ASSERT_EQ(sim.ctl(std::string("net ipv6 ") + c.addr), "ok");
        ASSERT_EQ(sim.ctl("net ipv6-options " + std::to_string(c.options)), "ok");
        char text[40] = "old";
        int v6 = -1, v4 = -1;
        ASSERT_EQ(get_Lumo_IPv6(text, &v6, &v4), 0) << c.addr;
        EXPECT_STREQ(text, c.text) << c.addr;
        EXPECT_EQ(v6, c.v6) << c.addr;
        EXPECT_EQ(v4, c.v4) << c.addr;
    }
    EXPECT_EQ(get_Lumo_IPv6(nullptr, nullptr, nullptr), 0);
}

TEST(MpRequest, Ipv6ErrorCodeLeavesOutputsAlone)
{
    FixtureHost host("");
    MpsimProcess sim({"--ipv6-errcode=5"});
    char text[40] = "old";
    int v6 = 7, v4 = 8;
    EXPECT_EQ(get_Lumo_IPv6(text, &v6, &v4), 0);
    EXPECT_STREQ(text, "old");
    EXPECT_EQ(v6, 7);
    EXPECT_EQ(v4, 8);
}

TEST(MpRequest, Failures)
{
    FixtureHost host("");
    char text[40] = "old";
    {
        // No processor at all: no device opens.
        EXPECT_EQ(get_Lumo_IPv4(text), 1);
        EXPECT_EQ(get_Lumo_IPv6(text, nullptr, nullptr), 1);
    }
    MpsimProcess sim({"--netsettings-silent=1"});
    // A processor that does not answer: the read finds nothing pending.
    EXPECT_EQ(get_Lumo_IPv4(text), -1);
    EXPECT_EQ(get_Lumo_IPv6(text, nullptr, nullptr), -1);
    EXPECT_STREQ(text, "old");
    EXPECT_EQ(sim.ctl("status"), "ok held");  // closed on the failure path too

    int fd = openMP();
    ASSERT_GE(fd, 0);
    unsigned char out[16];
    pkt_hdr req{};
    EXPECT_EQ(getResponse(fd, 0x32, nullptr, 8, out, sizeof out, nullptr), -1);
    EXPECT_EQ(getResponse(fd, 0x32, &req, 4, out, sizeof out, nullptr), -1);
    EXPECT_EQ(getResponse(fd, 0x32, &req, 8, out, 4097, nullptr), -1);
    closeMP(fd);
    EXPECT_EQ(getResponse(-1, 0x32, &req, 8, out, sizeof out, nullptr), -1);
}

TEST(MpRequest, RequestHeaderAndRawCommand)
{
    FixtureHost host("");
    MpsimProcess sim;
    int fd = openMP();
    ASSERT_GE(fd, 0);
    pkt_hdr req{0x1111, 0x2222, 0x3333, 0x4444};
    pkt_8032 reply{};
    int len = 0;
    ASSERT_EQ(getResponse(fd, MP_CMD_IPV4_SETTINGS, &req, sizeof req, &reply, sizeof reply, &len), 0);
    EXPECT_EQ(req.pktsz, 8);
    EXPECT_EQ(req.seq, 0xDEAD);
    EXPECT_EQ(req.cmd, 0x0032);
    EXPECT_EQ(req.svc, 0);
    EXPECT_EQ(len, static_cast<int>(sizeof reply));
    EXPECT_EQ(reply.hdr.cmd, 0x8032);

    // 0x00FF sends the caller's header as it stands.
    pkt_hdr raw{8, 0x1234, 0x0032, 0};
    ASSERT_EQ(getResponse(fd, MP_CMD_RAW, &raw, sizeof raw, &reply, sizeof reply, &len), 0);
    EXPECT_EQ(raw.seq, 0x1234);
    closeMP(fd);
    bool seen = false;
    for (const std::string &l : sim.log_lines())
        seen = seen || l.find("rx dev=0 cmd=0x0032 seq=4660 ") == 0;
    EXPECT_TRUE(seen);
}

TEST(MpRequest, ReadCopiesOnlyWhatIsAsked)
{
    FixtureHost host("");
    MpsimProcess sim;
    int fd = openMP();
    ASSERT_GE(fd, 0);
    pkt_hdr req{8, 0xDEAD, MP_CMD_IPV4_SETTINGS, 0};
    ASSERT_EQ(kesta::channel_write(fd, &req, sizeof req), 8);
    unsigned char out[12];
    std::memset(out, 0xAA, sizeof out);
    int n = qvlumo_read_wait(fd, out, 8, 1000);
    EXPECT_EQ(n, static_cast<int>(sizeof(pkt_8032)));  // the packet's length
    EXPECT_EQ(out[8], 0xAA);                            // nothing past len
    // Nothing more is pending: the wait ends after its bound, reporting EAGAIN.
    errno = 0;
    EXPECT_EQ(qvlumo_read_wait(fd, out, 8, 20), -1);
    EXPECT_EQ(errno, EAGAIN);
    closeMP(fd);
}

// A reply wait pauses 1 ms first, then ever longer up to 100 ms, and never
// more than its bound in all: against a processor that never answers, the
// health log's 2-second wait reads 27 times, where polling every
// millisecond read 2001 times.
TEST(ReplyBackoff, PausesGrowToTheirCeilingAndAddUpToTheBound)
{
    struct Case {
        int bound_ms;
        std::vector<int> pauses;
    } cases[] = {
        {0, {}},
        {-5, {}},
        {1, {1}},
        {10, {1, 2, 4, 3}},
        {300, {1, 2, 4, 8, 16, 32, 64, 100, 73}},
    };
    for (const Case &c : cases) {
        kesta::ReplyBackoff b(c.bound_ms);
        std::vector<int> got;
        for (int p; (p = b.next()) != 0;)
            got.push_back(p);
        EXPECT_EQ(got, c.pauses) << c.bound_ms;
    }

    kesta::ReplyBackoff health_log(2000);
    int reads = 1, total = 0;
    for (int p; (p = health_log.next()) != 0; ++reads) {
        EXPECT_LE(p, 100);
        total += p;
    }
    EXPECT_EQ(total, 2000);
    EXPECT_EQ(reads, 27);
}

}  // namespace
