// CSMI command layer of the SAS discovery library: one wrapper per command
// (header convention, lengths), and the pass-through requests built once
// above them. A builder allocates its own buffer, fills it, sends it, takes
// out what the reply holds and frees the buffer. The library never retries:
// a failed command is a failed read for that pass.
#include "sas_internal.h"

#include <algorithm>
#include <cstring>
#include <memory>

namespace {

// Deleter for buffers that came from SasGetMemory. With it in the unique_ptr, each early return in
// a builder releases the buffer without a call of its own.
struct FreeSas {
    void operator()(void *p) const { SasFreeMemory(p); }
};
template <typename T>
using SasBuffer = std::unique_ptr<T, FreeSas>;

// The byte count is separate from sizeof(T) because a pass-through buffer has its data area behind
// the fixed part. The memory arrives zeroed, so a request field that a builder leaves alone goes
// out as 0. An empty pointer means that the allocation failed, and the caller has to test for it.
template <typename T>
SasBuffer<T> sas_alloc(std::size_t bytes)
{
    void *p = nullptr;
    if (SasGetMemory(static_cast<ULONG>(bytes), &p) != 0)
        return SasBuffer<T>();
    return SasBuffer<T>(static_cast<T *>(p));
}

// Sets the header fields a wrapper owns and sends the command.
LONG send(SAS_HANDLE Handle, unsigned code, PIOCTL_HEADER pHeader, std::size_t ulBufferSize)
{
    // The size test has to come before the subtraction below: a buffer shorter than the header
    // would wrap the unsigned difference to a huge length.
    if (pHeader == nullptr || ulBufferSize < sizeof(IOCTL_HEADER))
        return -1;
    pHeader->Timeout = kCsmiTimeoutSeconds;
    // The same buffer carries the reply, so a code left from an earlier use is cleared before the
    // command goes out.
    pHeader->ReturnCode = 0;
    // Length counts only the bytes behind the header, while the call below is given the whole
    // size, header included.
    pHeader->Length = static_cast<ULONG>(ulBufferSize - sizeof(IOCTL_HEADER));
    return SasDeviceIoControl(Handle, code, pHeader, static_cast<unsigned>(ulBufferSize), nullptr);
}

// For commands whose whole buffer is one structure, so that sizeof(B) is the length. A null buffer
// is passed on as a null header, which send refuses with -1; this keeps a member address from
// being formed on a null pointer.
template <typename B>
LONG send_fixed(SAS_HANDLE Handle, unsigned code, B *pBuffer)
{
    return send(Handle, code, pBuffer != nullptr ? &pBuffer->IoctlHeader : nullptr, sizeof(B));
}

// The array reference fixes the destination at 8 bytes when compiled. The source is a bare
// pointer, so the caller vouches for 8 readable bytes there.
void copy_address(BYTE (&dst)[8], const BYTE *src)
{
    std::memcpy(dst, src, 8);
}

// Addressing of a pass-through: the rate is always the negotiated one.
template <typename Parameters>
void set_target(Parameters &p, const SasTarget &target)
{
    p.bPhyIdentifier = target.bPhyIdentifier;
    p.bPortIdentifier = target.bPortIdentifier;
    p.bConnectionRate = 0;
    copy_address(p.bDestinationSASAddress, target.bSASAddress);
}

// Hands out at most ulOutSize of the `got` bytes that count.
void hand_out(const void *from, ULONG got, PBYTE pOut, ULONG ulOutSize, PULONG pulGot)
{
    // The reported count is the capped one: 96 bytes received with room for 36 copies 36 and
    // reports 36. With a null pOut nothing is copied, yet the count is still set, so pulGot must
    // be a valid pointer.
    got = std::min(got, ulOutSize);
    if (pOut != nullptr && got != 0)
        std::memcpy(pOut, from, got);
    *pulGot = got;
}

}  // namespace

// ---------------------------------------------------------------------------
// Wrappers.

LONG CsmiSasGetDriverInfo(SAS_HANDLE Handle, PCSMI_SAS_DRIVER_INFO_BUFFER pDriverInfo)
{
    return send_fixed(Handle, CC_CSMI_SAS_GET_DRIVER_INFO, pDriverInfo);
}

