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
