// What readers get from a refreshed controller: the physical disks,
// logical disks, enclosures and arrays of its foreground page, the
// snapshots the consumer keeps, and drive blinking for Identify.
#include "TesselonController.h"
#include "controller_test_support.h"
#include "page_test_support.h"

#include "kesta_paths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

namespace {

using controller_test::startA;
using controller_test::startB;
using controller_test::startData;

// Finds a disk by its identifier, which need not be its index: drive 300 is the fifth of
// controller C. The pointer leads into the caller's vector and is valid only while that vector
// lives unchanged; null means no such disk.
const TesselonPhysicalDisk *withId(const std::vector<TesselonPhysicalDisk> &disks, int id)
{
    for (const TesselonPhysicalDisk &d : disks)
        if (d.getId() == id)
            return &d;
    return nullptr;
}

// Reduces arrays to their identifiers, so that a whole list can be compared at once, order
// included.
std::vector<std::string> arrayIDs(const std::vector<TesselonZCUArray> &arrays)
{
    std::vector<std::string> ids;
    for (const TesselonZCUArray &a : arrays)
        ids.push_back(a.getArrayID());
    return ids;
}

class Views : public controller_test::ControllerTest {
protected:
    // Both controllers are registered and refreshed before each test body runs. The base class is
    // built first, so the host, logger and monitor that handOut uses already exist.
    Views() : a_(handOut(startA())), b_(handOut(startB())) {}

