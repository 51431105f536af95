// Rows and fixed entry points of the NIC module's tables: the NIC MIB's
// logical interface map and physical adapter tables and the MIB-2
// interface, IP address and route tables.
#pragma once

#include "kesta_snmp.h"

#include <cstddef>
#include <cstdint>

// One logical interface. Rows are released with std::free, without a destructor, so members must
// remain plain data: a std::string here would leak.
struct vqxNicIfLogMapTable_entry {
    // Must stay first. Net-SNMP containers treat a row pointer as a pointer to netsnmp_index when
    // they compare and find rows.
    netsnmp_index oid_index;
    oid vqxNicIfLogMapIndex;
    // Each char array here is paired with a _len field that says how many bytes count. Str reads
    // that length and looks for no terminator, so writing the text alone is not enough.
    char vqxNicIfLogMapIfNumber[256];
    size_t vqxNicIfLogMapIfNumber_len;
    char vqxNicIfLogMapDescription[256];
    size_t vqxNicIfLogMapDescription_len;
    int32_t vqxNicIfLogMapGroupType;
    int32_t vqxNicIfLogMapAdapterCount;
    int32_t vqxNicIfLogMapAdapterOKCount;
    char vqxNicIfLogMapPhysicalAdapters[16];
    size_t vqxNicIfLogMapPhysicalAdapters_len;
    // Six raw bytes with no room for a terminator, so this must not be handled as a C string.
    char vqxNicIfLogMapMACAddress[6];
    size_t vqxNicIfLogMapMACAddress_len;
    int32_t vqxNicIfLogMapSwitchoverMode;
    int32_t vqxNicIfLogMapCondition;
    int32_t vqxNicIfLogMapStatus;
    // Unsigned because column 12 sends it as a counter. The speed fields are unsigned for the
    // gauge type, and LastChange for time ticks, which count hundredths of a second.
    uint32_t vqxNicIfLogMapNumSwitchovers;
    char vqxNicIfLogMapHwLocation[256];
    size_t vqxNicIfLogMapHwLocation_len;
    uint32_t vqxNicIfLogMapSpeed;
    int32_t vqxNicIfLogMapVlanCount;
    char vqxNicIfLogMapVlans[256];
    size_t vqxNicIfLogMapVlans_len;
    uint32_t vqxNicIfLogMapLastChange;
    int32_t vqxNicIfLogMapAdvancedTeaming;
    uint32_t vqxNicIfLogMapSpeedMbps;
    char vqxNicIfLogMapIPV6Address[256];
    size_t vqxNicIfLogMapIPV6Address_len;
    char vqxNicIfLogMapLACNumber[256];
    size_t vqxNicIfLogMapLACNumber_len;
    int32_t vqxNicIfLogMapDHCP;
    char vqxNicIfLogMapPciLocation[256];
    size_t vqxNicIfLogMapPciLocation_len;
};

