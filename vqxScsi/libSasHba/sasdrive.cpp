// Physical drive data: what the walk hands on for every disk it finds.
//
// A disk found on an HBA phy, an expander phy or an enclosure slot gets its
// record found or made, and refreshed: identity, capacity, rotational
// speed, SMART state, grown defects, bay and drive-carrier handle,
// placement, SSD wear, drive-carrier authentication and firmware, and last
// its status and condition. What rarely changes (serial number, capacity,
// speed) is read only while unknown. A command that fails leaves the field
// it feeds as it was, unless a value for failure is given below.
#include "sas_internal.h"

#include <cmath>
#include <cstring>

namespace {

// Turns one disk seen on a phy into a filled drive record and derives its status from what the
// drive, the HBA and the carrier answer. ProcessDiskDriveInfo settles which record the disk
// belongs to, then UpdatePhyDrvData refreshes it through the smaller readers, which pass their
// results to one another through the record. The order matters: the drive type picks SCSI or ATA
// commands, the poll counter gates the costly log reads, and the location lookup supplies the
// handle for the carrier query. Status starts as OK, may be lowered on the way, and is settled at
// the end by FinishPhyDrvStatus. Readers return 0, the transport's error, or -2 for an answer that
// cannot be decoded.
constexpr BYTE kDrvTypeOther = 1;
constexpr BYTE kDrvTypeSas = 2;
constexpr BYTE kDrvTypeSata = 3;

constexpr BYTE kSpeedOther = 1;
constexpr BYTE kSpeedSolidState = 5;
constexpr BYTE kMediaUnknown = 1;
constexpr BYTE kMediaRotating = 2;
constexpr BYTE kMediaSolidState = 3;
constexpr BYTE kWearUnknown = 1;
constexpr BYTE kWearGood = 2;
constexpr BYTE kWearFewHoursLeft = 3;
constexpr BYTE kWear95Percent = 4;
constexpr BYTE kWear98Percent = 5;
constexpr BYTE kWearWornOut = 6;
constexpr BYTE kAuthUnknown = 1;
constexpr BYTE kAuthNotSupported = 2;
constexpr BYTE kAuthNotAuthenticated = 3;
constexpr BYTE kAuthAuthenticated = 4;
// The largest ULONG, so an unknown value passes an "above the limit" test; such tests must rule it
// out first, as UpdateSSDWearStatus does.
constexpr ULONG kUnknown = 0xFFFFFFFF;
constexpr ULONG kSerialNumberBytes = 41;
constexpr ULONG kMaxPollTime = 3600;

// Depends on bDrvType, which UpdatePhyDrvData sets; on a fresh zero-filled record this is false.
// Drives of type "other" also give false and so take the SCSI path.
bool is_sata(const SAS_LL_PHYDRV *pPhyDrv)
{
    return pPhyDrv->Data.bDrvType == kDrvTypeSata;
}

// One SCSI read to a known drive; the bytes it returned land in `out`.
template <std::size_t N>
LONG drive_read(PSAS_LL_HBA pHba, const SAS_LL_PHYDRV *pPhyDrv, const BYTE (&cdb)[N], ULONG ulDataLength,
                BYTE *pOut, ULONG ulOutSize, ULONG *pulGot)
{
    // N is deduced from the CDB array, so the length sent cannot disagree with the command: 6, 10
    // or 16 bytes for the callers here.
    return SasSspRead(pHba, SasTargetOfDrive(pPhyDrv), cdb, N, ulDataLength, pOut, ulOutSize, pulGot);
}

// One ATA read through STP to a known drive.
LONG drive_ata_read(PSAS_LL_HBA pHba, const SAS_LL_PHYDRV *pPhyDrv, BYTE bCommand, BYTE bLogAddress, BYTE bCount,
                    ULONG ulDataLength, BYTE *pOut, ULONG ulOutSize, ULONG *pulGot)
{
    // Bytes not set below stay zero. For READ LOG EXT that selects the first page of the log.
    BYTE fis[20] = {};
    fis[0] = 0x27;  // register, host to device
    fis[1] = 0x80;  // a command
    fis[2] = bCommand;
    // The low LBA byte, which READ LOG EXT takes as the log address. IDENTIFY DEVICE has no use
    // for it and passes 0.
    fis[4] = bLogAddress;
    fis[12] = bCount;
    return SasStpRead(pHba, SasTargetOfDrive(pPhyDrv), fis, ulDataLength, pOut, ulOutSize, pulGot);
}

// Leaves the media type and the workload-log flag alone, so a drive can be known as an SSD while
// its wear is unknown.
void set_ssd_unknown(VQX_SAS_PHYSICAL &d)
{
    d.phyDrvSSDWearStatus = kWearUnknown;
    d.phyDrvPowerOnHours = kUnknown;
    d.phyDrvSSDPercentEnduranceUsed = kUnknown;
    d.phyDrvSSDEstHoursRemaining = kUnknown;
}

// True for an empty string as well as for one of blanks only, which is what
// ProcessPhyDrvIdentifyInfo makes of an all-zero INQUIRY identity.
bool model_empty(const CHAR *pszModel)
{
    for (const CHAR *c = pszModel; *c != '\0'; ++c)
        if (*c != ' ')
            return false;
    return true;
}

}  // namespace

