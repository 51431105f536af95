// The SAS tables' loaders: HBA rows and drive rows from the SAS list, the
// drives' temperatures read through their device nodes, and the drive
// status watch behind trap 5022.
#include "sas_vmware.h"

#include "kesta_fd.h"
#include "mib_status.h"
#include "mibtable.h"
#include "scsi_info.h"
#include "scsi_passthru.h"
#include "vqxScsi.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

namespace {

// Position of this MIB's entry in vqxHostMibStatusArray; the health array is indexed separately,
// by kScsiHealthByte.
constexpr int kScsiMibNumber = 5;
constexpr std::size_t kScsiHealthByte = 10;
constexpr int kTrapDriveStatus = 5022;
constexpr std::size_t kHbaSerialChars = 80;
constexpr std::size_t kDriveSerialChars = 40;

using Page = vqxscsi::MallocPtr<unsigned char>;

// Each drive's status after the last drive load that saw it, by HBA row
// and drive index. The drive table's rows go whenever its cache empties
// the table, so a drive's previous status cannot live in its row: a drive
// not OK would raise its trap again at every expiry.
std::map<std::pair<oid, oid>, int32_t> g_previous_status;

// The view points into the caller's array and copies nothing, so it must not outlive that array. A
// full array without a terminator gives all N characters.
template <std::size_t N>
std::string_view text_of(const char (&s)[N])
{
    return {s, strnlen(s, N)};
}

// A record's text field into a row's column with its length, at most
// `max` characters.
template <std::size_t N, std::size_t M, class Len>
void copy_text(char (&column)[N], Len &len, const char (&field)[M], std::size_t max = M)
{
    // The smallest of text length, limit and both array sizes wins: 20 characters for a 16-byte
    // column give 16, cut without an error.
    const std::size_t n = std::min({strnlen(field, M), max, M, N});
    std::memcpy(column, field, n);
    // A column filled to its last byte gets no terminator, so readers must go by the stored
    // length.
    if (n < N)
        column[n] = '\0';
    len = static_cast<Len>(n);
}

// Overwrites the data columns of new and existing rows alike and leaves the row's index alone.
void fill_hba(vqxSasHbaTable_entry &r, const VQX_SAS_HBA &d)
{
    copy_text(r.vqxSasHbaHwLocation, r.vqxSasHbaHwLocation_len, d.HWLocation);
    r.vqxSasHbaModel = d.Model;
    r.vqxSasHbaStatus = d.Status;
    r.vqxSasHbaCondition = d.Condition;
    r.vqxSasHbaOverallCondition = d.OverallCondition;
    copy_text(r.vqxSasHbaSerialNumber, r.vqxSasHbaSerialNumber_len, d.SerialNumber, kHbaSerialChars);
    copy_text(r.vqxSasHbaFwVersion, r.vqxSasHbaFwVersion_len, d.FirmwareVersion);
    copy_text(r.vqxSasHbaBiosVersion, r.vqxSasHbaBiosVersion_len, d.BIOSVersion);
    char pci[32];
    // Bus, device and function are written in hexadecimal under a fixed domain: bus 26, device 0,
    // function 1 gives "0000:1a:00.1".
    std::snprintf(pci, sizeof pci, "0000:%02x:%02x.%1x", unsigned{d.bus}, unsigned{d.dev}, unsigned{d.func});
    kesta::set_octets(r.vqxSasHbaPciLocation, r.vqxSasHbaPciLocation_len, pci);
}

// The drive's temperatures through its open node: a SATA drive's from its
// temperature statistics only; another's from its temperature page, or the
// current one from its informational exceptions page.
void read_temperatures(vqxSasPhyDrvTable_entry &r, int fd)
{
    // Type 3 is SATA. It returns even when no page came back, so the SAS pages are not tried and
    // both columns keep the zeros that load_Disk_Data stored.
    if (r.vqxSasPhyDrvType == 3) {
        if (Page p{get_sata_temp(fd)}) {
            r.vqxSasPhyDrvCurrTemperature = static_cast<uint32_t>(sata_parse_current(p.get()));
            r.vqxSasPhyDrvTemperatureThreshold = static_cast<uint32_t>(sata_parse_mcot(p.get()));
        }
        return;
    }
    if (Page p{get_sas_temp(fd)}) {
        r.vqxSasPhyDrvCurrTemperature = static_cast<uint32_t>(sas_parse_current(p.get()));
        r.vqxSasPhyDrvTemperatureThreshold = static_cast<uint32_t>(sas_parse_mcot(p.get()));
        return;
    }
    // This fallback supplies a current temperature only, so the threshold stays 0. A negative
    // result means no reading and leaves the current one at 0 too.
    const int t = get_unit_temp(fd);
    if (t >= 0)
        r.vqxSasPhyDrvCurrTemperature = static_cast<uint32_t>(t);
}

}  // namespace

