// Command buffers of the MPT SAS drivers' management interface (CSMI, in its
// Linux form), the driver's host-information reply and the SCSI generic
// driver's address record, as the device controls carry them.
//
// Every buffer starts with an IOCTL_HEADER and is filled in place by the
// driver. Multi-byte fields are little-endian (host order here); SAS
// addresses are 8 bytes, most significant first, as on the wire. The
// layouts are the drivers': every size and every offset the library or the
// simulated HBA reads is asserted below.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <sys/ioctl.h>

// Declares the records that a caller and the SAS drivers exchange through device controls, with
// the control codes, flag values and buffer sizes needed to build a request; nothing here runs. A
// caller fills the header and the input fields of the buffer that belongs to a code, issues the
// control, then reads the status and the reply from the same memory. The structs are not packed:
// field order and reserved bytes give the offsets under natural alignment, and the asserts stop
// the build when an edit moves a checked field. The MPT host-information, SCSI generic and INQUIRY
// records at the end have no IOCTL_HEADER.
static_assert(std::endian::native == std::endian::little,
              "CSMI buffers are little-endian and laid out in host order");

using BYTE = uint8_t;
using PBYTE = BYTE *;
using USHORT = uint16_t;
using ULONG = uint32_t;
using PULONG = ULONG *;
using LONG = int32_t;
using BOOL = int32_t;
using CHAR = char;
using PCHAR = char *;

// Device-control codes.
inline constexpr unsigned CC_CSMI_SAS_GET_DRIVER_INFO = 0xCC770001;
// The code alone does not fix a buffer's size, since the RAID configuration and pass-through
// buffers vary in length; the size travels in the header's Length. The constants are unsigned
// because these values do not fit a signed 32-bit int.
inline constexpr unsigned CC_CSMI_SAS_GET_CNTLR_CONFIG = 0xCC770002;
inline constexpr unsigned CC_CSMI_SAS_GET_CNTLR_STATUS = 0xCC770003;
inline constexpr unsigned CC_CSMI_SAS_GET_RAID_INFO = 0xCC77000A;
inline constexpr unsigned CC_CSMI_SAS_GET_RAID_CONFIG = 0xCC77000B;
inline constexpr unsigned CC_CSMI_SAS_GET_PHY_INFO = 0xCC770014;
inline constexpr unsigned CC_CSMI_SAS_SMP_PASSTHRU = 0xCC770017;
inline constexpr unsigned CC_CSMI_SAS_SSP_PASSTHRU = 0xCC770018;
inline constexpr unsigned CC_CSMI_SAS_STP_PASSTHRU = 0xCC770019;
inline constexpr unsigned CC_CSMI_SAS_GET_SATA_SIGNATURE = 0xCC770020;
inline constexpr unsigned CC_CSMI_SAS_GET_SCSI_ADDRESS = 0xCC770021;
inline constexpr unsigned CC_CSMI_SAS_GET_DEVICE_ADDRESS = 0xCC770022;
inline constexpr unsigned CC_CSMI_SAS_GET_CONNECTOR_INFO = 0xCC770024;
inline constexpr unsigned CC_CSMI_SAS_GET_LOCATION = 0xCC770025;
inline constexpr unsigned CC_CSMI_SAS_GET_CADREL_INFO = 0xCC770026;
inline constexpr unsigned CC_CSMI_SAS_READ_I2C = 0xCC770028;

// Every command is bounded by the driver's own time-out, in seconds.
inline constexpr ULONG kCsmiTimeoutSeconds = 60;

// Device types and protocol bits of a phy's identify and attached parts.
inline constexpr BYTE CSMI_SAS_NO_DEVICE_ATTACHED = 0x00;
// Device types are whole values to compare for equality, not bits: 0x30 contains both 0x10 and
// 0x20, so a bit test for an end device would also accept a fanout expander.
inline constexpr BYTE CSMI_SAS_END_DEVICE = 0x10;
inline constexpr BYTE CSMI_SAS_EDGE_EXPANDER_DEVICE = 0x20;
inline constexpr BYTE CSMI_SAS_FANOUT_EXPANDER_DEVICE = 0x30;
// Unlike the device types, the protocols are single bits and can be combined: 0x0E means SMP, STP
// and SSP together, so test them with a mask.
inline constexpr BYTE CSMI_SAS_PROTOCOL_SATA = 0x01;
inline constexpr BYTE CSMI_SAS_PROTOCOL_SMP = 0x02;
inline constexpr BYTE CSMI_SAS_PROTOCOL_STP = 0x04;
inline constexpr BYTE CSMI_SAS_PROTOCOL_SSP = 0x08;

// Sets the array length of both the phy and the connector replies, so it is part of the driver's
// layout and not a tunable limit: changing it alters both buffer sizes and fails their asserts.
inline constexpr int CSMI_SAS_MAX_PHYS = 32;
inline constexpr BYTE CSMI_SAS_IO_BUS_PCI = 3;
// Neither status is 0, so a zeroed buffer that was never filled reads as neither good nor failed.
inline constexpr ULONG CSMI_SAS_CNTLR_STATUS_GOOD = 1;
inline constexpr ULONG CSMI_SAS_CNTLR_STATUS_FAILED = 2;
inline constexpr ULONG CSMI_SAS_SSP_READ = 0x01;
inline constexpr ULONG CSMI_SAS_STP_READ_PIO = 0x11;