LONG CsmiSasGetControllerConfig(SAS_HANDLE Handle, PCSMI_SAS_CNTLR_CONFIG_BUFFER pConfig)
{
    return send_fixed(Handle, CC_CSMI_SAS_GET_CNTLR_CONFIG, pConfig);
}

LONG CsmiSasGetControllerStatus(SAS_HANDLE Handle, PCSMI_SAS_CNTLR_STATUS_BUFFER pStatus)
{
    return send_fixed(Handle, CC_CSMI_SAS_GET_CNTLR_STATUS, pStatus);
}

LONG CsmiSasGetRaidInfo(SAS_HANDLE Handle, PCSMI_SAS_RAID_INFO_BUFFER pRaidInfo)
{
    // A null pRaidInfo comes back from here as -1, so the test of rc below also keeps the
    // dereference behind it from running on null.
    LONG rc = send_fixed(Handle, CC_CSMI_SAS_GET_RAID_INFO, pRaidInfo);
    // A set lists its drives in a byte-wide count: a larger maximum is no
    // driver's, and would size the configuration buffer by it.
    if (rc == 0 && pRaidInfo->Information.uMaxDrivesPerSet > kMaxRaidDrivesPerSet)
        return -1;
    return rc;
}

LONG CsmiSasGetRaidConfig(SAS_HANDLE Handle, ULONG ulBufferSize, PCSMI_SAS_RAID_CONFIG_BUFFER pRaidConfig)
{
    // The whole structure is demanded, not just the header, because Configuration is read after
    // the call.
    if (ulBufferSize < sizeof(CSMI_SAS_RAID_CONFIG_BUFFER))
        return -1;
    LONG rc = send(Handle, CC_CSMI_SAS_GET_RAID_CONFIG, pRaidConfig != nullptr ? &pRaidConfig->IoctlHeader : nullptr,
                   ulBufferSize);
    // The drive count in the reply is held against what SasRaidDriveCount returns for this buffer
    // size. A reply that claims more becomes a failure, so after a 0 the caller can rely on
    // bDriveCount staying within that bound.
    if (rc == 0 && pRaidConfig->Configuration.bDriveCount > SasRaidDriveCount(*pRaidConfig, ulBufferSize))
        return -1;
    return rc;
}

LONG CsmiSasGetPhyInfo(SAS_HANDLE Handle, PCSMI_SAS_PHY_INFO_BUFFER pPhyInfo)
{
    LONG rc = send_fixed(Handle, CC_CSMI_SAS_GET_PHY_INFO, pPhyInfo);
    // A negative phy count marks a reply that can't be used, so a command that itself succeeded is
    // still reported as failed.
    if (rc == 0 && SasPhyCount(*pPhyInfo) < 0)
        return -1;
    return rc;
}

LONG CsmiSasSmpPassThru(SAS_HANDLE Handle, PCSMI_SAS_SMP_PASSTHRU_BUFFER pSmpPassThru)
{
    LONG rc = send_fixed(Handle, CC_CSMI_SAS_SMP_PASSTHRU, pSmpPassThru);
    // Failure has two levels: rc tells whether the command went through, and only then does the
    // buffer hold a pass-through status worth reading.
    if (rc != 0)
        return rc;
    ULONG bytes = 0;
    // The byte count is dropped here because this wrapper has no parameter for it. SasSmpRequest
    // calls SasSmpStatus again to obtain it.
    return SasSmpStatus(*pSmpPassThru, &bytes);
}

// Parameters.uDataLength must be set before the call, and the buffer must have kSspBufferBytes
// plus that many bytes, since the size sent is worked out from the field. The count of returned
// bytes is not delivered through pulReturnDataBytes; SasSspRead takes it from the buffer
// afterwards.
LONG CsmiSasSspPassThru(SAS_HANDLE Handle, PULONG pulReturnDataBytes, PCSMI_SAS_SSP_PASSTHRU_BUFFER pSspPassThru)
{
    (void)pulReturnDataBytes;
    if (pSspPassThru == nullptr)
        return -1;
    // Read before the command goes out, because the buffer is also where the reply lands. The
    // status check then measures against the length that was asked for, whatever the field holds
    // afterwards.
    const ULONG asked = pSspPassThru->Parameters.uDataLength;
    LONG rc = send(Handle, CC_CSMI_SAS_SSP_PASSTHRU, &pSspPassThru->IoctlHeader, kSspBufferBytes + asked);
    if (rc != 0)
        return rc;
    ULONG bytes = 0;
    return SasSspStatus(*pSspPassThru, asked, &bytes);
}