// Updates the rows already in the container and inserts those that are new. A null container, a
// failed lock or no SAS host gives -1.
int netsnmp_arch_sashba_container_load(netsnmp_container *container)
{
    if (container == nullptr)
        return -1;
    if (lock_sas_mutex() != 0) {
        DEBUGMSGTL(("sashba:container:load", "lock_sas_mutex() returned ERROR.\n"));
        return -1;
    }
    // Must run with the mutex held, because it may rewrite the list walked below.
    getSasData();
    if (NumSasHost <= 0) {
        unlock_sas_mutex();
        return -1;
    }
    int rc = 0;
    oid number = 0;
    for (const SAS_LL_HBA *h = getSasList()->pHead; h != nullptr; h = h->pNext) {
        // The row index is the HBA's place in the list, from 1. It advances even when a row cannot
        // be created, so the HBAs after it keep their numbers.
        ++number;
        auto *row = static_cast<vqxSasHbaTable_entry *>(kesta::find_row(container, {number}));
        const bool fresh = row == nullptr;
        if (fresh && (row = vqxSasHbaTable_createEntry(container, number)) == nullptr)
            continue;
        fill_hba(*row, h->Data);
        if (fresh) {
            rc = CONTAINER_INSERT(container, row);
            if (rc != 0) {
                // The container did not take the row, so it is still owned here and has to be
                // freed.
                vqxSasHbaTable_freeEntry(row);
                continue;
            }
        }
        printHbaData(row);
    }
    unlock_sas_mutex();
    return rc;
}

