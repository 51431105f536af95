// Costs of the storage provider plug-in in the test CIM server, in-process,
// over controllers like the data library benchmark's: half on device nodes,
// half on the native driver, each with its drives in cages of 25, up to
// eight logical drives of twelve drives (RAID 50, RAID 1 and RAID 5, one
// spare each where the level has spares) and every tenth drive on two
// paths. Each size runs in a process of its own: 1, 2, 4 and 8 controllers
// of 25 and of 100 drives, so the growth shows.
//
// Per size, each the median (with the fastest and slowest) of a few rounds:
//   enumerate  every instance of every class the provider serves, in
//              root/qvq and root/cimv2, with its cost per instance and the
//              log lines it writes per instance;
//   pass       one PerformWork with no change, and its share per controller;
//   get, assoc one GetInstance and one AssociatorNames of a disk drive (of a
//              few spread over the controllers).
//
// Not a test: it asserts nothing and runs only when started by hand:
//   build/release/bin/tesselon_provider_bench [rounds [controllers drives]]
#include "cimhost.h"
#include "fixture_host.h"
#include "tesselon_bench_plugin.h"
#include "zksim_control.h"

#include "LoggerCapture.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kDrivesPerCage = 25;
constexpr int kDrivesPerLogical = 12;
constexpr int kMaxLogicals = 8;
constexpr std::size_t kDrivesAsked = 4;

struct Size {
    int controllers, drives;
};
constexpr Size kSizes[] = {{1, 25}, {2, 25}, {4, 25}, {8, 25}, {1, 100}, {2, 100}, {4, 100}, {8, 100}};

using Clock = std::chrono::steady_clock;