// One physical adapter. The fields up to HwPciLocation stand in the order of columns 1 to 43, but
// column() picks them by name, so the numbering does not rest on the layout.
struct vqxNicIfPhysAdapterTable_entry {
    // First member for the same reason as in the logical interface row: the container sees only
    // this part.
    netsnmp_index oid_index;
    oid vqxNicIfPhysAdapterIndex;
    char vqxNicIfPhysAdapterIfNumber[256];
    size_t vqxNicIfPhysAdapterIfNumber_len;
    int32_t vqxNicIfPhysAdapterRole;
    char vqxNicIfPhysAdapterMACAddress[6];
    size_t vqxNicIfPhysAdapterMACAddress_len;
    int32_t vqxNicIfPhysAdapterSlot;
    int32_t vqxNicIfPhysAdapterIoAddr;
    int32_t vqxNicIfPhysAdapterIrq;
    int32_t vqxNicIfPhysAdapterDma;
    int32_t vqxNicIfPhysAdapterMemAddr;
    int32_t vqxNicIfPhysAdapterPort;
    int32_t vqxNicIfPhysAdapterDuplexState;
    int32_t vqxNicIfPhysAdapterCondition;
    int32_t vqxNicIfPhysAdapterState;
    int32_t vqxNicIfPhysAdapterStatus;
    int32_t vqxNicIfPhysAdapterStatsValid;
    // From here to InternalMacReceiveErrors the fields feed columns 16 to 30. At 32 bits each, a
    // larger source count loses its high bits when stored.
    uint32_t vqxNicIfPhysAdapterGoodTransmits;
    uint32_t vqxNicIfPhysAdapterGoodReceives;
    uint32_t vqxNicIfPhysAdapterBadTransmits;
    uint32_t vqxNicIfPhysAdapterBadReceives;
    uint32_t vqxNicIfPhysAdapterAlignmentErrors;
    uint32_t vqxNicIfPhysAdapterFCSErrors;
    uint32_t vqxNicIfPhysAdapterSingleCollisionFrames;
    uint32_t vqxNicIfPhysAdapterMultipleCollisionFrames;
    uint32_t vqxNicIfPhysAdapterDeferredTransmissions;
    uint32_t vqxNicIfPhysAdapterLateCollisions;
    uint32_t vqxNicIfPhysAdapterExcessiveCollisions;
    uint32_t vqxNicIfPhysAdapterInternalMacTransmitErrors;
    uint32_t vqxNicIfPhysAdapterCarrierSenseErrors;
    uint32_t vqxNicIfPhysAdapterFrameTooLongs;
    uint32_t vqxNicIfPhysAdapterInternalMacReceiveErrors;
    char vqxNicIfPhysAdapterHwLocation[256];
    size_t vqxNicIfPhysAdapterHwLocation_len;
    char vqxNicIfPhysAdapterPartNumber[256];
    size_t vqxNicIfPhysAdapterPartNumber_len;
    uint32_t vqxNicIfPhysAdapterSpeed;
    int32_t vqxNicIfPhysAdapterConfSpeedDuplex;
    int32_t vqxNicIfPhysAdapterAggregationGID;
    uint32_t vqxNicIfPhysAdapterSpeedMbps;
    // A 32-bit octet count wraps at 4294967296, which a fully loaded 1 Gb/s link reaches in about
    // 34 seconds.
    uint32_t vqxNicIfPhysAdapterInOctets;
    uint32_t vqxNicIfPhysAdapterOutOctets;
    char vqxNicIfPhysAdapterName[256];
    size_t vqxNicIfPhysAdapterName_len;
    int32_t vqxNicIfPhysAdapterIoBayNo;
    char vqxNicIfPhysAdapterFWVersion[256];
    size_t vqxNicIfPhysAdapterFWVersion_len;
    int32_t vqxNicIfPhysAdapterVirtualPortNumber;
    char vqxNicIfPhysAdapterHwPciLocation[256];
    size_t vqxNicIfPhysAdapterHwPciLocation_len;
    int32_t AdapterAutoNegotiate;  // no column serves these two
    int32_t vqxHoFwVerIndex;
};

// One MIB-2 interface. Its members follow the order of the standard ifTable columns, from the
// index to ifSpecific.
struct interfaceTable_entry {
    netsnmp_index oid_index;
    oid interfaceIndex;
    char interfaceDescription[256];
    size_t interfaceDescription_len;
    int32_t interfaceType;
    int32_t interfaceMTU;
    uint32_t interfaceSpeed;
    // Sized for a 6-byte Ethernet address; a longer hardware address does not fit.
    char interfacePhysicalAddress[6];
    size_t interfacePhysicalAddress_len;
    int32_t interfaceAdminStatus;
    int32_t interfaceOperatingStatus;
    uint32_t interfaceLastChange;
    uint32_t interfaceInOctets;
    uint32_t interfaceInUcastPackets;
    uint32_t interfaceInNUcastPackets;
    uint32_t interfaceInDiscards;
    uint32_t interfaceInErrors;
    uint32_t interfaceInUnknownProtos;
    uint32_t interfaceOutOctets;
    uint32_t interfaceOutUcastPackets;
    uint32_t interfaceOutNUcastPackets;
    uint32_t interfaceOutDiscards;
    uint32_t interfaceOutErrors;
    uint32_t interfaceOutQLength;
    // Holds a single sub-identifier, although ifSpecific in MIB-2 is a whole object identifier.
    oid interfaceSpecific;
};

// One IPv4 address. The index is a single oid, so it cannot hold an address in dotted form, which
// takes four sub-identifiers.
struct ipAddressTable_entry {
    netsnmp_index oid_index;
    oid ipAddressIndex;
    uint32_t ipAddress;  // network byte order
    int32_t ipAddressIfIndex;
    uint32_t ipAddressNetMask;
    // In MIB-2 this is the lowest bit of the broadcast address, usually 1, and not an address;
    // hence a signed integer beside the unsigned address and mask.
    int32_t ipAddressBcastAddr;
    int32_t ipAddressReasmMaxSize;
};

