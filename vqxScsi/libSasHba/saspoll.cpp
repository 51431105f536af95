// The refresh pass of the SAS discovery library and its topology walk.
//
// A pass takes every HBA in list order: its controller data, then the walk
// over its phys and the expanders reached over SMP (handing disks,
// enclosures and tape drives to their steps), then the end of the walk
// (logical drives, removal of what was not seen, location texts), then the
// roll-up of its overall condition. Each pass first clears the per-pass
// marks, the walk marks what it reaches, and what stays unmarked is
// demoted or removed afterwards. Everything runs synchronously in the
// agent's main thread under the caller's lock.
#include "sas_internal.h"

#include "pci.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <strings.h>

namespace {

// Pairs a board ID with the model number used to choose port labels and to tell internal from
// external ports.
struct BoardModel {
    ULONG board;
    BYTE model;
};
// SasHbaModel looks for an exact board ID. The model numbers are also spelled out in the switches
// of GetPortId and IsInternalPort and in the 3 to 8 range test of UpdatePhyDrvLocationInfo, so a
// new entry may need changes there too.
constexpr BoardModel kBoardModels[] = {
    {0x1312103C, 3}, {0x132C103C, 3}, {0x170D103C, 3}, {0x3228103C, 3}, {0x1704103C, 4},
    {0x3229103C, 5}, {0x322B103C, 6}, {0x322D103C, 7}, {0x3371103C, 8}, {0x00441590, 9},
    {0x00421590, 10}, {0x00461590, 11}, {0x00411590, 12}, {0x00431590, 13},
};
// Given to any board missing from the table. GetPortId has no label for it and IsInternalPort
// answers 0.
constexpr BYTE kGenericSasHba = 2;

// Returns a record that is not yet linked: the caller fills in the phy, port and protocol fields
// and inserts it. Null means either that the list is full or that memory ran out, and both callers
// then leave the expander out and go on.
PSAS_LL_EXPANDER new_expander(PSAS_LL_HBA pHba, const BYTE *pSasAddress, PPOSITION pPosition)
{
    // Every expander listed is explored in the same pass, so replies that
    // keep naming new expanders would never let the walk end.
    int listed = 0;
    for (const SAS_LL_EXPANDER *e = pHba->pExpanderHead; e != nullptr; e = e->pNext)
        ++listed;
    if (listed >= kMaxExpanders)
        return nullptr;
    auto *e = SasNew<SAS_LL_EXPANDER>();
    if (e == nullptr)
        return nullptr;
    std::memcpy(e->bSASAddress, pSasAddress, 8);
    e->Position = *pPosition;
    // Zero means not yet explored, which is what ProcessExpanders searches for.
    e->Status = 0;
    e->Index = ++pHba->NextIndex;
    return e;
}

}  // namespace

// ---------------------------------------------------------------------------
// Entry points and the HBA list.

LONG CreateSasLists(PSAS_LL_HEAD pSasList, int sasHostCount)
{
    if (pSasList == nullptr)
        return -1;
    // The version is filled in only if both parts are still zero, so values already set are left
    // alone.
    if (pSasList->bCommonCodeMajorVersion == 0 && pSasList->bCommonCodeMinorVersion == 0) {
        pSasList->bCommonCodeMajorVersion = 9;
        pSasList->bCommonCodeMinorVersion = 0;
        pSasList->bCommonCodePassNumber = 0;
    }
    return CreateSasHbaList(pSasList, sasHostCount);
}

// Builds the new list by moving nodes that are still present out of the old one, so their drives
// and history survive. With HBAs 0 and 1 known and 1 and 2 now reported, node 1 is moved, node 2
// is created and node 0 is freed.
LONG CreateSasHbaList(PSAS_LL_HEAD pSasList, int sasHostCount)
{
    SAS_HANDLE handle = nullptr;
    ULONG index = 0;
    LONG rc = SasGetNextHba(nullptr, &handle, &index, sasHostCount);
    PSAS_LL_HBA old_list = pSasList->pHead;
    PSAS_LL_HBA new_list = nullptr;
    while (handle != nullptr) {
        PSAS_LL_HBA node = RemoveHbaByIndex(&old_list, index);
        if (node != nullptr) {
            CloseSasHandle(handle);  // the kept node keeps its own handle
        } else {
            node = SasNew<SAS_LL_HBA>();
            if (node == nullptr) {
                CloseSasHandle(handle);
                break;
            }
            node->hHBA = handle;
            node->Data.Index = index;
        }
        // Set on kept nodes as well as new ones, so a changed flag takes effect on the next walk.
        // ProcessPhyDevice reads it to decide whether tape drives are handled.
        node->ulHbaDisableFlags = pSasList->ulDisableFlags;
        new_list = InsertHba(new_list, node);
        rc = SasGetNextHba(handle, &handle, &index, sasHostCount);
    }
    // The head is pointed at the leftovers so that FreeSasList releases only HBAs that were not
    // found again. Installing the new list before that call would free the nodes just kept.
    pSasList->pHead = old_list;
    FreeSasList(pSasList);
    pSasList->pHead = new_list;
    return rc;
}

