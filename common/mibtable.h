// The one way every SNMP table, scalar group and enterprise trap of the
// agents is made.
//
// A table module keeps its fixed functions (initialize_table_<T>,
// _cache_load, _cache_free, <T>_handler, <T>_createEntry ...) and makes
// each of them a one-line forward to the shared code below, with one
// TableDesc that holds everything that differs between tables:
//
//   namespace {
//   int _cache_load(netsnmp_cache *cache, void *vmagic);
//   void _cache_free(netsnmp_cache *cache, void *magic);
//   kesta::ColumnValue column(const void *row, unsigned column);
//   const oid kOid[] = {1, 3, 6, 1, 4, 1, 232, 18, 2, 1};
//   const kesta::TableDesc kDesc = {
//       .name = "vqxNicIfLogMapTable", .table_oid = kOid, .table_oid_len = 10,
//       .index_count = 1, .max_column = 12, .cache_timeout = 60,
//       .cache_flags = kesta::kCacheKeepRows,
//       .loader = netsnmp_arch_nic_container_load,
//       .handler = vqxNicIfLogMapTable_handler, .column = column,
//       .free_row = vqxNicIfLogMapTable_freeEntry_cb,
//       .cache_load = _cache_load, .cache_free = _cache_free};
//   int _cache_load(netsnmp_cache *c, void *m) { return kesta::table_cache_load(kDesc, c, m); }
//   void _cache_free(netsnmp_cache *c, void *m) { kesta::table_cache_free(kDesc, c, m); }
//   }
//   void initialize_table_vqxNicIfLogMapTable() { kesta::register_table(kDesc); }
//   int vqxNicIfLogMapTable_handler(netsnmp_mib_handler *h, netsnmp_handler_registration *r,
//                                   netsnmp_agent_request_info *i, netsnmp_request_info *q)
//   { return kesta::table_handler(h, r, i, q); }
//
// The column function is the GET handler's switch: it reads fields of the
// row it is handed and returns the value, or ColumnValue{} for a column the
// table does not serve (the request then fails with noSuchObject). It never
// does I/O.
//
// Log texts are the tables' own: every message carries the table's name.
#pragma once

#include "kesta_snmp.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <initializer_list>
#include <string_view>
#include <vector>

namespace kesta {

// --- cache flag sets ---------------------------------------------------------

// Rows are rebuilt from the source at each reload; an expired cache is also
// freed after a request.
inline constexpr int kCacheReload = NETSNMP_CACHE_DONT_INVALIDATE_ON_SET;
// Loaded at registration; rows stay after the timeout but are freed before
// each reload.
inline constexpr int kCachePreloadReload = kCacheReload | NETSNMP_CACHE_DONT_FREE_EXPIRED |
                                           NETSNMP_CACHE_DONT_AUTO_RELEASE | NETSNMP_CACHE_PRELOAD;
// Loaded at registration; rows are never freed by the cache: each reload
// updates them in place and adds new ones, so a row keeps its previous
// status across reloads (the loaders' trap comparison needs that).
inline constexpr int kCacheKeepRows = kCachePreloadReload | NETSNMP_CACHE_DONT_FREE_BEFORE_LOAD;
static_assert(kCacheReload == 1);
static_assert(kCachePreloadReload == 29);
static_assert(kCacheKeepRows == 31);

// --- column values -------------------------------------------------------------

struct ColumnValue {
    enum Kind : std::uint8_t { none, integer, octets, object_id, ip_address };
    Kind kind = none;
    u_char type = 0;
    long number = 0;  // integer kinds; an IpAddress in network byte order
    const void *data = nullptr;
    std::size_t len = 0;  // octets: bytes; object_id: sub-identifiers

