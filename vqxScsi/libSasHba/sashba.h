// The SAS discovery library: the agent's model of the host's SAS host bus
// adapters (HBAs) and everything behind them, built over the MPT drivers'
// management interface (csmi.h).
//
// The SAS module owns the list head and its mutex, calls CreateSasLists once
// at start-up and UpdateSasData on each of its refreshes, from the agent's
// main thread; neither takes a lock. Each HBA node keeps five lists of its
// own (physical drives, logical drives, enclosures, expanders, tape drives),
// all singly linked through pNext and owned by the library, which allocates
// every node zero-filled and frees it. The SAS tables read only the HBA
// records (VQX_SAS_HBA) and the physical-drive records (VQX_SAS_PHYSICAL).
#pragma once

#include "csmi.h"

// An HBA's open management device (opaque to callers).
struct LX_SAS_HANDLE;
using SAS_HANDLE = LX_SAS_HANDLE *;
using PSAS_HANDLE = SAS_HANDLE *;

// Where the walk found a device: {0, HBA phy}, {expander Index, expander
// phy}, or {0x10000000 + box number, slot} for an enclosure slot.
struct POSITION {
    ULONG Index;
    ULONG PhyId;
};
using PPOSITION = POSITION *;
inline constexpr ULONG kPositionInBox = 0x10000000;

// ---------------------------------------------------------------------------
// Physical drives.

struct VQX_SAS_PHYSICAL {
    ULONG HbaIndex;
    ULONG Index;  // drive number within its HBA, from 1
    ULONG Capacity;
    ULONG UsedReallocs;
    BYTE OldStatus;
    BYTE StatusTrapCount;
    BYTE Status;
    BYTE PredictiveFailure;
    BYTE Condition;
    BYTE MemberLogDrv;
    BYTE RotationalSpeed;
    BYTE Placement;
    BYTE HotPlug;
    BYTE bPhyIdentifier;
    BYTE bDrvType;  // 3 SATA, 2 SAS, 1 other
    CHAR HWLocation[128];
    CHAR LocationString[81];
    CHAR Model[41];
    CHAR FWRev[9];
    CHAR SerialNumber[41];
    CHAR OsName[256];
    CHAR szSASAddress[17];
    ULONG BlockSize;
    ULONG NumOfBlocks;
    BYTE phyDrvMediaType;
    BYTE phyDrvSSDWearStatus;
    ULONG phyDrvPowerOnHours;
    ULONG phyDrvSSDPercentEnduranceUsed;
    ULONG phyDrvSSDEstHoursRemaining;
    BYTE phyDrvSupportsWorkLoadLogPage;
    BYTE phyDrvWLLSmart;
    BYTE phyDrvOldSSDWearStatus;
    BYTE phyDrvSSDWearStatusTrapCount;
    ULONG phyDrvPollsRemaining;
    BYTE phyDrvSmartSupported;
    BYTE phyDrvCadrelAppFWVersion;
    BYTE phyDrvCadrelBootldrFwVersion;
    BYTE phyDrvAuthenticationStatus;
    BYTE phyDrvCadrelI2CHandle;
    BYTE phyDrvBehindExpander;
    BYTE phyDrvWorkLoadLogInvalid;
    CHAR vqxSSboxModel[17];
    CHAR vqxSSboxFWRev[8];
    CHAR vqxSSboxVendor[9];
    CHAR vqxSSboxSerialNumber[24];
};

struct SAS_LL_PHYDRV {
    SAS_LL_PHYDRV *pNext;
    VQX_SAS_PHYSICAL Data;
    BYTE bSASAddress[8];
    POSITION Position;
    BYTE Status;  // 1: seen in this pass
    BYTE BayId;
    BYTE bGhost;
    BYTE SSDWearStatus;
};
using PSAS_LL_PHYDRV = SAS_LL_PHYDRV *;

// Drive status codes.
inline constexpr BYTE kDrvStatusOther = 1;
inline constexpr BYTE kDrvStatusOk = 2;
inline constexpr BYTE kDrvStatusPredictiveFailure = 3;
inline constexpr BYTE kDrvStatusNoIdentity = 4;
inline constexpr BYTE kDrvStatusFailed = 5;
inline constexpr BYTE kDrvStatusSsdWornOut = 10;
inline constexpr BYTE kDrvStatusNotAuthenticated = 12;
// Drive membership.
inline constexpr BYTE kMemberData = 2;
inline constexpr BYTE kMemberSpare = 3;
inline constexpr BYTE kMemberNone = 4;

// ---------------------------------------------------------------------------
// Logical drives (RAID sets the HBA reports).

struct SAS_DRV_LIST {
    ULONG NumEntries;
    ULONG drives[16];  // drive Index values, ascending
};
using PSAS_DRV_LIST = SAS_DRV_LIST *;

