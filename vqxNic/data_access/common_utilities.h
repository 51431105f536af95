// NIC data access: per-NIC driver facts, link, counters and addresses over
// the NIC management library (native drivers) or the driver's device
// controls (legacy drivers), and the parsers of the collector's NIC files.
#pragma once

#include <cstdint>
#include <string>

#include "kesta_dc.h"
#include "nicmgmt.h"
#include "vqxnic.h"

struct ethtool_info {
    char pdriver_name[32];
    char pdriver_version[32];
    char pfirmware_version[32];
    char pbus_info[32];
    uint8_t duplex;
    uint8_t autoneg;
    uint16_t link_speed;
    link_status_t link_status;
    uint8_t perm_addr[6];
    uint32_t n_stats;
};

enum ipv6_scope_t {
    ipv6_global_scope = 0,
    ipv6_link_scope = 1,
    ipv6_site_scope = 2,
    ipv6_v4compat_scope = 3,
    ipv6_host_scope = 4,
    ipv6_loopback_scope = 5,
    ipv6_unspecified_scope = 6,
};

struct dynamic_interface_info_t {
    char pip_addr[32];
    char pnetmask[32];
    char pbroadcast[32];
    char pcurrent_mac[32];
    char pipv6_addr[64];
    char pipv6_shorthand_addr[64];
    uint32_t pipv6_refix_length;
    ipv6_scope_t ipv6_scope;
    link_status_t if_status;
    int ipv4_dhcp;
    int ipv6_dhcp;
    int mtu;
};

struct nic_stats_t {
    char ifname[20];
    int n_stats;
    uint32_t AdapterInOctets;
    uint32_t AdapterOutOctets;
    uint32_t AdapterGoodTransmits;
    uint32_t AdapterGoodReceives;
    uint32_t AdapterDeferredTransmissions;
    uint32_t AdapterLateCollisions;
    uint32_t AdapterCarrierSenseErrors;
    uint32_t AdapterInternalMacTransmitErrors;
    uint32_t AdapterAlignmentErrors;
    uint32_t AdapterFCSErrors;
    uint32_t AdapterFrameTooLongs;
    uint32_t AdapterInternalMacReceiveErrors;
    uint32_t AdapterSingleCollisionFrames;
    uint32_t AdapterMultipleCollisionFrames;
    uint32_t AdapterExcessiveCollisions;
    uint32_t AdapterInUCastPackets;
    uint32_t AdapterInNUCastPackets;
    uint32_t AdapterOutUCastPackets;
    uint32_t AdapterOutNUCastPackets;
    uint32_t AdapterInDiscards;
    uint32_t AdapterOutDiscards;
};

struct commonRouteTable_t {
    char routeDest[257];
    char routeMask[257];
    // The route's gateway text ("" or "0.0.0.0" for a direct route); the
    // model serves it as the next hop of routed entries.
    char routeNextHop[257];
    char vmkname[257];
    uint32_t routeIfIndex;
    uint32_t routeType;
    uint32_t routeProto;
    uint32_t routeAge;
    uint32_t routeMetric1;
    uint32_t routeMetric2;
    uint32_t routeMetric3;
    uint32_t routeMetric4;
    uint32_t routeMetric5;
};

struct vsw_tbl {
    char vswname[64];
    uint32_t ifcount;
    char ifname[VQXNIC_MAX_UPLINKS][128];
    uint32_t mtu;
};

extern vsw_tbl vswTbl[VQXNIC_MAX_VSWITCHES];

// The collector's NIC files (ipv4File, ipv6File, ipFile, vswFile,
// routeFile, niclist) are named in kesta_dc.h.

int openSocket(const char *ifname, int type, int protocol);
void initCommonMgmtProps(NicMgmtProperties *props, const char *nicName);
void deinitCommonMgmtProps(NicMgmtProperties *props);

int get_ethtool_info(const char *nicName, ethtool_info *info);
int get_ethtool_info_native_common(const vqxNicIfPhysical_t *nic, ethtool_info *info);
link_status_t get_phys_link_status(int handle, const char *nicName);
link_status_t get_phys_link_status_native_common(const vqxNicIfPhysical_t *nic);
link_status_t get_logical_interface_status(const char *ifName);
int vmw_get_stat_values(nic_stats_t *stats);
int vmw_get_stat_values_native_common(const vqxNicIfPhysical_t *nic, nic_stats_t *stats);
int get_dynamic_interface_info(const char *nicName, dynamic_interface_info_t *info, int numIPs,
                               const ipTable_t *ipTable);
int get_dynamic_interface_info_native_common(const vqxNicIfPhysical_t *nic,
                                             dynamic_interface_info_t *info, int numIPs,
                                             const ipTable_t *ipTable);
int vmw_get_ip(const char *nicName, dynamic_interface_info_t *info, int numIPs,
               const ipTable_t *ipTable);

int get_numIPs(void);
void update_ipAddressTable(int numIPs, ipTable_t *ipTable);
void update_ipv6_addrs(int numIPs, ipTable_t *ipTable);
void update_vswitch_names(int numIPs, ipTable_t *ipTable);
void update_vmnic_names(int numIPs, ipTable_t *ipTable);
void vmw_get_route_info(commonRouteTable_t **routes, int *count);
int get_mtu(const char *nicName);
int getBusDevFunc(const char *pciText, int32_t *bus, int32_t *dev, int32_t *func);
int get_slot_info(const char *pciText, int32_t *port);

namespace vqxnic {
// "a.b.c.d" (decimal, each up to 255) as four octets in address order, the
// first in the lowest-addressed byte; false (out untouched) for any other
// text.
bool dotted_quad(const std::string &text, uint32_t *out);
}  // namespace vqxnic

// Largest statistics count accepted from a legacy driver; a driver that
// reports more is answered with no counters rather than a huge allocation.
inline constexpr uint32_t VQXNIC_MAX_DRIVER_STATS = 4096;
