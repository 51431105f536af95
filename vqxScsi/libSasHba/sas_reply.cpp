/*
 * Checks the raw replies of SAS HBAs, drives and enclosures and decodes their fields, with no I/O
 * and no state kept between calls. The status functions judge a pass-through reply and yield a
 * byte count, and the decoders test such a count before they touch a field. For enclosures,
 * SasDecodeSesElements walks two pages side by side and folds element codes into best and worst
 * values, starting from those of SasSesNoElements. SasSesResult maps these values to a status and
 * a condition, so the scale in element_value and the row choice there have to change together.
 */
#include "sas_reply.h"

#include "sas_internal.h"

#include <algorithm>
#include <cstring>

namespace {

// SasSmpStatus is given no asked-for length, so the size of the response structure is its only
// limit on the bytes claimed.
constexpr ULONG kSmpResponseHeld = sizeof(CSMI_SAS_SMP_RESPONSE);

}  // namespace

int SasPhyCount(const CSMI_SAS_PHY_INFO_BUFFER &reply)
{
    // A count equal to the array size still fits. One more gives -1 rather than a shortened list,
    // so the caller can tell a bad reply from a full one.
    const int n = reply.Information.bNumberOfPhys;
    return n <= CSMI_SAS_MAX_PHYS ? n : -1;
}

LONG SasSspStatus(const CSMI_SAS_SSP_PASSTHRU_BUFFER &reply, ULONG ulAsked, PULONG pulBytes)
{
    *pulBytes = 0;
    if (reply.Status.bConnectionStatus != 0 || reply.Status.bStatus != 0)
        return -2;
    // Both limits apply: with 512 bytes asked for and a uDataLength of 256, a claim of 300 is
    // refused, and *pulBytes stays 0.
    if (reply.Status.uDataBytes > ulAsked || reply.Status.uDataBytes > reply.Parameters.uDataLength)
        return -2;
    *pulBytes = reply.Status.uDataBytes;
    return 0;
}

LONG SasStpStatus(const CSMI_SAS_STP_PASSTHRU_BUFFER &reply, ULONG ulAsked, PULONG pulBytes)
{
    *pulBytes = 0;
    if (reply.Status.uDataBytes > ulAsked || reply.Status.uDataBytes > reply.Parameters.uDataLength)
        return -2;
    *pulBytes = reply.Status.uDataBytes;
    return 0;
}

LONG SasSmpStatus(const CSMI_SAS_SMP_PASSTHRU_BUFFER &reply, PULONG pulBytes)
{
    *pulBytes = 0;
    if (reply.Parameters.bConnectionStatus != 0 || reply.Parameters.Response.bFunctionResult != 0)
        return -2;
    if (reply.Parameters.uResponseBytes > kSmpResponseHeld)
        return -2;
    *pulBytes = reply.Parameters.uResponseBytes;
    return 0;
}

bool SasDecodeReportGeneral(const BYTE *pFrame, ULONG ulBytes, BYTE *pbNumberOfPhys)
{
    if (pFrame == nullptr || ulBytes < kReportGeneralBytes)
        return false;
    *pbNumberOfPhys = pFrame[9];
    return true;
}

// The result is cleared before the length test, so a short frame leaves zeros and not the values
// of a phy decoded earlier.
bool SasDecodeDiscover(const BYTE *pFrame, ULONG ulBytes, SMP_Discover *pDiscover)
{
    *pDiscover = SMP_Discover{};
    if (pFrame == nullptr || ulBytes < kDiscoverBytes)
        return false;
    // The type sits in bits 4 to 6: a byte of 0x20 gives 2, an edge expander.
    pDiscover->bAttachedDeviceType = (pFrame[12] >> 4) & 0x07;
    pDiscover->bTargetProtocol = pFrame[15] & 0x0F;
    std::memcpy(pDiscover->bSASAddress, pFrame + 16, 8);
    std::memcpy(pDiscover->bAttachedSASAddress, pFrame + 24, 8);
    // Byte 43 is the last one read, hence the 44 bytes of kDiscoverBytes.
    pDiscover->bVirtualPhy = (pFrame[43] & 0x80) != 0 ? 1 : 0;
    return true;
}

