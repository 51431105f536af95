// The system-expansion module (1.3.6.1.4.1.232.1.2.13): rows and fixed entry
// points of the PCI slot and PCI function tables.
#pragma once

#include "kesta_snmp.h"

#include <cstddef>
#include <cstdint>

struct vqxSePciSlotTable_entry {
    netsnmp_index oid_index;
    oid vqxSePciSlotBusNumberIndex;
    oid vqxSePciSlotDeviceNumberIndex;
    oid vqxSePciSlotFuncNumberIndex;
    oid vqxSePciPhysSlot;
    char vqxSePciSlotSubSystemID[9];
    size_t vqxSePciSlotSubSystemID_len;
    char vqxSePciSlotBoardName[256];
    size_t vqxSePciSlotBoardName_len;
    int32_t vqxSePciSlotWidth;
    int32_t vqxSePciSlotSpeed;  // kept, never served
    int32_t vqxSePciSlotExtendedInfo;
    int32_t vqxSePciSlotType;
    int32_t vqxSePciSlotCurrentMode;
    int32_t vqxSePciMaxSlotSpeed;
    int32_t vqxSePciXMaxSlotSpeed;
    int32_t vqxSePciCurrentSlotSpeed;
};

struct vqxSePciFunctTable_entry {
    netsnmp_index oid_index;
    oid vqxSePciFunctBusNumberIndex;
    oid vqxSePciFunctDeviceNumberIndex;
    oid vqxSePciFunctIndex;
    char vqxSePciFunctClassCode[4];
    size_t vqxSePciFunctClassCode_len;
    char vqxSePciFunctClassDescription[81];
    size_t vqxSePciFunctClassDescription_len;
    int32_t vqxSePciFunctDeviceID;
    int32_t vqxSePciFunctVendorID;
    int32_t vqxSePciFunctRevID;
    int32_t vqxSePciFunctIntLine;
    int32_t vqxSePciFunctDevStatus;
};

// The module: snapshot, both tables (and, with the NVMe issue, its disks).
void init_vqxStdPciTable(void);
void deinit_vqxStdPciTable(void);

void init_vqxSePciSlotTable(void);
void initialize_table_vqxSePciSlotTable(void);
int vqxSePciSlotTable_handler(netsnmp_mib_handler *handler, netsnmp_handler_registration *reginfo,
                              netsnmp_agent_request_info *reqinfo, netsnmp_request_info *requests);
vqxSePciSlotTable_entry *vqxSePciSlotTable_createEntry(netsnmp_container *container, oid bus, oid device,
                                                       oid function, oid physSlot);
void vqxSePciSlotTable_removeEntry(netsnmp_container *container, vqxSePciSlotTable_entry *entry);
void vqxSePciSlotTable_freeEntry(vqxSePciSlotTable_entry *entry);
void vqxSePciSlotTable_freeEntry_cb(vqxSePciSlotTable_entry *entry, void *magic);

void init_vqxSePciFunctTable(void);
void initialize_table_vqxSePciFunctTable(void);
int vqxSePciFunctTable_handler(netsnmp_mib_handler *handler, netsnmp_handler_registration *reginfo,
                               netsnmp_agent_request_info *reqinfo, netsnmp_request_info *requests);
vqxSePciFunctTable_entry *vqxSePciFunctTable_createEntry(netsnmp_container *container, oid bus, oid device,
                                                         oid function);
void vqxSePciFunctTable_removeEntry(netsnmp_container *container, vqxSePciFunctTable_entry *entry);
void vqxSePciFunctTable_freeEntry(vqxSePciFunctTable_entry *entry);
void vqxSePciFunctTable_freeEntry_cb(vqxSePciFunctTable_entry *entry, void *magic);