LONG UpdateSasData(PSAS_LL_HEAD pSasList)
{
    if (pSasList == nullptr)
        return 0;
    // The overall value is the maximum over the HBAs, which works only while the kCond values rise
    // with severity. An empty list gives kCondOther.
    BYTE overall = kCondOther;
    for (PSAS_LL_HBA hba = pSasList->pHead; hba != nullptr; hba = hba->pNext) {
        UpdateSasHbaData(hba);
        // The HBA receives the value from before this pass, as the list's own flag is set to 1
        // only after the loop. An HBA therefore carries 1 from the second pass on.
        hba->bAgentStart = pSasList->bAgentStart;
        hba->ulPollTime = pSasList->PollTime;
        overall = std::max(overall, hba->Data.OverallCondition);
    }
    pSasList->bOverallCondition = overall;
    pSasList->bAgentStart = 1;
    return 0;
}

// The order matters. UpdateHba supplies the model and clears the marks the walk sets; the
// logical-drive step needs the drives the walk found, or it would create ghosts for them; the
// roll-up needs the final conditions. The return values are ignored, so a failing step does not
// stop those after it.
void UpdateSasHbaData(PSAS_LL_HBA pHba)
{
    pHba->Data.OverallCondition = kCondOther;
    UpdateHba(pHba);
    ProcessPhyInfo(pHba);
    CreateSasLogDrvList(pHba);
    RollUpOverallCondition(pHba);
}

// ---------------------------------------------------------------------------
// Controller data.

BYTE SasHbaModel(ULONG ulBoardId)
{
    for (const BoardModel &b : kBoardModels)
        if (b.board == ulBoardId)
            return b.model;
    return kGenericSasHba;
}

// Looks up the slot from the PCI address. On another bus type Data.Slot keeps its value. The local
// starts at 0, so 0 is stored if the lookup writes nothing.
void GetHBASlot(PSAS_LL_HBA pHba, PCSMI_SAS_CNTLR_CONFIG_BUFFER pCsmiConfig)
{
    const CSMI_SAS_CNTLR_CONFIG &c = pCsmiConfig->Configuration;
    if (c.bIoBusType != CSMI_SAS_IO_BUS_PCI)
        return;
    int slot = 0;
    getPCISlotNum(c.BusAddress.PciAddress.bBusNumber, c.BusAddress.PciAddress.bDeviceNumber,
                  c.BusAddress.PciAddress.bFunctionNumber, &slot);
    pHba->Data.Slot = static_cast<BYTE>(slot);
}

