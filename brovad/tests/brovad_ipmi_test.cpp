/*
 * Runs the flag calls and the raw IPMI exchange beneath them against the simulated processor,
 * checking both what they return and what the processor's log says arrived. A test first sets the
 * simulator's behaviour with ctl commands, then calls either getRevModeConfig and
 * setRevModeConfig, which open and close a device themselves, or openMP, OsKcsExecCmd_TNIF and
 * closeMP in that order. Log lines pile up within a test, so checks count matches or compare with
 * a count taken beforehand. A final "ok held" shows that no device stayed open.
 */
#include "brovad_ipmi.h"

#include "brovad_test_support.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

using namespace brovad_test;
using kesta::testing::FixtureHost;
using kesta::testing::MpsimProcess;

// The flag read's 1 s pauses take 10 ms here.
const bool kScaled = (::setenv("KESTA_TIME_SCALE", "100", 1), true);

class Ipmi : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(kScaled);
        // The counter belongs to the process, not to a device, so without this reset the expected
        // " seq=1 " would depend on which tests ran before.
        msg_seqno = 0;
    }

    // The NVRAM lines of the processor's log ("nvram read ..." and so on).
    std::vector<std::string> nvram_log() const { return log_matching(sim_, "nvram "); }

    // Members are destroyed in reverse order, so the simulator goes before the host fixture.
    FixtureHost host_{""};
    MpsimProcess sim_;
};

TEST_F(Ipmi, SequenceNumbersRunFromOneTo64)
{
    int fd = openMP();
    ASSERT_GE(fd, 0);
    EXPECT_TRUE(wait_status(sim_, "ok held 0")) << "the lowest free device";
    uint8_t data[1] = {0};
    // One request more than the range holds: the 64th carries seq 64 and the 65th starts again at
    // 1, so 0 is skipped.
    for (int i = 1; i <= 65; ++i) {
        uint8_t cc = 0;
        // Preset to a value no reply here has, so that the 0 checked below must have been written
        // by the call.
        uint16_t len = 0xFFFF;
        uint8_t resp[8] = {};
        // Get Device ID (NetFn 6, command 1): not served, answered 0xC1.
        KCS_REQPKT req{6, 1, data, 0, resp, sizeof resp, &len, &cc};
        // A return of 0 means only that a matching reply came back; the processor's refusal is
        // reported separately, in cc.
        ASSERT_EQ(OsKcsExecCmd_TNIF(fd, &req), 0) << i;
        EXPECT_EQ(cc, 0xC1);
        EXPECT_EQ(len, 0);
    }
    std::vector<std::string> reqs = log_matching(sim_, "ipmi dev=0 seq=");
    ASSERT_EQ(reqs.size(), 65u);
    // Index 63 is the 64th request. With no data len is 10, so the len of a request is 10 plus its
    // data bytes.
    EXPECT_NE(reqs[63].find(" seq=64 netfn=0x06 lun=0 cmd=0x01 len=10 data="), std::string::npos) << reqs[63];
    EXPECT_NE(reqs[64].find(" seq=1 netfn=0x06 lun=0 cmd=0x01 len=10 data="), std::string::npos) << reqs[64];
    closeMP(fd);
    closeMP(-1);
}

