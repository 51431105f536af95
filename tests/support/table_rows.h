// Test support: a table's container owned by the test, for calling a
// module's loader directly; its rows are freed with it, and can be read in
// index order.
#pragma once

#include "kesta_snmp.h"
#include "mibtable.h"

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace kesta::testing {

struct ContainerDeleter {
    void operator()(netsnmp_container *c) const
    {
        CONTAINER_CLEAR(c, [](void *row, void *) { std::free(row); }, nullptr);
        CONTAINER_FREE(c);
    }
};
using Container = std::unique_ptr<netsnmp_container, ContainerDeleter>;

// The container net-snmp gives a table named `table` (":table_container"
// appended), the container list set up first.
inline Container table_container(const char *table)
{
    netsnmp_container_init_list();
    std::string type = std::string(table) + ":table_container";
    return Container(netsnmp_container_find(type.c_str()));
}

// The container's rows in index order.
template <class Entry>
std::vector<Entry *> rows(netsnmp_container *c)
{
    std::vector<Entry *> out;
    for (void *p : kesta::table_rows(c))
        out.push_back(static_cast<Entry *>(p));
    return out;
}

}  // namespace kesta::testing