// Four 4-byte and two 2-byte fields fill the 20 bytes without padding, and the payload behind them
// starts on a 4-byte boundary.
struct IOCTL_HEADER {
    ULONG IOControllerNumber;
    // Buffer size less 20: a controller configuration buffer of 200 bytes gives 180. For buffers
    // with a variable tail the tail counts too, so a value taken from sizeof alone would be wrong.
    ULONG Length;  // bytes after the header
    // Separate from the result of the ioctl call itself: the call can succeed while the driver
    // reports a failure here, so both need checking before the payload is used.
    ULONG ReturnCode;  // the driver's CSMI status; 0 is success
    ULONG Timeout;
    USHORT Direction;
    USHORT Reserved;
};
using PIOCTL_HEADER = IOCTL_HEADER *;
static_assert(sizeof(IOCTL_HEADER) == 20);
static_assert(offsetof(IOCTL_HEADER, IOControllerNumber) == 0 && offsetof(IOCTL_HEADER, Length) == 4 &&
              offsetof(IOCTL_HEADER, ReturnCode) == 8 && offsetof(IOCTL_HEADER, Timeout) == 12 &&
              offsetof(IOCTL_HEADER, Direction) == 16);

// --- driver information ----------------------------------------------------

struct CSMI_SAS_DRIVER_INFO {
    // Two arrays of 81 bytes end at the even offset 162, which lets the 16-bit revisions follow
    // without padding. Changing only one length would shift them.
    CHAR szName[81];
    CHAR szDescription[81];
    USHORT usMajorRevision;
    USHORT usMinorRevision;
    USHORT usBuildRevision;
    USHORT usReleaseRevision;
    USHORT usCSMIMajorRevision;
    USHORT usCSMIMinorRevision;
};
struct CSMI_SAS_DRIVER_INFO_BUFFER {
    IOCTL_HEADER IoctlHeader;
    CSMI_SAS_DRIVER_INFO Information;
};
using PCSMI_SAS_DRIVER_INFO_BUFFER = CSMI_SAS_DRIVER_INFO_BUFFER *;
// The fields end at byte 194 (20 + 174); the header's 4-byte alignment rounds the size up to 196,
// so the last 2 bytes are padding and carry no data.
static_assert(sizeof(CSMI_SAS_DRIVER_INFO_BUFFER) == 196);
static_assert(offsetof(CSMI_SAS_DRIVER_INFO_BUFFER, Information) == 20);
static_assert(offsetof(CSMI_SAS_DRIVER_INFO, szName) == 0 && offsetof(CSMI_SAS_DRIVER_INFO, szDescription) == 81 &&
              offsetof(CSMI_SAS_DRIVER_INFO, usMajorRevision) == 162 &&
              offsetof(CSMI_SAS_DRIVER_INFO, usMinorRevision) == 164 &&
              offsetof(CSMI_SAS_DRIVER_INFO, usBuildRevision) == 166 &&
              offsetof(CSMI_SAS_DRIVER_INFO, usReleaseRevision) == 168);

// --- controller configuration and status ------------------------------------

struct CSMI_SAS_PCI_BUS_ADDRESS {
    BYTE bBusNumber;
    BYTE bDeviceNumber;
    BYTE bFunctionNumber;
    BYTE bReserved;
};
struct CSMI_SAS_IO_BUS_ADDRESS {
    // Meaningful when bIoBusType is CSMI_SAS_IO_BUS_PCI; the 28 reserved bytes keep the address
    // area at 32 bytes.
    CSMI_SAS_PCI_BUS_ADDRESS PciAddress;
    BYTE bReserved[28];
};
static_assert(sizeof(CSMI_SAS_IO_BUS_ADDRESS) == 32);

struct CSMI_SAS_CNTLR_CONFIG {
    ULONG uBaseIoAddress;
    ULONG uBaseMemoryAddressLow;
    ULONG uBaseMemoryAddressHigh;
    // For example 0x12345678 is subsystem device 0x1234 of subsystem vendor 0x5678. The MPT host
    // information keeps the same two ids in separate 16-bit fields, so split this value before
    // comparing.
    ULONG uBoardID;  // subsystem device id << 16 | subsystem vendor id
    USHORT usSlotNumber;
    BYTE bControllerClass;
    BYTE bIoBusType;
    CSMI_SAS_IO_BUS_ADDRESS BusAddress;
    CHAR szSerialNumber[81];
    // The serial number ends at the odd offset 133; this byte brings the revisions to 134.
    BYTE bReserved0;
    USHORT usMajorRevision;
    USHORT usMinorRevision;
    USHORT usBuildRevision;
    USHORT usReleaseRevision;
    USHORT usBIOSMajorRevision;
    USHORT usBIOSMinorRevision;
    USHORT usBIOSBuildRevision;
    USHORT usBIOSReleaseRevision;
    // The BIOS revisions end at offset 150, so the compiler inserts 2 bytes and this field lands
    // at 152. No assert names its offset; the total of 180 bytes is what guards it and the fields
    // after it.
    ULONG uControllerFlags;
    USHORT usRromMajorRevision;
    USHORT usRromMinorRevision;
    USHORT usRromBuildRevision;
    USHORT usRromReleaseRevision;
    USHORT usRromBIOSMajorRevision;
    USHORT usRromBIOSMinorRevision;
    USHORT usRromBIOSBuildRevision;
    USHORT usRromBIOSReleaseRevision;
    BYTE bReserved[8];
};
using PCSMI_SAS_CNTLR_CONFIG = CSMI_SAS_CNTLR_CONFIG *;
struct CSMI_SAS_CNTLR_CONFIG_BUFFER {
    IOCTL_HEADER IoctlHeader;
    CSMI_SAS_CNTLR_CONFIG Configuration;
};
using PCSMI_SAS_CNTLR_CONFIG_BUFFER = CSMI_SAS_CNTLR_CONFIG_BUFFER *;
static_assert(sizeof(CSMI_SAS_CNTLR_CONFIG) == 180);
static_assert(sizeof(CSMI_SAS_CNTLR_CONFIG_BUFFER) == 200);
static_assert(offsetof(CSMI_SAS_CNTLR_CONFIG, uBoardID) == 12 && offsetof(CSMI_SAS_CNTLR_CONFIG, usSlotNumber) == 16 &&
              offsetof(CSMI_SAS_CNTLR_CONFIG, bIoBusType) == 19 && offsetof(CSMI_SAS_CNTLR_CONFIG, BusAddress) == 20 &&
              offsetof(CSMI_SAS_CNTLR_CONFIG, szSerialNumber) == 52 &&
              offsetof(CSMI_SAS_CNTLR_CONFIG, usMajorRevision) == 134 &&
              offsetof(CSMI_SAS_CNTLR_CONFIG, usMinorRevision) == 136 &&
              offsetof(CSMI_SAS_CNTLR_CONFIG, usBuildRevision) == 138 &&
              offsetof(CSMI_SAS_CNTLR_CONFIG, usReleaseRevision) == 140 &&
              offsetof(CSMI_SAS_CNTLR_CONFIG, usBIOSMajorRevision) == 142 &&
              offsetof(CSMI_SAS_CNTLR_CONFIG, usBIOSMinorRevision) == 144 &&
              offsetof(CSMI_SAS_CNTLR_CONFIG, usBIOSBuildRevision) == 146 &&
              offsetof(CSMI_SAS_CNTLR_CONFIG, usBIOSReleaseRevision) == 148);

