// Bounded fuzzing of the Notify walk (fixed seed, fixed number of rounds):
// well-formed PDUs with their lengths, counts and types mutated, names of
// up to 255 sub-identifiers, unknown types, PDUs cut anywhere, and random
// bytes, each walked from an exactly sized copy so that a read past what was
// received shows under AddressSanitizer. The walk must end, and must never
// relay more bindings than it walked.
#include "brovad_notify.h"
#include "brovad_channel.h"
#include "brovad_trap.h"

#include "fixture_host.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <vector>

namespace {

using namespace brovad_test;

Bytes random_binding(std::mt19937 &rng)
{
    static const uint16_t types[] = {2, 4, 5, 6, 64, 65, 66, 67, 68, 70, 128, 129, 130, 3, 99, 0xFFFF};
    uint16_t type = types[rng() % (sizeof types / sizeof types[0])];
    std::size_t subids = rng() % 8 == 0 ? 255 : rng() % 12;
    Bytes name = oid(static_cast<uint8_t>(rng() % 3 == 0 ? 0 : rng() % 256),
                     std::vector<uint32_t>(subids, static_cast<uint32_t>(rng())));
    Bytes value;
    switch (type) {
    case 4:
    case 64:
    case 68: {
        Bytes v(rng() % 40, static_cast<uint8_t>(rng()));
        value = octets(v);
        break;
    }
    case 6:
        value = oid(static_cast<uint8_t>(rng() % 256), std::vector<uint32_t>(rng() % 300, 7));
        break;
    case 70:
        value = Bytes(8, 1);
        break;
    default:
        value = u32(static_cast<uint32_t>(rng()));
        break;
    }
    return vb(type, name, value);
}

void mutate(std::mt19937 &rng, Bytes &p)
{
    switch (rng() % 5) {
    case 0:  // a byte anywhere
        if (!p.empty())
            p[rng() % p.size()] = static_cast<uint8_t>(rng());
        break;
    case 1: {  // the payload length
        uint32_t v = rng() % 2 ? static_cast<uint32_t>(rng()) : static_cast<uint32_t>(rng() % 9000);
        if (p.size() >= 20)
            std::memcpy(p.data() + 16, &v, 4);
        break;
    }
    case 2:  // cut
        p.resize(rng() % (p.size() + 1));
        break;
    case 3:  // a count or octet length inside
        if (p.size() > 24)
            p[20 + rng() % (p.size() - 20)] = static_cast<uint8_t>(0xF0 | rng());
        break;
    default:
        break;
    }
}

TEST(NotifyWalkFuzz, EndsAndStaysWithinWhatWasReceived)
{
    kesta::testing::FixtureHost host("");  // no log socket: log lines go nowhere
    debug_mode = 0;
    std::mt19937 rng(20261227);
    for (int round = 0; round < 6000; ++round) {
        Bytes p;
        if (round % 10 == 9) {
            p.resize(rng() % 600);
            for (uint8_t &b : p)
                b = static_cast<uint8_t>(rng());
        } else {
            std::vector<Bytes> bindings;
            for (std::size_t n = rng() % 8; n > 0; --n)
                bindings.push_back(random_binding(rng));
            p = notify(bindings);
            for (int m = static_cast<int>(rng() % 3); m > 0; --m)
                mutate(rng, p);
        }
        // An exact copy on the heap: one byte past it is caught.
        std::unique_ptr<uint8_t[]> exact(new uint8_t[p.size()]);
        if (!p.empty())
            std::memcpy(exact.get(), p.data(), p.size());
        NotifyTrap t;
        int walked = walk_notify(exact.get(), p.size(), t);
        ASSERT_GE(walked, 0) << round;
        ASSERT_LE(t.vbs.size(), static_cast<std::size_t>(walked)) << round;
        ASSERT_LE(t.trap_oid.size(), 255u) << round;
    }
}

}  // namespace
