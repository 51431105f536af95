#include "lumo_agentx.h"

#include "kesta_channel.h"

#include <cstdio>
#include <cstring>

namespace kesta {
namespace {

std::string text(const char *format, unsigned long a, unsigned long b)
{
    char buf[128];
    std::snprintf(buf, sizeof buf, format, a, b);
    return buf;
}

}  // namespace

AgentxPayload agentx_payload(const uint8_t *pkt, std::size_t read, std::size_t held, std::size_t max_payload)
{
    AgentxPayload r;
    pkt_hdr h;
    std::memcpy(&h, pkt, sizeof h);
    uint32_t len;
    std::memcpy(&len, pkt + 12, sizeof len);
    // The first limit the packet crosses, in the order a reader meets them:
    // its own head, the channel read, what was read, its own size, the
    // largest payload of this reader.
    if (h.pktsz < kAgentxPacketHead)
        r.fault = text("packet size [%lu] below its head [%lu]", h.pktsz, kAgentxPacketHead);
    else if (h.pktsz > kChannelReadSize)
        r.fault = text("packet size [%lu] beyond the channel read [%lu]", h.pktsz, kChannelReadSize);
    else if (h.pktsz > read)
        r.fault = text("packet size [%lu] beyond the bytes read [%lu]", h.pktsz, read);
    else if (len > h.pktsz - kAgentxPacketHead)
        r.fault = text("AgentX length [%lu] beyond the packet [%lu]", len, h.pktsz);
    else if (len > max_payload)
        r.fault = text("AgentX length [%lu] beyond the largest payload [%lu]", len, max_payload);
    else if (kAgentxPacketHead + len > held)
        r.fault = text("AgentX length [%lu] beyond the bytes held [%lu]", len, held - kAgentxPacketHead);
    else {
        r.whole = true;
        r.len = len;
    }
    return r;
}

std::string agentx_single_pdu_fault(const uint8_t *pdu, std::size_t len)
{
    if (len < kAgentxHeaderSize)
        return text("AgentX length [%lu] below the PDU header [%lu]", len, kAgentxHeaderSize);
    bool big = (pdu[2] & kAgentxNetworkByteOrder) != 0;
    uint32_t payload = 0;
    for (int i = 0; i < 4; ++i)
        payload |= static_cast<uint32_t>(pdu[16 + i]) << (big ? 8 * (3 - i) : 8 * i);
    // In 64 bits, so that the line names the length claimed however large.
    uint64_t claimed = kAgentxHeaderSize + static_cast<uint64_t>(payload);
    if (claimed != len)
        return text("PDU length [%lu] unlike the AgentX length [%lu]", claimed, len);
    return {};
}

bool agentx_answers_toobig(const uint8_t *pdu, std::size_t len)
{
    if (len < kAgentxHeaderSize)
        return false;
    uint8_t type = pdu[1];
    return type == kAgentxGetPdu || type == kAgentxGetNextPdu || type == kAgentxGetBulkPdu ||
           type == kAgentxTestSetPdu;
}

bool agentx_toobig_response(const uint8_t *pdu, std::size_t len, AgentxErrorResponse &out)
{
    if (len < kAgentxHeaderSize)
        return false;
    out.fill(0);
    bool big = (pdu[2] & kAgentxNetworkByteOrder) != 0;
    out[0] = pdu[0];
    out[1] = kAgentxResponsePdu;
    out[2] = pdu[2] & kAgentxNetworkByteOrder;  // a Response has no other flag
    std::memcpy(out.data() + 4, pdu + 4, 12);    // session, transaction and packet ids as sent
    auto put = [&](std::size_t off, uint32_t v, int width) {
        for (int i = 0; i < width; ++i) {
            int shift = big ? 8 * (width - 1 - i) : 8 * i;
            out[off + static_cast<std::size_t>(i)] = static_cast<uint8_t>(v >> shift);
        }
    };
    put(16, kAgentxErrorResponseSize - kAgentxHeaderSize, 4);
    // res.sysUpTime stays 0: a master ignores it in a subagent's Response.
    put(kAgentxHeaderSize + 4, kAgentxErrorTooBig, 2);
    // res.index names the request's first binding: a master that puts the
    // error on the binding of its own request that the index names (as
    // net-snmp's does) answers its manager genErr instead of tooBig when
    // the index names none.
    put(kAgentxHeaderSize + 6, kAgentxTooBigIndex, 2);
    return true;
}

}  // namespace kesta