void SasDecodeSerialNumber(const BYTE *pPage, ULONG ulBytes, PCHAR pszOut, ULONG ulSize)
{
    // A buffer of size 0 has no room even for the terminator written next, which makes the result
    // empty when the page is refused.
    if (ulSize == 0)
        return;
    pszOut[0] = '\0';
    constexpr ULONG kHeader = 4;
    constexpr ULONG kText = 251;
    if (pPage == nullptr || ulBytes <= kHeader)
        return;
    RemoveLeadingBlanks(pszOut, ulSize, reinterpret_cast<const CHAR *>(pPage + kHeader),
                        std::min(ulBytes - kHeader, kText));
    RemoveTrailingBlanks(pszOut);
}

bool SasDecodeConnectorName(const CSMI_SAS_CONNECTOR_INFO_BUFFER &reply, ULONG ulPhy, PCHAR pszOut)
{
    pszOut[0] = '\0';
    if (ulPhy >= static_cast<ULONG>(CSMI_SAS_MAX_PHYS))
        return false;
    // Three characters and the terminator fill the caller's 4 bytes.
    std::memcpy(pszOut, reply.Reference[ulPhy].bConnector, 3);
    pszOut[3] = '\0';
    RemoveTrailingBlanks(pszOut);
    return true;
}

ULONG SasLocationCount(const CSMI_SAS_GET_LOCATION_BUFFER &reply, ULONG ulBufferSize)
{
    // The sizes are unsigned, so without this test a buffer smaller than the fixed part would wrap
    // to a huge room below.
    if (ulBufferSize <= kLocationFixedBytes)
        return 0;
    // The division drops an entry that fits only in part. A reply that claims 10 entries in room
    // for 4 gives 4.
    const ULONG fit = static_cast<ULONG>((ulBufferSize - kLocationFixedBytes) / sizeof(CSMI_SAS_LOCATION_IDENTIFIER));
    return std::min<ULONG>(reply.bNumberOfLocationIdentifiers, fit);
}

ULONG SasRaidDriveCount(const CSMI_SAS_RAID_CONFIG_BUFFER &reply, ULONG ulBufferSize)
{
    if (ulBufferSize <= kRaidConfigFixedBytes)
        return 0;
    const ULONG fit = static_cast<ULONG>((ulBufferSize - kRaidConfigFixedBytes) / sizeof(CSMI_SAS_RAID_DRIVES));
    return std::min<ULONG>(reply.Configuration.bDriveCount, fit);
}

// ---------------------------------------------------------------------------
// Drive data.

namespace {

ULONG be16(const BYTE *p)
{
    return (ULONG{p[0]} << 8) | p[1];
}

ULONG be32(const BYTE *p)
{
    // Each byte is widened before its shift; as a plain int, a first byte of 0x80 or more would be
    // shifted into the sign bit.
    return (ULONG{p[0]} << 24) | (ULONG{p[1]} << 16) | (ULONG{p[2]} << 8) | p[3];
}

USHORT le16(const BYTE *p)
{
    // ATA words come low byte first, unlike the SCSI fields above: bytes 02 01 give 258 here, and
    // 513 in be16.
    return static_cast<USHORT>(p[0] | (p[1] << 8));
}

constexpr ULONG kMiB = 1048576;

}  // namespace

// The result is the last address, one less than the block count SasCapacityMiB takes. 0xFFFFFFFF,
// by which a SCSI disk says that it needs READ CAPACITY (16), is passed on as it is.
bool SasDecodeReadCapacity10(const BYTE *pData, ULONG ulBytes, ULONG *pulLastLba, ULONG *pulBlockLength)
{
    if (pData == nullptr || ulBytes < 8)
        return false;
    *pulLastLba = be32(pData);
    *pulBlockLength = be32(pData + 4);
    return true;
}

