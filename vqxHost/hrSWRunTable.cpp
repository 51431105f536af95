// hrSWRunTable (HOST-RESOURCES-MIB, 1.3.6.1.2.1.25.4.2) and vqxHoSwRunning
// (232.11.2.6.1): the host's processes from the collector's listings.
#include "vqxHost.h"

#include "hostdata.h"
#include "mibtable.h"

// Serves two process tables, each built from a descriptor, a column reader and thin cache
// callbacks over the shared kesta code. A request enters through the table's handler and goes on
// to the common one, and the rows come from the loader named in the descriptor. hrSWRunTable is
// registered from its descriptor alone, while vqxHoSwRunning keeps its container and cache behind
// kSwOwned. The two have separate row types and loaders, so they are filled independently and can
// show the process list at different moments.
int hrSWRunTable_handler(netsnmp_mib_handler *handler, netsnmp_handler_registration *reginfo,
                         netsnmp_agent_request_info *reqinfo, netsnmp_request_info *requests);
void hrSWRunTable_removeEntry(netsnmp_container *container, hrSWRunTable_entry *entry);
void hrSWRunTable_freeEntry_cb(hrSWRunTable_entry *entry, void *magic);
int vqxHoSwRunning_handler(netsnmp_mib_handler *handler, netsnmp_handler_registration *reginfo,
                           netsnmp_agent_request_info *reqinfo, netsnmp_request_info *requests);
netsnmp_container *netsnmp_swrun_table_container();
netsnmp_cache *netsnmp_swrun_table_cache();
netsnmp_container *netsnmp_swrun_table_container_load(netsnmp_container *container);
void netsnmp_swrun_table_container_free_items(netsnmp_container *container);
void netsnmp_swrun_table_container_free(netsnmp_container *container);

namespace {

// --- hrSWRunTable ------------------------------------------------------------

const oid hrSWRunTable_oid[] = {1, 3, 6, 1, 2, 1, 25, 4, 2};

// These names also exist in hrSWInstalledTable.cpp. The unnamed namespace keeps them apart, so
// they cannot be moved out of it unchanged.
int hr_cache_load(netsnmp_cache *cache, void *vmagic);
void hr_cache_free(netsnmp_cache *cache, void *magic);

// Restores the row type for the shared code, which handles rows as void pointers, and passes magic
// along although the typed callback ignores it.
void hr_free_cb(void *entry, void *magic)
{
    hrSWRunTable_freeEntry_cb(static_cast<hrSWRunTable_entry *>(entry), magic);
}

// Lengths are passed on just as the row stores them, with no limit applied here, so the code that
// fills a row has to keep each one within its field. A number outside 1 to 7 gives an empty value.
kesta::ColumnValue hr_column(const void *row, unsigned column)
{
    const auto *e = static_cast<const hrSWRunTable_entry *>(row);
    switch (column) {
    case 1: return kesta::ColumnValue::Integer(static_cast<long>(e->hrSWRunIndex));
    case 2: return kesta::ColumnValue::Octets(e->hrSWRunName, e->hrSWRunName_len);
    case 3: return kesta::ColumnValue::Oid(e->hrSWRunID, e->hrSWRunID_len);
    case 4: return kesta::ColumnValue::Octets(e->hrSWRunPath, e->hrSWRunPath_len);
    case 5: return kesta::ColumnValue::Octets(e->hrSWRunParameters, e->hrSWRunParameters_len);
    case 6: return kesta::ColumnValue::Integer(e->hrSWRunType);
    case 7: return kesta::ColumnValue::Integer(e->hrSWRunStatus);
    default: return {};
    }
}

// The host's load function already fits the loader member, so it stands here directly, without a
// wrapper as in the installed software table.
const kesta::TableDesc kHr = {
    .name = "hrSWRunTable",
    .table_oid = hrSWRunTable_oid,
    .table_oid_len = OID_LENGTH(hrSWRunTable_oid),
    .index_count = 1,
    .max_column = 7,
    .cache_timeout = 120,
    .cache_flags = kesta::kCacheReload,
    .loader = netsnmp_arch_hrSWRun_container_load,
    .handler = hrSWRunTable_handler,
    .column = hr_column,
    .free_row = hr_free_cb,
    .cache_load = hr_cache_load,
    .cache_free = hr_cache_free,
};

// Both bind kHr to the shared cache code, since the cache's callback signature has no room for a
// descriptor.
int hr_cache_load(netsnmp_cache *c, void *m) { return kesta::table_cache_load(kHr, c, m); }
void hr_cache_free(netsnmp_cache *c, void *m) { kesta::table_cache_free(kHr, c, m); }

// --- vqxHoSwRunning ----------------------------------------------------------

const oid vqxHoSwRunning_oid[] = {1, 3, 6, 1, 4, 1, 232, 11, 2, 6, 1};


// Needed ahead of kSw, which takes their addresses. The bodies follow kSwOwned because they depend
// on it through the container accessor.
int sw_cache_load(netsnmp_cache *cache, void *vmagic);
void sw_cache_free(netsnmp_cache *cache, void *magic);

// Set as free_row in kSw. The row type has its own release function, so rows of this table must
// not go through hr_free_cb.
void _swrun_entry_release(void *entry, void *)
{
    netsnmp_swrun_entry_free(static_cast<netsnmp_swrun_entry_t *>(entry));
}

// Strings carry no length in this row type and go through text_column; the remaining columns are
// plain integers. A new column needs a case here and a higher max_column in kSw.
kesta::ColumnValue sw_column(const void *row, unsigned column)
{
    const auto *e = static_cast<const netsnmp_swrun_entry_t *>(row);
    using V = kesta::ColumnValue;
    switch (column) {
    case 1: return V::Integer(static_cast<long>(e->hrSWRun_index));
    case 2: return kesta::text_column(e->hrSWRun_name);
    case 3: return kesta::text_column(e->hrSWRun_description);
    case 4: return kesta::text_column(e->hrSWRun_version);
    case 5: return kesta::text_column(e->hrSWRun_date);
    case 6: return V::Integer(e->hrSWRun_monitor);
    case 7: return V::Integer(e->hrSWRun_state);
    case 8: return V::Integer(e->hrSWRun_count);
    case 9: return V::Integer(e->hrSWRun_CountMin);
    case 10: return V::Integer(e->hrSWRun_CountMax);
    case 11: return kesta::text_column(e->hrSWRun_EventTime);
    case 12: return V::Integer(e->hrSWRun_Status);
    case 13: return V::Integer(e->hrSWRun_ConfigStatus);
    case 14: return kesta::text_column(e->hrSWRun_Identifier);
    case 15: return V::Integer(e->hrSWRun_RedundancyMode);
    default: return {};
    }
}

// Differs from kHr in naming a container type and a label. net-snmp tries the names in the type
// list in turn, so binary_array serves if nothing is registered as swrun_table. The extra mode
// says that the handler does not create missing rows.
const kesta::TableDesc kSw = {
    .name = "vqxHoSwRunning",
    .table_oid = vqxHoSwRunning_oid,
    .table_oid_len = OID_LENGTH(vqxHoSwRunning_oid),
    .index_count = 1,
    .max_column = 15,
    .cache_timeout = 120,
    .cache_flags = kesta::kCacheReload,
    .loader = netsnmp_arch_swrun_table_container_load,
    .handler = vqxHoSwRunning_handler,
    .column = sw_column,
    .free_row = _swrun_entry_release,
    .cache_load = sw_cache_load,
    .cache_free = sw_cache_free,
    .container_type = "swrun_table:binary_array",
    .container_name = "swrun_table container",
    .extra_modes = HANDLER_CAN_NOT_CREATE,
};

// State shared by the netsnmp_swrun_table functions and the registration. Each of them must pass
// this same object, or they would work on different containers.
kesta::OwnedTable kSwOwned = {&kSw, "no container specified/found for swrun table\n",
                               "invalid container for netsnmp_swrun_table_container_free_items\n"};

// Takes the container from kSwOwned and not from the cache's arguments. It reports 0 without
// looking at what the load returned.
int sw_cache_load(netsnmp_cache *, void *)
{
    netsnmp_swrun_table_container_load(netsnmp_swrun_table_container());
    return 0;
}

// Drops the rows but leaves the container in place for the next load.
void sw_cache_free(netsnmp_cache *, void *)
{
    netsnmp_swrun_table_container_free_items(netsnmp_swrun_table_container());
}

}  // namespace

