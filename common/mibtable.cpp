/*
 * Turns descriptors into registered net-snmp tables and scalar groups, answers their requests and
 * builds enterprise traps. A table request passes the cache handler, which may reload the rows
 * through table_cache_load, then the container-table handler, which picks the row, and ends in
 * table_handler, which asks the descriptor's column function for the value. The cache's magic
 * pointer ties these together: loading, freeing and check_table_status reach the container through
 * it. Registrations keep descriptors by address, so a descriptor must outlive its registration.
 */
#include "mibtable.h"

#include "kesta_clock.h"
#include "kesta_globals.h"
#include "mib_status.h"

#include <string>
#include <vector>

namespace kesta {
namespace {

// net-snmp tries the colon-separated types in turn: a container type registered under the table's
// own name wins, else the general table_container is used.
std::string container_type(const TableDesc &d)
{
    return d.container_type ? d.container_type : std::string(d.name) + ":table_container";
}

std::string container_name(const TableDesc &d)
{
    return d.container_name ? d.container_name : std::string(d.name) + " container";
}

// What a half-built registration owns until net-snmp takes it. Whatever is
// still held when the object goes is freed; each hand-over below says who
// frees from then on.
struct Unwind {
    // Supplies free_row for emptying the container on the way out.
    const TableDesc *desc = nullptr;
    netsnmp_handler_registration *reg = nullptr;
    netsnmp_table_registration_info *info = nullptr;
    netsnmp_container *container = nullptr;  // only when we created it
    netsnmp_cache *cache = nullptr;          // only when we created it
    netsnmp_mib_handler *handler = nullptr;  // not yet injected