// ---------------------------------------------------------------------------
// Finding the record.

void ProcessPhyDrvIdentifyInfo(PSAS_LL_PHYDRV pPhyDrv, PBUS_INQUIRY_DATA pInquiryData)
{
    // Model becomes the vendor field followed directly by the product field, both at full width.
    // Zero bytes are turned into blanks because one inside the vendor field would end the string
    // before the product name: "ATA" and five zeros still puts the product at index 8.
    VQX_SAS_PHYSICAL &d = pPhyDrv->Data;
    constexpr std::size_t kVendor = sizeof pInquiryData->VendorId;
    constexpr std::size_t kProduct = sizeof pInquiryData->ProductId;
    for (std::size_t i = 0; i < kVendor; ++i)
        d.Model[i] = pInquiryData->VendorId[i] != 0 ? static_cast<CHAR>(pInquiryData->VendorId[i]) : ' ';
    for (std::size_t i = 0; i < kProduct; ++i)
        d.Model[kVendor + i] = pInquiryData->ProductId[i] != 0 ? static_cast<CHAR>(pInquiryData->ProductId[i]) : ' ';
    d.Model[kVendor + kProduct] = '\0';
    sas_copy_text(d.FWRev, reinterpret_cast<const CHAR *>(pInquiryData->ProductRevisionLevel), 4);
}

// A null pPhyDrv means the caller knows no record for this place; the disk is then looked up by
// SAS address and serial number, and a new record is made if that finds nothing. Returns -1 when
// no record can be allocated. Otherwise the result is that of the serial number read, so a nonzero
// value can come back although the record was made and refreshed.
LONG ProcessDiskDriveInfo(PSAS_LL_PHYDRV pPhyDrv, PSAS_LL_HBA pHba, PCSMI_SAS_PHY_ENTITY pPhy, PPOSITION pPosition,
                          PBUS_INQUIRY_DATA pInquiryData, BOOL BehindExpander)
{
    LONG rc = 0;
    if (pPhyDrv == nullptr) {
        // A drive that moved keeps its record, and is recorded where it is
        // now: its old place, empty or another drive's, is not its own.
        CHAR serial[kSerialNumberBytes];
        rc = CsmiGetSerialNumber(pHba, pPhy, serial, sizeof serial);
        if (rc == 0)
            pPhyDrv = FindPhyDrvByName(pHba->pPhyDrvHead, pPhy->Attached.bSASAddress,
                                       reinterpret_cast<const BYTE *>(serial), sizeof serial);
        if (pPhyDrv != nullptr)
            pPhyDrv->Position = *pPosition;
    }
    if (pPhyDrv == nullptr) {
        pPhyDrv = SasNew<SAS_LL_PHYDRV>();
        if (pPhyDrv == nullptr)
            return -1;
        pPhyDrv->Data.HbaIndex = pHba->Data.Index;
        pPhyDrv->Position = *pPosition;
        // Incremented before use, so a counter starting at 0 gives the first number 1. Expanders
        // draw from the same counter, so drive numbers may have gaps.
        pPhyDrv->Data.Index = ++pHba->NextIndex;
        pPhyDrv->Data.phyDrvBehindExpander = BehindExpander == 1 ? 1 : 0;
        pHba->pPhyDrvHead = InsertPhyDrv(pHba->pPhyDrvHead, pPhyDrv);
    }
    // Must come before the refresh, which tests Model to decide whether the drive has an identity.
    ProcessPhyDrvIdentifyInfo(pPhyDrv, pInquiryData);
    UpdatePhyDrvData(pHba, pPhyDrv, pPhy);
    // Cleared only after the refresh, because UpdatePhyDrvData reads bGhost to decide whether to
    // drop the old serial number, capacity, speed and location text.
    pPhyDrv->bGhost = 0;
    pPhyDrv->Status = 1;
    return rc;
}

// ---------------------------------------------------------------------------
// The refresh.