struct CSMI_SAS_CNTLR_STATUS {
    ULONG uStatus;  // 1 good, 2 failed
    ULONG uOfflineReason;
    BYTE bReserved[28];
};
struct CSMI_SAS_CNTLR_STATUS_BUFFER {
    IOCTL_HEADER IoctlHeader;
    CSMI_SAS_CNTLR_STATUS Status;
};
using PCSMI_SAS_CNTLR_STATUS_BUFFER = CSMI_SAS_CNTLR_STATUS_BUFFER *;
static_assert(sizeof(CSMI_SAS_CNTLR_STATUS_BUFFER) == 56);
static_assert(offsetof(CSMI_SAS_CNTLR_STATUS_BUFFER, Status) == 20);

// --- RAID sets ---------------------------------------------------------------

struct CSMI_SAS_RAID_INFO {
    ULONG uNumRaidSets;
    // A full 32-bit number from the driver, while a set's own drive count is one byte. Bounding it
    // by kMaxRaidDrivesPerSet before computing a buffer size keeps a bad reply from asking for a
    // huge allocation.
    ULONG uMaxDrivesPerSet;
    BYTE bReserved[92];
};
struct CSMI_SAS_RAID_INFO_BUFFER {
    IOCTL_HEADER IoctlHeader;
    CSMI_SAS_RAID_INFO Information;
};
using PCSMI_SAS_RAID_INFO_BUFFER = CSMI_SAS_RAID_INFO_BUFFER *;
static_assert(sizeof(CSMI_SAS_RAID_INFO_BUFFER) == 120);
static_assert(offsetof(CSMI_SAS_RAID_INFO, uNumRaidSets) == 0 && offsetof(CSMI_SAS_RAID_INFO, uMaxDrivesPerSet) == 4);

// Made of bytes only, so it has no padding and consecutive drives lie exactly 136 bytes apart.
// Model, firmware and serial number are fixed-width fields: copy them by width, since a full field
// leaves no room for a terminating zero.
struct CSMI_SAS_RAID_DRIVES {
    BYTE bModel[40];
    BYTE bFirmware[8];
    BYTE bSerialNumber[40];
    BYTE bSASAddress[8];
    BYTE bSASLun[8];
    BYTE bDriveStatus;
    BYTE bDriveUsage;
    BYTE bReserved[30];
};
using PCSMI_SAS_RAID_DRIVES = CSMI_SAS_RAID_DRIVES *;
static_assert(sizeof(CSMI_SAS_RAID_DRIVES) == 136);
static_assert(offsetof(CSMI_SAS_RAID_DRIVES, bFirmware) == 40 && offsetof(CSMI_SAS_RAID_DRIVES, bSerialNumber) == 48 &&
              offsetof(CSMI_SAS_RAID_DRIVES, bSASAddress) == 88 && offsetof(CSMI_SAS_RAID_DRIVES, bSASLun) == 96 &&
              offsetof(CSMI_SAS_RAID_DRIVES, bDriveStatus) == 104 && offsetof(CSMI_SAS_RAID_DRIVES, bDriveUsage) == 105);

struct CSMI_SAS_RAID_CONFIG {
    ULONG uRaidSetIndex;
    ULONG uCapacity;
    ULONG uStripeSize;
    BYTE bRaidType;
    BYTE bStatus;
    BYTE bInformation;
    // Says how many entries of Drives are filled. A reader must also stop at the number of entries
    // its buffer was sized for, or it runs past the allocation.
    BYTE bDriveCount;
    BYTE bReserved[20];
    // Room for n drives takes kRaidConfigFixedBytes + n * 136 bytes: 464 for 3 drives, 34736 for
    // the maximum of 255. The struct's sizeof already includes one drive, so adding n drives to it
    // would count one too many.
    CSMI_SAS_RAID_DRIVES Drives[1];  // bDriveCount entries; the buffer is sized for them
};
struct CSMI_SAS_RAID_CONFIG_BUFFER {
    IOCTL_HEADER IoctlHeader;
    CSMI_SAS_RAID_CONFIG Configuration;
};
using PCSMI_SAS_RAID_CONFIG_BUFFER = CSMI_SAS_RAID_CONFIG_BUFFER *;
inline constexpr std::size_t kRaidConfigFixedBytes = 56;  // header and the configuration before its drives
// bDriveCount is a byte: no set lists more drives.
inline constexpr ULONG kMaxRaidDrivesPerSet = 255;
// Ties the hand-written 56 to the layout (20 for the header, 36 before the drives), so a field
// added before Drives cannot leave buffer sizes computed from the constant too small.
static_assert(offsetof(CSMI_SAS_RAID_CONFIG_BUFFER, Configuration) + offsetof(CSMI_SAS_RAID_CONFIG, Drives) ==
              kRaidConfigFixedBytes);
