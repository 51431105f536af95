// Logical drives over the simulated HBAs: RAID sets, membership, ghosts,
// the removal of drives not seen, the HBA's overall condition, and the SCSI
// generic device names.
#include "sas_internal.h"
#include "sashba_sim.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using kesta::testing::SasListTest;
using namespace kesta::testing::sas_topology;

// Disk n (from 1) has the address 5000c500000000NN (NN hexadecimal).
std::string addr(int n)
{
    char b[17];
    std::snprintf(b, sizeof b, "5000c500000000%02x", n);
    return b;
}

// A model-10 HBA with disks 1 to `disks` on phys 0 to disks - 1, then
// `more` (RAID sets and anything else).
std::string topology(int disks, const std::string &more, const std::string &hba_more = "")
{
    std::string phys;
    std::string disk_blocks;
    for (int n = 1; n <= disks; ++n) {
        phys += "  phy " + std::to_string(n - 1) + " -> " + addr(n) + "\n";
        disk_blocks += disk(addr(n));
    }
    return hba_block(kBoardModel10, phys + hba_more) + disk_blocks + more;
}

std::vector<ULONG> list(const SAS_DRV_LIST &l)
{
    return std::vector<ULONG>(l.drives, l.drives + std::min<ULONG>(l.NumEntries, 16));
}

using SasLogicalDrive = SasListTest;

TEST_F(SasLogicalDrive, ARaidSetAndItsMembers)
{
    const std::string raid = "raid 0\n  type 2\n  capacity 572000\n  stripe 256\n"
                             "  drive " + addr(1) + " usage 1\n  drive " + addr(2) + " usage 1\n"
                             "  drive " + addr(3) + " usage 2\n  drive " + addr(4) + " usage 0\n";
    ASSERT_EQ(create(topology(5, raid), 1), 0);
    pass();
    PSAS_LL_LOGDRV l = logical_drive(1);
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(l->pNext, nullptr);
    const VQX_SAS_LOGICAL &d = l->Data;
    EXPECT_EQ(d.HbaIndex, 0u);
    EXPECT_EQ(d.RaidLevel, 3);
    EXPECT_EQ(d.Status, 2);
    EXPECT_EQ(d.Condition, kCondOk);
    EXPECT_EQ(d.Capacity, 572000u);
    EXPECT_EQ(d.StripeSize, 256u);
    EXPECT_EQ(d.RebuildingDisk, 0xFFFFFFFFu);
    EXPECT_EQ(d.RebuildingPercent, 255);
    EXPECT_STREQ(d.HWLocation, "Slot 0");
    EXPECT_STREQ(d.OsName, "");
    EXPECT_EQ(list(d.DiskIds), (std::vector<ULONG>{1, 2, 4}));
    EXPECT_EQ(list(d.SpareIds), (std::vector<ULONG>{3}));
    const BYTE member[] = {kMemberData, kMemberData, kMemberSpare, kMemberNone, kMemberNone};
    for (int n = 1; n <= 5; ++n) {
        SCOPED_TRACE(n);
        ASSERT_NE(drive(addr(n)), nullptr);
        EXPECT_EQ(drive(addr(n))->Data.Index, static_cast<ULONG>(n));
        EXPECT_EQ(drive(addr(n))->Data.MemberLogDrv, member[n - 1]);
    }
    EXPECT_EQ(hba()->Data.OverallCondition, kCondOk);
}

TEST_F(SasLogicalDrive, LevelsAndStatuses)
{
    struct Case {
        int type, status;
        BYTE level, ld_status, condition;
    } const cases[] = {
        {1, 0, 2, 2, 2}, {2, 1, 3, 3, 3}, {3, 3, 4, 5, 4}, {4, 4, 5, 6, 4},
        {5, 5, 6, 1, 1}, {8, 0, 7, 2, 2}, {0, 0, 1, 2, 2}, {6, 9, 1, 1, 1},
    };
    std::string raids;
    int set = 0;
    for (const Case &c : cases) {
        raids += "raid " + std::to_string(set) + "\n  type " + std::to_string(c.type) + "\n  status " +
                 std::to_string(c.status) + "\n  drive " + addr(set + 1) + "\n";
        ++set;
    }
    ASSERT_EQ(create(topology(8, raids), 1), 0);
    pass();
    set = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE("type " + std::to_string(c.type) + " status " + std::to_string(c.status));
        PSAS_LL_LOGDRV l = logical_drive(static_cast<ULONG>(++set));
        ASSERT_NE(l, nullptr);
        EXPECT_EQ(l->Data.RaidLevel, c.level);
        EXPECT_EQ(l->Data.Status, c.ld_status);
        EXPECT_EQ(l->Data.Condition, c.condition);
    }
}