LONG UpdatePhyDrvData(PSAS_LL_HBA pHba, PSAS_LL_PHYDRV pPhyDrv, PCSMI_SAS_PHY_ENTITY pPhy)
{
    VQX_SAS_PHYSICAL &d = pPhyDrv->Data;
    d.Status = kDrvStatusOk;
    // A new record takes this branch too unless the disk's address is all zeros, since its own
    // address is still zero.
    if (!sas_same_address(pPhyDrv->bSASAddress, pPhy->Attached.bSASAddress) || pPhyDrv->bGhost) {
        // Another disk in this place, or the first sight of a configured
        // one: what is read only once is read again, and the prediction
        // kept from the last read is no longer this disk's.
        d.SerialNumber[0] = '\0';
        d.Capacity = 0;
        d.RotationalSpeed = 0;
        d.PredictiveFailure = 1;
    }
    // A configured drive found at last is no longer "Unknown": its place
    // is written anew.
    if (pPhyDrv->bGhost)
        d.LocationString[0] = '\0';
    // The address is stored only after the comparison above; stored earlier, a swapped disk would
    // look like the old one and keep its serial number and capacity.
    std::memcpy(pPhyDrv->bSASAddress, pPhy->Attached.bSASAddress, 8);
    HexArrayToString(d.szSASAddress, pPhyDrv->bSASAddress, 8);
    d.MemberLogDrv = kMemberNone;
    d.bPhyIdentifier = pPhy->Identify.bPhyIdentifier;
    d.Placement = 1;
    d.HotPlug = 3;
    sas_copy_text(d.HWLocation, pHba->Data.HWLocation, sizeof pHba->Data.HWLocation);
    // Sets the type that is_sata tests, so it has to precede the reads below. The protocol is
    // compared as a whole value: a target that reports SSP together with another protocol bit
    // counts as "other".
    switch (pPhy->Attached.bTargetPortProtocol) {
    case CSMI_SAS_PROTOCOL_SATA:
        d.bDrvType = kDrvTypeSata;
        break;
    case CSMI_SAS_PROTOCOL_SSP:
        d.bDrvType = kDrvTypeSas;
        break;
    default:
        d.bDrvType = kDrvTypeOther;
        break;
    }

    // A SATA drive is asked on every pass, other drives only while the field is empty. The same
    // holds for the capacity below.
    if (d.SerialNumber[0] == '\0' || is_sata(pPhyDrv))
        CsmiGetSerialNumber(pHba, pPhy, d.SerialNumber, sizeof d.SerialNumber);
    if (d.Capacity == 0 || is_sata(pPhyDrv))
        CsmiGetCapacity(pHba, pPhyDrv);
    // Zero means never read. SATA drives get "other" here without a command; the SSD check further
    // down changes it to solid state when the drive reports that.
    if (d.RotationalSpeed == 0) {
        if (is_sata(pPhyDrv))
            d.RotationalSpeed = kSpeedOther;
        else
            CsmiGetDriveSpeed(pHba, pPhyDrv);
    }
    if ((pHba->ulHbaDisableFlags & kDisableSmart) == 0)
        GetCsmiSmartStatus(pHba, pPhyDrv);
    // Has to run before the defect read and the SSD update, since both go ahead only when the
    // counter it leaves is 0.
    UpdateHBAPollCycles(pHba, pPhyDrv);
    if (!is_sata(pPhyDrv) && (pHba->ulHbaDisableFlags & kDisableDefectRead) == 0 && d.phyDrvPollsRemaining == 0)
        CsmiGetUsedReallocs(pHba, pPhyDrv);
    // Looks up the carrier's I2C handle, which the authentication query below passes to the HBA.
    GetDriveName(pHba, pPhyDrv);

    const unsigned model = pHba->Data.Model;
    // For these boards the defaults set above give way to values worked out from the phy:
    // Placement is 2 for an internal port and 3 otherwise.
    if (model >= 3 && model <= 13) {
        d.HotPlug = 2;
        d.Placement = IsInternalPort(model, pPhy->Identify.bPhyIdentifier) == 1 ? 2 : 3;
    }
    CsmiUpdateSSDData(pHba, pPhyDrv);
    CsmiGetCadrelAuthenticationStatus(pHba, pPhyDrv);

    // Runs after the SSD update so that it overrides a worn-out status. A drive with neither model
    // nor capacity is reported as having no identity, because that test comes first.
    if (model_empty(d.Model))
        d.Status = kDrvStatusNoIdentity;
    else if (d.Capacity == 0)
        d.Status = kDrvStatusFailed;
    FinishPhyDrvStatus(pPhyDrv);
    SetPhyDrvCondition(pPhyDrv);
    return 0;
}

