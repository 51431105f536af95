// The entity MIB (1.3.6.1.2.1.47): rows and fixed entry points of
// entPhysicalTable (the server itself, from its SMBIOS records) and
// entLogicalTable (the host's own SNMP agent, while it is enabled).
#pragma once

#include "kesta_snmp.h"

#include <cstddef>
#include <cstdint>

// A row of entPhysicalTable. The index has to stay the first member, because Net-SNMP containers
// treat a row pointer as a pointer to its netsnmp_index. Each text member has its own length,
// which the loader sets along with it.
struct entityPhysical_entry {
    netsnmp_index oid_index;
    oid entPhysicalIndex;
    char entPhysicalDescr[256];
    size_t entPhysicalDescr_len;
    oid entPhysicalVendorType[2];
    size_t entPhysicalVendorType_len;  // sub-identifiers
    int32_t entPhysicalContainedIn;
    int32_t entPhysicalClass;
    int32_t entPhysicalParentRelPos;
    char entPhysicalName[256];
    size_t entPhysicalName_len;
    char entPhysicalHWRev[256];
    size_t entPhysicalHWRev_len;
    char entPhysicalFWRev[256];
    size_t entPhysicalFWRev_len;
    char entPhysicalSWRev[256];
    size_t entPhysicalSWRev_len;
    // The serial number, alias and asset ID are much shorter than the other texts, with the same
    // 32 bytes as in entmibphys_str.
    char entPhysicalSerialNum[32];
    size_t entPhysicalSerialNum_len;
    char entPhysicalMfgName[256];
    size_t entPhysicalMfgName_len;
    char entPhysicalModelName[256];
    size_t entPhysicalModelName_len;
    char entPhysicalAlias[32];
    size_t entPhysicalAlias_len;
    char entPhysicalAssetID[32];
    size_t entPhysicalAssetID_len;
    int32_t entPhysicalIsFRU;
    // Holds binary DateAndTime octets, of which the loader fills eight. They can include zeros, so
    // the length member and not a terminator tells where they end.
    char entPhysicalMfgDate[32];
    size_t entPhysicalMfgDate_len;
    char entPhysicalUris[256];
    size_t entPhysicalUris_len;
};

// A row of entLogicalTable, with the index first for the same reason as above.
struct entityLogical_entry {
    netsnmp_index oid_index;
    oid entLogicalIndex;
    char entLogicalDescr[256];
    size_t entLogicalDescr_len;
    // The loader fills in 1.3.6.1.2.1, the mib-2 subtree, as the type.
    oid entLogicalType[6];
    size_t entLogicalType_len;  // sub-identifiers
    char entLogicalCommunity[256];
    size_t entLogicalCommunity_len;
    char entLogicalTAddress[256];
    size_t entLogicalTAddress_len;
    // The transport domain of the address above: the loader's value ends in 1 for IPv4 and in 2
    // for IPv6, so the two members have to change together.
    oid entLogicalTDomain[9];
    size_t entLogicalTDomain_len;  // sub-identifiers
    char entLogicalContextEngineID[256];
    size_t entLogicalContextEngineID_len;
    // The loader leaves this at length 0, which names the default context.
    char entLogicalContextName[256];
    size_t entLogicalContextName_len;
};

// The two tables differ only in the ninth sub-identifier, 1 for physical and 2 for logical
// entities.
inline constexpr oid entPhysicalTable_oid[] = {1, 3, 6, 1, 2, 1, 47, 1, 1, 1};
inline constexpr oid entLogicalTable_oid[] = {1, 3, 6, 1, 2, 1, 47, 1, 2, 1};

void init_entityPhysical(void);
void initialize_table_entityPhysical(void);
int entityPhysical_handler(netsnmp_mib_handler *handler, netsnmp_handler_registration *reginfo,
                           netsnmp_agent_request_info *reqinfo, netsnmp_request_info *requests);
// Gives a row that the loader fills before inserting it. If the insert fails, the loader still
// owns the row and releases it with entityPhysical_freeEntry.
entityPhysical_entry *entityPhysical_createEntry(netsnmp_container *container, oid index);
void entityPhysical_removeEntry(netsnmp_container *container, entityPhysical_entry *entry);
void entityPhysical_freeEntry(entityPhysical_entry *entry);
void entityPhysical_freeEntry_cb(entityPhysical_entry *entry, void *magic);

void init_entityLogical(void);
void initialize_table_entityLogical(void);
int entityLogical_handler(netsnmp_mib_handler *handler, netsnmp_handler_registration *reginfo,
                          netsnmp_agent_request_info *reqinfo, netsnmp_request_info *requests);
entityLogical_entry *entityLogical_createEntry(netsnmp_container *container, oid index);
void entityLogical_removeEntry(netsnmp_container *container, entityLogical_entry *entry);
void entityLogical_freeEntry(entityLogical_entry *entry);
// The form with an extra argument is the one the table description takes as its free_row callback.
void entityLogical_freeEntry_cb(entityLogical_entry *entry, void *magic);