static_assert(sizeof(CSMI_SAS_RAID_CONFIG_BUFFER) == 192);
static_assert(offsetof(CSMI_SAS_RAID_CONFIG, uCapacity) == 4 && offsetof(CSMI_SAS_RAID_CONFIG, uStripeSize) == 8 &&
              offsetof(CSMI_SAS_RAID_CONFIG, bRaidType) == 12 && offsetof(CSMI_SAS_RAID_CONFIG, bStatus) == 13 &&
              offsetof(CSMI_SAS_RAID_CONFIG, bInformation) == 14 && offsetof(CSMI_SAS_RAID_CONFIG, bDriveCount) == 15 &&
              offsetof(CSMI_SAS_RAID_CONFIG, Drives) == 36);

// --- phys ------------------------------------------------------------------

struct CSMI_SAS_IDENTIFY {
    BYTE bDeviceType;
    BYTE bRestricted;
    BYTE bInitiatorPortProtocol;
    BYTE bTargetPortProtocol;
    BYTE bRestricted2[8];
    // Print or compare it byte by byte from index 0. Loading it as a 64-bit integer on this
    // little-endian host would reverse the address.
    BYTE bSASAddress[8];
    BYTE bPhyIdentifier;
    BYTE bSignalClass;
    BYTE bReserved[6];
};
static_assert(sizeof(CSMI_SAS_IDENTIFY) == 28);
static_assert(offsetof(CSMI_SAS_IDENTIFY, bDeviceType) == 0 && offsetof(CSMI_SAS_IDENTIFY, bTargetPortProtocol) == 3 &&
              offsetof(CSMI_SAS_IDENTIFY, bSASAddress) == 12 && offsetof(CSMI_SAS_IDENTIFY, bPhyIdentifier) == 20);

// Identify describes the phy itself and Attached what is at the other end of its link; both share
// one layout, so code that wants the connected device must take care to read Attached.
struct CSMI_SAS_PHY_ENTITY {
    CSMI_SAS_IDENTIFY Identify;
    BYTE bPortIdentifier;
    BYTE bNegotiatedLinkRate;
    BYTE bMinimumLinkRate;
    BYTE bMaximumLinkRate;
    BYTE bPhyChangeCount;
    BYTE bAutoDiscover;
    BYTE bPhyFeatures;
    BYTE bReserved;
    // Look at its bDeviceType first: CSMI_SAS_NO_DEVICE_ATTACHED is 0, so a zeroed entry also
    // counts as an empty phy, and the address then says nothing.
    CSMI_SAS_IDENTIFY Attached;
};
using PCSMI_SAS_PHY_ENTITY = CSMI_SAS_PHY_ENTITY *;
static_assert(sizeof(CSMI_SAS_PHY_ENTITY) == 64);
static_assert(offsetof(CSMI_SAS_PHY_ENTITY, bPortIdentifier) == 28 &&
              offsetof(CSMI_SAS_PHY_ENTITY, bNegotiatedLinkRate) == 29 && offsetof(CSMI_SAS_PHY_ENTITY, Attached) == 36);

struct CSMI_SAS_PHY_INFO {
    // A byte can say up to 255, but Phy has 32 entries; a loop needs both limits.
    BYTE bNumberOfPhys;
    BYTE bReserved[3];
    CSMI_SAS_PHY_ENTITY Phy[CSMI_SAS_MAX_PHYS];
};
struct CSMI_SAS_PHY_INFO_BUFFER {
    IOCTL_HEADER IoctlHeader;
    CSMI_SAS_PHY_INFO Information;
};
using PCSMI_SAS_PHY_INFO_BUFFER = CSMI_SAS_PHY_INFO_BUFFER *;
static_assert(sizeof(CSMI_SAS_PHY_INFO_BUFFER) == 2072);
static_assert(offsetof(CSMI_SAS_PHY_INFO_BUFFER, Information) == 20 && offsetof(CSMI_SAS_PHY_INFO, Phy) == 4);

// --- SMP pass-through ----------------------------------------------------------

struct CSMI_SAS_SMP_REQUEST {
    BYTE bFrameType;  // 40h
    BYTE bFunction;
    BYTE bReserved[2];
    BYTE bAdditionalRequestBytes[1016];
};
// Has the same size and nearly the same shape as the request, so a mix-up of the two compiles and
// passes the size check; only the frame type byte tells them apart.
struct CSMI_SAS_SMP_RESPONSE {
    BYTE bFrameType;  // 41h
    BYTE bFunction;
    BYTE bFunctionResult;
    BYTE bReserved;
    BYTE bAdditionalResponseBytes[1016];
};
static_assert(sizeof(CSMI_SAS_SMP_REQUEST) == 1020 && sizeof(CSMI_SAS_SMP_RESPONSE) == 1020);

// Request and response have separate areas in one buffer, so the reply does not overwrite the
// request. Both areas have a fixed size, and the buffer's sizeof can be used as it stands.
struct CSMI_SAS_SMP_PASSTHRU {
    BYTE bPhyIdentifier;
    BYTE bPortIdentifier;
    BYTE bConnectionRate;
    BYTE bReserved;
    BYTE bDestinationSASAddress[8];
    ULONG uRequestLength;
    CSMI_SAS_SMP_REQUEST Request;
    // Success has three levels, to be checked in order: the header's ReturnCode for the driver,
    // this field for the connection to the target, and the response's bFunctionResult for the SMP
    // function.
    BYTE bConnectionStatus;
    BYTE bReserved2[3];
    ULONG uResponseBytes;
    CSMI_SAS_SMP_RESPONSE Response;
};
struct CSMI_SAS_SMP_PASSTHRU_BUFFER {
    IOCTL_HEADER IoctlHeader;
    CSMI_SAS_SMP_PASSTHRU Parameters;
};
using PCSMI_SAS_SMP_PASSTHRU_BUFFER = CSMI_SAS_SMP_PASSTHRU_BUFFER *;
static_assert(sizeof(CSMI_SAS_SMP_PASSTHRU_BUFFER) == 2084);
static_assert(offsetof(CSMI_SAS_SMP_PASSTHRU, bDestinationSASAddress) == 4 &&
              offsetof(CSMI_SAS_SMP_PASSTHRU, uRequestLength) == 12 && offsetof(CSMI_SAS_SMP_PASSTHRU, Request) == 16 &&
              offsetof(CSMI_SAS_SMP_PASSTHRU, bConnectionStatus) == 1036 &&
              offsetof(CSMI_SAS_SMP_PASSTHRU, uResponseBytes) == 1040 &&
              offsetof(CSMI_SAS_SMP_PASSTHRU, Response) == 1044);

