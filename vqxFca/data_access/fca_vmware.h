// Data side of the FC module: the FC adapter table (one record per port,
// each carrying its adapter's data), filled through the HBA-API loader, the
// host's own view of its FC links from the collector's adapter listing, and
// the loader of the host controller table with its boot-state rule and
// status trap. Other modules read the adapter table between
// lock_fca_mutex() and unlock_fca_mutex().
#pragma once

#include "hbaapi.h"
#include "kesta_snmp.h"

#include <cstdint>
#include <ctime>
#include <string>
#include <string_view>
#include <vector>

struct vqxFcaHostCntlrTable_entry;

struct FCHBAPORT {
    uint32_t portFcID;
    uint8_t portWWN[8];
    char portWWNstr[128];  // 16 lower-case hexadecimal digits
    int portType;
    int portState;          // 1 unknown ... 6 link down, 7 error, 8 loopback
    int portState_at_boot;  // -1 until the first load; 2 once online
    char portSymbolicName[128];
    char OSDeviceName[128];
    int portSupportedSpeed;
    int portSpeed;
    uint32_t portMaxFrameSize;
    uint8_t fabricName[8];
    uint32_t portNumber;  // within the adapter, from 0
    uint8_t activeFC4Types[32];
    uint8_t supportedFC4Types[32];
    // Kept for diagnostics only.
    uint64_t secondsSinceLastReset, txFrames, txWords, rxFrames, rxWords, LIPCount, NOSCount,
        errorFrames, dumpedFrames, linkFailureCount, lossOfSyncCount, lossOfSignalCount,
        primitiveSeqProtocolErrCount, invalidTxWordCount, invalidCRCCount;
};

struct FCHBA_ADAPTER {
    int adapterNumber;  // in the loader's adapter list, from 0
    uint32_t hba_handle;
    char adapterName[128];
    char manufacturer[128];
    char serialNumber[128];
    char model[128];
    char modelDescription[256];  // from the built-in FC model list
    char nodeWWNstr[128];
    uint8_t nodeWWN[8];
    char nodeSymbolicName[128];
    char hardwareVersion[128];
    char driverVersion[64];
    char optionROMVersion[64];
    char firmwareVersion[64];
    int numberOfPorts;
    int fcoe;
    char driverName[64];
    char driverDate[128];  // install date of the driver's software package
    uint32_t slotnum;
    uint32_t vendorID;  // not filled
    uint32_t subSystemID;
    uint8_t busID;
    uint8_t devFuncID;  // device in bits 7-3, function in bits 2-0
    uint8_t domainID;
    int rubahPass;  // 1 once the PCI identity was read
    FCHBAPORT port;
};

// Module state.
extern FCHBA_ADAPTER *pFChbaTable;
extern int NumAdapters;
extern int NumFcaEntries;
extern pthread_mutex_t fcaMutex;
extern int libDelay;  // 0 no delay, 1 the library load waits, 2 it was done
extern std::time_t delayTime;
extern int load_delay;
extern std::time_t fcTimeToScan;
extern std::time_t timeToUpdateFCDriverDate;
extern int kesta_fca_startup;
extern int FcaCondition;

// Module start: 1 when the library load waits for the software FCoE
// device's 120 s, else 0 (the libraries are loaded now).
int vqxFca_init();
void vqxFca_init_entries();
void vqxFca_deinit();
FCHBA_ADAPTER *getFcaTable(int *count);
int lock_fca_mutex();
int unlock_fca_mutex();
int check_bnx2fc();

int openAdapter(FCHBA_ADAPTER *a);
void closeAdapter(uint32_t handle);
int getFcHbaData(FCHBA_ADAPTER *a);
int getFcPortData(FCHBA_ADAPTER *a);
void getFcHbaPciSlotNum(FCHBA_ADAPTER *a);
void get_fca_driver_date();
void check_OS_FC_link(FCHBA_ADAPTER *a, vqxFcaHostCntlrTable_entry *row);
int decodeFcHostStatus(int portState);
int updateFcaHostCondition(int status);
void updateFcHbaTable();
int netsnmp_arch_fcahc_container_load(netsnmp_container *container);
void cleanString(char *s);
void cleanHbaAttribs(HBA_ADAPTERATTRIBUTES *attributes);
void printFcHbaData(FCHBA_ADAPTER *a);

namespace kesta::fca {

// One line of the collector's FC adapter listing (adapter, driver, link
// state, unique id, ...): the driver, the link state and the port name
// after the unique id's first colon. Lines without one are dropped.
struct FcLink {
    std::string driver, state, port;
};
std::vector<FcLink> parse_fc_links(std::string_view text);

}  // namespace kesta::fca
