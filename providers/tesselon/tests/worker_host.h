// Test support for the storage provider's worker in-process, over
// worker.scenario: the classes of root/qvq it serves, a change of one
// controller with the event and idle passes that make the data library
// rescan it, and the count of one class's instance names.
#pragma once

#include "provider_host.h"
#include "zk_eventbroker_standin.h"
#include "zksim.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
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

struct Controller {
    char const *name;
    char const *node;
    std::uint8_t lun[8];
};
inline Controller const controllerA{"A", "/dev/qvdzk0", {0, 0, 0, 0, 0, 0, 0x40, 0x00}};
inline Controller const controllerB{"B", "/dev/nqvzk1", {0, 0, 0, 0, 0, 0, 0x40, 0x01}};

// The statements applied to the controller, a significant event of it and
// the reader's idle passes (the first may come from the reader's own
// timeout, hence two).
inline void change(Controller const &c, std::string const &statements)
{
    zksim::Scenario s = zksim::current_scenario();
    std::string error;
    ASSERT_TRUE(s.apply(std::string("controller ") + c.name + "\n" + statements, error)) << error;
    zksim::install(s);
    unsigned const entries = zkbroker_standin::entries();
    zkbroker_standin::Item event;
    event.record =
        zkbroker_standin::make_event(c.node, c.lun, 1, 0, 0, 0, 0, 0, 0, "configuration changed");
    zkbroker_standin::queue(event);
    zkbroker_standin::Item marker;
    marker.kind = zkbroker_standin::Item::Kind::Timeout;
    zkbroker_standin::queue(marker);
    zkbroker_standin::queue(marker);
    ASSERT_TRUE(zkbroker_standin::wait_for_entries(entries + 3, 20));
}

inline size_t names(ProviderHost &h, std::string const &cls)
{
    cimhost::PathHolder p("root/qvq:" + cls);
    cimhost::Reply r = h.server().enumInstanceNames(p.p);
    EXPECT_EQ(r.rc, CMPI_RC_OK) << cls;
    return r.items.size();
}

}  // namespace tptest