TEST_F(SasLogicalDrive, RebuildingAndDriveStatuses)
{
    const std::string raid = "raid 0\n  type 5\n  status 2\n  information 40\n"
                             "  drive " + addr(1) + " status 0\n  drive " + addr(2) + " status 1\n"
                             "  drive " + addr(3) + " status 1\n  drive " + addr(4) + " status 2\n"
                             "  drive " + addr(5) + " status 3\n  drive " + addr(6) + " status 7\n";
    ASSERT_EQ(create(topology(6, raid), 1), 0);
    pass();
    const VQX_SAS_LOGICAL &l = logical_drive(1)->Data;
    EXPECT_EQ(l.Status, 4);
    EXPECT_EQ(l.Condition, kCondDegraded);
    EXPECT_EQ(l.RebuildingPercent, 40);
    EXPECT_EQ(l.RebuildingDisk, 2u);  // the first drive being rebuilt
    const BYTE status[] = {2, 2, 2, 5, 3, 1};
    const BYTE condition[] = {2, 2, 2, 4, 3, 1};
    for (int n = 1; n <= 6; ++n) {
        SCOPED_TRACE(n);
        EXPECT_EQ(drive(addr(n))->Data.Status, status[n - 1]);
        EXPECT_EQ(drive(addr(n))->Data.Condition, condition[n - 1]);
    }
    // Failed and degraded data members alone do not count; the degraded
    // one does, as degraded.
    EXPECT_EQ(hba()->Data.OverallCondition, kCondDegraded);
}

TEST_F(SasLogicalDrive, SixteenMembersAreListed)
{
    // Seventeen members, named in descending order: the first sixteen are
    // listed, in ascending order.
    std::string raid = "raid 0\n";
    for (int n = 17; n >= 1; --n)
        raid += "  drive " + addr(n) + "\n";
    ASSERT_EQ(create(topology(17, raid), 1), 0);
    pass();
    std::vector<ULONG> want;
    for (ULONG n = 2; n <= 17; ++n)
        want.push_back(n);
    EXPECT_EQ(logical_drive(1)->Data.DiskIds.NumEntries, 16u);
    EXPECT_EQ(list(logical_drive(1)->Data.DiskIds), want);
    EXPECT_EQ(drive(addr(1))->Data.MemberLogDrv, kMemberData);
}

TEST_F(SasLogicalDrive, AConfiguredDriveTheWalkDidNotFindIsAGhost)
{
    const std::string ghost = "5000c50000000077";
    const std::string raid = "raid 0\n  drive " + addr(1) + "\n  drive " + ghost +
                             " model \"ACME    DISK-X900\" firmware \"HPD7\" serial \" GH 0S T1 \"\n";
    ASSERT_EQ(create(topology(1, raid), 1), 0);
    pass();
    PSAS_LL_PHYDRV g = drive(ghost);
    ASSERT_NE(g, nullptr);
    const VQX_SAS_PHYSICAL &d = g->Data;
    EXPECT_EQ(g->bGhost, 1);
    EXPECT_EQ(d.Index, 2u);
    EXPECT_EQ(d.HbaIndex, 0u);
    EXPECT_EQ(std::string(d.Model), "ACME    DISK-X900" + std::string(23, ' '));  // all 40 bytes
    EXPECT_STREQ(d.FWRev, "HPD7    ");
    EXPECT_STREQ(d.SerialNumber, "GH0ST1");
    EXPECT_STREQ(d.szSASAddress, "5000C50000000077");
    EXPECT_STREQ(d.LocationString, "Unknown (2)");
    EXPECT_EQ(d.Placement, 1);
    EXPECT_EQ(d.bDrvType, 1);
    EXPECT_EQ(d.phyDrvMediaType, 1);
    EXPECT_EQ(d.HotPlug, 2);
    EXPECT_EQ(d.phyDrvSSDWearStatus, 1);
    EXPECT_EQ(d.phyDrvPowerOnHours, 0xFFFFFFFFu);
    EXPECT_EQ(d.phyDrvSSDPercentEnduranceUsed, 0xFFFFFFFFu);
    EXPECT_EQ(d.phyDrvSSDEstHoursRemaining, 0xFFFFFFFFu);
    EXPECT_EQ(d.phyDrvAuthenticationStatus, 1);
    EXPECT_EQ(d.Status, kDrvStatusOk);
    EXPECT_EQ(d.Condition, kCondOk);
    EXPECT_EQ(d.MemberLogDrv, kMemberData);
    EXPECT_EQ(list(logical_drive(1)->Data.DiskIds), (std::vector<ULONG>{1, 2}));

    // Named again: the same ghost, seen.
    pass();
    EXPECT_EQ(drive(ghost), g);
    EXPECT_EQ(drive_count(), 2);
    EXPECT_STREQ(d.LocationString, "Unknown (2)");

    // Found at last, on phy 5: the same record, real now, with the drive's
    // own identity and place.
    sim_->rewrite(topology(1, raid + "disk " + ghost + "\n  vendor \"ACME\"\n  product \"DISK-X900\"\n"
                                     "  serial \"GH0ST1\"\n  last-lba 1171874999\n",
                           "  phy 5 -> " + ghost + "\n"));
    pass();
    ASSERT_EQ(drive(ghost), g);
    EXPECT_EQ(g->bGhost, 0);
    EXPECT_EQ(d.Index, 2u);
    EXPECT_EQ(d.Capacity, 572204u);
    EXPECT_EQ(d.bDrvType, 2);
    EXPECT_STREQ(d.LocationString, "Port 1I Device 5");
    EXPECT_EQ(drive_count(), 2);
}