    std::unique_ptr<TesselonController> a_, b_;
};

TEST_F(Views, PhysicalDisksCarryTheirRecordsValues)
{
    std::vector<TesselonPhysicalDisk> disks = a_->getAllPhysicalDisks();
    ASSERT_EQ(disks.size(), 5u);
    for (int d = 0; d < 5; ++d) {
        SCOPED_TRACE(d);
        const TesselonPhysicalDisk &disk = disks[d];
        EXPECT_EQ(disk.getId(), d);
        EXPECT_EQ(disk.getSerialNumber(), "ZKSAP" + std::to_string(d));
        EXPECT_EQ(disk.getModel(), d == 4 ? "ZKSIMZS600SAS" : "ZKSIMZS300SAS");  // without blanks
        // In blocks of 512 bytes, 585937500 make 300,000,000,000 bytes and 1171875000 make twice
        // that.
        EXPECT_EQ(disk.getTotalBlocks(), d == 4 ? 1171875000u : 585937500u);
        EXPECT_EQ(disk.getBlockSize(), 512u);
        EXPECT_EQ(disk.getBox(), 1);
        // Bays count from 1 and drive numbers from 0, so drive 0 sits in bay 1.
        EXPECT_EQ(disk.getBay(), d + 1);
        EXPECT_EQ(disk.getPort(), "1I");
        EXPECT_EQ(disk.getStatus(), DISK_STATUS_OK);
        // Drives 0 to 2 hold data, 3 is the spare and 4 belongs to no logical drive, which covers
        // each of the three configurations.
        EXPECT_EQ(disk.getConfiguration(), d < 3 ? DISK_CONFIG_DATA : d == 3 ? DISK_CONFIG_SPARE
                                                                            : DISK_CONFIG_UNCONFIGURED);
        EXPECT_EQ(disk.getInterface(), DISK_INTERFACE_SAS);
        EXPECT_EQ(disk.getDriveRotationalSpeed(), 10000u);
        // The controller supports hot-plugging: a page copy keeps the flag.
        EXPECT_TRUE(disk.getIsHotSwappable());
        EXPECT_TRUE(disk.hasMNPData());
    }
    EXPECT_EQ(disks[0].getDiskStatistics().SectorsRead, 123456789u);
    EXPECT_EQ(disks[0].getDiskStatistics().MediaFailures, 1u);

    // A multipath drive: its second path is passive.
    disks = b_->getAllPhysicalDisks();
    ASSERT_EQ(disks.size(), 10u);
    std::vector<TesselonPhysicalPath> paths = disks[7].getPaths();
    ASSERT_EQ(paths.size(), 2u);
    EXPECT_EQ(paths[0].getPort(), "1I");
    EXPECT_EQ(paths[0].getStatus(), PATH_STATUS_ACTIVE);
    EXPECT_EQ(paths[1].getPort(), "2I");
    EXPECT_EQ(paths[1].getStatus(), PATH_STATUS_PASSIVE);
    EXPECT_EQ(paths[1].getBoxNumber(), 1u);
    EXPECT_EQ(disks[9].getTotalPowerOnHours(), 8760u);
    EXPECT_TRUE(disks[9].getSupportsGasGauge());
    EXPECT_EQ(disks[9].getCadrelAuthStatus(), CADREL_AUTH_PASSED);
}

TEST_F(Views, LogicalDisksCarryTheirDrivesAndParityGroups)
{
    std::vector<TesselonLogicalDisk> a = a_->getAllLogicalDisks();
    ASSERT_EQ(a.size(), 1u);
    EXPECT_EQ(a[0].getTolerance(), TOLERANCE_RAID_5);
    EXPECT_EQ(a[0].getDataDiskIDs(), (std::vector<uint32_t>{0, 1, 2}));
    EXPECT_EQ(a[0].getSpareDiskIDs(), (std::vector<uint32_t>{3}));
    // The list runs parallel to the spares, one entry for each, so a spare that has replaced
    // nothing still takes a place, with 0xFFFFFFFF in it.
    EXPECT_EQ(a[0].getReplacedDiskIDs(), (std::vector<uint32_t>{0xFFFFFFFFu}));  // replaced nothing
    EXPECT_EQ(a[0].getDriveLabel(), "Database");
    EXPECT_EQ(a[0].getOSName(), "vmhba2:C0:T0:L0");
    EXPECT_EQ(a[0].getLogicalVolumeNumber(), 0u);
    EXPECT_EQ(a[0].getBlockSize(), 512u);
    EXPECT_EQ(a[0].getTotalBlocks(), 1000000u);
    EXPECT_EQ(a[0].getStatus(), LD_STATUS_OK);
    EXPECT_TRUE(a[0].getDeleteable());
    EXPECT_TRUE(a[0].getAtLeastOneSpareAvailable());
    EXPECT_EQ(a[0].getRelatedLUN(), 0xFFFF);

    std::vector<TesselonLogicalDisk> b = b_->getAllLogicalDisks();
    ASSERT_EQ(b.size(), 2u);
    EXPECT_EQ(b[0].getTolerance(), TOLERANCE_RAID_50);
    EXPECT_EQ(b[0].getParityGroupIDs(), (std::vector<unsigned short>{0, 1}));
    // Six data drives in two parity groups make three per group: 0 to 2 in group 0, and 3 to 5 in
    // group 1. The caller supplies the list from which the group's disks are picked.
    std::vector<TesselonPhysicalDisk> group1 = b[0].getPhysicalDisksInParityGroup(1, b_->getAllPhysicalDisks());
    ASSERT_EQ(group1.size(), 3u);
    EXPECT_EQ(group1[0].getId(), 3);
    EXPECT_EQ(group1[2].getId(), 5);
    EXPECT_EQ(b[1].getTolerance(), TOLERANCE_RAID_1);
    EXPECT_EQ(b[1].getDataDiskIDs(), (std::vector<uint32_t>{8, 9}));
    EXPECT_TRUE(b[1].getSpareDiskIDs().empty());
    EXPECT_TRUE(b[1].getParityGroupIDs().empty());
}

TEST_F(Views, ASpareCarriesTheDriveItReplaced)
{
    zksim::Scenario s = zksim::current_scenario();
    std::string error;
    // In this script "replaced 3:1" says that spare 3 stands in for drive 1. It is applied to a
    // copy of the current scenario, so nothing changes for the controller until install.
    ASSERT_TRUE(s.apply("controller A\nld 0\nreplaced 3:1\n", error)) << error;
    zksim::install(s);
    // Counts an event so that the next refresh is a rescan rather than one that copies what rarely
    // changes.
    monitor_.count_significant_event(controller_test::kNodeA, controller_test::kLunA);
    ASSERT_EQ(refresh(*a_), 0);
    std::vector<TesselonLogicalDisk> a = a_->getAllLogicalDisks();
    ASSERT_EQ(a.size(), 1u);
    EXPECT_EQ(a[0].getSpareDiskIDs(), (std::vector<uint32_t>{3}));
    EXPECT_EQ(a[0].getReplacedDiskIDs(), (std::vector<uint32_t>{1}));
    // Looks up by the spare's identifier, not by its place in the list: spare 3 is entry 0 and
    // gives drive 1.
    EXPECT_EQ(a[0].getReplacedDiskID(3), 1);
}

TEST_F(Views, EnclosuresAndArrays)
{
    std::vector<TesselonEnclosure> boxes = b_->getAllEnclosures();
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].getBoxNumber(), 1u);
    EXPECT_EQ(boxes[0].getEnclosureBoxNumber(), 1u);
    EXPECT_EQ(boxes[0].getModel(), "ZKS DRIVE CAGE");
    EXPECT_EQ(boxes[0].getManufacturer(), "QVQ");
    EXPECT_EQ(boxes[0].getFWVersion(), "0100");
    EXPECT_EQ(boxes[0].getDriveBays(), 8u);
    EXPECT_EQ(boxes[0].getFanStatus(), FAN_OK);
    EXPECT_EQ(boxes[1].getBoxNumber(), 2u);
    EXPECT_EQ(boxes[1].getSerialNumber(), "ZKSBB2");
    ASSERT_EQ(boxes[1].getPaths().size(), 1u);
    EXPECT_EQ(boxes[1].getPaths()[0].getPort(), "1E");
    boxes = a_->getAllEnclosures();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].getSerialNumber(), "ZKB1A0007");

    // Starts with three elements where controller B has two arrays, so leftovers would show if the
    // getter appended.
    std::vector<TesselonZCUArray> arrays(3);  // replaced
    b_->getZCUArrays(arrays);
    // An identifier lists the data drives after "d" and the spares after "s". The mirrored pair
    // has no spare, which leaves a bare "s" at the end.
    EXPECT_EQ(arrayIDs(arrays), (std::vector<std::string>{"d0,1,2,3,4,5 s6", "d8,9 s"}));
    a_->getZCUArrays(arrays);
    ASSERT_EQ(arrayIDs(arrays), (std::vector<std::string>{"d0,1,2 s3"}));
    // The data disks, then the spare; an array's disks carry no identifier.
    std::vector<TesselonPhysicalDisk> members = a_->ZCUArrayToPhysicals(arrays[0]);
    ASSERT_EQ(members.size(), 4u);
    EXPECT_EQ(members[0].getSerialNumber(), "ZKSAP0");
    EXPECT_EQ(members[3].getSerialNumber(), "ZKSAP3");
    // The identifier is that of a default-constructed disk, so members have to be told apart by
    // something else, such as the serial number.
    EXPECT_EQ(members[3].getId(), TesselonPhysicalDisk().getId());
}

