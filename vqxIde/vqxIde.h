// The IDE/SATA module (1.3.6.1.4.1.232.14): rows and fixed entry points of
// its controller and ATA disk tables, its scalar group, status check and
// trap.
#pragma once

#include "kesta_snmp.h"

#include <cstddef>
#include <cstdint>

// A controller row. oid_index stays the first member, because Net-SNMP containers treat a row
// pointer as a pointer to its index. A text member goes with the _len member after it, and the
// column function passes both on, so whoever changes a text has to update its length too.
struct vqxIdeControllerTable_entry {
    netsnmp_index oid_index;
    // The one-number row key; createEntry hands its address to set_row_index with a count of 1.
    oid vqxIdeControllerIndex;
    int32_t vqxIdeControllerOverallCondition;
    char vqxIdeControllerModel[80];
    size_t vqxIdeControllerModel_len;
    char vqxIdeControllerFwRev[27];
    size_t vqxIdeControllerFwRev_len;
    int32_t vqxIdeControllerSlot;
    int32_t vqxIdeControllerStatus;
    int32_t vqxIdeControllerCondition;
    char vqxIdeControllerSerialNumber[81];
    size_t vqxIdeControllerSerialNumber_len;
    char vqxIdeControllerHwLocation[128];
    size_t vqxIdeControllerHwLocation_len;
    char vqxIdeControllerPciLocation[128];
    size_t vqxIdeControllerPciLocation_len;
};

// A disk row, with the same rule for oid_index and for text lengths as the controller row.
struct vqxIdeAtaDiskTable_entry {
    netsnmp_index oid_index;
    // This member and the next form the row key. They must stay adjacent and in this order, since
    // createEntry passes the address of this one with a count of 2.
    oid vqxIdeAtaDiskControllerIndex;
    oid vqxIdeAtaDiskIndex;
    char vqxIdeAtaDiskModel[41];
    size_t vqxIdeAtaDiskModel_len;
    char vqxIdeAtaDiskFwRev[9];
    size_t vqxIdeAtaDiskFwRev_len;
    char vqxIdeAtaDiskSerialNumber[41];
    size_t vqxIdeAtaDiskSerialNumber_len;
    int32_t vqxIdeAtaDiskStatus;
    int32_t vqxIdeAtaDiskCondition;
    int32_t vqxIdeAtaDiskCapacity;
    int32_t vqxIdeAtaDiskSmartEnabled;
    int32_t vqxIdeAtaDiskTransferMode;
    int32_t vqxIdeAtaDiskChannel;
    int32_t vqxIdeAtaDiskNumber;
    int32_t vqxIdeAtaDiskLogicalDriveMember;
    int32_t vqxIdeAtaDiskIsSpare;
    char vqxIdeAtaDiskOsName[256];
    size_t vqxIdeAtaDiskOsName_len;
    int32_t vqxIdeAtaDiskType;
    int32_t vqxIdeAtaDiskSataVersion;
    int32_t vqxIdeAtaDiskMediaType;
    int32_t vqxIdeAtaDiskSSDWearStatus;
    uint32_t vqxIdeAtaDiskPowerOnHours;             // Counter32
    uint32_t vqxIdeAtaDiskSSDPercntEndrnceUsed;     // Gauge32
    uint32_t vqxIdeAtaDiskSSDEstTimeRemainingHours; // Counter32
    uint32_t vqxIdeAtaDiskCurrTemperature;          // Gauge32
    uint32_t vqxIdeAtaDiskTemperatureThreshold;     // Gauge32
    // Not a column: the table's column function ends at 24 and does not give this value out.
    int32_t OldStatus;  // the status before the current reload
};

// Module.
void init_vqxIde(void);
// Releases the SATA host list through free_sata_hosts.
void vqxIde_deinit(void);
int check_ide_drv_status(void);
// A null disk is accepted and sends nothing.
void SendIdeTrap(int trapID, vqxIdeAtaDiskTable_entry *disk);
int vqxIde_handler(netsnmp_mib_handler *handler, netsnmp_handler_registration *reginfo,
                   netsnmp_agent_request_info *reqinfo, netsnmp_request_info *requests);

// vqxIdeControllerTable (1.3.6.1.4.1.232.14.2.3.1).
void init_vqxIdeControllerTable(void);
void initialize_table_vqxIdeControllerTable(void);
int vqxIdeControllerTable_handler(netsnmp_mib_handler *handler, netsnmp_handler_registration *reginfo,
                                  netsnmp_agent_request_info *reqinfo, netsnmp_request_info *requests);
// Returns a new row with its key set, or null when no memory is left. The container argument is
// not used, so inserting the row is left to the caller.
vqxIdeControllerTable_entry *vqxIdeControllerTable_createEntry(netsnmp_container *container,
                                                               oid vqxIdeControllerIndex);
void vqxIdeControllerTable_removeEntry(netsnmp_container *container, vqxIdeControllerTable_entry *entry);
void vqxIdeControllerTable_freeEntry(vqxIdeControllerTable_entry *entry);
// The table descriptor casts this function to netsnmp_container_obj_func, so its parameters must
// remain a row pointer followed by a context pointer.
void vqxIdeControllerTable_freeEntry_cb(vqxIdeControllerTable_entry *entry, void *magic);

// vqxIdeAtaDiskTable (1.3.6.1.4.1.232.14.2.4.1).
void init_vqxIdeAtaDiskTable(void);
void initialize_table_vqxIdeAtaDiskTable(void);
int vqxIdeAtaDiskTable_handler(netsnmp_mib_handler *handler, netsnmp_handler_registration *reginfo,
                               netsnmp_agent_request_info *reqinfo, netsnmp_request_info *requests);
// Works like the controller table's function: null without memory, and the row is not inserted.
// The key order is controller, then disk, so disk 2 on controller 1 has the key 1.2.
vqxIdeAtaDiskTable_entry *vqxIdeAtaDiskTable_createEntry(netsnmp_container *container,
                                                         oid vqxIdeAtaDiskControllerIndex,
                                                         oid vqxIdeAtaDiskIndex);
void vqxIdeAtaDiskTable_removeEntry(netsnmp_container *container, vqxIdeAtaDiskTable_entry *entry);
void vqxIdeAtaDiskTable_freeEntry(vqxIdeAtaDiskTable_entry *entry);
// Also cast to netsnmp_container_obj_func in its descriptor, so the parameter list is fixed.
void vqxIdeAtaDiskTable_freeEntry_cb(vqxIdeAtaDiskTable_entry *entry, void *magic);

// The disk table's OID, for the status check's cache lookup.
inline constexpr oid vqxIdeAtaDiskTable_oid[] = {1, 3, 6, 1, 4, 1, 232, 14, 2, 4, 1};