// --- SSP pass-through ----------------------------------------------------------

struct CSMI_SAS_SSP_PASSTHRU {
    BYTE bPhyIdentifier;
    BYTE bPortIdentifier;
    BYTE bConnectionRate;
    BYTE bReserved;
    BYTE bDestinationSASAddress[8];
    BYTE bLun[8];
    // bCDB holds at most 16 bytes; a longer command continues in bAdditionalCDB, counted by
    // bAdditionalCDBLength.
    BYTE bCDBLength;
    BYTE bAdditionalCDBLength;
    // Pads the command block to offset 24, where the assert expects it.
    BYTE bReserved2[2];
    BYTE bCDB[16];
    ULONG uFlags;
    BYTE bAdditionalCDB[24];
    // Must not exceed the data area actually allocated behind the buffer, because the driver
    // transfers by this length.
    ULONG uDataLength;
};
struct CSMI_SAS_SSP_PASSTHRU_STATUS {
    BYTE bConnectionStatus;
    BYTE bSSPStatus;
    BYTE bReserved[2];
    BYTE bDataPresent;
    BYTE bStatus;  // SCSI status
    // Two separate bytes, not a USHORT, so they have to be combined by hand. Whatever they say,
    // bResponse ends after 256 bytes.
    BYTE bResponseLength[2];
    BYTE bResponse[256];
    // The number of bytes actually moved, which can be less than uDataLength; data beyond it is
    // whatever the buffer held before.
    ULONG uDataBytes;
};
struct CSMI_SAS_SSP_PASSTHRU_BUFFER {
    IOCTL_HEADER IoctlHeader;
    CSMI_SAS_SSP_PASSTHRU Parameters;
    CSMI_SAS_SSP_PASSTHRU_STATUS Status;
    BYTE bDataBuffer[1];  // uDataLength bytes; the buffer is sized for them
};
using PCSMI_SAS_SSP_PASSTHRU_BUFFER = CSMI_SAS_SSP_PASSTHRU_BUFFER *;
// The data starts at 360 although the struct is 364 bytes long, because 3 bytes of tail padding
// follow the one-byte array. Reading from the end of the struct instead would skip the first 4
// data bytes.
inline constexpr std::size_t kSspDataOffset = 360;
inline constexpr std::size_t kSspBufferBytes = 364;  // without the data area
// kSspBufferBytes less the 20-byte header. For 96 bytes of data the buffer is 364 + 96 = 460 bytes
// and Length 344 + 96 = 440; the data fills bytes 360 to 455 and the last 4 stay spare.
inline constexpr std::size_t kSspLengthBytes = 344;  // Length without the data area
static_assert(offsetof(CSMI_SAS_SSP_PASSTHRU_BUFFER, bDataBuffer) == kSspDataOffset);
static_assert(sizeof(CSMI_SAS_SSP_PASSTHRU_BUFFER) == kSspBufferBytes);
static_assert(offsetof(CSMI_SAS_SSP_PASSTHRU, bLun) == 12 && offsetof(CSMI_SAS_SSP_PASSTHRU, bCDBLength) == 20 &&
              offsetof(CSMI_SAS_SSP_PASSTHRU, bCDB) == 24 && offsetof(CSMI_SAS_SSP_PASSTHRU, uFlags) == 40 &&
              offsetof(CSMI_SAS_SSP_PASSTHRU, uDataLength) == 68);
static_assert(offsetof(CSMI_SAS_SSP_PASSTHRU_BUFFER, Status) == 92 &&
              offsetof(CSMI_SAS_SSP_PASSTHRU_STATUS, bConnectionStatus) == 0 &&
              offsetof(CSMI_SAS_SSP_PASSTHRU_STATUS, bDataPresent) == 4 &&
              offsetof(CSMI_SAS_SSP_PASSTHRU_STATUS, bStatus) == 5 &&
              offsetof(CSMI_SAS_SSP_PASSTHRU_STATUS, bResponse) == 8 &&
              offsetof(CSMI_SAS_SSP_PASSTHRU_STATUS, uDataBytes) == 264);

// --- STP pass-through ----------------------------------------------------------

struct CSMI_SAS_STP_PASSTHRU {
    BYTE bPhyIdentifier;
    BYTE bPortIdentifier;
    BYTE bConnectionRate;
    BYTE bReserved;
    BYTE bDestinationSASAddress[8];
    BYTE bReserved2[4];
    // A SATA register frame from host to device, with the ATA command code in byte 2. It takes the
    // place that the SCSI command block has in the SSP request.
    BYTE bCommandFIS[20];
    ULONG uFlags;
    ULONG uDataLength;
};
struct CSMI_SAS_STP_PASSTHRU_STATUS {
    BYTE bConnectionStatus;
    BYTE bReserved[3];
    // The device's register frame in reply: byte 2 is the ATA status and byte 3 the ATA error. It
    // reports the command's outcome, while bConnectionStatus covers only reaching the device.
    BYTE bStatusFIS[20];
    ULONG uSCR[16];
    ULONG uDataBytes;
};
struct CSMI_SAS_STP_PASSTHRU_BUFFER {
    IOCTL_HEADER IoctlHeader;
    CSMI_SAS_STP_PASSTHRU Parameters;
    CSMI_SAS_STP_PASSTHRU_STATUS Status;
    BYTE bDataBuffer[1];
};
using PCSMI_SAS_STP_PASSTHRU_BUFFER = CSMI_SAS_STP_PASSTHRU_BUFFER *;
// Same scheme as for SSP: data at 156, struct size 160, Length 20 less than the buffer. A 512-byte
// read needs 672 bytes, with Length 652 and data in bytes 156 to 667.
inline constexpr std::size_t kStpDataOffset = 156;
inline constexpr std::size_t kStpBufferBytes = 160;
inline constexpr std::size_t kStpLengthBytes = 140;
static_assert(offsetof(CSMI_SAS_STP_PASSTHRU_BUFFER, bDataBuffer) == kStpDataOffset);
static_assert(sizeof(CSMI_SAS_STP_PASSTHRU_BUFFER) == kStpBufferBytes);
static_assert(offsetof(CSMI_SAS_STP_PASSTHRU, bCommandFIS) == 16 && offsetof(CSMI_SAS_STP_PASSTHRU, uFlags) == 36 &&
              offsetof(CSMI_SAS_STP_PASSTHRU, uDataLength) == 40);
