// The MIB-2 interface table (1.3.6.1.2.1.2.2), one row per physical NIC.
#include "vqxNic_tables.h"
#include "vqxNic_table_impl.h"

namespace {

using namespace vqxnic_impl;

// Publishes NIC rows over SNMP by describing the table and leaving the request handling to shared
// code. kDesc ties the OID, row loader, cache hooks and column() together, and column() turns one
// loaded row and a column number into a typed value. The cache functions are declared first
// because kDesc takes their addresses before the macro further down supplies them.
int _cache_load(netsnmp_cache *cache, void *vmagic);
void _cache_free(netsnmp_cache *cache, void *magic);

kesta::ColumnValue column(const void *row, unsigned col)
{
    const auto &e = *static_cast<const interfaceTable_entry *>(row);
    switch (col) {
    case 1: return Int(static_cast<long>(e.interfaceIndex));
    case 2: return Str(e.interfaceDescription, e.interfaceDescription_len);
    case 3: return Int(e.interfaceType);
    case 4: return Int(e.interfaceMTU);
    // An SNMP gauge holds at most 4,294,967,295, so a 10 Gbit/s speed in bits per second does not
    // fit.
    case 5: return Gauge(e.interfaceSpeed);
    // The length is passed explicitly because a hardware address may contain zero bytes.
    case 6: return Str(e.interfacePhysicalAddress, e.interfacePhysicalAddress_len);
    case 7: return Int(e.interfaceAdminStatus);
    case 8: return Int(e.interfaceOperatingStatus);
    case 9: return Ticks(e.interfaceLastChange);
    case 10: return Counter(e.interfaceInOctets);
    case 11: return Counter(e.interfaceInUcastPackets);
    case 12: return Counter(e.interfaceInNUcastPackets);
    case 13: return Counter(e.interfaceInDiscards);
    case 14: return Counter(e.interfaceInErrors);
    case 15: return Counter(e.interfaceInUnknownProtos);
    case 16: return Counter(e.interfaceOutOctets);
    case 17: return Counter(e.interfaceOutUcastPackets);
    case 18: return Counter(e.interfaceOutNUcastPackets);
    case 19: return Counter(e.interfaceOutDiscards);
    case 20: return Counter(e.interfaceOutErrors);
    case 21: return Gauge(e.interfaceOutQLength);
    }
    // A number without a case yields an empty value; a new column needs both a case above and a
    // higher max_column in kDesc.
    return {};
}

const oid kOid[] = {1, 3, 6, 1, 2, 1, 2, 2};
const kesta::TableDesc kDesc = {
    .name = "interfaceTable", .table_oid = kOid, .table_oid_len = OID_LENGTH(kOid),
    .index_count = 1, .max_column = 21, .cache_timeout = 60, .cache_flags = kesta::kCacheKeepRows,
    .loader = netsnmp_arch_interface_container_load, .handler = interfaceTable_handler,
    .column = column,
    .free_row = reinterpret_cast<netsnmp_container_obj_func *>(interfaceTable_freeEntry_cb),
    .cache_load = _cache_load, .cache_free = _cache_free, .load_after_register = true};

VQXNIC_CACHE_FUNCTIONS()

}  // namespace

VQXNIC_ROW_FUNCTIONS(interfaceTable, interfaceIndex)
