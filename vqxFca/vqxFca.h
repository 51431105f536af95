// The FC module (1.3.6.1.4.1.232.16): the row and fixed entry points of the
// FC host controller table, its scalar group, status check and trap 16028.
#pragma once

#include "kesta_snmp.h"

#include <cstddef>
#include <cstdint>

// Holds one row of the FC host controller table and joins the two sources that work on it.
// init_vqxFibreArray registers the scalar group and then starts the table, whose loader supplies
// the rows; the status check and the trap code reach the table through the OID at the end of this
// header. Rows are plain C data. Text fields pair a fixed buffer with a _len, and readers pass
// both, so a 16-character name can fill its buffer with no terminator. oid_index has to stay
// first, because net-snmp containers compare rows through the index at their start.
struct vqxFcaHostCntlrTable_entry {
    netsnmp_index oid_index;
    oid vqxFcaHostCntlrIndex;
    int32_t vqxFcaHostCntlrSlot;
    int32_t vqxFcaHostCntlrModel;
    int32_t vqxFcaHostCntlrStatus;
    int32_t vqxFcaHostCntlrCondition;
    char vqxFcaHostCntlrWorldWideName[16];
    size_t vqxFcaHostCntlrWorldWideName_len;
    char vqxFcaHostCntlrStorBoxList[256];
    size_t vqxFcaHostCntlrStorBoxList_len;
    int32_t vqxFcaHostCntlrOverallCondition;
    char vqxFcaHostCntlrTapeCntlrList[256];
    size_t vqxFcaHostCntlrTapeCntlrList_len;
    char vqxFcaHostCntlrSerialNumber[256];
    size_t vqxFcaHostCntlrSerialNumber_len;
    char vqxFcaHostCntlrHwLocation[256];
    size_t vqxFcaHostCntlrHwLocation_len;
    char vqxFcaHostCntlrWorldWidePortName[16];
    size_t vqxFcaHostCntlrWorldWidePortName_len;
    char vqxFcaHostCntlrFirmwareVersion[256];
    size_t vqxFcaHostCntlrFirmwareVersion_len;
    char vqxFcaHostCntlrOptionRomVersion[256];
    size_t vqxFcaHostCntlrOptionRomVersion_len;
    char vqxFcaHostCntlrPciLocation[256];
    size_t vqxFcaHostCntlrPciLocation_len;
    int32_t oldStatus;  // the status at the last load
};

// Module.
void init_vqxFibreArray(void);
int vqxFibreArray_handler(netsnmp_mib_handler *handler, netsnmp_handler_registration *reginfo,
                          netsnmp_agent_request_info *reqinfo, netsnmp_request_info *requests);
int check_FcaHostCntlr_status(void);
void SendFcaTrap(int trapID, vqxFcaHostCntlrTable_entry *row, int severity);

// vqxFcaHostCntlrTable (1.3.6.1.4.1.232.16.2.7.1).
void init_vqxFcaHostCntlrTable(void);
void initialize_table_vqxFcaHostCntlrTable(void);
int vqxFcaHostCntlrTable_handler(netsnmp_mib_handler *handler, netsnmp_handler_registration *reginfo,
                                 netsnmp_agent_request_info *reqinfo, netsnmp_request_info *requests);
vqxFcaHostCntlrTable_entry *vqxFcaHostCntlrTable_createEntry(netsnmp_container *container,
                                                             oid vqxFcaHostCntlrIndex);
// Takes the row out of the container and also frees it, so the caller must not use the pointer
// afterwards.
void vqxFcaHostCntlrTable_removeEntry(netsnmp_container *container, vqxFcaHostCntlrTable_entry *entry);
void vqxFcaHostCntlrTable_freeEntry(vqxFcaHostCntlrTable_entry *entry);
void vqxFcaHostCntlrTable_freeEntry_cb(vqxFcaHostCntlrTable_entry *entry, void *magic);

// Being inline, it is one object for the sources that include this header, so registration, status
// check and trap cannot drift apart.
inline constexpr oid vqxFcaHostCntlrTable_oid[] = {1, 3, 6, 1, 4, 1, 232, 16, 2, 7, 1};
