// vqxSasPhyDrvTable (1.3.6.1.4.1.232.5.5.2.1): one row per physical drive,
// indexed by its HBA's row and its drive index. The status check's loads
// update the rows in place; the cache empties the table at its expiry.
#include "vqxScsi.h"

#include "mibtable.h"
#include "sas_vmware.h"

namespace {

int _cache_load(netsnmp_cache *cache, void *vmagic);
void _cache_free(netsnmp_cache *cache, void *magic);

// Turns one field of a drive row into the value for column col. Fields declared as uint32_t carry
// an explicit type: columns 9, 20 and 22 are counters, 21, 26 and 27 gauges. The remaining numbers
// are plain integers, and texts go out with their stored length. A new column needs a case here, a
// field in the row and a higher max_column.
kesta::ColumnValue column(const void *row, unsigned col)
{
    const auto &e = *static_cast<const vqxSasPhyDrvTable_entry *>(row);
    using kesta::ColumnValue;
    switch (col) {
    case 1: return ColumnValue::Integer(static_cast<long>(e.vqxSasPhyDrvHbaIndex));
    case 2: return ColumnValue::Integer(static_cast<long>(e.vqxSasPhyDrvIndex));
    case 3: return kesta::octets_column(e.vqxSasPhyDrvLocationString, e.vqxSasPhyDrvLocationString_len);
    case 4: return kesta::octets_column(e.vqxSasPhyDrvModel, e.vqxSasPhyDrvModel_len);
    case 5: return ColumnValue::Integer(e.vqxSasPhyDrvStatus);
    case 6: return ColumnValue::Integer(e.vqxSasPhyDrvCondition);
    case 7: return kesta::octets_column(e.vqxSasPhyDrvFWRev, e.vqxSasPhyDrvFWRev_len);
    case 8: return ColumnValue::Integer(e.vqxSasPhyDrvSize);
    case 9: return ColumnValue::Integer(e.vqxSasPhyDrvUsedReallocs, ASN_COUNTER);
    case 10: return kesta::octets_column(e.vqxSasPhyDrvSerialNumber, e.vqxSasPhyDrvSerialNumber_len);
    case 11: return ColumnValue::Integer(e.vqxSasPhyDrvMemberLogDrv);
    case 12: return ColumnValue::Integer(e.vqxSasPhyDrvRotationalSpeed);
    case 13: return kesta::octets_column(e.vqxSasPhyDrvOsName, e.vqxSasPhyDrvOsName_len);
    case 14: return ColumnValue::Integer(e.vqxSasPhyDrvPlacement);
    case 15: return ColumnValue::Integer(e.vqxSasPhyDrvHotPlug);
    case 16: return ColumnValue::Integer(e.vqxSasPhyDrvType);
    case 17: return kesta::octets_column(e.vqxSasPhyDrvSasAddress, e.vqxSasPhyDrvSasAddress_len);
    case 18: return ColumnValue::Integer(e.vqxSasPhyDrvMediaType);
    case 19: return ColumnValue::Integer(e.vqxSasPhyDrvSSDWearStatus);
    case 20: return ColumnValue::Integer(e.vqxSasPhyDrvPowerOnHours, ASN_COUNTER);
    case 21: return ColumnValue::Integer(e.vqxSasPhyDrvSSDPercntEndrnceUsed, ASN_GAUGE);
    case 22: return ColumnValue::Integer(e.vqxSasPhyDrvSSDEstTimeRemainingHours, ASN_COUNTER);
    case 23: return ColumnValue::Integer(e.vqxSasPhyDrvAuthenticationStatus);
    case 24: return ColumnValue::Integer(e.vqxSasPhyDrvCadrelAppFWRev);
    case 25: return ColumnValue::Integer(e.vqxSasPhyDrvCadrelBootldrFWRev);
    case 26: return ColumnValue::Integer(e.vqxSasPhyDrvCurrTemperature, ASN_GAUGE);
    case 27: return ColumnValue::Integer(e.vqxSasPhyDrvTemperatureThreshold, ASN_GAUGE);
    case 28: return kesta::octets_column(e.vqxSasPhyDrvSsBoxModel, e.vqxSasPhyDrvSsBoxModel_len);
    case 29: return kesta::octets_column(e.vqxSasPhyDrvSsBoxFwRev, e.vqxSasPhyDrvSsBoxFwRev_len);
    case 30: return kesta::octets_column(e.vqxSasPhyDrvSsBoxVendor, e.vqxSasPhyDrvSsBoxVendor_len);
    case 31: return kesta::octets_column(e.vqxSasPhyDrvSsBoxSerialNumber, e.vqxSasPhyDrvSsBoxSerialNumber_len);
    }
    // A column outside 1 to 31 gives an empty value.
    return {};
}

// The two index parts are the HBA's row and the drive. Unlike the HBA table, this one has its own
// cache_free, so that emptying the table is also noted in sas_first_run_from_boot. The same loader
// serves the status check, which calls it outside the cache's own reloads.
const kesta::TableDesc kDesc = {
    .name = "vqxSasPhyDrvTable", .table_oid = vqxSasPhyDrvTable_oid,
    .table_oid_len = OID_LENGTH(vqxSasPhyDrvTable_oid), .index_count = 2, .max_column = 31,
    .cache_timeout = 120, .cache_flags = kesta::kCacheReload, .loader = netsnmp_arch_sasphydrv_container_load,
    .handler = vqxSasPhyDrvTable_handler, .column = column,
    .free_row = reinterpret_cast<netsnmp_container_obj_func *>(vqxSasPhyDrvTable_freeEntry_cb),
    .cache_load = _cache_load, .cache_free = _cache_free, .load_after_register = true};

// Adds nothing to the common load; it exists to pass this table's descriptor along.
int _cache_load(netsnmp_cache *cache, void *vmagic)
{
    return kesta::table_cache_load(kDesc, cache, vmagic);
}

// The rows come back as new ones at the next load.
void _cache_free(netsnmp_cache *cache, void *magic)
{
    kesta::table_cache_free(kDesc, cache, magic);
    // Emptying the table also discards each row's OldStatus, so the next load has no earlier
    // status to compare with. Setting the flag puts the loader back in its first-run state, and
    // the rebuilt drives then raise no status trap. The start-up load leaves the flag at 0.
    sas_first_run_from_boot = 1;
}

}  // namespace

// Expands to the table's fixed entry points from the header; createEntry stays outside because its
// index arguments differ from table to table.
KESTA_TABLE_FIXED_FUNCTIONS(vqxSasPhyDrvTable)

vqxSasPhyDrvTable_entry *vqxSasPhyDrvTable_createEntry(netsnmp_container *, oid vqxSasPhyDrvHbaIndex,
                                                       oid vqxSasPhyDrvIndex)
{
    // Returns a row that is not yet in the container, or null when memory runs out. The caller
    // fills it and inserts it.
    auto *e = kesta::alloc_row<vqxSasPhyDrvTable_entry>();
    if (e == nullptr)
        return nullptr;
    e->vqxSasPhyDrvHbaIndex = vqxSasPhyDrvHbaIndex;
    e->vqxSasPhyDrvIndex = vqxSasPhyDrvIndex;
    // Passes the address of the first index field with a count of 2, so vqxSasPhyDrvIndex must
    // directly follow vqxSasPhyDrvHbaIndex in the struct. Drive 3 on HBA 1 gets the key 1.3.
    kesta::set_row_index(e->oid_index, &e->vqxSasPhyDrvHbaIndex, 2);
    return e;
}