// One IPv4 route. Destination, next hop and mask are 32-bit values, so there is no room for IPv6
// routes.
struct ipRouteTable_entry {
    netsnmp_index oid_index;
    oid ipRouteTableIndex;
    uint32_t ipRouteDest;
    int32_t ipRouteIfIndex;
    // The metrics are signed because MIB-2 uses -1 for a metric that is not used.
    int32_t ipRouteMetric1;
    int32_t ipRouteMetric2;
    int32_t ipRouteMetric3;
    int32_t ipRouteMetric4;
    uint32_t ipRouteNextHop;
    int32_t ipRouteType;
    int32_t ipRouteProto;
    int32_t ipRouteAge;
    uint32_t ipRouteMask;
    // Stands apart from the other metrics because MIB-2 numbers it after the route mask.
    int32_t ipRouteMetric5;
};

// Declares the functions for table T, whose T_entry struct must already be defined above.
// VQXNIC_ROW_FUNCTIONS defines the same set, so a signature changed here must change there too.
// The container parameter of createEntry is unnamed and unused in that definition, so creating a
// row does not insert it.
#define VQXNIC_TABLE_FUNCTIONS(T)                                                              \
    void init_##T(void);                                                                       \
    void initialize_table_##T(void);                                                           \
    int T##_handler(netsnmp_mib_handler *handler, netsnmp_handler_registration *reginfo,       \
                    netsnmp_agent_request_info *reqinfo, netsnmp_request_info *requests);      \
    T##_entry *T##_createEntry(netsnmp_container *container, oid index);                       \
    void T##_removeEntry(netsnmp_container *container, T##_entry *entry);                      \
    void T##_freeEntry(T##_entry *entry);                                                      \
    void T##_freeEntry_cb(T##_entry *entry, void *magic);

// No semicolon follows these lines because the macro's last prototype already ends with one. The
// macro is undefined afterwards so that it does not leak into files that include this header.
VQXNIC_TABLE_FUNCTIONS(vqxNicIfLogMapTable)
VQXNIC_TABLE_FUNCTIONS(vqxNicIfPhysAdapterTable)
VQXNIC_TABLE_FUNCTIONS(interfaceTable)
VQXNIC_TABLE_FUNCTIONS(ipAddressTable)
VQXNIC_TABLE_FUNCTIONS(ipRouteTable)
#undef VQXNIC_TABLE_FUNCTIONS

// Loaders (data_access/nic_vmware.cpp): fill the rows from the NIC model.
int netsnmp_arch_iflog_container_load(netsnmp_container *container);
// Named as the loader in the physical adapter table's descriptor. The container is the only
// parameter, so it is the one route by which rows get back to the table code.
int netsnmp_arch_ifphys_container_load(netsnmp_container *container);
int netsnmp_arch_interface_container_load(netsnmp_container *container);
int netsnmp_arch_ipAddress_container_load(netsnmp_container *container);
int netsnmp_arch_ipRoute_container_load(netsnmp_container *container);

// Module entries and scalars.
void init_vqxNic(void);
// Counterpart of init_vqxNic; hands over to deInitLibVqxNic.
int deinit_vqxNic(void);
// Registers the scalar only. init_vqxNic calls it after InitLibVqxNic, and the ifNumber scalar
// likewise.
void initialize_vqxNicIfLogMapOverallCondition(void);
void initialize_interfaceIfNumber(void);
// This getter and the next lock the MIB variable mutex themselves, so callers need not take it
// first.
long get_vqxNicIfLogMapOverallCondition(void);
long get_interfaceIfNumber(void);
// The three scalar handlers share Net-SNMP's node handler signature, which is what lets them be
// passed to register_scalar_group along with their group.
int vqxNic_handler(netsnmp_mib_handler *handler, netsnmp_handler_registration *reginfo,
                   netsnmp_agent_request_info *reqinfo, netsnmp_request_info *requests);
int vqxNicIfLogMapOverallCondition_handler(netsnmp_mib_handler *handler, netsnmp_handler_registration *reginfo,
                                           netsnmp_agent_request_info *reqinfo, netsnmp_request_info *requests);
int interfaceIfNumber_handler(netsnmp_mib_handler *handler, netsnmp_handler_registration *reginfo,
                              netsnmp_agent_request_info *reqinfo, netsnmp_request_info *requests);

// Link check and traps (vqxnic_trap.cpp).
// Returns 0.
int check_nic_link_status(void);
int send_vqxnic_trap(int specific_type, int physNicIndex);
