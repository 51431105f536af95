// Costs of the storage provider plug-in in the test CIM server, in-process,
// over the data library benchmark's controllers: eight (four on device
// nodes, four on the native driver) of 100 drives each in four drive cages,
// eight logical drives (RAID 50, RAID 1 and RAID 5, one spare each where
// the level has spares) and every tenth drive on two paths.
//
// Two figures, each the median (with the fastest and slowest) of a few
// rounds:
//   enumerate  every instance of every class the provider serves, in
//              root/qvq and root/cimv2;
//   pass       one PerformWork with no change, and its share per controller.
//
// Not a test: it asserts nothing and runs only when started by hand:
//   build/release/bin/tesselon_provider_bench [rounds]
#include "cimhost.h"
#include "fixture_host.h"
#include "zksim_control.h"

#include "LoggerCapture.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kControllers = 8;
constexpr int kDrives = 100;
constexpr int kDrivesPerCage = 25;

using Clock = std::chrono::steady_clock;

// The controllers in the simulator's statements.
std::string scenario()
{
    std::string s;
    auto line = [&s](std::string const &text) { s += text + "\n"; };
    for (int i = 0; i < kControllers; ++i) {
        bool native = i >= kControllers / 2;
        char lun[17];
        std::snprintf(lun, sizeof lun, "00000000000040%02x", i);
        line("controller C" + std::to_string(i) + (native ? " native" : " swraid") + " node " +
             (native ? "/dev/nqvzk" : "/dev/qvdzk") + std::to_string(i) + " lun " + lun +
             " slot " + std::to_string(i));
        line(native ? "board 0x7A27103C" : "board 0x7A24103C");
        line("set ssi.serial_number ZKSBENCH" + std::to_string(i));
        for (int b = 1; b <= kDrives / kDrivesPerCage; ++b) {
            line("box " + std::to_string(b));
            line("set sbp.drive_bays " + std::to_string(kDrivesPerCage));
        }
        for (int d = 0; d < kDrives; ++d) {
            char box[3];
            std::snprintf(box, sizeof box, "%02x", 1 + d / kDrivesPerCage);
            line("pd " + std::to_string(d));
            line("set ipd.box " + std::to_string(1 + d / kDrivesPerCage));
            line("set ipd.enclosure_box " + std::to_string(1 + d / kDrivesPerCage));
            line("set ipd.bay " + std::to_string(1 + d % kDrivesPerCage));
            if (d % 10 == 7) {  // a second, passive path
                line("set ipd.path_present 3");
                line("set ipd.path_ports 1I2I");
                line(std::string("set ipd.path_boxes ") + box + box);
            } else {
                line(std::string("set ipd.path_boxes ") + box);
            }
        }
        // Eight logical drives of twelve drives each (the last one a spare
        // where the level has spares); drives 96 to 99 stay unassigned.
        for (int l = 0; l < 8; ++l) {
            std::string data = std::to_string(12 * l) + "-" + std::to_string(12 * l + 10);
            std::string spare = std::to_string(12 * l + 11);
            std::string level = l == 0 ? "raid50" : l == 1 ? "raid1" : "raid5";
            line("ld " + std::to_string(l) + " raid " + level +
                 (l == 1 ? " data " + std::to_string(12 * l) + "-" + spare
                         : " data " + data + " spares " + spare));
        }
    }
    return s;
}

std::vector<std::string> storageClasses()
{
    std::vector<std::string> out;
    for (auto const &entry : std::filesystem::directory_iterator(TESSELON_SOURCE_DIR)) {
        std::string const name = entry.path().filename().string();
        if ((name.rfind("NRX_ZK", 0) == 0 || name.rfind("QVVC_ZK", 0) == 0) &&
            entry.path().extension() == ".h" && name != "QVVC_ZKView.h")
            out.push_back(entry.path().stem().string());
    }
    std::sort(out.begin(), out.end());
    return out;
}

struct Figure {
    double median, fastest, slowest;
};

Figure summarise(std::vector<double> ms)
{
    std::sort(ms.begin(), ms.end());
    return {ms[ms.size() / 2], ms.front(), ms.back()};
}

double millisecondsSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

}  // namespace

int main(int argc, char **argv)
{
    int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 11;
    // The log lines go nowhere: what the CIM server does with them is not
    // the provider's cost (this machine has no system log to take them).
    nrxlog::setSink([](nrxlog::Record const &) {});
    kesta::testing::FixtureHost fixture("default");
    fixture.write(zksim::kScenarioFile, scenario());
    fixture.write("/tmp/.keep", "");

    std::vector<std::string> classes = storageClasses();
    std::vector<std::string> served = classes;
    served.push_back("NRX_AutoStartTesselon");
    cimhost::Server server;
    std::string error;
    if (!server.load(NRX_TESSELON_PROVIDER, "NRXTesselon", served, &error)) {
        std::fprintf(stderr, "cannot load the plug-in: %s\n", error.c_str());
        return 1;
    }
    cimhost::PathHolder autostart("root/qvq:NRX_AutoStartTesselon.ProviderName=\"NRXTesselon\"");
    auto performWork = [&] {
        CMPIArgs *in = cimhost::newArgs();
        cimhost::Reply r = server.invokeMethod(autostart.p, "PerformWork", in);
        in->ft->release(in);
        return r.rc;
    };
    Clock::time_point start = Clock::now();
    if (performWork() != CMPI_RC_OK) {
        std::fprintf(stderr, "the first PerformWork failed\n");
        return 1;
    }
    double const first = millisecondsSince(start);
    performWork();  // the first-status checks are behind us

    std::vector<std::unique_ptr<cimhost::PathHolder>> paths;
    for (std::string const &cls : classes)
        paths.push_back(std::make_unique<cimhost::PathHolder>(
            (cls.rfind("QVVC_", 0) == 0 ? "root/cimv2:" : "root/qvq:") + cls));
    std::size_t instances = 0;
    std::vector<double> enumerations, passes;
    for (int r = 0; r < rounds; ++r) {
        start = Clock::now();
        std::size_t n = 0;
        for (auto const &path : paths)
            n += server.enumInstances(path->p).items.size();
        enumerations.push_back(millisecondsSince(start));
        instances = n;
        start = Clock::now();
        performWork();
        passes.push_back(millisecondsSince(start));
    }
    Figure e = summarise(enumerations), p = summarise(passes);
    std::printf("start (construction and first pass): %.1f ms\n", first);
    std::printf("enumerate %zu instances of %zu classes: median %.2f ms (%.2f .. %.2f), goal 50 ms\n",
                instances, classes.size(), e.median, e.fastest, e.slowest);
    std::printf("PerformWork without change: median %.3f ms (%.3f .. %.3f), per controller %.3f ms, "
                "goal 1 ms\n",
                p.median, p.fastest, p.slowest, p.median / kControllers);
    return 0;
}