// Refreshes the controller data and prepares the marks for the walk. The result is that of the
// driver query alone; a failed configuration or status query shows only in the HBA's status and
// condition.
LONG UpdateHba(PSAS_LL_HBA pHba)
{
    VQX_SAS_HBA &d = pHba->Data;
    d.Condition = kCondOther;
    d.Status = kHbaStatusOther;

    CSMI_SAS_CNTLR_CONFIG_BUFFER config{};
    // If this query fails, the model, versions and serial number of the last successful pass
    // remain, while the status stays at kHbaStatusOther.
    if (CsmiSasGetControllerConfig(pHba->hHBA, &config) == 0) {
        const CSMI_SAS_CNTLR_CONFIG &c = config.Configuration;
        d.boardID = c.uBoardID;
        d.Model = SasHbaModel(c.uBoardID);
        sas_format(d.FirmwareVersion, "%u.%u.%u.%u", unsigned{c.usMajorRevision}, unsigned{c.usMinorRevision},
                   unsigned{c.usBuildRevision}, unsigned{c.usReleaseRevision});
        sas_format(d.BIOSVersion, "%u.%u.%u.%u", unsigned{c.usBIOSMajorRevision}, unsigned{c.usBIOSMinorRevision},
                   unsigned{c.usBIOSBuildRevision}, unsigned{c.usBIOSReleaseRevision});
        sas_copy_text(d.SerialNumber, c.szSerialNumber, sizeof c.szSerialNumber);
        GetHBASlot(pHba, &config);
        d.bus = c.BusAddress.PciAddress.bBusNumber;
        d.dev = c.BusAddress.PciAddress.bDeviceNumber;
        d.func = c.BusAddress.PciAddress.bFunctionNumber;

        // A status that is neither good nor failed, or a failed query, leaves kHbaStatusOther in
        // place.
        CSMI_SAS_CNTLR_STATUS_BUFFER status{};
        if (CsmiSasGetControllerStatus(pHba->hHBA, &status) == 0) {
            if (status.Status.uStatus == CSMI_SAS_CNTLR_STATUS_GOOD)
                d.Status = kHbaStatusOk;
            else if (status.Status.uStatus == CSMI_SAS_CNTLR_STATUS_FAILED)
                d.Status = kHbaStatusFailed;
        }
    }
    // Slot 255 gives an empty location; any other value gives a text such as "Slot 3". Tape drives
    // and logical drives copy this text, so it has to be ready before the walk.
    if (d.Slot == 255)
        d.HWLocation[0] = '\0';
    else
        sas_format(d.HWLocation, "Slot %d", int{d.Slot});
    // The status is compared directly with a condition, so the kHbaStatus and kCond values must
    // stay on the same scale.
    d.Condition = std::max(d.Condition, d.Status);

    CSMI_SAS_DRIVER_INFO_BUFFER driver{};
    LONG rc = CsmiSasGetDriverInfo(pHba->hHBA, &driver);
    if (rc == 0) {
        const CSMI_SAS_DRIVER_INFO &i = driver.Information;
        sas_copy_text(d.driverName, i.szName, sizeof i.szName);
        sas_copy_text(d.driverDesc, i.szDescription, sizeof i.szDescription);
        sas_format(d.driverVersion, "%d.%02d.%02d.%02d", int{i.usMajorRevision}, int{i.usMinorRevision},
                   int{i.usBuildRevision}, int{i.usReleaseRevision});
    }

    // These resets run even if the driver query failed. An expander still marked from the last
    // pass would be skipped by ProcessExpanders, and whatever is attached behind it would not be
    // seen.
    ClearExpanderStatus(pHba);
    ClearBoxExplored(pHba);
    ClearPhyDrvStatus(pHba);
    SetTapeDrivesOffline(pHba);
    return rc;
}

// ---------------------------------------------------------------------------
// End of the walk: removals, conditions.

void SetPhyDrvCondition(PSAS_LL_PHYDRV pPhyDrv)
{
    // The condition depends on Data.Status alone, so this has to be called again whenever the
    // status changes. UpdateLogDrvData and TestAndRemoveDrive both do so.
    BYTE &c = pPhyDrv->Data.Condition;
    switch (pPhyDrv->Data.Status) {
    case 2:
        c = kCondOk;
        break;
    case 3:
    case 10:
    case 12:
        c = kCondDegraded;
        break;
    // Statuses 6 to 9, 11 and 13 are the missing forms that TestAndRemoveDrive assigns. They count
    // as failed even if the drive was fine before it disappeared.
    case 4:
    case 5:
    case 6:
    case 7:
    case 8:
    case 9:
    case 11:
    case 13:
        c = kCondFailed;
        break;
    default:
        c = kCondOther;
        break;
    }
}

