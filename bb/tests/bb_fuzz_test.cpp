// Bounded fuzzing of what the feeder takes from outside: the processor's
// replies (random, cut and mutated) and the collector's usage sample.
#include "bb_test_util.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace {

// A client whose channel was closed mid-call finds no device here and
// pauses 30 seconds of clock time before each further try: let those pass
// at once.
const int kFastClock = ::setenv("KESTA_TIME_SCALE", "10000", 1);

// The client's channel as one end of a socket pair; the test is the
// processor at the other end and queues the replies before each request.
class Peer {
public:
    Peer() { reopen(); }
    ~Peer()
    {
        if (peer_ >= 0)
            ::close(peer_);
        if (bb_fd != -1)
            close_bb(0);
    }
    Peer(const Peer &) = delete;
    Peer &operator=(const Peer &) = delete;

    // A fresh pair whenever the client closed its end.
    void reopen()
    {
        // Keeps the pair while both ends are open, so a call before each request does nothing
        // until the client has closed bb_fd.
        if (bb_fd != -1 && peer_ >= 0)
            return;
        if (bb_fd != -1)
            close_bb(0);
        if (peer_ >= 0)
            ::close(peer_);
        int sv[2];
        // Sequenced packets keep message boundaries, so a reply cut to 5 bytes arrives as 5 bytes
        // and cannot run into the next one. A failed ASSERT returns from the function, which works
        // in this void method but would not in the constructor.
        ASSERT_EQ(::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, sv), 0);
        bb_fd = sv[0];
        peer_ = sv[1];
    }
    // Must run before the client call it answers, since one thread plays both sides and the reply
    // has to be waiting. MSG_DONTWAIT drops a reply that does not fit instead of blocking, and
    // MSG_NOSIGNAL keeps a closed client end from raising SIGPIPE.
    void queue(const std::vector<uint8_t> &reply)
    {
        (void)!::send(peer_, reply.data(), reply.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
    }
    void drain()
    {
        uint8_t buf[4096];
        while (::recv(peer_, buf, sizeof buf, MSG_DONTWAIT) > 0) {
        }
    }
    // Drops the peer so the next request starts on a new pair.
    void restart()
    {
        ::close(peer_);
        // With -1 here reopen() can neither return early nor close the same descriptor number
        // twice.
        peer_ = -1;
        if (bb_fd != -1)
            close_bb(0);
        reopen();
    }

private:
    int peer_ = -1;
};

// The reply code sits at byte 8 and the result word at byte 12; everything after them stays zero.
// rcode_of() reads the code back from the same offset.
std::vector<uint8_t> valid_reply(int32_t rcode, int32_t word)
{
    std::vector<uint8_t> r(BB_PACKET_SIZE, 0);
    pkt_hdr h{static_cast<uint16_t>(BB_PACKET_SIZE), 1, 0x8000, BB_SERVICE};
    std::memcpy(r.data(), &h, sizeof h);
    std::memcpy(r.data() + 8, &rcode, 4);
    std::memcpy(r.data() + 12, &word, 4);
    return r;
}

// Picks 0, 1 and 2 each take one case in ten; the other seven start from a successful reply with a
// word below 0x400 and overwrite up to eight bytes.
std::vector<uint8_t> mutated(std::mt19937 &rng)
{
    std::uniform_int_distribution<int> pick(0, 9);
    std::vector<uint8_t> r;
    switch (pick(rng)) {
    case 0: {  // random bytes of a random length
        std::uniform_int_distribution<int> len(0, 4096);
        r.resize(static_cast<std::size_t>(len(rng)));
        for (auto &b : r)
            b = static_cast<uint8_t>(rng());
        return r;
    }
    case 1:  // absurd reply codes and words
        return valid_reply(static_cast<int32_t>(rng()), static_cast<int32_t>(rng()));
    case 2:
        // Code 5 reports an invalid handle, the answer that leads the session layer to register
        // again; random 32-bit codes would hardly ever hit it.
        return valid_reply(5, 0);
    default:
        break;
    }
    r = valid_reply(0, static_cast<int32_t>(rng() % 0x400));
    std::uniform_int_distribution<int> flips(0, 8);
    for (int i = flips(rng); i > 0; --i)
        r[rng() % 64] = static_cast<uint8_t>(rng());
    if (rng() % 3 == 0)
        r.resize(rng() % (r.size() + 1));  // cut anywhere
    return r;
}

// Gives 0 for a reply too short to hold a code, so callers must check the length before taking 0
// as success.
int32_t rcode_of(const std::vector<uint8_t> &r)
{
    int32_t v = 0;
    if (r.size() >= 12)
        std::memcpy(&v, r.data() + 8, 4);
    return v;
}

