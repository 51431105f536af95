// vqxSePciSlotTable (1.3.6.1.4.1.232.1.2.13.1): one row per PCI device
// (function 0) and per empty expansion slot, indexed by bus, device,
// function and physical slot.
#include "vqxSe.h"

#include "mibtable.h"
#include "pci_vmware.h"

namespace {

// Serves the PCI slot rows, which are rebuilt at each load. kDesc connects the loader, the handler
// and column to the shared table code, and the macros supply the cache functions and the table's
// public functions. Four oids identify a row, but only three of them are also readable as columns:
// the function number appears in the instance alone.
int _cache_load(netsnmp_cache *cache, void *vmagic);
void _cache_free(netsnmp_cache *cache, void *magic);

// An unserved number, 7 as well as anything above 13, falls through to the empty ColumnValue at
// the end.
kesta::ColumnValue column(const void *row, unsigned col)
{
    const auto &e = *static_cast<const vqxSePciSlotTable_entry *>(row);
    using kesta::ColumnValue;
    switch (col) {
    case 1: return ColumnValue::Integer(static_cast<long>(e.vqxSePciSlotBusNumberIndex));
    case 2: return ColumnValue::Integer(static_cast<long>(e.vqxSePciSlotDeviceNumberIndex));
    // The physical slot, fourth in the index, is column 3. Column numbers therefore do not follow
    // the index order here.
    case 3: return ColumnValue::Integer(static_cast<long>(e.vqxSePciPhysSlot));
    case 4: return kesta::octets_column(e.vqxSePciSlotSubSystemID, e.vqxSePciSlotSubSystemID_len);
    case 5: return kesta::octets_column(e.vqxSePciSlotBoardName, e.vqxSePciSlotBoardName_len);
    case 6: return ColumnValue::Integer(e.vqxSePciSlotWidth);
    // Column 7 (the slot speed) is not served.
    case 8: return ColumnValue::Integer(e.vqxSePciSlotExtendedInfo);
    case 9: return ColumnValue::Integer(e.vqxSePciSlotType);
    case 10: return ColumnValue::Integer(e.vqxSePciSlotCurrentMode);
    case 11: return ColumnValue::Integer(e.vqxSePciMaxSlotSpeed);
    case 12: return ColumnValue::Integer(e.vqxSePciXMaxSlotSpeed);
    case 13: return ColumnValue::Integer(e.vqxSePciCurrentSlotSpeed);
    }
    return {};
}

const oid kOid[] = {1, 3, 6, 1, 4, 1, 232, 1, 2, 13, 1};
// Registered with the four indexes every row carries, so that a GET of an
// instance a walk returned names the same row.
const kesta::TableDesc kDesc = {
    .name = "vqxSePciSlotTable", .table_oid = kOid, .table_oid_len = OID_LENGTH(kOid),
    .index_count = 4, .max_column = 13, .cache_timeout = 1200, .cache_flags = kesta::kCacheReload,
    .loader = netsnmp_arch_pcislot_container_load, .handler = vqxSePciSlotTable_handler,
    .column = column,
    .free_row = reinterpret_cast<netsnmp_container_obj_func *>(vqxSePciSlotTable_freeEntry_cb),
    .cache_load = _cache_load, .cache_free = _cache_free,
    .container_name = "PciSlotTable container"};

// Defines the two functions declared at the top, which had to be known before kDesc could take
// their addresses. They stay in the unnamed namespace because the other table files use the same
// names.
KESTA_TABLE_CACHE_FUNCTIONS()

}  // namespace

KESTA_TABLE_FUNCTIONS(vqxSePciSlotTable)

vqxSePciSlotTable_entry *vqxSePciSlotTable_createEntry(netsnmp_container *, oid bus, oid device, oid function,
                                                       oid physSlot)
{
    auto *e = kesta::alloc_row<vqxSePciSlotTable_entry>();
    if (e == nullptr)
        return nullptr;
    e->vqxSePciSlotBusNumberIndex = bus;
    e->vqxSePciSlotDeviceNumberIndex = device;
    e->vqxSePciSlotFuncNumberIndex = function;
    e->vqxSePciPhysSlot = physSlot;
    kesta::set_row_index(e->oid_index, &e->vqxSePciSlotBusNumberIndex, 4);
    return e;
}
