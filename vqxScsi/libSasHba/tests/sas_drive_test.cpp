// Physical drive data over the simulated HBAs: identity, capacity, speed,
// SMART, grown defects, places, SSD wear and drive carriers.
#include "sas_internal.h"
#include "sashba_sim.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using kesta::testing::SasListTest;
using namespace kesta::testing::sas_topology;

constexpr const char *kModel3 = kBoardModel3;
constexpr const char *kModel5 = kBoardModel5;
constexpr const char *kModel10 = kBoardModel10;
constexpr const char *kSasDisk = "5000c50000000001";
constexpr const char *kSataDisk = "5000c50000000002";

// One SAS disk on phy 5 of a model-3 HBA.
std::string on_phy5(const std::string &lines, const char *flags = "", const char *board = kModel3)
{
    return hba_block(board, std::string("  phy 5 -> ") + kSasDisk + "\n") + disk(kSasDisk, lines, flags);
}

using SasDrive = SasListTest;

TEST_F(SasDrive, ARecordFromWhatTheDiskSays)
{
    ASSERT_EQ(create(on_phy5("  last-lba 1171874999\n  block-size 512\n  rpm 10025\n"), 1), 0);
    pass();
    ASSERT_EQ(drive_count(), 1);
    PSAS_LL_PHYDRV n = drive(kSasDisk);
    ASSERT_NE(n, nullptr);
    const VQX_SAS_PHYSICAL &d = n->Data;
    EXPECT_EQ(d.HbaIndex, 0u);
    EXPECT_EQ(d.Index, 1u);
    EXPECT_STREQ(d.Model, "ACME    DISK-X600       ");
    EXPECT_STREQ(d.FWRev, "HPD3");
    EXPECT_STREQ(d.SerialNumber, "SN5000c50000000001");
    EXPECT_STREQ(d.szSASAddress, "5000C50000000001");
    EXPECT_EQ(d.Capacity, 572204u);
    EXPECT_EQ(d.NumOfBlocks, 1171875000u);
    EXPECT_EQ(d.BlockSize, 512u);
    EXPECT_EQ(d.RotationalSpeed, 3);
    EXPECT_EQ(d.PredictiveFailure, 2);
    EXPECT_EQ(d.phyDrvSmartSupported, 3);
    EXPECT_EQ(d.UsedReallocs, 0u);
    EXPECT_EQ(d.bDrvType, 2);
    EXPECT_EQ(d.bPhyIdentifier, 5);
    EXPECT_EQ(d.Placement, 2);  // model 3: every port internal
    EXPECT_EQ(d.HotPlug, 2);
    EXPECT_EQ(d.MemberLogDrv, kMemberNone);
    EXPECT_EQ(d.phyDrvMediaType, 2);
    EXPECT_EQ(d.phyDrvSSDWearStatus, 1);
    EXPECT_EQ(d.phyDrvSSDEstHoursRemaining, 0xFFFFFFFFu);
    EXPECT_EQ(d.phyDrvAuthenticationStatus, 1);
    EXPECT_EQ(d.phyDrvBehindExpander, 0);
    EXPECT_STREQ(d.HWLocation, "Slot 0");
    EXPECT_STREQ(d.LocationString, "Port 1I Device 5");
    EXPECT_STREQ(d.OsName, "");
    EXPECT_EQ(d.Status, kDrvStatusOk);
    EXPECT_EQ(d.Condition, kCondOk);
    EXPECT_EQ(n->Position.Index, 0u);
    EXPECT_EQ(n->Position.PhyId, 5u);
    EXPECT_EQ(n->Status, 1);
    EXPECT_EQ(n->bGhost, 0);
    EXPECT_EQ(hba()->Data.OverallCondition, kCondOk);

    // The text written without a bay stays.
    pass();
    EXPECT_STREQ(d.LocationString, "Port 1I Device 5");
    EXPECT_EQ(drive_count(), 1);
}

