// Refresh costs of the storage data library against the controller
// simulator: eight controllers (four on device nodes, four on the native
// driver) of 100 drives each in four drive cages, eight logical drives
// (RAID 50, RAID 1 and RAID 5) and every tenth drive on two paths.
//
// Three figures, each the median (with the fastest and slowest) of a few
// runs and the BMIC commands one run sends:
//   hand-out  a new entry's getFirstData and getNextData over all eight;
//   rescan    an event for each controller and a timeout marker, the
//             reader's rescan of all eight, then the consumer's snapshot
//             writes (every getAll*, then the setLast* calls);
//   refresh   one refresh of each controller without a rescan.
//
// Not a test: it asserts nothing and runs only when started by hand:
//   build/release/bin/tesselonmra_bench [runs]
#include "InternalTesselonControllerMRA.h"

#include "LoggerCapture.h"
#include "zk_eventbroker_standin.h"
#include "zksim.h"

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
constexpr double kHandshakeSeconds = 30;

using Clock = std::chrono::steady_clock;

std::string nodeOf(int c)
{
    return (c < kControllers / 2 ? "/dev/qvdzk" : "/dev/nqvzk") + std::to_string(c);
}

zksim::Scenario scenario()
{
    zksim::Scenario s;
    for (int i = 0; i < kControllers; ++i) {
        bool native = i >= kControllers / 2;
        zksim::Controller &c =
            s.controller("C" + std::to_string(i), native ? zksim::Driver::Native : zksim::Driver::SoftwareRaid);
        c.node = nodeOf(i);
        c.lun[6] = 0x40;
        c.lun[7] = static_cast<uint8_t>(i);
        c.slot = static_cast<uint16_t>(i);
        c.identify.board_id.set(native ? 0x7A27103C : 0x7A24103C);
        for (int b = 1; b <= kDrives / kDrivesPerCage; ++b)
            c.box(static_cast<uint32_t>(b)).busParameters.drive_bays = kDrivesPerCage;
        for (int d = 0; d < kDrives; ++d) {
            bmic_identify_physical_device_t &r = c.pd(static_cast<uint16_t>(d)).identify;
            r.box = r.enclosure_box = static_cast<uint8_t>(1 + d / kDrivesPerCage);
            r.bay = static_cast<uint8_t>(1 + d % kDrivesPerCage);
            r.path_boxes[0] = r.box;
            if (d % 10 == 7) {  // a second, passive path
                r.path_present = 0x03;
                zksim::put(r.path_ports, "1I2I");
                r.path_boxes[1] = r.box;
            }
        }
        // Eight logical drives of twelve drives each (the last one a spare
        // where the level has spares); drives 96 to 99 stay unassigned.
        for (int l = 0; l < 8; ++l) {
            std::vector<int> data, spares;
            for (int d = 12 * l; d < 12 * l + 11; ++d)
                data.push_back(d);
            spares.push_back(12 * l + 11);
            zksim::Raid level = l == 0 ? zksim::Raid::Raid50 : zksim::Raid::Raid5;
            if (l == 1) {
                level = zksim::Raid::Raid1;
                data.push_back(spares.back());
                spares.clear();
            }
            c.members(c.ld(static_cast<uint32_t>(l)), level, data, spares);
        }
    }
    return s;
}

// BMIC commands in the simulator's log since it was last cleared.
int commandsSent()
{
    int n = 0;
    for (const std::string &line : zksim::log()) {
        bool other = line.rfind("whitelist", 0) == 0 || line.rfind("handle ", 0) == 0 ||
                     line.rfind("init_nqvzk", 0) == 0 || line.rfind("discover", 0) == 0;
        n += other ? 0 : 1;
    }
    return n;
}

struct Figure {
    const char *name;
    std::vector<double> ms;
    int commands = 0;
};

void report(Figure &f)
{
    std::sort(f.ms.begin(), f.ms.end());
    std::printf("%-9s median %8.2f ms  (fastest %8.2f, slowest %8.2f, %zu runs)  %6d commands a run\n", f.name,
                f.ms[f.ms.size() / 2], f.ms.front(), f.ms.back(), f.ms.size(), f.commands);
}

double since(Clock::time_point t0)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
}

