// The SCSI/SAS module (1.3.6.1.4.1.232.5): rows and fixed entry points of
// its SAS HBA and physical drive tables, its scalar group, status check and
// drive status trap 5022.
#pragma once

#include "kesta_snmp.h"

#include <cstddef>
#include <cstdint>

// One row of the HBA table. The index structure comes first because the Net-SNMP container
// compares rows through a pointer to it.
struct vqxSasHbaTable_entry {
    netsnmp_index oid_index;
    oid vqxSasHbaIndex;
    char vqxSasHbaHwLocation[128];
    // Column values and debug output take the length from here and do not look for a terminator,
    // so whoever writes the text must set the length too. The other text fields work the same way.
    size_t vqxSasHbaHwLocation_len;
    int32_t vqxSasHbaModel;
    int32_t vqxSasHbaStatus;
    int32_t vqxSasHbaCondition;
    int32_t vqxSasHbaOverallCondition;
    char vqxSasHbaSerialNumber[81];
    size_t vqxSasHbaSerialNumber_len;
    char vqxSasHbaFwVersion[17];
    size_t vqxSasHbaFwVersion_len;
    char vqxSasHbaBiosVersion[17];
    size_t vqxSasHbaBiosVersion_len;
    char vqxSasHbaPciLocation[128];
    size_t vqxSasHbaPciLocation_len;
};

// One row of the drive table, again with the index structure first. Rows stay in place across the
// status check's loads, so pointers into them end when the cache empties the table.
struct vqxSasPhyDrvTable_entry {
    netsnmp_index oid_index;
    // This field and the next form the row's key and are handed over as an array of two; put
    // nothing between them.
    oid vqxSasPhyDrvHbaIndex;
    oid vqxSasPhyDrvIndex;
    char vqxSasPhyDrvLocationString[256];
    size_t vqxSasPhyDrvLocationString_len;
    char vqxSasPhyDrvModel[41];
    size_t vqxSasPhyDrvModel_len;
    int32_t vqxSasPhyDrvStatus;
    int32_t vqxSasPhyDrvCondition;
    char vqxSasPhyDrvFWRev[9];
    size_t vqxSasPhyDrvFWRev_len;
    int32_t vqxSasPhyDrvSize;
    uint32_t vqxSasPhyDrvUsedReallocs;  // Counter32
    char vqxSasPhyDrvSerialNumber[41];
    size_t vqxSasPhyDrvSerialNumber_len;
    int32_t vqxSasPhyDrvMemberLogDrv;
    int32_t vqxSasPhyDrvRotationalSpeed;
    char vqxSasPhyDrvOsName[256];
    size_t vqxSasPhyDrvOsName_len;
    int32_t vqxSasPhyDrvPlacement;
    int32_t vqxSasPhyDrvHotPlug;
    int32_t vqxSasPhyDrvType;
    // Holds an address of 16 hex digits, such as 5000C500566E18FD, and a terminator.
    char vqxSasPhyDrvSasAddress[17];
    size_t vqxSasPhyDrvSasAddress_len;
    int32_t vqxSasPhyDrvMediaType;
    int32_t vqxSasPhyDrvSSDWearStatus;
    uint32_t vqxSasPhyDrvPowerOnHours;              // Counter32
    uint32_t vqxSasPhyDrvSSDPercntEndrnceUsed;      // Gauge32
    uint32_t vqxSasPhyDrvSSDEstTimeRemainingHours;  // Counter32
    int32_t vqxSasPhyDrvAuthenticationStatus;
    int32_t vqxSasPhyDrvCadrelAppFWRev;
    int32_t vqxSasPhyDrvCadrelBootldrFWRev;
    uint32_t vqxSasPhyDrvCurrTemperature;        // Gauge32
    uint32_t vqxSasPhyDrvTemperatureThreshold;   // Gauge32
    char vqxSasPhyDrvSsBoxModel[128];
    size_t vqxSasPhyDrvSsBoxModel_len;
    char vqxSasPhyDrvSsBoxFwRev[128];
    size_t vqxSasPhyDrvSsBoxFwRev_len;
    char vqxSasPhyDrvSsBoxVendor[128];
    size_t vqxSasPhyDrvSsBoxVendor_len;
    char vqxSasPhyDrvSsBoxSerialNumber[128];
    size_t vqxSasPhyDrvSsBoxSerialNumber_len;
    // Carries a value from one load to the next, which works because rows are updated in place; it
    // is lost when the table is emptied.
    int32_t OldStatus;  // the status before the current reload
};

