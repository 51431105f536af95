// vqxIdeControllerTable (1.3.6.1.4.1.232.14.2.3.1): one row per SATA host,
// rebuilt from the host list when its cache expires.
#include "vqxIde.h"

#include "ide_vmware.h"
#include "mibtable.h"

namespace {

// kDesc needs both addresses before the macro below has supplied the functions.
int _cache_load(netsnmp_cache *cache, void *vmagic);
void _cache_free(netsnmp_cache *cache, void *magic);

// Maps the column numbers 1 to 10 to members of a controller row; other numbers give an empty
// ColumnValue. The row must come from this table, since the cast is not checked.
kesta::ColumnValue column(const void *row, unsigned col)
{
    const auto &e = *static_cast<const vqxIdeControllerTable_entry *>(row);
    using kesta::ColumnValue;
    switch (col) {
    case 1: return ColumnValue::Integer(static_cast<long>(e.vqxIdeControllerIndex));
    case 2: return ColumnValue::Integer(e.vqxIdeControllerOverallCondition);
    case 3: return kesta::octets_column(e.vqxIdeControllerModel, e.vqxIdeControllerModel_len);
    case 4: return kesta::octets_column(e.vqxIdeControllerFwRev, e.vqxIdeControllerFwRev_len);
    case 5: return ColumnValue::Integer(e.vqxIdeControllerSlot);
    case 6: return ColumnValue::Integer(e.vqxIdeControllerStatus);
    case 7: return ColumnValue::Integer(e.vqxIdeControllerCondition);
    case 8: return kesta::octets_column(e.vqxIdeControllerSerialNumber, e.vqxIdeControllerSerialNumber_len);
    case 9: return kesta::octets_column(e.vqxIdeControllerHwLocation, e.vqxIdeControllerHwLocation_len);
    case 10: return kesta::octets_column(e.vqxIdeControllerPciLocation, e.vqxIdeControllerPciLocation_len);
    }
    return {};
}

const oid kOid[] = {1, 3, 6, 1, 4, 1, 232, 14, 2, 3, 1};
// One index number and ten columns, in step with set_row_index and column. The cache lasts 300
// seconds against 60 for the disk table, and no load after registration is asked for, so the first
// load is not part of start-up by this descriptor.
const kesta::TableDesc kDesc = {
    .name = "vqxIdeControllerTable", .table_oid = kOid, .table_oid_len = OID_LENGTH(kOid),
    .index_count = 1, .max_column = 10, .cache_timeout = 300,
    .cache_flags = kesta::kCachePreloadReload, .loader = netsnmp_arch_idecntlr_container_load,
    .handler = vqxIdeControllerTable_handler, .column = column,
    .free_row = reinterpret_cast<netsnmp_container_obj_func *>(vqxIdeControllerTable_freeEntry_cb),
    .cache_load = _cache_load, .cache_free = _cache_free};

KESTA_TABLE_CACHE_FUNCTIONS()

}  // namespace

KESTA_TABLE_FUNCTIONS(vqxIdeControllerTable)

vqxIdeControllerTable_entry *vqxIdeControllerTable_createEntry(netsnmp_container *, oid vqxIdeControllerIndex)
{
    // Null from the allocation is returned as it is, so callers have to test the result before
    // they fill in a row.
    auto *e = kesta::alloc_row<vqxIdeControllerTable_entry>();
    if (e == nullptr)
        return nullptr;
    e->vqxIdeControllerIndex = vqxIdeControllerIndex;
    // The index member is set first, and the count of 1 covers just that member.
    kesta::set_row_index(e->oid_index, &e->vqxIdeControllerIndex, 1);
    return e;
}
