// Enclosures: what the walk hands on for every enclosure device it finds.
//
// Each enclosure device keeps a box record, known across passes by its SAS
// address: identity, port label and box number on its connector, and
// either the enclosure's health from its SES pages (power supplies,
// cooling, temperature, array-device slots) with the drives in its slots,
// or, for a target-managed storage array, its management addresses and
// connection state.
#include "sas_internal.h"

#include "tbm_products.h"

#include <cstring>

namespace {

// The element status code for OK, as the status page gives it and SasDecodeSesElements stores it
// unchanged for slots.
constexpr BYTE kStatusOk = 1;

// Box numbers are bytes: the next one after the last given that no listed
// box of the HBA holds, from 1 to 255 and round again. 0 when every number
// is taken.
BYTE next_box_number(PSAS_LL_HBA pHba)
{
    // 255 tries visit each number once, wherever the search starts: after 254 comes 255, and 255 %
    // 255 + 1 leads back to 1. NextBoxIndex moves on even past numbers in use, so a number just
    // freed is not handed out again at once.
    for (int tries = 0; tries < 255; ++tries) {
        const ULONG n = pHba->NextBoxIndex % 255 + 1;
        pHba->NextBoxIndex = n;
        if (FindBoxByIndex(pHba->pBoxHead, n) == nullptr)
            return static_cast<BYTE>(n);
    }
    return 0;
}

}  // namespace

// A product matches when it begins with a table row. The compare stops at the row's length, so the
// fixed-width inquiry field needs no terminator. The table must end with a null pointer, which
// stops the loop.
unsigned int CheckTBMSupported(PCHAR ProductId)
{
    if (ProductId == nullptr)
        return 0;
    for (const char *const *row = kTargetManagedProducts; *row != nullptr; ++row)
        if (std::strncmp(ProductId, *row, std::strlen(*row)) == 0)
            return 1;
    return 0;
}

// An empty vendor field means the reply names nothing, and the box keeps the names it has. The
// widths 8, 16 and 4 are those of the fields in both the inquiry data and the expander's
// manufacturer reply, so both callers share this.
void UpdateBoxModelRev(PSAS_LL_BOX pBox, PBYTE pVendorId, PBYTE pProductId, PBYTE pProductRevision)
{
    if (pVendorId[0] == 0)
        return;
    VQX_STORAGE_SYSTEM &s = pBox->SsBox.RegStorSys;
    sas_copy_text(s.vqxSSboxVendor, reinterpret_cast<const CHAR *>(pVendorId), 8);
    sas_copy_text(s.vqxSSboxModel, reinterpret_cast<const CHAR *>(pProductId), 16);
    sas_copy_text(s.vqxSSboxFWRev, reinterpret_cast<const CHAR *>(pProductRevision), 4);
}

// Gives a new box its values before any page is read. The fan, temperature and power supply
// statuses 4, 5 and 5 equal what SasSesResult yields for an enclosure without elements.
void DefaultBox(PSAS_LL_HBA pHba, PSAS_LL_BOX pBox)
{
    VQX_STORAGE_SYSTEM &s = pBox->SsBox.RegStorSys;
    s.vqxSSboxType = 1;
    s.vqxSSboxFanStatus = 4;
    s.vqxSSboxCondition = kCondOther;
    s.vqxSSboxTempStatus = 5;
    s.vqxSSboxSidePanelStatus = 1;
    s.vqxSSboxFtpsStatus = 5;
    s.vqxSSboxBackPlaneVersion = 1;
    s.vqxSSboxTotalBays = 1;
    s.vqxSSboxPlacement = 1;
    s.vqxSSboxDuplexOption = 1;
    s.vqxSSboxBoardRevision = 0;
    s.vqxSSboxFanTrapStatus = 2;
    s.vqxSSboxFanCondition = kCondOther;
    s.vqxSSboxTempTrapStatus = 2;
    s.vqxSSboxTempCondition = kCondOther;
    s.vqxSSboxFtpsTrapStatus = 2;
    sas_copy_text(s.vqxSSboxHardwareLocation, pHba->Data.HWLocation, sizeof pHba->Data.HWLocation);
    s.vqxSSboxFtpsCondition = kCondOther;
    s.vqxSSboxBackplaneSpeed = 1;
    s.vqxSSboxConnectionType = 3;
    s.vqxSSboxConnectionStatus = 2;
    s.vqxSSboxTargetBasedManagement = 2;
    pBox->isTrapPending = 0;
}

