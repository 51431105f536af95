// hrSWInstalledTable (HOST-RESOURCES-MIB, 1.3.6.1.2.1.25.6.3) and
// vqxHoSwVer (232.11.2.7.2): the installed VIBs, and the versions of the
// maker's software and of the host's drivers.
#include "vqxHost.h"

#include "hostdata.h"
#include "mibtable.h"

// Serves two software tables through the shared kesta table code. Each has a constant descriptor
// that names its OID, loader, column reader and cache callbacks, and a handler that passes
// requests to the common one. hrSWInstalledTable is registered straight from its descriptor, and
// its cache callbacks work on what the cache hands them. vqxHoSwVer goes through kSwOwned instead,
// and its callbacks fetch the container from there. Both tables use a cache timeout of 120 and the
// reload flag.
int hrSWInstalledTable_handler(netsnmp_mib_handler *handler, netsnmp_handler_registration *reginfo,
                               netsnmp_agent_request_info *reqinfo, netsnmp_request_info *requests);
void hrSWInstalledTable_removeEntry(netsnmp_container *container, hrSWInstalled_entry *entry);
void hrSWInstalledTable_freeEntry_cb(hrSWInstalled_entry *entry, void *magic);
int vqxHoSwVer_handler(netsnmp_mib_handler *handler, netsnmp_handler_registration *reginfo,
                       netsnmp_agent_request_info *reqinfo, netsnmp_request_info *requests);
netsnmp_container *netsnmp_swver_table_container();
netsnmp_cache *netsnmp_swver_table_cache();
netsnmp_container *netsnmp_swver_table_container_load(netsnmp_container *container);
void netsnmp_swver_table_container_free_items(netsnmp_container *container);
void netsnmp_swver_table_container_free(netsnmp_container *container);

namespace {

// --- hrSWInstalledTable --------------------------------------------------------

const oid hrSWInstalledTable_oid[] = {1, 3, 6, 1, 2, 1, 25, 6, 3};

// kHr stores the addresses of these two and they in turn use kHr, so they have to be declared
// before it.
int hr_cache_load(netsnmp_cache *cache, void *vmagic);
void hr_cache_free(netsnmp_cache *cache, void *magic);

// Adapts the host's load to the int-returning loader that the descriptor takes. It answers 0
// whatever the load did, so callers cannot learn of a failure here.
int hr_loader(netsnmp_container *container)
{
    netsnmp_arch_hrSWInstalled_container_load(container);
    return 0;
}

// The descriptor wants a callback on void pointers. Casting inside a function of that exact type
// avoids calling the typed one through a mismatched pointer.
void hr_free_cb(void *entry, void *magic)
{
    hrSWInstalledTable_freeEntry_cb(static_cast<hrSWInstalled_entry *>(entry), magic);
}

// Reads one column of a row; numbers outside 1 to 5 give an empty value. The cases and max_column
// in kHr have to change together.
kesta::ColumnValue hr_column(const void *row, unsigned column)
{
    const auto *e = static_cast<const hrSWInstalled_entry *>(row);
    using V = kesta::ColumnValue;
    switch (column) {
    case 1: return V::Integer(static_cast<long>(e->sw_index));
    case 2: return kesta::octets_column(e->sw_name, e->sw_name_len);
    // At most two subidentifiers are handed out: a stored length of 1 stays 1, while 9 becomes 2.
    case 3: return V::Oid(e->sw_ID, std::min<std::size_t>(e->sw_ID_len, 2));
    case 4: return V::Integer(e->sw_type);
    case 5: return kesta::octets_column(e->sw_date, e->sw_date_len);
    default: return {};
    }
}

// The loader is the local hr_loader wrapper and not the host's function itself, because the
// wrapper supplies the int result.
const kesta::TableDesc kHr = {
    .name = "hrSWInstalledTable",
    .table_oid = hrSWInstalledTable_oid,
    .table_oid_len = OID_LENGTH(hrSWInstalledTable_oid),
    .index_count = 1,
    .max_column = 5,
    .cache_timeout = 120,
    .cache_flags = kesta::kCacheReload,
    .loader = hr_loader,
    .handler = hrSWInstalledTable_handler,
    .column = hr_column,
    .free_row = hr_free_cb,
    .cache_load = hr_cache_load,
    .cache_free = hr_cache_free,
};

// The cache passes just itself and its magic pointer, so these wrappers add the descriptor that
// the shared code needs.
int hr_cache_load(netsnmp_cache *c, void *m) { return kesta::table_cache_load(kHr, c, m); }
void hr_cache_free(netsnmp_cache *c, void *m) { kesta::table_cache_free(kHr, c, m); }

// --- vqxHoSwVer --------------------------------------------------------------

const oid vqxHoSwVer_oid[] = {1, 3, 6, 1, 4, 1, 232, 11, 2, 7, 2};

int sw_cache_load(netsnmp_cache *cache, void *vmagic);
void sw_cache_free(netsnmp_cache *cache, void *magic);

// Gives the row to its own free function, which the shared code cannot know from a void pointer.
void _swver_entry_release(void *entry, void *)
{
    netsnmp_swver_entry_free(static_cast<netsnmp_swver_entry_t *>(entry));
}

// Text fields go through text_column without a length; the date is the exception, as it carries
// one of its own.
kesta::ColumnValue sw_column(const void *row, unsigned column)
{
    const auto *e = static_cast<const netsnmp_swver_entry_t *>(row);
    using V = kesta::ColumnValue;
    switch (column) {
    case 1: return V::Integer(static_cast<long>(e->version_index));
    case 2: return V::Integer(e->version_status);
    case 3: return V::Integer(e->version_type);
    case 4: return kesta::text_column(e->version_name);
    case 5: return kesta::text_column(e->version_desc);
    case 6:
        // The length is signed, so negatives are raised to 0 before the cast; otherwise -1 would
        // turn into a huge size and be clamped to the whole buffer. The upper limit stops a read
        // past version_date. So -1 gives 0 bytes and 8 gives 8, if the buffer holds that many.
        return V::Octets(e->version_date,
                         std::clamp<std::size_t>(static_cast<std::size_t>(std::max(e->version_date_length, 0)),
                                                 0, sizeof e->version_date));
    case 7: return kesta::text_column(e->version_loc);
    // Columns 8 and 9 answer with the same string.
    case 8:
    case 9: return kesta::text_column(e->version_version);
    default: return {};
    }
}

// The container type is a net-snmp search list: a container registered as swver_table is
// preferred, with binary_array as the fallback. HANDLER_CAN_NOT_CREATE tells net-snmp that the
// handler does not create rows for requests.
const kesta::TableDesc kSw = {
    .name = "vqxHoSwVer",
    .table_oid = vqxHoSwVer_oid,
    .table_oid_len = OID_LENGTH(vqxHoSwVer_oid),
    .index_count = 1,
    .max_column = 9,
    .cache_timeout = 120,
    .cache_flags = kesta::kCacheReload,
    .loader = netsnmp_arch_swver_table_container_load,
    .handler = vqxHoSwVer_handler,
    .column = sw_column,
    .free_row = _swver_entry_release,
    .cache_load = sw_cache_load,
    .cache_free = sw_cache_free,
    .container_type = "swver_table:binary_array",
    .container_name = "swver_table container",
    .extra_modes = HANDLER_CAN_NOT_CREATE,
};

// The one object behind the netsnmp_swver_table functions below. It is not const, unlike the
// descriptor it points to, and brings the messages for a missing or invalid container.
kesta::OwnedTable kSwOwned = {&kSw, "no container specified/found for swver table\n",
                               "invalid container for netsnmp_swver_table_container_free_items\n"};

// Ignores the cache's arguments and loads into the container of kSwOwned. The result of the load
// is dropped and 0 is returned in any case.
int sw_cache_load(netsnmp_cache *, void *)
{
    netsnmp_swver_table_container_load(netsnmp_swver_table_container());
    return 0;
}

// Frees the rows and not the container, because the next sw_cache_load fills that same container
// again.
void sw_cache_free(netsnmp_cache *, void *)
{
    netsnmp_swver_table_container_free_items(netsnmp_swver_table_container());
}

}  // namespace

