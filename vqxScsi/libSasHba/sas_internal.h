// Operations the SAS discovery library's files share among themselves: the
// low-level layer (qv_sas_lowlevel.cpp), the CSMI command layer
// (sasioctl.cpp, sas_reply.cpp), the list operations (saslist.cpp) and the
// refresh pass with its topology walk (saspoll.cpp and the drive, box and
// logical-drive steps). Not for the library's callers, which use sashba.h.
#pragma once

#include "sashba.h"
#include "sas_reply.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

// ---------------------------------------------------------------------------
// Fixed-width text fields and addresses of the records.

// Copies a text of at most src_size bytes (up to a NUL) into a field, cut
// at the field.
template <std::size_t N>
void sas_copy_text(CHAR (&dst)[N], const CHAR *src, std::size_t src_size)
{
    const std::size_t n = std::min(strnlen(src, src_size), N - 1);
    std::memcpy(dst, src, n);
    dst[n] = '\0';
}

// A formatted text into a field; a longer one is cut at the field.
template <std::size_t N, typename... Args>
void sas_format(CHAR (&dst)[N], const char *fmt, Args... args)
{
    char tmp[256];
    std::snprintf(tmp, sizeof tmp, fmt, args...);
    sas_copy_text(dst, tmp, sizeof tmp);
}

// A fixed-width field of a device reply as text: its first `width` bytes
// (up to a NUL), trailing blanks removed.
void RemoveTrailingBlanks(PCHAR pszString);
template <std::size_t N>
void sas_reply_text(CHAR (&dst)[N], const BYTE *src, std::size_t width)
{
    sas_copy_text(dst, reinterpret_cast<const CHAR *>(src), std::min(width, N - 1));
    RemoveTrailingBlanks(dst);
}

inline bool sas_same_address(const BYTE *a, const BYTE *b)
{
    return std::memcmp(a, b, 8) == 0;
}

inline bool sas_zero_address(const BYTE *a)
{
    static const BYTE zero[8] = {};
    return sas_same_address(a, zero);
}

// ---------------------------------------------------------------------------
// Low-level layer: HBA enumeration, handles, command dispatch.

struct LX_SAS_HANDLE {
    int LxHandle;  // descriptor of the management device; -1 when not open
    int HbaIndex;  // controller number (used only in iocNum)
    CSMI_SAS_CNTLR_CONFIG CsmiConfig;  // room for the configuration; not filled
};

struct HBA_INDEX_MAP {
    int fd;
    int controller;  // the controller number the driver expects in every command
};

inline constexpr int kMaxSasHbas = 10;

// Management device of each driver generation: 0 for the controllers listed
// under "/proc/mpt", 1 for all others.
extern const char *const mpt_devname[2];
// One entry per opened HBA.
extern HBA_INDEX_MAP mapper[kMaxSasHbas];
extern int mapper_array_cnt;
// Its HbaIndex is the controller number of the device being addressed.
extern LX_SAS_HANDLE iocNum;

LONG SasGetNextHba(SAS_HANDLE CurrentHandle, PSAS_HANDLE pNextHandle, PULONG pulHbaIndex, int sasHostCount);
LONG OpenSasHandle(unsigned int ulHbaNum, PSAS_HANDLE pSasHandle);
LONG CloseSasHandle(SAS_HANDLE Handle);
struct dirent;
int file_select(const struct dirent *entry);
// Sends one command; 0, or -1 when the request fails or the driver's
// ReturnCode is not 0. The size and byte count are not used by the driver.
LONG SasDeviceIoControl(SAS_HANDLE Handle, unsigned int ControlCode, PIOCTL_HEADER pIoctlBuffer,
                        unsigned int ulIoctlBufferSize, PULONG pulReturnBytes);
// The controller number the map records for a descriptor (the last entry
// holding it); -1 when none does.
int SasControllerOfDescriptor(int fd);

// Returns the enumeration, the controller map and the storage-box instance
// table to their state at process start. The agent builds its lists once
// per process and never calls this; tests start each case from it.
void SasResetProcessState();

// ---------------------------------------------------------------------------
// CSMI command wrappers: each sets Timeout, ReturnCode and Length and sends.