// Settles which problem wins. A predicted failure replaces only "other" or "OK", so a worn-out SSD
// keeps its own status. A failed authentication then replaces anything but "failed": an OK drive
// with PredictiveFailure 3 and an unauthenticated carrier first becomes 3, then ends as 12.
void FinishPhyDrvStatus(PSAS_LL_PHYDRV pPhyDrv)
{
    VQX_SAS_PHYSICAL &d = pPhyDrv->Data;
    if ((d.Status == kDrvStatusOther || d.Status == kDrvStatusOk) && d.PredictiveFailure > 2)
        d.Status = kDrvStatusPredictiveFailure;
    if (d.Status != kDrvStatusFailed && d.phyDrvAuthenticationStatus == kAuthNotAuthenticated)
        d.Status = kDrvStatusNotAuthenticated;
}

// ---------------------------------------------------------------------------
// Capacity, speed, SMART, defects.

LONG CsmiGetCapacity(PSAS_LL_HBA pHba, PSAS_LL_PHYDRV pPhyDrv)
{
    VQX_SAS_PHYSICAL &d = pPhyDrv->Data;
    // Zeroed before the read, so a drive that does not answer ends the refresh with capacity 0,
    // which UpdatePhyDrvData turns into "failed".
    d.Capacity = 0;
    static const BYTE rc10[10] = {0x25};
    BYTE data[32];
    ULONG got = 0;
    LONG rc = drive_read(pHba, pPhyDrv, rc10, 8, data, sizeof data, &got);
    ULONG last = 0;
    ULONG length = 0;
    if (rc != 0 || !SasDecodeReadCapacity10(data, got, &last, &length))
        return rc != 0 ? rc : -2;
    // The drive returns the address of its last block, so the count is one more: last address 999
    // means 1000 blocks. Widening before the addition keeps 0xFFFFFFFF from wrapping to 0.
    uint64_t blocks = uint64_t{last} + 1;
    if (last == 0xFFFFFFFF) {
        // Too large for the 10-byte form.
        static const BYTE rc16[16] = {0x9E, 0x10, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 32};
        rc = drive_read(pHba, pPhyDrv, rc16, 32, data, sizeof data, &got);
        uint64_t last16 = 0;
        if (rc != 0 || !SasDecodeReadCapacity16(data, got, &last16, &length))
            return rc != 0 ? rc : -2;
        blocks = last16 + 1;
        // The 32-bit field cannot hold this count, so 0 stands for "too many to show"; Capacity is
        // worked out from the 64-bit count.
        d.NumOfBlocks = 0;
    } else {
        d.NumOfBlocks = static_cast<ULONG>(blocks);
    }
    d.BlockSize = length;
    d.Capacity = SasCapacityMiB(blocks, length);
    return 0;
}

LONG CsmiGetDriveSpeed(PSAS_LL_HBA pHba, PSAS_LL_PHYDRV pPhyDrv)
{
    // MODE SENSE(6) for the current values of page 4, with block descriptors disabled by the 0x08
    // bit. 255 is the most the one-byte allocation length can ask for.
    static const BYTE cdb[6] = {0x1A, 0x08, 0x04, 0, 255, 0};
    BYTE data[255];
    ULONG got = 0;
    LONG rc = drive_read(pHba, pPhyDrv, cdb, sizeof data, data, sizeof data, &got);
    // A failed read stores "other", which is not zero, so the page is not requested again until
    // the record is reset for another disk.
    pPhyDrv->Data.RotationalSpeed = rc == 0 ? SasDecodeRotationalSpeed(data, got) : kSpeedOther;
    return rc;
}

LONG CsmiIsSmartSupported(PSAS_LL_HBA pHba, PSAS_LL_PHYDRV pPhyDrv)
{
    // The same MODE SENSE form for page 0x1C, informational exceptions.
    static const BYTE cdb[6] = {0x1A, 0x08, 0x1C, 0, 255, 0};
    BYTE data[255];
    ULONG got = 0;
    LONG rc = drive_read(pHba, pPhyDrv, cdb, sizeof data, data, sizeof data, &got);
    // The 1 stored on failure is one of the two values that make GetCsmiSmartStatus ask again on
    // the next pass.
    pPhyDrv->Data.phyDrvSmartSupported = rc == 0 ? SasDecodeSmartSupport(data, got) : 1;
    return rc;
}

