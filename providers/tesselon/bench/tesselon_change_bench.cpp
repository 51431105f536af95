// The storage provider's memory through a long run of hardware changes:
// the plug-in in the test CIM server, in-process, over the tests'
// drive_changes.scenario (two controllers; A with a RAID 5 logical drive
// and its spare, and a disk that both controllers see). Two client threads
// enumerate every instance of every class of both namespaces, and the
// associator names of every disk drive, the whole time, while the main
// thread repeats these changes, one worker pass a step:
//   pull     A's data disk 1 pulled, then put back;
//   replace  A's disk 1 failed, pulled, and a disk of another serial
//            number put in its bay (the next round brings the first back);
//   blank    the serial numbers of A's disk 1 and disk 6 go blank and
//            come back;
//   flap     A's disk 3 gains a second path and loses it again;
//   shared   the disk both controllers see pulled from B and put back,
//            then from A.
// It prints the heap in use, the resident size and the CIM objects alive
// (made and not yet freed) at the start, after the first round of each
// kind, every few minutes, and at the end, with the instances the last
// enumeration served (the same after every round).
//
// Not a test: it asserts nothing and runs only when started by hand:
//   build/release/bin/tesselon_change_bench [minutes [report every minutes]]
#include "cimhost.h"
#include "controller_change.h"
#include "fixture_host.h"
#include "tesselon_bench_plugin.h"
#include "zksim_control.h"

#include "LoggerCapture.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <malloc.h>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using tptest::controllerA;
using tptest::controllerB;

std::atomic<long> alive{0};

