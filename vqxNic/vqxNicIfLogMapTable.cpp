// vqxNicIfLogMapTable (1.3.6.1.4.1.232.18.2.2.1): one logical interface per
// physical NIC.
#include "vqxNic_tables.h"
#include "vqxNic_table_impl.h"

namespace {

using namespace vqxnic_impl;

// Declared ahead because kDesc takes the addresses of both functions, while the bodies that
// VQXNIC_CACHE_FUNCTIONS generates refer to kDesc.
int _cache_load(netsnmp_cache *cache, void *vmagic);
void _cache_free(netsnmp_cache *cache, void *magic);

// Turns one field of a row into a typed SNMP value. The case number is the MIB column number, and
// the helper chosen fixes the ASN.1 type a manager sees, so neither can change without changing
// the MIB.
kesta::ColumnValue column(const void *row, unsigned col)
{
    const auto &e = *static_cast<const vqxNicIfLogMapTable_entry *>(row);
    switch (col) {
    case 1: return Int(static_cast<long>(e.vqxNicIfLogMapIndex));
    // Text goes out by its stored length and not up to a NUL, so a loader that fills the buffer
    // must set the _len field as well.
    case 2: return Str(e.vqxNicIfLogMapIfNumber, e.vqxNicIfLogMapIfNumber_len);
    case 3: return Str(e.vqxNicIfLogMapDescription, e.vqxNicIfLogMapDescription_len);
    case 4: return Int(e.vqxNicIfLogMapGroupType);
    case 5: return Int(e.vqxNicIfLogMapAdapterCount);
    case 6: return Int(e.vqxNicIfLogMapAdapterOKCount);
    case 7: return Str(e.vqxNicIfLogMapPhysicalAdapters, e.vqxNicIfLogMapPhysicalAdapters_len);
    // Same length rule for this 16-byte field; Str cuts a larger length down to 16.
    case 8: return Str(e.vqxNicIfLogMapMACAddress, e.vqxNicIfLogMapMACAddress_len);
    case 9: return Int(e.vqxNicIfLogMapSwitchoverMode);
    case 10: return Int(e.vqxNicIfLogMapCondition);
    case 11: return Int(e.vqxNicIfLogMapStatus);
    case 12: return Counter(e.vqxNicIfLogMapNumSwitchovers);
    case 13: return Str(e.vqxNicIfLogMapHwLocation, e.vqxNicIfLogMapHwLocation_len);
    case 14: return Gauge(e.vqxNicIfLogMapSpeed);
    case 15: return Int(e.vqxNicIfLogMapVlanCount);
    case 16: return Str(e.vqxNicIfLogMapVlans, e.vqxNicIfLogMapVlans_len);
    case 17: return Ticks(e.vqxNicIfLogMapLastChange);
    case 18: return Int(e.vqxNicIfLogMapAdvancedTeaming);
    case 19: return Gauge(e.vqxNicIfLogMapSpeedMbps);
    case 20: return Str(e.vqxNicIfLogMapIPV6Address, e.vqxNicIfLogMapIPV6Address_len);
    case 21: return Str(e.vqxNicIfLogMapLACNumber, e.vqxNicIfLogMapLACNumber_len);
    case 22: return Int(e.vqxNicIfLogMapDHCP);
    case 23: return Str(e.vqxNicIfLogMapPciLocation, e.vqxNicIfLogMapPciLocation_len);
    }
    // A column outside 1 to 23 gives a default-constructed value.
    return {};
}

const oid kOid[] = {1, 3, 6, 1, 4, 1, 232, 18, 2, 2, 1};
// max_column has to follow the last case in column(): a new case 24 needs max_column 24 too. The
// handler named here is generated at the end of the file, and its prototype comes from
// vqxNic_tables.h.
const kesta::TableDesc kDesc = {
    .name = "vqxNicIfLogMapTable", .table_oid = kOid, .table_oid_len = OID_LENGTH(kOid),
    .index_count = 1, .max_column = 23, .cache_timeout = 60, .cache_flags = kesta::kCacheKeepRows,
    .loader = netsnmp_arch_iflog_container_load, .handler = vqxNicIfLogMapTable_handler,
    .column = column,
    .free_row = reinterpret_cast<netsnmp_container_obj_func *>(vqxNicIfLogMapTable_freeEntry_cb),
    .cache_load = _cache_load, .cache_free = _cache_free, .load_after_register = true};

// Expanded inside the unnamed namespace, so the same two function names can be used in each
// table's source file without clashing at link time.
VQXNIC_CACHE_FUNCTIONS()

}  // namespace

// Stands outside the unnamed namespace because these functions are declared in vqxNic_tables.h and
// need external linkage.
VQXNIC_ROW_FUNCTIONS(vqxNicIfLogMapTable, vqxNicIfLogMapIndex)
