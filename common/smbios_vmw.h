// The agents' SMBIOS reader: the host's SMBIOS image is read once at
// start-up (SmBiosInit) and kept for the life of the process; callers ask for
// the records of one type at a time and receive a malloc'd array of decoded
// records that they free. A firmware table, built at start-up from the
// firmware inventory, device correlation, slot and onboard-device records,
// maps PCI devices to firmware package versions.
//
// The table is walked with the tree's one bounded walker
// (kesta_smbios.h): a damaged table is cut at the first damaged structure
// when it is loaded (one log line), and every field a decoder reads beyond
// a record's own length reads as zero.
#pragma once

#include <pthread.h>
#include <stdint.h>

// SMBIOS structure types this reader decodes.
enum {
    SMBIOS_TYPE_BIOS = 0,
    SMBIOS_TYPE_SYSTEM = 1,
    SMBIOS_TYPE_SYSTEM_SLOT = 9,
    SMBIOS_TYPE_ONBOARD_DEVICES_EX = 41,
    SMBIOS_TYPE_SERVER_SYSTEM_ID = 195,
    SMBIOS_TYPE_DEVICE_CORRELATION = 203,
    SMBIOS_TYPE_RACK_LOCATION = 204,
    SMBIOS_TYPE_BLADE_PORT_MAP = 222,
    SMBIOS_TYPE_FW_INVENTORY = 240,
};

typedef struct {
    uint8_t byType;
    uint8_t byLength;
    uint16_t wHandle;
} SMBIOS_HEADER;

typedef struct {
    SMBIOS_HEADER header;
    char vendor[128];
    char version[64];
    char releaseDate[64];
    uint32_t address;
    uint16_t romSize;  // KiB
    uint8_t characteristics[8];
    uint8_t extCharacteristics1;
    uint8_t extCharacteristics2;
} SMBIOS_BIOS_INFORMATION;

typedef struct {
    SMBIOS_HEADER header;
    uint8_t manufacturer[64];
    uint8_t productName[128];
    uint8_t version[128];
    uint8_t serialNumber[128];
    uint8_t systemUUID[255];
    uint8_t wakeupType;
    uint8_t skuNumber[128];
    uint8_t family[64];
} SMBIOS_SYSTEM_INFORMATION;

typedef struct _SMBIOS_SystemSlot {
    SMBIOS_HEADER header;
    char slotDesignation[128];
    uint8_t slotType;
    uint8_t dataBusWidth;
    uint8_t currentUsage;
    uint8_t slotLength;
    uint16_t slotID;
    uint8_t characteristics1;
    uint8_t characteristics2;
    uint16_t segmentGroupNum;
    uint8_t busNum;
    uint8_t devFuncNum;  // device in bits 7-3, function in bits 2-0
} SMBIOS_SYSTEMSLOT;

typedef struct {
    SMBIOS_HEADER header;
    char byReference[128];
    uint8_t byDeviceType : 7;
    uint8_t byDevEnabled : 1;
    uint8_t byDevTypeInstance;
    uint16_t wSegment;
    uint8_t byBusNumber;
    uint8_t byFunctionNumber : 3;
    uint8_t byDeviceNumber : 5;
} SMBIOS_ONBOARD_DEVICES_EX_INFORMATION;

typedef struct {
    SMBIOS_HEADER header;
    uint8_t serverSystemIdStr[32];
} RXSMBIOS_SERV_SYS_ID;

typedef struct {
    SMBIOS_HEADER header;
    uint16_t devHandle;
    uint16_t smbusHandle;
    uint16_t pciVendor;
    uint16_t pciDevice;
    uint16_t pciSubVen;
    uint16_t pciSubDev;
    uint8_t pciClass;
    uint8_t pciSubClass;
    uint16_t parentHandle;
    uint16_t flags;
    uint8_t devType;
    uint8_t devLoc;
    uint8_t devInst;
    uint8_t devSubInst;
    uint8_t bay;
    uint8_t enc;
    char uefiPath[128];
    char uefiName[128];
    char Name[128];
    char uefiLoc[128];
    uint16_t map2dev;
} RXSMBIOS_DEVICE_COR;

typedef struct {
    SMBIOS_HEADER header;
    uint8_t rackName[256];
    uint8_t enclosureName[128];
    uint8_t enclosureModel[128];
    uint8_t enclosureBayNumber;
    uint8_t totalEnclosureBays;
    uint8_t usedEnclosureBays;
    uint8_t enclosureSerialNumber[128];
} RXSMBIOS_VQX_RACK_INFO;

typedef struct {
    uint8_t mezzPortNumber : 2;
    uint8_t reserved1 : 2;
    uint8_t connection : 4;
    uint8_t portOffsetFromSVBBay : 5;
    uint8_t reserved2 : 2;
    uint8_t bayWidth : 1;
} SMBIOS_PORT_MAP;