std::string readFile(std::string const &path)
{
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

long residentKiB()
{
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

std::atomic<std::size_t> served{0};

void report(char const *when, Clock::time_point start)
{
    struct mallinfo2 const m = mallinfo2();
    double const minutes = std::chrono::duration<double>(Clock::now() - start).count() / 60.0;
    std::printf("%-28s %7.1f min  heap %9.1f KiB  resident %8ld KiB  objects %6ld  served %zu\n",
                when, minutes, static_cast<double>(m.uordblks + m.hblkhd) / 1024.0, residentKiB(),
                alive.load(), served.load());
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char **argv)
{
    double const minutes = argc > 1 ? std::max(0.1, std::atof(argv[1])) : 30.0;
    double const every = argc > 2 ? std::max(0.1, std::atof(argv[2])) : 5.0;
    // Each CIM object logs "cxtor()" when made and "dxtor()" when freed.
    nrxlog::setSink([](nrxlog::Record const &r) {
        if (r.source.rfind("NRXTesselon:NRX_ZK", 0) != 0 &&
            r.source.rfind("NRXTesselon:QVVC_ZK", 0) != 0)
            return;
        if (r.message == "cxtor()")
            alive.fetch_add(1, std::memory_order_relaxed);
        else if (r.message == "dxtor()")
            alive.fetch_sub(1, std::memory_order_relaxed);
    });
    kesta::testing::FixtureHost fixture("default");
    fixture.write(zksim::kScenarioFile,
                  readFile(std::string(TESSELON_SOURCE_DIR) + "/tests/drive_changes.scenario"));
    fixture.write("/tmp/.keep", "");

    std::vector<std::string> paths;
    for (std::string const &cls : tbench::storageClasses())
        paths.push_back(tbench::classPath(cls));
    cimhost::Server server;
    if (!tbench::loadPlugin(server))
        return 1;
    auto performWork = [&] {
        CMPIrc const rc = tbench::performWork(server);
        // The server records every upcall (the status posts): its record,
        // not the provider's memory.
        server.clearUpcalls();
        return rc == CMPI_RC_OK;
    };
    if (!performWork()) {
        std::fprintf(stderr, "the first PerformWork failed\n");
        return 1;
    }

    std::atomic<bool> stop{false};
    std::vector<std::thread> clients;
    for (int c = 0; c < 2; ++c)
        clients.emplace_back([&] {
            std::vector<std::unique_ptr<cimhost::PathHolder>> holders;
            for (std::string const &p : paths)
                holders.push_back(std::make_unique<cimhost::PathHolder>(p));
            cimhost::PathHolder drives("root/qvq:NRX_ZKDiskDrive");
            while (!stop) {
                std::size_t n = 0;
                for (auto const &h : holders)
                    n += server.enumInstances(h->p).items.size();
                served = n;
                for (cimhost::Value const &drive : server.enumInstanceNames(drives.p).items)
                    server.associatorNames(drive.data().value.ref, nullptr, nullptr, nullptr,
                                           nullptr);
            }
        });

    int failures = 0;
    auto step = [&](tptest::Controller const &c, std::string const &statements) {
        std::string why;
        if (!tptest::changeController(c, statements, why) || !performWork()) {
            std::fprintf(stderr, "step failed: %s\n", why.c_str());
            ++failures;
        }
        // The simulator logs every command it answers: its record, not
        // the provider's memory.
        zksim::clear_log();
    };
    // A's logical drive with its members' data and spare bits set again.
    std::string const member = "\nld 0 raid raid5 data 0,1,2,3 spares 4";
    // The shared disk's authenticated carrier, set again when it is put back.
    std::string const carrier = "\nset ipd.carrier_auth_marker 0x80\nset ipd.carrier_auth_result 1";
    // Disk 1's serial number after the replacement of a round.
    auto replaced = [](int round) { return std::string(round % 2 ? "ZKSAP1" : "ZKSNEW1"); };
    struct Kind {
        char const *name;
        std::function<void(int round)> run;
    };
    Kind const kinds[] = {
        {"pull and put back",
         [&](int) {
             step(controllerA, "remove pd 1");
             step(controllerA, "pd 1" + member);
         }},
        {"replacement",
         [&](int round) {
             step(controllerA, "pd 1\nset ipd.status_flags 0");
             step(controllerA, "remove pd 1");
             step(controllerA, "pd 1\nset ipd.serial_number " + replaced(round) + member);
         }},
        {"serial blank and back",
         [&](int round) {
             step(controllerA, "pd 1\nset ipd.serial_number \"    \"\n"
                               "pd 6\nset ipd.serial_number \"    \"");
             step(controllerA, "pd 1\nset ipd.serial_number " + replaced(round) +
                                   "\npd 6\nset ipd.serial_number ZKSAP6");
         }},
        {"path flap",
         [&](int) {
             step(controllerA, "pd 3\nset ipd.path_present 3\nset ipd.path_ports 1I2I\n"
                               "set ipd.path_boxes 0101");
             step(controllerA, "pd 3\nset ipd.path_present 1");
         }},
        {"shared disk on B",
         [&](int) {
             step(controllerB, "remove pd 2");
             step(controllerB, "pd 2\nset ipd.serial_number ZKSAP5" + carrier);
         }},
        {"shared disk on A",
         [&](int) {
             step(controllerA, "remove pd 5");
             step(controllerA, "pd 5" + carrier);
         }},
    };

    Clock::time_point const start = Clock::now();
    // The clients' first rounds are behind us before the first figure.
    std::this_thread::sleep_for(std::chrono::seconds(2));
    report("start", start);
    Clock::time_point next = start + std::chrono::duration_cast<Clock::duration>(
                                         std::chrono::duration<double>(60.0 * every));
    Clock::time_point const end = start + std::chrono::duration_cast<Clock::duration>(
                                              std::chrono::duration<double>(60.0 * minutes));
    int rounds = 0;
    for (int round = 0; Clock::now() < end; ++round, ++rounds) {
        for (Kind const &kind : kinds) {
            kind.run(round);
            if (round == 0)
                report((std::string("after ") + kind.name).c_str(), start);
        }
        if (Clock::now() >= next) {
            report("periodic", start);
            next += std::chrono::duration_cast<Clock::duration>(
                std::chrono::duration<double>(60.0 * every));
        }
    }
    stop = true;
    for (std::thread &t : clients)
        t.join();
    std::size_t n = 0;
    for (std::string const &p : paths) {
        cimhost::PathHolder holder(p);
        n += server.enumInstances(holder.p).items.size();
    }
    served = n;
    report("end", start);
    std::printf("rounds %d, failed steps %d\n", rounds, failures);
    return failures ? 1 : 0;
}
