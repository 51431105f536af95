// brovad's link to the management processor: its channel device, the
// packets it sends and reads there, the receive step that dispatches one
// packet by its command, the send step that wraps one AgentX PDU, and the
// daemon's own log with its debug switch.
//
// Every process of brovad has its own copy of the state below (plain
// globals, inherited at fork). The device itself is reached only through
// the channel layer (kesta_channel).
#pragma once

#include "kesta_channel.h"
#include "lumo_agentx.h"
#include "lumo_packets.h"

#include <cstddef>
#include <cstdint>

// Reverse-mode registration (op 1 hello, 3 connect, 2 goodbye) and its
// reply; AgentX PDUs of the reverse mode.
inline constexpr uint16_t BROVA_CMD_HELLO_REV = 0x0193;
inline constexpr uint16_t BROVA_CMD_HELLO_REV_REPLY = 0x8193;
inline constexpr uint16_t BROVA_CMD_AGENTX_REV = 0x0194;
inline constexpr uint16_t BROVA_CMD_AGENTX_REV_RESPONSE = 0x8194;
inline constexpr uint16_t BROVA_HELLO_OP_CONNECT = 3;

// The channel's AgentX packets: a 16-byte head, then at most 4080 bytes of
// PDU, in packets of at most 4096 bytes.
inline constexpr std::size_t BROVA_AGENTX_HEAD = kesta::kAgentxPacketHead;
inline constexpr std::size_t BROVA_AGENTX_MAX = 4080;
inline constexpr std::size_t BROVA_PACKET_MAX = BROVA_AGENTX_HEAD + BROVA_AGENTX_MAX;
static_assert(BROVA_PACKET_MAX == kesta::kChannelReadSize);

// The first byte of the receive buffer after a log message was handled,
// and after an AgentX packet was dropped for lengths that do not hold.
inline constexpr uint8_t BROVA_LOG_MARK = 0x95;
inline constexpr uint8_t BROVA_DROP_MARK = 0x94;

// AgentX PDU types brovad acts on (RFC 2741).
inline constexpr uint8_t AGENTX_CLOSE_PDU = 2;
inline constexpr uint8_t AGENTX_NOTIFY_PDU = 12;
inline constexpr uint8_t AGENTX_RESPONSE_PDU = kesta::kAgentxResponsePdu;

struct pkt_0193 {
    pkt_hdr hdr;
    uint16_t op;
    uint16_t rsvd;
    uint32_t sessionID;
};
static_assert(sizeof(pkt_0193) == 16 && offsetof(pkt_0193, op) == 8 && offsetof(pkt_0193, rsvd) == 10 &&
              offsetof(pkt_0193, sessionID) == 12);

// One OID the processor has registered, as a reverse-mode reply lists it.
struct lumo_reg {
    uint8_t oid_length;
    uint8_t prefix;
    uint8_t reg_pri;
    uint8_t rsvd;
    uint32_t oid[8];
};
static_assert(sizeof(lumo_reg) == 36 && offsetof(lumo_reg, reg_pri) == 2 && offsetof(lumo_reg, oid) == 4);

struct pkt_8193 {
    pkt_hdr hdr;
    uint32_t errcode;
    struct {
        uint16_t idx;
        uint16_t more;  // non-zero: further reply packets follow
    } flags;
    lumo_reg reg_oids[113];
};
static_assert(sizeof(pkt_8193) == 4084 && offsetof(pkt_8193, errcode) == 8 &&
              offsetof(pkt_8193, flags.idx) == 12 && offsetof(pkt_8193, flags.more) == 14 &&
              offsetof(pkt_8193, reg_oids) == 16);

struct pkt_agentx_req {
    pkt_hdr hdr;
    uint32_t pkt_agentx_rsvd;
    uint32_t agentx_req_len;
    uint8_t agentx_req[BROVA_AGENTX_MAX];
};
static_assert(sizeof(pkt_agentx_req) == BROVA_PACKET_MAX && offsetof(pkt_agentx_req, pkt_agentx_rsvd) == 8 &&
              offsetof(pkt_agentx_req, agentx_req_len) == 12 && offsetof(pkt_agentx_req, agentx_req) == 16);

