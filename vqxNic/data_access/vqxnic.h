// The NIC MIB module's in-memory model of the host's network adapters: one
// record per physical NIC, a logical interface per physical NIC, the
// VMkernel IPv4 interfaces and the IPv4 routes. Readers take
// lock_mibvar_mutex, call pstrGetNicMibVariables and read until they unlock.
#pragma once

#include <cstdint>
#include <pthread.h>

// Defines the data and entry points through which the adapter, address and route tables are filled
// and read. vqxNic_t is the root: each array pointer in it follows its own count, and the records
// name each other by string or index, not by pointer. The records are plain data with fixed-size
// buffers, so nothing here locks or frees by itself, and callers must hold the mutex around
// access. link_unknown is 0, so a zero-filled status reads as unknown.
enum link_status_t {
    link_unknown = 0,
    link_up = 1,
    link_down = 2,
    link_failed = 3,
    link_degraded = 4,
};

struct vqxNicIfPhysical_t {
    uint16_t VendorID;
    uint16_t DeviceID;
    uint16_t SubsysVendorID;
    uint16_t SubsysDeviceID;
    // Room for 16 characters and the terminator, the same as InterfaceName in the logical record,
    // so a name that fits one fits the other.
    char InterfaceName[17];
    int AdapterIndex;
    // One byte smaller than MapIfNumber in the logical record: a 256-character string fits there
    // but not here, so bound each copy by the destination's size.
    char AdapterIfNumber[256];
    int AdapterRole;
    // Six raw bytes with no terminator, and a byte may be zero, so copy and compare by length
    // rather than with string functions.
    uint8_t AdapterMACAddress[6];
    uint8_t SoftwareMACAddress[6];
    int AdapterSlot;
    int PCI_Slot;
    int AdapterIoAddr;
    int AdapterIrq;
    int AdapterDma;
    uint32_t AdapterMemAddr;
    int AdapterPort;
    int AdapterVirtualPort;
    int PCI_Bus;
    int AdapterDuplexState;
    int AdapterCondition;
    int AdapterState;
    int AdapterStatus;
    int AdapterStatsValid;
    int AdapterAutoNegotiate;
    int AdapterConfiguredSpeedDuplex;
    // The traffic and error counters are 32 bits wide and wrap from 4,294,967,295 to 0, so a drop
    // between two readings need not mean a reset.
    uint32_t AdapterGoodTransmits;
    uint32_t AdapterGoodReceives;
    uint32_t AdapterBadTransmits;
    uint32_t AdapterBadReceives;
    uint32_t AdapterAlignmentErrors;
    uint32_t AdapterFCSErrors;
    uint32_t AdapterSingleCollisionFrames;
    uint32_t AdapterMultipleCollisionFrames;
    uint32_t AdapterDeferredTransmissions;
    uint32_t AdapterLateCollisions;
    uint32_t AdapterExcessiveCollisions;
    uint32_t AdapterInternalMacTransmitErrors;
    uint32_t AdapterCarrierSenseErrors;
    uint32_t AdapterFrameTooLongs;
    uint32_t AdapterInternalMacReceiveErrors;
    char AdapterHwLocation[257];
    char AdapterHwPciLocation[257];
    uint32_t AdapterMapSpeedMbps;
    char AdapterPartNumber[257];
    // Octet counts wrap soonest: at 10 Gbit/s, 1,250,000,000 bytes a second fill 32 bits in about
    // 3.4 seconds.
    uint32_t AdapterInOctets;
    uint32_t AdapterOutOctets;
    char AdapterName[257];
    int AdapterIoBayNo;
    char AdapterFWVersion[257];
    int AdapterMTU;
    int AdapterIfStatus;
    uint32_t AdapterInUCastPackets;
    uint32_t AdapterInNUCastPackets;
    uint32_t AdapterOutUCastPackets;
    uint32_t AdapterOutNUCastPackets;
    uint32_t AdapterInDiscards;
    uint32_t AdapterOutDiscards;
    int connectivityRestoredDetected;
    int connectivityLostDetected;
    int link_status_at_boot;
    int nStats;
    // Kernel uptime at the last link change in hundredths of a second; kept
    // 32 bits wide like the TimeTicks it is served as.
    uint32_t ulLastChanged;
    char pchDriverName[256];
    char pchDriverVersion[128];
    char pchDriverDate[128];
    int iInterfaceNumber;
    int native;
    char busdevfuncStr[16];
    uint32_t busdevfunc[4];
};

