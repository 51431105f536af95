// vqxSasHbaTable (1.3.6.1.4.1.232.5.5.1.1): one row per SAS HBA, numbered
// in the SAS list's order, rebuilt when its cache reloads.
#include "vqxScsi.h"

#include "mibtable.h"
#include "sas_vmware.h"

namespace {

int _cache_load(netsnmp_cache *cache, void *vmagic);
void _cache_free(netsnmp_cache *cache, void *magic);

// Turns one field of a row into the value for column col. The untyped row must be a
// vqxSasHbaTable_entry, and the case numbers must stay in step with max_column in the descriptor
// below.
kesta::ColumnValue column(const void *row, unsigned col)
{
    const auto &e = *static_cast<const vqxSasHbaTable_entry *>(row);
    using kesta::ColumnValue;
    switch (col) {
    case 1: return ColumnValue::Integer(static_cast<long>(e.vqxSasHbaIndex));
    case 2: return kesta::octets_column(e.vqxSasHbaHwLocation, e.vqxSasHbaHwLocation_len);
    case 3: return ColumnValue::Integer(e.vqxSasHbaModel);
    case 4: return ColumnValue::Integer(e.vqxSasHbaStatus);
    case 5: return ColumnValue::Integer(e.vqxSasHbaCondition);
    case 6: return ColumnValue::Integer(e.vqxSasHbaOverallCondition);
    case 7: return kesta::octets_column(e.vqxSasHbaSerialNumber, e.vqxSasHbaSerialNumber_len);
    case 8: return kesta::octets_column(e.vqxSasHbaFwVersion, e.vqxSasHbaFwVersion_len);
    case 9: return kesta::octets_column(e.vqxSasHbaBiosVersion, e.vqxSasHbaBiosVersion_len);
    case 10: return kesta::octets_column(e.vqxSasHbaPciLocation, e.vqxSasHbaPciLocation_len);
    }
    // A column outside 1 to 10 gives an empty value.
    return {};
}

// Ties the table's OID, loader, handler and cache together. The load after registration matters to
// the drive table, whose loader walks these rows.
const kesta::TableDesc kDesc = {
    .name = "vqxSasHbaTable", .table_oid = vqxSasHbaTable_oid, .table_oid_len = OID_LENGTH(vqxSasHbaTable_oid),
    .index_count = 1, .max_column = 10, .cache_timeout = 120, .cache_flags = kesta::kCachePreloadReload,
    .loader = netsnmp_arch_sashba_container_load, .handler = vqxSasHbaTable_handler, .column = column,
    .free_row = reinterpret_cast<netsnmp_container_obj_func *>(vqxSasHbaTable_freeEntry_cb),
    .cache_load = _cache_load, .cache_free = _cache_free, .load_after_register = true};

// Supplies the two cache functions declared above; the drive table writes its own, because its
// free function has an extra step.
KESTA_TABLE_CACHE_FUNCTIONS()

}  // namespace

KESTA_TABLE_FIXED_FUNCTIONS(vqxSasHbaTable)

vqxSasHbaTable_entry *vqxSasHbaTable_createEntry(netsnmp_container *, oid vqxSasHbaIndex)
{
    // The row is not put into the container here; that is left to the caller, which must also
    // expect null when memory runs out.
    auto *e = kesta::alloc_row<vqxSasHbaTable_entry>();
    if (e == nullptr)
        return nullptr;
    e->vqxSasHbaIndex = vqxSasHbaIndex;
    // The index value is stored first, since the row's one-part key is set from it.
    kesta::set_row_index(e->oid_index, &e->vqxSasHbaIndex, 1);
    return e;
}