    Unwind() = default;
    Unwind(const Unwind &) = delete;
    Unwind &operator=(const Unwind &) = delete;
    ~Unwind()
    {
        if (handler)
            netsnmp_handler_free(handler);
        // net-snmp lists every cache it creates, and netsnmp_cache_free
        // refuses a listed one: left there, the refused table's cache (its
        // magic the container freed below) would be what a later lookup by
        // the table OID finds.
        if (cache) {
            netsnmp_cache_remove(cache);
            netsnmp_cache_free(cache);
        }
        if (info)
            netsnmp_table_registration_info_free(info);
        if (container) {
            // A preloaded cache has filled it already.
            if (desc && desc->free_row)
                CONTAINER_CLEAR(container, desc->free_row, nullptr);
            // Frees the container itself but not its rows, which is why they are cleared first.
            CONTAINER_FREE(container);
        }
        if (reg)
            netsnmp_handler_registration_free(reg);
    }
    // Leaves handler alone: register_table has already set it to null after the second injection.
    void release() { reg = nullptr, info = nullptr, container = nullptr, cache = nullptr; }
};

// Returns -1 so that a failing step can log and leave in one statement; the caller's Unwind then
// frees what it still holds.
int fail(const char *what, const TableDesc &d)
{
    snmp_log(LOG_ERR, "%s for %s\n", what, d.name);
    return -1;
}

}  // namespace

// Builds a temporary key on the stack, used for this search only. More than 8 index values would
// overrun buf, so such a call finds nothing, as does an empty index or a null container.
void *find_row(netsnmp_container *container, std::initializer_list<oid> index)
{
    if (container == nullptr || index.size() == 0 || index.size() > 8)
        return nullptr;
    oid buf[8];
    std::copy(index.begin(), index.end(), buf);
    netsnmp_index key;
    key.len = index.size();
    key.oids = buf;
    return CONTAINER_FIND(container, &key);
}

// Collects the row pointers, not copies of the rows. The iterator is released before returning, so
// a caller can remove rows while walking the result without disturbing an iteration in progress. A
// null container or iterator gives an empty list.
std::vector<void *> table_rows(netsnmp_container *container)
{
    std::vector<void *> out;
    if (container == nullptr)
        return out;
    netsnmp_iterator *it = CONTAINER_ITERATOR(container);
    if (it == nullptr)
        return out;
    for (void *row = ITERATOR_FIRST(it); row != nullptr; row = ITERATOR_NEXT(it))
        out.push_back(row);
    ITERATOR_RELEASE(it);
    return out;
}

netsnmp_container *make_table_container(const TableDesc &d)
{
    netsnmp_container *c = netsnmp_container_find(container_type(d).c_str());
    if (c == nullptr)
        return nullptr;
    std::string name = container_name(d);
    // The container keeps this pointer, so it needs a heap copy: name ends with this function.
    c->container_name = strdup(name.c_str());
    return c;
}

netsnmp_cache *make_table_cache(const TableDesc &d, netsnmp_container *container)
{
    netsnmp_cache *cache = netsnmp_cache_create(d.cache_timeout, d.cache_load, d.cache_free,
                                                d.table_oid, d.table_oid_len);
    if (cache == nullptr)
        return nullptr;
    cache->flags = d.cache_flags;
    // The cache only refers to the container. With a null magic, table_cache_load and
    // table_cache_free log an error and touch no rows.
    cache->magic = container;
    return cache;
}

// Builds the handler chain from the inside out while u holds each piece that has no other owner
// yet. A container or cache handed in is never stored in u, so an early return frees only what was
// created here.
int register_table(const TableDesc &d, netsnmp_container *container, netsnmp_cache *cache)
{
    Unwind u;
    u.desc = &d;
    u.reg = netsnmp_create_handler_registration(d.name, d.handler, d.table_oid, d.table_oid_len,
                                                HANDLER_CAN_RONLY | d.extra_modes);
    if (u.reg == nullptr)
        return fail("error creating handler registration", d);
    // The column switch finds the descriptor through its own handler.
    u.reg->handler->myvoid = const_cast<TableDesc *>(&d);

    if (container == nullptr) {
        container = u.container = make_table_container(d);
        if (container == nullptr)
            return fail("error creating container", d);
    }

    u.info = SNMP_MALLOC_TYPEDEF(netsnmp_table_registration_info);
    if (u.info == nullptr)
        return fail("error allocating table registration", d);
    for (unsigned i = 0; i < d.index_count; ++i)
        netsnmp_table_helper_add_index(u.info, ASN_INTEGER);
    u.info->min_column = 1;
    u.info->max_column = d.max_column;

    u.handler = netsnmp_container_table_handler_get(u.info, container,
                                                    TABLE_CONTAINER_KEY_NETSNMP_INDEX);
    // Injected before the cache handler and therefore called after it, so the row lookup sees rows
    // that are already reloaded. If the injection fails, u still holds the handler and frees it.
    if (u.handler == nullptr || netsnmp_inject_handler(u.reg, u.handler) != SNMPERR_SUCCESS)
        return fail("error injecting container_table handler", d);
    u.handler = nullptr;  // injected: freed with the registration

    if (cache == nullptr) {
        cache = u.cache = make_table_cache(d, container);
        if (cache == nullptr)
            return fail("error creating cache", d);
    }
    u.handler = netsnmp_cache_handler_get(cache);
    if (u.handler == nullptr)
        return fail("error creating cache handler", d);
    if (netsnmp_inject_handler(u.reg, u.handler) != SNMPERR_SUCCESS)
        return fail("error injecting cache handler", d);
    u.handler = nullptr;

    // netsnmp_register_table frees the registration itself when it fails;
    // the table info, container and cache stay ours to free.
    netsnmp_handler_registration *reg = u.reg;
    u.reg = nullptr;
    if (netsnmp_register_table(reg, u.info) != MIB_REGISTERED_OK)
        return fail("error registering table handler", d);
    u.release();  // from here on the registration owns them for good

    // The loader's result is not used: the table is registered by now, and the call returns 0
    // either way.
    if (d.load_after_register && d.loader)
        d.loader(container);
    return 0;
}

// Creates the container on the first call and returns the same one afterwards. A failed creation
// leaves the pointer null, so the next call tries again.
netsnmp_container *owned_table_container(OwnedTable &t)
{
    if (t.container == nullptr)
        t.container = make_table_container(*t.desc);
    return t.container;
}

netsnmp_cache *owned_table_cache(OwnedTable &t)
{
    // Asking for the cache creates the container as well when there is none yet, since the cache
    // needs it as its magic.
    if (t.cache == nullptr)
        t.cache = make_table_cache(*t.desc, owned_table_container(t));
    return t.cache;
}

netsnmp_container *owned_table_container_load(OwnedTable &t, netsnmp_container *container)
{
    // A container handed in belongs to the caller, so it comes back with whatever the loader made
    // of it. The clean-up after a failed load applies to the module's own container only.
    if (container != nullptr) {
        t.desc->loader(container);
        return container;
    }
    container = owned_table_container(t);
    if (container == nullptr) {
        snmp_log(LOG_ERR, "%s", t.no_container_msg);
        return nullptr;
    }
    if (t.desc->loader(container) != 0) {
        // The module's container stays: its cache and its registration
        // hold it for as long as the agent runs. What the failed load
        // left goes.
        owned_table_free_items(t, container);
        return nullptr;
    }
    return container;
}

void owned_table_free_items(const OwnedTable &t, netsnmp_container *container)
{
    if (container == nullptr) {
        snmp_log(LOG_ERR, "%s", t.free_items_msg);
        return;
    }
    CONTAINER_CLEAR(container, t.desc->free_row, nullptr);
}

void owned_table_free(const OwnedTable &t, netsnmp_container *container)
{
    // Tested here as well as in owned_table_free_items, so that a null container logs free_msg, or
    // nothing when there is none, instead of free_items_msg.
    if (container == nullptr) {
        if (t.free_msg)
            snmp_log(LOG_ERR, "%s", t.free_msg);
        return;
    }
    owned_table_free_items(t, container);
    CONTAINER_FREE(container);
}

int register_owned_table(OwnedTable &t)
{
    netsnmp_container *c = owned_table_container(t);
    netsnmp_cache *cache = owned_table_cache(t);
    // Past this test both pointers are set, so register_table creates neither, and a failed
    // registration leaves both with the module.
    if (c == nullptr || cache == nullptr)
        return fail("error creating container", *t.desc);
    return register_table(*t.desc, c, cache);
}

int table_cache_load(const TableDesc &d, netsnmp_cache *cache, void *)
{
    if (cache == nullptr || cache->magic == nullptr) {
        snmp_log(LOG_ERR, "invalid cache for %s_cache_load\n", d.name);
        return -1;
    }
    // Only reports a load of a cache that is still valid and not expired; the load goes ahead all
    // the same.
    if (!((0 == cache->valid) || (1 == cache->expired)))
        snmp_log(LOG_ERR, "netsnmp_assert %s failed %s:%d %s()\n",
                 "(0 == cache->valid) || (1 == cache->expired)", __FILE__, __LINE__,
                 "_cache_load");
    // A failed load leaves the rows as they are; the cache counts it as done
    // until its next timeout.
    d.loader(static_cast<netsnmp_container *>(cache->magic));
    return 0;
}

void table_cache_free(const TableDesc &d, netsnmp_cache *cache, void *)
{
    if (cache == nullptr || cache->magic == nullptr) {
        snmp_log(LOG_ERR, "invalid cache in %s_cache_free\n", d.name);
        return;
    }
    // Empties the container but keeps it, because the cache and the container-table handler go on
    // using the same pointer.
    CONTAINER_CLEAR(static_cast<netsnmp_container *>(cache->magic), d.free_row, nullptr);
}

int table_handler(netsnmp_mib_handler *handler, netsnmp_handler_registration *,
                  netsnmp_agent_request_info *reqinfo, netsnmp_request_info *requests)
{
    // A GETNEXT arrives here as a GET: the container-table handler has already moved the request
    // to the next row and switched the mode.
    if (reqinfo->mode != MODE_GET)
        return SNMP_ERR_NOERROR;
    const auto *d = static_cast<const TableDesc *>(handler->myvoid);
    for (netsnmp_request_info *req = requests; req; req = req->next) {
        if (req->processed)
            continue;
        void *row = netsnmp_container_table_extract_context(req);
        netsnmp_table_request_info *ti = netsnmp_extract_table_info(req);
        if (d == nullptr || row == nullptr || ti == nullptr) {
            snmp_log(LOG_ERR, "could not extract table entry or info for %s\n",
                     d ? d->name : "table");
            // An unusable request gets a NULL value and the loop goes on, so the other requests in
            // the same batch are still answered.
            snmp_set_var_typed_value(req->requestvb, ASN_NULL, nullptr, 0);
            continue;
        }
        // The value may point into the row. net-snmp copies the bytes into the request, so the row
        // is not referred to once the request is filled.
        ColumnValue v = d->column(row, ti->colnum);
        switch (v.kind) {
        case ColumnValue::integer:
            snmp_set_var_typed_integer(req->requestvb, v.type, v.number);
            break;
        case ColumnValue::octets:
            snmp_set_var_typed_value(req->requestvb, ASN_OCTET_STR,
                                     static_cast<const u_char *>(v.data), v.len);
            break;
        case ColumnValue::object_id:
            // v.len counts sub-identifiers while net-snmp wants bytes: 10 sub-identifiers of 8
            // bytes each make 80.
            snmp_set_var_typed_value(req->requestvb, ASN_OBJECT_ID,
                                     static_cast<const u_char *>(v.data), v.len * sizeof(oid));
            break;
        case ColumnValue::ip_address: {
            // Narrowed to four bytes before its address is taken. A long can be eight bytes, and
            // on a big-endian host its first four would be the empty upper half.
            std::uint32_t a = static_cast<std::uint32_t>(v.number);
            snmp_set_var_typed_value(req->requestvb, ASN_IPADDRESS,
                                     reinterpret_cast<const u_char *>(&a), 4);
            break;
        }
        case ColumnValue::none:
            netsnmp_set_request_error(reqinfo, req, SNMP_NOSUCHOBJECT);
            break;
        }
    }
    return SNMP_ERR_NOERROR;
}

int check_table_status(std::time_t &next_check, int period, const oid *table_oid,
                       std::size_t table_oid_len, int (*loader)(netsnmp_container *),
                       int *force_flag)
{
    std::time_t now = clock_now();
    if (now < next_check)
        return 0;
    // Counted from now, not from the time that was due, so missed periods are not made up: due at
    // 100 with period 60 and called at 130, the next check is at 190.
    next_check = now + period;
    // Raised before the loader runs, so the loader can see it, and raised even when no cache is
    // found for the table.
    if (force_flag)
        *force_flag = 1;
    netsnmp_cache *cache = netsnmp_cache_find_by_oid(table_oid, table_oid_len);
    // Calls the loader directly on the container, so neither the cache's timeout nor its free step
    // plays a part: existing rows are still there for the loader to compare with.
    if (cache && cache->magic && loader)
        loader(static_cast<netsnmp_container *>(cache->magic));
    return 0;
}

int register_scalar_group(const ScalarGroupDesc &d, Netsnmp_Node_Handler *handler)
{
    netsnmp_handler_registration *reg = netsnmp_create_handler_registration(
        d.name, handler, d.root, d.root_len, HANDLER_CAN_RONLY);
    if (reg == nullptr) {
        snmp_log(LOG_ERR, "error creating handler registration for %s\n", d.name);
        return -1;
    }
    // Set while the module's handler is still the only one in the chain, since registering the
    // group puts helper handlers in front of it.
    reg->handler->myvoid = const_cast<ScalarGroupDesc *>(&d);
    // netsnmp_register_scalar_group frees the registration when it fails.
    if (netsnmp_register_scalar_group(reg, d.first, d.last) != MIB_REGISTERED_OK) {
        snmp_log(LOG_ERR, "error registering scalar group %s\n", d.name);
        return -1;
    }
    return 0;
}

int scalar_group_handler(netsnmp_mib_handler *handler, netsnmp_handler_registration *reginfo,
                         netsnmp_agent_request_info *reqinfo, netsnmp_request_info *requests)
{
    const auto *d = static_cast<const ScalarGroupDesc *>(handler->myvoid);
    if (d == nullptr)
        return SNMP_ERR_GENERR;
    // Any mode but GET fails the whole call, unlike an unknown object below, which fails only its
    // own request.
    if (reqinfo->mode != MODE_GET) {
        snmp_log(LOG_ERR, d->unknown_mode_fmt, reqinfo->mode);
        return SNMP_ERR_GENERR;
    }
    for (netsnmp_request_info *req = requests; req; req = req->next) {
        if (req->processed)
            continue;
        // The scalar and instance helpers have put the object number and
        // the instance 0 behind the group's root.
        netsnmp_variable_list *var = req->requestvb;
        oid object = 0;
        // rootoid_len counts the two added numbers, so subtracting 2 gives the position just
        // behind the group's root. For the name 1.3.6.1.4.1.232.11.1.3.0 rootoid_len is 11, and
        // name[9] is object 3. The length tests keep the index inside the name; otherwise object
        // stays 0, which revision_group_value rejects.
        if (reginfo->rootoid_len >= 2 && var->name_length > reginfo->rootoid_len - 2)
            object = var->name[reginfo->rootoid_len - 2];
        long value = 0;
        if (d->value(d->context, object, value)) {
            // Copied to 32 bits because four bytes are handed over, while a long may have eight.
            std::int32_t v32 = static_cast<std::int32_t>(value);
            snmp_set_var_typed_value(var, ASN_INTEGER, reinterpret_cast<const u_char *>(&v32), 4);
        } else {
            snmp_log(LOG_ERR, d->unknown_object_fmt, static_cast<unsigned long>(object));
            netsnmp_set_request_error(reqinfo, req, SNMP_NOSUCHOBJECT);
        }
    }
    return SNMP_ERR_NOERROR;
}

// The context must point to a RevisionGroup, as it is cast without a check. On an unknown object
// out is left untouched.
bool revision_group_value(const void *context, oid object, long &out)
{
    const auto *g = static_cast<const RevisionGroup *>(context);
    switch (object) {
    case 1:
        out = g->major;
        return true;
    case 2:
        out = g->minor;
        return true;
    case 3:
        // Checked against this daemon's length, not the array's capacity: with a length of 64,
        // index 70 reads as 0 although the storage goes on to 256.
        out = g->health_index < vqx_host_mib_health_bytes
                  ? vqxHostMibHealthStatusArray[g->health_index]
                  : 0;
        return true;
    default:
        return false;
    }
}

// Adds the two leading variables, so columns added later follow them. A failed uname does not stop
// the trap: the node name is then sent empty. The flags carry the condition from bit 2 up, so
// condition 3 is sent as 12.
EnterpriseTrap::EnterpriseTrap(int condition)
{
    kesta_uname_info un;
    std::string node = kesta_uname(un) ? un.nodename : std::string();
    snmp_varlist_add_variable(&vars_, kSysNameOid, OID_LENGTH(kSysNameOid), ASN_OCTET_STR,
                              node.data(), node.size());
    std::int32_t flags = trap_flags_value(condition);
    snmp_varlist_add_variable(&vars_, kTrapFlagsOid, OID_LENGTH(kTrapFlagsOid), ASN_INTEGER,
                              &flags, sizeof flags);
}

EnterpriseTrap::~EnterpriseTrap()
{
    // Frees the whole chain of variables, starting from the first.
    if (vars_)
        snmp_free_varbind(vars_);
}

// Appends one variable to the list, so the order of the calls is the order in the trap. net-snmp
// copies both name and value, which is why local buffers are enough here.
void EnterpriseTrap::add(const oid *column_oid, std::size_t len, std::initializer_list<oid> index,
                         const ColumnValue &v)
{
    std::vector<oid> name(column_oid, column_oid + len);
    name.insert(name.end(), index.begin(), index.end());
    switch (v.kind) {
    case ColumnValue::integer: {
        // Both branches pass four bytes, but the unsigned types need an unsigned copy: 3000000000
        // in a Counter32 stays as it is, while as a signed 32-bit number it would read
        // -1294967296.
        if (v.type == ASN_INTEGER) {
            std::int32_t i = static_cast<std::int32_t>(v.number);
            snmp_varlist_add_variable(&vars_, name.data(), name.size(), v.type, &i, sizeof i);
        } else {
            std::uint32_t u = static_cast<std::uint32_t>(v.number);
            snmp_varlist_add_variable(&vars_, name.data(), name.size(), v.type, &u, sizeof u);
        }
        break;
    }
    case ColumnValue::octets:
        snmp_varlist_add_variable(&vars_, name.data(), name.size(), ASN_OCTET_STR, v.data, v.len);
        break;
    case ColumnValue::object_id:
        snmp_varlist_add_variable(&vars_, name.data(), name.size(), ASN_OBJECT_ID, v.data,
                                  v.len * sizeof(oid));
        break;
    case ColumnValue::ip_address: {
        std::uint32_t a = static_cast<std::uint32_t>(v.number);
        snmp_varlist_add_variable(&vars_, name.data(), name.size(), ASN_IPADDRESS, &a, 4);
        break;
    }
    // A column without a value adds no variable, so the trap goes out without it.
    case ColumnValue::none:
        break;
    }
}

// Builds the column's OID and leaves the index to add: table 1.3.6.1.4.1.232.18.2.1 with column 3
// and index 7 gives 1.3.6.1.4.1.232.18.2.1.1.3.7.
void EnterpriseTrap::add_column(const oid *table_oid, std::size_t table_oid_len, oid column,
                                std::initializer_list<oid> index, const ColumnValue &v)
{
    std::vector<oid> name(table_oid, table_oid + table_oid_len);
    name.push_back(1);
    name.push_back(column);
    add(name.data(), name.size(), index, v);
}

// Generic trap 6 is SNMP's enterpriseSpecific, which makes trap_number count within the enterprise
// OID. The list is unchanged afterwards, so the same object can be sent again.
int EnterpriseTrap::send(int trap_number)
{
    // netsnmp_send_traps copies the list; it stays ours.
    return netsnmp_send_traps(6, trap_number, kEnterpriseOid, OID_LENGTH(kEnterpriseOid), vars_,
                              nullptr, 0);
}

}  // namespace kesta
