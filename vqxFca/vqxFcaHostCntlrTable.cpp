// vqxFcaHostCntlrTable (1.3.6.1.4.1.232.16.2.7.1): one row per FC port,
// indexed by the port's position in the FC adapter table. Rows are never
// removed: a port whose adapter cannot be read keeps its last values.
#include "vqxFca.h"

#include "fca_vmware.h"
#include "kesta_clock.h"
#include "mibtable.h"

namespace {

// In seconds. It has the same value as the period vqxFibreArray.cpp passes to its status check,
// and both work on fcTimeToScan, so change the two together.
constexpr int kRescanPeriod = 120;

// Declared ahead because kDesc needs the addresses of these callbacks while their bodies need
// kDesc.
int _cache_load(netsnmp_cache *cache, void *vmagic);
void _cache_free(netsnmp_cache *cache, void *magic);

// Maps a column number to the row's field. The numbers are the last part of the object's OID
// before the index, so the status of row 3 is read at 1.3.6.1.4.1.232.16.2.7.1.1.4.3. SendFcaTrap
// repeats some of these pairs and has to agree with them.
kesta::ColumnValue column(const void *row, unsigned col)
{
    const auto &e = *static_cast<const vqxFcaHostCntlrTable_entry *>(row);
    using kesta::ColumnValue;
    using kesta::octets_column;
    switch (col) {
    case 1: return ColumnValue::Integer(static_cast<long>(e.vqxFcaHostCntlrIndex));
    case 2: return ColumnValue::Integer(e.vqxFcaHostCntlrSlot);
    case 3: return ColumnValue::Integer(e.vqxFcaHostCntlrModel);
    case 4: return ColumnValue::Integer(e.vqxFcaHostCntlrStatus);
    case 5: return ColumnValue::Integer(e.vqxFcaHostCntlrCondition);
    case 6: return octets_column(e.vqxFcaHostCntlrWorldWideName, e.vqxFcaHostCntlrWorldWideName_len);
    case 7: return octets_column(e.vqxFcaHostCntlrStorBoxList, e.vqxFcaHostCntlrStorBoxList_len);
    case 8: return ColumnValue::Integer(e.vqxFcaHostCntlrOverallCondition);
    case 9: return octets_column(e.vqxFcaHostCntlrTapeCntlrList, e.vqxFcaHostCntlrTapeCntlrList_len);
    case 10: return octets_column(e.vqxFcaHostCntlrSerialNumber, e.vqxFcaHostCntlrSerialNumber_len);
    case 11: return octets_column(e.vqxFcaHostCntlrHwLocation, e.vqxFcaHostCntlrHwLocation_len);
    case 12:
        return octets_column(e.vqxFcaHostCntlrWorldWidePortName, e.vqxFcaHostCntlrWorldWidePortName_len);
    case 13: return octets_column(e.vqxFcaHostCntlrFirmwareVersion, e.vqxFcaHostCntlrFirmwareVersion_len);
    case 14: return octets_column(e.vqxFcaHostCntlrOptionRomVersion, e.vqxFcaHostCntlrOptionRomVersion_len);
    case 15: return octets_column(e.vqxFcaHostCntlrPciLocation, e.vqxFcaHostCntlrPciLocation_len);
    }
    // A number outside 1 to 15 gives an empty ColumnValue instead of reading a field.
    return {};
}

// Ties the table's OID, loader, column reader and cache callbacks together for the shared table
// code. max_column must follow the last case in column(). Designated initializers have to keep the
// order in which TableDesc declares its members.
const kesta::TableDesc kDesc = {
    .name = "vqxFcaHostCntlrTable", .table_oid = vqxFcaHostCntlrTable_oid,
    .table_oid_len = OID_LENGTH(vqxFcaHostCntlrTable_oid), .index_count = 1, .max_column = 15,
    .cache_timeout = 300, .cache_flags = kesta::kCacheKeepRows,
    .loader = netsnmp_arch_fcahc_container_load, .handler = vqxFcaHostCntlrTable_handler,
    .column = column,
    .free_row = reinterpret_cast<netsnmp_container_obj_func *>(vqxFcaHostCntlrTable_freeEntry_cb),
    .cache_load = _cache_load, .cache_free = _cache_free};

// Every load, from a request or the agent loop, puts the loop's next
// forced check 120 s away.
int _cache_load(netsnmp_cache *cache, void *vmagic)
{
    // The deadline moves before the load runs, so a load that fails also waits the full period for
    // the next forced check. A load at clock 1000 sets it to 1120.
    fcTimeToScan = kesta::clock_now() + kRescanPeriod;
    return kesta::table_cache_load(kDesc, cache, vmagic);
}

void _cache_free(netsnmp_cache *cache, void *magic)
{
    kesta::table_cache_free(kDesc, cache, magic);
}

}  // namespace