// The controllers in the simulator's statements.
std::string scenario(Size size)
{
    std::string s;
    auto line = [&s](std::string const &text) { s += text + "\n"; };
    for (int i = 0; i < size.controllers; ++i) {
        bool native = i >= size.controllers / 2;
        char lun[24];
        std::snprintf(lun, sizeof lun, "00000000000040%02x", i);
        line("controller C" + std::to_string(i) + (native ? " native" : " swraid") + " node " +
             (native ? "/dev/nqvzk" : "/dev/qvdzk") + std::to_string(i) + " lun " + lun +
             " slot " + std::to_string(i));
        line(native ? "board 0x7A27103C" : "board 0x7A24103C");
        line("set ssi.serial_number ZKSBENCH" + std::to_string(i));
        for (int b = 1; b <= (size.drives + kDrivesPerCage - 1) / kDrivesPerCage; ++b) {
            line("box " + std::to_string(b));
            line("set sbp.drive_bays " + std::to_string(kDrivesPerCage));
        }
        for (int d = 0; d < size.drives; ++d) {
            char box[12];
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
        // Logical drives of twelve drives each (the last one a spare where
        // the level has spares); the drives left over stay unassigned.
        int const logicals = std::min(kMaxLogicals, size.drives / kDrivesPerLogical);
        for (int l = 0; l < logicals; ++l) {
            int const first = kDrivesPerLogical * l;
            std::string data = std::to_string(first) + "-" + std::to_string(first + 10);
            std::string spare = std::to_string(first + 11);
            std::string level = l == 0 ? "raid50" : l == 1 ? "raid1" : "raid5";
            line("ld " + std::to_string(l) + " raid " + level +
                 (l == 1 ? " data " + std::to_string(first) + "-" + spare
                         : " data " + data + " spares " + spare));
        }
    }
    return s;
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

// Every log line the provider writes, counted and dropped: what the CIM
// server does with them is not the provider's cost (this machine has no
// system log to take them).
std::atomic<long> logLines{0};

// One size, in this process; 0 when it ran.
int runSize(Size size, int rounds)
{
    // BENCH_LOG set: every line goes to standard error too, to see what a
    // run writes.
    static bool const dump = std::getenv("BENCH_LOG") != nullptr;
    nrxlog::setSink([](nrxlog::Record const &r) {
        logLines.fetch_add(1, std::memory_order_relaxed);
        if (dump)
            std::fprintf(stderr, "%s: %s\n", r.source.c_str(), r.message.c_str());
    });
    kesta::testing::FixtureHost fixture("default");
    fixture.write(zksim::kScenarioFile, scenario(size));
    fixture.write("/tmp/.keep", "");

    std::vector<std::string> const classes = tbench::storageClasses();
    cimhost::Server server;
    if (!tbench::loadPlugin(server))
        return 1;
    auto performWork = [&] { return tbench::performWork(server); };
    Clock::time_point start = Clock::now();
    if (performWork() != CMPI_RC_OK) {
        std::fprintf(stderr, "the first PerformWork failed\n");
        return 1;
    }
    double const first = millisecondsSince(start);
    performWork();  // the first-status checks are behind us

    std::vector<std::unique_ptr<cimhost::PathHolder>> paths;
    for (std::string const &cls : classes)
        paths.push_back(std::make_unique<cimhost::PathHolder>(tbench::classPath(cls)));
    // A few disk drives, spread over the controllers.
    cimhost::PathHolder driveClass("root/qvq:NRX_ZKDiskDrive");
    cimhost::Reply const drives = server.enumInstanceNames(driveClass.p);
    std::vector<CMPIObjectPath const *> sample;
    for (std::size_t i = 0; i < kDrivesAsked && !drives.items.empty(); ++i)
        sample.push_back(drives.items[(2 * i + 1) * drives.items.size() / (2 * kDrivesAsked)]
                             .data()
                             .value.ref);

    std::size_t instances = 0;
    long lines = 0;
    std::vector<double> enumerations, passes, gets, associations;
    for (int r = 0; r < rounds; ++r) {
        for (CMPIObjectPath const *drive : sample) {
            start = Clock::now();
            server.getInstance(drive);
            gets.push_back(millisecondsSince(start));
            start = Clock::now();
            server.associatorNames(drive, nullptr, nullptr, nullptr, nullptr);
            associations.push_back(millisecondsSince(start));
        }
        long const linesBefore = logLines.load();
        start = Clock::now();
        std::size_t n = 0;
        for (auto const &path : paths)
            n += server.enumInstances(path->p).items.size();
        enumerations.push_back(millisecondsSince(start));
        lines = logLines.load() - linesBefore;
        instances = n;
        start = Clock::now();
        performWork();
        passes.push_back(millisecondsSince(start));
    }
    Figure e = summarise(enumerations), p = summarise(passes);
    double const perInstance = 1.0 / static_cast<double>(std::max<std::size_t>(instances, 1));
    std::printf("%2d x %3d  %6zu  %8.1f  %9.2f (%.2f .. %.2f)  %7.1f  %6.1f  %8.3f (%.3f .. %.3f)  "
                "%7.3f  %7.3f  %7.3f\n",
                size.controllers, size.drives, instances, first, e.median, e.fastest, e.slowest,
                1000.0 * e.median * perInstance, static_cast<double>(lines) * perInstance,
                p.median, p.fastest, p.slowest, p.median / size.controllers,
                gets.empty() ? 0.0 : summarise(gets).median,
                associations.empty() ? 0.0 : summarise(associations).median);
    std::fflush(stdout);
    return 0;
}

}  // namespace

int main(int argc, char **argv)
{
    int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 11;
    std::vector<Size> sizes(std::begin(kSizes), std::end(kSizes));
    if (argc > 3)
        sizes.assign(1, Size{std::max(1, std::atoi(argv[2])), std::max(1, std::atoi(argv[3]))});
    std::printf("classes served: %zu; goals at 8 x 100: enumerate 50 ms, pass 1 ms per controller\n",
                tbench::storageClasses().size());
    std::printf("size      instances start ms  enumerate ms (fastest .. slowest)  us/inst  "
                "lines/inst  PerformWork ms (fastest .. slowest)  per controller  get ms  "
                "assoc ms\n");
    std::fflush(stdout);
    int failed = 0;
    for (Size size : sizes) {
        // A process per size: the plug-in and the data library keep their
        // controllers for the life of the process.
        pid_t child = fork();
        if (child < 0) {
            std::perror("fork");
            return 1;
        }
        if (child == 0)
            _exit(runSize(size, rounds));
        int status = 0;
        waitpid(child, &status, 0);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
            ++failed;
    }
    return failed ? 1 : 0;
}