LONG GetCsmiSmartStatus(PSAS_LL_HBA pHba, PSAS_LL_PHYDRV pPhyDrv)
{
    VQX_SAS_PHYSICAL &d = pPhyDrv->Data;
    LONG rc = 0;
    // Asked again while the answer is unknown (never asked, or the
    // question failed): one failed MODE SENSE must not hide the drive's
    // failure prediction for good. A drive that said "disabled" is not
    // asked again.
    if (d.phyDrvSmartSupported == 0 || d.phyDrvSmartSupported == 1)
        rc = CsmiIsSmartSupported(pHba, pPhyDrv);
    // Only 3 lets the log page be read. Any other answer sets the prediction to 1, which
    // FinishPhyDrvStatus does not treat as a predicted failure.
    if (d.phyDrvSmartSupported != 3) {
        d.PredictiveFailure = 1;
        return rc;
    }
    static const BYTE cdb[10] = {0x4D, 0, 0x6F, 0, 0, 0, 0, 0x04, 0xB4, 0};
    // Must agree with bytes 7 and 8 of the CDB above: 0x04B4 is 1204.
    constexpr ULONG kLogBytes = 1204;
    BYTE data[kLogBytes];
    ULONG got = 0;
    rc = drive_read(pHba, pPhyDrv, cdb, kLogBytes, data, sizeof data, &got);
    if (rc == 0)
        d.PredictiveFailure = SasDecodePredictiveFailure(data, got);
    else if (d.PredictiveFailure < 2)
        d.PredictiveFailure = 1;
    // Otherwise a failed read is not news: the drive keeps its last known
    // prediction (and its status) until the page reads again.
    return rc;
}

// Counts passes so that costly reads run about once per kMaxPollTime seconds. With a poll time of
// 300 the counter is set to 3600 / 300 - 1 = 11 and falls by one per pass, so it is 0 on one pass
// in twelve. A poll time of 0 keeps it at 0, which means reading on every pass. One above 3600
// would make the division 0 and the subtraction wrap, so it is cut to 3600 for the whole HBA, and
// the counter stays 0.
void UpdateHBAPollCycles(PSAS_LL_HBA pHba, PSAS_LL_PHYDRV pPhyDrv)
{
    ULONG &polls = pPhyDrv->Data.phyDrvPollsRemaining;
    const ULONG p = pHba->ulPollTime;
    if (p == 0)
        polls = 0;
    else if (polls != 0)
        --polls;
    else if (p <= kMaxPollTime)
        polls = kMaxPollTime / p - 1;
    else
        pHba->ulPollTime = kMaxPollTime;
}

LONG CsmiGetUsedReallocs(PSAS_LL_HBA pHba, PSAS_LL_PHYDRV pPhyDrv)
{
    // The grown list in physical-sector format, its 4-byte header only.
    static const BYTE cdb[10] = {0x37, 0, 0x0D, 0, 0, 0, 0, 0, 4, 0};
    BYTE data[255];
    ULONG got = 0;
    LONG rc = drive_read(pHba, pPhyDrv, cdb, sizeof data, data, sizeof data, &got);
    ULONG count = 0;
    // An answer that cannot be decoded is treated as a failed read, so the last known count is
    // kept.
    if (rc == 0 && !SasDecodeGrownDefects(data, got, &count))
        rc = -2;
    if (rc == 0)
        pPhyDrv->Data.UsedReallocs = count;
    return rc;
}

// ---------------------------------------------------------------------------
// Bay and carrier handle.

void FindMatchingPhyDrvLocation(PSAS_LL_HBA pHba, PSAS_LL_PHYDRV pPhyDrv, BYTE bHostIndex, BYTE bPathId,
                                BYTE bTargetId, BYTE bLun)
{
    // Writes the bay and handle only when the HBA gives exactly one location, marks both its
    // address and bay as valid, and names this drive's own SAS address. Otherwise both fields keep
    // their values.
    ULONG size = 0;
    PBYTE buf = CsmiGetLocationBuffer(&size);
    if (buf == nullptr)
        return;
    if (CsmiGetLocation(pHba, bHostIndex, bPathId, bTargetId, bLun, buf, size) == 0) {
        const auto *loc = reinterpret_cast<const CSMI_SAS_GET_LOCATION_BUFFER *>(buf);
        if (SasLocationCount(*loc, size) == 1) {
            const CSMI_SAS_LOCATION_IDENTIFIER &id = loc->Location[0];
            constexpr ULONG kWanted = CSMI_SAS_LOCATE_SAS_ADDRESS_VALID | CSMI_SAS_LOCATE_BAY_IDENTIFIER_VALID;
            if ((id.bLocationFlags & kWanted) == kWanted && sas_same_address(id.bSASAddress, pPhyDrv->bSASAddress)) {
                pPhyDrv->BayId = id.bBayIdentifier;
                pPhyDrv->Data.phyDrvCadrelI2CHandle = id.bI2cDeviceHandle;
            }
        }
    }
    // The buffer belongs to this function, and every path after the null check comes through here.
    SasFreeMemory(buf);
}