LONG CsmiSasStpPassThru(SAS_HANDLE Handle, PULONG pulReturnDataBytes, PCSMI_SAS_STP_PASSTHRU_BUFFER pStpPassThru)
{
    (void)pulReturnDataBytes;
    // Unlike in the fixed-size wrappers, null can't be left to send, because uDataLength is read
    // from the buffer first.
    if (pStpPassThru == nullptr)
        return -1;
    // Kept from before the call for the same reason as in the SSP wrapper: it gives both the size
    // sent and the limit for the status check.
    const ULONG asked = pStpPassThru->Parameters.uDataLength;
    LONG rc = send(Handle, CC_CSMI_SAS_STP_PASSTHRU, &pStpPassThru->IoctlHeader, kStpBufferBytes + asked);
    if (rc != 0)
        return rc;
    ULONG bytes = 0;
    return SasStpStatus(*pStpPassThru, asked, &bytes);
}

LONG CsmiSasGetSataSignature(SAS_HANDLE Handle, PCSMI_SAS_SATA_SIGNATURE_BUFFER pSignature)
{
    return send_fixed(Handle, CC_CSMI_SAS_GET_SATA_SIGNATURE, pSignature);
}

LONG CsmiSasGetScsiAddress(SAS_HANDLE Handle, PCSMI_SAS_GET_SCSI_ADDRESS_BUFFER pAddress)
{
    return send_fixed(Handle, CC_CSMI_SAS_GET_SCSI_ADDRESS, pAddress);
}

LONG CsmiSasGetDeviceAddress(SAS_HANDLE Handle, PCSMI_SAS_GET_DEVICE_ADDRESS_BUFFER pAddress)
{
    return send_fixed(Handle, CC_CSMI_SAS_GET_DEVICE_ADDRESS, pAddress);
}

LONG CsmiSasGetConnectorInfo(SAS_HANDLE Handle, PCSMI_SAS_CONNECTOR_INFO_BUFFER pConnectorInfo)
{
    return send_fixed(Handle, CC_CSMI_SAS_GET_CONNECTOR_INFO, pConnectorInfo);
}

LONG CsmiSasGetLocation(SAS_HANDLE Handle, ULONG ulBufferSize, PCSMI_SAS_GET_LOCATION_BUFFER pLocation)
{
    if (ulBufferSize < kLocationFixedBytes)
        return -1;
    LONG rc = send(Handle, CC_CSMI_SAS_GET_LOCATION, pLocation != nullptr ? &pLocation->IoctlHeader : nullptr,
                   ulBufferSize);
    // The number of identifiers in the reply is checked against SasLocationCount for this buffer
    // size, in the same way as the drive count of a RAID configuration.
    if (rc == 0 && pLocation->bNumberOfLocationIdentifiers > SasLocationCount(*pLocation, ulBufferSize))
        return -1;
    return rc;
}

LONG CsmiSasGetCadrelInfo(SAS_HANDLE Handle, PCSMI_SAS_CADREL_INFO_BUFFER pCadrelInfo)
{
    return send_fixed(Handle, CC_CSMI_SAS_GET_CADREL_INFO, pCadrelInfo);
}

LONG CsmiSasReadI2C(SAS_HANDLE Handle, PCSMI_SAS_I2C_TRANSFER_BUFFER pI2c)
{
    return send_fixed(Handle, CC_CSMI_SAS_READ_I2C, pI2c);
}

// ---------------------------------------------------------------------------
// Pass-through requests.

