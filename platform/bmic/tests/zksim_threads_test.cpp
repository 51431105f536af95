// The storage library refreshes controllers from its event reader while its
// caller's thread hands them out, and the tool rewrites the scenario from
// outside: commands, handle releases and reloads at once.
#include "qvbmic.h"
#include "zksim.h"

#include "fixture_host.h"
#include "kesta_paths.h"
#include "vmkmgmt_standin.h"
#include "zksim_control.h"

#include <atomic>
#include <cstdio>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// Three threads share the simulator: one sends identify commands through a device node, one opens
// a native handle, reads drive 7 in slot 1 and releases it, and one keeps replacing the scenario
// file. The workers only count mismatches in an atomic, and the assertions run after the joins.
TEST(ZksimThreads, CommandsHandlesAndReloadsInThreeThreads)
{
    kesta::testing::FixtureHost host{"default"};
    zksim::reset();
    zksim::current_scenario();  // creates the node files
    const std::uint8_t lun[8] = {0, 0, 0, 0, 0, 0, 0x40, 0x00};
    std::atomic<int> failures{0};
    std::atomic<bool> done{false};
    constexpr int kRounds = 150;

    std::thread node([&] {
        int fd = ::open64(kesta::path("/dev/qvdzk0").c_str(), O_RDWR);
        for (int i = 0; i < kRounds; ++i) {
            bmic_identify_controller_t ic{};
            tesselon_error_info_t err{};
            if (bmic_identify_controller(fd, lun, &ic, &err) != 0 || ic.board_id.value() != 0x7A24103C)
                ++failures;
        }
        ::close(fd);
    });
    std::thread native([&] {
        for (int i = 0; i < kRounds; ++i) {
            vmk_MgmtUserHandle h = init_nqvzk();
            bmic_identify_physical_device_t pd{};
            tesselon_error_info_t err{};
            if (h == nullptr || bmic_nqvzk_identify_physical_device(h, 1, 7, &pd, &err) != 0 ||
                pd.path_present != 0x03)
                ++failures;
            vmk_MgmtUserDestroy(h);
        }
    });
    // The file's text is read once before the loop, so the added statements never pile up. Naming
    // controller A without a driver selects the existing one.
    std::thread tool([&] {
        std::string base = host.read(zksim::kScenarioFile);
        for (int i = 0; !done; ++i) {
            // Writing beside the file and renaming over it lets a reader see a whole old or a
            // whole new scenario, not a half-written one.
            std::string next = host.at(zksim::kScenarioFile) + ".next";
            FILE *f = std::fopen(next.c_str(), "w");
            std::fprintf(f, "%s\ncontroller A\nset ssi.controller_temperature %d\n", base.c_str(), i % 100);
            std::fclose(f);
            std::rename(next.c_str(), host.at(zksim::kScenarioFile).c_str());
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });
    node.join();
    native.join();
    // Set only after both workers have ended, so reloads go on through all their rounds.
    done = true;
    tool.join();
    EXPECT_EQ(failures, 0);
    EXPECT_EQ(vmkmgmt_standin::counts().live, 0);
    int opened = 0, released = 0;
    // Each comparison adds 0 or 1. One handle per round means 150 lines of each kind.
    for (const auto &line : zksim::log()) {
        opened += line.find(" opened") != std::string::npos;
        released += line.find(" released") != std::string::npos;
    }
    EXPECT_EQ(opened, kRounds);
    EXPECT_EQ(released, kRounds);
    zksim::reset();
}

}  // namespace