void GetDriveName(PSAS_LL_HBA pHba, PSAS_LL_PHYDRV pPhyDrv)
{
    // The location is asked for by host, path, target and LUN, so the SAS address is translated
    // first. If that fails, the lookup is skipped and the bay and handle stay as they were.
    CSMI_SAS_GET_SCSI_ADDRESS_BUFFER address{};
    std::memcpy(address.bSASAddress, pPhyDrv->bSASAddress, 8);
    if (CsmiSasGetScsiAddress(pHba->hHBA, &address) == 0)
        FindMatchingPhyDrvLocation(pHba, pPhyDrv, address.bHostIndex, address.bPathId, address.bTargetId,
                                   address.bLun);
    // Filled later: the SCSI generic name, then the host's device name.
    pPhyDrv->Data.OsName[0] = '\0';
}

// ---------------------------------------------------------------------------
// SSD data.

LONG CsmiCheckSasPhyDrvSSDSupport(PSAS_LL_HBA pHba, PSAS_LL_PHYDRV pPhyDrv)
{
    VQX_SAS_PHYSICAL &d = pPhyDrv->Data;
    // LOG SENSE for page 0, the list of supported log pages; 252 is both the allocation length and
    // the buffer size.
    static const BYTE cdb[10] = {0x4D, 0, 0x40, 0, 0, 0, 0, 0, 252, 0};
    BYTE data[252];
    ULONG got = 0;
    LONG rc = drive_read(pHba, pPhyDrv, cdb, sizeof data, data, sizeof data, &got);
    if (rc != 0) {
        d.phyDrvSupportsWorkLoadLogPage = 0;
        set_ssd_unknown(d);
        return rc;
    }
    const SasLogPages pages = SasDecodeSupportedLogPages(data, got);
    // The pages listed also tell the media apart. For an SSD the speed from the mode page is
    // overwritten; for a rotating drive it stands.
    if (pages.bSolidState) {
        d.phyDrvMediaType = kMediaSolidState;
        d.RotationalSpeed = kSpeedSolidState;
    } else {
        d.phyDrvMediaType = kMediaRotating;
    }
    d.phyDrvSupportsWorkLoadLogPage = pages.bWorkloadLog ? 1 : 0;
    if (!pages.bSolidState || !pages.bWorkloadLog)
        set_ssd_unknown(d);
    return 0;
}

// Uses two ATA reads: IDENTIFY DEVICE for the rotation rate, then, for an SSD only, the log
// directory to see whether a workload log exists.
LONG CsmiCheckSataPhyDrvSSDSupport(PSAS_LL_HBA pHba, PSAS_LL_PHYDRV pPhyDrv)
{
    VQX_SAS_PHYSICAL &d = pPhyDrv->Data;
    constexpr ULONG kSector = 512;
    BYTE data[kSector];
    ULONG got = 0;
    LONG rc = drive_ata_read(pHba, pPhyDrv, 0xEC, 0, 0, kSector, data, sizeof data, &got);
    USHORT rate = 0;
    if (rc == 0 && !SasDecodeMediaRotationRate(data, got, &rate))
        rc = -2;
    if (rc != 0) {
        d.phyDrvSupportsWorkLoadLogPage = 0;
        set_ssd_unknown(d);
        return rc;
    }
    // A rate of 1 is ATA's code for non-rotating media. Everything else counts as rotating,
    // including 7200 and the 0 of a drive that reports no rate.
    if (rate != 1) {
        d.phyDrvMediaType = kMediaRotating;
        d.RotationalSpeed = kSpeedOther;
        set_ssd_unknown(d);
        return 0;
    }
    d.phyDrvMediaType = kMediaSolidState;
    d.RotationalSpeed = kSpeedSolidState;
    // READ LOG EXT of log address 0, one sector, which is the log directory.
    rc = drive_ata_read(pHba, pPhyDrv, 0x2F, 0x00, 1, kSector, data, sizeof data, &got);
    const bool workload = rc == 0 && SasDecodeLogDirectoryHasWorkloadLog(data, got);
    d.phyDrvSupportsWorkLoadLogPage = workload ? 1 : 0;
    if (!workload)
        set_ssd_unknown(d);
    // The result of the directory read is deliberately not returned: CsmiUpdateSSDData would take
    // an error as "media unknown" and undo the solid-state finding.
    return 0;  // an SSD all the same
}

LONG CsmiGetSasPhyDrvWorkloadLoggingInfo(PSAS_LL_HBA pHba, PSAS_LL_PHYDRV pPhyDrv, SasWorkloadLog *pLog)
{
    // kWorkloadLogBytes fills the low byte of the allocation length, so it must stay at or below
    // 255; a larger constant would not compile inside these braces.
    static const BYTE cdb[10] = {0x4D, 0, 0x76, 0, 0, 0, 0, 0, kWorkloadLogBytes, 0};
    BYTE data[kWorkloadLogBytes];
    ULONG got = 0;
    LONG rc = drive_read(pHba, pPhyDrv, cdb, sizeof data, data, sizeof data, &got);
    if (rc == 0 && !SasDecodeWorkloadLog(data, got, pLog))
        rc = -2;
    return rc;
}

