// Logical drives and SCSI generic device names: the end of the walk.
//
// The HBA's RAID sets become logical-drive records; their configurations
// decide which drives are data members or spares, give the status of
// configured drives, and leave placeholder records (ghosts) for configured
// drives the walk did not find. The host's SCSI generic devices are then
// matched to logical and physical drives through the location command.
#include "sas_internal.h"

#include "sas_device.h"

#include <cstring>
#include <string>

namespace {

// A set's index plus one is its logical-drive number, so index 253 gives number 254, which still
// fits a BYTE. The read[] array in SasUpdateLogicalDrives is sized from this constant and has to
// follow any change.
constexpr ULONG kMaxRaidSetIndex = 253;
// This limit applies to DiskIds and SpareIds separately. InsertItemInList refuses to go past it,
// and FindMatchingLocation stops reading there.
constexpr BYTE kMaxListedDrives = 16;
constexpr int kScsiGenericDevices = 256;

struct RaidStatus {
    BYTE status, condition;
};

// Turns the set status of a RAID configuration into the agent's status and condition. Codes 0 to 4
// move up by two, so 1 becomes status 3 with a degraded condition. A code outside that range gives
// status 1 and kCondOther rather than an error.
RaidStatus raid_status(BYTE bStatus)
{
    switch (bStatus) {
    case 0:
        return {2, kCondOk};
    case 1:
        return {3, kCondDegraded};
    case 2:
        return {4, kCondDegraded};  // rebuilding
    case 3:
        return {5, kCondFailed};
    case 4:
        return {6, kCondFailed};
    default:
        return {1, kCondOther};
    }
}

// Codes 1 to 5 move up by one, but 8 maps to 7, so the switch cannot be replaced by an addition. A
// code without a case becomes 1.
BYTE raid_level(BYTE bRaidType)
{
    switch (bRaidType) {
    case 1:
        return 2;
    case 2:
        return 3;
    case 3:
        return 4;
    case 4:
        return 5;
    case 5:
        return 6;
    case 8:
        return 7;
    default:
        return 1;
    }
}

// A placeholder for a configured drive the walk did not find.
PSAS_LL_PHYDRV new_ghost(PSAS_LL_HBA pHba, const CSMI_SAS_RAID_DRIVES &entry)
{
    // Returns null, with nothing added to the list, when memory runs out. The caller then skips
    // that drive and carries on with the rest of the set.
    auto *g = SasNew<SAS_LL_PHYDRV>();
    if (g == nullptr)
        return nullptr;
    VQX_SAS_PHYSICAL &d = g->Data;
    d.HbaIndex = pHba->Data.Index;
    // The HBA's counter also numbers expanders in new_expander, so a ghost never takes a number
    // that counter has just given to an expander.
    d.Index = ++pHba->NextIndex;
    // UpdatePhyDrvLocationInfo tests this flag first and writes "Unknown (n)", since a ghost has
    // no position from which a port or bay could be derived.
    g->bGhost = 1;
    sas_copy_text(d.Model, reinterpret_cast<const CHAR *>(entry.bModel), sizeof entry.bModel);
    sas_copy_text(d.FWRev, reinterpret_cast<const CHAR *>(entry.bFirmware), sizeof entry.bFirmware);
    RemoveLeadingBlanks(d.SerialNumber, sizeof d.SerialNumber, reinterpret_cast<const CHAR *>(entry.bSerialNumber),
                        sizeof entry.bSerialNumber);
    // The binary address is needed as well as the text below, because FindMatchingLocation
    // compares the binary form with the addresses in a location reply.
    std::memcpy(g->bSASAddress, entry.bSASAddress, 8);
    HexArrayToString(d.szSASAddress, g->bSASAddress, 8);
    d.Placement = 1;
    d.bDrvType = 1;
    d.phyDrvMediaType = 1;
    d.HotPlug = SasSecondGenerationModel(pHba->Data.Model) ? 2 : 1;
    d.phyDrvSSDWearStatus = 1;
    d.phyDrvPowerOnHours = 0xFFFFFFFF;
    d.phyDrvSSDPercentEnduranceUsed = 0xFFFFFFFF;
    d.phyDrvSSDEstHoursRemaining = 0xFFFFFFFF;
    d.phyDrvAuthenticationStatus = 1;
    // From here the HBA's drive list owns the record. The caller keeps using the returned pointer
    // but must not free it.
    pHba->pPhyDrvHead = InsertPhyDrv(pHba->pPhyDrvHead, g);
    return g;
}

}  // namespace