static_assert(offsetof(CSMI_SAS_STP_PASSTHRU_BUFFER, Status) == 64 &&
              offsetof(CSMI_SAS_STP_PASSTHRU_STATUS, bStatusFIS) == 4 &&
              offsetof(CSMI_SAS_STP_PASSTHRU_STATUS, uSCR) == 24 &&
              offsetof(CSMI_SAS_STP_PASSTHRU_STATUS, uDataBytes) == 88);

// --- addresses, connectors ------------------------------------------------------

struct CSMI_SAS_SATA_SIGNATURE_BUFFER {
    IOCTL_HEADER IoctlHeader;
    // Chooses the phy to ask about; the signature frame is the answer.
    BYTE bPhyIdentifier;
    BYTE bReserved[3];
    BYTE bSignatureFIS[20];
};
using PCSMI_SAS_SATA_SIGNATURE_BUFFER = CSMI_SAS_SATA_SIGNATURE_BUFFER *;
static_assert(sizeof(CSMI_SAS_SATA_SIGNATURE_BUFFER) == 44);

// Maps a SAS address and LUN to the host, path, target and LUN numbers of the operating system.
// CSMI_SAS_GET_DEVICE_ADDRESS_BUFFER is the reverse lookup with the two groups swapped; both are
// 40 bytes, so the size asserts cannot reveal a buffer used with the wrong code.
struct CSMI_SAS_GET_SCSI_ADDRESS_BUFFER {
    IOCTL_HEADER IoctlHeader;
    BYTE bSASAddress[8];
    BYTE bSASLun[8];
    // One byte wide, while host_no is 16 bits in the MPT host information and 32 bits in the SCSI
    // generic record; compare the values as integers, not the raw bytes.
    BYTE bHostIndex;
    BYTE bPathId;
    BYTE bTargetId;
    BYTE bLun;
};
using PCSMI_SAS_GET_SCSI_ADDRESS_BUFFER = CSMI_SAS_GET_SCSI_ADDRESS_BUFFER *;
static_assert(sizeof(CSMI_SAS_GET_SCSI_ADDRESS_BUFFER) == 40);
static_assert(offsetof(CSMI_SAS_GET_SCSI_ADDRESS_BUFFER, bSASAddress) == 20 &&
              offsetof(CSMI_SAS_GET_SCSI_ADDRESS_BUFFER, bHostIndex) == 36 &&
              offsetof(CSMI_SAS_GET_SCSI_ADDRESS_BUFFER, bLun) == 39);

struct CSMI_SAS_GET_DEVICE_ADDRESS_BUFFER {
    IOCTL_HEADER IoctlHeader;
    BYTE bHostIndex;
    BYTE bPathId;
    BYTE bTargetId;
    BYTE bLun;
    BYTE bSASAddress[8];
    BYTE bSASLun[8];
};
using PCSMI_SAS_GET_DEVICE_ADDRESS_BUFFER = CSMI_SAS_GET_DEVICE_ADDRESS_BUFFER *;
static_assert(sizeof(CSMI_SAS_GET_DEVICE_ADDRESS_BUFFER) == 40);

struct CSMI_SAS_CONNECTOR_INFO {
    ULONG uPinout;
    // Fixed-width text of 16 bytes; bound any copy by the width, as a full field has no
    // terminating zero.
    BYTE bConnector[16];
    BYTE bLocation;
    BYTE bReserved[11];
    ULONG uConnectorPinout;
};
struct CSMI_SAS_CONNECTOR_INFO_BUFFER {
    IOCTL_HEADER IoctlHeader;
    // One slot for each possible phy, used or not, so the reply has a fixed size and carries no
    // count of its own.
    CSMI_SAS_CONNECTOR_INFO Reference[CSMI_SAS_MAX_PHYS];
};
using PCSMI_SAS_CONNECTOR_INFO_BUFFER = CSMI_SAS_CONNECTOR_INFO_BUFFER *;
static_assert(sizeof(CSMI_SAS_CONNECTOR_INFO) == 36);
static_assert(sizeof(CSMI_SAS_CONNECTOR_INFO_BUFFER) == 1172);
static_assert(offsetof(CSMI_SAS_CONNECTOR_INFO, bConnector) == 4 && offsetof(CSMI_SAS_CONNECTOR_INFO, bLocation) == 20 &&
              offsetof(CSMI_SAS_CONNECTOR_INFO, uConnectorPinout) == 32);

// --- drive locations, drive carriers --------------------------------------------------

inline constexpr ULONG CSMI_SAS_LOCATE_SAS_ADDRESS_VALID = 0x01;
// These bits are tested in bLocationFlags before the matching field is read: with 0x21 both the
// SAS address and the bay identifier hold values, with 0x01 the bay byte must be ignored, even if
// it is 0.
inline constexpr ULONG CSMI_SAS_LOCATE_BAY_IDENTIFIER_VALID = 0x20;

