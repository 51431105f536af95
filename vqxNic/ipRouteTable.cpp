// The IP route table (1.3.6.1.2.1.4.21), one row per route in file order.
#include "vqxNic_tables.h"
#include "vqxNic_table_impl.h"

namespace {

using namespace vqxnic_impl;

int _cache_load(netsnmp_cache *cache, void *vmagic);
void _cache_free(netsnmp_cache *cache, void *magic);

// Turns one stored row into the value of one column. The row is cast without a check, so the
// caller must pass a row of this table. Columns 1, 7 and 11 go out as addresses and the others as
// integers; a number outside 1 to 12 gives an empty value.
kesta::ColumnValue column(const void *row, unsigned col)
{
    const auto &e = *static_cast<const ipRouteTable_entry *>(row);
    switch (col) {
    case 1: return Ip(e.ipRouteDest);
    case 2: return Int(e.ipRouteIfIndex);
    case 3: return Int(e.ipRouteMetric1);
    case 4: return Int(e.ipRouteMetric2);
    case 5: return Int(e.ipRouteMetric3);
    case 6: return Int(e.ipRouteMetric4);
    case 7: return Ip(e.ipRouteNextHop);
    case 8: return Int(e.ipRouteType);
    case 9: return Int(e.ipRouteProto);
    case 10: return Int(e.ipRouteAge);
    case 11: return Ip(e.ipRouteMask);
    case 12: return Int(e.ipRouteMetric5);
    }
    return {};
}

const oid kOid[] = {1, 3, 6, 1, 2, 1, 4, 21};
// The highest column, 12, has to agree with the last case in column(). The cache time of 60 is
// also what the registration test in nic_model_test.cpp expects.
const kesta::TableDesc kDesc = {
    .name = "ipRouteTable", .table_oid = kOid, .table_oid_len = OID_LENGTH(kOid),
    .index_count = 1, .max_column = 12, .cache_timeout = 60, .cache_flags = kesta::kCacheKeepRows,
    .loader = netsnmp_arch_ipRoute_container_load, .handler = ipRouteTable_handler,
    .column = column,
    .free_row = reinterpret_cast<netsnmp_container_obj_func *>(ipRouteTable_freeEntry_cb),
    .cache_load = _cache_load, .cache_free = _cache_free, .load_after_register = true};

VQXNIC_CACHE_FUNCTIONS()

}  // namespace

VQXNIC_ROW_FUNCTIONS(ipRouteTable, ipRouteTableIndex)