// Inserts in ascending order by shifting larger entries up from the end. With 3, 7, 9 in the list,
// inserting 5 moves 9 and then 7 one place up, stops at 3 and stores 5 in slot 1. An equal value
// is not rejected; it lands after the existing one. A full list is left unchanged and gives -1.
LONG InsertItemInList(PSAS_DRV_LIST pList, BYTE bMaxLength, unsigned int ulNewItem)
{
    // A caller may ask for a shorter list, but a larger length cannot raise the limit above
    // kMaxListedDrives.
    const ULONG most = std::min<ULONG>(bMaxLength, kMaxListedDrives);
    if (pList->NumEntries >= most)
        return -1;
    ULONG at = pList->NumEntries;
    while (at > 0 && pList->drives[at - 1] > ulNewItem) {
        pList->drives[at] = pList->drives[at - 1];
        --at;
    }
    pList->drives[at] = ulNewItem;
    ++pList->NumEntries;
    return 0;
}

// Rebuilds one logical-drive record from a configuration reply and updates every physical drive
// the reply lists. A drive without a record gets a ghost first and is then treated like the
// others. If a ghost cannot be allocated, the remaining entries are still handled and -1 is
// returned at the end.
LONG UpdateLogDrvData(PSAS_LL_HBA pHba, PSAS_LL_LOGDRV pLogDrv, PCSMI_SAS_RAID_CONFIG_BUFFER pRaidConfig,
                      ULONG ulBufferSize)
{
    VQX_SAS_LOGICAL &l = pLogDrv->Data;
    const CSMI_SAS_RAID_CONFIG &c = pRaidConfig->Configuration;
    const ULONG count = SasRaidDriveCount(*pRaidConfig, ulBufferSize);
    l.RaidLevel = raid_level(c.bRaidType);
    l.RebuildingPercent = 255;
    l.Condition = kCondOther;
    l.RebuildingDisk = 0xFFFFFFFF;
    l.Status = 1;
    l.Capacity = c.uCapacity;
    l.StripeSize = c.uStripeSize;
    sas_copy_text(l.HWLocation, pHba->Data.HWLocation, sizeof pHba->Data.HWLocation);
    // Records survive from pass to pass, so both lists must start empty here. Otherwise the drives
    // of the previous pass would be inserted a second time.
    l.DiskIds = SAS_DRV_LIST{};
    l.SpareIds = SAS_DRV_LIST{};

    LONG rc = 0;
    for (ULONG i = 0; i < count; ++i) {
        CSMI_SAS_RAID_DRIVES &entry = SasRaidDrive(*pRaidConfig, i);
        PSAS_LL_PHYDRV drive = FindPhyDrvByConfig(pHba->pPhyDrvHead, &entry);
        if (drive == nullptr) {
            drive = new_ghost(pHba, entry);
            if (drive == nullptr) {
                rc = -1;
                continue;
            }
        }
        VQX_SAS_PHYSICAL &d = drive->Data;
        switch (entry.bDriveStatus) {
        case 0:
            d.Status = kDrvStatusOk;
            break;
        case 1:  // rebuilding
            d.Status = kDrvStatusOk;
            // If several drives are rebuilding, the last one listed is left here. When the set
            // itself reports a rebuild, the loop further down replaces it with the first one.
            l.RebuildingDisk = d.Index;
            break;
        case 2:
            d.Status = kDrvStatusFailed;
            break;
        case 3:
            d.Status = kDrvStatusPredictiveFailure;
            break;
        default:
            d.Status = kDrvStatusOther;
            break;
        }
        FinishPhyDrvStatus(drive);
        // The condition is derived from Data.Status, so this call has to come after the switch
        // that sets it.
        SetPhyDrvCondition(drive);
        switch (entry.bDriveUsage) {
        case 1:
            d.MemberLogDrv = kMemberData;
            InsertItemInList(&l.DiskIds, kMaxListedDrives, d.Index);
            break;
        case 2:
            // The roll-up treats spares differently: a failed spare lowers the HBA's overall
            // condition only to degraded.
            d.MemberLogDrv = kMemberSpare;
            InsertItemInList(&l.SpareIds, kMaxListedDrives, d.Index);
            break;
        // A drive with any other usage code is listed with the set's disks but stays a non-member,
        // so RollUpOverallCondition counts its condition in full.
        default:
            d.MemberLogDrv = kMemberNone;
            InsertItemInList(&l.DiskIds, kMaxListedDrives, d.Index);
            break;
        }
        // Marks the drive as accounted for in this pass, even if the walk did not reach it.
        // CreateSasLogDrvList goes on to demote or remove drives whose mark is still 0, so a
        // configured drive must be marked here.
        drive->Status = 1;
    }

    const RaidStatus st = raid_status(c.bStatus);
    l.Status = st.status;
    l.Condition = st.condition;
    // The progress value is taken only while the set reports a rebuild; in any other state the
    // percentage stays at 255.
    if (c.bStatus == 2) {
        l.RebuildingPercent = c.bInformation;
        for (ULONG i = 0; i < count; ++i) {
            CSMI_SAS_RAID_DRIVES &entry = SasRaidDrive(*pRaidConfig, i);
            if (entry.bDriveStatus != 1)
                continue;
            PSAS_LL_PHYDRV drive = FindPhyDrvByConfig(pHba->pPhyDrvHead, &entry);
            if (drive != nullptr) {
                l.RebuildingDisk = drive->Data.Index;
                break;
            }
        }
    }
    return rc;
}