// Handles a drive that was not found, one stage per call. An OK drive with status 2 first becomes
// 6; if it is still absent on the next pass and belongs to no logical drive, it is unlinked and
// freed. Callers must not touch the pointer afterwards and must save the next pointer before
// calling.
void TestAndRemoveDrive(PSAS_LL_HBA pHba, PSAS_LL_PHYDRV pPhyDrv)
{
    BYTE &s = pPhyDrv->Data.Status;
    switch (s) {
    // Statuses 0 and 1 have no missing form and stay as they are, so such a drive is not removed
    // here however long it is absent.
    case 0:
    case 1:
        break;
    case 2:
    case 3:
    case 4:
    case 5:
        s = static_cast<BYTE>(s + 4);  // missing; before, 2 to 5
        break;
    case 10:
        s = 11;
        break;
    case 12:
        s = 13;
        break;
    default:
        // Already missing: a drive outside any logical drive goes now.
        if (pPhyDrv->Data.MemberLogDrv == kMemberNone) {
            RemovePhyDrv(&pHba->pPhyDrvHead, pPhyDrv);
            SasFreeMemory(pPhyDrv);
        }
        // A missing member of a logical drive is kept but not marked. Whether it stays is settled
        // later in the pass, when UpdateLogDrvData marks the drives that are still configured.
        return;
    }
    SetPhyDrvCondition(pPhyDrv);
    // The mark prevents a second demotion in the same pass. Without it, a drive demoted by the
    // walk would be met again in CreateSasLogDrvList and removed at once.
    pPhyDrv->Status = 1;
}

// Finishes the pass for drives, logical drives and enclosures. The result is that of the RAID
// query; the enclosure and location steps run whatever it was.
LONG CreateSasLogDrvList(PSAS_LL_HBA pHba)
{
    // Must come before SasUpdateLogicalDrives, which assigns the membership afresh from the
    // current configurations.
    ClearPhyDriveMapping(pHba);
    BOOL raid_read = 1;
    const LONG rc = SasUpdateLogicalDrives(pHba, &raid_read);
    // Without the RAID information, an unmarked drive might still be a configured member, so
    // nothing is removed or renamed in that case.
    if (raid_read) {
        for (PSAS_LL_PHYDRV drv = pHba->pPhyDrvHead, next; drv != nullptr; drv = next) {
            // Both branches below may free the drive, so its successor is read first.
            next = drv->pNext;
            if (drv->Status != 0)
                continue;
            if (drv->Data.MemberLogDrv == kMemberNone) {
                TestAndRemoveDrive(pHba, drv);
            } else {
                RemovePhyDrv(&pHba->pPhyDrvHead, drv);
                SasFreeMemory(drv);
            }
        }
        // Runs after the removals, so device names are given only to drives that remain.
        SasGetLogicalDriveMapping(pHba);
    }

    for (PSAS_LL_BOX box = pHba->pBoxHead, next; box != nullptr; box = next) {
        next = box->pNext;
        if (box->Status != 0)
            continue;
        VQX_STORAGE_SYSTEM &s = box->SsBox.RegStorSys;
        // On the next pass the connection status is already kBoxLost, so this test fails and the
        // box is removed if it is still absent. A box that is not target-managed is removed on its
        // first absence.
        if (s.vqxSSboxTargetBasedManagement == kBoxTargetManaged && s.vqxSSboxConnectionStatus == kBoxConnected) {
            // A target-managed array is held as lost for one pass.
            s.vqxSSboxConnectionStatus = kBoxLost;
            s.vqxSSboxCondition = kCondFailed;
            // Leaves a note on the record that this loss still has to be reported.
            box->isTrapPending = 1;
            continue;
        }
        // The box is unlinked first, then its instance is withdrawn, and only then is the memory
        // holding that instance freed.
        RemoveBox(&pHba->pBoxHead, box);
        BoxRemoveInstance(&box->SsBox);
        SasFreeMemory(box);
    }

    // Comes last because the texts use bay numbers set during the name mapping and the location
    // strings of the enclosures that are left.
    UpdatePhyDrvLocationInfo(pHba);
    return rc;
}

// Takes the worst condition of the drives, the tape drives and the HBA itself. This relies on the
// kCond values rising with severity.
void RollUpOverallCondition(PSAS_LL_HBA pHba)
{
    BYTE worst = kCondOther;
    for (const SAS_LL_PHYDRV *d = pHba->pPhyDrvHead; d != nullptr; d = d->pNext) {
        const BYTE c = d->Data.Condition;
        // A drive outside any logical drive counts in full, and a degraded drive counts whatever
        // its role. A failed spare is counted as degraded in the next branch, while a failed data
        // member adds nothing in this loop.
        if (d->Data.MemberLogDrv == kMemberNone || c == kCondDegraded)
            worst = std::max(worst, c);
        else if (d->Data.MemberLogDrv == kMemberSpare)
            worst = std::max(worst, c == kCondFailed ? kCondDegraded : c);
    }
    for (const SAS_LL_TAPE_DRV *t = pHba->pTapeDrvHead; t != nullptr; t = t->pNext)
        worst = std::max(worst, t->Data.Condition);
    worst = std::max(worst, pHba->Data.Condition);
    pHba->Data.OverallCondition = worst;
}