// Builds a record and links it into the HBA's list, which holds it from then on. It returns null
// when all box numbers are taken or memory runs out, and ProcessBox turns that into -1.
PSAS_LL_BOX NewBox(PSAS_LL_HBA pHba, PCSMI_SAS_PHY_ENTITY pPhy, PPOSITION pPosition)
{
    const BYTE number = next_box_number(pHba);
    if (number == 0)
        return nullptr;
    auto *box = SasNew<SAS_LL_BOX>();
    if (box == nullptr)
        return nullptr;
    DefaultBox(pHba, box);
    VQX_STORAGE_SYSTEM &s = box->SsBox.RegStorSys;
    s.vqxSSboxNewCntlrIndex = pHba->Data.Index;
    s.vqxSSboxBusIndex = number;
    box->Position = *pPosition;
    std::memcpy(box->bSASAddress, pPhy->Attached.bSASAddress, 8);
    HexArrayToString(box->szSASAddress, box->bSASAddress, 8);

    const unsigned model = pHba->Data.Model;
    const BYTE phy = pPhy->Identify.bPhyIdentifier;
    CHAR label[81];
    // The connector name comes from the model and phy, or from the HBA itself on second-generation
    // models. If neither gives one, the connector is left empty and the label falls back to the
    // box number, as in "Index 4".
    if (model >= 3 && model <= 8) {
        CHAR port[3];
        GetPortId(model, phy, port);
        sas_copy_text(s.vqxSSboxHostConnector, port, sizeof port);
        sas_format(label, "Port %s", port);
    } else if (SasSecondGenerationModel(model) && CsmiGetPortId(pHba, phy, s.vqxSSboxHostConnector) == 0) {
        sas_format(label, "Port %s", s.vqxSSboxHostConnector);
    } else {
        s.vqxSSboxHostConnector[0] = '\0';
        sas_format(label, "Index %d", int{s.vqxSSboxBusIndex});
    }
    // The number on the connector is looked up before the box joins the list, and after the
    // connector name is set, because that name is the key of the search.
    s.vqxSSboxBoxOnConnector = FindNextBoxNumber(pHba->pBoxHead, s.vqxSSboxHostConnector);
    sas_format(s.vqxSSboxLocationString, "%s Box %u", label, unsigned{s.vqxSSboxBoxOnConnector});
    CsmiGetSerialNumber(pHba, pPhy, s.vqxSSboxSerialNumber, sizeof s.vqxSSboxSerialNumber);
    pHba->pBoxHead = InsertBox(pHba->pBoxHead, box);
    return box;
}