// Reads every RAID set and brings the logical-drive list into line with the replies. The flag
// stays 0 if the RAID information or the buffer cannot be obtained, and the caller then leaves
// unmarked drives alone, because it cannot tell which of them are configured.
LONG SasUpdateLogicalDrives(PSAS_LL_HBA pHba, BOOL *pbRaidRead)
{
    *pbRaidRead = 0;
    CSMI_SAS_RAID_INFO_BUFFER info{};
    LONG rc = CsmiSasGetRaidInfo(pHba->hHBA, &info);
    if (rc != 0)
        return rc;
    // Room for the drives of the largest set, and at least for the
    // configuration record itself.
    const ULONG drives = std::max<ULONG>(info.Information.uMaxDrivesPerSet, 1);
    // One buffer, sized for the largest set, serves all sets in turn. A maximum of 0 is raised to
    // one drive above.
    const ULONG size = static_cast<ULONG>(drives * sizeof(CSMI_SAS_RAID_DRIVES) + kRaidConfigFixedBytes);
    void *mem = nullptr;
    if (SasGetMemory(size, &mem) != 0)
        return -1;
    *pbRaidRead = 1;
    auto *config = static_cast<PCSMI_SAS_RAID_CONFIG_BUFFER>(mem);

    rc = 0;
    bool read[kMaxRaidSetIndex + 2] = {};  // by logical-drive number
    ULONG remaining = info.Information.uNumRaidSets;
    // Set indices may have gaps, so the loop counts successful reads rather than indices. With two
    // sets at indices 0 and 3, it reads 0, fails on 1 and 2, reads 3 and stops; the logical drives
    // are then numbered 1 and 4.
    for (ULONG i = 0; remaining > 0 && i <= kMaxRaidSetIndex; ++i) {
        const BYTE n = static_cast<BYTE>(i + 1);
        PSAS_LL_LOGDRV logdrv = FindLogDrv(pHba->pLogDrvHead, n);
        std::memset(config, 0, sizeof(CSMI_SAS_RAID_CONFIG_BUFFER));
        config->Configuration.uRaidSetIndex = i;
        if (CsmiSasGetRaidConfig(pHba->hHBA, size, config) != 0) {
            // An earlier record whose configuration can no longer be read is dropped at once. It
            // is unlinked before it is freed so that the list never holds a dangling pointer.
            if (logdrv != nullptr) {
                RemoveLogDrv(&pHba->pLogDrvHead, logdrv);
                SasFreeMemory(logdrv);
            }
            continue;
        }
        --remaining;
        read[n] = true;
        if (logdrv == nullptr) {
            logdrv = SasNew<SAS_LL_LOGDRV>();
            if (logdrv == nullptr) {
                // Leaving the loop here means later sets were not read. The error code keeps the
                // sweep below from taking their existing records for vanished sets.
                rc = -1;
                break;
            }
            logdrv->Data.HbaIndex = pHba->Data.Index;
            logdrv->Data.Index = n;
            pHba->pLogDrvHead = InsertLogDrv(pHba->pLogDrvHead, logdrv);
        }
        const LONG one = UpdateLogDrvData(pHba, logdrv, config, size);
        // The first error is kept while the remaining sets are still processed.
        if (rc == 0)
            rc = one;
    }
    SasFreeMemory(mem);
    // A set the HBA no longer reports (fewer sets than before) is gone as
    // well, not only one whose configuration failed.
    if (rc == 0) {
        for (PSAS_LL_LOGDRV l = pHba->pLogDrvHead, next; l != nullptr; l = next) {
            // The successor is saved first because the record may be freed below.
            next = l->pNext;
            // The range test must come first, as it guards the index into read[].
            if (l->Data.Index > kMaxRaidSetIndex + 1 || !read[l->Data.Index]) {
                RemoveLogDrv(&pHba->pLogDrvHead, l);
                SasFreeMemory(l);
            }
        }
    }
    return rc;
}