struct vqxNicIfLogical_t {
    char InterfaceName[17];
    int MapIndex;
    char MapIfNumber[257];
    char MapDescription[257];
    int MapGroupType;
    int MapAdapterCount;
    int MapAdapterOKCount;
    char MapPhysicalAdapters[17];
    uint8_t MapMACAddress[6];
    int MapSwitchoverMode;
    int MapCondition;
    int MapStatus;
    int MapNumSwitchovers;
    char MapHwLocation[257];
    char MapHwPciLocation[257];
    uint32_t MapSpeedMbps;
    uint32_t VlanCount;
    char MapVlans[257];
    char MapIPV4Address[257];
    char MapIPV6Address[257];
    char netMask[257];
    char broadcast[257];
    uint32_t ipv4_dhcp;
    uint32_t ipv6_dhcp;
    int mtu;
};

struct vqxNicIfVlan_t {
    uint32_t MapIndex;
    uint32_t MapLogIndex;
    uint32_t MapIfIndex;
    uint32_t MapVlanId;
    char Name[257];
    char IPV6Address[257];
};

// Sizes both uplink arrays in ipTable_t, so it also caps ifcount; raising it adds 132 bytes per
// uplink to each address record.
inline constexpr int VQXNIC_MAX_UPLINKS = 32;
inline constexpr int VQXNIC_MAX_VSWITCHES = 256;

struct ipTable_t {
    uint32_t ipAddress;  // four octets in address order
    uint32_t netMask;
    char vmkName[128];
    char vswitch[128];
    // Number of leading entries in use in ifName and ifIndex, which run in parallel: slot i of
    // both describes the same uplink. It must not exceed VQXNIC_MAX_UPLINKS.
    uint32_t ifcount;
    char ifName[VQXNIC_MAX_UPLINKS][128];
    uint32_t ifIndex[VQXNIC_MAX_UPLINKS];
    uint32_t bcastAddr;
    uint32_t reasmMaxSz;
    uint32_t ipv4_dhcp;
    uint32_t ipv6_dhcp;
    uint32_t pipv6_refix_length;
    char MapIPV4Address[257];
    char MapIPV6Address[257];
    char ipv4_netMask[257];
    char broadcast[257];
};

struct ipRouteTable_t {
    uint32_t routeDest;  // four octets in address order
    uint32_t routeMask;
    uint32_t routeNextHop;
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

struct vqxNic_t {
    int MibRevMajor;
    int MibRevMinor;
    int MibCondition;
    int OsCommonPollFreq;
    int MapOverallCondition;
    int NumLogNics;
    // Assigning one vqxNic_t to another copies only this and the other pointers, so both would
    // then share the same arrays.
    vqxNicIfLogical_t *pIfLog;
    int NumPhysNics;
    vqxNicIfPhysical_t *pIfPhys;
    int NumVlans;
    vqxNicIfVlan_t *pIfVlan;
    int NumIPs;
    ipTable_t *pIpTable;
    int NumRoutes;
    ipRouteTable_t *pIpRouteTable;
};

// One line of the collector's NIC list as read at the first refresh.
struct _nicDev {
    int native;
    int devNum;
    int vendorID;
    char devName[128];
    char busdevfuncStr[16];
    char drivername[128];
    uint32_t busdevfunc[4];
};


extern int nicMibVarsInitialized;
extern pthread_mutex_t strMibVarMutex;

int InitLibVqxNic(void);
int deInitLibVqxNic(void);
void lock_mibvar_mutex(void);
int unlock_mibvar_mutex(void);
vqxNic_t *pstrGetNicMibVariables(void);
vqxNic_t *pGetNICTable(void);
void vForceVariableRecache(void);
int NICdone_wait(void);
void updateNIChealth(void);
// Has the width of ulLastChanged, which wraps after 4,294,967,296 hundredths of a second, about
// 497 days of uptime.
uint32_t iGetIfLastChange(const char *pchInterfaceName);
int iUpdateIfLastChange(vqxNicIfPhysical_t *pIfPhys);
int getNicDevices(struct _nicDev **pNicDev);
int get_Mellanox_port(int nicIndex, int bus, int dev, int func);
void get_driver_date(void);
void iGetIpAddrInfo(int ip_remap);
void updateIpAddrIfIndex(int ip_remap);
void iGetIpRouteInfo(int route_remap);
// Returns nothing and takes the name as const, so the route record passed in is where a result can
// go.
void get_vmk_ifindex(ipRouteTable_t *pRouteTable, const char *vmkname);