// Finds or creates the box for the attached SAS address, then refreshes it once per exploration.
// Names come from the inquiry data or the expander, health from ProcessSes or, for a
// target-managed array, from the management inquiry.
LONG ProcessBox(PSAS_LL_HBA pHba, PCSMI_SAS_PHY_ENTITY pPhy, PPOSITION pPosition)
{
    PSAS_LL_BOX box = FindBoxBySasAddress(pHba->pBoxHead, pPhy->Attached.bSASAddress);
    BUS_INQUIRY_DATA inquiry;
    LONG rc = 0;
    if (box == nullptr) {
        rc = CsmiGetIdentifyInfo(pHba, pPhy, &inquiry);
        // This first inquiry only decides whether a new box starts as a target-managed array. A
        // failed inquiry still creates the box, with the defaults of NewBox.
        const bool array = rc == 0 && (inquiry.DeviceType & 0x1F) == kPeripheralEnclosure &&
                           CheckTBMSupported(reinterpret_cast<PCHAR>(inquiry.ProductId)) == 1;
        box = NewBox(pHba, pPhy, pPosition);
        if (box == nullptr)
            return -1;
        // Replaces the defaults that NewBox set, including the serial number it read. This happens
        // only at creation; later passes find the record and leave these fields to the code below.
        if (array) {
            VQX_STORAGE_SYSTEM &s = box->SsBox.RegStorSys;
            if (pHba->bAgentStart == 1)
                box->isTrapPending = 1;
            s.vqxSSboxConnectionStatus = kBoxConnected;
            s.vqxSSboxTargetBasedManagement = kBoxTargetManaged;
            s.vqxSSboxTotalBays = 255;
            s.vqxSSboxFanStatus = 1;
            s.vqxSSboxTempStatus = 1;
            s.vqxSSboxFtpsStatus = 1;
            s.vqxSSboxCondition = kCondOk;
            s.vqxSSboxSerialNumber[0] = '\0';
        }
    }
    VQX_STORAGE_SYSTEM &s = box->SsBox.RegStorSys;
    // An enclosure reached again in this pass (through another phy, or
    // named in a slot of its own or of another enclosure) is not read
    // again: the walk ends however the pages point at each other.
    if (box->Explored)
        return 0;
    // Set before any page is read, because ProcessSes hands slot devices to ProcessPhyDevice and
    // the walk may come back to this box while it is still being read.
    box->Explored = 1;

    rc = CsmiGetIdentifyInfo(pHba, pPhy, &inquiry);
    if (rc != 0 || (inquiry.DeviceType & 0x1F) != kPeripheralEnclosure) {
        // Not an enclosure services device itself: the expander names it.
        SMPResponseReportManufacturerInformation mfg;
        rc = CsmiSmpReportManufacturerInformation(pHba, pPhy, &mfg);
        if (rc == 0)
            UpdateBoxModelRev(box, mfg.VendorId, mfg.ProductId, mfg.ProductRevision);
        // With no element pages to count slots, the bay count is derived from the phy position: a
        // PhyId of 26 gives 24 bays.
        s.vqxSSboxTotalBays = static_cast<BYTE>(pPosition->PhyId - 2);
    } else {
        UpdateBoxModelRev(box, inquiry.VendorId, inquiry.ProductId, inquiry.ProductRevisionLevel);
        RemoveTrailingBlanks(s.vqxSSboxVendor);
        RemoveTrailingBlanks(s.vqxSSboxModel);
        RemoveTrailingBlanks(s.vqxSSboxFWRev);
        if (CheckTBMSupported(s.vqxSSboxModel) == 1) {
            TBM_INQUIRY_DATA tbm;
            rc = CsmiGetTBMInquiry(pHba, pPhy, &tbm);
            if (rc == 0) {
                sas_copy_text(s.vqxSSboxLocalManageIpAddress, tbm.LocalManagIP, sizeof tbm.LocalManagIP);
                sas_copy_text(s.vqxSSboxPartnerManageIpAddress, tbm.PartnerManagIP, sizeof tbm.PartnerManagIP);
                HexArrayToString(s.vqxSSboxInitiatorSasAddress, pPhy->Identify.bSASAddress, 8);
                HexArrayToString(s.vqxSSboxTargetSasAddress, pPhy->Attached.bSASAddress, 8);
                s.vqxSSboxCondition = kCondOk;
            }
        } else {
            s.vqxSSboxSupportsDriveAuthentication = (inquiry.VendorSpecific[kInquiryByte54] & 0x04) != 0 ? 1 : 0;
            rc = ProcessSes(pHba, pPhy, box);
        }
    }
    // The condition is the largest of the fan, temperature and power supply conditions, so
    // conditions of 2, 3 and 2 give 3. A target-managed array has no such parts read here and
    // keeps the condition set above.
    if (CheckTBMSupported(s.vqxSSboxModel) != 1) {
        BYTE environment = std::max(s.vqxSSboxFanCondition, s.vqxSSboxTempCondition);
        if (environment == 0)
            environment = kCondOther;
        s.vqxSSboxCondition = std::max(environment, s.vqxSSboxFtpsCondition);
    }
    // Set even when a read above failed; the failure is reported through rc alone.
    box->Status = 1;
    return rc;
}