LONG CsmiSasGetDriverInfo(SAS_HANDLE Handle, PCSMI_SAS_DRIVER_INFO_BUFFER pDriverInfo);
LONG CsmiSasGetControllerConfig(SAS_HANDLE Handle, PCSMI_SAS_CNTLR_CONFIG_BUFFER pConfig);
LONG CsmiSasGetControllerStatus(SAS_HANDLE Handle, PCSMI_SAS_CNTLR_STATUS_BUFFER pStatus);
// -1 also when the reply claims more drives per set than a set can list
// (kMaxRaidDrivesPerSet).
LONG CsmiSasGetRaidInfo(SAS_HANDLE Handle, PCSMI_SAS_RAID_INFO_BUFFER pRaidInfo);
// -1 also when the reply claims more drive entries than the buffer holds.
LONG CsmiSasGetRaidConfig(SAS_HANDLE Handle, ULONG ulBufferSize, PCSMI_SAS_RAID_CONFIG_BUFFER pRaidConfig);
// -1 also when the reply claims more phys than it holds.
LONG CsmiSasGetPhyInfo(SAS_HANDLE Handle, PCSMI_SAS_PHY_INFO_BUFFER pPhyInfo);
// -2 when the connection or the function result is not 0, or the reply
// claims more response bytes than it holds.
LONG CsmiSasSmpPassThru(SAS_HANDLE Handle, PCSMI_SAS_SMP_PASSTHRU_BUFFER pSmpPassThru);
// -2 when the connection or the SCSI status is not 0, or the reply claims
// more data than was asked for. pulReturnDataBytes is not used.
LONG CsmiSasSspPassThru(SAS_HANDLE Handle, PULONG pulReturnDataBytes, PCSMI_SAS_SSP_PASSTHRU_BUFFER pSspPassThru);
// -2 when the reply claims more data than was asked for.
LONG CsmiSasStpPassThru(SAS_HANDLE Handle, PULONG pulReturnDataBytes, PCSMI_SAS_STP_PASSTHRU_BUFFER pStpPassThru);
LONG CsmiSasGetSataSignature(SAS_HANDLE Handle, PCSMI_SAS_SATA_SIGNATURE_BUFFER pSignature);
LONG CsmiSasGetScsiAddress(SAS_HANDLE Handle, PCSMI_SAS_GET_SCSI_ADDRESS_BUFFER pAddress);
LONG CsmiSasGetDeviceAddress(SAS_HANDLE Handle, PCSMI_SAS_GET_DEVICE_ADDRESS_BUFFER pAddress);
LONG CsmiSasGetConnectorInfo(SAS_HANDLE Handle, PCSMI_SAS_CONNECTOR_INFO_BUFFER pConnectorInfo);
// -1 also when the reply claims more identifiers than the buffer holds.
LONG CsmiSasGetLocation(SAS_HANDLE Handle, ULONG ulBufferSize, PCSMI_SAS_GET_LOCATION_BUFFER pLocation);
LONG CsmiSasGetCadrelInfo(SAS_HANDLE Handle, PCSMI_SAS_CADREL_INFO_BUFFER pCadrelInfo);
LONG CsmiSasReadI2C(SAS_HANDLE Handle, PCSMI_SAS_I2C_TRANSFER_BUFFER pI2c);

// ---------------------------------------------------------------------------
// Pass-through requests, built once above the wrappers.

// Where a pass-through goes.
struct SasTarget {
    BYTE bPhyIdentifier;
    BYTE bPortIdentifier;
    BYTE bSASAddress[8];
};
// A device reached through a phy entity: the identify phy, the entity's
// port, the attached address.
SasTarget SasTargetOfEntity(const CSMI_SAS_PHY_ENTITY *pPhy);
// A known drive: its phy, any port, its address.
SasTarget SasTargetOfDrive(const SAS_LL_PHYDRV *pPhyDrv);
inline constexpr BYTE kAnyPort = 255;

// A SCSI read through SSP: `ulDataLength` bytes asked for; at most `ulOutSize`
// of the bytes the device returned land in pOut (the rest of pOut is
// cleared), their count in *pulGot. The wrapper's result.
LONG SasSspRead(PSAS_LL_HBA pHba, const SasTarget &target, const BYTE *pCdb, BYTE bCdbLength, ULONG ulDataLength,
                PBYTE pOut, ULONG ulOutSize, PULONG pulGot);
