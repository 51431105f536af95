// Test support for the storage provider's worker in-process, over
// worker.scenario: the classes of root/qvq it serves, a change of one
// controller with the event and idle passes that make the data library
// rescan it, and the count of one class's instance names.
#pragma once

#include "controller_change.h"
#include "provider_host.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace tptest {

// Every class of root/qvq the plug-in serves (one header each).
inline std::vector<std::string> storageClasses()
{
    std::vector<std::string> out;
    std::filesystem::path const dir = std::filesystem::path(TESSELON_TESTS).parent_path();
    for (auto const &entry : std::filesystem::directory_iterator(dir)) {
        std::string const name = entry.path().filename().string();
        if (name.rfind("NRX_ZK", 0) == 0 && entry.path().extension() == ".h")
            out.push_back(entry.path().stem().string());
    }
    std::sort(out.begin(), out.end());
    return out;
}

// The statements applied to the controller, a significant event of it and
// the reader's idle passes.
inline void change(Controller const &c, std::string const &statements)
{
    std::string error;
    ASSERT_TRUE(changeController(c, statements, error)) << error;
}

inline size_t names(ProviderHost &h, std::string const &cls)
{
    cimhost::PathHolder p("root/qvq:" + cls);
    cimhost::Reply r = h.server().enumInstanceNames(p.p);
    EXPECT_EQ(r.rc, CMPI_RC_OK) << cls;
    return r.items.size();
}

}  // namespace tptest