    // INTEGER (2), Counter32 (65), Gauge32 (66), TimeTicks (67).
    static ColumnValue Integer(long v, u_char type = ASN_INTEGER)
    {
        return {integer, type, v, nullptr, 0};
    }
    static ColumnValue Octets(const void *p, std::size_t n)
    {
        return {octets, ASN_OCTET_STR, 0, p, n};
    }
    static ColumnValue Oid(const oid *p, std::size_t n)
    {
        return {object_id, ASN_OBJECT_ID, 0, p, n};
    }
    static ColumnValue IpAddress(std::uint32_t network_order)
    {
        return {ip_address, ASN_IPADDRESS, static_cast<long>(network_order), nullptr, 0};
    }
};

// Copies `text` into a row's fixed OCTET STRING buffer, cut to the buffer,
// and sets its length member in the same step. A terminator follows when
// there is room, so the buffer also reads as a C string.
template <std::size_t N, class Len>
void set_octets(char (&buf)[N], Len &len, std::string_view text)
{
    std::size_t n = std::min(text.size(), N);
    if (n != 0)
        std::memcpy(buf, text.data(), n);
    if (n < N)
        buf[n] = '\0';
    len = static_cast<Len>(n);
}
// The same for a buffer that has no length member: cut to N - 1, always
// terminated.
template <std::size_t N>
void set_text(char (&buf)[N], std::string_view text)
{
    std::size_t n = std::min(text.size(), N - 1);
    if (n != 0)
        std::memcpy(buf, text.data(), n);
    buf[n] = '\0';
}

// An OCTET STRING column from a row's fixed buffer and its length member,
// never past the buffer.
template <std::size_t N, class Len>
ColumnValue octets_column(const char (&buf)[N], Len len)
{
    return ColumnValue::Octets(buf, std::min<std::size_t>(static_cast<std::size_t>(len), N));
}

// An OCTET STRING column from a zero-terminated text buffer: its text
// length, never past the buffer.
template <std::size_t N>
ColumnValue text_column(const char (&buf)[N])
{
    return ColumnValue::Octets(buf, strnlen(buf, N));
}

// --- rows ------------------------------------------------------------------------

// A zero-filled row whose oid_index points at its own index members
// (`first` and the members that follow it in the row).
template <class Entry>
Entry *alloc_row()
{
    return static_cast<Entry *>(std::calloc(1, sizeof(Entry)));
}
inline void set_row_index(netsnmp_index &ix, oid *first, std::size_t count)
{
    ix.len = count;
    ix.oids = first;
}
// The row with these index values, or null.
void *find_row(netsnmp_container *container, std::initializer_list<oid> index);
// Every row of the container, in index order (a loader that removes the
// rows of items gone collects them first).
std::vector<void *> table_rows(netsnmp_container *container);

// --- tables --------------------------------------------------------------------

struct TableDesc {
    const char *name;  // registration name and the name in every message
    const oid *table_oid;
    std::size_t table_oid_len;
    unsigned index_count;  // INTEGER indexes
    unsigned max_column;   // columns 1 .. max_column
    int cache_timeout;     // seconds
    int cache_flags;       // kCacheReload, kCachePreloadReload or kCacheKeepRows
    int (*loader)(netsnmp_container *container);
    Netsnmp_Node_Handler *handler;  // the table's <T>_handler
    ColumnValue (*column)(const void *row, unsigned column);
    netsnmp_container_obj_func *free_row;  // the table's <T>_freeEntry_cb
    NetsnmpCacheLoad *cache_load;          // the table's _cache_load
    NetsnmpCacheFree *cache_free;          // the table's _cache_free
    // Defaults: "<name>:table_container" and "<name> container".
    const char *container_type = nullptr;
    const char *container_name = nullptr;
    int extra_modes = 0;  // e.g. HANDLER_CAN_NOT_CREATE
    // Call the loader once more after registration (the NIC tables do).
    bool load_after_register = false;
};

// Registers the table: handler registration, container, index and column
// range, container-table handler, cache and cache handler, registration.
// `container` and `cache` are used when the module keeps its own (created
// with make_table_container / make_table_cache); they stay the module's on
// failure. Returns 0, or -1 after logging the failed step.
int register_table(const TableDesc &d, netsnmp_container *container = nullptr,
                   netsnmp_cache *cache = nullptr);
// The pieces for modules that keep their container and cache themselves.
netsnmp_container *make_table_container(const TableDesc &d);
netsnmp_cache *make_table_cache(const TableDesc &d, netsnmp_container *container);

// A table whose module keeps its container and cache itself, each created
// on first use (the host's file-system, running-software and
// software-version tables). The module's fixed functions forward here;
// the messages are the table's own.
struct OwnedTable {
    const TableDesc *desc;
    const char *no_container_msg;  // the load found no container
    const char *free_items_msg;    // free_items was handed none
    const char *free_msg = nullptr;  // free was handed none (silent when null)
    netsnmp_container *container = nullptr;
    netsnmp_cache *cache = nullptr;
};
netsnmp_container *owned_table_container(OwnedTable &t);
netsnmp_cache *owned_table_cache(OwnedTable &t);
// Runs the loader over `container`, or over the module's own; a failed
// load of the module's own empties it and returns null (the container
// itself stays: the table's cache and registration use it).
netsnmp_container *owned_table_container_load(OwnedTable &t, netsnmp_container *container);
void owned_table_free_items(const OwnedTable &t, netsnmp_container *container);
void owned_table_free(const OwnedTable &t, netsnmp_container *container);
// Registers the table over the module's container and cache.
int register_owned_table(OwnedTable &t);

// Bodies of the table's _cache_load and _cache_free.
int table_cache_load(const TableDesc &d, netsnmp_cache *cache, void *vmagic);
void table_cache_free(const TableDesc &d, netsnmp_cache *cache, void *magic);
// Body of the table's <T>_handler (the descriptor travels with the
// registration's handler).
int table_handler(netsnmp_mib_handler *handler, netsnmp_handler_registration *reginfo,
                  netsnmp_agent_request_info *reqinfo, netsnmp_request_info *requests);

// The status check that the agent loop calls for a module: when its period
// has come, sets the next check, raises the module's force flag (when given)
// and runs the loader over the table's cached container, whose comparison
// of old and new status sends the traps. Returns 0.
int check_table_status(std::time_t &next_check, int period, const oid *table_oid,
                       std::size_t table_oid_len, int (*loader)(netsnmp_container *),
                       int *force_flag = nullptr);

// The fixed functions whose bodies are the same for every table T whose
// rows come from alloc_row and whose descriptor is kDesc in the including
// file: T_handler, T_removeEntry, T_freeEntry, T_freeEntry_cb,
// initialize_table_T and init_T. (T_createEntry stays the table's own: it
// knows the index members.) KESTA_TABLE_FIXED_FUNCTIONS leaves out init_T,
// for a module whose init does more than register the table.
#define KESTA_TABLE_FUNCTIONS(T)                                                               \
    KESTA_TABLE_FIXED_FUNCTIONS(T)                                                             \
    void init_##T(void) { initialize_table_##T(); }
#define KESTA_TABLE_FIXED_FUNCTIONS(T)                                                         \
    int T##_handler(netsnmp_mib_handler *handler, netsnmp_handler_registration *reginfo,       \
                    netsnmp_agent_request_info *reqinfo, netsnmp_request_info *requests)       \
    {                                                                                          \
        return kesta::table_handler(handler, reginfo, reqinfo, requests);                      \
    }                                                                                          \
    void T##_freeEntry(T##_entry *entry) { std::free(entry); }                                 \
    void T##_freeEntry_cb(T##_entry *entry, void *) { T##_freeEntry(entry); }                 \
    void T##_removeEntry(netsnmp_container *container, T##_entry *entry)                       \
    {                                                                                          \
        if (entry == nullptr)                                                                  \
            return;                                                                            \
        if (container)                                                                         \
            CONTAINER_REMOVE(container, entry);                                                \
        T##_freeEntry(entry);                                                                  \
    }                                                                                          \
    void initialize_table_##T(void)                                                            \
    {                                                                                          \
        DEBUGMSGTL((#T ":init", "registering\n"));                                             \
        kesta::register_table(kDesc);                                                          \
    }

// The table's file-local _cache_load and _cache_free, forwarding to the
// shared bodies with kDesc (used inside the file's unnamed namespace).
#define KESTA_TABLE_CACHE_FUNCTIONS()                                                          \
    int _cache_load(netsnmp_cache *cache, void *vmagic)                                        \
    {                                                                                          \
        return kesta::table_cache_load(kDesc, cache, vmagic);                                  \
    }                                                                                          \
    void _cache_free(netsnmp_cache *cache, void *magic) { kesta::table_cache_free(kDesc, cache, magic); }

// --- scalar groups -------------------------------------------------------------

struct ScalarGroupDesc {
    const char *name;
    const oid *root;
    std::size_t root_len;
    oid first, last;
    const char *unknown_mode_fmt;    // with the mode (%d)
    const char *unknown_object_fmt;  // with the object number (%lu)
    // The value of one object; false for an object the group does not know.
    bool (*value)(const void *context, oid object, long &out);
    const void *context = nullptr;
};

// netsnmp_create_handler_registration + netsnmp_register_scalar_group, read
// only. `handler` is the group's fixed handler, a forward to
// scalar_group_handler. Returns 0 or -1.
int register_scalar_group(const ScalarGroupDesc &d, Netsnmp_Node_Handler *handler);
int scalar_group_handler(netsnmp_mib_handler *handler, netsnmp_handler_registration *reginfo,
                         netsnmp_agent_request_info *reqinfo, netsnmp_request_info *requests);

// The revision group of a MIB (1.3.6.1.4.1.232.<mib>.1): .1 major, .2 minor,
// .3 the MIB condition, which is the module's health byte.
struct RevisionGroup {
    long major;
    long minor;
    std::size_t health_index;  // into vqxHostMibHealthStatusArray
};
bool revision_group_value(const void *revision_group, oid object, long &out);

// --- traps ---------------------------------------------------------------------

// vqxHoTrapFlags as it travels: byte 0 holds agent_type (bit 0, 0),
// client_ipaddr_type (bit 1, 0), trap_condition (bits 2-4) and reserved0
// (bits 5-7); bytes 1-3 are reserved. Sent as one INTEGER.
struct vqxHoTrapFlags_st {
    std::uint8_t flags0;
    std::uint8_t reserved[3];
};
static_assert(sizeof(vqxHoTrapFlags_st) == 4);
inline constexpr std::int32_t trap_flags_value(int condition)
{
    return (condition & 7) << 2;
}
static_assert(trap_flags_value(2) == 8 && trap_flags_value(3) == 12 && trap_flags_value(4) == 16);

inline constexpr oid kSysNameOid[] = {1, 3, 6, 1, 2, 1, 1, 5, 0};
inline constexpr oid kTrapFlagsOid[] = {1, 3, 6, 1, 4, 1, 232, 11, 2, 11, 1, 0};
inline constexpr oid kEnterpriseOid[] = {1, 3, 6, 1, 4, 1, 232};

// An enterprise trap in the common shape: sysName.0, vqxHoTrapFlags.0, then
// the row's columns in the order they are added.
class EnterpriseTrap {
public:
    explicit EnterpriseTrap(int condition);
    ~EnterpriseTrap();
    EnterpriseTrap(const EnterpriseTrap &) = delete;
    EnterpriseTrap &operator=(const EnterpriseTrap &) = delete;

    // A column of the affected row: `column_oid` is the column's OID, the
    // row's index values are appended.
    void add(const oid *column_oid, std::size_t len, std::initializer_list<oid> index,
             const ColumnValue &v);
    // The same by the table's OID and the column number (the column's OID
    // is the table's followed by 1, the entry, and the column).
    void add_column(const oid *table_oid, std::size_t table_oid_len, oid column,
                    std::initializer_list<oid> index, const ColumnValue &v);
    // netsnmp_send_traps(6, trap_number, 1.3.6.1.4.1.232, ...); the list
    // stays ours and is freed with the object.
    int send(int trap_number);
    const netsnmp_variable_list *varbinds() const { return vars_; }

private:
    netsnmp_variable_list *vars_ = nullptr;
};

}  // namespace kesta