struct pkt_agentx_resp {
    pkt_hdr hdr;
    uint32_t errcode;
    uint32_t agentx_resp_len;
    uint8_t agentx_resp[BROVA_AGENTX_MAX];
};
static_assert(sizeof(pkt_agentx_resp) == BROVA_PACKET_MAX && offsetof(pkt_agentx_resp, errcode) == 8 &&
              offsetof(pkt_agentx_resp, agentx_resp_len) == 12 && offsetof(pkt_agentx_resp, agentx_resp) == 16);

// The AgentX header at the start of every PDU, read in the host's order
// whatever its byte-order flag says.
struct pdu_hdr {
    uint8_t version;
    uint8_t type;
    uint8_t flags;
    uint8_t reserved;
    uint32_t sessionID;
    uint32_t transactionID;
    uint32_t packetID;
    uint32_t payload_length;
};
static_assert(sizeof(pdu_hdr) == 20 && offsetof(pdu_hdr, type) == 1 && offsetof(pdu_hdr, sessionID) == 4 &&
              offsetof(pdu_hdr, transactionID) == 8 && offsetof(pdu_hdr, packetID) == 12 &&
              offsetof(pdu_hdr, payload_length) == 16);

// 0 forward mode, 1 reverse mode: the log identity and the packet commands.
extern int reverse_mode;
// The proxy's channel device, -1 when none is open.
extern int bmc_fd;
// The service number of every packet the proxy sends (13, or 0 where the
// processor refused 13).
extern int service;
// Sequence counter of AgentX packets and log acknowledgements.
extern int from_bmc_seq;
extern int debug_mode, debug_tnif, debug_agentx;

// Opens the first free device from 15 down to 0 into bmc_fd, unless one is
// open already; logs when none is free. Pauses 1 ms either way.
void bmc_init();
// -1 when no device is open, else the close result; bmc_fd becomes -1.
int bmc_close();

// Reads the next packet: `len` bytes of the cleared 4096-byte read area go
// to `buffer`. The read's result.
int qvlumo_read(int fd, void *buffer, int len);

// Receives one packet and dispatches it. The AgentX payload length copied
// into `buf` (which holds BROVA_AGENTX_MAX bytes), 0 for a packet without
// one (ignored, an accepted hello reply, a log message, which sets the
// first byte of `buf` to BROVA_LOG_MARK, or an AgentX packet dropped for
// lengths that do not hold or a payload that is not one whole PDU,
// BROVA_DROP_MARK), -1 with errno set on failure.
int bmc_recv(int fd, uint8_t *buf);

// Wraps an AgentX PDU of `len` bytes into one packet and writes it. The
// bytes written, or -1 with errno set.
int bmc_send(int fd, const uint8_t *pdu, int len);

// After a failed write or read of a hello or goodbye: ENODEV means the
// processor was reset, which is given 90 seconds to come back.
void check_Lumo_reset(int err);

// The daemon's log: the message formatted into 512 bytes and written under
// "brovad" (or "brovad_rev" in reverse mode) with the process id, facility
// user, at `priority`.
void brovalog(int priority, const char *format, ...) __attribute__((format(printf, 2, 3)));
// The same at informational priority while debug_mode is set.
void debuglog(const char *format, ...) __attribute__((format(printf, 1, 2)));
// Reads the debug switch /tmp/brovad.text, once at process start.
void init_debug_mode();

// Debug dumps: a channel packet's header (of the `len` bytes held), an
// AgentX PDU (of the `len` bytes held), raw bytes.
void dump_tnif(const void *pkt, std::size_t len);
void dump_agentx(const void *pdu, std::size_t len);
void dump_raw(const void *buf, std::size_t count);