SasTarget SasTargetOfEntity(const CSMI_SAS_PHY_ENTITY *pPhy)
{
    // The phy number comes from the Identify side and the address from the Attached side, so the
    // target is the device connected to this phy and not the phy itself. pPhy must not be null.
    SasTarget t{};
    t.bPhyIdentifier = pPhy->Identify.bPhyIdentifier;
    t.bPortIdentifier = pPhy->bPortIdentifier;
    copy_address(t.bSASAddress, pPhy->Attached.bSASAddress);
    return t;
}

SasTarget SasTargetOfDrive(const SAS_LL_PHYDRV *pPhyDrv)
{
    SasTarget t{};
    t.bPhyIdentifier = pPhyDrv->Data.bPhyIdentifier;
    // No port is taken from the drive record, so the request names kAnyPort and relies on the phy
    // and the address.
    t.bPortIdentifier = kAnyPort;
    copy_address(t.bSASAddress, pPhyDrv->bSASAddress);
    return t;
}

// On success pOut holds *pulGot bytes and zeros behind them; on failure *pulGot is 0 and pOut is
// all zeros. ulDataLength is the size of the transfer and ulOutSize the caller's room, and the two
// may differ. pOut may be null, but pulGot is written before any check and may not.
LONG SasSspRead(PSAS_LL_HBA pHba, const SasTarget &target, const BYTE *pCdb, BYTE bCdbLength, ULONG ulDataLength,
                PBYTE pOut, ULONG ulOutSize, PULONG pulGot)
{
    *pulGot = 0;
    if (pOut != nullptr)
        std::memset(pOut, 0, ulOutSize);
    // The CDB length is limited before the copy into the request's fixed CDB field below.
    if (pHba == nullptr || pCdb == nullptr || bCdbLength > 16)
        return -1;
    auto buf = sas_alloc<CSMI_SAS_SSP_PASSTHRU_BUFFER>(kSspBufferBytes + ulDataLength);
    if (!buf)
        return -1;
    auto &p = buf->Parameters;
    set_target(p, target);
    p.bCDBLength = bCdbLength;
    std::memcpy(p.bCDB, pCdb, bCdbLength);
    p.uFlags = CSMI_SAS_SSP_READ;
    // This must equal the data size used in the allocation above, because the wrapper derives the
    // number of bytes it sends from this field.
    p.uDataLength = ulDataLength;
    LONG rc = CsmiSasSspPassThru(pHba->hHBA, nullptr, buf.get());
    if (rc != 0)
        return rc;
    ULONG got = 0;
    // The wrapper has already accepted the status, so this second call serves only to get the byte
    // count, which the wrapper doesn't pass on.
    SasSspStatus(*buf, ulDataLength, &got);
    // The copy has to happen here, as the buffer is freed when the function returns.
    hand_out(buf->bDataBuffer, got, pOut, ulOutSize, pulGot);
    return 0;
}

// The SATA counterpart of SasSspRead, with the same rules for pOut and pulGot. The command is a
// FIS, taken as a reference to 20 bytes so that a shorter array doesn't compile.
LONG SasStpRead(PSAS_LL_HBA pHba, const SasTarget &target, const BYTE (&fis)[20], ULONG ulDataLength, PBYTE pOut,
                ULONG ulOutSize, PULONG pulGot)
{
    *pulGot = 0;
    if (pOut != nullptr)
        std::memset(pOut, 0, ulOutSize);
    if (pHba == nullptr)
        return -1;
    auto buf = sas_alloc<CSMI_SAS_STP_PASSTHRU_BUFFER>(kStpBufferBytes + ulDataLength);
    if (!buf)
        return -1;
    auto &p = buf->Parameters;
    set_target(p, target);
    std::memcpy(p.bCommandFIS, fis, sizeof fis);
    p.uFlags = CSMI_SAS_STP_READ_PIO;
    p.uDataLength = ulDataLength;
    LONG rc = CsmiSasStpPassThru(pHba->hHBA, nullptr, buf.get());
    if (rc != 0)
        return rc;
    ULONG got = 0;
    SasStpStatus(*buf, ulDataLength, &got);
    hand_out(buf->bDataBuffer, got, pOut, ulOutSize, pulGot);
    return 0;
}

