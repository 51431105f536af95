// The FC module's start-up, its revision group (232.16.1), the status
// check of the agent loop and the host controller status trap 16028.
#include "vqxFca.h"

#include "fca_vmware.h"
#include "mib_status.h"
#include "mibtable.h"

namespace {

// Slot of this module in vqxHostMibStatusArray, the same number as the 16 in its OID 232.16.
constexpr int kFcMibNumber = 16;
// Used twice, by the start-up that writes this health slot and by kRevision for the scalar group.
// Both have to name the same slot.
constexpr std::size_t kFcHealthByte = 13;
constexpr int kCheckPeriod = 120;

const oid vqxFca_oid[] = {1, 3, 6, 1, 4, 1, 232, 16, 1};
// The 1 and 34 repeat the major and minor numbers that init_vqxFibreArray stores in the status
// array; a new revision has to change both places.
const kesta::RevisionGroup kRevision = {1, 34, kFcHealthByte};
const kesta::ScalarGroupDesc kRevisionGroup = {
    "vqxFca", vqxFca_oid, OID_LENGTH(vqxFca_oid), 1, 3,
    "unknown mode (%d) in handle_vqxFcaMibRevMajor\n", "unknown object (%lu) in vqxFibreArray_handler\n",
    kesta::revision_group_value, &kRevision};

}  // namespace

int vqxFibreArray_handler(netsnmp_mib_handler *handler, netsnmp_handler_registration *reginfo,
                          netsnmp_agent_request_info *reqinfo, netsnmp_request_info *requests)
{
    return kesta::scalar_group_handler(handler, reginfo, reqinfo, requests);
}

// Fills in the revision and the health slot before anything is registered, then registers the
// scalar group and the table.
void init_vqxFibreArray(void)
{
    MibStatusEntry &st = vqxHostMibStatusArray[kFcMibNumber];
    st.major = 1;
    st.minor = 34;
    vqxHostMibHealthStatusArray[kFcHealthByte] = 2;
    kesta::register_scalar_group(kRevisionGroup, vqxFibreArray_handler);
    init_vqxFcaHostCntlrTable();
    // Set after the table's start-up, which may already run a first load, so these values replace
    // whatever that load left in the two fields.
    st.stat = 1;
    st.cond = 2;
}

// Gives the shared check this table's deadline, period, OID and loader, and returns its result
// unchanged. The deadline is the one that the table's own cache load pushes forward.
int check_FcaHostCntlr_status(void)
{
    return kesta::check_table_status(fcTimeToScan, kCheckPeriod, vqxFcaHostCntlrTable_oid,
                                     OID_LENGTH(vqxFcaHostCntlrTable_oid),
                                     netsnmp_arch_fcahc_container_load);
}

// Builds the trap from the row's present values, so the caller must update the row first. A null
// row sends nothing.
void SendFcaTrap(int trapID, vqxFcaHostCntlrTable_entry *row, int severity)
{
    if (row == nullptr)
        return;
    using kesta::ColumnValue;
    const vqxFcaHostCntlrTable_entry &r = *row;
    // The list order is the order in which the columns are added to the trap: 11, 1, 4, 3, 10, 6,
    // 12. It is not ascending, and a receiver that reads by position depends on it.
    const struct {
        oid column;
        ColumnValue value;
    } columns[] = {
        {11, kesta::octets_column(r.vqxFcaHostCntlrHwLocation, r.vqxFcaHostCntlrHwLocation_len)},
        {1, ColumnValue::Integer(static_cast<long>(r.vqxFcaHostCntlrIndex))},
        {4, ColumnValue::Integer(r.vqxFcaHostCntlrStatus)},
        {3, ColumnValue::Integer(r.vqxFcaHostCntlrModel)},
        {10, kesta::octets_column(r.vqxFcaHostCntlrSerialNumber, r.vqxFcaHostCntlrSerialNumber_len)},
        {6, kesta::octets_column(r.vqxFcaHostCntlrWorldWideName, r.vqxFcaHostCntlrWorldWideName_len)},
        {12, kesta::octets_column(r.vqxFcaHostCntlrWorldWidePortName,
                                  r.vqxFcaHostCntlrWorldWidePortName_len)},
    };
    kesta::EnterpriseTrap trap(severity);
    // The row's index goes along as the instance, so for row 2 the status is column 4, instance 2.
    for (const auto &c : columns)
        trap.add_column(vqxFcaHostCntlrTable_oid, OID_LENGTH(vqxFcaHostCntlrTable_oid), c.column,
                        {r.vqxFcaHostCntlrIndex}, c.value);
    DEBUGMSGTL(("fcahc", "row %lu status %d: trap %d\n", static_cast<unsigned long>(r.vqxFcaHostCntlrIndex),
                r.vqxFcaHostCntlrStatus, trapID));
    // Must stay last, once the columns have been added.
    trap.send(trapID);
}
