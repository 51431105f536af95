// The "qvlumo" transport domain: AgentX PDUs carried in channel packets to
// and from the management processor, which is the agent's AgentX master.
#pragma once

#include "kesta_channel.h"
#include "lumo_agentx.h"
#include "lumo_packets.h"

#include <net-snmp/net-snmp-config.h>
#include <net-snmp/net-snmp-includes.h>

#include <cstddef>
#include <cstdint>

inline constexpr std::size_t LUMO_MAX_PAYLOAD = 1472;
inline constexpr std::size_t LUMO_AGENTX_HDR = kesta::kAgentxPacketHead;
inline constexpr std::size_t LUMO_MAX_PACKET = LUMO_AGENTX_HDR + LUMO_MAX_PAYLOAD;  // 1488
inline constexpr uint8_t AGENTX_PDU_RESPONSE = kesta::kAgentxResponsePdu;

// 0x0094 and 0x8094 share one layout: a reserved word (0x0094) or an error
// code (0x8094), the payload length, the AgentX PDU.
struct pkt_0094 {
    pkt_hdr hdr;
    uint32_t rsvd_or_errcode;
    uint32_t agentx_len;
    uint8_t agentx[LUMO_MAX_PAYLOAD];
};
static_assert(sizeof(pkt_0094) == LUMO_MAX_PACKET && offsetof(pkt_0094, agentx_len) == 12 &&
              offsetof(pkt_0094, agentx) == 16);

// Per-transport state.
struct netsnmp_lumo_data_s {
    uint16_t from_lumo_seq;  // sequence number of the last packet sent
    uint16_t to_lumo_seq;    // sequence number of the last AgentX packet received
    int idx;                 // channel device number
};

extern "C" {
extern const oid netsnmp_snmpQVLUMODomain[9];

// Registers the domain; call once before init_snmp.
void netsnmp_qvlumo_ctor(void);

netsnmp_transport *netsnmp_lumo_transport(void);
netsnmp_transport *netsnmp_lumo_create_tstring(const char *str, int local, const char *default_target);
netsnmp_transport *netsnmp_lumo_create_ostring(const void *o, size_t o_len, int local);
int netsnmp_lumo_recv(netsnmp_transport *t, void *buf, int size, void **opaque, int *olength);
int netsnmp_lumo_send(netsnmp_transport *t, const void *buf, int size, void **opaque, int *olength);
int netsnmp_lumo_close(netsnmp_transport *t);
int netsnmp_lumo_accept(netsnmp_transport *t);
char *netsnmp_lumo_fmtaddr(netsnmp_transport *t, const void *data, int len);
void check_Lumo_reset(int errcode);
}

// The transport over an already open, greeted channel descriptor (device
// number idx); none when memory is short. Used by the open and by tests.
netsnmp_transport *netsnmp_lumo_transport_on(int fd, int idx);
// Frees a transport made above (after close).
void netsnmp_lumo_free(netsnmp_transport *t);