TEST_F(SasDrive, CapacitySpeedSmartAndDefects)
{
    struct Case {
        const char *name;
        std::string lines;
        ULONG capacity, blocks, block_size;
        BYTE speed, predictive, status;
        ULONG reallocs;
    } const cases[] = {
        {"600 GB in 512-byte blocks", "  last-lba 1171874999\n", 572204, 1171875000, 512, 3, 2, 2, 0},
        {"4 TB, past the 10-byte form", "  last-lba 7814037167\n", 3815447, 0, 512, 3, 2, 2, 0},
        {"4096-byte blocks", "  last-lba 976754645\n  block-size 4096\n", 3815447, 976754646, 4096, 3, 2, 2, 0},
        {"no block length", "  block-size 0\n", 0, 585937500, 0, 3, 2, 5, 0},
        {"a block length above 1 MiB", "  block-size 2097152\n", 0, 585937500, 2097152, 3, 2, 5, 0},
        {"READ CAPACITY refused", "  fail read-capacity status 2\n", 0, 0, 0, 3, 2, 5, 0},
        {"READ CAPACITY (16) refused", "  last-lba 7814037167\n  fail read-capacity-16 status 2\n", 0, 0, 0, 3, 2,
         5, 0},
        {"7200 rpm", "  rpm 7200\n", 286102, 585937500, 512, 2, 2, 2, 0},
        {"7300 rpm", "  rpm 7300\n", 286102, 585937500, 512, 1, 2, 2, 0},
        {"5400 rpm", "  rpm 5400\n", 286102, 585937500, 512, 1, 2, 2, 0},
        {"15000 rpm", "  rpm 15000\n", 286102, 585937500, 512, 4, 2, 2, 0},
        {"10099 rpm", "  rpm 10099\n", 286102, 585937500, 512, 3, 2, 2, 0},
        {"the geometry page refused", "  fail mode-04 status 2\n", 286102, 585937500, 512, 1, 2, 2, 0},
        {"a geometry page too short", "  fail mode-04 bytes 20\n", 286102, 585937500, 512, 1, 2, 2, 0},
        {"failure predicted, qualifier 10h", "  smart-sense 0x5d 0x10\n", 286102, 585937500, 512, 3, 4, 3, 0},
        {"failure predicted, qualifier 0", "  smart-sense 0x5d 0\n", 286102, 585937500, 512, 3, 3, 3, 0},
        {"another sense code", "  smart-sense 0x0b 0x01\n", 286102, 585937500, 512, 3, 2, 2, 0},
        {"SMART reporting disabled", "  smart disabled\n  smart-sense 0x5d 0x10\n", 286102, 585937500, 512, 3, 1,
         2, 0},
        {"the exceptions page refused", "  fail mode-1c status 2\n", 286102, 585937500, 512, 3, 1, 2, 0},
        {"the exceptions log refused", "  fail log-2f status 2\n", 286102, 585937500, 512, 3, 1, 2, 0},
        {"64 bytes of defects, physical sector", "  defects 5 64\n", 286102, 585937500, 512, 3, 2, 2, 8},
        {"64 bytes of defects, bytes from index", "  defects 4 64\n", 286102, 585937500, 512, 3, 2, 2, 8},
        {"64 bytes of defects, short block", "  defects 0 64\n", 286102, 585937500, 512, 3, 2, 2, 16},
        {"64 bytes of defects, vendor-specific", "  defects 6 64\n", 286102, 585937500, 512, 3, 2, 2, 16},
        {"64 bytes of defects, long block", "  defects 3 64\n", 286102, 585937500, 512, 3, 2, 2, 0},
        {"a defect header too short", "  defects 5 64\n  fail defects bytes 3\n", 286102, 585937500, 512, 3, 2, 2,
         0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        restart();
        ASSERT_EQ(create(on_phy5(c.lines), 1), 0);
        pass();
        PSAS_LL_PHYDRV n = drive(kSasDisk);
        ASSERT_NE(n, nullptr);
        const VQX_SAS_PHYSICAL &d = n->Data;
        EXPECT_EQ(d.Capacity, c.capacity);
        EXPECT_EQ(d.NumOfBlocks, c.blocks);
        EXPECT_EQ(d.BlockSize, c.block_size);
        EXPECT_EQ(d.RotationalSpeed, c.speed);
        EXPECT_EQ(d.PredictiveFailure, c.predictive);
        EXPECT_EQ(d.Status, c.status);
        EXPECT_EQ(d.Condition, c.status == 2 ? kCondOk : c.status == 3 ? kCondDegraded : kCondFailed);
        EXPECT_EQ(d.UsedReallocs, c.reallocs);
    }
}

// The command lines sent to one device that name one command.
std::size_t sent(const kesta::testing::SasHbaSim &sim, const char *address, const std::string &command)
{
    std::size_t n = 0;
    for (const std::string &l : sim.commands(std::string("dest=") + address + " ")) {
        const std::size_t at = l.find(" " + command);
        n += at != std::string::npos &&
             (at + command.size() + 1 == l.size() || l[at + command.size() + 1] == ' ');
    }
    return n;
}

TEST_F(SasDrive, WhatIsReadOnceAndWhatEveryPass)
{
    const std::string topo = hba_block(kModel3, std::string("  phy 4 -> ") + kSasDisk + "\n  phy 5 -> " + kSataDisk +
                                              "\n") +
                             disk(kSasDisk, "  smart disabled\n  defects 5 16\n") + disk(kSataDisk, "", " sata");
    ASSERT_EQ(create(topo, 1), 0);
    pass();
    pass();
    pass();
    struct Want {
        const char *address, *command;
        std::size_t count;
    } const want[] = {
        // The serial number is read to look a new drive up, then once more
        // while it is unknown; a SATA drive's every pass.
        {kSasDisk, "vpd-80", 2},
        {kSataDisk, "vpd-80", 4},
        {kSasDisk, "read-capacity", 1},
        {kSataDisk, "read-capacity", 3},
        {kSasDisk, "mode-04", 1},
        {kSataDisk, "mode-04", 0},  // a SATA drive's speed is "other" unasked
        {kSasDisk, "mode-1c", 1},  // SMART support is asked once
        {kSasDisk, "log-2f", 0},  // and with reporting disabled, never read
        {kSataDisk, "log-2f", 3},
        {kSasDisk, "defects", 3},
        {kSataDisk, "defects", 0},
        {kSasDisk, "log-00", 3},
        {kSataDisk, "identify", 3},
        {kSasDisk, "inquiry", 3},
    };
    for (const Want &w : want)
        EXPECT_EQ(sent(*sim_, w.address, w.command), w.count) << w.address << " " << w.command;
    EXPECT_EQ(drive(kSasDisk)->Data.UsedReallocs, 2u);
    EXPECT_EQ(drive(kSasDisk)->Data.PredictiveFailure, 1);
    const VQX_SAS_PHYSICAL &sata = drive(kSataDisk)->Data;
    EXPECT_EQ(sata.bDrvType, 3);
    EXPECT_EQ(sata.RotationalSpeed, 1);
    EXPECT_EQ(sata.phyDrvMediaType, 2);
    EXPECT_EQ(sata.Capacity, 286102u);
    // The STP commands went to the known drive: its phy, any port.
    EXPECT_EQ(sim_->commands(std::string("stp dest=") + kSataDisk + " phy=5 port=255 fis=2780ec").size(), 3u);

    // With the defect read paced by a poll time of 1800 seconds, the list
    // is read every other pass.
    head_.PollTime = 1800;
    pass();  // the HBA takes the poll time at the end of this pass
    const std::size_t before = sent(*sim_, kSasDisk, "defects");
    for (int i = 0; i < 4; ++i)
        pass();
    EXPECT_EQ(sent(*sim_, kSasDisk, "defects") - before, 2u);
}

TEST_F(SasDrive, SmartSupportIsAskedAgainWhileTheAnswerIsUnknown)
{
    // The first questions fail; the drive answers from the third pass on
    // and predicts a failure.
    const std::string failing = "  smart-sense 0x5d 0x10\n  fail mode-1c status 2\n";
    ASSERT_EQ(create(on_phy5(failing), 1), 0);
    pass();
    pass();
    const VQX_SAS_PHYSICAL &d = drive(kSasDisk)->Data;
    EXPECT_EQ(d.PredictiveFailure, 1);
    EXPECT_EQ(d.Status, kDrvStatusOk);
    EXPECT_EQ(sent(*sim_, kSasDisk, "mode-1c"), 2u);
    EXPECT_EQ(sent(*sim_, kSasDisk, "log-2f"), 0u);

    sim_->rewrite(on_phy5("  smart-sense 0x5d 0x10\n"));
    pass();
    EXPECT_EQ(d.phyDrvSmartSupported, 3);
    EXPECT_EQ(d.PredictiveFailure, 4);
    EXPECT_EQ(d.Status, kDrvStatusPredictiveFailure);
    EXPECT_EQ(d.Condition, kCondDegraded);
    // Known now: not asked again.
    pass();
    EXPECT_EQ(sent(*sim_, kSasDisk, "mode-1c"), 3u);
    EXPECT_EQ(sent(*sim_, kSasDisk, "log-2f"), 2u);
}

TEST_F(SasDrive, APredictionOutlivesTheLogPageFailing)
{
    // The sense the page reports and the prediction it gives: every
    // prediction is kept, the lowest as well.
    const struct {
        const char *sense;
        BYTE predictive;
    } predictions[] = {{"0x5d 0", 3}, {"0x5d 0x10", 4}, {"0x5d 0xf0", 18}};
    for (const auto &p : predictions) {
        for (const char *fault : {"status 2", "errno EIO"}) {
            SCOPED_TRACE(std::string(p.sense) + ", " + fault);
            const std::string predicting = std::string("  smart-sense ") + p.sense + "\n";
            restart();
            ASSERT_EQ(create(on_phy5(predicting), 1), 0);
            pass();
            const VQX_SAS_PHYSICAL &d = drive(kSasDisk)->Data;
            ASSERT_EQ(d.PredictiveFailure, p.predictive);
            ASSERT_EQ(d.Status, kDrvStatusPredictiveFailure);
            // Two passes without the informational exceptions page, then it
            // answers again: the drive predicts its failure throughout.
            sim_->rewrite(on_phy5(predicting + "  fail log-2f " + fault + "\n"));
            for (int i = 0; i < 3; ++i) {
                if (i == 2)
                    sim_->rewrite(on_phy5(predicting));
                pass();
                EXPECT_EQ(d.PredictiveFailure, p.predictive);
                EXPECT_EQ(d.Status, kDrvStatusPredictiveFailure);
                EXPECT_EQ(d.Condition, kCondDegraded);
            }
            EXPECT_EQ(sent(*sim_, kSasDisk, "log-2f"), 4u);
        }
    }

    // Another disk in its place whose page cannot be read has no prediction
    // of its own.
    const std::string other = "5000c500000000aa";
    sim_->rewrite(hba_block(kModel3, "  phy 5 -> " + other + "\n") + disk(other, "  fail log-2f status 2\n"));
    pass();
    const VQX_SAS_PHYSICAL &d = drive(other)->Data;
    EXPECT_EQ(d.PredictiveFailure, 1);
    EXPECT_EQ(d.Status, kDrvStatusOk);
}

TEST_F(SasDrive, AnotherDiskInTheSamePlaceTakesTheRecord)
{
    ASSERT_EQ(create(on_phy5("  last-lba 1171874999\n"), 1), 0);
    pass();
    const std::string other = "5000c500000000aa";
    sim_->rewrite(hba_block(kModel3, "  phy 5 -> " + other + "\n") + disk(other, "  last-lba 7814037167\n"));
    pass();
    ASSERT_EQ(drive_count(), 1);
    PSAS_LL_PHYDRV n = drive(other);
    ASSERT_NE(n, nullptr);
    EXPECT_EQ(n->Data.Index, 1u);
    EXPECT_STREQ(n->Data.SerialNumber, "SN5000c500000000aa");
    EXPECT_EQ(n->Data.Capacity, 3815447u);
    EXPECT_EQ(n->Data.Status, kDrvStatusOk);
}

TEST_F(SasDrive, ADriveThatMovedKeepsItsRecordAndIsWhereItIsNow)
{
    // Moved from phy 6 to phy 5: the walk reaches the new place first, then
    // the old, empty one.
    ASSERT_EQ(create(hba_block(kModel3, std::string("  phy 6 -> ") + kSasDisk + "\n") + disk(kSasDisk, ""), 1), 0);
    pass();
    sim_->rewrite(hba_block(kModel3, std::string("  phy 5 -> ") + kSasDisk + "\n  phy 6\n") + disk(kSasDisk, ""));
    for (int i = 0; i < 2; ++i) {
        pass();
        ASSERT_EQ(drive_count(), 1);
        PSAS_LL_PHYDRV n = drive(kSasDisk);
        EXPECT_EQ(n->Data.Index, 1u);
        EXPECT_EQ(n->Position.PhyId, 5u);
        EXPECT_EQ(n->Data.Status, kDrvStatusOk);
        EXPECT_EQ(n->Data.Condition, kCondOk);
    }
}

TEST_F(SasDrive, SsdWear)
{
    struct Case {
        const char *name;
        const char *board;
        std::string lines;
        const char *flags;
        ULONG hours, endurance, estimate;
        BYTE wear, status;
    } const cases[] = {
        {"a quarter of its endurance", kModel10, "  workload 20000 2500\n", " ssd", 20000, 2500, 60000, 2, 2},
        {"96 percent", kModel10, "  workload 20000 9600\n", " ssd", 20000, 9600, 833, 4, 2},
        {"98.5 percent", kModel10, "  workload 20000 9850\n", " ssd", 20000, 9850, 304, 5, 2},
        {"worn out with the SMART trip", kModel10, "  workload 20000 10001 smart\n", " ssd", 20000, 10001, 0, 6,
         10},
        {"past full endurance without the trip", kModel10, "  workload 20000 10001\n", " ssd", 20000, 10001, 0, 5,
         2},
        {"the trip below full endurance", kModel10, "  workload 20000 9999 smart\n", " ssd", 20000, 9999, 2, 5, 2},
        {"few hours left", kModel10, "  workload 1000 9000\n", " ssd", 1000, 9000, 111, 3, 2},
        {"no hours yet", kModel10, "  workload 0 2500\n", " ssd", 0, 2500, 0xFFFFFFFF, 2, 2},
        {"power-on hours FFFFh", kModel10, "  workload 65535 2500\n", " ssd", 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF,
         1, 2},
        {"endurance above 7FFFh", kModel10, "  workload 100 32768\n", " ssd", 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF,
         1, 2},
        {"an older log version", kModel10, "  workload 20000 2500 version \"QV02\"\n", " ssd", 0xFFFFFFFF,
         0xFFFFFFFF, 0xFFFFFFFF, 1, 2},
        {"a newer log version", kModel10, "  workload 20000 2500 version \"QV10\"\n", " ssd", 20000, 2500, 60000,
         2, 2},
        {"the log refused", kModel10, "  workload 20000 2500\n  fail log-36 status 2\n", " ssd", 0xFFFFFFFF,
         0xFFFFFFFF, 0xFFFFFFFF, 1, 2},
        {"a log too short", kModel10, "  workload 20000 2500\n  fail log-36 bytes 60\n", " ssd", 0xFFFFFFFF,
         0xFFFFFFFF, 0xFFFFFFFF, 1, 2},
        {"an SSD without the log", kModel10, "", " ssd", 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 1, 2},
        {"on a model-5 HBA", kModel5, "  workload 20000 2500\n", " ssd", 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 1, 2},
        {"a SATA SSD", kModel10, "  workload 20000 2500\n", " sata ssd", 20000, 2500, 60000, 2, 2},
        {"a SATA SSD's log refused", kModel10, "  workload 20000 2500\n  fail log-ext-b6 errno EIO\n", " sata ssd",
         0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 1, 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        restart();
        ASSERT_EQ(create(on_phy5(c.lines, c.flags, c.board), 1), 0);
        pass();
        const VQX_SAS_PHYSICAL &d = drive(kSasDisk)->Data;
        EXPECT_EQ(d.phyDrvMediaType, 3);
        EXPECT_EQ(d.RotationalSpeed, 5);
        EXPECT_EQ(d.phyDrvPowerOnHours, c.hours);
        EXPECT_EQ(d.phyDrvSSDPercentEnduranceUsed, c.endurance);
        EXPECT_EQ(d.phyDrvSSDEstHoursRemaining, c.estimate);
        EXPECT_EQ(d.phyDrvSSDWearStatus, c.wear);
        EXPECT_EQ(d.Status, c.status);
        EXPECT_EQ(d.Condition, c.status == 2 ? kCondOk : kCondDegraded);
    }
}

TEST_F(SasDrive, AnInvalidWorkloadLogStaysInvalid)
{
    ASSERT_EQ(create(on_phy5("  workload 65535 2500\n", " ssd", kModel10), 1), 0);
    pass();
    const VQX_SAS_PHYSICAL &d = drive(kSasDisk)->Data;
    EXPECT_EQ(d.phyDrvWorkLoadLogInvalid, 1);
    // A log that would wear the drive out later changes neither the wear
    // status nor the drive's status.
    sim_->rewrite(on_phy5("  workload 20000 10001 smart\n", " ssd", kModel10));
    pass();
    EXPECT_EQ(d.phyDrvSSDWearStatus, 1);
    EXPECT_EQ(d.Status, kDrvStatusOk);
    EXPECT_EQ(d.phyDrvWLLSmart, 1);
}

TEST_F(SasDrive, DriveCarriersAndBays)
{
    struct Case {
        const char *name;
        std::string lines;
        BYTE auth, app, boot, status;
        const char *location;
    } const cases[] = {
        {"authenticated", "  carrier 1 7 3\n", 4, 7, 3, 2, "Port 1I Bay 4"},
        {"not authenticated", "  carrier 255 7 3\n", 3, 0, 0, 12, "Port 1I Bay 4"},
        {"not authenticated and failed", "  carrier 255 7 3\n  block-size 0\n", 3, 0, 0, 5, "Port 1I Bay 4"},
        {"authentication not supported", "  carrier 0 7 3\n", 2, 0, 0, 2, "Port 1I Bay 4"},
        {"no carrier present", "  carrier absent\n", 1, 0, 0, 2, "Port 1I Bay 4"},
        {"the carrier's registers not read", "  carrier 1 7 3\n", 4, 0, 0, 2, "Port 1I Bay 4"},
        // Without a bay the location gives no carrier handle either.
        {"no bay reported", "  carrier 1 7 3\n", 1, 0, 0, 2, "Port 1I Device 4"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        restart();
        const std::string name = c.name;
        std::string lines = c.lines + "  scsi 12\n  i2c-handle 9\n";
        if (name != "no bay reported")
            lines += "  bay 4\n";
        const std::string more = name == "the carrier's registers not read" ? "  fail i2c rc 1\n" : "";
        const std::string phys = std::string("  phy 4 -> ") + kSasDisk + "\n" + more;
        ASSERT_EQ(create(hba_block(kModel3, phys) + disk(kSasDisk, lines), 1), 0);
        pass();
        PSAS_LL_PHYDRV n = drive(kSasDisk);
        const VQX_SAS_PHYSICAL &d = n->Data;
        EXPECT_EQ(d.phyDrvAuthenticationStatus, c.auth);
        EXPECT_EQ(d.phyDrvCadrelAppFWVersion, c.app);
        EXPECT_EQ(d.phyDrvCadrelBootldrFwVersion, c.boot);
        EXPECT_EQ(d.Status, c.status);
        EXPECT_EQ(d.Condition, c.status == 2 ? kCondOk : c.status == 12 ? kCondDegraded : kCondFailed);
        EXPECT_EQ(d.phyDrvCadrelI2CHandle, name == "no bay reported" ? 0 : 9);
        EXPECT_STREQ(d.LocationString, c.location);
    }
    // The location was asked for the drive's SCSI address, the carrier's
    // registers over I2C with its handle.
    EXPECT_EQ(sim_->commands("scsi-address of=5000c50000000001").size(), 1u);
    EXPECT_EQ(sim_->commands("location of=0:0:12:0").size(), 1u);
    EXPECT_EQ(sim_->commands("cadrel-info handle=0").size(), 1u);  // no bay: no handle either
}

TEST_F(SasDrive, ACarrierThatTurnsUnauthenticated)
{
    const std::string lines = "  scsi 12\n  bay 4\n  i2c-handle 9\n";
    ASSERT_EQ(create(hba_block(kModel3, std::string("  phy 4 -> ") + kSasDisk + "\n") +
                         disk(kSasDisk, lines + "  carrier 1 7 3\n"), 1),
              0);
    pass();
    EXPECT_EQ(sim_->commands("i2c handle=9 offset=0 length=13").size(), 1u);
    const VQX_SAS_PHYSICAL &d = drive(kSasDisk)->Data;
    // An answer of no known meaning changes nothing.
    sim_->rewrite(hba_block(kModel3, std::string("  phy 4 -> ") + kSasDisk + "\n") +
                  disk(kSasDisk, lines + "  carrier 9 8 8\n"));
    pass();
    EXPECT_EQ(d.phyDrvAuthenticationStatus, 4);
    EXPECT_EQ(d.phyDrvCadrelAppFWVersion, 7);
    EXPECT_EQ(d.phyDrvCadrelBootldrFwVersion, 3);
    sim_->rewrite(hba_block(kModel3, std::string("  phy 4 -> ") + kSasDisk + "\n") +
                  disk(kSasDisk, lines + "  carrier 255 7 3\n"));
    pass();
    EXPECT_EQ(d.phyDrvAuthenticationStatus, 3);
    EXPECT_EQ(d.Status, kDrvStatusNotAuthenticated);
    EXPECT_EQ(hba()->Data.OverallCondition, kCondDegraded);
    // Put right again: the status follows in the same pass.
    sim_->rewrite(hba_block(kModel3, std::string("  phy 4 -> ") + kSasDisk + "\n") +
                  disk(kSasDisk, lines + "  carrier 1 7 3\n"));
    pass();
    EXPECT_EQ(d.Status, kDrvStatusOk);
    EXPECT_EQ(hba()->Data.OverallCondition, kCondOk);
}

TEST_F(SasDrive, PlacementByHbaModel)
{
    struct Case {
        const char *board;
        int phy;
        BYTE placement, hotplug;
        const char *location;
    } const cases[] = {
        {kModel3, 5, 2, 2, "Port 1I Device 5"},
        {kModel5, 2, 2, 2, "Port 2I Device 2"},
        {kModel5, 5, 3, 2, "Port 1E Device 5"},
        {kBoardModel7, 1, 3, 2, "Port 1E Device 1"},  // model 7: external
        {kModel10, 5, 3, 2, "Port 1I Device 5"},  // the connector name the HBA gives
        {kBoardGeneric, 5, 1, 3, " Device 5"},  // a generic HBA
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.board) + " phy " + std::to_string(c.phy));
        restart();
        ASSERT_EQ(create(hba_block(c.board, "  phy " + std::to_string(c.phy) + " -> " + kSasDisk + "\n") +
                             disk(kSasDisk, ""),
                         1),
                  0);
        pass();
        const VQX_SAS_PHYSICAL &d = drive(kSasDisk)->Data;
        EXPECT_EQ(d.Placement, c.placement);
        EXPECT_EQ(d.HotPlug, c.hotplug);
        EXPECT_STREQ(d.LocationString, c.location);
    }
}

TEST_F(SasDrive, ADiskWithoutIdentificationOrThatStopsAnswering)
{
    // Blanks for vendor and product: the drive answered but named nothing.
    ASSERT_EQ(create(hba_block(kModel3, std::string("  phy 5 -> ") + kSasDisk + "\n") + "disk " + kSasDisk +
                         "\n  vendor \" \"\n  product \" \"\n",
                     1),
              0);
    pass();
    EXPECT_EQ(drive(kSasDisk)->Data.Status, kDrvStatusNoIdentity);
    EXPECT_EQ(drive(kSasDisk)->Data.Condition, kCondFailed);

    // A disk that does not answer INQUIRY is not refreshed: its place
    // counts as empty, and it is missing (before, status 4: now 8).
    sim_->rewrite(on_phy5("  fail inquiry status 2\n"));
    pass();
    EXPECT_EQ(drive(kSasDisk)->Data.Status, 8);
    pass();
    EXPECT_EQ(drive_count(), 0);
}

}  // namespace
