// vqxNicIfPhysAdapterTable (1.3.6.1.4.1.232.18.2.3.1): one row per physical NIC.
#include "vqxNic_tables.h"
#include "vqxNic_table_impl.h"

namespace {

using namespace vqxnic_impl;

// kDesc and the generated bodies refer to each other, so these prototypes have to come first.
int _cache_load(netsnmp_cache *cache, void *vmagic);
void _cache_free(netsnmp_cache *cache, void *magic);

// Serves a single cell: the row arrives as an untyped pointer and the column number selects the
// field. Nothing checks the row's type, so only rows made by this table's own createEntry may
// reach it.
kesta::ColumnValue column(const void *row, unsigned col)
{
    const auto &e = *static_cast<const vqxNicIfPhysAdapterTable_entry *>(row);
    switch (col) {
    case 1: return Int(static_cast<long>(e.vqxNicIfPhysAdapterIndex));
    case 2: return Str(e.vqxNicIfPhysAdapterIfNumber, e.vqxNicIfPhysAdapterIfNumber_len);
    case 3: return Int(e.vqxNicIfPhysAdapterRole);
    // Raw address bytes, not text. A zero byte inside the address is kept because the length
    // decides where it ends.
    case 4: return Str(e.vqxNicIfPhysAdapterMACAddress, e.vqxNicIfPhysAdapterMACAddress_len);
    case 5: return Int(e.vqxNicIfPhysAdapterSlot);
    case 6: return Int(e.vqxNicIfPhysAdapterIoAddr);
    case 7: return Int(e.vqxNicIfPhysAdapterIrq);
    case 8: return Int(e.vqxNicIfPhysAdapterDma);
    case 9: return Int(e.vqxNicIfPhysAdapterMemAddr);
    case 10: return Int(e.vqxNicIfPhysAdapterPort);
    case 11: return Int(e.vqxNicIfPhysAdapterDuplexState);
    case 12: return Int(e.vqxNicIfPhysAdapterCondition);
    case 13: return Int(e.vqxNicIfPhysAdapterState);
    case 14: return Int(e.vqxNicIfPhysAdapterStatus);
    case 15: return Int(e.vqxNicIfPhysAdapterStatsValid);
    // Columns 16 to 30 are 32-bit counters. A counter wraps from 4294967295 to 0, so a manager has
    // to work with differences between readings and not with single values.
    case 16: return Counter(e.vqxNicIfPhysAdapterGoodTransmits);
    case 17: return Counter(e.vqxNicIfPhysAdapterGoodReceives);
    case 18: return Counter(e.vqxNicIfPhysAdapterBadTransmits);
    case 19: return Counter(e.vqxNicIfPhysAdapterBadReceives);
    case 20: return Counter(e.vqxNicIfPhysAdapterAlignmentErrors);
    case 21: return Counter(e.vqxNicIfPhysAdapterFCSErrors);
    case 22: return Counter(e.vqxNicIfPhysAdapterSingleCollisionFrames);
    case 23: return Counter(e.vqxNicIfPhysAdapterMultipleCollisionFrames);
    case 24: return Counter(e.vqxNicIfPhysAdapterDeferredTransmissions);
    case 25: return Counter(e.vqxNicIfPhysAdapterLateCollisions);
    case 26: return Counter(e.vqxNicIfPhysAdapterExcessiveCollisions);
    case 27: return Counter(e.vqxNicIfPhysAdapterInternalMacTransmitErrors);
    case 28: return Counter(e.vqxNicIfPhysAdapterCarrierSenseErrors);
    case 29: return Counter(e.vqxNicIfPhysAdapterFrameTooLongs);
    case 30: return Counter(e.vqxNicIfPhysAdapterInternalMacReceiveErrors);
    case 31: return Str(e.vqxNicIfPhysAdapterHwLocation, e.vqxNicIfPhysAdapterHwLocation_len);
    case 32: return Str(e.vqxNicIfPhysAdapterPartNumber, e.vqxNicIfPhysAdapterPartNumber_len);
    // Sent as a gauge, which is unsigned: a value above 2147483647 stays positive, and unlike a
    // counter it may go down again.
    case 33: return Gauge(e.vqxNicIfPhysAdapterSpeed);
    case 34: return Int(e.vqxNicIfPhysAdapterConfSpeedDuplex);
    case 35: return Int(e.vqxNicIfPhysAdapterAggregationGID);
    case 36: return Gauge(e.vqxNicIfPhysAdapterSpeedMbps);
    // These two counters sit apart from the run at 16 to 30 because case labels follow the MIB
    // numbering, not the kind of data.
    case 37: return Counter(e.vqxNicIfPhysAdapterInOctets);
    case 38: return Counter(e.vqxNicIfPhysAdapterOutOctets);
    case 39: return Str(e.vqxNicIfPhysAdapterName, e.vqxNicIfPhysAdapterName_len);
    case 40: return Int(e.vqxNicIfPhysAdapterIoBayNo);
    case 41: return Str(e.vqxNicIfPhysAdapterFWVersion, e.vqxNicIfPhysAdapterFWVersion_len);
    case 42: return Int(e.vqxNicIfPhysAdapterVirtualPortNumber);
    // Last column served, and the source of max_column = 43 below.
    case 43: return Str(e.vqxNicIfPhysAdapterHwPciLocation, e.vqxNicIfPhysAdapterHwPciLocation_len);
    }
    // Column 0 or anything above 43 ends here with a default-constructed value.
    return {};
}

// Sibling of the logical interface table: both lie under 1.3.6.1.4.1.232.18.2, this one in branch
// 3 and the other in branch 2.
const oid kOid[] = {1, 3, 6, 1, 4, 1, 232, 18, 2, 3, 1};
// Joins the parts of the table for register_table: where it lives, how rows are loaded and freed,
// and how a cell is read. The initialisers are designated, so they must keep the order in which
// TableDesc declares its members. With index_count 1, a row is named by one number: column 10 of
// row 3 is the table OID followed by 1.10.3, where the 1 is the table's entry node.
const kesta::TableDesc kDesc = {
    .name = "vqxNicIfPhysAdapterTable", .table_oid = kOid, .table_oid_len = OID_LENGTH(kOid),
    .index_count = 1, .max_column = 43, .cache_timeout = 60, .cache_flags = kesta::kCacheKeepRows,
    .loader = netsnmp_arch_ifphys_container_load, .handler = vqxNicIfPhysAdapterTable_handler,
    .column = column,
    .free_row = reinterpret_cast<netsnmp_container_obj_func *>(vqxNicIfPhysAdapterTable_freeEntry_cb),
    .cache_load = _cache_load, .cache_free = _cache_free, .load_after_register = true};

// Must follow kDesc, which both generated bodies pass on to the shared cache code.
VQXNIC_CACHE_FUNCTIONS()

}  // namespace

// The second argument names the oid member that createEntry fills with the row's number. Another
// member of type oid would compile too, but rows would then be keyed by it.
VQXNIC_ROW_FUNCTIONS(vqxNicIfPhysAdapterTable, vqxNicIfPhysAdapterIndex)