TEST_F(Views, SnapshotsKeepWhatTheConsumerStored)
{
    TesselonControllerData last;
    // Before anything is stored, the snapshot reads as default data: instance 0 and a model of
    // "not set".
    a_->getLastZKData(last);
    EXPECT_EQ(last.getInstanceID(), 0);
    std::string model;
    last.getModel(model);
    EXPECT_EQ(model, "not set");
    a_->setLastZKData(a_->getZKData());
    a_->getLastZKData(last);
    last.getModel(model);
    EXPECT_EQ(model, "Tesselon T420i");

    a_->setLastAllPhysicalDisks(a_->getAllPhysicalDisks());
    a_->setLastAllEnclosures(a_->getAllEnclosures());
    a_->setLastLogicalDisks(a_->getAllLogicalDisks());
    std::vector<TesselonZCUArray> arrays;
    a_->getZCUArrays(arrays);
    a_->setLastZCUArrays(arrays);
    // A refresh on changed drives leaves them.
    zksim::Scenario s = zksim::current_scenario();
    std::string error;
    // Drive 4 belongs to no array, so removing it shortens the disk list from 5 to 4 without
    // touching the logical drive or its array.
    ASSERT_TRUE(s.apply("controller A\nremove pd 4\nremove box 1\n", error)) << error;
    zksim::install(s);
    monitor_.count_significant_event(controller_test::kNodeA, controller_test::kLunA);
    ASSERT_EQ(refresh(*a_), 0);
    EXPECT_EQ(a_->getAllPhysicalDisks().size(), 4u);
    EXPECT_TRUE(a_->getAllEnclosures().empty());
    // The getters for the last values still give the five disks and one enclosure stored earlier;
    // a refresh does not write to the snapshots.
    EXPECT_EQ(a_->getLastAllPhysicalDisks().size(), 5u);
    EXPECT_EQ(a_->getLastAllEnclosures().size(), 1u);
    std::vector<TesselonLogicalDisk> logical;
    a_->getLastLogicalDisks(logical);
    EXPECT_EQ(logical.size(), 1u);
    a_->getLastZCUArrays(arrays);
    EXPECT_EQ(arrayIDs(arrays), (std::vector<std::string>{"d0,1,2 s3"}));
}