TEST_F(SasLogicalDrive, ASetWhoseConfigurationCannotBeRead)
{
    const std::string sets = "raid 0\n  drive " + addr(1) + "\nraid 1\n  drive " + addr(2) + "\n";
    ASSERT_EQ(create(topology(2, sets), 1), 0);
    pass();
    ASSERT_NE(logical_drive(1), nullptr);
    ASSERT_NE(logical_drive(2), nullptr);
    sim_->rewrite(topology(2, "raid 0\n  drive " + addr(1) + "\n  fail raid-config rc 1\nraid 1\n  drive " + addr(2) +
                                  "\n"));
    pass();
    EXPECT_EQ(logical_drive(1), nullptr);
    ASSERT_NE(logical_drive(2), nullptr);
    EXPECT_EQ(drive(addr(1))->Data.MemberLogDrv, kMemberNone);
    EXPECT_EQ(drive(addr(2))->Data.MemberLogDrv, kMemberData);
    // The indexes up to 253 were tried for the second set still owed.
    EXPECT_EQ(sim_->commands("raid-config set=253").size(), 1u);
    EXPECT_TRUE(sim_->commands("raid-config set=254").empty());
}

TEST_F(SasLogicalDrive, OverallConditionByMembership)
{
    struct Case {
        const char *name;
        std::string entry;  // the RAID entry of disk 2
        BYTE overall;
    } const cases[] = {
        {"a good spare", " usage 2\n", 2},
        {"a failed spare", " usage 2 status 2\n", 3},
        {"a failed non-member", " usage 0 status 2\n", 4},
        {"a failed data member", " usage 1 status 2\n", 2},
        {"a degraded data member", " usage 1 status 3\n", 3},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        restart();
        ASSERT_EQ(create(topology(2, "raid 0\n  drive " + addr(1) + "\n  drive " + addr(2) + c.entry), 1), 0);
        pass();
        EXPECT_EQ(hba()->Data.OverallCondition, c.overall);
        EXPECT_EQ(head_.bOverallCondition, c.overall);
    }
}

TEST_F(SasLogicalDrive, DrivesNotSeen)
{
    // Disk 1 is in a RAID set, disk 2 is not; then both are unplugged
    // (their phys are gone from the HBA's list).
    const std::string raid = "raid 0\n  drive " + addr(1) + "\n";
    ASSERT_EQ(create(topology(2, raid), 1), 0);
    pass();
    sim_->rewrite(hba_block(kBoardModel10, "") + raid);
    pass();
    // The member stays with the status its set reports; the other shows
    // missing for one pass, and the HBA with it.
    EXPECT_EQ(drive(addr(1))->Data.Status, kDrvStatusOk);
    EXPECT_EQ(drive(addr(1))->Data.MemberLogDrv, kMemberData);
    ASSERT_NE(drive(addr(2)), nullptr);
    EXPECT_EQ(drive(addr(2))->Data.Status, 6);
    EXPECT_EQ(drive(addr(2))->Data.Condition, kCondFailed);
    EXPECT_EQ(hba()->Data.OverallCondition, kCondFailed);
    pass();
    EXPECT_EQ(drive(addr(2)), nullptr);
    EXPECT_NE(drive(addr(1)), nullptr);
    EXPECT_EQ(hba()->Data.OverallCondition, kCondOk);

    // Taken out of its set as well, the former member goes the same way.
    sim_->rewrite(hba_block(kBoardModel10, ""));
    pass();
    EXPECT_EQ(drive(addr(1))->Data.Status, 6);
    EXPECT_EQ(logical_drive(1), nullptr);
    pass();
    EXPECT_EQ(drive_count(), 0);
}

