// The SCSI/SAS module's start-up and stop, its revision group (232.5.1),
// the status check of the agent loop, the drive status trap 5022 and the
// rows' debug printers.
#include "vqxScsi.h"

#include "mib_status.h"
#include "mibtable.h"
#include "sas_vmware.h"

#include <algorithm>
#include <initializer_list>

namespace {

// Position of this module's entry in vqxHostMibStatusArray.
constexpr int kScsiMibNumber = 5;
// Position in vqxHostMibHealthStatusArray. The start-up code writes this byte and the revision
// group is given the same position, so both must use this constant.
constexpr std::size_t kScsiHealthByte = 10;
constexpr int kCheckPeriod = 120;
constexpr int kTrapDriveStatus = 5022;

const oid vqxScsi_oid[] = {1, 3, 6, 1, 4, 1, 232, 5, 1};
// Revision 1.43 is also written to the status entry in init_vqxScsi; change both together.
const kesta::RevisionGroup kRevision = {1, 43, kScsiHealthByte};
const kesta::ScalarGroupDesc kRevisionGroup = {
    "vqxScsi", vqxScsi_oid, OID_LENGTH(vqxScsi_oid), 1, 3,
    "unknown mode (%d) in vqxScsi_handlery\n", "unknown object (%lu) in vqxScsi_handler\n",
    kesta::revision_group_value, &kRevision};

// Column OIDs of a table's entry (<table>.1.<column>).
template <std::size_t N>
struct ColumnOid {
    // Two more parts than the table's OID. The 11 parts of vqxSasHbaTable_oid with column 2 become
    // 13, ending in 5.5.1.1.1.2, and the row's index is still to be added after them.
    oid name[N + 2];
    ColumnOid(const oid (&table)[N], oid column)
    {
        std::copy(std::begin(table), std::end(table), name);
        name[N] = 1;
        name[N + 1] = column;
    }
    static constexpr std::size_t len = N + 2;
};

}  // namespace

// Holds no logic of its own; what the group answers is set by kRevisionGroup.
int vqxScsi_handler(netsnmp_mib_handler *handler, netsnmp_handler_registration *reginfo,
                    netsnmp_agent_request_info *reqinfo, netsnmp_request_info *requests)
{
    return kesta::scalar_group_handler(handler, reginfo, reqinfo, requests);
}

// Brings the module up in a fixed order: the SAS list first, because registering the tables
// already loads rows, then the scalar group and the two tables.
void init_vqxScsi(void)
{
    MibStatusEntry &st = vqxHostMibStatusArray[kScsiMibNumber];
    st.major = 1;
    st.minor = 43;
    vqxHostMibHealthStatusArray[kScsiHealthByte] = 2;
    initialize_SasList();
    DEBUGMSGTL(("vqxScsi", "registering the SCSI/SAS group\n"));
    kesta::register_scalar_group(kRevisionGroup, vqxScsi_handler);
    // The drive table's loader walks the HBA table's rows: the HBA table
    // comes first.
    initialize_table_vqxSasHbaTable();
    initialize_table_vqxSasPhyDrvTable();
    // Set after both tables are registered and loaded, so the status entry does not report the
    // module as up before its rows exist.
    st.stat = 1;
    st.cond = 2;
}

// Undoes initialize_SasList. Afterwards the SAS mutex can no longer be locked, so the drive loader
// must not run again.
void deinit_vqxScsi(void)
{
    uninitialize_Sas();
}

// Meant to be called often: until the period kept in trapRefreshSas has passed, it returns without
// asking the host for anything. When it is due, the drive table's loader runs on the table's
// existing container and trapRefreshSas is set again. A trapRefreshSas of 0 makes the next call
// refresh at once.
int check_sasdrv_status(void)
{
    return kesta::check_table_status(trapRefreshSas, kCheckPeriod, vqxSasPhyDrvTable_oid,
                                     OID_LENGTH(vqxSasPhyDrvTable_oid), netsnmp_arch_sasphydrv_container_load,
                                     &forceRefreshSas);
}