bool SasDecodeReadCapacity16(const BYTE *pData, ULONG ulBytes, uint64_t *pullLastLba, ULONG *pulBlockLength)
{
    if (pData == nullptr || ulBytes < 12)
        return false;
    *pullLastLba = (uint64_t{be32(pData)} << 32) | be32(pData + 4);
    *pulBlockLength = be32(pData + 8);
    return true;
}

ULONG SasCapacityMiB(uint64_t ullBlocks, ULONG ulBlockLength)
{
    // This range keeps the divisor below at 1 or more.
    if (ulBlockLength == 0 || ulBlockLength > kMiB)
        return 0;
    // Dividing by blocks per MiB avoids a product that could overflow 64 bits. With 512-byte
    // blocks the divisor is 2048, so 1953525168 blocks give 953869. For 520-byte blocks it is
    // rounded down to 2016, which makes the result approximate.
    const uint64_t mib = ullBlocks / (kMiB / ulBlockLength);
    return mib > 0xFFFFFFFFull ? 0xFFFFFFFFu : static_cast<ULONG>(mib);
}

BYTE SasDecodeRotationalSpeed(const BYTE *pData, ULONG ulBytes)
{
    // Mode parameter header (4 bytes), then the page: its length at byte 5,
    // the medium rotation rate at bytes 24-25.
    if (pData == nullptr || ulBytes < 26 || pData[5] < 22)
        return 1;
    // Each band reaches 99 rpm to either side of its nominal rate, so 7200 gives 2 and 5400 falls
    // through to 1.
    const ULONG rpm = be16(pData + 24);
    if (rpm >= 7101 && rpm <= 7299)
        return 2;
    if (rpm >= 9901 && rpm <= 10099)
        return 3;
    if (rpm >= 14901 && rpm <= 15099)
        return 4;
    return 1;
}

BYTE SasDecodeSmartSupport(const BYTE *pData, ULONG ulBytes)
{
    if (pData == nullptr || ulBytes < 7)
        return 1;
    return (pData[6] & 0x08) != 0 ? 2 : 3;
}

BYTE SasDecodePredictiveFailure(const BYTE *pData, ULONG ulBytes)
{
    if (pData == nullptr || ulBytes < 10 || pData[8] != 0x5D)
        return 2;
    // The high half of the qualifier picks the value: 0x00 to 0x0F give 3, and 0x10 gives 4.
    return static_cast<BYTE>(3 + (pData[9] >> 4));
}

bool SasDecodeGrownDefects(const BYTE *pData, ULONG ulBytes, ULONG *pulCount)
{
    if (pData == nullptr || ulBytes < 4)
        return false;
    // The length is in bytes and comes from the header alone, so the defect list itself need not
    // have been returned. A length of 64 means 16 defects of 4 bytes or 8 of 8 bytes.
    const ULONG length = be16(pData + 2);
    switch (pData[1] & 0x07) {
    case 0:  // short block
    case 6:  // vendor-specific
        *pulCount = length / 4;
        break;
    case 4:  // bytes from index
    case 5:  // physical sector
        *pulCount = length / 8;
        break;
    default:
        *pulCount = 0;
        break;
    }
    return true;
}

SasLogPages SasDecodeSupportedLogPages(const BYTE *pData, ULONG ulBytes)
{
    SasLogPages pages{};
    if (pData == nullptr || ulBytes < 4)
        return pages;
    constexpr ULONG kMostCodes = 248;
    // The smallest limit wins: with 64 bytes returned and a length field of 10, the codes are read
    // from bytes 4 to 13.
    const ULONG end = std::min({ulBytes, 4 + be16(pData + 2), 4 + kMostCodes});
    for (ULONG i = 4; i < end; ++i) {
        pages.bSolidState = pages.bSolidState || pData[i] == 0x11;
        pages.bWorkloadLog = pages.bWorkloadLog || pData[i] == 0x36;
    }
    return pages;
}