void init_hrSWInstalledTable()
{
    initialize_table_hrSWInstalledTable();
}

// Registers the table without loading it, unlike the FC table's start-up; rows come with a later
// cache load.
void initialize_table_hrSWInstalledTable()
{
    kesta::register_table(kHr);
}

int hrSWInstalledTable_handler(netsnmp_mib_handler *handler, netsnmp_handler_registration *reginfo,
                               netsnmp_agent_request_info *reqinfo, netsnmp_request_info *requests)
{
    return kesta::table_handler(handler, reginfo, reqinfo, requests);
}

// Does nothing unless both pointers are set. With a null container the row is therefore not freed
// and still belongs to the caller, which differs from the FC table's removeEntry.
void hrSWInstalledTable_removeEntry(netsnmp_container *container, hrSWInstalled_entry *entry)
{
    if (container && entry) {
        // Unlink before freeing, as the container must not be left holding freed memory.
        CONTAINER_REMOVE(container, entry);
        hrSWInstalledTable_freeEntry(entry);
    }
}

void hrSWInstalledTable_freeEntry_cb(hrSWInstalled_entry *entry, void *)
{
    hrSWInstalledTable_freeEntry(entry);
}

// The way for the cache callbacks to get at the container, so that they need not trust the cache's
// magic pointer to carry it.
netsnmp_container *netsnmp_swver_table_container()
{
    return kesta::owned_table_container(kSwOwned);
}

netsnmp_cache *netsnmp_swver_table_cache()
{
    return kesta::owned_table_cache(kSwOwned);
}

// Loads into the container it is given, not necessarily the one in kSwOwned; sw_cache_load passes
// the table's own.
netsnmp_container *netsnmp_swver_table_container_load(netsnmp_container *container)
{
    return kesta::owned_table_container_load(kSwOwned, container);
}

void netsnmp_swver_table_container_free_items(netsnmp_container *container)
{
    kesta::owned_table_free_items(kSwOwned, container);
}

// Gives up the container itself, where the function above is for its rows. The cache callbacks do
// not use this one.
void netsnmp_swver_table_container_free(netsnmp_container *container)
{
    kesta::owned_table_free(kSwOwned, container);
}

// Registers by way of kSwOwned and not kSw, so that the registration and the accessors above share
// one state.
void initialize_table_vqxHoSwVer()
{
    kesta::register_owned_table(kSwOwned);
}

int vqxHoSwVer_handler(netsnmp_mib_handler *handler, netsnmp_handler_registration *reginfo,
                       netsnmp_agent_request_info *reqinfo, netsnmp_request_info *requests)
{
    return kesta::table_handler(handler, reginfo, reqinfo, requests);
}
