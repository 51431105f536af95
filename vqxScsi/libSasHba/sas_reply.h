// Readers of the replies the SAS discovery library gets from HBAs and the
// devices behind them. Each takes only the bytes a reply holds: a length or
// count the reply gives is checked against the buffer holding it (and
// against what was asked for), a reply that claims more is refused, and a
// field past the bytes returned is never read.
#pragma once

#include "csmi.h"

// DISCOVER of one expander phy, as the walk uses it.
struct SMP_Discover {
    BYTE bAttachedDeviceType;  // 0 none, 1 end device, 2 edge expander, 3 fan-out expander
    BYTE bTargetProtocol;  // bit 0 SATA, 1 SMP, 2 STP, 3 SSP
    BYTE bSASAddress[8];  // of the expander phy
    BYTE bAttachedSASAddress[8];
    BYTE bVirtualPhy;  // 1: the expander's own enclosure processor
};

// REPORT MANUFACTURER INFORMATION, response-frame bytes 4 to 80.
struct SMPResponseReportManufacturerInformation {
    BYTE bReserved[8];
    BYTE VendorId[8];
    BYTE ProductId[16];
    BYTE ProductRevision[4];
    BYTE ComponentVendorId[8];
    BYTE ComponentId[16];
    BYTE ComponentRevision[4];
    BYTE bReserved2[9];
    BYTE CRC[4];
};
using PSMPResponseReportManufacturerInformation = SMPResponseReportManufacturerInformation *;
static_assert(sizeof(SMPResponseReportManufacturerInformation) == 77);
static_assert(offsetof(SMPResponseReportManufacturerInformation, VendorId) == 8 &&
              offsetof(SMPResponseReportManufacturerInformation, ProductId) == 16 &&
              offsetof(SMPResponseReportManufacturerInformation, ProductRevision) == 32);

// VPD page 85h (management network addresses).
struct TBM_INQUIRY_DATA {
    BYTE Header[8];
    CHAR LocalManagIP[24];
    BYTE Reserved[4];
    CHAR PartnerManagIP[24];
};
using PTBM_INQUIRY_DATA = TBM_INQUIRY_DATA *;
static_assert(sizeof(TBM_INQUIRY_DATA) == 60);
static_assert(offsetof(TBM_INQUIRY_DATA, LocalManagIP) == 8 && offsetof(TBM_INQUIRY_DATA, PartnerManagIP) == 36);

// SMP functions and their frame types.
inline constexpr BYTE kSmpRequestFrame = 0x40;
inline constexpr BYTE kSmpResponseFrame = 0x41;
inline constexpr BYTE kSmpReportGeneral = 0x00;
inline constexpr BYTE kSmpReportManufacturerInformation = 0x01;
inline constexpr BYTE kSmpDiscover = 0x10;
// Response-frame bytes each reader needs.
inline constexpr ULONG kReportGeneralBytes = 10;
inline constexpr ULONG kDiscoverBytes = 44;
inline constexpr ULONG kManufacturerBytes = 4 + sizeof(SMPResponseReportManufacturerInformation);

// The phys a PHY information reply lists, or -1 when it claims more than
// its 32 entries.
int SasPhyCount(const CSMI_SAS_PHY_INFO_BUFFER &reply);

// Pass-through status: 0, or -2 when the device was not reached, the
// command did not complete (SSP: SCSI status not 0; SMP: function result
// not 0), or the reply claims more bytes than were asked for or than the
// buffer holds. On 0, *pulBytes is the count of data (SSP, STP) or
// response-frame (SMP) bytes that count.
LONG SasSspStatus(const CSMI_SAS_SSP_PASSTHRU_BUFFER &reply, ULONG ulAsked, PULONG pulBytes);
LONG SasStpStatus(const CSMI_SAS_STP_PASSTHRU_BUFFER &reply, ULONG ulAsked, PULONG pulBytes);
LONG SasSmpStatus(const CSMI_SAS_SMP_PASSTHRU_BUFFER &reply, PULONG pulBytes);

// Response frames of `ulBytes` bytes. False when the frame is too short for
// what is read.
bool SasDecodeReportGeneral(const BYTE *pFrame, ULONG ulBytes, BYTE *pbNumberOfPhys);
bool SasDecodeDiscover(const BYTE *pFrame, ULONG ulBytes, SMP_Discover *pDiscover);

// The unit serial number of a VPD page 80h of `ulBytes` bytes: the bytes
// after the page header, every blank left out, at most ulSize - 1
// characters, trailing blanks removed. Empty when the page has no text.
void SasDecodeSerialNumber(const BYTE *pPage, ULONG ulBytes, PCHAR pszOut, ULONG ulSize);