// ---------------------------------------------------------------------------
// SCSI generic names.

PSAS_LL_LOGDRV FindMatchingLocation(PSAS_LL_HBA pHba, BYTE bHostIndex, BYTE bPathId, BYTE bTargetId, BYTE bLun,
                                    PBYTE pLocationBuffer, unsigned int ulBufferSize)
{
    // Returns the first logical drive that has a data disk whose SAS address appears in the
    // location reply for the given SCSI address. It also refreshes the bay numbers of matching
    // drives on the way. Null means no buffer, a failed command, no identifiers or no match.
    if (pLocationBuffer == nullptr)
        return nullptr;
    std::memset(pLocationBuffer, 0, ulBufferSize);
    if (CsmiGetLocation(pHba, bHostIndex, bPathId, bTargetId, bLun, pLocationBuffer, ulBufferSize) != 0)
        return nullptr;
    auto *loc = reinterpret_cast<CSMI_SAS_GET_LOCATION_BUFFER *>(pLocationBuffer);
    const ULONG ids = SasLocationCount(*loc, ulBufferSize);
    if (ids == 0)
        return nullptr;
    for (PSAS_LL_LOGDRV l = pHba->pLogDrvHead; l != nullptr; l = l->pNext) {
        bool member = false;
        for (ULONG k = 0; k < ids; ++k) {
            const CSMI_SAS_LOCATION_IDENTIFIER &id = SasLocationIdentifier(*loc, k);
            // Without this flag the identifier's address field has no meaning and could match a
            // drive by accident.
            if ((id.bLocationFlags & CSMI_SAS_LOCATE_SAS_ADDRESS_VALID) == 0)
                continue;
            const bool bay = (id.bLocationFlags & CSMI_SAS_LOCATE_BAY_IDENTIFIER_VALID) != 0;
            for (const SAS_DRV_LIST *list : {&l->Data.DiskIds, &l->Data.SpareIds}) {
                for (ULONG m = 0; m < list->NumEntries && m < kMaxListedDrives; ++m) {
                    PSAS_LL_PHYDRV drive = FindPhyDrv(pHba->pPhyDrvHead, list->drives[m]);
                    if (drive == nullptr || !sas_same_address(drive->bSASAddress, id.bSASAddress))
                        continue;
                    // A drive placed by its enclosure keeps the enclosure's bay.
                    if (bay && (drive->Position.Index & kPositionInBox) == 0)
                        drive->BayId = id.bBayIdentifier;
                    // A matching spare gets its bay updated but does not identify the logical
                    // drive; only a data disk does.
                    if (list == &l->Data.DiskIds)
                        member = true;
                }
            }
        }
        // Tested only after all identifiers have been compared, so every matching drive of this
        // set has its bay updated before the function returns.
        if (member)
            return l;
    }
    return nullptr;
}