bool SasDecodeWorkloadLog(const BYTE *pData, ULONG ulBytes, SasWorkloadLog *pLog)
{
    *pLog = SasWorkloadLog{};
    if (pData == nullptr || ulBytes < 68)
        return false;
    // The version is compared byte by byte, so "QV02" is refused while "QV03" and "QV10" pass.
    if (std::memcmp(pData + 64, "QV03", 4) < 0)
        return false;
    pLog->bSmartTrip = (pData[14] & 0x08) != 0;
    pLog->ulPowerOnHours = be16(pData + 18);
    pLog->ulEnduranceUsed = be16(pData + 26);
    return true;
}

bool SasDecodeMediaRotationRate(const BYTE *pData, ULONG ulBytes, USHORT *pusRate)
{
    // Word 217 starts at byte 434, so 436 bytes are needed.
    constexpr ULONG kWord = 217 * 2;
    if (pData == nullptr || ulBytes < kWord + 2)
        return false;
    *pusRate = le16(pData + kWord);
    return true;
}

bool SasDecodeLogDirectoryHasWorkloadLog(const BYTE *pData, ULONG ulBytes)
{
    constexpr ULONG kWord = 0xB6 * 2;
    if (pData == nullptr || ulBytes < kWord + 2)
        return false;
    return le16(pData) != 0 && le16(pData + kWord) != 0;
}

bool SasDecodeCarrierVersions(const BYTE *pRegisters, ULONG ulBytes, BYTE *pbApplication, BYTE *pbBootLoader)
{
    if (pRegisters == nullptr || ulBytes < 13)
        return false;
    *pbApplication = pRegisters[2];
    *pbBootLoader = pRegisters[12];
    return true;
}

// ---------------------------------------------------------------------------
// Enclosure services pages.

namespace {

// How one element's status code counts for its type (0: not at all), and
// whether it counts towards the worst value too.
struct ElementValue {
    BYTE value;
    bool worst;
};

// Values run from 1 to 5 on a scale that differs by type, as numbered by counted_type. A fan that
// is not installed counts 5, like a failed one, while a missing supply counts 3. An unknown supply
// lowers only the best value, which lets SasSesResult recognise an enclosure with nothing but
// unknown supplies.
ElementValue element_value(int type, BYTE code)
{
    switch (code) {
    case 1:  // OK
        return {static_cast<BYTE>(type == 0 ? 2 : 3), true};
    case 2:  // critical
    case 4:  // unrecoverable
        return {5, true};
    case 3:  // non-critical
        return {4, true};
    case 5:  // not installed
        return {static_cast<BYTE>(type == 0 ? 3 : type == 1 ? 5 : 2), true};
    case 6:  // unknown
    case 7:  // not available
        return type == 0 ? ElementValue{1, false} : ElementValue{2, true};
    default:
        return {0, false};
    }
}

// The result indexes bBest and bWorst; -1 marks a type that is walked over but not counted.
int counted_type(BYTE type)
{
    switch (type) {
    case kSesPowerSupply:
        return 0;
    case kSesCooling:
        return 1;
    case kSesTemperatureSensor:
        return 2;
    default:
        return -1;
    }
}

// The bytes of a page that count: what was returned, and no more than its
// own length says.
ULONG page_bytes(const BYTE *p, ULONG n)
{
    if (p == nullptr || n < 4)
        return 0;
    // The length field leaves out the 4 header bytes: a length of 60 in a 2048-byte reply ends the
    // page at 64.
    return std::min(n, 4 + be16(p + 2));
}

}  // namespace

SasSesElements SasSesNoElements()
{
    SasSesElements e{};
    // Each start value is at the far end of its scale, so the first counted element replaces it.
    // Best 5 with worst 1 therefore survives only when nothing was counted.
    for (int t = 0; t < 3; ++t) {
        e.bBest[t] = 5;
        e.bWorst[t] = 1;
    }
    return e;
}