// Module.
void init_vqxScsi(void);
void deinit_vqxScsi(void);
// Returns 0 both when the period has not yet passed and after a normal refresh, so the result does
// not tell whether a load took place.
int check_sasdrv_status(void);
// Both rows are read during the call, so they must be filled in beforehand, condition and status
// included.
void SendSasTrap(int trapID, vqxSasHbaTable_entry *hba, vqxSasPhyDrvTable_entry *disk);
void printHbaData(vqxSasHbaTable_entry *entry);
void printDData(vqxSasPhyDrvTable_entry *disk);
int vqxScsi_handler(netsnmp_mib_handler *handler, netsnmp_handler_registration *reginfo,
                    netsnmp_agent_request_info *reqinfo, netsnmp_request_info *requests);

// vqxSasHbaTable (1.3.6.1.4.1.232.5.5.1.1).
void initialize_table_vqxSasHbaTable(void);
int vqxSasHbaTable_handler(netsnmp_mib_handler *handler, netsnmp_handler_registration *reginfo,
                           netsnmp_agent_request_info *reqinfo, netsnmp_request_info *requests);
// The new row has its index set but is not inserted; null means no memory. The container argument
// is not used.
vqxSasHbaTable_entry *vqxSasHbaTable_createEntry(netsnmp_container *container, oid vqxSasHbaIndex);
void vqxSasHbaTable_removeEntry(netsnmp_container *container, vqxSasHbaTable_entry *entry);
void vqxSasHbaTable_freeEntry(vqxSasHbaTable_entry *entry);
// Frees a row in the shape a container callback needs. The descriptor casts it to
// netsnmp_container_obj_func, so the row must stay the first argument and magic the second.
void vqxSasHbaTable_freeEntry_cb(vqxSasHbaTable_entry *entry, void *magic);

// vqxSasPhyDrvTable (1.3.6.1.4.1.232.5.5.2.1).
void initialize_table_vqxSasPhyDrvTable(void);
int vqxSasPhyDrvTable_handler(netsnmp_mib_handler *handler, netsnmp_handler_registration *reginfo,
                              netsnmp_agent_request_info *reqinfo, netsnmp_request_info *requests);
// Takes the index parts in key order, HBA first; swapping them compiles without complaint, since
// both are oid.
vqxSasPhyDrvTable_entry *vqxSasPhyDrvTable_createEntry(netsnmp_container *container, oid vqxSasPhyDrvHbaIndex,
                                                       oid vqxSasPhyDrvIndex);
void vqxSasPhyDrvTable_removeEntry(netsnmp_container *container, vqxSasPhyDrvTable_entry *entry);
void vqxSasPhyDrvTable_freeEntry(vqxSasPhyDrvTable_entry *entry);
void vqxSasPhyDrvTable_freeEntry_cb(vqxSasPhyDrvTable_entry *entry, void *magic);

// The tables' OIDs, for the cache lookups of the drive loader and the
// status check.
inline constexpr oid vqxSasHbaTable_oid[] = {1, 3, 6, 1, 4, 1, 232, 5, 5, 1, 1};
inline constexpr oid vqxSasPhyDrvTable_oid[] = {1, 3, 6, 1, 4, 1, 232, 5, 5, 2, 1};