// The first 4 characters of phy `ulPhy`'s connector name, trailing blanks
// removed, into a buffer of 4. False for a phy outside the 32 entries.
bool SasDecodeConnectorName(const CSMI_SAS_CONNECTOR_INFO_BUFFER &reply, ULONG ulPhy, PCHAR pszOut);

// Location identifiers a reply of a buffer of `ulBufferSize` bytes holds:
// the count it claims, at most as many as fit.
ULONG SasLocationCount(const CSMI_SAS_GET_LOCATION_BUFFER &reply, ULONG ulBufferSize);
// Drive entries a RAID configuration reply of a buffer of `ulBufferSize`
// bytes holds: bDriveCount, at most as many as fit.
ULONG SasRaidDriveCount(const CSMI_SAS_RAID_CONFIG_BUFFER &reply, ULONG ulBufferSize);

// Entry i of the identifiers or drives that follow a reply's fixed part
// (below the count the two functions above give).
inline CSMI_SAS_LOCATION_IDENTIFIER &SasLocationIdentifier(CSMI_SAS_GET_LOCATION_BUFFER &reply, ULONG i)
{
    auto *first = reinterpret_cast<CSMI_SAS_LOCATION_IDENTIFIER *>(reinterpret_cast<BYTE *>(&reply) +
                                                                   kLocationFixedBytes);
    return first[i];
}
inline CSMI_SAS_RAID_DRIVES &SasRaidDrive(CSMI_SAS_RAID_CONFIG_BUFFER &reply, ULONG i)
{
    auto *first = reinterpret_cast<CSMI_SAS_RAID_DRIVES *>(reinterpret_cast<BYTE *>(&reply) + kRaidConfigFixedBytes);
    return first[i];
}

// ---------------------------------------------------------------------------
// Drive data. Each reader takes the `ulBytes` bytes a drive returned; a
// field past them reads as absent, never from the rest of the buffer.

// READ CAPACITY (10): the last logical block address and the block length.
// False when the reply is too short to hold them.
bool SasDecodeReadCapacity10(const BYTE *pData, ULONG ulBytes, ULONG *pulLastLba, ULONG *pulBlockLength);
// READ CAPACITY (16), likewise.
bool SasDecodeReadCapacity16(const BYTE *pData, ULONG ulBytes, uint64_t *pullLastLba, ULONG *pulBlockLength);
// The capacity of `ullBlocks` blocks in units of 1048576 bytes, at most
// what 32 bits hold; 0 for a block length of 0 or above 1048576.
ULONG SasCapacityMiB(uint64_t ullBlocks, ULONG ulBlockLength);

// Rotational speed code of a MODE SENSE (6) reply carrying the rigid disk
// geometry page without block descriptors: 2 about 7200 rpm, 3 about 10000,
// 4 about 15000, 1 for any other rate or a page too short to give one.
BYTE SasDecodeRotationalSpeed(const BYTE *pData, ULONG ulBytes);
// SMART reporting of a MODE SENSE (6) reply carrying the informational
// exceptions control page: 2 disabled (DEXCPT set), 3 enabled, 1 when the
// reply is too short to say.
BYTE SasDecodeSmartSupport(const BYTE *pData, ULONG ulBytes);
// PredictiveFailure of an informational exceptions log page: 3 + (the
// qualifier >> 4) when its first parameter reports failure prediction
// (additional sense code 5Dh), else 2.
BYTE SasDecodePredictiveFailure(const BYTE *pData, ULONG ulBytes);
// The count of grown defects a READ DEFECT DATA (10) header gives, by its
// list format. False when the header is not all there.
bool SasDecodeGrownDefects(const BYTE *pData, ULONG ulBytes, ULONG *pulCount);

// The pages a LOG SENSE supported-pages page lists that the library looks
// for: 11h (solid state media) and 36h (the workload log).
struct SasLogPages {
    bool bSolidState;
    bool bWorkloadLog;
};
SasLogPages SasDecodeSupportedLogPages(const BYTE *pData, ULONG ulBytes);

// An SSD's workload log (SAS log page 36h or SATA log B6h, alike).
struct SasWorkloadLog {
    ULONG ulPowerOnHours;
    ULONG ulEnduranceUsed;  // in units of 0.01 percent
    bool bSmartTrip;
};
inline constexpr ULONG kWorkloadLogBytes = 128;
// False when the log is too short for its fields or of a version that
// sorts below "QV03".
bool SasDecodeWorkloadLog(const BYTE *pData, ULONG ulBytes, SasWorkloadLog *pLog);

// IDENTIFY DEVICE word 217 (nominal media rotation rate; 1 is solid state).
bool SasDecodeMediaRotationRate(const BYTE *pData, ULONG ulBytes, USHORT *pusRate);
// True when a general-purpose log directory has a version (word 0) and
// pages of log B6h (word 182).
bool SasDecodeLogDirectoryHasWorkloadLog(const BYTE *pData, ULONG ulBytes);
// The application and boot-loader firmware versions in drive-carrier
// registers (bytes 2 and 12). False when the registers are too short.
bool SasDecodeCarrierVersions(const BYTE *pRegisters, ULONG ulBytes, BYTE *pbApplication, BYTE *pbBootLoader);