LONG CsmiGetSataPhyDrvWorkloadLoggingInfo(PSAS_LL_HBA pHba, PSAS_LL_PHYDRV pPhyDrv, SasWorkloadLog *pLog)
{
    BYTE data[kWorkloadLogBytes];
    ULONG got = 0;
    LONG rc = drive_ata_read(pHba, pPhyDrv, 0x2F, 0xB6, 1, sizeof data, data, sizeof data, &got);
    if (rc == 0 && !SasDecodeWorkloadLog(data, got, pLog))
        rc = -2;
    return rc;
}

// Endurance is in hundredths of a percent, so 9500 is 95% and 10000 is 100%. The hours estimate
// sets the first verdict, and high endurance use then overrides it: 9600 gives the 95% state and
// 9900 the 98% state. Worn out needs both 10000 or more and the drive's own SMART trip; 10000
// without the trip stays at 98%.
void UpdateSSDWearStatus(PSAS_LL_PHYDRV pPhyDrv)
{
    VQX_SAS_PHYSICAL &d = pPhyDrv->Data;
    // Tested first because an invalid log leaves endurance at 0xFFFFFFFF, which would pass every
    // limit below.
    if (d.phyDrvWorkLoadLogInvalid == 1) {
        d.phyDrvSSDWearStatus = kWearUnknown;
        return;
    }
    const ULONG h = d.phyDrvPowerOnHours;
    const ULONG e = d.phyDrvSSDPercentEnduranceUsed;
    d.phyDrvSSDWearStatus = d.phyDrvSSDEstHoursRemaining < 1368 ? kWearFewHoursLeft : kWearGood;
    if (h == 0 || e == 0)
        d.phyDrvSSDWearStatus = kWearGood;
    if (e > 9499) {
        d.phyDrvSSDWearStatus = e <= 9799 ? kWear95Percent : kWear98Percent;
        if (e > 9999 && d.phyDrvWLLSmart == 1) {
            d.phyDrvSSDWearStatus = kWearWornOut;
            d.Status = kDrvStatusSsdWornOut;
        }
    }
}

LONG CsmiUpdateSSDData(PSAS_LL_HBA pHba, PSAS_LL_PHYDRV pPhyDrv)
{
    VQX_SAS_PHYSICAL &d = pPhyDrv->Data;
    // Runs on every pass, whatever the poll counter says, so the media type is refreshed even when
    // the wear values are not.
    LONG rc = is_sata(pPhyDrv) ? CsmiCheckSataPhyDrvSSDSupport(pHba, pPhyDrv)
                               : CsmiCheckSasPhyDrvSSDSupport(pHba, pPhyDrv);
    if (rc != 0) {
        d.phyDrvMediaType = kMediaUnknown;
        set_ssd_unknown(d);
    }
    // On other models the wear values are never read, but the media type found above is kept.
    if (!SasSecondGenerationModel(pHba->Data.Model)) {
        set_ssd_unknown(d);
        return rc;
    }
    // A failed support check leaves here too, with its error code, because its media type was just
    // set to unknown.
    if (d.phyDrvMediaType != kMediaSolidState || d.phyDrvSupportsWorkLoadLogPage != 1 || d.phyDrvPollsRemaining != 0)
        return rc;  // the values of the last read stand

    SasWorkloadLog log{};
    rc = is_sata(pPhyDrv) ? CsmiGetSataPhyDrvWorkloadLoggingInfo(pHba, pPhyDrv, &log)
                          : CsmiGetSasPhyDrvWorkloadLoggingInfo(pHba, pPhyDrv, &log);
    if (rc != 0) {
        set_ssd_unknown(d);
        return rc;
    }
    if (log.bSmartTrip)
        d.phyDrvWLLSmart = 1;
    const ULONG h = log.ulPowerOnHours;
    const ULONG e = log.ulEnduranceUsed;
    d.phyDrvPowerOnHours = h;
    d.phyDrvSSDPercentEnduranceUsed = e;
    // Values outside the accepted range make the whole log invalid, not just the one field.
    // Setting the flag is what makes UpdateSSDWearStatus report "unknown".
    if (h == 0xFFFF || e > 0x7FFF) {
        d.phyDrvPowerOnHours = kUnknown;
        d.phyDrvSSDPercentEnduranceUsed = kUnknown;
        d.phyDrvSSDEstHoursRemaining = kUnknown;
        d.phyDrvWorkLoadLogInvalid = 1;
    } else if (h == 0 || e == 0) {
        d.phyDrvSSDEstHoursRemaining = kUnknown;
    } else {
        // Hours so far over the share of endurance used, less the hours so
        // far; past full endurance nothing is left.
        const long double estimate = std::trunc(static_cast<long double>(h) / (e / 10000.0L) - h);
        d.phyDrvSSDEstHoursRemaining = estimate > 0 ? static_cast<ULONG>(estimate) : 0;
    }
    UpdateSSDWearStatus(pPhyDrv);
    return 0;
}