struct VQX_SAS_LOGICAL {
    ULONG HbaIndex;
    ULONG Index;  // RAID-set index + 1
    ULONG Capacity;
    ULONG StripeSize;
    ULONG RebuildingDisk;
    BYTE RebuildingPercent;
    BYTE RaidLevel;
    BYTE Condition;
    BYTE OldStatus;
    CHAR HWLocation[128];
    CHAR OsName[12];
    BYTE StatusTrapCount;
    BYTE Status;
    SAS_DRV_LIST DiskIds;
    SAS_DRV_LIST SpareIds;
};

struct SAS_LL_LOGDRV {
    SAS_LL_LOGDRV *pNext;
    VQX_SAS_LOGICAL Data;
};
using PSAS_LL_LOGDRV = SAS_LL_LOGDRV *;

// ---------------------------------------------------------------------------
// Enclosures (boxes).

struct BAD_SYS_BITS {
    BYTE b1Initialized : 1;
    BYTE b1BadSystem : 1;
    BYTE b1FirstWarning : 1;
    BYTE b5Reserved : 5;
};

struct VQX_STORAGE_SYSTEM {
    BYTE vqxSSboxOldCntlrIndex;
    BYTE vqxSSboxBusIndex;  // box number within the HBA, from 1
    BYTE vqxSSboxType;
    CHAR vqxSSboxModel[17];
    CHAR vqxSSboxFWRev[8];
    CHAR vqxSSboxVendor[9];
    BYTE vqxSSboxFanStatus;
    BYTE vqxSSboxCondition;
    BYTE vqxSSboxTempStatus;
    BYTE vqxSSboxSidePanelStatus;
    BYTE vqxSSboxFtpsStatus;
    BYTE vqxSSboxBackPlaneVersion;
    BYTE vqxSSboxTotalBays;
    BYTE vqxSSboxPlacement;
    BYTE vqxSSboxDuplexOption;
    BYTE vqxSSboxBoardRevision;
    CHAR vqxSSboxSerialNumber[24];
    BYTE vqxSSboxFanTrapStatus;
    BYTE vqxSSboxFanCondition;
    BYTE vqxSSboxTempTrapStatus;
    BYTE vqxSSboxTempCondition;
    BYTE vqxSSboxFtpsTrapStatus;
    ULONG vqxSSboxNewCntlrIndex;  // HBA Index
    CHAR vqxSSboxHardwareLocation[128];
    BYTE vqxSSboxFtpsCondition;
    BYTE vqxSSboxBackplaneSpeed;
    BAD_SYS_BITS vqxSSboxBadSystemBits;
    BYTE vqxSSboxConnectionType;
    CHAR vqxSSboxHostConnector[4];
    BYTE vqxSSboxBoxOnConnector;
    BYTE vqxSSboxOldFanStatus;
    BYTE vqxSSboxOldTempStatus;
    BYTE vqxSSboxOldFtpsStatus;
    BYTE vqxSSboxConnectionStatus;
    BYTE vqxSSboxTargetBasedManagement;
    BYTE vqxSSboxConnectionStatusTrapCount;
    CHAR vqxSSboxLocationString[64];
    CHAR vqxSSboxInitiatorSasAddress[17];
    CHAR vqxSSboxTargetSasAddress[17];
    CHAR vqxSSboxLocalManageIpAddress[64];
    CHAR vqxSSboxPartnerManageIpAddress[64];
    BYTE vqxSSboxSupportsDriveAuthentication;
    BYTE vqxSSboxArrayDeviceElementStatus[256];
};

struct STOR_BOX_INSTANCE {
    BYTE bStorageInstance;  // its place in the process-wide instance table
    BYTE bIsInited;
    VQX_STORAGE_SYSTEM RegStorSys;
};
using PSTOR_BOX_INSTANCE = STOR_BOX_INSTANCE *;

struct SAS_LL_BOX {
    SAS_LL_BOX *pNext;
    POSITION Position;
    STOR_BOX_INSTANCE SsBox;
    BYTE bSASAddress[8];
    CHAR szSASAddress[17];
    BYTE Explored;
    BYTE Status;  // 1: seen in this pass
    BYTE isTrapPending;
};
using PSAS_LL_BOX = SAS_LL_BOX *;

inline constexpr BYTE kBoxTargetManaged = 3;
inline constexpr BYTE kBoxConnected = 3;
inline constexpr BYTE kBoxLost = 4;

// The process-wide table of every HBA's boxes, sorted by (HBA Index, box
// number).
inline constexpr int kMaxStorageBoxes = 128;
struct STORAGE_LIST {
    BYTE bNumInstance;
    BYTE bNumInited;
    PSTOR_BOX_INSTANCE stor_boxes[kMaxStorageBoxes];
};

// ---------------------------------------------------------------------------
// Expanders and tape drives.