// ---------------------------------------------------------------------------
// Enclosure services pages, read into buffers of kSesPageBytes.

inline constexpr USHORT kSesPageBytes = 2048;
inline constexpr BYTE kSesConfigurationPage = 0x01;
inline constexpr BYTE kSesStatusPage = 0x02;
inline constexpr BYTE kSesAdditionalElementPage = 0x0A;
inline constexpr BYTE kSesPowerSupply = 0x02;
inline constexpr BYTE kSesCooling = 0x03;
inline constexpr BYTE kSesTemperatureSensor = 0x04;
inline constexpr BYTE kSesArrayDeviceSlot = 0x17;

// What the configuration and status pages tell of one enclosure: per
// element type (power supply, cooling, temperature sensor, in that order)
// the best (smallest) and worst (largest) of its elements' values, and the
// array-device slots.
struct SasSesElements {
    BYTE bBest[3];  // 5 when the type has no counted element
    BYTE bWorst[3];  // 1 likewise
    bool bSlots;  // an array-device-slot type was listed
    BYTE bTotalBays;  // its number of possible elements
    BYTE bSlotStatus[256];  // status code of its overall element (0) and of each slot
};
// The elements of the configuration page's first enclosure, as the status
// page reports them. A type list or element list that would run past the
// bytes returned (or the page's own length) ends the walk there.
void SasDecodeSesElements(const BYTE *pConfig, ULONG ulConfigBytes, const BYTE *pStatus, ULONG ulStatusBytes,
                          SasSesElements *pOut);
// An enclosure without elements: what a failed status page gives.
SasSesElements SasSesNoElements();
// Status and condition of one element type from its worst and best values.
void SasSesResult(BYTE bType, BYTE bWorst, BYTE bBest, BYTE *pbStatus, BYTE *pbCondition);

// One phy descriptor of a device descriptor of the additional element
// status page.
struct SasSesSlotPhy {
    ULONG ulDescriptor;  // the device descriptor's number, from 1
    BYTE bSlot;  // its device slot number (0 when it gives none)
    BYTE bDeviceType;  // bits 4 to 6 of the phy descriptor's byte 0, in place
    BYTE bTargetProtocol;
    BYTE bAttachedSASAddress[8];
    BYTE bSASAddress[8];
};
// The most device descriptors handled: their numbers index the slot
// status codes and become bay numbers, both bytes.
inline constexpr ULONG kMaxSesDeviceDescriptors = 255;

// Calls f(const SasSesSlotPhy &) for every phy descriptor of every SAS
// device descriptor of an additional element status page of `ulBytes`
// bytes, in page order. The page ends at its length field, at the bytes
// returned, or at a descriptor that would run past either.
template <typename F>
void SasForEachSlotPhy(const BYTE *pPage, ULONG ulBytes, F f)
{
    constexpr ULONG kHeader = 8;
    constexpr ULONG kPhyDescriptorBytes = 28;
    if (pPage == nullptr || ulBytes < 4)
        return;
    // The page length counts the bytes after byte 3.
    ULONG end = ((ULONG{pPage[2]} << 8) | pPage[3]) + 4;
    if (end > ulBytes)
        end = ulBytes;
    ULONG j = 0;
    for (ULONG o = kHeader; o + 2 <= end && j < kMaxSesDeviceDescriptors;) {
        const ULONG size = ULONG{pPage[o + 1]} + 2;
        if (o + size > end)
            return;
        const bool index_present = (pPage[o] & 0x10) != 0;
        const ULONG part = o + (index_present ? 4 : 2);
        const ULONG next = o + size;
        if (part + 4 > next || ((pPage[part + 1] >> 6) & 0x03) != 0) {
            o = next;
            continue;
        }
        ++j;
        SasSesSlotPhy phy{};
        phy.ulDescriptor = j;
        phy.bSlot = pPage[part + 3];
        const ULONG first = part + (index_present ? 4 : 2);
        for (ULONG i = 0; i < pPage[part]; ++i) {
            const ULONG d = first + i * kPhyDescriptorBytes;
            if (d + kPhyDescriptorBytes > next)
                break;
            phy.bDeviceType = pPage[d] & 0x70;
            phy.bTargetProtocol = pPage[d + 3];
            for (int k = 0; k < 8; ++k) {
                phy.bAttachedSASAddress[k] = pPage[d + 4 + k];
                phy.bSASAddress[k] = pPage[d + 12 + k];
            }
            f(static_cast<const SasSesSlotPhy &>(phy));
        }
        o = next;
    }
}
