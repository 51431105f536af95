// Test support: what a module registers with the agent library, read back
// in the test's own process (nothing listens): each table's cache, with
// the timeout and flag set it was given.
#pragma once

#include "kesta_snmp.h"

#include <gtest/gtest.h>

#include <vector>

namespace kesta::testing {

// The agent library with an empty registry, once per process, so that a
// module's init function can register its groups and tables.
inline void start_agent_library()
{
    static const bool started = [] {
        netsnmp_ds_set_boolean(NETSNMP_DS_LIBRARY_ID, NETSNMP_DS_LIB_DONT_PERSIST_STATE, 1);
        init_agent("kesta-test");
        return true;
    }();
    (void)started;
}

struct TableCache {
    const char *name;
    std::vector<oid> table_oid;
    int timeout;  // seconds
    int flags;    // 1, 29 or 31
};

// Each table has a cache under its OID with this timeout and flag set.
inline void expect_table_caches(const std::vector<TableCache> &tables)
{
    for (const TableCache &t : tables) {
        SCOPED_TRACE(t.name);
        netsnmp_cache *c = netsnmp_cache_find_by_oid(t.table_oid.data(), static_cast<int>(t.table_oid.size()));
        ASSERT_NE(c, nullptr) << "no cache registered for the table";
        EXPECT_EQ(c->timeout, t.timeout);
        EXPECT_EQ(c->flags, t.flags);
    }
}

}  // namespace kesta::testing