TEST(BbFuzz, ClientOperationsSurviveAnyReply)
{
    kesta::testing::FixtureHost h("");
    bbtest::fresh_session();
    Peer p;
    std::mt19937 rng(20240517);
    for (int i = 0; i < 4000; ++i) {
        p.reopen();
        std::vector<uint8_t> reply = mutated(rng);
        p.queue(reply);
        int out = -7;
        int rc = 0;
        std::size_t need = BB_REPLY_MIN;
        switch (i % 7) {
        case 0:
            rc = bb_register("KESTA", 33, 0, 962, &out);
            need = BB_REPLY_WORD_MIN;
            break;
        case 1:
            rc = bb_status(256, &out);
            need = BB_REPLY_WORD_MIN;
            break;
        case 2:
            rc = bb_supported(&out);
            need = BB_REPLY_WORD_MIN;
            break;
        case 3:
            rc = bb_disabled(256, &out);
            need = BB_REPLY_INFO_MIN;
            break;
        case 4:
            rc = bb_code_set(256, 11);
            break;
        case 5:
            rc = bb_log(256, "abc", 3);
            break;
        case 6:
            // The class call returns the reply code itself as its result, so it has its own check
            // and skips the ones below.
            rc = bb_class_allocate("KESTA");
            if (reply.size() < BB_REPLY_MIN)
                EXPECT_EQ(rc, -1);
            else
                EXPECT_EQ(rc, rcode_of(reply));
            p.drain();
            continue;
        }
        if (reply.size() < need) {
            EXPECT_EQ(rc, -1) << i;
            EXPECT_EQ(out, -7) << i;
        } else if (rcode_of(reply) != 0) {
            // An error code comes back unchanged and leaves the channel closed, which is why each
            // round starts with reopen().
            EXPECT_EQ(rc, rcode_of(reply)) << i;
            EXPECT_EQ(bb_fd, -1) << i;
        } else {
            EXPECT_TRUE(rc == 0 || rc == BB_RC_DISABLED) << i;
        }
        p.drain();
    }
}

TEST(BbFuzz, SessionSurvivesAStreamOfBadReplies)
{
    kesta::testing::FixtureHost h("");
    bbtest::fresh_session();
    Peer p;
    std::mt19937 rng(7);
    for (int i = 0; i < 300; ++i) {
        p.restart();
        // The first valid reply puts 33 in the code field, because the class call returns that
        // field as its result; later ones carry code 0 and the word 256 + k, so 257 for k = 1.
        for (int k = 0; k < 120; ++k)
            p.queue(rng() % 4 == 0 ? mutated(rng) : valid_reply(k == 0 ? 33 : 0, 256 + k));
        totalCPUs = static_cast<int>(rng() % 2000);
        BB_KESTA_OsUsageData d{};
        const char *strings[] = {"a", "b", nullptr};
        (void)LogRecord(static_cast<int>(rng() % 22), &d, sizeof d, rng() % 2 ? strings : nullptr);
        if (rng() % 10 == 0)
            _BB_SHUTDOWN();
        p.drain();
    }
    totalCPUs = 0;
    bbtest::fresh_session();
}

TEST(BbFuzz, UsageSampleParserStaysInBounds)
{
    kesta::testing::FixtureHost h("");
    bbtest::fresh_session();
    const std::string base =
        "cartels 6\r\nworlds 11\r\nloadavg1 5\r\nloadavg5 250\r\nloadavg15 150\r\ntotalMBytes 1\r\n"
        "freeMBytes 2\r\nkernelMBytes 3\r\nnonKernelMBytes 4\r\ncosMBytes 0\r\nkrsvdMBytes 5\r\n"
        "kursvdMBytes 6\r\ncpus 2\r\ncpuUsed0 1\r\ncpuUsed1 2\r\ncpus 2\r\ncpuUtil0 3\r\ncpuUtil1 4\r\n"
        "cores 2\r\ncoreUtil0 5\r\ncoreUtil1 6\r\n";
    const char *numbers[] = {"-1", "0", "1024", "1025", "99999999999", "-2147483648", "2147483647", "x"};
    std::mt19937 rng(99);
    for (int i = 0; i < 1500; ++i) {
        std::string s = base;
        for (int k = static_cast<int>(rng() % 6); k > 0; --k) {
            // The + 1 allows the end of the text too, where insert appends and erase removes
            // nothing; one position further would throw.
            std::size_t at = rng() % (s.size() + 1);
            switch (rng() % 4) {
            case 0:
                s.insert(at, numbers[rng() % 8]);
                break;
            case 1:
                s.erase(at, rng() % 20);
                break;
            case 2:
                s.insert(at, std::string(rng() % 3000, static_cast<char>(rng())));
                break;
            default:
                s.insert(at, "\ncpus " + std::string(numbers[rng() % 8]) + "\n");
                break;
            }
        }
        h.write(bbUsage_file, s);
        h.write(BBdone_file, "");
        // A damaged sample is still accepted with 0. What must hold is that both counts stay
        // within 0 to BB_MAX_CPUS, even for a text such as 99999999999 or -1.
        EXPECT_EQ(get_usage_data(), 0);
        EXPECT_GE(totalCPUs, 0);
        EXPECT_LE(totalCPUs, BB_MAX_CPUS);
        EXPECT_GE(totalCores, 0);
        EXPECT_LE(totalCores, BB_MAX_CPUS);
    }
}

}  // namespace
