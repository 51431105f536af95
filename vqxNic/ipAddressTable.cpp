// The IP address table (1.3.6.1.2.1.4.20): one row per VMkernel IPv4
// interface and uplink NIC, numbered 1, 2, 3 ... and rebuilt at each reload.
#include "vqxNic_tables.h"
#include "vqxNic_table_impl.h"

namespace {

using namespace vqxnic_impl;

// Serves IPv4 addresses over SNMP through the same arrangement of descriptor, loader and column
// function as the interface table. Rows are keyed by a running number because an address repeats
// when its interface has several uplinks.
int _cache_load(netsnmp_cache *cache, void *vmagic);
void _cache_free(netsnmp_cache *cache, void *magic);

kesta::ColumnValue column(const void *row, unsigned col)
{
    const auto &e = *static_cast<const ipAddressTable_entry *>(row);
    switch (col) {
    case 1: return Ip(e.ipAddress);
    case 2: return Int(e.ipAddressIfIndex);
    case 3: return Ip(e.ipAddressNetMask);
    // An integer, not an address: MIB-2 defines this column as the broadcast address's lowest bit,
    // 1 for an all-ones broadcast.
    case 4: return Int(e.ipAddressBcastAddr);
    case 5: return Int(e.ipAddressReasmMaxSize);
    }
    return {};
}

const oid kOid[] = {1, 3, 6, 1, 2, 1, 4, 20};
const kesta::TableDesc kDesc = {
    .name = "ipAddressTable", .table_oid = kOid, .table_oid_len = OID_LENGTH(kOid),
    .index_count = 1, .max_column = 5, .cache_timeout = 60, .cache_flags = kesta::kCacheReload,
    .loader = netsnmp_arch_ipAddress_container_load, .handler = ipAddressTable_handler,
    .column = column,
    .free_row = reinterpret_cast<netsnmp_container_obj_func *>(ipAddressTable_freeEntry_cb),
    .cache_load = _cache_load, .cache_free = _cache_free, .load_after_register = true};

VQXNIC_CACHE_FUNCTIONS()

}  // namespace

// The key is not among the five columns, and losing an uplink can renumber later rows, so a row
// number identifies nothing across reloads.
VQXNIC_ROW_FUNCTIONS(ipAddressTable, ipAddressIndex)