LONG ProcessSes(PSAS_LL_HBA pHba, PCSMI_SAS_PHY_ENTITY pPhy, PSAS_LL_BOX pBox)
{
    VQX_STORAGE_SYSTEM &s = pBox->SsBox.RegStorSys;
    void *mem = nullptr;
    // One block serves as two page buffers, the configuration page in the first half and the other
    // pages in turn in the second. It has a single owner here, so each return after this point has
    // to free it.
    if (SasGetMemory(2 * ULONG{kSesPageBytes}, &mem) != 0)
        return -1;
    PBYTE config = static_cast<PBYTE>(mem);
    PBYTE page = config + kSesPageBytes;
    ULONG config_bytes = 0;
    ULONG page_bytes = 0;
    LONG rc = SspReceiveDiagnosticResults(pHba, pPhy, kSesConfigurationPage, config, kSesPageBytes, &config_bytes);
    if (rc != 0) {
        SasFreeMemory(mem);
        return rc;  // the box keeps its values
    }

    SasSesElements elements = SasSesNoElements();
    // If the status page fails, the elements stay at their empty values and the results below are
    // still written, unlike after a failed configuration page.
    if (SspReceiveDiagnosticResults(pHba, pPhy, kSesStatusPage, page, kSesPageBytes, &page_bytes) == 0)
        SasDecodeSesElements(config, config_bytes, page, page_bytes, &elements);
    // Without a slot type, the bay count and slot codes from before are kept.
    if (elements.bSlots) {
        s.vqxSSboxTotalBays = elements.bTotalBays;
        std::memcpy(s.vqxSSboxArrayDeviceElementStatus, elements.bSlotStatus, sizeof elements.bSlotStatus);
    }
    SasSesResult(kSesPowerSupply, elements.bWorst[0], elements.bBest[0], &s.vqxSSboxFtpsStatus,
                 &s.vqxSSboxFtpsCondition);
    SasSesResult(kSesCooling, elements.bWorst[1], elements.bBest[1], &s.vqxSSboxFanStatus, &s.vqxSSboxFanCondition);
    SasSesResult(kSesTemperatureSensor, elements.bWorst[2], elements.bBest[2], &s.vqxSSboxTempStatus,
                 &s.vqxSSboxTempCondition);

    // This overwrites the status page, which is no longer needed since its values are already in
    // elements.
    rc = SspReceiveDiagnosticResults(pHba, pPhy, kSesAdditionalElementPage, page, kSesPageBytes, &page_bytes);
    if (rc != 0) {
        SasFreeMemory(mem);
        return rc;
    }
    rc = 0;
    SasForEachSlotPhy(page, page_bytes, [&](const SasSesSlotPhy &slot) {
        // The place is the box number, offset by kPositionInBox, and the slot. A slot number of 0
        // gives way to the descriptor's number, which starts at 1.
        POSITION at{kPositionInBox + s.vqxSSboxBusIndex, slot.bSlot != 0 ? ULONG{slot.bSlot} : slot.ulDescriptor};
        // A zero attached address means that nothing is connected to this phy.
        if (sas_zero_address(slot.bAttachedSASAddress))
            return;
        // Presents the slot's device as if it were attached to the enclosure's own phy: the
        // device's address goes into Attached, while phy and port identifiers are those that lead
        // to the enclosure.
        CSMI_SAS_PHY_ENTITY entity{};
        std::memcpy(entity.Attached.bSASAddress, slot.bSASAddress, 8);
        entity.Identify.bPhyIdentifier = pPhy->Identify.bPhyIdentifier;
        entity.bPortIdentifier = pPhy->bPortIdentifier;
        entity.Attached.bDeviceType = slot.bDeviceType;
        entity.Attached.bTargetPortProtocol = slot.bTargetProtocol;

        PSAS_LL_PHYDRV drive = FindPhyDrvBySasAddress(pHba->pPhyDrvHead, slot.bSASAddress);
        // A device without a drive record goes through the general path with its place, and the
        // bay and authentication steps below are skipped for it.
        if (drive == nullptr) {
            ProcessPhyDevice(pHba, &entity, &at, 1);
            return;
        }
        drive->Position = at;
        VQX_SAS_PHYSICAL &d = drive->Data;
        bool placed = true;
        if (s.vqxSSboxSupportsDriveAuthentication == 0) {
            d.phyDrvAuthenticationStatus = 2;
        } else {
            // Element 0 is the overall status, so the third device descriptor reads code 3 of the
            // array. Codes other than 3 and OK give authentication status 1 and leave the drive's
            // bay and carrier versions untouched.
            switch (s.vqxSSboxArrayDeviceElementStatus[slot.ulDescriptor]) {
            case 3:
                d.phyDrvAuthenticationStatus = 3;
                break;
            case kStatusOk:
                d.phyDrvAuthenticationStatus = 4;
                break;
            default:
                d.phyDrvAuthenticationStatus = 1;
                placed = false;
                break;
            }
        }
        if (placed) {
            drive->BayId = static_cast<BYTE>(at.PhyId);
            // The carrier is reached through the enclosure's phy, not the drive's. When the read
            // fails, both versions are zeroed so that values from an earlier pass do not linger.
            rc = CsmiGetExpndrAttchdCadrelData(pHba, drive, pPhy);
            if (rc != 0) {
                d.phyDrvCadrelAppFWVersion = 0;
                d.phyDrvCadrelBootldrFwVersion = 0;
            }
        }
        // This comes last so that the drive already has its position, and its bay if it was
        // placed, when ProcessPhyDevice handles it.
        if (drive->Status == 0)
            ProcessPhyDevice(pHba, &entity, &at, 1);
    });
    SasFreeMemory(mem);
    return rc;
}