// ---------------------------------------------------------------------------
// Drive carriers.

LONG CsmiGetDirectAttachedCadrelData(PSAS_LL_HBA pHba, PSAS_LL_PHYDRV pPhyDrv)
{
    VQX_SAS_PHYSICAL &d = pPhyDrv->Data;
    CSMI_SAS_I2C_TRANSFER_BUFFER i2c{};
    i2c.bI2cDeviceHandle = d.phyDrvCadrelI2CHandle;
    i2c.I2cDataBuffer.uOffset = 0;
    i2c.I2cDataBuffer.uTransferLength = 13;
    // Reads the first 13 bytes through the handle found by the location lookup. Both versions
    // become 0 if the transfer fails or the bytes cannot be decoded, while the return value
    // reports the transfer alone.
    LONG rc = CsmiSasReadI2C(pHba->hHBA, &i2c);
    if (rc != 0 || !SasDecodeCarrierVersions(i2c.I2cDataBuffer.bDataBuffer, 13, &d.phyDrvCadrelAppFWVersion,
                                             &d.phyDrvCadrelBootldrFwVersion)) {
        d.phyDrvCadrelAppFWVersion = 0;
        d.phyDrvCadrelBootldrFwVersion = 0;
    }
    return rc;
}

LONG CsmiGetCadrelAuthenticationStatus(PSAS_LL_HBA pHba, PSAS_LL_PHYDRV pPhyDrv)
{
    VQX_SAS_PHYSICAL &d = pPhyDrv->Data;
    CSMI_SAS_CADREL_INFO_BUFFER info{};
    info.bI2cDeviceHandle = d.phyDrvCadrelI2CHandle;
    LONG rc = CsmiSasGetCadrelInfo(pHba->hHBA, &info);
    // No answer and no carrier present both count as "unknown", which does not affect the drive's
    // status; only "not authenticated" does.
    if (rc != 0 || info.CadrelInfo.bDevicePresent == 0) {
        d.phyDrvAuthenticationStatus = kAuthUnknown;
        d.phyDrvCadrelAppFWVersion = 0;
        d.phyDrvCadrelBootldrFwVersion = 0;
        return rc;
    }
    switch (info.CadrelInfo.bAuthenticationStatus) {
    case 1:
        d.phyDrvAuthenticationStatus = kAuthAuthenticated;
        // Firmware versions are read only from an authenticated carrier; the two cases below clear
        // them.
        return CsmiGetDirectAttachedCadrelData(pHba, pPhyDrv);
    case 255:
        d.phyDrvAuthenticationStatus = kAuthNotAuthenticated;
        break;
    case 0:
        d.phyDrvAuthenticationStatus = kAuthNotSupported;
        break;
    default:
        // An unlisted value leaves both the authentication status and the versions as they were.
        return rc;
    }
    d.phyDrvCadrelAppFWVersion = 0;
    d.phyDrvCadrelBootldrFwVersion = 0;
    return rc;
}

// Needs BayId and the authentication status to be set already. The command goes to the entity in
// pPhy, not to the drive, and the bay number in the CDB picks the carrier.
LONG CsmiGetExpndrAttchdCadrelData(PSAS_LL_HBA pHba, PSAS_LL_PHYDRV pPhyDrv, PCSMI_SAS_PHY_ENTITY pPhy)
{
    VQX_SAS_PHYSICAL &d = pPhyDrv->Data;
    // The enclosure processor's copy of the carrier registers of one bay.
    const BYTE cdb[10] = {0x26, 0, pPhyDrv->BayId, 0, 0, 0, 0x23, 0, 16, 0};
    BYTE regs[16];
    ULONG got = 0;
    LONG rc = SasSspRead(pHba, SasTargetOfEntity(pPhy), cdb, sizeof cdb, sizeof regs, regs, sizeof regs, &got);
    // Decoded into locals first, so a failed read or decode leaves the versions in the record
    // untouched.
    BYTE app = 0;
    BYTE boot = 0;
    if (rc == 0 && !SasDecodeCarrierVersions(regs, got, &app, &boot))
        rc = -2;
    if (rc != 0)
        return rc;
    const bool authenticated = d.phyDrvAuthenticationStatus == kAuthAuthenticated;
    d.phyDrvCadrelAppFWVersion = authenticated ? app : 0;
    d.phyDrvCadrelBootldrFwVersion = authenticated ? boot : 0;
    return 0;
}