// Probes the generic devices, keeps those on this HBA's SCSI host and stores each path in the
// record the location command leads to. Logical drives are tried first, then physical drives.
void SasGetLogicalDriveMapping(PSAS_LL_HBA pHba)
{
    const int fd = pHba->hHBA != nullptr ? pHba->hHBA->LxHandle : -1;
    const int controller = SasControllerOfDescriptor(fd);
    if (controller < 0)
        return;
    qv_host_info_t host{};
    host.hdr.iocnum = static_cast<uint32_t>(controller);
    if (kesta::sas::dev_control(fd, kMptHostInfoRequest, &host, sizeof host) != 0)
        return;
    // Called only once the host number is known, so a failure above leaves the earlier mapping as
    // it was.
    ClearLogicalDriveMapping(pHba);
    const int host_no = host.host_no;
    ULONG size = 0;
    PBYTE buf = CsmiGetLocationBuffer(&size);
    if (buf == nullptr)
        return;

    for (int n = 0; n < kScsiGenericDevices; ++n) {
        char path[16];
        std::snprintf(path, sizeof path, "/dev/sg%d", n);
        const int sg = kesta::sas::dev_open(path);
        // Device numbers can have gaps, so a device that does not open does not end the search.
        if (sg < 0)
            continue;
        sas_sg_scsi_id id{};
        const bool answered = kesta::sas::dev_control(sg, kSgGetScsiIdRequest, &id, sizeof id) == 0;
        // The descriptor is needed only for the address query. Closing it before the checks means
        // that no continue below can leak it.
        kesta::sas::dev_close(sg);
        // An address the location command cannot carry (a byte each) is
        // not this HBA's to name.
        if (!answered || id.host_no != host_no || (id.scsi_type != 0 && id.scsi_type != 1) || id.channel < 0 ||
            id.channel > 255 || id.scsi_id < 0 || id.scsi_id > 255 || id.lun < 0 || id.lun > 255)
            continue;
        const BYTE h = static_cast<BYTE>(host_no);
        // The range checks above make this conversion and the next two lossless.
        const BYTE c = static_cast<BYTE>(id.channel);
        const BYTE t = static_cast<BYTE>(id.scsi_id);
        const BYTE l = static_cast<BYTE>(id.lun);
        PSAS_LL_LOGDRV logdrv = FindMatchingLocation(pHba, h, c, t, l, buf, size);
        if (logdrv != nullptr) {
            sas_copy_text(logdrv->Data.OsName, path, sizeof path);
            continue;
        }
        // FindMatchingLocation has used the same buffer, so it is cleared before the command is
        // repeated for the physical-drive lookup.
        std::memset(buf, 0, size);
        if (CsmiGetLocation(pHba, h, c, t, l, buf, size) != 0)
            continue;
        auto *loc = reinterpret_cast<CSMI_SAS_GET_LOCATION_BUFFER *>(buf);
        // With several identifiers the device cannot be tied to one physical drive, so only a
        // single-entry reply is used.
        if (SasLocationCount(*loc, size) != 1)
            continue;
        const CSMI_SAS_LOCATION_IDENTIFIER &one = SasLocationIdentifier(*loc, 0);
        if ((one.bLocationFlags & CSMI_SAS_LOCATE_SAS_ADDRESS_VALID) == 0)
            continue;
        PSAS_LL_PHYDRV drive = FindPhyDrvBySasAddress(pHba->pPhyDrvHead, one.bSASAddress);
        if (drive == nullptr)
            continue;
        if ((one.bLocationFlags & CSMI_SAS_LOCATE_BAY_IDENTIFIER_VALID) != 0)
            drive->BayId = one.bBayIdentifier;
        sas_copy_text(drive->Data.OsName, path, sizeof path);
    }
    SasFreeMemory(buf);
}
