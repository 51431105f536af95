// vqxSePciFunctTable (1.3.6.1.4.1.232.1.2.13.2): one row per PCI function,
// indexed by bus, device and function.
#include "vqxSe.h"

#include "mibtable.h"
#include "pci_vmware.h"

namespace {

int _cache_load(netsnmp_cache *cache, void *vmagic);
void _cache_free(netsnmp_cache *cache, void *magic);

kesta::ColumnValue column(const void *row, unsigned col)
{
    const auto &e = *static_cast<const vqxSePciFunctTable_entry *>(row);
    using kesta::ColumnValue;
    switch (col) {
    case 1: return ColumnValue::Integer(static_cast<long>(e.vqxSePciFunctBusNumberIndex));
    case 2: return ColumnValue::Integer(static_cast<long>(e.vqxSePciFunctDeviceNumberIndex));
    case 3: return ColumnValue::Integer(static_cast<long>(e.vqxSePciFunctIndex));
    case 4:
        return ColumnValue::Octets(e.vqxSePciFunctClassCode,
                                   std::min(e.vqxSePciFunctClassCode_len, sizeof e.vqxSePciFunctClassCode));
    case 5:
        return ColumnValue::Octets(e.vqxSePciFunctClassDescription,
                                   std::min(e.vqxSePciFunctClassDescription_len,
                                            sizeof e.vqxSePciFunctClassDescription));
    case 6: return ColumnValue::Integer(e.vqxSePciFunctDeviceID);
    case 7: return ColumnValue::Integer(e.vqxSePciFunctVendorID);
    case 8: return ColumnValue::Integer(e.vqxSePciFunctRevID);
    case 9: return ColumnValue::Integer(e.vqxSePciFunctIntLine);
    case 10: return ColumnValue::Integer(e.vqxSePciFunctDevStatus);
    }
    return {};
}

const oid kOid[] = {1, 3, 6, 1, 4, 1, 232, 1, 2, 13, 2};
const kesta::TableDesc kDesc = {
    .name = "vqxSePciFunctTable", .table_oid = kOid, .table_oid_len = OID_LENGTH(kOid),
    .index_count = 3, .max_column = 10, .cache_timeout = 1200, .cache_flags = kesta::kCacheReload,
    .loader = netsnmp_arch_pcifunc_container_load, .handler = vqxSePciFunctTable_handler,
    .column = column,
    .free_row = reinterpret_cast<netsnmp_container_obj_func *>(vqxSePciFunctTable_freeEntry_cb),
    .cache_load = _cache_load, .cache_free = _cache_free,
    .container_name = "PciFuncTable container"};

int _cache_load(netsnmp_cache *cache, void *vmagic) { return kesta::table_cache_load(kDesc, cache, vmagic); }
void _cache_free(netsnmp_cache *cache, void *magic) { kesta::table_cache_free(kDesc, cache, magic); }

}  // namespace

void init_vqxSePciFunctTable(void)
{
    initialize_table_vqxSePciFunctTable();
}

void initialize_table_vqxSePciFunctTable(void)
{
    DEBUGMSGTL(("vqxSePciFunctTable:init", "registering\n"));
    kesta::register_table(kDesc);
}

int vqxSePciFunctTable_handler(netsnmp_mib_handler *handler, netsnmp_handler_registration *reginfo,
                               netsnmp_agent_request_info *reqinfo, netsnmp_request_info *requests)
{
    return kesta::table_handler(handler, reginfo, reqinfo, requests);
}

vqxSePciFunctTable_entry *vqxSePciFunctTable_createEntry(netsnmp_container *, oid bus, oid device, oid function)
{
    auto *e = kesta::alloc_row<vqxSePciFunctTable_entry>();
    if (e == nullptr)
        return nullptr;
    e->vqxSePciFunctBusNumberIndex = bus;
    e->vqxSePciFunctDeviceNumberIndex = device;
    e->vqxSePciFunctIndex = function;
    kesta::set_row_index(e->oid_index, &e->vqxSePciFunctBusNumberIndex, 3);
    return e;
}

void vqxSePciFunctTable_removeEntry(netsnmp_container *container, vqxSePciFunctTable_entry *entry)
{
    if (entry == nullptr)
        return;
    if (container)
        CONTAINER_REMOVE(container, entry);
    vqxSePciFunctTable_freeEntry(entry);
}

void vqxSePciFunctTable_freeEntry(vqxSePciFunctTable_entry *entry)
{
    std::free(entry);
}

void vqxSePciFunctTable_freeEntry_cb(vqxSePciFunctTable_entry *entry, void *)
{
    vqxSePciFunctTable_freeEntry(entry);
}
