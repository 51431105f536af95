// Shared bodies of the NIC tables' fixed row functions (one INTEGER index
// each); every table file instantiates them for its row type.
#pragma once

#include "mibtable.h"

namespace vqxnic_impl {

// Index is a pointer to member given at compile time, so one body can serve row types whose index
// fields have different names. Returns null when the row cannot be allocated. The new row is in no
// container yet; putting it there is the caller's task.
template <class E, oid E::*Index>
E *create_entry(oid index)
{
    E *e = kesta::alloc_row<E>();
    if (e == nullptr)
        return nullptr;
    e->*Index = index;
    // The address given is that of the field inside the row and not of the parameter, so it stays
    // valid for as long as the row does. The 1 is the index length in sub-identifiers.
    kesta::set_row_index(e->oid_index, &(e->*Index), 1);
    return e;
}

// Takes a row out of its container and frees it, so the caller's pointer is dead afterwards. A
// null entry is ignored, and with a null container the row is just freed.
template <class E>
void remove_entry(netsnmp_container *container, E *entry)
{
    if (entry == nullptr)
        return;
    // Unlinking has to come before the free; otherwise the container would hold a pointer to
    // released memory and read it at the next lookup.
    if (container)
        CONTAINER_REMOVE(container, entry);
    // No destructor runs, so row types must stay plain data that owns nothing.
    std::free(entry);
}

inline kesta::ColumnValue Int(long v) { return kesta::ColumnValue::Integer(v); }
// This helper and the next two take the same uint32_t and differ only in the ASN.1 tag, so picking
// the wrong one compiles but sends the wrong type.
inline kesta::ColumnValue Counter(uint32_t v) { return kesta::ColumnValue::Integer(v, ASN_COUNTER); }
inline kesta::ColumnValue Gauge(uint32_t v) { return kesta::ColumnValue::Integer(v, ASN_GAUGE); }
inline kesta::ColumnValue Ticks(uint32_t v) { return kesta::ColumnValue::Integer(v, ASN_TIMETICKS); }
inline kesta::ColumnValue Ip(uint32_t v) { return kesta::ColumnValue::IpAddress(v); }
// N is deduced from the array, so the field itself must be passed; a plain pointer will not
// compile. The length is capped at N: for a 6-byte address field, a length of 20 gives 6 bytes,
// and 0 gives an empty string.
template <std::size_t N>
kesta::ColumnValue Str(const char (&buf)[N], std::size_t len)
{
    return kesta::ColumnValue::Octets(buf, len < N ? len : N);
}

}  // namespace vqxnic_impl

// The fixed functions of table T whose row's index member is IDX and whose
// descriptor is kDesc in the including file.
#define VQXNIC_ROW_FUNCTIONS(T, IDX)                                                           \
    T##_entry *T##_createEntry(netsnmp_container *, oid index)                                \
    {                                                                                          \
        return vqxnic_impl::create_entry<T##_entry, &T##_entry::IDX>(index);                   \
    }                                                                                          \
    void T##_removeEntry(netsnmp_container *container, T##_entry *entry)                       \
    {                                                                                          \
        vqxnic_impl::remove_entry(container, entry);                                           \
    }                                                                                          \
    void T##_freeEntry(T##_entry *entry) { std::free(entry); }                                 \
    void T##_freeEntry_cb(T##_entry *entry, void *) { T##_freeEntry(entry); }                 \
    int T##_handler(netsnmp_mib_handler *handler, netsnmp_handler_registration *reginfo,       \
                    netsnmp_agent_request_info *reqinfo, netsnmp_request_info *requests)       \
    {                                                                                          \
        return kesta::table_handler(handler, reginfo, reqinfo, requests);                      \
    }                                                                                          \
    void initialize_table_##T(void) { kesta::register_table(kDesc); }                          \
    void init_##T(void) { initialize_table_##T(); }

// Needs a kDesc in the scope where it is expanded, which lets two functions with fixed names work
// on a different table in each source file.
#define VQXNIC_CACHE_FUNCTIONS()                                                               \
    int _cache_load(netsnmp_cache *cache, void *vmagic)                                        \
    {                                                                                          \
        return kesta::table_cache_load(kDesc, cache, vmagic);                                  \
    }                                                                                          \
    void _cache_free(netsnmp_cache *cache, void *magic) { kesta::table_cache_free(kDesc, cache, magic); }