void SasDecodeSesElements(const BYTE *pConfig, ULONG ulConfigBytes, const BYTE *pStatus, ULONG ulStatusBytes,
                          SasSesElements *pOut)
{
    *pOut = SasSesNoElements();
    const ULONG config_end = page_bytes(pConfig, ulConfigBytes);
    const ULONG status_end = page_bytes(pStatus, ulStatusBytes);
    // The first enclosure descriptor starts at byte 8; its type descriptor
    // headers follow it.
    if (config_end < 12)
        return;
    const ULONG types = pConfig[10];
    // Byte 11 gives the descriptor's length after its first 4 bytes: with 36 there, the type
    // headers start at byte 48.
    ULONG header = 12 + ULONG{pConfig[11]};
    ULONG element = 8;
    for (ULONG t = 0; t < types; ++t, header += 4) {
        if (header + 4 > config_end)
            return;
        const BYTE type = pConfig[header];
        const ULONG possible = pConfig[header + 1];
        // Each type has one overall element before its possible ones, so 24 slots take 100 status
        // bytes. The whole group must fit before any of it is used.
        if (element + (possible + 1) * 4 > status_end)
            return;
        const int counted = counted_type(type);
        // The step of 4 also runs for skipped elements, which keeps the status page in step with
        // the type headers. Element 0, the overall one, counts like the others, and k ends at 255
        // at most, the last index of bSlotStatus.
        for (ULONG k = 0; k <= possible; ++k, element += 4) {
            const BYTE code = pStatus[element] & 0x0F;
            if (type == kSesArrayDeviceSlot) {
                pOut->bSlotStatus[k] = code;
                continue;
            }
            if (counted < 0)
                continue;
            const ElementValue v = element_value(counted, code);
            if (v.value == 0)
                continue;
            pOut->bBest[counted] = std::min(pOut->bBest[counted], v.value);
            if (v.worst)
                pOut->bWorst[counted] = std::max(pOut->bWorst[counted], v.value);
        }
        if (type == kSesArrayDeviceSlot) {
            pOut->bSlots = true;
            pOut->bTotalBays = static_cast<BYTE>(possible);
        }
    }
}

// One good and one failed supply give worst 5 and best 2, hence row 1 and 3/3; with both failed,
// best is 5 too, and row 0 gives 4/4. A type other than power supply or cooling uses the
// temperature rows.
void SasSesResult(BYTE bType, BYTE bWorst, BYTE bBest, BYTE *pbStatus, BYTE *pbCondition)
{
    // Rows: worst 5 with best 5, worst 5 with a better best, 4, 3, 2, none
    // (worst 1, best 5), and only unknown supplies (worst 1, best 1).
    struct Row {
        BYTE status, condition;
    };
    static const Row kPower[] = {{4, 4}, {3, 3}, {3, 3}, {5, 2}, {2, 2}, {5, 2}, {1, 1}};
    static const Row kTemperature[] = {{4, 4}, {3, 3}, {3, 3}, {2, 2}, {1, 1}, {5, 2}, {1, 1}};
    static const Row kCooling[] = {{3, 4}, {5, 3}, {5, 3}, {2, 2}, {1, 1}, {4, 2}, {1, 1}};
    const Row *rows = bType == kSesPowerSupply ? kPower : bType == kSesCooling ? kCooling : kTemperature;
    int row;
    switch (bWorst) {
    case 5:
        row = bBest == 5 ? 0 : 1;
        break;
    case 4:
        row = 2;
        break;
    case 3:
        row = 3;
        break;
    case 2:
        row = 4;
        break;
    default:
        row = bBest == 5 ? 5 : 6;
        break;
    }
    *pbStatus = rows[row].status;
    *pbCondition = rows[row].condition;
}