// An ATA read through STP with a register host-to-device FIS; as above.
LONG SasStpRead(PSAS_LL_HBA pHba, const SasTarget &target, const BYTE (&fis)[20], ULONG ulDataLength, PBYTE pOut,
                ULONG ulOutSize, PULONG pulGot);
// One SMP function; the response frame's bytes the reply holds land in
// pOut (at most ulOutSize, the rest cleared), their count in *pulGot.
LONG SasSmpRequest(PSAS_LL_HBA pHba, const SasTarget &target, const BYTE *pRequest, ULONG ulRequestLength,
                   PBYTE pOut, ULONG ulOutSize, PULONG pulGot);

LONG CsmiGetIdentifyInfo(PSAS_LL_HBA pHba, PCSMI_SAS_PHY_ENTITY pPhy, PBUS_INQUIRY_DATA pInquiryData);
LONG CsmiGetVantrelInquiry(PSAS_LL_HBA pHba, PCSMI_SAS_PHY_ENTITY pPhy, PBUS_INQUIRY_DATA pInquiryData);
LONG CsmiGetSerialNumber(PSAS_LL_HBA pHba, PCSMI_SAS_PHY_ENTITY pPhy, PCHAR pSerialNumber, ULONG ulSnSize);
LONG CsmiGetTBMInquiry(PSAS_LL_HBA pHba, PCSMI_SAS_PHY_ENTITY pPhy, PTBM_INQUIRY_DATA pInquiryData);
// The page's first wBufferSize bytes into pBuffer (the rest cleared); the
// count the device returned in *pulGot when given.
LONG SspReceiveDiagnosticResults(PSAS_LL_HBA pHba, PCSMI_SAS_PHY_ENTITY pPhy, BYTE PageCode, PBYTE pBuffer,
                                 USHORT wBufferSize, PULONG pulGot = nullptr);
LONG CsmiSmpReportGeneral(PSAS_LL_HBA pHba, PSAS_LL_EXPANDER pExpander);
LONG CsmiSmpReportManufacturerInformation(PSAS_LL_HBA pHba, PCSMI_SAS_PHY_ENTITY pPhy,
                                          PSMPResponseReportManufacturerInformation pMfgInfo);
// DISCOVER of one expander phy, decoded.
LONG SasSmpDiscoverPhy(PSAS_LL_HBA pHba, PSAS_LL_EXPANDER pExpander, BYTE PhyIndex, SMP_Discover *pDiscover);
// 1 for a null buffer, without a request.
LONG CsmiGetLocation(PSAS_LL_HBA pHba, BYTE bHostIndex, BYTE bPathId, BYTE bTargetId, BYTE bLun, PBYTE pBuffer,
                     ULONG ulBufferSize);
// A zero-filled location buffer (kLocationBufferBytes) for SasFreeMemory;
// null when it cannot be allocated.
PBYTE CsmiGetLocationBuffer(PULONG pulBufferSize);
// The connector name of an HBA phy (at most 3 characters).
LONG CsmiGetPortId(PSAS_LL_HBA pHba, ULONG ulHbaPhy, PCHAR pszPortId);

// ---------------------------------------------------------------------------
// Memory, lists, texts (saslist.cpp).

LONG SasGetMemory(ULONG ulSize, void **ppBuffer);
void SasFreeMemory(void *pBuffer);
template <typename T>
T *SasNew()
{
    void *p = nullptr;
    return SasGetMemory(sizeof(T), &p) == 0 ? static_cast<T *>(p) : nullptr;
}

extern STORAGE_LIST storage_boxes;
LONG BoxInsertInstance(PSTOR_BOX_INSTANCE pStorageBox);
LONG BoxRemoveInstance(PSTOR_BOX_INSTANCE pStorageBox);

PSAS_LL_HBA InsertHba(PSAS_LL_HBA pHead, PSAS_LL_HBA pNewCntlr);
PSAS_LL_LOGDRV InsertLogDrv(PSAS_LL_LOGDRV pHead, PSAS_LL_LOGDRV pNewLogDrv);
PSAS_LL_PHYDRV InsertPhyDrv(PSAS_LL_PHYDRV pHead, PSAS_LL_PHYDRV pNewPhyDrv);
PSAS_LL_TAPE_DRV InsertTapeDrv(PSAS_LL_TAPE_DRV pHead, PSAS_LL_TAPE_DRV pNewTapeDrv);
PSAS_LL_BOX InsertBox(PSAS_LL_BOX pHead, PSAS_LL_BOX pNewBox);
void InsertExpander(PSAS_LL_EXPANDER *ppHead, PSAS_LL_EXPANDER pItem);