// One element, found as the whole lists would give it, without a copy of
// the others.
// The readers in place see what the copying readers copy, and the
// remaining space what the current values give.
TEST_F(Views, InPlaceReadersSeeTheSnapshots)
{
    std::vector<TesselonPhysicalDisk> const disks = b_->getAllPhysicalDisks();
    uint64_t remaining = 0;
    for (TesselonPhysicalDisk const &disk : disks)
        remaining += disk.getRemainingBlocks() * disk.getBlockSize();
    EXPECT_EQ(b_->getRemainingBytes(), remaining);
    // Without this check two zeros would pass the comparison above.
    EXPECT_NE(remaining, 0u);

    b_->setLastAllPhysicalDisks(disks);
    std::vector<TesselonLogicalDisk> const logicals = b_->getAllLogicalDisks();
    b_->setLastLogicalDisks(logicals);
    std::vector<std::string> serials;
    // The callback gets the stored list by reference instead of a copy, so it takes out just the
    // serial numbers needed afterwards.
    b_->withLastAllPhysicalDisks([&](std::vector<TesselonPhysicalDisk> const &last) {
        for (TesselonPhysicalDisk const &disk : last)
            serials.push_back(disk.getSerialNumber());
    });
    ASSERT_EQ(serials.size(), 10u);
    EXPECT_EQ(serials[7], disks[7].getSerialNumber());
    std::size_t count = 0;
    b_->withLastLogicalDisks(
        [&](std::vector<TesselonLogicalDisk> const &last) { count = last.size(); });
    EXPECT_EQ(count, logicals.size());
    int at = -1;
    // Returns whether the serial number was found, and hands the callback the disk with its index
    // in the stored list, here 1 for the second volume.
    EXPECT_TRUE(b_->withLastLogicalDisk(logicals[1].getSerialNumber(),
                                        [&](TesselonLogicalDisk const &disk, int position) {
                                            EXPECT_EQ(disk.getTolerance(), TOLERANCE_RAID_1);
                                            at = position;
                                        }));
    EXPECT_EQ(at, 1);
    // When nothing matches, the callback must not run at all; the false result is the only sign.
    EXPECT_FALSE(b_->withLastLogicalDisk("0123", [](TesselonLogicalDisk const &, int) {
        ADD_FAILURE() << "no such logical disk";
    }));

    TesselonControllerData data;
    b_->getLastZKData(data);
    std::string serial;
    data.getControllerSerialNumber(serial);
    // Passes on whatever the callback returns. This test stores no controller data, so both ways
    // of reading see the snapshot in its initial state.
    EXPECT_EQ(b_->readLastZKData([](TesselonControllerData const &last) {
        std::string s;
        last.getControllerSerialNumber(s);
        return s;
    }),
              serial);
}