TEST_F(Ipmi, FlagRequestsOnTheWire)
{
    // Starting from 00 makes the 1 read back proof that the write arrived.
    ASSERT_EQ(sim_.ctl("ipmi set RXHVM6 00"), "ok");
    ASSERT_EQ(setRevModeConfig(1), 0);
    EXPECT_EQ(getRevModeConfig(), 1);
    std::vector<std::string> reqs = log_matching(sim_, "ipmi dev=");
    ASSERT_EQ(reqs.size(), 2u);
    // Write: subtype 5, size 1, "RXHVM6", 0, the value; 21 bytes in all.
    EXPECT_NE(reqs[0].find(" seq=1 netfn=0x36 lun=0 cmd=0x02 len=21 data=050100525848564d360001"), std::string::npos)
        << reqs[0];
    // Read: subtype 4, size 1, "RXHVM6", 0; 20 bytes. Each operation opens
    // a device of its own; the sequence runs on in the process.
    EXPECT_NE(reqs[1].find(" seq=2 netfn=0x36 lun=0 cmd=0x02 len=20 data=040100525848564d3600"), std::string::npos)
        << reqs[1];
    // Of the two requests only the write is 21 bytes long (10 + 11 of data), so exactly one packet
    // may match.
    EXPECT_EQ(log_matching(sim_, "cmd=0x0000 seq=1 svc=1 len=21").size(), 1u);
    EXPECT_EQ(sim_.ctl("ipmi get RXHVM6"), "ok 01");
    EXPECT_TRUE(wait_status(sim_, "ok held")) << "devices closed";
}

// A status inside the reply's data ends the read at once, while a bad completion code or a
// mismatched reply is retried. Failure also reads as 0, so the request count is what tells these
// cases apart.
TEST_F(Ipmi, FlagRead)
{
    struct Case {
        const char *setup;  // control commands, ';' between them
        int flag;
        std::size_t reads;  // read requests sent
        std::vector<std::string> writes;
    } cases[] = {
        {"ipmi set RXHVM6 01", 1, 1, {}},
        {"ipmi set RXHVM6 00", 0, 1, {}},
        {"ipmi set RXHVM6 07", 7, 1, {}},
        // 0x88: the flag is cleared, once, and reads 0.
        {"ipmi set RXHVM6 01;ipmi read-status 0x88", 0, 1, {"nvram write RXHVM6 value=00 stored"}},
        {"ipmi set RXHVM6 01;ipmi read-status 0x81", 0, 1, {}},
        // A value of two bytes does not fit the flag.
        {"ipmi set RXHVM6 0101", 0, 1, {}},
        // Not answered as asked: three attempts, then 0.
        {"ipmi set RXHVM6 01;ipmi cc 0xd5", 0, 3, {}},
        {"ipmi set RXHVM6 01;ipmi reply wrong-seq", 0, 3, {}},
        {"ipmi set RXHVM6 01;ipmi reply wrong-netfn", 0, 3, {}},
        {"ipmi set RXHVM6 01;ipmi reply wrong-cmd", 0, 3, {}},
    };
    for (const Case &c : cases) {
        // The defaults go first and the case's own commands last, so nothing set by an earlier
        // case carries over and the case's settings win.
        std::string setup = std::string("ipmi reply ok;ipmi cc 0;ipmi read-status 0;") + c.setup;
        // Cuts the string at each ';'. The last piece has none, so q becomes the size and p = q +
        // 1 ends the loop.
        for (std::size_t p = 0, q; p < setup.size(); p = q + 1) {
            q = setup.find(';', p);
            if (q == std::string::npos)
                q = setup.size();
            ASSERT_EQ(sim_.ctl(setup.substr(p, q - p)), "ok") << c.setup;
        }
        std::size_t reads = log_matching(sim_, "data=040100525848564d3600").size();
        std::size_t nvram = nvram_log().size();
        EXPECT_EQ(getRevModeConfig(), c.flag) << c.setup;
        EXPECT_EQ(log_matching(sim_, "data=040100525848564d3600").size() - reads, c.reads) << c.setup;
        std::vector<std::string> writes;
        std::vector<std::string> now = nvram_log();
        // Only lines added by this case are looked at, and the reads among them are passed over.
        for (std::size_t i = nvram; i < now.size(); ++i)
            if (now[i].rfind("nvram write", 0) == 0)
                writes.push_back(now[i]);
        EXPECT_EQ(writes, c.writes) << c.setup;
        EXPECT_TRUE(wait_status(sim_, "ok held")) << c.setup;
    }
}