PSAS_LL_HBA RemoveHbaByIndex(PSAS_LL_HBA *ppHead, ULONG ulIndex);
PSAS_LL_HBA RemoveHbaBySlot(PSAS_LL_HBA *ppHead, BYTE bSlot);
PSAS_LL_LOGDRV RemoveLogDrv(PSAS_LL_LOGDRV *ppHead, PSAS_LL_LOGDRV pLogDrv);
PSAS_LL_PHYDRV RemovePhyDrv(PSAS_LL_PHYDRV *ppHead, PSAS_LL_PHYDRV pPhyDrv);
PSAS_LL_BOX RemoveBox(PSAS_LL_BOX *ppHead, PSAS_LL_BOX pBox);
PSAS_LL_EXPANDER RemoveExpander(PSAS_LL_EXPANDER *ppHead, PSAS_LL_EXPANDER pItem);

PSAS_LL_LOGDRV FindLogDrv(PSAS_LL_LOGDRV pHead, BYTE bLogDrv);
PSAS_LL_PHYDRV FindPhyDrv(PSAS_LL_PHYDRV pHead, ULONG ulPhyDrv);
PSAS_LL_TAPE_DRV FindTapeDrvByIndex(PSAS_LL_TAPE_DRV pHead, ULONG ulIndex);
PSAS_LL_BOX FindBoxByIndex(PSAS_LL_BOX pHead, ULONG Index);
PSAS_LL_PHYDRV FindPhyDrvByPosition(PSAS_LL_PHYDRV pHead, PPOSITION pPosition);
PSAS_LL_EXPANDER FindExpanderByPosition(PSAS_LL_EXPANDER pHead, PPOSITION pPosition);
PSAS_LL_PHYDRV FindPhyDrvBySasAddress(PSAS_LL_PHYDRV pHead, const BYTE *pSasAddress);
PSAS_LL_BOX FindBoxBySasAddress(PSAS_LL_BOX pHead, const BYTE *pSasAddress);
PSAS_LL_EXPANDER FindExpanderBySasAddress(PSAS_LL_EXPANDER pHead, const BYTE *pSasAddress);
PSAS_LL_PHYDRV FindPhyDrvByName(PSAS_LL_PHYDRV pHead, const BYTE *pSasAddress, const BYTE *pSerialNumber,
                                ULONG ulSerialNumberSize);
PSAS_LL_PHYDRV FindPhyDrvByConfig(PSAS_LL_PHYDRV pHead, PCSMI_SAS_RAID_DRIVES pDiskInfo);
BYTE FindNextBoxNumber(PSAS_LL_BOX pHead, const CHAR *pszHostConnector);
PSAS_LL_LOGDRV FindLowestPhy(PSAS_LL_HBA pHba);

LONG FreeLogDrvList(PSAS_LL_LOGDRV pFirst);
LONG FreePhysDrvList(PSAS_LL_PHYDRV pFirst);
LONG FreeBoxList(PSAS_LL_BOX pFirst);
LONG FreeExpanderList(PSAS_LL_EXPANDER pFirst);
LONG FreeTapeDrvList(PSAS_LL_TAPE_DRV pFirst);
LONG FreeHbaData(PSAS_LL_HBA pHba);
LONG FreeHbaByIndex(PSAS_LL_HEAD pSasList, unsigned int ulIndex);

void ClearPhyDrvStatus(PSAS_LL_HBA pHba);
void ClearPhyDriveMapping(PSAS_LL_HBA pHba);
void ClearLogicalDriveMapping(PSAS_LL_HBA pHba);
void ClearBoxExplored(PSAS_LL_HBA pHba);
void ClearExpanderStatus(PSAS_LL_HBA pHba);
void SetTapeDrivesOffline(PSAS_LL_HBA pHba);

void HexArrayToString(PCHAR pDestStr, const BYTE *bOrigArray, ULONG ulLength);
void RemoveTrailingBlanks(PCHAR pszString);
void RemoveLeadingBlanks(PCHAR pszResult, ULONG ulSizeString, const CHAR *pszCharArray, ULONG ulSizeArray);
ULONG ReorderDword(ULONG ulValue);
uint64_t ReorderUlongLong(uint64_t ullValue);

