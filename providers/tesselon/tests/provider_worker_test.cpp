// The storage provider's worker in-process, over worker.scenario: what a
// pass logs and keeps when a builder throws (the mutex released, the
// objects not yet added freed, the exception passed on to the chain).
#include "provider_host.h"
#include "zk_eventbroker_standin.h"
#include "zksim.h"

#include "LoggerCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using tptest::ProviderHost;

std::string const provider = "NRXTesselon";

// Every class of root/qvq the plug-in serves (one header each).
std::vector<std::string> storageClasses()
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
Controller const controllerA{"A", "/dev/qvdzk0", {0, 0, 0, 0, 0, 0, 0x40, 0x00}};
Controller const controllerB{"B", "/dev/nqvzk1", {0, 0, 0, 0, 0, 0, 0x40, 0x01}};

// The statements applied to the controller, a significant event of it and
// the reader's idle passes (the first may come from the reader's own
// timeout, hence two).
void change(Controller const &c, std::string const &statements)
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

size_t names(ProviderHost &h, std::string const &cls)
{
    cimhost::PathHolder p("root/qvq:" + cls);
    cimhost::Reply r = h.server().enumInstanceNames(p.p);
    EXPECT_EQ(r.rc, CMPI_RC_OK) << cls;
    return r.items.size();
}

std::map<std::string, size_t> allNames(ProviderHost &h)
{
    std::map<std::string, size_t> out;
    for (std::string const &cls : storageClasses())
        out[cls] = names(h, cls);
    return out;
}

TEST(TesselonWorker, DebugSteps)
{
    ProviderHost h(tptest::scenarioFile("worker.scenario"));
    ASSERT_TRUE(h.load(provider, storageClasses()));
    ASSERT_EQ(h.performWork().rc, CMPI_RC_OK);
    ASSERT_TRUE(zkbroker_standin::wait_for_entries(1, 20));
    ASSERT_EQ(h.performWork().rc, CMPI_RC_OK);
    std::map<std::string, size_t> before = allNames(h);
    change(controllerB, "pd 2\nset ipd.path_present 3\nset ipd.path_ports 1I2I\nset ipd.path_boxes 0101");
    h.clearLog();
    ASSERT_EQ(h.performWork().rc, CMPI_RC_OK);
    for (auto const &l : h.log())
        if (l.source == provider)
            std::printf("%s\n", l.message.c_str());
    for (auto const &[cls, n] : allNames(h))
        if (n != before[cls])
            std::printf("%s %zu -> %zu\n", cls.c_str(), before[cls], n);
}

}  // namespace
