// vqxHoFileSysTable (232.11.2.4.1) and the memory scalars vqxHostOsMem
// (232.11.2.13).
#include "vqxHost.h"

#include "hostdata.h"
#include "mibtable.h"

#include <cstdio>

int vqxHoFileSysTable_handler(netsnmp_mib_handler *handler, netsnmp_handler_registration *reginfo,
                              netsnmp_agent_request_info *reqinfo, netsnmp_request_info *requests);
int handle_vqxHostOsMem(netsnmp_mib_handler *handler, netsnmp_handler_registration *reginfo,
                        netsnmp_agent_request_info *reqinfo, netsnmp_request_info *requests);
netsnmp_container *netsnmp_filesys_table_container();
netsnmp_cache *netsnmp_filesys_table_cache();
netsnmp_container *netsnmp_filesys_table_container_load(netsnmp_container *container);
void netsnmp_filesys_table_container_free_items(netsnmp_container *container);
void netsnmp_filesys_table_container_free(netsnmp_container *container);

namespace {

const oid vqxHoFileSysTable_oid[] = {1, 3, 6, 1, 4, 1, 232, 11, 2, 4, 1};


// Declared ahead because of a circle: kDesc names these two, kOwned points to kDesc, and their
// bodies reach kOwned through the container functions.
int _cache_load(netsnmp_cache *cache, void *vmagic);
void _cache_free(netsnmp_cache *cache, void *magic);

void _filesys_entry_release(void *entry, void *)
{
    netsnmp_filesys_entry_free(static_cast<netsnmp_fsys_info *>(entry));
}

// UINT64_MAX serves as the mark for no value and is reported as -1. Other values are cut to the 32
// bits of a signed INTEGER.
long as_integer(uint64_t v)
{
    return v == UINT64_MAX ? -1 : static_cast<long>(static_cast<int32_t>(v));
}

kesta::ColumnValue column(const void *row, unsigned column)
{
    const auto *e = static_cast<const netsnmp_fsys_info *>(row);
    // Static, so the text outlives the call whichever way Octets() keeps it. Columns 2 and 9 share
    // it, and the next request for either overwrites it.
    static char text[255];
    switch (column) {
    case 1: return kesta::ColumnValue::Integer(static_cast<long>(e->idx));
    case 2:
    case 9: {
        int n = std::snprintf(text, sizeof text, "%s on %s", e->path, e->device);
        // snprintf returns the length the full text would need, not what it wrote. A text of 300
        // characters is therefore reported as 254, the most that fits before the terminating zero,
        // and an error as an empty string.
        std::size_t len = n < 0 ? 0 : std::min<std::size_t>(static_cast<std::size_t>(n), 254);
        return kesta::ColumnValue::Octets(text, len);
    }
    case 3: return kesta::ColumnValue::Integer(as_integer(e->size));
    case 4: return kesta::ColumnValue::Integer(as_integer(e->used));
    case 5: {
        // Percent in use, taken from avail and not from used: size 1000 with 250 available gives
        // 750 * 100 / 1000 = 75, and fractions are dropped. The test first rules out a division by
        // zero and an unsigned subtraction below zero. It also covers an avail of UINT64_MAX,
        // which is above a known size.
        if (e->size == 0 || e->size == UINT64_MAX || e->avail > e->size)
            return kesta::ColumnValue::Integer(0);
        return kesta::ColumnValue::Integer(static_cast<long>((e->size - e->avail) * 100 / e->size));
    }
    case 6: return kesta::ColumnValue::Integer(as_integer(e->inums_total));
    case 7:
        // The mark is tested before the subtraction, which would otherwise turn it into an
        // ordinary number. With 1000 in total and 400 available the result is 600.
        return kesta::ColumnValue::Integer(
            e->inums_total == UINT64_MAX ? -1 : as_integer(e->inums_total - e->inums_avail));
    case 8: return kesta::ColumnValue::Integer(2);
    default: return {};
    }
}

// max_column has to agree with the highest case in column(), and the initialisers must stay in the
// order in which the members are declared.
const kesta::TableDesc kDesc = {
    .name = "vqxHoFileSysTable",
    .table_oid = vqxHoFileSysTable_oid,
    .table_oid_len = OID_LENGTH(vqxHoFileSysTable_oid),
    .index_count = 1,
    .max_column = 9,
    .cache_timeout = 120,
    .cache_flags = kesta::kCacheReload,
    .loader = netsnmp_arch_filesys_table_container_load,
    .handler = vqxHoFileSysTable_handler,
    .column = column,
    .free_row = _filesys_entry_release,
    .cache_load = _cache_load,
    .cache_free = _cache_free,
    .container_type = "filesys_table:table_container",
    .container_name = "filesys_table container",
    .extra_modes = HANDLER_CAN_NOT_CREATE,
};

kesta::OwnedTable kOwned = {&kDesc, "no container specified/found for filesys table\n",
                             "invalid container for netsnmp_hostFs_table_container_free_items\n",
                             "invalid container for netsnmp_filesys_container_free\n"};

// Ignores the cache it is handed and fills the table's own container. It returns 0 whatever the
// load produced.
int _cache_load(netsnmp_cache *, void *)
{
    netsnmp_filesys_table_container_load(netsnmp_filesys_table_container());
    return 0;
}

// Frees the rows and not the container, because _cache_load() asks for the same one at the next
// load.
void _cache_free(netsnmp_cache *, void *)
{
    netsnmp_filesys_table_container_free_items(netsnmp_filesys_table_container());
}

const oid vqxHostOsMem_oid[] = {1, 3, 6, 1, 4, 1, 232, 11, 2, 13};

bool mem_value(const void *, oid object, long &out)
{
    // Pointers and not values, so that the read below sees what update_mem_info() has just stored.
    int *values[] = {&TotalPhysMemSz, &FreePhysMemSz, &TotalPagingMemSz, &FreePagingMemSz};
    // Checked before the refresh, so a bad object number costs no update and cannot index outside
    // the array: object 1 is entry 0, object 4 is entry 3.
    if (object < 1 || object > 4)
        return false;
    update_mem_info();
    out = *values[object - 1];
    return true;
}

// The bounds 1 and 4 repeat the range mem_value() accepts and must change with it.
const kesta::ScalarGroupDesc kMem = {
    "vqxHostOsMem", vqxHostOsMem_oid, OID_LENGTH(vqxHostOsMem_oid), 1, 4,
    "unknown mode (%d) in handle_memory\n", "unknown object (%lu) in handle_memory\n",
    mem_value};

}  // namespace

