#include "lumo_agentx.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// An AgentX packet head (size, sequence, command, service, word, length)
// followed by `body` bytes.
Bytes packet(uint16_t pktsz, uint32_t agentx_len, std::size_t body)
{
    Bytes p(16 + body, 0xA5);
    uint16_t head[4] = {pktsz, 3, 0x0094, 0};
    uint32_t words[2] = {0, agentx_len};
    std::memcpy(p.data(), head, 8);
    std::memcpy(p.data() + 8, words, 8);
    return p;
}

TEST(AgentxPayload, NamesTheFirstLimitCrossed)
{
    struct Case {
        Bytes pkt;
        std::size_t read, held, max;
        std::string fault;  // empty: whole
        std::size_t len;
    } cases[] = {
        {packet(56, 40, 40), 56, 56, 1472, "", 40},
        {packet(1488, 1472, 1472), 1488, 1488, 1472, "", 1472},
        {packet(60, 40, 44), 60, 60, 1472, "", 40},  // padding after the PDU
        // A request as long as the processor sends it, read by a transport
        // whose payloads end at 1472.
        {packet(2212, 2196, 1472), 2212, 1488, 1472, "AgentX length [2196] beyond the largest payload [1472]", 0},
        {packet(4096, 4080, 4080), 4096, 4096, 4080, "", 4080},
        {packet(4096, 4081, 4080), 4096, 4096, 4080, "AgentX length [4081] beyond the packet [4096]", 0},
        {packet(5016, 5000, 4080), 4096, 4096, 4080, "packet size [5016] beyond the channel read [4096]", 0},
        {packet(200, 40, 40), 56, 56, 1472, "packet size [200] beyond the bytes read [56]", 0},
        {packet(32, 5000, 16), 32, 32, 1472, "AgentX length [5000] beyond the packet [32]", 0},
        {packet(8, 0, 0), 16, 16, 1472, "packet size [8] below its head [16]", 0},
        {packet(116, 100, 100), 116, 60, 1472, "AgentX length [100] beyond the bytes held [44]", 0},
    };
    for (const Case &c : cases) {
        kesta::AgentxPayload r = kesta::agentx_payload(c.pkt.data(), c.read, c.held, c.max);
        EXPECT_EQ(r.fault, c.fault) << c.read;
        EXPECT_EQ(r.whole, c.fault.empty()) << c.fault;
        EXPECT_EQ(r.len, c.len) << c.fault;
    }
}

TEST(AgentxTooBig, AnswersWithTheRequestsIdsInItsByteOrder)
{
    // A Get with a non-default context, session 0x01020304, transaction 7,
    // packet 0x1234, payload 2176: in host order, then in network order.
    const Bytes little = {1, 5, 0x08, 0, 4, 3, 2, 1, 7, 0, 0, 0, 0x34, 0x12, 0, 0, 0x80, 0x08, 0, 0, 0xEE};
    const Bytes big = {1, 6, 0x18, 0, 1, 2, 3, 4, 0, 0, 0, 7, 0, 0, 0x12, 0x34, 0, 0, 0x08, 0x80};
    kesta::AgentxErrorResponse r;
    ASSERT_TRUE(kesta::agentx_toobig_response(little.data(), little.size(), r));
    EXPECT_EQ(Bytes(r.begin(), r.end()), (Bytes{1, 18, 0, 0, 4, 3, 2, 1, 7, 0, 0, 0, 0x34, 0x12, 0, 0, 8, 0, 0, 0,
                                                0, 0, 0, 0, 1, 0, 1, 0}));
    ASSERT_TRUE(kesta::agentx_toobig_response(big.data(), big.size(), r));
    EXPECT_EQ(Bytes(r.begin(), r.end()), (Bytes{1, 18, 0x10, 0, 1, 2, 3, 4, 0, 0, 0, 7, 0, 0, 0x12, 0x34, 0, 0, 0, 8,
                                                0, 0, 0, 0, 0, 1, 0, 1}));
    EXPECT_FALSE(kesta::agentx_toobig_response(big.data(), 19, r));

    // Get, GetNext, GetBulk and TestSet are answered; no other PDU is (the
    // set phases after a TestSet carry no bindings, and a Response or a
    // Notify is not the agent's to answer).
    for (uint8_t type = 0; type <= 20; ++type) {
        Bytes pdu = big;
        pdu[1] = type;
        bool want = type == 5 || type == 6 || type == 7 || type == 8;
        EXPECT_EQ(kesta::agentx_answers_toobig(pdu.data(), pdu.size()), want) << int(type);
        EXPECT_FALSE(kesta::agentx_answers_toobig(pdu.data(), 19)) << int(type);
    }
}

}  // namespace