struct SAS_LL_EXPANDER {
    SAS_LL_EXPANDER *pNext;
    ULONG Index;  // from the HBA's NextIndex counter, shared with drives
    POSITION Position;
    BYTE bPhyIdentifier;  // HBA phy through which it is reached
    BYTE bPortIdentifier;  // port for its SMP requests
    BYTE bNegotiatedLinkRate;
    BYTE bTargetPortProtocol;
    BYTE bSASAddress[8];
    BYTE NumberOfPhys;
    BYTE Status;  // 1 once explored in this pass
    BYTE BoxIndex;
};
using PSAS_LL_EXPANDER = SAS_LL_EXPANDER *;

struct VQX_SAS_TAPE_DRV {
    ULONG HbaIndex;
    ULONG Index;  // position PhyId + 1
    BYTE Condition;
    BYTE OldStatus;
    BYTE StatusTrapCount;
    BYTE Status;
    CHAR HWLocation[128];
    CHAR LocationString[81];
    CHAR Name[129];
    CHAR FWRev[9];
    CHAR SerialNumber[65];
    CHAR szSASAddress[17];
};

struct SAS_LL_TAPE_DRV {
    SAS_LL_TAPE_DRV *pNext;
    VQX_SAS_TAPE_DRV Data;
    BYTE DataStatus;  // 1: seen in this pass
};
using PSAS_LL_TAPE_DRV = SAS_LL_TAPE_DRV *;

// ---------------------------------------------------------------------------
// HBAs and the list head.

struct VQX_SAS_HBA {
    ULONG Index;
    CHAR HWLocation[128];
    BYTE Slot;
    BYTE Model;  // 2 a generic SAS HBA; 3 to 13 particular boards
    BYTE Condition;
    BYTE OverallCondition;
    BYTE Status;
    BYTE OldStatus;
    BYTE StatusTrapCount;
    CHAR FirmwareVersion[17];
    CHAR BIOSVersion[17];
    CHAR SerialNumber[81];
    ULONG boardID;
    CHAR driverName[128];
    CHAR driverDesc[128];
    CHAR driverVersion[128];
    CHAR driverDate[128];
    BYTE bus;
    BYTE dev;
    BYTE func;
    CHAR OS_HBA_UID[17];
};

struct SAS_LL_HBA {
    SAS_LL_HBA *pNext;
    SAS_HANDLE hHBA;
    SAS_LL_PHYDRV *pPhyDrvHead;
    SAS_LL_LOGDRV *pLogDrvHead;
    SAS_LL_BOX *pBoxHead;
    SAS_LL_EXPANDER *pExpanderHead;
    SAS_LL_TAPE_DRV *pTapeDrvHead;
    VQX_SAS_HBA Data;
    ULONG PhyDrvCount;
    ULONG BoxCount;
    ULONG NextIndex;
    ULONG NextBoxIndex;
    ULONG ulHbaDisableFlags;
    BYTE bAgentStart;
    ULONG ulPollTime;
};
using PSAS_LL_HBA = SAS_LL_HBA *;

// ulHbaDisableFlags bits.
inline constexpr ULONG kDisableDefectRead = 1;
inline constexpr ULONG kDisableSmart = 2;
inline constexpr ULONG kDisableTapes = 4;

struct SAS_LL_HEAD {
    SAS_LL_HBA *pHead;
    ULONG PollTime;
    BYTE bOverallCondition;
    BYTE bCommonCodeMajorVersion;
    BYTE bCommonCodeMinorVersion;
    BYTE bCommonCodePassNumber;
    BYTE bForceRecreate;
    ULONG ulDisableFlags;
    BYTE bAgentStart;
    BYTE bInitFlag;
};
using PSAS_LL_HEAD = SAS_LL_HEAD *;

// Conditions and HBA statuses.
inline constexpr BYTE kCondOther = 1;
inline constexpr BYTE kCondOk = 2;
inline constexpr BYTE kCondDegraded = 3;
inline constexpr BYTE kCondFailed = 4;
inline constexpr BYTE kHbaStatusOther = 1;
inline constexpr BYTE kHbaStatusOk = 2;
inline constexpr BYTE kHbaStatusFailed = 3;

// ---------------------------------------------------------------------------
// Entry points. Both return 0 on success (see qv_sas_lowlevel.cpp and
// saspoll.cpp for what each does).

// Sets the common-code version of a fresh head and builds one HBA node for
// every management device it can open, at most sasHostCount. Once per
// process.
LONG CreateSasLists(PSAS_LL_HEAD pSasList, int sasHostCount);
// One refresh pass over every HBA and everything behind it.
LONG UpdateSasData(PSAS_LL_HEAD pSasList);

// Frees every HBA and empties the head.
LONG FreeSasList(PSAS_LL_HEAD pSasList);