struct CSMI_SAS_LOCATION_IDENTIFIER {
    // Four bytes wide despite its prefix, which is why the SAS address starts at offset 4.
    ULONG bLocationFlags;
    BYTE bSASAddress[8];
    BYTE bSASLun[8];
    BYTE bEnclosureIdentifier[8];
    BYTE bEnclosureName[32];
    BYTE bBayPrefix[32];
    BYTE bBayIdentifier;
    BYTE bLocationState;
    BYTE bEnclosureNumber;
    // The cadrel and I2C buffers below have a field of the same name, directly behind their
    // headers, which links a drive's location to requests about its carrier.
    BYTE bI2cDeviceHandle;
};
using PCSMI_SAS_LOCATION_IDENTIFIER = CSMI_SAS_LOCATION_IDENTIFIER *;
static_assert(sizeof(CSMI_SAS_LOCATION_IDENTIFIER) == 96);
static_assert(offsetof(CSMI_SAS_LOCATION_IDENTIFIER, bSASAddress) == 4 &&
              offsetof(CSMI_SAS_LOCATION_IDENTIFIER, bSASLun) == 12 &&
              offsetof(CSMI_SAS_LOCATION_IDENTIFIER, bEnclosureIdentifier) == 20 &&
              offsetof(CSMI_SAS_LOCATION_IDENTIFIER, bEnclosureName) == 28 &&
              offsetof(CSMI_SAS_LOCATION_IDENTIFIER, bBayPrefix) == 60 &&
              offsetof(CSMI_SAS_LOCATION_IDENTIFIER, bBayIdentifier) == 92 &&
              offsetof(CSMI_SAS_LOCATION_IDENTIFIER, bLocationState) == 93 &&
              offsetof(CSMI_SAS_LOCATION_IDENTIFIER, bEnclosureNumber) == 94 &&
              offsetof(CSMI_SAS_LOCATION_IDENTIFIER, bI2cDeviceHandle) == 95);

struct CSMI_SAS_GET_LOCATION_BUFFER {
    IOCTL_HEADER IoctlHeader;
    BYTE bHostIndex;
    BYTE bPathId;
    BYTE bTargetId;
    BYTE bLun;
    BYTE bIdentify;
    BYTE bNumberOfLocationIdentifiers;
    // Indexing Location steps by 96 bytes, which is right only when the driver reports that same
    // length here.
    BYTE bLengthOfLocationIdentifier;
    BYTE bReserved;
    CSMI_SAS_LOCATION_IDENTIFIER Location[1];  // as many as the buffer holds
};
using PCSMI_SAS_GET_LOCATION_BUFFER = CSMI_SAS_GET_LOCATION_BUFFER *;
inline constexpr std::size_t kLocationFixedBytes = 28;
// The count of identifiers is one byte, so 28 + 255 * 96 = 24508 bytes hold the largest possible
// reply and one call is enough; sizeof of the struct, 124, has room for a single identifier.
inline constexpr std::size_t kLocationBufferBytes = 24508;  // room for 255 identifiers
static_assert(offsetof(CSMI_SAS_GET_LOCATION_BUFFER, Location) == kLocationFixedBytes);
static_assert(kLocationFixedBytes + 255 * sizeof(CSMI_SAS_LOCATION_IDENTIFIER) == kLocationBufferBytes);
static_assert(offsetof(CSMI_SAS_GET_LOCATION_BUFFER, bHostIndex) == 20 &&
              offsetof(CSMI_SAS_GET_LOCATION_BUFFER, bPathId) == 21 &&
              offsetof(CSMI_SAS_GET_LOCATION_BUFFER, bTargetId) == 22 &&
              offsetof(CSMI_SAS_GET_LOCATION_BUFFER, bLun) == 23 &&
              offsetof(CSMI_SAS_GET_LOCATION_BUFFER, bIdentify) == 24 &&
              offsetof(CSMI_SAS_GET_LOCATION_BUFFER, bNumberOfLocationIdentifiers) == 25 &&
              offsetof(CSMI_SAS_GET_LOCATION_BUFFER, bLengthOfLocationIdentifier) == 26);

struct CSMI_SAS_CADREL_INFO {
    BYTE bDevicePresent;
    BYTE bAuthenticationStatus;
    BYTE bReserved[30];
};
struct CSMI_SAS_CADREL_INFO_BUFFER {
    IOCTL_HEADER IoctlHeader;
    BYTE bI2cDeviceHandle;
    // Starts at the odd offset 21, which works only because it consists of bytes; a wider field
    // inside would move it. The contents end at 53 and the buffer is padded to 56.
    CSMI_SAS_CADREL_INFO CadrelInfo;
};
using PCSMI_SAS_CADREL_INFO_BUFFER = CSMI_SAS_CADREL_INFO_BUFFER *;
static_assert(sizeof(CSMI_SAS_CADREL_INFO_BUFFER) == 56);
static_assert(offsetof(CSMI_SAS_CADREL_INFO_BUFFER, bI2cDeviceHandle) == 20 &&
              offsetof(CSMI_SAS_CADREL_INFO_BUFFER, CadrelInfo) == 21 &&
              offsetof(CSMI_SAS_CADREL_INFO, bAuthenticationStatus) == 1);

struct CSMI_SAS_I2C_DATA {
    USHORT uOffset;
    // Limits one transfer to 512 bytes. uTransferLength is wide enough to name more, so the caller
    // has to keep it within the array.
    BYTE bDataBuffer[512];
    USHORT uTransferLength;
};
struct CSMI_SAS_I2C_TRANSFER_BUFFER {
    IOCTL_HEADER IoctlHeader;
    BYTE bI2cDeviceHandle;
    // Brings the 16-bit offset field that follows to the even position 22.
    BYTE bReserved;
    CSMI_SAS_I2C_DATA I2cDataBuffer;
};
using PCSMI_SAS_I2C_TRANSFER_BUFFER = CSMI_SAS_I2C_TRANSFER_BUFFER *;
static_assert(sizeof(CSMI_SAS_I2C_TRANSFER_BUFFER) == 540);
static_assert(offsetof(CSMI_SAS_I2C_TRANSFER_BUFFER, bI2cDeviceHandle) == 20 &&
              offsetof(CSMI_SAS_I2C_TRANSFER_BUFFER, I2cDataBuffer) == 22 &&
              offsetof(CSMI_SAS_I2C_DATA, bDataBuffer) == 2 && offsetof(CSMI_SAS_I2C_DATA, uTransferLength) == 514);

