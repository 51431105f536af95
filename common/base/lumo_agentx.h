// AgentX PDUs in the channel's AgentX packets (0x0094 / 0x8094 and their
// reverse-mode kind): whether a packet just read holds its payload whole
// within every limit, and the tooBig Response that answers a request that
// cannot be carried. The agent's transport and the proxy daemon both read
// these packets; each has its own largest payload.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace kesta {

// The packet's head before the PDU: pkt_hdr, a word (reserved or an error
// code) and the payload length.
inline constexpr std::size_t kAgentxPacketHead = 16;
// RFC 2741: the PDU header, and the Response that carries an error and no
// bindings (res.sysUpTime, res.error, res.index after the header).
inline constexpr std::size_t kAgentxHeaderSize = 20;
inline constexpr std::size_t kAgentxErrorResponseSize = kAgentxHeaderSize + 8;
inline constexpr uint8_t kAgentxGetPdu = 5;
inline constexpr uint8_t kAgentxGetNextPdu = 6;
inline constexpr uint8_t kAgentxGetBulkPdu = 7;
inline constexpr uint8_t kAgentxTestSetPdu = 8;
inline constexpr uint8_t kAgentxResponsePdu = 18;
inline constexpr uint8_t kAgentxNetworkByteOrder = 0x10;
inline constexpr uint16_t kAgentxErrorTooBig = 1;
inline constexpr uint16_t kAgentxTooBigIndex = 1;

// Where the payload of an AgentX packet lies.
struct AgentxPayload {
    bool whole = false;  // within the packet, the bytes held and the largest payload
    std::size_t len = 0;  // its length when whole
    std::string fault;    // otherwise the limit crossed, as a log text
};

// Checks the AgentX packet `pkt` of which `held` bytes are in hand (at
// least kAgentxPacketHead); `read` is the length the channel read gave,
// which may be more than was kept.
AgentxPayload agentx_payload(const uint8_t *pkt, std::size_t read, std::size_t held, std::size_t max_payload);

// Where a payload must be exactly one PDU: the limit its own header
// crosses, as a log text (the header's length is its 20 bytes and the
// payload length it gives, in the byte order its flags name), or empty
// when the `len` bytes at `pdu` are one whole PDU.
std::string agentx_single_pdu_fault(const uint8_t *pdu, std::size_t len);

// True when the `len` bytes at `pdu` start with the header of a request
// that is answered tooBig when it cannot be carried: Get, GetNext, GetBulk
// and TestSet (tooBig is a legal answer to a Set; a silent agent would
// leave the master waiting until it gives the session up).
bool agentx_answers_toobig(const uint8_t *pdu, std::size_t len);

using AgentxErrorResponse = std::array<uint8_t, kAgentxErrorResponseSize>;

// The Response to the PDU whose header starts the `len` bytes at `pdu`,
// carrying tooBig (on the request's first binding) and no bindings: the
// same session, transaction and packet ids in the same byte order. False when `len` holds no whole header.
bool agentx_toobig_response(const uint8_t *pdu, std::size_t len, AgentxErrorResponse &out);

}  // namespace kesta
