/*
 * Checks that kesta::path puts an absolute name under KESTA_ROOT, and gives the name back
 * unchanged when the root is unset, empty or "/" or the name is relative or empty.
 */
#include "kesta_paths.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

struct RootCase {
    const char *root;  // nullptr: unset
    const char *fixed;
    const char *want;
};

TEST(KestaPaths, PlacesFixedPathsUnderTheRoot)
{
    const RootCase cases[] = {
        {nullptr, "/tmp/kesta-mem.txt", "/tmp/kesta-mem.txt"},
        {"", "/opt/kesta/pcilist.txt", "/opt/kesta/pcilist.txt"},
        {"/", "/etc/cim/x.txt", "/etc/cim/x.txt"},
        {"/r/host", "/tmp/kesta-mem.txt", "/r/host/tmp/kesta-mem.txt"},
        {"/r/host///", "/dev/x", "/r/host/dev/x"},
        {"/r/host", "relative/name", "relative/name"},
        {"/r/host", "", ""},
    };
    for (const auto &c : cases) {
        // setenv takes no null value, and the row before may have left a root set.
        if (c.root)
            setenv("KESTA_ROOT", c.root, 1);
        else
            unsetenv("KESTA_ROOT");
        EXPECT_EQ(kesta::path(c.fixed), c.want) << "root=" << (c.root ? c.root : "(unset)");
    }
    unsetenv("KESTA_ROOT");
}

}  // namespace