void snapshotWrites(TesselonController &c)
{
    std::vector<TesselonEnclosure> enclosures = c.getAllEnclosures();
    std::vector<TesselonLogicalDisk> logical = c.getAllLogicalDisks();
    std::vector<TesselonPhysicalDisk> physical = c.getAllPhysicalDisks();
    std::vector<TesselonZCUArray> arrays;
    c.getZCUArrays(arrays);
    TesselonControllerData data = c.getZKData();
    c.setLastAllEnclosures(std::move(enclosures));
    c.setLastLogicalDisks(std::move(logical));
    c.setLastAllPhysicalDisks(std::move(physical));
    c.setLastZCUArrays(std::move(arrays));
    c.setLastZKData(data);
}

}  // namespace

int main(int argc, char **argv)
{
    int runs = argc > 1 ? std::max(3, std::atoi(argv[1])) : 9;

    // A root of its own: the simulator creates the controllers' device nodes.
    char rootTemplate[] = "/tmp/tesselonmra-bench-XXXXXX";
    if (mkdtemp(rootTemplate) == nullptr) {
        std::perror("mkdtemp");
        return 1;
    }
    const std::string root = rootTemplate;
    setenv("KESTA_ROOT", root.c_str(), 1);
    nrxlog::setSink([](nrxlog::Record const &) {});
    zksim::install(scenario());
    Logger logger("bench");

    Figure handOut{"hand-out"};
    for (int r = 0; r < runs; ++r) {
        zkbroker_standin::reset();
        std::unique_ptr<InternalTesselonControllerMRA> mra(internalTesselonControllerMRAFactory(logger));
        zksim::clear_log();
        Clock::time_point t0 = Clock::now();
        int n = 0;
        for (TesselonController *c = mra->getFirstData(); c != nullptr; c = mra->getNextData(c))
            ++n;
        handOut.ms.push_back(since(t0));
        handOut.commands = commandsSent();
        if (n != kControllers) {
            std::fprintf(stderr, "handed out %d controllers, not %d\n", n, kControllers);
            return 1;
        }
    }

    zkbroker_standin::reset();
    std::unique_ptr<InternalTesselonControllerMRA> mra(internalTesselonControllerMRAFactory(logger));
    std::vector<TesselonController *> controllers;
    for (TesselonController *c = mra->getFirstData(); c != nullptr; c = mra->getNextData(c))
        controllers.push_back(c);
    zkbroker_standin::wait_for_entries(1, kHandshakeSeconds);

    Figure rescan{"rescan"};
    for (int r = 0; r < runs; ++r) {
        zksim::clear_log();
        unsigned before = zkbroker_standin::entries();
        Clock::time_point t0 = Clock::now();
        for (int i = 0; i < kControllers; ++i) {
            zkbroker_standin::Item event;
            uint8_t lun[8] = {0, 0, 0, 0, 0, 0, 0x40, static_cast<uint8_t>(i)};
            event.record = zkbroker_standin::make_event(nodeOf(i), lun, 6, 0, 0, 0, 0, 0, 0, "bench");
            zkbroker_standin::queue(event);
        }
        zkbroker_standin::Item marker;
        marker.kind = zkbroker_standin::Item::Kind::Timeout;
        zkbroker_standin::queue(marker);
        if (!zkbroker_standin::wait_for_entries(before + kControllers + 1, kHandshakeSeconds)) {
            std::fprintf(stderr, "the reader did not finish its pass\n");
            return 1;
        }
        for (TesselonController *c : controllers)
            snapshotWrites(*c);
        rescan.ms.push_back(since(t0));
        rescan.commands = commandsSent();
    }

    // The reader refreshes nothing meanwhile: no marker is queued, and every
    // controller was rescanned less than 30 seconds ago.
    Figure refresh{"refresh"};
    for (int r = 0; r < runs; ++r) {
        zksim::clear_log();
        Clock::time_point t0 = Clock::now();
        for (TesselonController *c : controllers)
            mra->rescanController(c);
        refresh.ms.push_back(since(t0));
        refresh.commands = commandsSent();
    }
    mra.reset();

    std::printf("%d controllers of %d drives, 8 logical drives each\n", kControllers, kDrives);
    report(handOut);
    report(rescan);
    report(refresh);
    std::error_code ignored;
    std::filesystem::remove_all(root, ignored);
    return 0;
}
