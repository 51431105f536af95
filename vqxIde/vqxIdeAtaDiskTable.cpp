// vqxIdeAtaDiskTable (1.3.6.1.4.1.232.14.2.4.1): one row per local ATA disk,
// indexed by controller and disk number. Rows are never removed: a disk
// that disappears keeps its last values.
#include "vqxIde.h"

#include "ide_vmware.h"
#include "mibtable.h"

namespace {

// Declared ahead because kDesc takes the addresses of both functions, while the macro that
// supplies them stands after kDesc.
int _cache_load(netsnmp_cache *cache, void *vmagic);
void _cache_free(netsnmp_cache *cache, void *magic);

// Turns one column of a row into an SNMP value. A number outside 1 to 24 gives an empty
// ColumnValue. The case numbers are the published column numbers, and SendIdeTrap repeats some of
// them, so they cannot be renumbered freely.
kesta::ColumnValue column(const void *row, unsigned col)
{
    // The row arrives untyped; the cast holds because kDesc pairs this function with the loader
    // and free function of the disk table.
    const auto &e = *static_cast<const vqxIdeAtaDiskTable_entry *>(row);
    using kesta::ColumnValue;
    switch (col) {
    case 1: return ColumnValue::Integer(static_cast<long>(e.vqxIdeAtaDiskControllerIndex));
    case 2: return ColumnValue::Integer(static_cast<long>(e.vqxIdeAtaDiskIndex));
    case 3: return kesta::octets_column(e.vqxIdeAtaDiskModel, e.vqxIdeAtaDiskModel_len);
    case 4: return kesta::octets_column(e.vqxIdeAtaDiskFwRev, e.vqxIdeAtaDiskFwRev_len);
    case 5: return kesta::octets_column(e.vqxIdeAtaDiskSerialNumber, e.vqxIdeAtaDiskSerialNumber_len);
    case 6: return ColumnValue::Integer(e.vqxIdeAtaDiskStatus);
    case 7: return ColumnValue::Integer(e.vqxIdeAtaDiskCondition);
    case 8: return ColumnValue::Integer(e.vqxIdeAtaDiskCapacity);
    case 9: return ColumnValue::Integer(e.vqxIdeAtaDiskSmartEnabled);
    case 10: return ColumnValue::Integer(e.vqxIdeAtaDiskTransferMode);
    case 11: return ColumnValue::Integer(e.vqxIdeAtaDiskChannel);
    case 12: return ColumnValue::Integer(e.vqxIdeAtaDiskNumber);
    case 13: return ColumnValue::Integer(e.vqxIdeAtaDiskLogicalDriveMember);
    case 14: return ColumnValue::Integer(e.vqxIdeAtaDiskIsSpare);
    case 15: return kesta::octets_column(e.vqxIdeAtaDiskOsName, e.vqxIdeAtaDiskOsName_len);
    case 16: return ColumnValue::Integer(e.vqxIdeAtaDiskType);
    case 17: return ColumnValue::Integer(e.vqxIdeAtaDiskSataVersion);
    case 18: return ColumnValue::Integer(e.vqxIdeAtaDiskMediaType);
    case 19: return ColumnValue::Integer(e.vqxIdeAtaDiskSSDWearStatus);
    // Columns 20 to 24 name their SNMP type: hours go out as counters, percentage and temperatures
    // as gauges. The other numeric columns use the default type of Integer.
    case 20: return ColumnValue::Integer(e.vqxIdeAtaDiskPowerOnHours, ASN_COUNTER);
    case 21: return ColumnValue::Integer(e.vqxIdeAtaDiskSSDPercntEndrnceUsed, ASN_GAUGE);
    case 22: return ColumnValue::Integer(e.vqxIdeAtaDiskSSDEstTimeRemainingHours, ASN_COUNTER);
    case 23: return ColumnValue::Integer(e.vqxIdeAtaDiskCurrTemperature, ASN_GAUGE);
    case 24: return ColumnValue::Integer(e.vqxIdeAtaDiskTemperatureThreshold, ASN_GAUGE);
    }
    return {};
}

// Ties the table to its callbacks. index_count must match the count given to set_row_index, and
// max_column the last case in column. kCacheKeepRows goes with rows that outlive a reload.
// load_after_register makes a load happen during init_vqxIde, which is why that function sets its
// status fields again afterwards.
const kesta::TableDesc kDesc = {
    .name = "vqxIdeAtaDiskTable", .table_oid = vqxIdeAtaDiskTable_oid,
    .table_oid_len = OID_LENGTH(vqxIdeAtaDiskTable_oid), .index_count = 2, .max_column = 24,
    .cache_timeout = 60, .cache_flags = kesta::kCacheKeepRows,
    .loader = netsnmp_arch_idedisk_container_load, .handler = vqxIdeAtaDiskTable_handler,
    .column = column,
    .free_row = reinterpret_cast<netsnmp_container_obj_func *>(vqxIdeAtaDiskTable_freeEntry_cb),
    .cache_load = _cache_load, .cache_free = _cache_free, .load_after_register = true};

// Expanded inside the unnamed namespace, so that it matches the two declarations at the top and
// does not clash with the same names in the controller table.
KESTA_TABLE_CACHE_FUNCTIONS()

}  // namespace

// Expanded outside the unnamed namespace, because the table's functions are declared in the header
// and used from other sources.
KESTA_TABLE_FUNCTIONS(vqxIdeAtaDiskTable)

vqxIdeAtaDiskTable_entry *vqxIdeAtaDiskTable_createEntry(netsnmp_container *, oid vqxIdeAtaDiskControllerIndex,
                                                         oid vqxIdeAtaDiskIndex)
{
    // A failed allocation is passed on as null before any member is touched.
    auto *e = kesta::alloc_row<vqxIdeAtaDiskTable_entry>();
    if (e == nullptr)
        return nullptr;
    e->vqxIdeAtaDiskControllerIndex = vqxIdeAtaDiskControllerIndex;
    e->vqxIdeAtaDiskIndex = vqxIdeAtaDiskIndex;
    // Both key members are filled before this call. The count of 2 makes it read on from the
    // controller index into the disk index, which relies on their being neighbours in the struct.
    kesta::set_row_index(e->oid_index, &e->vqxIdeAtaDiskControllerIndex, 2);
    return e;
}
