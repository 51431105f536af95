// A change of one simulated controller as the storage data library sees
// it, for the tests and the benchmarks: the statements applied to the
// scenario in force, a significant event of the controller, and the
// reader's idle passes (the first may come from the reader's own timeout,
// hence two), waited for.
#pragma once

#include "zk_eventbroker_standin.h"
#include "zksim.h"

#include <cstdint>
#include <string>

namespace tptest {

struct Controller {
    char const *name;
    char const *node;
    std::uint8_t lun[8];
};
inline Controller const controllerA{"A", "/dev/qvdzk0", {0, 0, 0, 0, 0, 0, 0x40, 0x00}};
inline Controller const controllerB{"B", "/dev/nqvzk1", {0, 0, 0, 0, 0, 0, 0x40, 0x01}};

// False, with the reason in `error`, when a statement is bad or the reader
// took no event within 20 seconds.
inline bool changeController(Controller const &c, std::string const &statements,
                             std::string &error)
{
    zksim::Scenario s = zksim::current_scenario();
    if (!s.apply(std::string("controller ") + c.name + "\n" + statements, error))
        return false;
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
    if (zkbroker_standin::wait_for_entries(entries + 3, 20))
        return true;
    error = "the data library's reader took no event";
    return false;
}

}  // namespace tptest
