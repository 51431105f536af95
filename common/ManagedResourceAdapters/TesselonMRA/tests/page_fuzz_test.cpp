// Bounded fuzzing of the reply decoding: the simulator answers with mutated
// replies (fixed seed, fixed number of rounds, short answers and short
// status replies among them), pages are refreshed, copied and refreshed
// again, and every getter of every record they hold and every view of the
// pages is read; then controller replies of random bytes are decoded into a
// controller's data. The sanitizer build catches any read outside a reply.
#include "TesselonControllerDecode.h"
#include "TesselonControllerPrivateData.h"
#include "page_test_support.h"

#include <gtest/gtest.h>

#include <chrono>
#include <random>
#include <string>
#include <vector>

namespace {

using page_test::Via;

// Fills the reply with noise in about one call of four and otherwise overwrites up to 24 bytes,
// fewer if a position is drawn twice. The light form leaves most fields plausible, so decoding
// gets past its first tests. Reply must be plain data, since its bytes are written directly.
template <class Reply>
void mutate(Reply &reply, std::mt19937 &rng)
{
    auto *bytes = reinterpret_cast<uint8_t *>(&reply);
    std::uniform_int_distribution<std::size_t> at(0, sizeof reply - 1);
    std::uniform_int_distribution<int> byte(0, 255);
    if (rng() % 4 == 0) {
        for (std::size_t i = 0; i < sizeof reply; ++i)
            bytes[i] = static_cast<uint8_t>(byte(rng));
        return;
    }
    // About a third of the writes are 0xFF, which drives counts, lengths and bitmaps to their
    // largest value far more often than even chance would.
    for (int n = 0; n < 24; ++n)
        bytes[at(rng)] = rng() % 3 == 0 ? 0xFF : static_cast<uint8_t>(byte(rng));
}

// Walks the numbers of the scenario, not those the page holds, because a mutated reply may have
// caused a record to be left out. Many getters are called with their result thrown away: the call
// itself is the check, as it makes the record read its reply.
void readEverything(TesselonControllerPrivateData &page, const zksim::Controller &c)
{
    for (const auto &[number, unused] : c.physical) {
        ZK_physical_disk d;
        // A missing record is a proper outcome of a damaged reply, so it is passed over and does
        // not fail the test.
        if (page.get_ZK_physical_disk(number, &d) != 0)
            continue;
        EXPECT_LE(d.getSerialNumber().size(), 40u);
        EXPECT_LE(d.getModel().size(), 32u);
        EXPECT_LE(d.getManufacturer().size(), 8u);
        EXPECT_LE(d.getFirmWareRevision().size(), 8u);
        EXPECT_LE(d.getPort().size(), 2u);
        EXPECT_LE(d.getRemainingBlocks(), d.getTotalBlocks());
        std::vector<TesselonPhysicalPath> paths = d.getPaths();
        // A drive has at least one path whatever its reply says about paths, so callers can rely
        // on a first element.
        EXPECT_GE(paths.size(), 1u);
        EXPECT_LE(paths.size(), 8u);
        d.getBox(), d.getBay(), d.getEnclosureBoxNumber(), d.getBlockSize(), d.getInterface();
        d.getNegotiatedWidth(), d.getNegotiatedSpeed(), d.getDriveRotationalSpeed(), d.getPlacement();
        d.getConfiguration(), d.getLastFailureReason(), d.getTotalPowerOnHours(), d.getPercentEnduranceUsed();
        d.getEncryptionStatus(), d.getSanitizeEraseSupported(), d.getCadrelAppFWRev(), d.getCadrelAuthStatus();
        d.getStatus(), d.getDiskStatistics();
    }
    for (const auto &[number, unused] : c.logical) {
        ZK_logical_disk v;
        if (page.get_ZK_logical_disk(static_cast<int>(number), &v) != 0)
            continue;
        int percent = v.getPercentComplete();
        EXPECT_GE(percent, -1);
        EXPECT_LE(percent, 100);
        float rapid = v.getRapidParityPercentComplete();
        EXPECT_GE(rapid, 0.0f);
        EXPECT_LE(rapid, 100.0f);
        EXPECT_LE(v.getDriveLabel().size(), 482u);
        // An exact length, unlike the upper limits around it: the serial has 32 characters
        // whatever bytes it is made from.
        EXPECT_EQ(v.getSerialNumber().size(), 32u);
        v.setPhysicalDiskBlockSize(512);
        v.getBlockSize(), v.getTotalBlocks(), v.getStripeSize(), v.getTolerance(), v.getStatus();
        v.getConsumedPhysicalBytes(), v.getCacheVolumeCacheState(), v.getRelatedLUN(), v.getLogicalVolumeType();
        v.getSSDVelothStatus(), v.getAtLeastOneSpareAvailable(), v.getEncryptionStatus(), v.getDeleteable();
        v.getBMICDriveToParityGroupTuples(), v.getMultiPathAccess(), v.getReplacedDriveID(0);
        // The walk starts from -1, hands back the previous index each time and ends on a negative
        // one. In rounds where the member bitmap stays mutated, it can name drives that the page
        // does not hold, and the block lookup must cope with those.
        for (int d = v.next_data_disk_index(-1); d >= 0; d = v.next_data_disk_index(d))
            page.find_highest_block_used(d);
    }
    for (const auto &[box, unused] : c.boxes) {
        ZK_enclosure e;
        if (page.get_ZK_enclosure(static_cast<int>(box), &e) != 0)
            continue;
        EXPECT_LE(e.getSerialNumber().size(), 40u);
        EXPECT_GE(e.getPaths().size(), 1u);
        e.getManufacturer(), e.getModel(), e.getFWVersion(), e.getZKPorts(), e.getFanStatus();
        e.getPowerSupplyStatus(), e.getTempSensorStatus(), e.getBoxNumber();
    }
    std::vector<bmic_drive_bitmap_t> data, spares;
    std::vector<int> representatives;
    page.get_bmic_arrays(data, spares, representatives);

    std::vector<TesselonPhysicalDisk> physical;
    page.get_physical_disks(physical);
    std::vector<TesselonLogicalDisk> logical;
    page.get_logical_disks(logical);
    std::vector<TesselonEnclosure> enclosures;
    page.get_enclosures(enclosures);
    std::vector<TesselonZCUArray> arrays;
    page.get_zcu_arrays(arrays);
    // The arrays are offered in two forms, as bitmaps and as records; however odd the
    // configurations are, both must count the same number.
    EXPECT_EQ(arrays.size(), data.size());
}

class PageFuzz : public page_test::SimulatorTest {};

TEST_F(PageFuzz, MutatedRepliesAreReadOnlyWithinTheirBytes)
{
    const char *const commands[] = {"identify_controller", "posted_write_status", "identify_logical_drive",
                                    "sense_configuration", "identify_physical_device", "sense_bus_parameters",
                                    "sense_erase_progress", "identify_logical_drive_status"};
    // The fixed seed gives the same rounds on each run. The deadline can only cut the sequence
    // short, so a failing round stays reproducible.
    std::mt19937 rng(20240612);
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    for (int round = 0; round < 80 && std::chrono::steady_clock::now() < deadline; ++round) {
        // Even rounds use the device node and odd ones the native driver, 40 each when all 80 run.
        Via via = round % 2 ? Via::Native : Via::Node;
        zksim::Scenario s = page_test::smallScenario(via);
        zksim::Controller &c = page_test::controllerC(s);
        c.pd(2);
        c.pd(3);
        c.members(c.ld(1), zksim::Raid::Raid50, {2, 3}, {0});
        c.box(3);
        // A random bitmap would mostly name drives that the scenario lacks, and the mutated drive
        // replies would hardly be read. The real one is put back in about seven of eight rounds,
        // and the member bitmaps below are treated alike.
        bmic_drive_bitmap_t drives = c.identify.physical_drives;
        mutate(c.identify, rng);
        if (rng() % 8 != 0)
            c.identify.physical_drives = drives;  // mostly the drives the scenario has
        mutate(c.postedWriteStatus, rng);
        mutate(c.eraseProgress, rng);
        for (auto &[n, d] : c.physical) {
            mutate(d.identify, rng);
            mutate(d.statistics, rng);
        }
        for (auto &[n, d] : c.logical) {
            bmic_sense_configuration_t members = d.configuration;
            mutate(d.configuration, rng);
            if (rng() % 8 != 0) {
                d.configuration.data_drives = members.data_drives;
                d.configuration.spare_drives = members.spare_drives;
            }
            mutate(d.identify, rng);
            mutate(d.status, rng);
        }
        for (auto &[n, b] : c.boxes)
            mutate(b.busParameters, rng);

        // Clears the simulator first, so that a fault added in one round does not act in the next.
        zksim::reset();
        page_test::Link &link = install(s, via);
        if (rng() % 3 == 0)
            zksim::add_fault(commands[rng() % std::size(commands)], "*", "status=2");
        // Answers of 0 to 1999 bytes, so an empty reply is among the cases.
        if (rng() % 4 == 0)
            zksim::add_fault("identify_logical_drive_status", "*", "short=" + std::to_string(rng() % 2000));

        // Covers three ways a page gets its data: a rescan with nothing to fall back on, a refresh
        // of a copy against the page it came from, and an assignment over a page that is already
        // full. Every getter is read after each, which would reveal a record still pointing into
        // the wrong page.
        TesselonControllerPrivateData first;
        link.refresh(first, true, nullptr);
        readEverything(first, c);
        TesselonControllerPrivateData second(first);
        link.refresh(second, rng() % 2 == 0, &first);
        readEverything(second, c);
        first = second;
        readEverything(first, c);
    }
}

// Every decoded value stays within what its field can hold.
TEST(ControllerDecodeFuzz, RandomRepliesDecodeToValuesOfTheirTables)
{
    kesta::testing::FixtureHost host("");
    std::mt19937 rng(20240613);
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    for (int round = 0; round < 400 && std::chrono::steady_clock::now() < deadline; ++round) {
        TesselonControllerReplies replies;
        mutate(replies.identify, rng);
        mutate(replies.postedWriteStatus, rng);
        mutate(replies.subsystemInfo, rng);
        mutate(replies.parameters, rng);
        // The inquiry answer is a plain byte array and is replaced completely each round, while
        // the others go through mutate and often keep most of their zero bytes.
        for (unsigned char &b : replies.inquiry)
            b = static_cast<unsigned char>(rng());
        replies.pci.segment = rng();
        TesselonControllerData data;
        tesselonDecodeControllerReplies(replies, "", "", data);

        std::string text;
        data.getFWVersion(text);
        // The text limits are field widths: a field filled to its last byte has no terminator, and
        // decoding must stop at the width all the same.
        EXPECT_LE(text.size(), 4u);
        data.getManufacturer(text);
        EXPECT_LE(text.size(), 8u);
        data.getControllerSerialNumber(text);
        EXPECT_LE(text.size(), 32u);
        std::vector<std::string> ports;
        data.getZKPorts(ports);
        EXPECT_LE(ports.size(), 24u);
        batteryStatusEnum battery;
        data.getBatteryStatus(battery);
        // The range checks name the first and last enumerators, so a value added beyond either end
        // needs the limit here moved with it.
        EXPECT_TRUE(battery >= BATTERY_UNKNOWN && battery <= BATTERY_NOT_PRESENT) << battery;
        cacheStateEnum state;
        data.getCacheState(state);
        EXPECT_TRUE(state >= CACHE_STATE_NONE && state <= CACHE_STATE_DISABLED_BACKUP_POWER_CABLE_ERROR) << state;
        rebuildPriorityEnum rebuild;
        data.getRebuildPriority(rebuild);
        EXPECT_TRUE(rebuild >= REBUILD_PRIORITY_LOW && rebuild <= REBUILD_PRIORITY_MEDIUM_HIGH) << rebuild;
        controllerOperationalStatusEnum status;
        data.getControllerOperationalStatus(status);
        EXPECT_TRUE(status >= CONTROLLER_OPSTATUS_OK && status <= CONTROLLER_OPSTATUS_ERROR) << status;
        unsigned short percent;
        data.getCacheReadPercent(percent);
        // The limit is 255, not 100, so values from 101 to 254 are accepted here.
        EXPECT_LT(percent, 255);
    }
}

}  // namespace