netsnmp_container *netsnmp_filesys_table_container()
{
    return kesta::owned_table_container(kOwned);
}

netsnmp_cache *netsnmp_filesys_table_cache()
{
    return kesta::owned_table_cache(kOwned);
}

netsnmp_container *netsnmp_filesys_table_container_load(netsnmp_container *container)
{
    return kesta::owned_table_container_load(kOwned, container);
}

void netsnmp_filesys_table_container_free_items(netsnmp_container *container)
{
    kesta::owned_table_free_items(kOwned, container);
}

void netsnmp_filesys_table_container_free(netsnmp_container *container)
{
    kesta::owned_table_free(kOwned, container);
}

void initialize_table_vqxHoFileSysTable()
{
    kesta::register_owned_table(kOwned);
}

void init_vqxHoFileSysTable()
{
    initialize_table_vqxHoFileSysTable();
}

// Adds nothing of its own to the shared handler; kDesc names it as the table's entry point.
int vqxHoFileSysTable_handler(netsnmp_mib_handler *handler, netsnmp_handler_registration *reginfo,
                              netsnmp_agent_request_info *reqinfo, netsnmp_request_info *requests)
{
    return kesta::table_handler(handler, reginfo, reqinfo, requests);
}

void init_vqxHostOsMem()
{
    kesta::register_scalar_group(kMem, handle_vqxHostOsMem);
}

int handle_vqxHostOsMem(netsnmp_mib_handler *handler, netsnmp_handler_registration *reginfo,
                        netsnmp_agent_request_info *reqinfo, netsnmp_request_info *requests)
{
    return kesta::scalar_group_handler(handler, reginfo, reqinfo, requests);
}