enum { SMBIOS_MAX_GBX_CONNECTOR_ENTRIES = 4, SMBIOS_PORT_MAPS_PER_ENTRY = 8 };

typedef struct {
    SMBIOS_PORT_MAP PortMap[SMBIOS_PORT_MAPS_PER_ENTRY];
} SMBIOS_GBX_CONNECTOR_ENTRY;

typedef struct {
    SMBIOS_HEADER header;
    uint8_t byGbxTableVersion;
    // Connector entries held in GbxConnectorEntry: the whole 16-byte
    // entries of the record, at most 4.
    uint8_t byIOBays;
    SMBIOS_GBX_CONNECTOR_ENTRY GbxConnectorEntry[SMBIOS_MAX_GBX_CONNECTOR_ENTRIES];
} SMBIOS_NIC_PORT_MAP_INFO;

typedef struct {
    SMBIOS_HEADER header;
    uint16_t devHandle;
    uint32_t fwPackageVer;
    char fwPackageVerStr[128];
} RXSMBIOS_FW_INV;

typedef struct {
    uint8_t busNumber;
    uint8_t deviceNumber;
    uint8_t functionNumber;
    char fwPackageVerStr[128];
    char Name[128];
    char uefiLoc[128];
} KESTA_FW_TBL;

// Guards every walk of the table (and the in-place cleaning of strings).
extern pthread_mutex_t smbiosMutex;

int SmBiosInit(void);
void SmBiosDeinit(void);

// Every record of `recType` decoded into a new zeroed array (the caller
// frees it with free). 0 on success; -1 with *pRecord NULL and the count 0
// when not initialised, when the table holds no such record, for a type
// without a record structure, or when allocation fails.
int getSmbiosRecordsByType(int recType, unsigned char **pRecord, int *pRecCount);

// Copies the firmware version of the first firmware-table row with this
// bus and device into pFwVersion (at least 128 bytes); leaves it as it was
// when no row matches.
void getFwVersionfromBios(uint8_t bus, uint8_t device, char *pFwVersion);
// The internal firmware table (not a copy; the caller must not free it).
void getKestaFwTable(KESTA_FW_TBL **pFwTable, int *pFwCount);
// Builds a new firmware table (the caller frees it); count 0 and NULL when
// the records it needs are missing.
void getFwTable(KESTA_FW_TBL **pFwTable, int *pFwCount);
int allocMemForRecords(int recType, unsigned char **pRecord, int recordCount);

// String number `str` of the record at `data` (formatted length `length`),
// cleaned in place to printable ASCII; "Undefined" for 0 or a number
// beyond the record's strings. `data` must be a record of the loaded table
// or a complete record with its terminated string set.
const char *_toString(char *data, int length, unsigned char str);

// Decoders: fill element `index` of the array `pRecord` from the record at
// `data`; -1 when either pointer is NULL, else 0.
int DmiBios_Decode(unsigned char *pRecord, char *data, int index);
int DmiSystemInfo_decode(unsigned char *pRecord, char *data, int index);
int DmiSystemSlot_Decode(unsigned char *pRecord, char *data, int index);
int DmiOnboardDevicesEx_decode(unsigned char *pRecord, char *data, int index);
void DmiQVQServerSystemId_decode(unsigned char *pRecord, char *data, int index);
int DmiDeviceCorrelation_decode(unsigned char *pRecord, char *data, int index);
int DmiQVQRackLocation_decode(unsigned char *pRecord, char *data, int index);
void DmiQVQBladePortMap_decode(unsigned char *pRecord, char *data, int index);
int DmiFWInventory_decode(unsigned char *pRecord, char *data, int index);

// Debug printers (standard output).
void DmiSystemSlot_Print(SMBIOS_SYSTEMSLOT *systemSlots, int slotCount);
void DmiBios_Print(SMBIOS_BIOS_INFORMATION *biosInfo);
void DmiSystemInfo_print(SMBIOS_SYSTEM_INFORMATION *systemInfo);
void DmiQVQRackLocation_Print(RXSMBIOS_VQX_RACK_INFO *pVqxRack, int count);
void DmiQVQBladePortMap_Print(SMBIOS_NIC_PORT_MAP_INFO *pPortMap, int count);
void DmiQVQServerSystemId_Print(RXSMBIOS_SERV_SYS_ID *pServSysId, int count);
void DmiOnboardDevicesEx_Print(SMBIOS_ONBOARD_DEVICES_EX_INFORMATION *pDevice, int count);
void DmiDeviceCorrelation_Print(RXSMBIOS_DEVICE_COR *pDevice, int count);
void DmiFWInventory_Print(RXSMBIOS_FW_INV *pFWInventory, int count);
void KestaFwTable_Print(KESTA_FW_TBL *pFwTbl, int count);