// ---------------------------------------------------------------------------
// Topology walk.

LONG ProcessPhyInfo(PSAS_LL_HBA pHba)
{
    // Any failure up to the phy query returns before ProcessExpanders, so nothing behind an
    // expander is explored in that pass.
    auto *info = SasNew<CSMI_SAS_PHY_INFO_BUFFER>();
    if (info == nullptr)
        return -1;
    LONG rc = CsmiSasGetPhyInfo(pHba->hHBA, info);
    if (rc != 0) {
        SasFreeMemory(info);
        return rc;
    }
    int remaining = info->Information.bNumberOfPhys;
    // Unused entries may lie between the real ones. The loop therefore goes by the number of phys
    // still expected, with the array size as a hard limit if the reported count is too high.
    for (int i = 0; i < CSMI_SAS_MAX_PHYS && remaining > 0; ++i) {
        CSMI_SAS_PHY_ENTITY *phy = &info->Information.Phy[i];
        if (phy->Identify.bDeviceType == CSMI_SAS_NO_DEVICE_ATTACHED)
            continue;  // not a phy of this HBA: not counted
        phy->bPortIdentifier = kAnyPort;
        // Position index 0 stands for the HBA itself. Devices behind an expander carry that
        // expander's Index instead.
        POSITION at{0, phy->Identify.bPhyIdentifier};
        ProcessPhyDevice(pHba, phy, &at, 0);
        --remaining;
    }
    SasFreeMemory(info);
    // By now the expanders attached directly to the HBA are listed, and they are the starting
    // points for the search.
    return ProcessExpanders(pHba);
}

// Decides what is attached at one position and passes it on. Both the HBA's own phys and the end
// devices found by CsmiSmpDiscover come through here. The position, not the address, selects the
// existing drive record.
void ProcessPhyDevice(PSAS_LL_HBA pHba, PCSMI_SAS_PHY_ENTITY pPhy, PPOSITION pPosition, unsigned int BehindExpander)
{
    PSAS_LL_PHYDRV drive = FindPhyDrvByPosition(pHba->pPhyDrvHead, pPosition);
    const BYTE type = pPhy->Attached.bDeviceType;
    if (type == CSMI_SAS_END_DEVICE) {
        BUS_INQUIRY_DATA inquiry;
        if (CsmiGetIdentifyInfo(pHba, pPhy, &inquiry) == 0) {
            // An inquiry without a vendor name is not acted on, and the drive is not demoted here.
            // It stays unmarked, so CreateSasLogDrvList decides about it.
            if (inquiry.VendorId[0] == 0)
                return;
            // In SCSI inquiry data the low five bits hold the device type and the upper three a
            // qualifier, which has to be masked off.
            switch (inquiry.DeviceType & 0x1F) {
            case kPeripheralDisk:
                ProcessDiskDriveInfo(drive, pHba, pPhy, pPosition, &inquiry, static_cast<BOOL>(BehindExpander));
                break;
            case kPeripheralTape:
                if ((pHba->ulHbaDisableFlags & kDisableTapes) == 0)
                    ProcessTapeDriveInfo(pHba, pPhy, pPosition, &inquiry);
                break;
            case kPeripheralEnclosure:
                // Only the first two letters are compared, ignoring case, so any vendor text with
                // the same start is accepted as an enclosure.
                if (strncasecmp(reinterpret_cast<const char *>(inquiry.VendorId), gszVendorQv, 2) == 0)
                    ProcessBox(pHba, pPhy, pPosition);
                break;
            default:
                break;
            }
            // Anything that answered the inquiry ends here, whatever its type. Only a failed
            // inquiry or an unhandled attachment type reaches the removal at the bottom.
            return;
        }
    } else if (type == CSMI_SAS_EDGE_EXPANDER_DEVICE || type == CSMI_SAS_FANOUT_EXPANDER_DEVICE) {
        // An expander already listed is not added again. Its mark was cleared at the start of the
        // pass, so it will still be explored, and cabling that reaches it twice causes no
        // duplicate.
        if (FindExpanderBySasAddress(pHba->pExpanderHead, pPhy->Attached.bSASAddress) != nullptr)
            return;
        PSAS_LL_EXPANDER e = new_expander(pHba, pPhy->Attached.bSASAddress, pPosition);
        if (e == nullptr)
            return;
        e->bPhyIdentifier = pPhy->Identify.bPhyIdentifier;
        // The phy's port identifier is used only on second-generation models; the others get 0.
        e->bPortIdentifier = SasSecondGenerationModel(pHba->Data.Model) ? pPhy->bPortIdentifier : 0;
        e->bNegotiatedLinkRate = pPhy->bNegotiatedLinkRate;
        e->bTargetPortProtocol = pPhy->Attached.bTargetPortProtocol;
        InsertExpander(&pHba->pExpanderHead, e);
        return;
    }
    // Nothing there, or nothing that answers: a drive recorded here is missing.
    if (drive != nullptr)
        TestAndRemoveDrive(pHba, drive);
}