TEST_F(SasLogicalDrive, RaidInformationThatCannotBeUsed)
{
    struct Case {
        const char *name;
        std::string hba, raid_fault;
        bool read;  // the RAID information was taken: the set is listed, the unplugged disk missing
    } const cases[] = {
        {"readable", "", "", true},
        {"the request fails", "  fail raid-info rc 1\n", "", false},
        {"255 drives a set at most", "  raid-max-drives 255\n", "", true},
        {"more drives a set than a set can list", "  raid-max-drives 256\n", "", false},
        {"a set of drives with no room claimed for any", "  raid-max-drives 0\n", "", true},
        {"a count of drives beyond the buffer", "  raid-max-drives 2\n", "  fail raid-config bytes 3\n", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        restart();
        const std::string raid = "raid 0\n  drive " + addr(1) + "\n" + c.raid_fault;
        ASSERT_EQ(create(topology(2, raid, c.hba), 1), 0);
        pass();
        const bool listed = logical_drive(1) != nullptr;
        // A refused configuration leaves no set and no ghost behind.
        EXPECT_EQ(listed, c.read && c.raid_fault.empty());
        EXPECT_EQ(drive_count(), 2);
        sim_->rewrite(hba_block(kBoardModel10, "  phy 0 -> " + addr(1) + "\n" + c.hba) + disk(addr(1)) + raid);
        pass();
        ASSERT_NE(drive(addr(2)), nullptr);
        const bool refused_set = !c.raid_fault.empty();
        EXPECT_EQ(drive(addr(2))->Data.Status, c.read || refused_set ? 6 : 2);
    }
}

TEST_F(SasLogicalDrive, ScsiGenericNames)
{
    // The HBA is SCSI host 3. Disk 1 is at target 5 (bay 7), disk 2 at
    // target 6 without a bay; the RAID set of disks 3 and 4 at target 40.
    const std::string more = "raid 0\n  scsi 40\n  drive " + addr(3) + "\n  drive " + addr(4) + "\n"
                             "sg 0 3 0 40 0\n"
                             "sg 1 3 0 5 0\n"
                             "sg 2 3 0 6 0\n"
                             "sg 3 2 0 6 0\n"  // another host's
                             "sg 4 3 0 6 0 type 5\n"  // not a disk or tape
                             "sg 5 3 0 99 0\n"  // nothing there
                             "sg 7 3 0 5 0\n"
                             "  fail sg-id errno EIO\n";
    std::string t = topology(4, more, "  host 3\n");
    auto place = [&](int n, const std::string &lines) {
        const std::string block = "disk " + addr(n) + "\n";
        t.insert(t.find(block) + block.size(), lines);
    };
    place(1, "  scsi 5\n  bay 7\n");
    place(2, "  scsi 6\n");
    place(4, "  bay 2\n");
    ASSERT_EQ(create(t, 1), 0);
    pass();
    EXPECT_STREQ(logical_drive(1)->Data.OsName, "/dev/sg0");
    EXPECT_STREQ(drive(addr(1))->Data.OsName, "/dev/sg1");
    EXPECT_EQ(drive(addr(1))->BayId, 7);
    EXPECT_STREQ(drive(addr(1))->Data.LocationString, "Port 1I Bay 7");
    EXPECT_STREQ(drive(addr(2))->Data.OsName, "/dev/sg2");
    EXPECT_EQ(drive(addr(2))->BayId, 0);
    EXPECT_STREQ(drive(addr(3))->Data.OsName, "");
    // The set's member with a bay got it from the set's location.
    EXPECT_EQ(drive(addr(4))->BayId, 2);
    EXPECT_STREQ(drive(addr(4))->Data.LocationString, "Port 1I Bay 2");
    // The host information carried the controller number; every device
    // was asked for its address.
    EXPECT_EQ(sim_->commands("mpt2ctl code=0x80645A14 host-info ioc=0 -> host 3").size(), 1u);
    for (int n : {0, 1, 2, 3, 4, 5, 7})
        EXPECT_EQ(sim_->commands("sg" + std::to_string(n) + " code=0x00002276 sg-id").size(), 1u) << n;
    EXPECT_EQ(sim_->commands("location of=3:0:99:0").size(), 2u);  // as a set, then as a drive

    // Names are found again on every pass; without the host information,
    // none are.
    pass();
    EXPECT_STREQ(logical_drive(1)->Data.OsName, "/dev/sg0");
    EXPECT_STREQ(drive(addr(1))->Data.OsName, "/dev/sg1");
    std::string failing = t;
    failing.insert(failing.find("  host 3\n"), "  fail host-info errno EIO\n");
    sim_->rewrite(failing);
    pass();
    EXPECT_STREQ(drive(addr(1))->Data.OsName, "");
    EXPECT_STREQ(logical_drive(1)->Data.OsName, "/dev/sg0");  // left as it was
}

}  // namespace
