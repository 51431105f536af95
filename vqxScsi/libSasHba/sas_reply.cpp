#include "sas_reply.h"

#include "sas_internal.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr ULONG kSmpResponseHeld = sizeof(CSMI_SAS_SMP_RESPONSE);

}  // namespace

int SasPhyCount(const CSMI_SAS_PHY_INFO_BUFFER &reply)
{
    const int n = reply.Information.bNumberOfPhys;
    return n <= CSMI_SAS_MAX_PHYS ? n : -1;
}

LONG SasSspStatus(const CSMI_SAS_SSP_PASSTHRU_BUFFER &reply, ULONG ulAsked, PULONG pulBytes)
{
    *pulBytes = 0;
    if (reply.Status.bConnectionStatus != 0 || reply.Status.bStatus != 0)
        return -2;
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

bool SasDecodeDiscover(const BYTE *pFrame, ULONG ulBytes, SMP_Discover *pDiscover)
{
    *pDiscover = SMP_Discover{};
    if (pFrame == nullptr || ulBytes < kDiscoverBytes)
        return false;
    pDiscover->bAttachedDeviceType = (pFrame[12] >> 4) & 0x07;
    pDiscover->bTargetProtocol = pFrame[15] & 0x0F;
    std::memcpy(pDiscover->bSASAddress, pFrame + 16, 8);
    std::memcpy(pDiscover->bAttachedSASAddress, pFrame + 24, 8);
    pDiscover->bVirtualPhy = (pFrame[43] & 0x80) != 0 ? 1 : 0;
    return true;
}

void SasDecodeSerialNumber(const BYTE *pPage, ULONG ulBytes, PCHAR pszOut, ULONG ulSize)
{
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
    std::memcpy(pszOut, reply.Reference[ulPhy].bConnector, 3);
    pszOut[3] = '\0';
    RemoveTrailingBlanks(pszOut);
    return true;
}

ULONG SasLocationCount(const CSMI_SAS_GET_LOCATION_BUFFER &reply, ULONG ulBufferSize)
{
    if (ulBufferSize <= kLocationFixedBytes)
        return 0;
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
