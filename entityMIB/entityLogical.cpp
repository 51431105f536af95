// entLogicalTable (1.3.6.1.2.1.47.1.2.1): the one logical entity, the
// host's own SNMP agent (index 1), while that agent is enabled; rebuilt
// from the module state, which the collector's entity file refreshes, at
// every load.
#include "entityMIB.h"

#include "entity_vmware.h"
#include "mibtable.h"

namespace {

// Declared ahead because kDesc below takes their addresses.
int _cache_load(netsnmp_cache *cache, void *vmagic);
void _cache_free(netsnmp_cache *cache, void *magic);

// The row pointer must be an entityLogical_entry, as the cast is unchecked. The object identifier
// lengths are capped at their array sizes, so a wrong length cannot read past the member. A column
// outside 1 to 8 gives an empty value.
kesta::ColumnValue column(const void *row, unsigned col)
{
    const auto &e = *static_cast<const entityLogical_entry *>(row);
    using kesta::ColumnValue;
    switch (col) {
    case 1: return ColumnValue::Integer(static_cast<long>(e.entLogicalIndex));
    case 2: return kesta::octets_column(e.entLogicalDescr, e.entLogicalDescr_len);
    case 3: return ColumnValue::Oid(e.entLogicalType, std::min<size_t>(e.entLogicalType_len, 6));
    case 4: return kesta::octets_column(e.entLogicalCommunity, e.entLogicalCommunity_len);
    case 5: return kesta::octets_column(e.entLogicalTAddress, e.entLogicalTAddress_len);
    case 6: return ColumnValue::Oid(e.entLogicalTDomain, std::min<size_t>(e.entLogicalTDomain_len, 9));
    case 7: return kesta::octets_column(e.entLogicalContextEngineID, e.entLogicalContextEngineID_len);
    case 8: return kesta::octets_column(e.entLogicalContextName, e.entLogicalContextName_len);
    }
    return {};
}

// max_column has to match the highest case in column(), so a new column needs a change in both
// places.
const kesta::TableDesc kDesc = {
    .name = "entityLogical", .table_oid = entLogicalTable_oid,
    .table_oid_len = OID_LENGTH(entLogicalTable_oid), .index_count = 1, .max_column = 8,
    .cache_timeout = 300, .cache_flags = kesta::kCacheReload,
    .loader = netsnmp_arch_entityLogical_container_load, .handler = entityLogical_handler,
    .column = column,
    .free_row = reinterpret_cast<netsnmp_container_obj_func *>(entityLogical_freeEntry_cb),
    .cache_load = _cache_load, .cache_free = _cache_free};

KESTA_TABLE_CACHE_FUNCTIONS()

}  // namespace

KESTA_TABLE_FIXED_FUNCTIONS(entityLogical)

void init_entityLogical(void)
{
    // The state is cleared before the table is set up, so a load finds snmpEnabled at 0 until a
    // configuration has been parsed.
    netsnmp_arch_entityLogical_init();
    initialize_table_entityLogical();
}

// The container is not used: the caller fills the row, inserts it, and frees it if that fails.
// Null means that no memory was available.
entityLogical_entry *entityLogical_createEntry(netsnmp_container *, oid index)
{
    auto *e = kesta::alloc_row<entityLogical_entry>();
    if (e == nullptr)
        return nullptr;
    e->entLogicalIndex = index;
    // The key is built from entLogicalIndex, which therefore has to be set first.
    kesta::set_row_index(e->oid_index, &e->entLogicalIndex, 1);
    return e;
}