// Explores expanders until none is unmarked. The search restarts at the head each time because
// CsmiSmpDiscover may insert new ones anywhere in the list. If expander A reveals B, B is found
// with Status 0 on the next round. The loop ends because each round marks one and new_expander
// limits their number.
LONG ProcessExpanders(PSAS_LL_HBA pHba)
{
    LONG rc = 0;
    for (;;) {
        PSAS_LL_EXPANDER e = pHba->pExpanderHead;
        while (e != nullptr && e->Status != 0)
            e = e->pNext;
        if (e == nullptr)
            return rc;
        // Marked before it is queried. An expander that speaks no SMP or fails to answer would
        // otherwise be picked again for ever.
        e->Status = 1;
        if ((e->bTargetPortProtocol & CSMI_SAS_PROTOCOL_SMP) == 0)
            continue;
        if (CsmiSmpReportGeneral(pHba, e) != 0 || e->NumberOfPhys == 0)
            continue;
        for (unsigned phy = 0; phy < e->NumberOfPhys; ++phy)
            rc = CsmiSmpDiscover(pHba, e, static_cast<BYTE>(phy));
    }
}

// Asks an expander what is attached to one of its phys. A further expander is listed for later
// exploration, a virtual phy is handled as an enclosure, and a target device goes through
// ProcessPhyDevice as if it sat on the HBA.
LONG CsmiSmpDiscover(PSAS_LL_HBA pHba, PSAS_LL_EXPANDER pExpander, BYTE PhyIndex)
{
    POSITION at{pExpander->Index, PhyIndex};
    SMP_Discover d;
    LONG rc = SasSmpDiscoverPhy(pHba, pExpander, PhyIndex, &d);
    if (rc != 0)
        return rc;
    if (sas_same_address(d.bAttachedSASAddress, pExpander->bSASAddress))
        return 0;  // a phy attached back to the expander itself

    if (d.bAttachedDeviceType >= 2) {
        if (FindExpanderBySasAddress(pHba->pExpanderHead, d.bAttachedSASAddress) != nullptr)
            return 0;
        PSAS_LL_EXPANDER e = new_expander(pHba, d.bAttachedSASAddress, &at);
        if (e == nullptr)
            return 0;
        // The new expander is reached through the same HBA phy and port as its parent, so those
        // values are inherited and not taken from the parent's own phy number.
        e->bPhyIdentifier = pExpander->bPhyIdentifier;
        e->bPortIdentifier = pExpander->bPortIdentifier;
        e->bNegotiatedLinkRate = 0;
        e->bTargetPortProtocol = d.bTargetProtocol;
        e->BoxIndex = pExpander->BoxIndex;
        InsertExpander(&pHba->pExpanderHead, e);
        return 0;
    }
    // An empty phy changes nothing here. A drive that used to be attached stays unmarked and is
    // dealt with at the end of the walk.
    if (d.bAttachedDeviceType != 1)
        return 0;

    // ProcessPhyDevice and ProcessBox expect a phy entry as the HBA reports it, so one is built
    // from the SMP reply.
    CSMI_SAS_PHY_ENTITY entity{};
    std::memcpy(entity.Identify.bSASAddress, d.bSASAddress, 8);
    std::memcpy(entity.Attached.bSASAddress, d.bAttachedSASAddress, 8);
    // This is the HBA phy leading to the expander, while the expander's own phy number travels in
    // the position. The two must not be swapped.
    entity.Identify.bPhyIdentifier = pExpander->bPhyIdentifier;
    entity.bPortIdentifier = pExpander->bPortIdentifier;
    entity.Attached.bDeviceType = CSMI_SAS_END_DEVICE;
    entity.Attached.bTargetPortProtocol = d.bTargetProtocol;
    if (d.bVirtualPhy) {
        ProcessBox(pHba, &entity, &at);
        return 0;
    }
    PSAS_LL_PHYDRV drive = FindPhyDrvBySasAddress(pHba->pPhyDrvHead, d.bAttachedSASAddress);
    const bool target = (d.bTargetProtocol & (CSMI_SAS_PROTOCOL_SATA | CSMI_SAS_PROTOCOL_SSP)) != 0;
    // A drive already marked in this pass was reached by another path and is not processed twice.
    // A device that is neither a SATA nor an SSP target, such as an initiator, is passed over.
    if ((drive == nullptr || drive->Status == 0) && target) {
        // ProcessPhyDevice finds drives by position. If a known drive moved from phy 4 to phy 9,
        // its position must be updated first, or it would not be recognised there.
        if (drive != nullptr)
            drive->Position = at;
        ProcessPhyDevice(pHba, &entity, &at, 1);
    }
    return 0;
}