void init_vqxFcaHostCntlrTable(void)
{
    // This must come first: the table's initialization reads load_delay to decide whether it may
    // load at once.
    load_delay = vqxFca_init();
    initialize_table_vqxFcaHostCntlrTable();
}

void initialize_table_vqxFcaHostCntlrTable(void)
{
    // A nonzero result means the table was not registered. Returning here leaves fcTimeToScan
    // alone and skips the first load.
    if (kesta::register_table(kDesc) != 0)
        return;
    fcTimeToScan = kesta::clock_now() + kRescanPeriod;
    // While the library load waits, the first load comes from the loop or
    // a request once the wait is over.
    if (!load_delay)
        if (netsnmp_cache *cache = netsnmp_cache_find_by_oid(kDesc.table_oid, kDesc.table_oid_len))
            netsnmp_arch_fcahc_container_load(static_cast<netsnmp_container *>(cache->magic));
}

// No descriptor is passed on, so the shared handler has to find the table from the arguments of
// the request.
int vqxFcaHostCntlrTable_handler(netsnmp_mib_handler *handler, netsnmp_handler_registration *reginfo,
                                 netsnmp_agent_request_info *reqinfo, netsnmp_request_info *requests)
{
    return kesta::table_handler(handler, reginfo, reqinfo, requests);
}

// Counterpart of kesta::alloc_row. std::free runs no destructor, so the row type must not gain
// members that need one, such as std::string.
void vqxFcaHostCntlrTable_freeEntry(vqxFcaHostCntlrTable_entry *entry)
{
    std::free(entry);
}

void vqxFcaHostCntlrTable_freeEntry_cb(vqxFcaHostCntlrTable_entry *entry, void *)
{
    vqxFcaHostCntlrTable_freeEntry(entry);
}

void vqxFcaHostCntlrTable_removeEntry(netsnmp_container *container, vqxFcaHostCntlrTable_entry *entry)
{
    if (entry == nullptr)
        return;
    // The row has to leave the container before it is freed, or the container would keep a
    // dangling pointer. With a null container the row is just freed.
    if (container)
        CONTAINER_REMOVE(container, entry);
    vqxFcaHostCntlrTable_freeEntry(entry);
}

// The container argument is unused: the new row is not inserted, and the caller owns it until it
// does so itself. Returns null if the allocation fails.
vqxFcaHostCntlrTable_entry *vqxFcaHostCntlrTable_createEntry(netsnmp_container *, oid vqxFcaHostCntlrIndex)
{
    auto *e = kesta::alloc_row<vqxFcaHostCntlrTable_entry>();
    if (e == nullptr)
        return nullptr;
    // Fill the index field before the row's key is set up from its address; the 1 says that the
    // key has a single part.
    e->vqxFcaHostCntlrIndex = vqxFcaHostCntlrIndex;
    kesta::set_row_index(e->oid_index, &e->vqxFcaHostCntlrIndex, 1);
    return e;
}
