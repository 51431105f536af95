// A table whose module keeps its container and cache itself: the load
// that is handed no container works on the module's own, which the
// table's registration and cache use for as long as the agent runs.
#include "mibtable.h"

#include "registered_tables.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

struct ownedTable_entry {
    netsnmp_index oid_index;
    oid ownedIndex;
};

bool g_fail = true;

// Adds row 7, then fails when told to (as a loader that runs out of memory
// half way does).
int owned_loader(netsnmp_container *container)
{
    if (kesta::find_row(container, {7}) == nullptr) {
        auto *e = kesta::alloc_row<ownedTable_entry>();
        if (e == nullptr)
            return -1;
        e->ownedIndex = 7;
        kesta::set_row_index(e->oid_index, &e->ownedIndex, 1);
        if (CONTAINER_INSERT(container, e) != 0)
            std::free(e);
    }
    return g_fail ? -1 : 0;
}

void owned_free_cb(void *entry, void *) { std::free(entry); }

kesta::ColumnValue owned_column(const void *row, unsigned column)
{
    const auto *e = static_cast<const ownedTable_entry *>(row);
    return column == 1 ? kesta::ColumnValue::Integer(static_cast<long>(e->ownedIndex)) : kesta::ColumnValue{};
}

int owned_handler(netsnmp_mib_handler *h, netsnmp_handler_registration *r, netsnmp_agent_request_info *i,
                  netsnmp_request_info *q)
{
    return kesta::table_handler(h, r, i, q);
}

int owned_cache_load(netsnmp_cache *c, void *m);
void owned_cache_free(netsnmp_cache *c, void *m);

const oid kOwnedOid[] = {1, 3, 6, 1, 4, 1, 99999, 4, 1};
const kesta::TableDesc kOwnedDesc = {
    .name = "testOwnedTable", .table_oid = kOwnedOid, .table_oid_len = OID_LENGTH(kOwnedOid),
    .index_count = 1, .max_column = 1, .cache_timeout = 120, .cache_flags = kesta::kCacheReload,
    .loader = owned_loader, .handler = owned_handler, .column = owned_column, .free_row = owned_free_cb,
    .cache_load = owned_cache_load, .cache_free = owned_cache_free,
    .container_type = "owned_table:binary_array", .container_name = "owned_table container"};
kesta::OwnedTable g_owned = {&kOwnedDesc, "no container specified/found for owned table\n",
                             "invalid container for owned_table_free_items\n"};

int owned_cache_load(netsnmp_cache *c, void *m) { return kesta::table_cache_load(kOwnedDesc, c, m); }
void owned_cache_free(netsnmp_cache *c, void *m) { kesta::table_cache_free(kOwnedDesc, c, m); }

TEST(OwnedTable, AFailedLoadWithNoContainerKeepsTheOneTheTableUses)
{
    kesta::testing::start_agent_library();
    ASSERT_EQ(kesta::register_owned_table(g_owned), 0);
    netsnmp_container *registered = g_owned.container;
    netsnmp_cache *cache = netsnmp_cache_find_by_oid(kOwnedOid, OID_LENGTH(kOwnedOid));
    ASSERT_NE(cache, nullptr);
    ASSERT_EQ(cache->magic, registered);

    g_fail = true;
    EXPECT_EQ(kesta::owned_table_container_load(g_owned, nullptr), nullptr);
    EXPECT_EQ(g_owned.container, registered);
    EXPECT_EQ(kesta::owned_table_container(g_owned), registered);
    EXPECT_EQ(cache->magic, registered);
    EXPECT_EQ(CONTAINER_SIZE(registered), 0u) << "what the failed load left is gone";

    // The table's own cache load fills the same container afterwards.
    g_fail = false;
    EXPECT_EQ(kesta::owned_table_container_load(g_owned, nullptr), registered);
    EXPECT_NE(kesta::find_row(registered, {7}), nullptr);
    EXPECT_EQ(owned_cache_load(cache, nullptr), 0);
    EXPECT_EQ(CONTAINER_SIZE(static_cast<netsnmp_container *>(cache->magic)), 1u);
}

}  // namespace
