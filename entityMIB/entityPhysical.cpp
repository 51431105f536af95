// entPhysicalTable (1.3.6.1.2.1.47.1.1.1): the one physical entity, the
// server itself (index 1). Its values are built once, at registration,
// from the SMBIOS records; every load copies them into a new row.
#include "entityMIB.h"

#include "entity_vmware.h"
#include "mibtable.h"

namespace {

// Declared ahead because kDesc takes both addresses before the macro further down supplies the
// bodies.
int _cache_load(netsnmp_cache *cache, void *vmagic);
void _cache_free(netsnmp_cache *cache, void *magic);

// Reads one column from a row. Columns are numbered from 1, and the highest case must stay equal
// to max_column in kDesc; a number without a case gives an empty value.
kesta::ColumnValue column(const void *row, unsigned col)
{
    const auto &e = *static_cast<const entityPhysical_entry *>(row);
    using kesta::ColumnValue;
    switch (col) {
    case 1: return ColumnValue::Integer(static_cast<long>(e.entPhysicalIndex));
    case 2: return kesta::octets_column(e.entPhysicalDescr, e.entPhysicalDescr_len);
    // At most two sub-identifiers are handed out, whatever length the row carries: a length of 5
    // still gives 2.
    case 3: return ColumnValue::Oid(e.entPhysicalVendorType, std::min<size_t>(e.entPhysicalVendorType_len, 2));
    case 4: return ColumnValue::Integer(e.entPhysicalContainedIn);
    case 5: return ColumnValue::Integer(e.entPhysicalClass);
    case 6: return ColumnValue::Integer(e.entPhysicalParentRelPos);
    case 7: return kesta::octets_column(e.entPhysicalName, e.entPhysicalName_len);
    case 8: return kesta::octets_column(e.entPhysicalHWRev, e.entPhysicalHWRev_len);
    case 9: return kesta::octets_column(e.entPhysicalFWRev, e.entPhysicalFWRev_len);
    case 10: return kesta::octets_column(e.entPhysicalSWRev, e.entPhysicalSWRev_len);
    case 11: return kesta::octets_column(e.entPhysicalSerialNum, e.entPhysicalSerialNum_len);
    case 12: return kesta::octets_column(e.entPhysicalMfgName, e.entPhysicalMfgName_len);
    case 13: return kesta::octets_column(e.entPhysicalModelName, e.entPhysicalModelName_len);
    case 14: return kesta::octets_column(e.entPhysicalAlias, e.entPhysicalAlias_len);
    case 15: return kesta::octets_column(e.entPhysicalAssetID, e.entPhysicalAssetID_len);
    case 16: return ColumnValue::Integer(e.entPhysicalIsFRU);
    case 17: return kesta::octets_column(e.entPhysicalMfgDate, e.entPhysicalMfgDate_len);
    case 18: return kesta::octets_column(e.entPhysicalUris, e.entPhysicalUris_len);
    }
    return {};
}

// The one index declared here matches the single sub-identifier that entityPhysical_createEntry()
// sets. Loading and freeing of rows go through the functions named here.
const kesta::TableDesc kDesc = {
    .name = "entityPhysical", .table_oid = entPhysicalTable_oid,
    .table_oid_len = OID_LENGTH(entPhysicalTable_oid), .index_count = 1, .max_column = 18,
    .cache_timeout = 1200, .cache_flags = kesta::kCacheReload,
    .loader = netsnmp_arch_entityPhysical_container_load, .handler = entityPhysical_handler,
    .column = column,
    .free_row = reinterpret_cast<netsnmp_container_obj_func *>(entityPhysical_freeEntry_cb),
    .cache_load = _cache_load, .cache_free = _cache_free};

KESTA_TABLE_CACHE_FUNCTIONS()

}  // namespace

KESTA_TABLE_FIXED_FUNCTIONS(entityPhysical)

void init_entityPhysical(void)
{
    // The order matters: the state is initialised, then filled from the SMBIOS records, and the
    // table is registered last, so that its first load already finds the values.
    netsnmp_arch_entityPhysical_init();
    // Built here, once: whichever of the two tables is read first, the
    // physical row then shows the server.
    get_entphysdata();
    initialize_table_entityPhysical();
}

entityPhysical_entry *entityPhysical_createEntry(netsnmp_container *, oid index)
{
    auto *e = kesta::alloc_row<entityPhysical_entry>();
    // A failed allocation is passed on as null, so the caller must test the result before it fills
    // the row.
    if (e == nullptr)
        return nullptr;
    e->entPhysicalIndex = index;
    // The index is passed by address with a length of 1, so the field has to be set before this
    // call.
    kesta::set_row_index(e->oid_index, &e->entPhysicalIndex, 1);
    return e;
}