TEST_F(Views, OneElementReadersFindWhatTheListsHold)
{
    std::vector<TesselonPhysicalDisk> const all = b_->getAllPhysicalDisks();
    ASSERT_EQ(all.size(), 10u);
    for (std::size_t at = 0; at < all.size(); ++at) {
        SCOPED_TRACE(at);
        std::optional<TesselonPhysicalDisk> disk = b_->getPhysicalDisk(at);
        ASSERT_TRUE(disk);
        // The drives of B are numbered 0 to 9 without gaps, so here index and identifier agree.
        EXPECT_EQ(disk->getId(), static_cast<int>(at));
        EXPECT_EQ(disk->getSerialNumber(), all[at].getSerialNumber());
        EXPECT_EQ(disk->getBox(), all[at].getBox());
        EXPECT_EQ(disk->getBay(), all[at].getBay());
        EXPECT_EQ(disk->getPaths().size(), at == 7 ? 2u : 1u);
    }
    // An index past the end gives an empty optional, not an error.
    EXPECT_FALSE(b_->getPhysicalDisk(10));
    {
        // A value makes its paths in their place: its end and its two
        // paths' ends are all that building and dropping it logs.
        mra_test::LogLines log;
        // The returned disk is a temporary that is destroyed at the end of this statement, so its
        // own line and those of its two paths, three in all, are in the log before it is read.
        b_->getPhysicalDisk(7);
        std::vector<std::string> const ends(3, "|dxtor()");
        EXPECT_EQ(log.texts(), ends);
    }
    std::optional<TesselonLogicalDisk> logical = b_->getLogicalDisk(1);
    ASSERT_TRUE(logical);
    EXPECT_EQ(logical->getTolerance(), TOLERANCE_RAID_1);
    EXPECT_EQ(logical->getDataDiskIDs(), (std::vector<uint32_t>{8, 9}));
    EXPECT_FALSE(b_->getLogicalDisk(2));

    // The snapshots: as the consumer stored them, not as the page holds.
    EXPECT_FALSE(a_->getLastPhysicalDisk("ZKSAP1", 0, 0));
    std::vector<TesselonPhysicalDisk> last = a_->getAllPhysicalDisks();
    last[2].setSerialNumber("   ");  // told apart by box and bay only
    // Moves the drive to box 7 in the snapshot alone, so that the page and the snapshot give
    // different answers for the same place.
    last[2].setEnclosureBoxNumber(7);
    a_->setLastAllPhysicalDisks(last);
    // A matching serial number is enough; box 0 and bay 0 fit none of the drives.
    std::optional<TesselonPhysicalDisk> found = a_->getLastPhysicalDisk("ZKSAP1", 0, 0);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->getId(), 1);
    // With an empty serial number, box and bay decide: drive 2 is in bay 3, and its blank serial
    // number does not prevent the match.
    found = a_->getLastPhysicalDisk("", 7, 3);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->getId(), 2);
    // On the page, box 1 and bay 3 still hold drive 2; in the snapshot it has moved to box 7, so
    // nothing is found.
    EXPECT_FALSE(a_->getLastPhysicalDisk("", 1, 3));
    // Drive 1 does sit in box 1, bay 2, but a serial number that was given and does not match is
    // not overridden by the place.
    EXPECT_FALSE(a_->getLastPhysicalDisk("ZKSAP9", 1, 2));

    std::vector<TesselonLogicalDisk> logicals = b_->getAllLogicalDisks();
    b_->setLastLogicalDisks(logicals);
    int position = -1;
    std::optional<TesselonLogicalDisk> volume = b_->getLastLogicalDisk(logicals[1].getSerialNumber(), &position);
    ASSERT_TRUE(volume);
    EXPECT_EQ(position, 1);
    EXPECT_EQ(volume->getTolerance(), TOLERANCE_RAID_1);
    // Set back to -1 so that the 1 from the successful search cannot be mistaken for a result: a
    // failed search leaves the position as it was.
    position = -1;
    EXPECT_FALSE(b_->getLastLogicalDisk("0123", &position));
    EXPECT_EQ(position, -1);

    std::vector<TesselonEnclosure> boxes = b_->getAllEnclosures();
    ASSERT_FALSE(boxes.empty());
    b_->setLastAllEnclosures(boxes);
    std::optional<TesselonEnclosure> box = b_->getLastEnclosure(boxes.back().getEnclosureBoxNumber());
    ASSERT_TRUE(box);
    EXPECT_EQ(box->getSerialNumber(), boxes.back().getSerialNumber());
    EXPECT_FALSE(b_->getLastEnclosure(99));
}