void init_hrSWRunTable()
{
    initialize_table_hrSWRunTable();
}

// No rows are loaded at this point, and the result of the registration is not passed to the
// caller.
void initialize_table_hrSWRunTable()
{
    kesta::register_table(kHr);
}

int hrSWRunTable_handler(netsnmp_mib_handler *handler, netsnmp_handler_registration *reginfo,
                         netsnmp_agent_request_info *reqinfo, netsnmp_request_info *requests)
{
    return kesta::table_handler(handler, reginfo, reqinfo, requests);
}

// Needs both pointers. If either is null nothing is removed or freed, so a row outside any
// container has to be released with hrSWRunTable_freeEntry.
void hrSWRunTable_removeEntry(netsnmp_container *container, hrSWRunTable_entry *entry)
{
    if (container && entry) {
        // The row is still intact here, which the container needs, as it finds the row to remove
        // by comparing its index.
        CONTAINER_REMOVE(container, entry);
        hrSWRunTable_freeEntry(entry);
    }
}

// Drops the magic pointer, which exists for the container's callback signature and has no use in
// freeing a row.
void hrSWRunTable_freeEntry_cb(hrSWRunTable_entry *entry, void *)
{
    hrSWRunTable_freeEntry(entry);
}

netsnmp_container *netsnmp_swrun_table_container()
{
    return kesta::owned_table_container(kSwOwned);
}

netsnmp_cache *netsnmp_swrun_table_cache()
{
    return kesta::owned_table_cache(kSwOwned);
}

// The caller chooses the container, and the shared code's return value comes back as it is. The
// cache callback passes the table's own container and ignores that value.
netsnmp_container *netsnmp_swrun_table_container_load(netsnmp_container *container)
{
    return kesta::owned_table_container_load(kSwOwned, container);
}

// Meant for emptying a container that stays in use, as sw_cache_free does between loads.
void netsnmp_swrun_table_container_free_items(netsnmp_container *container)
{
    kesta::owned_table_free_items(kSwOwned, container);
}

// For the container as a whole. Code that still fetches the container through the accessor has to
// be considered before calling this.
void netsnmp_swrun_table_container_free(netsnmp_container *container)
{
    kesta::owned_table_free(kSwOwned, container);
}

// Registers vqxHoSwRunning. It passes the owned table and not kSw, so that registration works on
// the same state as the accessors.
void initialize_table_vqxSwRunningTable()
{
    kesta::register_owned_table(kSwOwned);
}

// Has the same body as hrSWRunTable_handler, but each descriptor names a function of its own; the
// shared handler tells the tables apart by the arguments.
int vqxHoSwRunning_handler(netsnmp_mib_handler *handler, netsnmp_handler_registration *reginfo,
                           netsnmp_agent_request_info *reqinfo, netsnmp_request_info *requests)
{
    return kesta::table_handler(handler, reginfo, reqinfo, requests);
}