// Loads the drives under the HBA rows of the other table's cache, raises a trap for each changed
// status and publishes the worst condition. Returns -1 without a container or lock, 0 while there
// is no HBA table and 1 after a full pass.
int netsnmp_arch_sasphydrv_container_load(netsnmp_container *container)
{
    if (container == nullptr)
        return -1;
    if (lock_sas_mutex() != 0) {
        DEBUGMSGTL(("sasphydrv:container:load", "lock_sas_mutex() returned ERROR.\n"));
        return -1;
    }
    // The starting value 2 is the floor of the published condition: drives at 2, 3 and 2 publish
    // 3, and no drives at all publish 2.
    int worst = 2;
    netsnmp_cache *hba_cache = netsnmp_cache_find_by_oid(vqxSasHbaTable_oid, OID_LENGTH(vqxSasHbaTable_oid));
    if (hba_cache == nullptr || hba_cache->magic == nullptr) {
        DEBUGMSGTL(("sasphydrv:container:load", "no HBA table\n"));
        unlock_sas_mutex();
        return 0;
    }
    auto *hbas = static_cast<netsnmp_container *>(hba_cache->magic);
    netsnmp_iterator *it = CONTAINER_ITERATOR(hbas);
    auto *hba_row = it != nullptr ? static_cast<vqxSasHbaTable_entry *>(ITERATOR_FIRST(it)) : nullptr;
    if (hba_row != nullptr) {
        getSasData();
        // Built anew in each load and then put in place of g_previous_status, which drops the
        // drives that were not met this time.
        std::map<std::pair<oid, oid>, int32_t> seen;
        // List and HBA rows are walked in step and the shorter one ends the loop. The pairing
        // holds because the HBA loader numbers its rows in list order.
        for (const SAS_LL_HBA *h = getSasList()->pHead; h != nullptr && hba_row != nullptr;
             h = h->pNext, hba_row = static_cast<vqxSasHbaTable_entry *>(ITERATOR_NEXT(it))) {
            const oid hba_index = hba_row->vqxSasHbaIndex;
            for (const SAS_LL_PHYDRV *p = h->pPhyDrvHead; p != nullptr; p = p->pNext) {
                const oid drive_index = p->Data.Index;
                auto *row = static_cast<vqxSasPhyDrvTable_entry *>(kesta::find_row(container, {hba_index, drive_index}));
                const bool fresh = row == nullptr;
                if (fresh && (row = vqxSasPhyDrvTable_createEntry(container, hba_index, drive_index)) == nullptr)
                    continue;
                // The old status must be settled before load_Disk_Data overwrites the row. The
                // kept status comes first, then the existing row's own. A new drive is compared
                // with 2 in the first load and with 1 later, so a drive at status 2 is silent at
                // startup but raises a trap when it appears afterwards.
                auto kept = g_previous_status.find({hba_index, drive_index});
                if (kept != g_previous_status.end())
                    row->OldStatus = kept->second;
                else if (!fresh)
                    row->OldStatus = row->vqxSasPhyDrvStatus;
                else
                    row->OldStatus = sas_first_run_from_boot ? 2 : 1;
                load_Disk_Data(row, p->Data);
                if (fresh && CONTAINER_INSERT(container, row) != 0) {
                    vqxSasPhyDrvTable_freeEntry(row);
                    continue;
                }
                // Sent after the row is filled and inserted, so the trap is given the drive's
                // current columns.
                if (row->OldStatus != row->vqxSasPhyDrvStatus)
                    SendSasTrap(kTrapDriveStatus, hba_row, row);
                worst = std::max(worst, static_cast<int>(row->vqxSasPhyDrvCondition));
                seen[{hba_index, drive_index}] = row->vqxSasPhyDrvStatus;
                printDData(row);
            }
        }
        // A drive the list no longer holds is forgotten: back, it is new.
        g_previous_status = std::move(seen);
    }
    if (it != nullptr)
        ITERATOR_RELEASE(it);
    DEBUGMSGTL(("sasphydrv:", "SAS condition %d\n", worst));
    vqxHostMibHealthStatusArray[kScsiHealthByte] = static_cast<uint8_t>(worst);
    vqxHostMibStatusArray[kScsiMibNumber].cond = static_cast<uint8_t>(worst);
    // Cleared only here, at the end of a full pass; the early returns above leave the first-run
    // rule in force for the next load.
    sas_first_run_from_boot = 0;
    unlock_sas_mutex();
    return 1;
}