LONG SasSmpRequest(PSAS_LL_HBA pHba, const SasTarget &target, const BYTE *pRequest, ULONG ulRequestLength,
                   PBYTE pOut, ULONG ulOutSize, PULONG pulGot)
{
    *pulGot = 0;
    if (pOut != nullptr)
        std::memset(pOut, 0, ulOutSize);
    // The request is copied over p.Request, so its length may not exceed that structure.
    if (pHba == nullptr || pRequest == nullptr || ulRequestLength > sizeof(CSMI_SAS_SMP_REQUEST))
        return -1;
    // Request and response both lie inside the fixed structure, so no data length is added here as
    // it is for SSP and STP.
    auto buf = sas_alloc<CSMI_SAS_SMP_PASSTHRU_BUFFER>(sizeof(CSMI_SAS_SMP_PASSTHRU_BUFFER));
    if (!buf)
        return -1;
    auto &p = buf->Parameters;
    set_target(p, target);
    p.uRequestLength = ulRequestLength;
    std::memcpy(&p.Request, pRequest, ulRequestLength);
    LONG rc = CsmiSasSmpPassThru(pHba->hHBA, buf.get());
    if (rc != 0)
        return rc;
    ULONG got = 0;
    SasSmpStatus(*buf, &got);
    hand_out(&p.Response, got, pOut, ulOutSize, pulGot);
    return 0;
}

namespace {

constexpr BYTE kInquiry = 0x12;
constexpr BYTE kInquiryEvpd = 0x01;
constexpr BYTE kReceiveDiagnosticResults = 0x1C;
// Goes into byte 1 of the CDB and makes the page code in byte 2 count.
constexpr BYTE kReceiveDiagnosticPcv = 0x01;
constexpr BYTE kPageUnitSerialNumber = 0x80;
constexpr BYTE kPageManagementAddresses = 0x85;
constexpr BYTE kPageVantrel = 0xCC;
// Passed to inquiry_page as a BYTE, so the structure must not grow beyond 255 bytes or the length
// would be cut.
constexpr ULONG kInquiryBytes = sizeof(BUS_INQUIRY_DATA);
constexpr ULONG kSerialPageBytes = 255;

LONG inquiry_page(PSAS_LL_HBA pHba, PCSMI_SAS_PHY_ENTITY pPhy, BYTE evpd, BYTE page, BYTE length, PBYTE pOut,
                  ULONG ulOutSize, PULONG pulGot)
{
    // The allocation length is put in byte 4 alone, with byte 3 at 0, which is why 255 is the
    // longest page that can be asked for. The same number is used as the transfer length.
    const BYTE cdb[6] = {kInquiry, evpd, page, 0, length, 0};
    return SasSspRead(pHba, SasTargetOfEntity(pPhy), cdb, sizeof cdb, length, pOut, ulOutSize, pulGot);
}

}  // namespace

LONG CsmiGetIdentifyInfo(PSAS_LL_HBA pHba, PCSMI_SAS_PHY_ENTITY pPhy, PBUS_INQUIRY_DATA pInquiryData)
{
    ULONG got = 0;
    // Without the EVPD bit and with page 0 the device returns its standard inquiry data. The count
    // is not passed on: a short reply still gives 0, with the rest of the structure zeroed.
    return inquiry_page(pHba, pPhy, 0, 0, kInquiryBytes, reinterpret_cast<PBYTE>(pInquiryData), kInquiryBytes, &got);
}

LONG CsmiGetVantrelInquiry(PSAS_LL_HBA pHba, PCSMI_SAS_PHY_ENTITY pPhy, PBUS_INQUIRY_DATA pInquiryData)
{
    ULONG got = 0;
    return inquiry_page(pHba, pPhy, kInquiryEvpd, kPageVantrel, kInquiryBytes, reinterpret_cast<PBYTE>(pInquiryData),
                        kInquiryBytes, &got);
}

