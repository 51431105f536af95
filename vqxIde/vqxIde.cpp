// The IDE/SATA module's start-up, its revision group (232.14.1), the status
// check of the agent loop and the disk status trap 14004.
#include "vqxIde.h"

#include "ide_vmware.h"
#include "mib_status.h"
#include "mibtable.h"

#include <string_view>

namespace {

constexpr int kIdeMibNumber = 14;
constexpr std::size_t kIdeHealthByte = 12;
constexpr int kCheckPeriod = 60;

const oid vqxIde_oid[] = {1, 3, 6, 1, 4, 1, 232, 14, 1};
// The 1 and 9 are the same revision that init_vqxIde stores in the status array; change both
// together.
const kesta::RevisionGroup kRevision = {1, 9, kIdeHealthByte};
const kesta::ScalarGroupDesc kRevisionGroup = {
    "vqxIde", vqxIde_oid, OID_LENGTH(vqxIde_oid), 1, 3,
    "unknown mode (%d) in vqxIde_handlery\n", "unknown object (%lu) in vqxIde_handler\n",
    kesta::revision_group_value, &kRevision};

// Column OIDs of the disk table's entry (…14.2.4.1.1.<column>).
constexpr std::size_t kColumnOidLen = OID_LENGTH(vqxIdeAtaDiskTable_oid) + 2;
// Builds the 13 numbers of a column OID: the table's 11, then 1 for the entry, then the column.
// Column 6 gives 1.3.6.1.4.1.232.14.2.4.1.1.6. The row index is not part of it.
void column_oid(oid (&out)[kColumnOidLen], oid column)
{
    std::copy(std::begin(vqxIdeAtaDiskTable_oid), std::end(vqxIdeAtaDiskTable_oid), out);
    out[kColumnOidLen - 2] = 1;
    out[kColumnOidLen - 1] = column;
}

}  // namespace

int vqxIde_handler(netsnmp_mib_handler *handler, netsnmp_handler_registration *reginfo,
                   netsnmp_agent_request_info *reqinfo, netsnmp_request_info *requests)
{
    return kesta::scalar_group_handler(handler, reginfo, reqinfo, requests);
}

// Registers the scalar group and both tables. The disk table's descriptor asks for a load right
// after registration, so the status fields are written once more at the end, when that load can no
// longer change them.
void init_vqxIde(void)
{
    MibStatusEntry &st = vqxHostMibStatusArray[kIdeMibNumber];
    st.major = 1;
    st.minor = 9;
    vqxHostMibHealthStatusArray[kIdeHealthByte] = 2;
    kesta::register_scalar_group(kRevisionGroup, vqxIde_handler);
    initialize_table_vqxIdeControllerTable();
    initialize_table_vqxIdeAtaDiskTable();
    // Whatever a load during registration set: the first status check
    // computes the condition again.
    st.stat = 1;
    st.cond = 2;
    vqxHostMibHealthStatusArray[kIdeHealthByte] = 2;
}

void vqxIde_deinit(void)
{
    free_sata_hosts();
}

// Runs the shared status check on the disk table, with the same loader that the table's descriptor
// names. The period of 60 equals that table's cache timeout. The flag is passed by address, so the
// check can both read and change it.
int check_ide_drv_status(void)
{
    return kesta::check_table_status(trapRefreshIde, kCheckPeriod, vqxIdeAtaDiskTable_oid,
                                     OID_LENGTH(vqxIdeAtaDiskTable_oid),
                                     netsnmp_arch_idedisk_container_load, &forceRefreshIde);
}

// Sends one trap about a disk row; a null row is ignored. The values are those the table's column
// function gives for the same column numbers, so a change to a column there needs the same change
// here.
void SendIdeTrap(int trapID, vqxIdeAtaDiskTable_entry *disk)
{
    if (disk == nullptr)
        return;
    using kesta::ColumnValue;
    const vqxIdeAtaDiskTable_entry &d = *disk;
    // The named list keeps its backing array alive until the function returns, which the loop and
    // the debug message rely on.
    const std::initializer_list<oid> index = {d.vqxIdeAtaDiskControllerIndex, d.vqxIdeAtaDiskIndex};
    const struct {
        oid column;
        ColumnValue value;
    } columns[] = {
        {1, ColumnValue::Integer(static_cast<long>(d.vqxIdeAtaDiskControllerIndex))},
        {2, ColumnValue::Integer(static_cast<long>(d.vqxIdeAtaDiskIndex))},
        {3, kesta::octets_column(d.vqxIdeAtaDiskModel, d.vqxIdeAtaDiskModel_len)},
        {4, kesta::octets_column(d.vqxIdeAtaDiskFwRev, d.vqxIdeAtaDiskFwRev_len)},
        {5, kesta::octets_column(d.vqxIdeAtaDiskSerialNumber, d.vqxIdeAtaDiskSerialNumber_len)},
        {6, ColumnValue::Integer(d.vqxIdeAtaDiskStatus)},
        {11, ColumnValue::Integer(d.vqxIdeAtaDiskChannel)},
        {12, ColumnValue::Integer(d.vqxIdeAtaDiskNumber)},
    };
    kesta::EnterpriseTrap trap(d.vqxIdeAtaDiskStatus);
    for (const auto &c : columns) {
        // The name holds the column OID without the row index; the index goes to add as a separate
        // argument, controller first and disk second.
        oid name[kColumnOidLen];
        column_oid(name, c.column);
        trap.add(name, kColumnOidLen, index, c.value);
    }
    DEBUGMSGTL(("vqxIde", "disk %lu.%lu status %d: trap %d\n", static_cast<unsigned long>(index.begin()[0]),
                static_cast<unsigned long>(index.begin()[1]), d.vqxIdeAtaDiskStatus, trapID));
    trap.send(trapID);
}
