// Bounded fuzzing of the receive step: packets of every size up to past the
// read area, with the commands the step knows and others, and with sizes,
// lengths and error codes that agree or lie, come from a socket pair
// standing in for the channel device (fixed seed, fixed number of rounds).
// The step must never write past the 4080-byte payload buffer nor return
// more than the packet carried, with the debug dumps on and off.
#include "brovad_channel.h"

#include "fixture_host.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace {

uint32_t pick_length(std::mt19937 &rng, std::size_t len)
{
    switch (rng() % 4) {
    case 0:
        return static_cast<uint32_t>(len > 16 ? len - 16 : 0);
    case 1:
        return static_cast<uint32_t>(rng() % 5000);
    case 2:
        return 0xFFFFFFFFu - static_cast<uint32_t>(rng() % 4);
    default:
        return static_cast<uint32_t>(rng());
    }
}

TEST(BmcRecvFuzz, NeverPastTheBufferNorThePacket)
{
    kesta::testing::FixtureHost host("");  // no log socket: log lines go nowhere
    int sv[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, sv), 0);
    int dev = sv[0], peer = sv[1];
    const uint16_t kCmds[] = {0x0094, 0x8094, 0x0194, 0x8194, 0x0095, 0x8093, 0x8193, 0x0093, 0x7777};

    std::mt19937 rng(20261226);
    std::vector<uint8_t> pkt;
    for (int round = 0; round < 8000; ++round) {
        debug_mode = debug_tnif = debug_agentx = round % 4 == 0;
        std::size_t len = rng() % 3 == 0 ? rng() % 40 : rng() % 4200;
        pkt.assign(len, 0);
        for (auto &b : pkt)
            b = static_cast<uint8_t>(rng() % 4 == 0 ? rng() : 0);
        pkt_hdr h{};
        h.pktsz = static_cast<uint16_t>(rng() % 3 == 0 ? rng() : len);
        h.seq = static_cast<uint16_t>(rng());
        h.cmd = kCmds[rng() % std::size(kCmds)];
        h.svc = static_cast<uint16_t>(rng() % 2 ? 13 : rng());
        std::memcpy(pkt.data(), &h, std::min(len, sizeof h));
        for (std::size_t off : {std::size_t(8), std::size_t(12)}) {
            uint32_t v = rng() % 2 ? 0 : pick_length(rng, len);
            if (off + 4 <= len)
                std::memcpy(pkt.data() + off, &v, 4);
        }
        if (len > 0)
            ASSERT_EQ(::send(peer, pkt.data(), len, MSG_NOSIGNAL), static_cast<ssize_t>(len));
        else
            ASSERT_EQ(::send(peer, "", 0, MSG_NOSIGNAL), 0);

        // Exactly the payload buffer the step is promised, on the heap.
        std::vector<uint8_t> buf(BROVA_AGENTX_MAX, 0xCC);
        int n = bmc_recv(dev, buf.data());
        std::size_t held = std::min<std::size_t>(len, kesta::kChannelReadSize);
        ASSERT_GE(n, -1) << round;
        ASSERT_LE(n, static_cast<int>(BROVA_AGENTX_MAX)) << round;
        if (n > 0) {
            ASSERT_GT(held, BROVA_AGENTX_HEAD) << round;
            ASSERT_LE(static_cast<std::size_t>(n), held - BROVA_AGENTX_HEAD) << round;
            ASSERT_EQ(std::memcmp(buf.data(), pkt.data() + BROVA_AGENTX_HEAD, static_cast<std::size_t>(n)), 0) << round;
        }
        // What the step wrote back (log acknowledgements) is taken away.
        uint8_t ack[64];
        while (::recv(peer, ack, sizeof ack, MSG_DONTWAIT) > 0) {
        }
    }
    ::close(dev);
    ::close(peer);
}

}  // namespace