// ---------------------------------------------------------------------------
// Refresh pass and topology walk (saspoll.cpp).

LONG CreateSasHbaList(PSAS_LL_HEAD pSasList, int sasHostCount);
void UpdateSasHbaData(PSAS_LL_HBA pHba);
LONG UpdateHba(PSAS_LL_HBA pHba);
void GetHBASlot(PSAS_LL_HBA pHba, PCSMI_SAS_CNTLR_CONFIG_BUFFER pCsmiConfig);
// The model code of a board identifier (2 for any board not listed).
BYTE SasHbaModel(ULONG ulBoardId);
LONG CreateSasLogDrvList(PSAS_LL_HBA pHba);
void TestAndRemoveDrive(PSAS_LL_HBA pHba, PSAS_LL_PHYDRV pPhyDrv);
void SetPhyDrvCondition(PSAS_LL_PHYDRV pPhyDrv);
// The HBA's OverallCondition from its drives, tape drives and own condition.
void RollUpOverallCondition(PSAS_LL_HBA pHba);

// Vendor identifications with a meaning of their own.
inline constexpr char gszVendorVantrel[] = "VANTREL";
inline constexpr char gszVendorQv[] = "QV";

// The most expanders one HBA lists; further ones are not walked.
inline constexpr int kMaxExpanders = 128;

LONG ProcessPhyInfo(PSAS_LL_HBA pHba);
void ProcessPhyDevice(PSAS_LL_HBA pHba, PCSMI_SAS_PHY_ENTITY pPhy, PPOSITION pPosition, unsigned int BehindExpander);
LONG ProcessExpanders(PSAS_LL_HBA pHba);
LONG CsmiSmpDiscover(PSAS_LL_HBA pHba, PSAS_LL_EXPANDER pExpander, BYTE PhyIndex);
LONG ProcessTapeDriveInfo(PSAS_LL_HBA pHba, PCSMI_SAS_PHY_ENTITY pPhy, PPOSITION pPosition,
                          PBUS_INQUIRY_DATA pInquiryData);
void UpdatePhyDrvLocationInfo(PSAS_LL_HBA pHba);
PCHAR GetPortId(unsigned int ulHbaModel, unsigned int ulHbaPhy, PCHAR pszPortId);
unsigned int IsInternalPort(unsigned int ulHbaModel, unsigned int ulHbaPhy);
// The second board generation (models 9 to 13): connector names from the
// HBA, SSD workload logs, port numbers on expander requests.
inline bool SasSecondGenerationModel(unsigned int ulHbaModel)
{
    return ulHbaModel >= 9 && ulHbaModel <= 13;
}

// ---------------------------------------------------------------------------
// Physical drive data (sasdrive.cpp).

LONG ProcessDiskDriveInfo(PSAS_LL_PHYDRV pPhyDrv, PSAS_LL_HBA pHba, PCSMI_SAS_PHY_ENTITY pPhy, PPOSITION pPosition,
                          PBUS_INQUIRY_DATA pInquiryData, BOOL BehindExpander);
void ProcessPhyDrvIdentifyInfo(PSAS_LL_PHYDRV pPhyDrv, PBUS_INQUIRY_DATA pInquiryData);
LONG UpdatePhyDrvData(PSAS_LL_HBA pHba, PSAS_LL_PHYDRV pPhyDrv, PCSMI_SAS_PHY_ENTITY pPhy);
void FinishPhyDrvStatus(PSAS_LL_PHYDRV pPhyDrv);
void UpdateHBAPollCycles(PSAS_LL_HBA pHba, PSAS_LL_PHYDRV pPhyDrv);
void UpdateSSDWearStatus(PSAS_LL_PHYDRV pPhyDrv);
void GetDriveName(PSAS_LL_HBA pHba, PSAS_LL_PHYDRV pPhyDrv);
void FindMatchingPhyDrvLocation(PSAS_LL_HBA pHba, PSAS_LL_PHYDRV pPhyDrv, BYTE bHostIndex, BYTE bPathId,
                                BYTE bTargetId, BYTE bLun);