LONG CsmiGetSerialNumber(PSAS_LL_HBA pHba, PCSMI_SAS_PHY_ENTITY pPhy, PCHAR pSerialNumber, ULONG ulSnSize)
{
    // Emptied before the command, so a failed read leaves an empty string and not the caller's old
    // text.
    if (pSerialNumber != nullptr && ulSnSize > 0)
        pSerialNumber[0] = '\0';
    BYTE page[kSerialPageBytes];
    ULONG got = 0;
    LONG rc = inquiry_page(pHba, pPhy, kInquiryEvpd, kPageUnitSerialNumber, kSerialPageBytes, page, sizeof page, &got);
    // The decoder is given the number of bytes received, not the size of the page buffer, so it
    // can tell a short page from a full one.
    if (rc == 0 && pSerialNumber != nullptr)
        SasDecodeSerialNumber(page, got, pSerialNumber, ulSnSize);
    return rc;
}

LONG CsmiGetTBMInquiry(PSAS_LL_HBA pHba, PCSMI_SAS_PHY_ENTITY pPhy, PTBM_INQUIRY_DATA pInquiryData)
{
    ULONG got = 0;
    return inquiry_page(pHba, pPhy, kInquiryEvpd, kPageManagementAddresses, sizeof(TBM_INQUIRY_DATA),
                        reinterpret_cast<PBYTE>(pInquiryData), sizeof(TBM_INQUIRY_DATA), &got);
}

LONG SspReceiveDiagnosticResults(PSAS_LL_HBA pHba, PCSMI_SAS_PHY_ENTITY pPhy, BYTE PageCode, PBYTE pBuffer,
                                 USHORT wBufferSize, PULONG pulGot)
{
    // The allocation length goes out high byte first: 0x0204 becomes 0x02, 0x04.
    const BYTE cdb[6] = {kReceiveDiagnosticResults, kReceiveDiagnosticPcv, PageCode, static_cast<BYTE>(wBufferSize >> 8),
                         static_cast<BYTE>(wBufferSize & 0xFF), 0};
    ULONG got = 0;
    // The transfer is asked for with 6 bytes more than the CDB allows, so 512 gives 518. The
    // caller's limit remains wBufferSize, and no more than 512 bytes would be handed out.
    LONG rc = SasSspRead(pHba, SasTargetOfEntity(pPhy), cdb, sizeof cdb, ULONG{wBufferSize} + 6, pBuffer, wBufferSize,
                         &got);
    // pulGot is optional here but not in SasSspRead, hence the local count.
    if (pulGot != nullptr)
        *pulGot = got;
    return rc;
}

namespace {

// The expander must not be null; both callers test for that first.
SasTarget target_of_expander(const SAS_LL_EXPANDER *pExpander)
{
    SasTarget t{};
    t.bPhyIdentifier = pExpander->bPhyIdentifier;
    t.bPortIdentifier = pExpander->bPortIdentifier;
    copy_address(t.bSASAddress, pExpander->bSASAddress);
    return t;
}

constexpr ULONG kSmpShortRequest = 4;
constexpr ULONG kSmpDiscoverRequest = 12;

}  // namespace

LONG CsmiSmpReportGeneral(PSAS_LL_HBA pHba, PSAS_LL_EXPANDER pExpander)
{
    if (pExpander == nullptr)
        return -1;
    const BYTE request[kSmpShortRequest] = {kSmpRequestFrame, kSmpReportGeneral, 0, 0};
    BYTE frame[kReportGeneralBytes];
    ULONG got = 0;
    LONG rc = SasSmpRequest(pHba, target_of_expander(pExpander), request, sizeof request, frame, sizeof frame, &got);
    if (rc != 0)
        return rc;
    BYTE phys = 0;
    // -2 tells a frame that arrived but could not be decoded from a request that was refused with
    // -1.
    if (!SasDecodeReportGeneral(frame, got, &phys))
        return -2;
    // Stored only after a good decode, so a failed request leaves the earlier phy count in place.
    pExpander->NumberOfPhys = phys;
    return 0;
}

