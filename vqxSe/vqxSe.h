// The system-expansion module (1.3.6.1.4.1.232.1.2): rows and fixed entry
// points of the PCI slot and PCI function tables (.13), the PCIe/NVMe disk
// table with its condition scalar (.23) and the USB boot device table
// (.15).
#pragma once

#include "kesta_snmp.h"

#include <cstddef>
#include <cstdint>

// Row layouts and entry points for the four tables, shared by the table files and by the code that
// fills the rows. A row starts with its net-snmp index, followed directly by the index oids.
// createEntry sets those oids and ties them to oid_index, the caller fills in the other fields,
// and the table's column function turns a field into an SNMP value by column number. Text and
// octet fields have a length beside them, and that length decides how much is served. The overall
// disk condition is the one served value kept outside the rows, in a global.
struct vqxSePciSlotTable_entry {
    netsnmp_index oid_index;
    // The four index oids must stay adjacent and in this order, because createEntry passes the
    // address of this one and a count of 4 to set_row_index.
    oid vqxSePciSlotBusNumberIndex;
    oid vqxSePciSlotDeviceNumberIndex;
    oid vqxSePciSlotFuncNumberIndex;
    // Fourth index, served as column 3. Rows that agree in bus, device and function still differ
    // by it.
    oid vqxSePciPhysSlot;
    // Column 4 serves as many bytes as the length beside it says, so that length must not exceed
    // 9.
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

// The index covers the three oids after oid_index. Another oid placed between them would push
// vqxSePciFunctIndex out of the instance, since createEntry counts 3 from the bus number.
struct vqxSePciFunctTable_entry {
    netsnmp_index oid_index;
    oid vqxSePciFunctBusNumberIndex;
    oid vqxSePciFunctDeviceNumberIndex;
    oid vqxSePciFunctIndex;
    // Served by length as column 4, so a zero byte inside the class code does not end it.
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

// The NVMe disk row, keyed by the adapter's PCI address.
struct vqxSePcieDisk_entry {
    // Has to be the first member: net-snmp's index comparison takes a pointer to a row as a
    // pointer to a netsnmp_index.
    netsnmp_index oid_index;
    oid vqxSePCIeDiskPCIBusIndex;
    oid vqxSePCIeDiskPCIDeviceIndex;
    oid vqxSePCIeDiskPCIFunctionIndex;
    char vqxSePCIeDiskModel[256];
    size_t vqxSePCIeDiskModel_len;
    char vqxSePCIeDiskFwRev[256];
    size_t vqxSePCIeDiskFwRev_len;
    char vqxSePCIeDiskSerialNumber[256];
    size_t vqxSePCIeDiskSerialNumber_len;
    // Held in a signed field although the SNMP type is unsigned: 3000000000 is stored as
    // -1294967296, and column 7 casts it back to uint32_t before serving it.
    int32_t vqxSePCIeDiskCapacity;  // Gauge32
    int32_t vqxSePCIeDiskCondition;
    int32_t vqxSePCIeDiskCurrentTemperature;
    int32_t vqxSePCIeDiskThresholdTemperature;
    char vqxSePCIeDiskHwLocation[256];
    size_t vqxSePCIeDiskHwLocation_len;
    char vqxSePCIeDiskOsName[256];
    size_t vqxSePCIeDiskOsName_len;
    int32_t vqxSePCIeDiskWearStatus;
    int32_t vqxSePCIeDiskPowerOnHours;        // Counter32
    int32_t vqxSePCIeDiskPercntEndrnceUsed;  // Gauge32
    // The values of the previous load, for the traps.
    int32_t diskOldCondition;
    // An earlier value is there to compare with only because this table keeps its rows from load
    // to load (kCacheKeepRows). In a row built afresh it would be lost.
    int32_t diskOldWearStatus;
    int32_t diskOldTemperature;
    // 0 while the disk's temperature threshold cannot be read: no
    // temperature is then over or back under it.
    int32_t hasThreshold;
};
// The name the table's fixed functions use for it.
using vqxSePcieDiskTable_entry = vqxSePcieDisk_entry;

// The USB boot device row (the one port, index 1).
struct vqxSeUSBPortTable_entry {
    netsnmp_index oid_index;
    oid vqxSeUSBPortIndex;
    int32_t vqxSeUSBPortType;
    char vqxSeUSBPortHwLocation[256];
    size_t vqxSeUSBPortHwLocation_len;
    int32_t vqxSeUSBPortStatus;
    char vqxSeUSBPortDeviceName[256];
    size_t vqxSeUSBPortDeviceName_len;
    int32_t vqxSeUSBPortDeviceCapacity;
    char vqxSeUSBPortDeviceManufacturer[256];
    size_t vqxSeUSBPortDeviceManufacturer_len;
    char vqxSeUSBPortDeviceModel[256];
    size_t vqxSeUSBPortDeviceModel_len;
    char vqxSeUSBPortDeviceFWVersion[256];
    size_t vqxSeUSBPortDeviceFWVersion_len;
    char vqxSeUSBPortDeviceSerialNumber[256];
    size_t vqxSeUSBPortDeviceSerialNumber_len;
    char vqxSeUSBPortDevicePartNumber[256];
    size_t vqxSeUSBPortDevicePartNumber_len;
    int32_t vqxSeUSBPortDeviceCount;
    // Card 0, then card 1: one signed byte each.
    char vqxSeUSBPortDeviceReadErrorCount[2];
    // Must be set along with the two bytes. A count of 0 is itself a zero byte, so counts of 0 and
    // 3 are the octets 00 03 and a string length would come out as 0 instead of 2.
    size_t vqxSeUSBPortDeviceReadErrorCount_len;
    char vqxSeUSBPortDeviceWriteErrorCount[2];
    size_t vqxSeUSBPortDeviceWriteErrorCount_len;
    char vqxSeUSBPortDeviceReadThreshold[2];
    size_t vqxSeUSBPortDeviceReadThreshold_len;
    char vqxSeUSBPortDeviceWriteThreshold[2];
    size_t vqxSeUSBPortDeviceWriteThreshold_len;
    int32_t vqxSeUSBPortDeviceStatus;
    int32_t vqxSeUSBPortDeviceFeature;
    int32_t vqxSeUSBPortDeviceFailedSlot;
    int32_t vqxSeUSBPortDeviceLastSlotWithError;
    int32_t vqxSeUSBPortDeviceFaultTolerance;
    char vqxSeUSBPortDevicePresent[2];
    // Column 22 takes its size from here, as the error counts and thresholds do from theirs.
    size_t vqxSeUSBPortDevicePresent_len;
};

// These two OIDs are visible to every file that includes this header, while the PCI tables keep
// theirs private as kOid. The table descriptions take the length from the array, so adding or
// removing an arc needs no second change.
inline constexpr oid vqxSePcieDiskTable_oid[] = {1, 3, 6, 1, 4, 1, 232, 1, 2, 23, 1};
inline constexpr oid vqxSeUSBPortTable_oid[] = {1, 3, 6, 1, 4, 1, 232, 1, 2, 15, 1};

// The module: snapshot, the PCI tables and the NVMe disks.
void init_vqxStdPciTable(void);
void deinit_vqxStdPciTable(void);

void init_vqxSePciSlotTable(void);
void initialize_table_vqxSePciSlotTable(void);
int vqxSePciSlotTable_handler(netsnmp_mib_handler *handler, netsnmp_handler_registration *reginfo,
                              netsnmp_agent_request_info *reqinfo, netsnmp_request_info *requests);
// Returns a row with only its index set, or nullptr when none can be allocated. The container is
// not used: the caller fills the row and inserts it.
vqxSePciSlotTable_entry *vqxSePciSlotTable_createEntry(netsnmp_container *container, oid bus, oid device,
                                                       oid function, oid physSlot);
void vqxSePciSlotTable_removeEntry(netsnmp_container *container, vqxSePciSlotTable_entry *entry);
void vqxSePciSlotTable_freeEntry(vqxSePciSlotTable_entry *entry);
// Has the shape of a net-snmp container callback, row first and context second, and is what the
// table description names as free_row.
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

void init_vqxSePcieDiskTable(void);
void initialize_table_vqxSePcieDiskTable(void);
// Sets up the scalar beside the table, not the table itself. init_vqxSePcieDiskTable calls both.
void initialize_vqxSePCIeDisk(void);
int vqxSePcieDiskTable_handler(netsnmp_mib_handler *handler, netsnmp_handler_registration *reginfo,
                               netsnmp_agent_request_info *reqinfo, netsnmp_request_info *requests);
// Answers for the condition scalar, while vqxSePcieDiskTable_handler answers for the rows.
int vqxSePcieDisk_handler(netsnmp_mib_handler *handler, netsnmp_handler_registration *reginfo,
                          netsnmp_agent_request_info *reqinfo, netsnmp_request_info *requests);
// Does not look for an existing row. As rows outlive a load, a caller has to search the container
// for the same bus, device and function first, or it makes a second row with an equal index.
vqxSePcieDisk_entry *vqxSePcieDiskTable_createEntry(netsnmp_container *container, oid bus, oid device,
                                                    oid function);
void vqxSePcieDiskTable_removeEntry(netsnmp_container *container, vqxSePcieDisk_entry *entry);
void vqxSePcieDiskTable_freeEntry(vqxSePcieDisk_entry *entry);
void vqxSePcieDiskTable_freeEntry_cb(vqxSePcieDisk_entry *entry, void *magic);
// The overall condition the scalar 232.1.2.23.2.2.0 serves.
extern int vqxSePcieDiskCondition;

void init_vqxSeUSBPortTable(void);
void initialize_table_vqxSeUSBPortTable(void);
int vqxSeUSBPortTable_handler(netsnmp_mib_handler *handler, netsnmp_handler_registration *reginfo,
                              netsnmp_agent_request_info *reqinfo, netsnmp_request_info *requests);
vqxSeUSBPortTable_entry *vqxSeUSBPortTable_createEntry(netsnmp_container *container, oid index);
void vqxSeUSBPortTable_removeEntry(netsnmp_container *container, vqxSeUSBPortTable_entry *entry);
void vqxSeUSBPortTable_freeEntry(vqxSeUSBPortTable_entry *entry);
void vqxSeUSBPortTable_freeEntry_cb(vqxSeUSBPortTable_entry *entry, void *magic);
