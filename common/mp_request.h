// Request/reply exchanges with the management processor over the channel,
// and the two network-settings requests that tell the agent the
// processor's own IPv4 and IPv6 address.
#pragma once

#include "kesta_channel.h"

#include <cstddef>
#include <cstdint>

inline constexpr uint16_t MP_CMD_RAW = kesta::kChannelRawCommand;  // send the caller's own header
inline constexpr uint16_t MP_CMD_IPV4_SETTINGS = 0x0032;
inline constexpr uint16_t MP_CMD_IPV6_SETTINGS = 0x0120;
inline constexpr uint16_t MP_REQUEST_SEQ = kesta::kChannelRequestSeq;

// Reply to 0x0032.
struct pkt_8032 {
    pkt_hdr hdr;
    uint32_t errcode;
    uint32_t rsvd;
    uint32_t option_bits;
    uint8_t resv[3];
    uint8_t nic_condition;
    uint16_t mtu;
    uint8_t mac_addr[6];
    uint8_t ip_addr[4];  // last octet first: byte 3 is the first dotted octet
    uint8_t subnet_mask[4];
    uint8_t gateway_ip[4];
    uint8_t dns_ip[4];
    char host_name_tolm[50];
    char prod_name_nic[50];
    char domain_name_tolm[128];
};
static_assert(sizeof(pkt_8032) == 276);
static_assert(offsetof(pkt_8032, errcode) == 8 && offsetof(pkt_8032, nic_condition) == 23 &&
              offsetof(pkt_8032, mtu) == 24 && offsetof(pkt_8032, mac_addr) == 26 &&
              offsetof(pkt_8032, ip_addr) == 32 && offsetof(pkt_8032, dns_ip) == 44 &&
              offsetof(pkt_8032, host_name_tolm) == 48 && offsetof(pkt_8032, prod_name_nic) == 98 &&
              offsetof(pkt_8032, domain_name_tolm) == 148);

struct v6addr {
    uint8_t addr[16];  // network order
    uint8_t prefix;
    uint8_t source;
    uint8_t state;
    uint8_t reserved;
};
static_assert(sizeof(v6addr) == 20 && offsetof(v6addr, state) == 18);

inline constexpr uint32_t MP_IPV6_ENABLED = 0x1;
inline constexpr uint32_t MP_IPV4_ENABLED = 0x2;

// Reply to 0x0120.
struct pkt_8120 {
    pkt_hdr hdr;
    uint32_t errcode;
    uint32_t ipv6_options;
    uint32_t dhcp_options;
    v6addr address[12];
    uint32_t reserved1[5];
    v6addr dns[3];
    v6addr gateway;
    v6addr route1_dest, route1_gate;
    v6addr route2_dest, route2_gate;
    v6addr route3_dest, route3_gate;
    uint32_t reserved2[8];
};
static_assert(sizeof(pkt_8120) == 512);
static_assert(offsetof(pkt_8120, ipv6_options) == 12 && offsetof(pkt_8120, address) == 20 &&
              offsetof(pkt_8120, reserved1) == 260 && offsetof(pkt_8120, dns) == 280 &&
              offsetof(pkt_8120, gateway) == 340 && offsetof(pkt_8120, route1_dest) == 360 &&
              offsetof(pkt_8120, route3_gate) == 460 && offsetof(pkt_8120, reserved2) == 480);

// The first channel device that opens, trying 0 to 15; -1 when none does.
int openMP();
void closeMP(int fd);

// Reads one reply: `len` (at most 4096) bytes of the cleared 4096-byte read
// buffer go to `buffer`. The read's result: the reply length, or negative
// with errno set (EAGAIN: nothing pending).
int qvlumo_read(int fd, void *buffer, int len);

// qvlumo_read, read again after each pause of a kesta::ReplyBackoff of
// `bound_ms` while nothing is pending: the first read's result that is not
// EAGAIN, or the last one's when the bound is spent.
int qvlumo_read_wait(int fd, void *buffer, int len, int bound_ms);

// One request/reply exchange; 0 on success, -1 on failure. Unless `cmd` is
// MP_CMD_RAW the request header is filled in here.
int getResponse(int fd, uint16_t cmd, void *inBuf, int inSz, void *outBuf, int outSz,
                int *resp_len);

// 0 and the dotted address (16 bytes with the terminator); 1 when no device
// opens; -1 when the exchange fails.
int get_Lumo_IPv4(char *pIPv4Addr);

// 0 and the address text (40 bytes with the terminator) and the enable
// flags; 1 when no device opens; -1 when the exchange fails. With a
// non-zero error code in the reply the outputs are left as they were.
int get_Lumo_IPv6(char *pIPv6Addr, int *pipv6Enabled, int *pipv4Enabled);

// The RFC 4291 2.2 text of 16 address bytes, with every group written as
// four digits and the longest zero run as "::". `out` holds 40 bytes.
void format_lumo_ipv6(const uint8_t addr[16], char out[40]);