// Fills the columns from the list record and then asks the drive itself for its temperatures. It
// leaves the indexes and OldStatus to the caller.
void load_Disk_Data(vqxSasPhyDrvTable_entry *disk, VQX_SAS_PHYSICAL KestaSasPhyDrvData)
{
    if (disk == nullptr)
        return;
    vqxSasPhyDrvTable_entry &r = *disk;
    const VQX_SAS_PHYSICAL &d = KestaSasPhyDrvData;
    copy_text(r.vqxSasPhyDrvFWRev, r.vqxSasPhyDrvFWRev_len, d.FWRev);
    copy_text(r.vqxSasPhyDrvModel, r.vqxSasPhyDrvModel_len, d.Model);
    // copy_text writes no further than the terminator, so clearing first keeps the tail of a
    // longer earlier name out of the column.
    std::memset(r.vqxSasPhyDrvOsName, 0, sizeof r.vqxSasPhyDrvOsName);
    copy_text(r.vqxSasPhyDrvOsName, r.vqxSasPhyDrvOsName_len, d.OsName);
    copy_text(r.vqxSasPhyDrvSerialNumber, r.vqxSasPhyDrvSerialNumber_len, d.SerialNumber, kDriveSerialChars);
    copy_text(r.vqxSasPhyDrvLocationString, r.vqxSasPhyDrvLocationString_len, d.LocationString);
    copy_text(r.vqxSasPhyDrvSasAddress, r.vqxSasPhyDrvSasAddress_len, d.szSASAddress);
    r.vqxSasPhyDrvMediaType = d.phyDrvMediaType;
    r.vqxSasPhyDrvSSDWearStatus = d.phyDrvSSDWearStatus;
    r.vqxSasPhyDrvPowerOnHours = d.phyDrvPowerOnHours;
    r.vqxSasPhyDrvSSDPercntEndrnceUsed = d.phyDrvSSDPercentEnduranceUsed;
    r.vqxSasPhyDrvSSDEstTimeRemainingHours = d.phyDrvSSDEstHoursRemaining;
    r.vqxSasPhyDrvAuthenticationStatus = d.phyDrvAuthenticationStatus;
    r.vqxSasPhyDrvCadrelAppFWRev = d.phyDrvCadrelAppFWVersion;
    r.vqxSasPhyDrvCadrelBootldrFWRev = d.phyDrvCadrelBootldrFwVersion;
    r.vqxSasPhyDrvSize = static_cast<int32_t>(d.Capacity);
    r.vqxSasPhyDrvUsedReallocs = d.UsedReallocs;
    r.vqxSasPhyDrvRotationalSpeed = d.RotationalSpeed;
    r.vqxSasPhyDrvMemberLogDrv = d.MemberLogDrv;
    r.vqxSasPhyDrvPlacement = vqxscsi::placement_of(text_of(d.LocationString));

    // Zeroed first, so a drive that has no node, cannot be opened or does not answer shows 0
    // instead of its last reading.
    r.vqxSasPhyDrvCurrTemperature = 0;
    r.vqxSasPhyDrvTemperatureThreshold = 0;
    r.vqxSasPhyDrvHotPlug = d.HotPlug;
    // Must be set before read_temperatures, which chooses its commands by this column.
    r.vqxSasPhyDrvType = d.bDrvType;
    const std::string node(text_of(d.OsName));
    if (!node.empty()) {
        // The descriptor is closed at the end of this block, whether or not the drive answered.
        kesta::UniqueFd fd(scsi_passthru().open_node(node.c_str(), O_RDWR | O_NONBLOCK));
        if (fd.valid())
            read_temperatures(r, fd.get());
    }

    r.vqxSasPhyDrvStatus = d.Status;
    r.vqxSasPhyDrvCondition = d.Condition;
    copy_text(r.vqxSasPhyDrvSsBoxModel, r.vqxSasPhyDrvSsBoxModel_len, d.vqxSSboxModel);
    copy_text(r.vqxSasPhyDrvSsBoxFwRev, r.vqxSasPhyDrvSsBoxFwRev_len, d.vqxSSboxFWRev);
    copy_text(r.vqxSasPhyDrvSsBoxVendor, r.vqxSasPhyDrvSsBoxVendor_len, d.vqxSSboxVendor);
    copy_text(r.vqxSasPhyDrvSsBoxSerialNumber, r.vqxSasPhyDrvSsBoxSerialNumber_len, d.vqxSSboxSerialNumber);
}

namespace vqxscsi {

// Part of reset_sas_state. After it, a drive's old status comes from its existing row or, without
// one, from the rule for new drives.
void forget_drive_statuses()
{
    g_previous_status.clear();
}

}  // namespace vqxscsi