TEST_F(Ipmi, FlagWrite)
{
    struct Case {
        const char *setup;
        int rc;
        const char *stored;  // the variable afterwards
    } cases[] = {
        {"ipmi reply ok", 0, "ok 01"},
        {"ipmi write-status 0x81", 1, "ok 00"},
        {"ipmi cc 0xc0", 1, "ok 01"},  // stored, but not said to be
        {"ipmi reply wrong-netfn", 1, "ok 01"},
        {"ipmi reply wrong-cmd", 1, "ok 01"},
        {"ipmi reply silent", 1, "ok 00"},  // not taken at all
    };
    for (const Case &c : cases) {
        // Back to 00 before each case, so that "ok 01" afterwards can only come from this case's
        // write.
        for (const char *reset : {"ipmi reply ok", "ipmi cc 0", "ipmi write-status 0", "ipmi set RXHVM6 00"})
            ASSERT_EQ(sim_.ctl(reset), "ok");
        ASSERT_EQ(sim_.ctl(c.setup), "ok");
        EXPECT_EQ(setRevModeConfig(1), c.rc) << c.setup;
        EXPECT_EQ(sim_.ctl("ipmi get RXHVM6"), c.stored) << c.setup;
        EXPECT_TRUE(wait_status(sim_, "ok held")) << c.setup;
    }
    // The write of a silent processor was sent once and waited for twice,
    // not sent again.
    EXPECT_EQ(log_matching(sim_, "data=050100525848564d360001").size(), std::size(cases));
}

TEST_F(Ipmi, AllDevicesHeld)
{
    ASSERT_EQ(sim_.ctl("ipmi set RXHVM6 01"), "ok");
    std::vector<int> held;
    // Takes every device number, leaving openMP none to find.
    for (int n = 0; n < kesta::kChannelDeviceCount; ++n)
        held.push_back(kesta::channel_open(n));
    EXPECT_TRUE(wait_status(sim_, "ok held 0 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15"));
    EXPECT_EQ(openMP(), -1);
    // The stored flag is 01, so this 0 is the failure value and not something read.
    EXPECT_EQ(getRevModeConfig(), 0);
    EXPECT_EQ(setRevModeConfig(0), 1);
    EXPECT_TRUE(log_matching(sim_, "ipmi dev=").empty());
    for (int fd : held)
        closeMP(fd);
}

TEST_F(Ipmi, ReplyDataOnlyAsFarAsTheReplyHoldsIt)
{
    ASSERT_EQ(sim_.ctl("ipmi set RXHVM6 01"), "ok");
    ASSERT_EQ(sim_.ctl("ipmi truncate 2"), "ok");
    int fd = openMP();
    ASSERT_GE(fd, 0);
    const uint8_t request[] = {4, 1, 0, 'R', 'X', 'H', 'V', 'M', '6', 0};
    uint8_t resp[10];
    // The filler marks bytes the call leaves alone: with the reply cut to 2, only resp[0] and
    // resp[1] may change.
    std::memset(resp, 0xEE, sizeof resp);
    uint16_t len = 0;
    uint8_t cc = 0xFF;
    KCS_REQPKT req{0x36, 2, request, sizeof request, resp, sizeof resp, &len, &cc};
    ASSERT_EQ(OsKcsExecCmd_TNIF(fd, &req), 0);
    EXPECT_EQ(cc, 0);
    EXPECT_EQ(len, 2);
    const uint8_t want[10] = {4, 0, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE};
    EXPECT_EQ(std::memcmp(resp, want, sizeof want), 0);

    // The whole answer: subtype, status, size 1, the value.
    ASSERT_EQ(sim_.ctl("ipmi truncate off"), "ok");
    std::memset(resp, 0xEE, sizeof resp);
    ASSERT_EQ(OsKcsExecCmd_TNIF(fd, &req), 0);
    // The size takes two bytes, low byte first, so the answer is 1 + 1 + 2 + 1 = 5 bytes.
    EXPECT_EQ(len, 5);
    const uint8_t whole[10] = {4, 0, 1, 0, 1, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE};
    EXPECT_EQ(std::memcmp(resp, whole, sizeof whole), 0);
    closeMP(fd);
}

}  // namespace