LONG CsmiSmpReportManufacturerInformation(PSAS_LL_HBA pHba, PCSMI_SAS_PHY_ENTITY pPhy,
                                          PSMPResponseReportManufacturerInformation pMfgInfo)
{
    if (pPhy == nullptr || pMfgInfo == nullptr)
        return -1;
    std::memset(pMfgInfo, 0, sizeof *pMfgInfo);
    const BYTE request[kSmpShortRequest] = {kSmpRequestFrame, kSmpReportManufacturerInformation, 0, 0};
    BYTE frame[kManufacturerBytes];
    ULONG got = 0;
    LONG rc = SasSmpRequest(pHba, SasTargetOfEntity(pPhy), request, sizeof request, frame, sizeof frame, &got);
    if (rc != 0)
        return rc;
    // The first 4 bytes are the SMP response header, which the structure doesn't contain: 64
    // received bytes would copy 60. A frame of 4 bytes or fewer leaves the structure zeroed and
    // still returns 0. The structure must have room for kManufacturerBytes less 4.
    if (got > 4)
        std::memcpy(pMfgInfo, frame + 4, got - 4);
    return 0;
}

LONG SasSmpDiscoverPhy(PSAS_LL_HBA pHba, PSAS_LL_EXPANDER pExpander, BYTE PhyIndex, SMP_Discover *pDiscover)
{
    *pDiscover = SMP_Discover{};
    if (pExpander == nullptr)
        return -1;
    BYTE request[kSmpDiscoverRequest] = {kSmpRequestFrame, kSmpDiscover};
    // Byte 9 of a discover request selects the phy; the bytes not named in the initializer are 0.
    request[9] = PhyIndex;
    BYTE frame[kDiscoverBytes];
    ULONG got = 0;
    LONG rc = SasSmpRequest(pHba, target_of_expander(pExpander), request, sizeof request, frame, sizeof frame, &got);
    if (rc != 0)
        return rc;
    return SasDecodeDiscover(frame, got, pDiscover) ? 0 : -2;
}

// Works in the caller's buffer, unlike the builders above, because the reply is read from there
// afterwards. CsmiGetLocationBuffer supplies a suitable one together with its size.
LONG CsmiGetLocation(PSAS_LL_HBA pHba, BYTE bHostIndex, BYTE bPathId, BYTE bTargetId, BYTE bLun, PBYTE pBuffer,
                     ULONG ulBufferSize)
{
    // A missing buffer gives 1, while the other refusals made here give -1.
    if (pBuffer == nullptr)
        return 1;
    if (pHba == nullptr || ulBufferSize < sizeof(CSMI_SAS_GET_LOCATION_BUFFER))
        return -1;
    auto *loc = reinterpret_cast<PCSMI_SAS_GET_LOCATION_BUFFER>(pBuffer);
    loc->bHostIndex = bHostIndex;
    loc->bPathId = bPathId;
    loc->bTargetId = bTargetId;
    loc->bLun = bLun;
    loc->bIdentify = 0;
    loc->bLengthOfLocationIdentifier = sizeof(CSMI_SAS_LOCATION_IDENTIFIER);
    return CsmiSasGetLocation(pHba->hHBA, ulBufferSize, loc);
}

// The caller owns the zeroed buffer and releases it with SasFreeMemory. The size is meant to be
// handed on with it, and becomes 0 if the allocation fails.
PBYTE CsmiGetLocationBuffer(PULONG pulBufferSize)
{
    void *p = nullptr;
    if (SasGetMemory(kLocationBufferBytes, &p) != 0) {
        if (pulBufferSize != nullptr)
            *pulBufferSize = 0;
        return nullptr;
    }
    if (pulBufferSize != nullptr)
        *pulBufferSize = kLocationBufferBytes;
    return static_cast<PBYTE>(p);
}

LONG CsmiGetPortId(PSAS_LL_HBA pHba, ULONG ulHbaPhy, PCHAR pszPortId)
{
    if (pszPortId == nullptr)
        return -1;
    // Emptied ahead of the remaining checks, so a failure before decoding leaves an empty name.
    pszPortId[0] = '\0';
    if (pHba == nullptr)
        return -1;
    auto buf = sas_alloc<CSMI_SAS_CONNECTOR_INFO_BUFFER>(sizeof(CSMI_SAS_CONNECTOR_INFO_BUFFER));
    if (!buf)
        return -1;
    LONG rc = CsmiSasGetConnectorInfo(pHba->hHBA, buf.get());
    if (rc != 0)
        return rc;
    return SasDecodeConnectorName(*buf, ulHbaPhy, pszPortId) ? 0 : -1;
}
