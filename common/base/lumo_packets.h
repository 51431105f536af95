// Channel packets that both the agent's AgentX transport and the proxy
// daemon exchange with the management processor: the HELLO/GOODBYE request
// and its reply, and the processor's log message with its acknowledgement.
#pragma once

#include "kesta_channel.h"

#include <cstddef>
#include <cstdint>

inline constexpr uint16_t LUMO_CMD_HELLO = 0x0093;
inline constexpr uint16_t LUMO_CMD_HELLO_REPLY = 0x8093;
inline constexpr uint16_t LUMO_CMD_AGENTX = 0x0094;
inline constexpr uint16_t LUMO_CMD_AGENTX_RESPONSE = 0x8094;
inline constexpr uint16_t LUMO_CMD_LOG = 0x0095;
inline constexpr uint16_t LUMO_CMD_LOG_ACK = 0x8095;
inline constexpr uint16_t LUMO_HELLO_OP_HELLO = 1;
inline constexpr uint16_t LUMO_HELLO_OP_BYE = 2;
// The flags word of the HELLO and GOODBYE packets. (In the agent's transport
// it is kept as a constant, not in the library's integer slot 16: there that
// slot is the maximum send size, and 4 would cap every answer at 484 bytes.)
inline constexpr uint16_t LUMO_HELLO_FLAGS = 4;

// HELLO (op 1) and GOODBYE (op 2), and the reply to either.
struct pkt_0093 {
    pkt_hdr hdr;
    uint16_t op;
    uint16_t flags;
};
static_assert(sizeof(pkt_0093) == 12 && offsetof(pkt_0093, op) == 8 && offsetof(pkt_0093, flags) == 10);

struct pkt_8093 {
    pkt_hdr hdr;
    uint32_t errcode;
};
static_assert(sizeof(pkt_8093) == 12 && offsetof(pkt_8093, errcode) == 8);

// A log message of the processor (its text follows the head), and the
// host's acknowledgement.
struct pkt_0095 {
    pkt_hdr hdr;
    uint16_t size;
    uint16_t code;
    uint32_t flags;
    // text follows
};
static_assert(sizeof(pkt_0095) == 16 && offsetof(pkt_0095, size) == 8 &&
              offsetof(pkt_0095, code) == 10 && offsetof(pkt_0095, flags) == 12);

struct pkt_8095 {
    pkt_hdr hdr;
    uint32_t errcode;
    uint32_t eventno;
};
static_assert(sizeof(pkt_8095) == 16 && offsetof(pkt_8095, eventno) == 12);