// The readers of a known drive; each returns its command's result.
LONG CsmiGetCapacity(PSAS_LL_HBA pHba, PSAS_LL_PHYDRV pPhyDrv);
LONG CsmiGetDriveSpeed(PSAS_LL_HBA pHba, PSAS_LL_PHYDRV pPhyDrv);
LONG CsmiIsSmartSupported(PSAS_LL_HBA pHba, PSAS_LL_PHYDRV pPhyDrv);
LONG GetCsmiSmartStatus(PSAS_LL_HBA pHba, PSAS_LL_PHYDRV pPhyDrv);
LONG CsmiGetUsedReallocs(PSAS_LL_HBA pHba, PSAS_LL_PHYDRV pPhyDrv);
LONG CsmiUpdateSSDData(PSAS_LL_HBA pHba, PSAS_LL_PHYDRV pPhyDrv);
LONG CsmiCheckSasPhyDrvSSDSupport(PSAS_LL_HBA pHba, PSAS_LL_PHYDRV pPhyDrv);
LONG CsmiCheckSataPhyDrvSSDSupport(PSAS_LL_HBA pHba, PSAS_LL_PHYDRV pPhyDrv);
// The workload log into *pLog; -2 when it is short or of an older version.
LONG CsmiGetSasPhyDrvWorkloadLoggingInfo(PSAS_LL_HBA pHba, PSAS_LL_PHYDRV pPhyDrv, SasWorkloadLog *pLog);
LONG CsmiGetSataPhyDrvWorkloadLoggingInfo(PSAS_LL_HBA pHba, PSAS_LL_PHYDRV pPhyDrv, SasWorkloadLog *pLog);
LONG CsmiGetCadrelAuthenticationStatus(PSAS_LL_HBA pHba, PSAS_LL_PHYDRV pPhyDrv);
LONG CsmiGetDirectAttachedCadrelData(PSAS_LL_HBA pHba, PSAS_LL_PHYDRV pPhyDrv);
// Through the enclosure whose phy entity is given, for the drive's bay.
LONG CsmiGetExpndrAttchdCadrelData(PSAS_LL_HBA pHba, PSAS_LL_PHYDRV pPhyDrv, PCSMI_SAS_PHY_ENTITY pPhy);

// ---------------------------------------------------------------------------
// Enclosures (sasbox.cpp).

LONG ProcessBox(PSAS_LL_HBA pHba, PCSMI_SAS_PHY_ENTITY pPhy, PPOSITION pPosition);
PSAS_LL_BOX NewBox(PSAS_LL_HBA pHba, PCSMI_SAS_PHY_ENTITY pPhy, PPOSITION pPosition);
void DefaultBox(PSAS_LL_HBA pHba, PSAS_LL_BOX pBox);
void UpdateBoxModelRev(PSAS_LL_BOX pBox, PBYTE pVendorId, PBYTE pProductId, PBYTE pProductRevision);
LONG ProcessSes(PSAS_LL_HBA pHba, PCSMI_SAS_PHY_ENTITY pPhy, PSAS_LL_BOX pBox);
// 1 when the product identification names a target-managed storage array.
unsigned int CheckTBMSupported(PCHAR ProductId);

// ---------------------------------------------------------------------------
// Logical drives and SCSI generic names (saslogdrv.cpp).

// The logical drives from the HBA's RAID configurations. *pbRaidRead is
// set to 0 when the RAID information could not be read (or its buffer not
// allocated): the pass then leaves unseen drives as they are.
LONG SasUpdateLogicalDrives(PSAS_LL_HBA pHba, BOOL *pbRaidRead);
LONG UpdateLogDrvData(PSAS_LL_HBA pHba, PSAS_LL_LOGDRV pLogDrv, PCSMI_SAS_RAID_CONFIG_BUFFER pRaidConfig,
                      ULONG ulBufferSize);
// -1 when the list already holds bMaxLength entries.
LONG InsertItemInList(PSAS_DRV_LIST pList, BYTE bMaxLength, unsigned int ulNewItem);
void SasGetLogicalDriveMapping(PSAS_LL_HBA pHba);
PSAS_LL_LOGDRV FindMatchingLocation(PSAS_LL_HBA pHba, BYTE bHostIndex, BYTE bPathId, BYTE bTargetId, BYTE bLun,
                                    PBYTE pLocationBuffer, unsigned int ulBufferSize);