LONG ProcessTapeDriveInfo(PSAS_LL_HBA pHba, PCSMI_SAS_PHY_ENTITY pPhy, PPOSITION pPosition,
                          PBUS_INQUIRY_DATA pInquiryData)
{
    // Tape drives are identified by phy number plus one, so phy 0 gives index 1 and the text
    // "Device 1".
    const ULONG index = pPosition->PhyId + 1;
    PSAS_LL_TAPE_DRV tape = FindTapeDrvByIndex(pHba->pTapeDrvHead, index);
    LONG rc = 0;
    // Names, revision and serial number are read only when the record is created. Later passes
    // find it by index and just refresh its state.
    if (tape == nullptr) {
        tape = SasNew<SAS_LL_TAPE_DRV>();
        if (tape == nullptr)
            return -1;
        VQX_SAS_TAPE_DRV &t = tape->Data;
        t.HbaIndex = pHba->Data.Index;
        t.Index = index;
        sas_copy_text(t.HWLocation, pHba->Data.HWLocation, sizeof pHba->Data.HWLocation);
        sas_format(t.LocationString, "Device %d", static_cast<int>(index));
        HexArrayToString(t.szSASAddress, pPhy->Attached.bSASAddress, 8);

        // Some tape drives give their own name on a vendor page.
        const BUS_INQUIRY_DATA *identity = pInquiryData;
        // Declared outside the block below because identity may point to it until the texts have
        // been copied.
        BUS_INQUIRY_DATA page;
        if ((pInquiryData->VendorSpecific[kInquiryByte41] & 0x0F) == 0x0C) {
            // If this query fails, the standard inquiry data is used and the drive is still
            // recorded, but the error code is returned.
            rc = CsmiGetVantrelInquiry(pHba, pPhy, &page);
            if (rc == 0) {
                CHAR vendor[9];
                sas_reply_text(vendor, page.VendorId, sizeof page.VendorId);
                if (strcasecmp(vendor, gszVendorVantrel) == 0 || strcasecmp(vendor, gszVendorQv) == 0)
                    identity = &page;
            }
        }
        // One byte more than the fixed inquiry fields of 8 and 16 characters, which leaves room
        // for the terminator.
        CHAR vendor[9];
        CHAR product[17];
        sas_reply_text(vendor, identity->VendorId, sizeof identity->VendorId);
        sas_reply_text(product, identity->ProductId, sizeof identity->ProductId);
        sas_format(t.Name, "%s %s", vendor, product);
        sas_copy_text(t.FWRev, reinterpret_cast<const CHAR *>(identity->ProductRevisionLevel), 4);
        if (t.SerialNumber[0] == '\0')
            CsmiGetSerialNumber(pHba, pPhy, t.SerialNumber, sizeof t.SerialNumber);
        pHba->pTapeDrvHead = InsertTapeDrv(pHba->pTapeDrvHead, tape);
    }
    // UpdateHba set the tape drives offline before the walk, so reaching this point is what brings
    // one back. A drive the walk misses stays offline but keeps its record.
    tape->Data.Status = 2;
    tape->Data.Condition = kCondOk;
    tape->DataStatus = 1;
    return rc;
}