TEST_F(Views, CarrierAuthenticationIsTheForegroundPagesAnswer)
{
    EXPECT_FALSE(a_->getSupportsCadrelAuthentication());
    EXPECT_TRUE(b_->getSupportsCadrelAuthentication());
    // A controller that was never refreshed answers no.
    EXPECT_FALSE(TesselonController().getSupportsCadrelAuthentication());
}

// The page's own views: the physical and logical ones append, the
// enclosure one replaces.
class PageViews : public page_test::SimulatorTest {};

TEST_F(PageViews, AppendOrReplace)
{
    page_test::Link &link = install(page_test::smallScenario(page_test::Via::Node), page_test::Via::Node);
    TesselonControllerPrivateData page;
    // The vectors start with filler elements, so that appending and replacing give different sizes
    // even on a page that holds nothing yet.
    std::vector<TesselonPhysicalDisk> physical(1);
    std::vector<TesselonLogicalDisk> logical(1);
    std::vector<TesselonEnclosure> boxes(2);
    page.get_physical_disks(physical);
    page.get_logical_disks(logical);
    page.get_enclosures(boxes);
    EXPECT_EQ(physical.size(), 1u);
    EXPECT_EQ(logical.size(), 1u);
    EXPECT_TRUE(boxes.empty());

    ASSERT_EQ(link.refresh(page, true, nullptr), 0);
    boxes.resize(3);
    page.get_physical_disks(physical);
    page.get_logical_disks(logical);
    page.get_enclosures(boxes);
    // One filler disk plus the page's two make 3, and one filler volume plus one makes 2, while
    // three filler boxes shrink to the page's single one. A caller that reuses its disk vectors
    // has to clear them first.
    EXPECT_EQ(physical.size(), 3u);
    EXPECT_EQ(logical.size(), 2u);
    EXPECT_EQ(boxes.size(), 1u);
    std::vector<TesselonZCUArray> arrays;
    page.get_zcu_arrays(arrays);
    EXPECT_EQ(arrayIDs(arrays), (std::vector<std::string>{"d0,1 s"}));
}

// The native controller is refreshed through its management handle but
// blinks through its device node, with its own LUN.
TEST_F(Views, ANativeControllerBlinksThroughItsDeviceNode)
{
    zksim::clear_log();
    EXPECT_EQ(b_->identifyAllPhysicalDisks(5), 0);
    // Any blinking under way is stopped before the new set is started, and the set is sent as one
    // command for all ten drives.
    EXPECT_EQ(zksim::log(),
              (std::vector<std::string>{"stop_blinking node B", "blink node B set 0,1,2,3,4,5,6,7,8,9 duration 5"}));
}

// ---- Identify ------------------------------------------------------------------------------------------

class Identify : public controller_test::ControllerTest {
protected:
    Identify() : ControllerTest("") {}

    // Controller C: drives 0 to 3 and 300, a RAID 5 logical drive on 0 to 2
    // with 3 its spare, a RAID 0 one on 300.
    std::unique_ptr<TesselonController> controllerC()
    {
        zksim::Scenario s;
        zksim::Controller &c = s.controller("C", zksim::Driver::SoftwareRaid);
        c.node = "/dev/qvdzk9";
        c.lun[7] = 9;
        c.identify.board_id.set(0x7A24103C);
        for (uint16_t d : {0, 1, 2, 3, 300})
            c.pd(d);
        c.members(c.ld(0), zksim::Raid::Raid5, {0, 1, 2}, {3});
        c.members(c.ld(1), zksim::Raid::Raid0, {300}, {});
        zksim::install(s);
        // Must be the LUN given to the simulated controller above, whose last byte is 9, or the
        // address would not lead to it.
        constexpr uint8_t lun[8] = {0, 0, 0, 0, 0, 0, 0, 9};
        std::unique_ptr<TesselonController> controller =
            handOut(startData("/dev/qvdzk9", lun, 0, TESSELON_ADDRESS_DEVICE_NODE));
        // Drops the commands of the first refresh, so that the tests can compare the whole log
        // with the blink commands alone.
        zksim::clear_log();
        return controller;
    }
};