// --- the MPT driver's host information ---------------------------------------------------

struct qv_header_t {
    uint32_t iocnum;  // the controller number, set by the caller
    uint32_t host;
    uint32_t channel;
    uint32_t id;
    uint32_t lun;
};
struct qv_host_info_t {
    qv_header_t hdr;
    uint16_t vendor;
    uint16_t device;
    uint16_t subsystem_vendor;
    uint16_t subsystem_id;
    // Device and function packed in the usual Linux way: device is devfn >> 3 and function devfn &
    // 7, so 0x19 is device 3, function 1. Unpack it before comparing with
    // CSMI_SAS_PCI_BUS_ADDRESS, which keeps them in separate bytes.
    uint8_t devfn;
    uint8_t bus;
    uint16_t host_no;  // the SCSI host number
    uint8_t fw_version[16];
    uint8_t serial_number[24];
    uint32_t ioc_status;
    uint32_t bus_phys_width;
    uint32_t base_io_addr;
    uint8_t upic_info[4];
    uint32_t hard_resets;
    uint32_t soft_resets;
    uint32_t timeouts;
};
static_assert(sizeof(qv_header_t) == 20);
static_assert(sizeof(qv_host_info_t) == 100);
static_assert(offsetof(qv_host_info_t, vendor) == 20 && offsetof(qv_host_info_t, devfn) == 28 &&
              offsetof(qv_host_info_t, bus) == 29 && offsetof(qv_host_info_t, host_no) == 30 &&
              offsetof(qv_host_info_t, fw_version) == 32 && offsetof(qv_host_info_t, serial_number) == 48 &&
              offsetof(qv_host_info_t, ioc_status) == 72 && offsetof(qv_host_info_t, upic_info) == 84 &&
              offsetof(qv_host_info_t, timeouts) == 96);
inline constexpr unsigned long kMptHostInfoRequest = 0x80645A14;  // read, type 'Z', number 20, 100 bytes
// The request number contains the struct's size (0x64 is 100), so a field added to qv_host_info_t
// would produce a different number; this check keeps the constant and the layout in step.
static_assert(_IOR('Z', 20, qv_host_info_t) == kMptHostInfoRequest);

// --- the SCSI generic driver's address of a device ------------------------------------------

struct sas_sg_scsi_id {
    int32_t host_no;
    int32_t channel;
    int32_t scsi_id;
    int32_t lun;
    int32_t scsi_type;  // 0 disk, 1 tape
    int16_t h_cmd_per_lun;
    int16_t d_queue_depth;
    int32_t unused[2];
};
static_assert(sizeof(sas_sg_scsi_id) == 32);
static_assert(offsetof(sas_sg_scsi_id, host_no) == 0 && offsetof(sas_sg_scsi_id, channel) == 4 &&
              offsetof(sas_sg_scsi_id, scsi_id) == 8 && offsetof(sas_sg_scsi_id, lun) == 12 &&
              offsetof(sas_sg_scsi_id, scsi_type) == 16);
// This number, unlike the MPT one, does not encode a size, so the 32-byte assert above is what
// ties the buffer to the request.
inline constexpr unsigned long kSgGetScsiIdRequest = 0x2276;

// --- device replies read through the pass-throughs ---------------------------------------------

// Standard INQUIRY data (and vendor pages of the same shape).
struct BUS_INQUIRY_DATA {
    // Mask with 0x1F before comparing with the kPeripheral constants, as the upper three bits are
    // a qualifier: 0x2D & 0x1F gives 0x0D, an enclosure.
    BYTE DeviceType;  // bits 0-4: peripheral device type
    BYTE DeviceTypeModifier;
    BYTE Versions;
    BYTE ResponseDataFormat;
    // Counts the bytes after this one, so the device has AdditionalLength + 5 bytes in all: 31
    // means 36, which ends right before VendorSpecific.
    BYTE AdditionalLength;
    BYTE Reserved[3];
    // In standard data this and the two fields after it are ASCII padded with spaces, without a
    // terminating zero; copy by width and trim.
    BYTE VendorId[8];
    BYTE ProductId[16];
    BYTE ProductRevisionLevel[4];
    BYTE VendorSpecific[20];  // inquiry bytes 36 to 55
    BYTE Reserved2[60];
};
using PBUS_INQUIRY_DATA = BUS_INQUIRY_DATA *;
static_assert(sizeof(BUS_INQUIRY_DATA) == 116);
static_assert(offsetof(BUS_INQUIRY_DATA, VendorId) == 8 && offsetof(BUS_INQUIRY_DATA, ProductId) == 16 &&
              offsetof(BUS_INQUIRY_DATA, ProductRevisionLevel) == 32 &&
              offsetof(BUS_INQUIRY_DATA, VendorSpecific) == 36);
// Turns an offset within the whole inquiry reply into an index into VendorSpecific, which starts
// at byte 36: byte 41 becomes index 5 and byte 54 index 18, both inside its 20 bytes.
inline constexpr std::size_t kInquiryByte41 = 41 - offsetof(BUS_INQUIRY_DATA, VendorSpecific);
inline constexpr std::size_t kInquiryByte54 = 54 - offsetof(BUS_INQUIRY_DATA, VendorSpecific);

inline constexpr BYTE kPeripheralDisk = 0x00;
inline constexpr BYTE kPeripheralTape = 0x01;
inline constexpr BYTE kPeripheralEnclosure = 0x0D;
