// Bounded fuzzing of the IDE/SATA module's readers of host listings and of
// its own work file: mutated copies of the default host's device list, path
// list and adapter list, and of a SATA disk file (fixed seed, fixed number
// of rounds).
#include "ide_vmware.h"

#include "fixture_host.h"
#include "kesta_dc.h"
#include "kesta_globals.h"
#include "pci.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace {

// Applies one to eight random edits to its own copy of the text. The loop ends early once the text
// is empty, because the position is taken modulo the size and a size of 0 would divide by zero.
std::string mutate(std::string s, std::mt19937 &rng)
{
    for (int e = 1 + static_cast<int>(rng() % 8); e > 0 && !s.empty(); --e) {
        std::size_t at = rng() % s.size();
        switch (rng() % 5) {
        case 0: s[at] = static_cast<char>(rng()); break;
        // The count of up to 39 may reach past the end; std::string::erase then stops at the end.
        case 1: s.erase(at, rng() % 40); break;
        // A run of up to 299 copies of one separator or filler character, long enough to push a
        // field past the limits checked below.
        case 2: s.insert(at, std::string(rng() % 300, static_cast<char>("( :\n)x"[rng() % 6]))); break;
        case 3: s.resize(at); break;
        default: s.insert(at, s.substr(rng() % s.size(), rng() % 200)); break;
        }
    }
    return s;
}

TEST(IdeFuzz, MutatedListingsAndDiskFilesParseWithinBounds)
{
    kesta::testing::FixtureHost host("default");
    const int saved = isVMwareESXi_5;
    PCIinit();
    ASSERT_EQ(getSataHosts(), 1);
    const std::string devices = host.read("/fixture/cmd/localcli/storage_core_device_list.out");
    const std::string paths = host.read("/fixture/cmd/localcli/storage_core_path_list.out");
    const std::string adapters = host.read("/fixture/cmd/localcli/storage_core_adapter_list.out");
    const std::string disk_file =
        "Host 0  Disk 1 Size 1907729 \r\ndname /vmfs/devices/disks/t10.A \r\nZB1001A7  KM2000HDXR  HPG3  active  0  0\r\n"
        "Host 0  Disk 2 Size 457862 \r\ndname /vmfs/devices/disks/t10.B \r\nPHY7001Q  KS480SSDWR  4IYV  dead  1  70\r\n";
    std::mt19937 rng(7907);
    int parsed = 0;
    for (int round = 0; round < 500; ++round) {
        std::vector<vqxide::ListedDisk> listed;
        vqxide::parse_device_list(mutate(devices, rng), 1 + static_cast<int>(rng() % 3), listed);
        for (const auto &d : listed) {
            EXPECT_LE(d.id.size(), 255u);
            EXPECT_LE(d.model.size(), 63u);
            EXPECT_LE(d.revision.size(), 8u);
        }
        for (const vqxide::DiskLine &d : vqxide::parse_sata_disk_file(mutate(disk_file, rng))) {
            ++parsed;
            EXPECT_LE(d.serial.size(), 40u);
            EXPECT_LE(d.state.size(), 31u);
            EXPECT_LE(d.dname.size(), 135u);
        }
        isVMwareESXi_5 = rng() % 2 ? 4 : 3;
        host.write(sataStatFile, mutate(paths, rng));
        // Mutation comes before the filter, so a damaged line reaches the file only if it still
        // contains "sata".
        host.write(sataAdapterFile, kesta::lines_containing(mutate(adapters, rng), "sata"));
        // Left unset on purpose of the check below: strnlen under 32 shows that a terminator lies
        // inside the buffer.
        char state[32];
        std::string id = "t10.ATA_____KM2000HDXR_____________ZB1001A7";
        int r = vmware_is_sata_controller(id.data(), 0, state);
        EXPECT_TRUE(r == 0 || r == 1);
        EXPECT_LT(strnlen(state, sizeof state), sizeof state);
    }
    // Without this the inner expectations could pass by never running, if no mutated disk file
    // gave a single record.
    EXPECT_GT(parsed, 0);
    // The version flag is a global shared with other tests in the process, so it gets its first
    // value back.
    isVMwareESXi_5 = saved;
    free_sata_hosts();
    PCI_deInit();
}

}  // namespace