TEST_F(Identify, BlinksTheChosenDrivesOfDriveNumbersUpTo255)
{
    std::unique_ptr<TesselonController> c = controllerC();
    std::vector<TesselonPhysicalDisk> all = c->getAllPhysicalDisks();
    // Stops the test here if the drive is missing, since the result is dereferenced below.
    ASSERT_NE(withId(all, 300), nullptr);
    TesselonPhysicalDisk noDrive;
    noDrive.setId(-1);
    // Of 1, 300 and -1 only 1 can go into the set. The other two are left out silently and the
    // call still returns 0.
    EXPECT_EQ(c->identifyPhysicalDisks({*withId(all, 1), *withId(all, 300), noDrive}, 7), 0);
    EXPECT_EQ(zksim::log(), (std::vector<std::string>{"stop_blinking node C", "blink node C set 1 duration 7"}));

    zksim::clear_log();
    // The largest duration must reach the command as an unsigned value, 4294967295, and not as -1.
    EXPECT_EQ(c->identifyAllPhysicalDisks(0xFFFFFFFFu), 0);
    EXPECT_EQ(zksim::log(),
              (std::vector<std::string>{"stop_blinking node C", "blink node C set 0,1,2,3 duration 4294967295"}));

    // The blink command's own result is passed on.
    zksim::clear_log();
    zksim::add_fault("blink", "C", "result=5");
    // An empty choice still sends both commands, with an empty set, so the blink command runs and
    // its result of 5 can come back.
    EXPECT_EQ(c->identifyPhysicalDisks({}, 1), 5);
    EXPECT_EQ(zksim::log(), (std::vector<std::string>{"stop_blinking node C",
                                                      "blink node C set none duration 1 fault result=5"}));
}

TEST_F(Identify, ALogicalDiskBlinksItsDataAndSpareDrives)
{
    std::unique_ptr<TesselonController> c = controllerC();
    std::vector<TesselonLogicalDisk> logical = c->getAllLogicalDisks();
    ASSERT_EQ(logical.size(), 2u);
    // Data drives 0 to 2 and spare 3 are merged into one set.
    EXPECT_EQ(c->identifyLogicalDisks({logical[0]}, 30), 0);
    EXPECT_EQ(zksim::log(), (std::vector<std::string>{"stop_blinking node C", "blink node C set 0,1,2,3 duration 30"}));

    // Drive 300 cannot be blinked, and a serial number no logical drive
    // has adds nothing.
    zksim::clear_log();
    TesselonLogicalDisk unknown;
    unknown.setSerialNumber("no such volume");
    // Neither entry adds a drive, yet the call succeeds, and the stop command it sends still ends
    // earlier blinking.
    EXPECT_EQ(c->identifyLogicalDisks({logical[1], unknown}, 30), 0);
    EXPECT_EQ(zksim::log(), (std::vector<std::string>{"stop_blinking node C", "blink node C set none duration 30"}));
}

TEST_F(Identify, WithoutItsDeviceNodeNothingBlinks)
{
    std::unique_ptr<TesselonController> c = controllerC();
    ASSERT_EQ(std::remove(kesta::path("/dev/qvdzk9").c_str()), 0);
    // The node is needed before the first command, so not even the stop command is sent and the
    // log stays empty.
    EXPECT_EQ(c->identifyAllPhysicalDisks(10), -1);
    // The arguments come from the page of the last refresh, which can still be read without the
    // node, so the lists are not empty and -1 comes from the missing node.
    EXPECT_EQ(c->identifyPhysicalDisks(c->getAllPhysicalDisks(), 10), -1);
    EXPECT_EQ(c->identifyLogicalDisks(c->getAllLogicalDisks(), 10), -1);
    EXPECT_TRUE(zksim::log().empty());

    // A controller that never had an address.
    TesselonController unset(logger_);
    EXPECT_EQ(unset.identifyAllPhysicalDisks(10), -1);
}

}  // namespace