// ---------------------------------------------------------------------------
// Ports and location texts.

PCHAR GetPortId(unsigned int ulHbaModel, unsigned int ulHbaPhy, PCHAR pszPortId)
{
    const bool low = ulHbaPhy <= 3;
    const char *label = "??";
    switch (ulHbaModel) {
    case 3:
        label = low ? "2I" : "1I";
        break;
    case 4:
    case 6:
        label = low ? "1I" : "??";
        break;
    case 5:
        label = low ? "2I" : "1E";
        break;
    case 7:
        label = low ? "1E" : "2E";
        break;
    case 8:
        label = low ? "2E" : "1E";
        break;
    default:
        break;
    }
    // Copies two characters and the terminator, so the caller's buffer must hold at least three
    // bytes.
    std::memcpy(pszPortId, label, 3);
    return pszPortId;
}

unsigned int IsInternalPort(unsigned int ulHbaModel, unsigned int ulHbaPhy)
{
    switch (ulHbaModel) {
    case 3:
    case 4:
    case 6:
    case 9:
    case 11:
    case 12:
        return 1;
    case 5:
    case 13:
        return ulHbaPhy <= 3 ? 1 : 0;
    default:
        return 0;
    }
}

// Writes the location text of each drive. A ghost gets a fixed text, a drive in a known enclosure
// gets the enclosure's text and bay, and any other drive gets a port label with a bay or device
// number.
void UpdatePhyDrvLocationInfo(PSAS_LL_HBA pHba)
{
    const unsigned model = pHba->Data.Model;
    for (PSAS_LL_PHYDRV drv = pHba->pPhyDrvHead; drv != nullptr; drv = drv->pNext) {
        VQX_SAS_PHYSICAL &d = drv->Data;
        if (drv->bGhost) {
            sas_format(d.LocationString, "Unknown (%d)", static_cast<int>(d.Index));
            continue;
        }
        if ((drv->Position.Index & kPositionInBox) != 0) {
            // If the enclosure record is gone, the drive falls through to the port label below.
            PSAS_LL_BOX box = FindBoxByIndex(pHba->pBoxHead, drv->Position.Index);
            if (box != nullptr) {
                const VQX_STORAGE_SYSTEM &s = box->SsBox.RegStorSys;
                // For a drive in an enclosure the position's phy number is the bay number. Bay 0
                // leaves the location text and enclosure details as they were.
                drv->BayId = static_cast<BYTE>(drv->Position.PhyId);
                if (drv->BayId != 0) {
                    sas_format(d.LocationString, "%s Bay %d", s.vqxSSboxLocationString, int{drv->BayId});
                    sas_copy_text(d.vqxSSboxModel, s.vqxSSboxModel, sizeof s.vqxSSboxModel);
                    sas_copy_text(d.vqxSSboxFWRev, s.vqxSSboxFWRev, sizeof s.vqxSSboxFWRev);
                    sas_copy_text(d.vqxSSboxVendor, s.vqxSSboxVendor, sizeof s.vqxSSboxVendor);
                    sas_copy_text(d.vqxSSboxSerialNumber, s.vqxSSboxSerialNumber, sizeof s.vqxSSboxSerialNumber);
                }
                continue;
            }
        }
        CHAR label[81] = "";
        if (model >= 3 && model <= 8) {
            CHAR port[3];
            sas_format(label, "Port %s", GetPortId(model, drv->Position.PhyId, port));
        } else if (SasSecondGenerationModel(model)) {
            CHAR port[4];
            if (CsmiGetPortId(pHba, drv->Position.PhyId, port) != 0)
                std::memcpy(port, "??", 3);
            sas_format(label, "Port %s", port);
        }
        // A known bay rewrites the text on every pass, for example "Port 1I Bay 3". Without a bay,
        // the device form is written only into an empty text, so an earlier location is kept.
        if (drv->BayId != 0)
            sas_format(d.LocationString, "%s Bay %d", label, int{drv->BayId});
        else if (d.LocationString[0] == '\0')
            sas_format(d.LocationString, "%s Device %d", label, static_cast<int>(drv->Position.PhyId));
    }
}