// Builds and sends the drive status trap from a drive's row and the row of its HBA. Another trap
// number or a missing row is dropped silently.
void SendSasTrap(int trapID, vqxSasHbaTable_entry *hba, vqxSasPhyDrvTable_entry *disk)
{
    if (trapID != kTrapDriveStatus || hba == nullptr || disk == nullptr)
        return;
    using kesta::ColumnValue;
    const vqxSasPhyDrvTable_entry &d = *disk;
    // A named initializer_list keeps its values alive until the function ends, so the loop below
    // can use it repeatedly.
    const std::initializer_list<oid> index = {d.vqxSasPhyDrvHbaIndex, d.vqxSasPhyDrvIndex};
    kesta::EnterpriseTrap trap(d.vqxSasPhyDrvCondition);
    // The location belongs to the HBA table, so its instance has one index part, while the drive
    // columns below take two.
    const ColumnOid hba_location(vqxSasHbaTable_oid, 2);
    trap.add(hba_location.name, hba_location.len, {hba->vqxSasHbaIndex},
             kesta::octets_column(hba->vqxSasHbaHwLocation, hba->vqxSasHbaHwLocation_len));
    // The variables go out in the order listed, not in column order. The HBA index comes from hba
    // but the instance from the drive's row, so hba must be the drive's own HBA for the two to
    // agree.
    const struct {
        oid column;
        ColumnValue value;
    } columns[] = {
        {3, kesta::octets_column(d.vqxSasPhyDrvLocationString, d.vqxSasPhyDrvLocationString_len)},
        {1, ColumnValue::Integer(static_cast<long>(hba->vqxSasHbaIndex))},
        {2, ColumnValue::Integer(static_cast<long>(d.vqxSasPhyDrvIndex))},
        {5, ColumnValue::Integer(d.vqxSasPhyDrvStatus)},
        {16, ColumnValue::Integer(d.vqxSasPhyDrvType)},
        {4, kesta::octets_column(d.vqxSasPhyDrvModel, d.vqxSasPhyDrvModel_len)},
        {7, kesta::octets_column(d.vqxSasPhyDrvFWRev, d.vqxSasPhyDrvFWRev_len)},
        {10, kesta::octets_column(d.vqxSasPhyDrvSerialNumber, d.vqxSasPhyDrvSerialNumber_len)},
        {17, kesta::octets_column(d.vqxSasPhyDrvSasAddress, d.vqxSasPhyDrvSasAddress_len)},
    };
    for (const auto &c : columns) {
        const ColumnOid name(vqxSasPhyDrvTable_oid, c.column);
        trap.add(name.name, name.len, index, c.value);
    }
    // The earlier status appears in this debug line alone; the trap carries the current one.
    DEBUGMSGTL(("sasphydrv", "drive %lu.%lu status %d (was %d): trap %d\n",
                static_cast<unsigned long>(d.vqxSasPhyDrvHbaIndex), static_cast<unsigned long>(d.vqxSasPhyDrvIndex),
                d.vqxSasPhyDrvStatus, d.OldStatus, trapID));
    trap.send(trapID);
}

// Writes one HBA row to the debug log and accepts null. DEBUGIF skips the formatting unless the
// token is enabled.
void printHbaData(vqxSasHbaTable_entry *entry)
{
    if (entry == nullptr)
        return;
    DEBUGIF("sashba:container:print")
    {
        const vqxSasHbaTable_entry &e = *entry;
        // Each text is printed with its stored length as precision, so no terminator is needed;
        // the casts are there because the precision must be an int.
        DEBUGMSGTL(("sashba:container:print",
                    "HBA %lu: location %.*s, model %d, status %d, condition %d, overall %d, serial %.*s, "
                    "firmware %.*s, option ROM %.*s, PCI %.*s\n",
                    static_cast<unsigned long>(e.vqxSasHbaIndex), static_cast<int>(e.vqxSasHbaHwLocation_len),
                    e.vqxSasHbaHwLocation, e.vqxSasHbaModel, e.vqxSasHbaStatus, e.vqxSasHbaCondition,
                    e.vqxSasHbaOverallCondition, static_cast<int>(e.vqxSasHbaSerialNumber_len),
                    e.vqxSasHbaSerialNumber, static_cast<int>(e.vqxSasHbaFwVersion_len), e.vqxSasHbaFwVersion,
                    static_cast<int>(e.vqxSasHbaBiosVersion_len), e.vqxSasHbaBiosVersion,
                    static_cast<int>(e.vqxSasHbaPciLocation_len), e.vqxSasHbaPciLocation));
    }
}

// The drive row's counterpart, under its own token. It also shows OldStatus, which no column
// serves.
void printDData(vqxSasPhyDrvTable_entry *disk)
{
    if (disk == nullptr)
        return;
    DEBUGIF("sasphydrv:container:print")
    {
        const vqxSasPhyDrvTable_entry &d = *disk;
        DEBUGMSGTL(("sasphydrv:container:print",
                    "drive %lu.%lu: %.*s, model %.*s, firmware %.*s, serial %.*s, address %.*s, device %.*s, "
                    "status %d (was %d), condition %d, size %d, type %d, placement %d, temperature %u/%u\n",
                    static_cast<unsigned long>(d.vqxSasPhyDrvHbaIndex), static_cast<unsigned long>(d.vqxSasPhyDrvIndex),
                    static_cast<int>(d.vqxSasPhyDrvLocationString_len), d.vqxSasPhyDrvLocationString,
                    static_cast<int>(d.vqxSasPhyDrvModel_len), d.vqxSasPhyDrvModel,
                    static_cast<int>(d.vqxSasPhyDrvFWRev_len), d.vqxSasPhyDrvFWRev,
                    static_cast<int>(d.vqxSasPhyDrvSerialNumber_len), d.vqxSasPhyDrvSerialNumber,
                    static_cast<int>(d.vqxSasPhyDrvSasAddress_len), d.vqxSasPhyDrvSasAddress,
                    static_cast<int>(d.vqxSasPhyDrvOsName_len), d.vqxSasPhyDrvOsName, d.vqxSasPhyDrvStatus,
                    d.OldStatus, d.vqxSasPhyDrvCondition, d.vqxSasPhyDrvSize, d.vqxSasPhyDrvType,
                    d.vqxSasPhyDrvPlacement, d.vqxSasPhyDrvCurrTemperature, d.vqxSasPhyDrvTemperatureThreshold));
    }
}
