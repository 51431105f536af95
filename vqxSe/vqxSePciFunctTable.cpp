// vqxSePciFunctTable (1.3.6.1.4.1.232.1.2.13.2): one row per PCI function,
// indexed by bus, device and function.
#include "vqxSe.h"

#include "mibtable.h"
#include "pci_vmware.h"

namespace {

// Serves the PCI function rows through the shared table code. kDesc ties together the OID, the
// loader, the request handler and the column function, and the two macros supply the cache
// functions and the table's public functions. The loader gets rows from createEntry, and requests
// are answered from the cached rows through column.
int _cache_load(netsnmp_cache *cache, void *vmagic);
void _cache_free(netsnmp_cache *cache, void *magic);

// The row arrives untyped and must be a vqxSePciFunctTable_entry. A number outside 1 to 10 gives
// an empty ColumnValue.
kesta::ColumnValue column(const void *row, unsigned col)
{
    const auto &e = *static_cast<const vqxSePciFunctTable_entry *>(row);
    using kesta::ColumnValue;
    switch (col) {
    case 1: return ColumnValue::Integer(static_cast<long>(e.vqxSePciFunctBusNumberIndex));
    case 2: return ColumnValue::Integer(static_cast<long>(e.vqxSePciFunctDeviceNumberIndex));
    case 3: return ColumnValue::Integer(static_cast<long>(e.vqxSePciFunctIndex));
    case 4: return kesta::octets_column(e.vqxSePciFunctClassCode, e.vqxSePciFunctClassCode_len);
    case 5: return kesta::octets_column(e.vqxSePciFunctClassDescription, e.vqxSePciFunctClassDescription_len);
    case 6: return ColumnValue::Integer(e.vqxSePciFunctDeviceID);
    case 7: return ColumnValue::Integer(e.vqxSePciFunctVendorID);
    case 8: return ColumnValue::Integer(e.vqxSePciFunctRevID);
    case 9: return ColumnValue::Integer(e.vqxSePciFunctIntLine);
    case 10: return ColumnValue::Integer(e.vqxSePciFunctDevStatus);
    }
    return {};
}

const oid kOid[] = {1, 3, 6, 1, 4, 1, 232, 1, 2, 13, 2};
// index_count must equal the count createEntry gives set_row_index, and max_column the highest
// case in column. The free callback is cast because it takes a typed row where net-snmp's type has
// void *.
const kesta::TableDesc kDesc = {
    .name = "vqxSePciFunctTable", .table_oid = kOid, .table_oid_len = OID_LENGTH(kOid),
    .index_count = 3, .max_column = 10, .cache_timeout = 1200, .cache_flags = kesta::kCacheReload,
    .loader = netsnmp_arch_pcifunc_container_load, .handler = vqxSePciFunctTable_handler,
    .column = column,
    .free_row = reinterpret_cast<netsnmp_container_obj_func *>(vqxSePciFunctTable_freeEntry_cb),
    .cache_load = _cache_load, .cache_free = _cache_free,
    .container_name = "PciFuncTable container"};

KESTA_TABLE_CACHE_FUNCTIONS()

}  // namespace

// Stands outside the unnamed namespace, since the header declares these functions for other files.
KESTA_TABLE_FUNCTIONS(vqxSePciFunctTable)

vqxSePciFunctTable_entry *vqxSePciFunctTable_createEntry(netsnmp_container *, oid bus, oid device, oid function)
{
    auto *e = kesta::alloc_row<vqxSePciFunctTable_entry>();
    if (e == nullptr)
        return nullptr;
    e->vqxSePciFunctBusNumberIndex = bus;
    e->vqxSePciFunctDeviceNumberIndex = device;
    e->vqxSePciFunctIndex = function;
    // Bus 2, device 0, function 1 makes the instance 2.0.1.
    kesta::set_row_index(e->oid_index, &e->vqxSePciFunctBusNumberIndex, 3);
    return e;
}
