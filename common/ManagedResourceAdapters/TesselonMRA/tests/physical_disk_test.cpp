/*
 * Checks how disk records and their port paths are compared, searched, copied, turned into text
 * and logged. One rule runs through the change mask, the index search and the lists of new and
 * removed disks: if either side has a serial number, only an equal serial number matches, and
 * enclosure box plus bay decide only when both are blank. A small builder supplies records with an
 * identity, a place and paths, and tables of cases then state the exact result for each variation.
 * The path tests cover the same kinds of list operations one level down, where port and box
 * identify an entry.
 */
#include "TesselonPhysicalDisk.h"
#include "mra_test_support.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using mra_test::path;

// The enclosure box is the one used for matching disks without a serial number. The separate value
// behind setBox, which compare reports as 0x2, is not touched here and keeps its default until a
// case sets it. Without a paths argument the disk gets a single path, port 1I in box 0.
TesselonPhysicalDisk disk(int id, const char *serial, int enclosureBox, int bay,
                          std::vector<TesselonPhysicalPath> paths = {path("1I", 0)})
{
    TesselonPhysicalDisk d;
    d.setId(id);
    d.setSerialNumber(serial);
    d.setEnclosureBoxNumber(enclosureBox);
    d.setBay(bay);
    d.setPaths(paths);
    return d;
}

// Unfilled texts read "Undefined" and several unfilled numbers read -1, so a caller can tell them
// from a reading of zero. Id and status are different: both start at 0, and EnumerationTexts shows
// that status 0 is worded "Unknown".
TEST(PhysicalDisk, DefaultDisk)
{
    TesselonPhysicalDisk d;
    EXPECT_EQ(d.getSerialNumber(), "Undefined");
    EXPECT_EQ(d.getModel(), "Undefined");
    EXPECT_EQ(d.getFirmWareRevision(), "Undefined");
    EXPECT_EQ(d.getManufacturer(), "Undefined");
    EXPECT_EQ(d.getEnclosureBoxNumber(), -1);
    EXPECT_EQ(d.getLastFailureReason(), 255);
    EXPECT_STREQ(TesselonPhysicalDisk::diskLastFailureReasonToStr(d.getLastFailureReason()),
                 "Unknown(0xff)");
    EXPECT_TRUE(d.getIsHotSwappable());
    EXPECT_EQ(d.getCadrelAppFWRev(), -1);
    EXPECT_EQ(d.getCadrelBootLoaderFWRev(), -1);
    EXPECT_EQ(d.getSSDWearStatus(), SSD_WEAR_OK);
    EXPECT_STREQ(TesselonPhysicalDisk::SSDWearStatusToStr(d.getSSDWearStatus()), "OK");
    EXPECT_EQ(d.getLifeRemaining(), -1);
    EXPECT_EQ(d.getId(), 0);
    EXPECT_EQ(d.getStatus(), 0);
    EXPECT_TRUE(d.getPaths().empty());
    EXPECT_TRUE(d.getLastAllPhysicalPaths().empty());
    EXPECT_EQ(d.getDiskStatistics().ServiceHours, 0u);
    EXPECT_EQ(d.getCadrelOtherAuthStatus(), "Internal Command Failure");
    // Starts with a value other than the expected one, so the check fails if the getter leaves its
    // argument untouched.
    EncryptionPDStatusEnum encryption = PD_ENCRYPTION_ENCRYPTED;
    d.getEncryptionStatus(encryption);
    EXPECT_EQ(encryption, PD_ENCRYPTION_UNKNOWN);
}

TEST(PhysicalDisk, CompareAgainstTheLastDisks)
{
    // Each case gives a name, a change to a disk and the mask that compare must return for it. The
    // zero cases matter as much as the others: they pin down which differences must not be
    // reported as a change.
    const std::vector<mra_test::MaskCase<TesselonPhysicalDisk>> cases = {
        {"unchanged", [](TesselonPhysicalDisk &) {}, 0},
        {"box", [](TesselonPhysicalDisk &d) { d.setBox(1); }, 0x2},
        {"bay", [](TesselonPhysicalDisk &d) { d.setBay(4); }, 0x4},
        {"enclosure box alone is not compared",
         [](TesselonPhysicalDisk &d) { d.setEnclosureBoxNumber(2); }, 0},
        {"added path",
         [](TesselonPhysicalDisk &d) {
             // 0x208 is 0x200 and 0x8 together; both an added port and a replaced port set the
             // pair. A new box or status on the same port gives 0, so compare cannot rely on path
             // equality here, because equality does count the box.
             d.setPaths({path("1I", 0), path("2I", 0)});
         },
         0x208},
        {"path to another port", [](TesselonPhysicalDisk &d) { d.setPaths({path("2I", 0)}); },
         0x208},
        {"path to another box", [](TesselonPhysicalDisk &d) { d.setPaths({path("1I", 2)}); }, 0},
        {"path status",
         [](TesselonPhysicalDisk &d) { d.setPaths({path("1I", 0, PATH_STATUS_ERROR)}); }, 0},
        {"status", [](TesselonPhysicalDisk &d) { d.setStatus(DISK_STATUS_PREDICTIVE_FAILURE); },
         0x10},
        {"configuration", [](TesselonPhysicalDisk &d) { d.setConfiguration(DISK_CONFIG_SPARE); },
         0x20},
        {"statistics present", [](TesselonPhysicalDisk &d) { d.setHasMNPData(true); }, 0x40},
        {"active spare", [](TesselonPhysicalDisk &d) { d.setIsActiveSpare(true); }, 0x100},
        {"SSD wear", [](TesselonPhysicalDisk &d) { d.setPercentEnduranceUsed(9600); }, 0x400},
        {"endurance, same wear status",
         [](TesselonPhysicalDisk &d) {
             // 100000 hours at raw value 10 leave (100000 * 10000 / 10 - 100000) / 24 = 4162500
             // days, so the wear status stays OK and nothing is reported. The case before uses
             // 9600, which is 0x2580 and so has bit 0x80 set: worn out, hence 0x400.
             d.setTotalPowerOnHours(100000);
             d.setPercentEnduranceUsed(10);
         },
         0},
        {"other serial number", [](TesselonPhysicalDisk &d) { d.setSerialNumber("ZK0002"); }, 0x1},
        {"model and blocks are not compared",
         [](TesselonPhysicalDisk &d) {
             d.setModel("ACMEDISK1");
             d.setTotalBlocks(1);
         },
         0},
    };
    // Two last disks with different serial numbers and bays, so compare has to search for the
    // right entry instead of taking a lone one.
    const std::vector<TesselonPhysicalDisk> last = {disk(1, "OTHER", 0, 1),
                                                    disk(3, "ZK0001", 0, 3)};
    mra_test::expectMasks(last, cases);
}

TEST(PhysicalDisk, CompareMatchesDisksWithoutSerialByLocation)
{
    struct Case {
        const char *what;
        TesselonPhysicalDisk current;
        TesselonPhysicalDisk last;
        unsigned int bits;
    };
    // Still at enclosure box 2, bay 5, so it matches by place. With a serial number the changed
    // box would give 0x2; without one the expected mask is 0.
    TesselonPhysicalDisk movedBox = disk(1, "", 2, 5);
    movedBox.setBox(9);
    const Case cases[] = {
        {"both without serial, same place", disk(1, "", 2, 5), disk(1, "", 2, 5), 0},
        {"both without serial, other bay", disk(1, "", 2, 5), disk(1, "", 2, 6), 0x1},
        // A serial number that went blank, or came, tells another drive.
        {"current without serial", disk(1, "", 2, 5), disk(1, "ZK1", 2, 5), 0x1},
        {"last without serial", disk(1, "ZK1", 2, 5), disk(1, "", 2, 5), 0x1},
        {"no location bits without serial", movedBox, disk(1, "", 2, 5), 0},
    };
    for (const Case &c : cases) {
        unsigned int index = 9;
        // Only the mask is checked; index is passed because compare takes it by reference.
        EXPECT_EQ(c.current.compare({c.last}, index), c.bits) << c.what;
    }
}

TEST(PhysicalDisk, FindInVector)
{
    // Disks 0 and 2 share enclosure box 1, bay 2, but only disk 0 has a blank serial number. A
    // lookup by place must therefore return 0, and a lookup for ZK2 must return 2 even with a
    // place that fits no disk.
    const std::vector<TesselonPhysicalDisk> disks = {disk(0, "", 1, 2), disk(1, "ZK1", 1, 3),
                                                     disk(2, "ZK2", 1, 2)};
    struct Case {
        const char *serial;
        int enclosureBox;
        int bay;
        int index;
    };
    const Case cases[] = {
        {"ZK2", 9, 9, 2},   // by serial, wherever it sits
        {"ZK3", 1, 2, -1},  // a serial never matches a disk without one
        {"", 1, 2, 0},      // the disk without a serial at that place
        {"", 1, 3, -1},     // a disk with a serial is not found by place
        {"", 4, 2, -1},
    };
    for (const Case &c : cases)
        EXPECT_EQ(findPhysicalDiskInVector(c.serial, c.enclosureBox, c.bay, disks), c.index)
            << c.serial << " " << c.enclosureBox << "/" << c.bay;
    EXPECT_EQ(findPhysicalDiskInVector("ZK1", 0, 0, {}), -1);
}

TEST(PhysicalDisk, NewAndRemovedDisks)
{
    // Bay 5's serial number went blank, bay 6's came: each is another drive.
    const std::vector<TesselonPhysicalDisk> last = {disk(0, "ZK0", 0, 0), disk(1, "ZK1", 0, 1),
                                                    disk(2, "", 0, 2), disk(5, "ZK5", 0, 5),
                                                    disk(6, "", 0, 6)};
    // Bays 1 and 2 hold the disks that stay, one matched by serial number and one by place. Bays 3
    // and 4 are plain additions, and bay 0 has been emptied.
    const std::vector<TesselonPhysicalDisk> current = {
        disk(3, "ZK3", 0, 3), disk(1, "ZK1", 0, 1), disk(2, "", 0, 2),
        disk(4, "", 0, 4),    disk(5, "", 0, 5),    disk(6, "ZK6", 0, 6)};
    std::vector<TesselonPhysicalDisk> out = {disk(9, "stale", 0, 9)};
    // The stale entry must disappear, because the function replaces the output instead of
    // appending to it. The ids then follow the order of the current list: 3, 4, 5, 6.
    findNewZKPhysicalDisks(last, current, out);
    std::vector<int> ids;
    for (const TesselonPhysicalDisk &d : out)
        ids.push_back(d.getId());
    EXPECT_EQ(ids, (std::vector<int>{3, 4, 5, 6}));
    // Removal is the same search with the lists' roles swapped, and it must also discard the four
    // disks left in out. Bays 5 and 6 appear in both results, since each counts as one drive gone
    // and another arrived.
    findRemovedZKPhysicalDisks(last, current, out);
    std::vector<std::string> serials;
    for (const TesselonPhysicalDisk &d : out)
        serials.push_back(d.getSerialNumber() + "@" + std::to_string(d.getBay()));
    EXPECT_EQ(serials, (std::vector<std::string>{"ZK0@0", "ZK5@5", "@6"}));
    // Disk 2 has no serial number and is found by its place; ZK3 is not in the last list at all.
    EXPECT_TRUE(physicalZKdiskInVector(current[2], last));
    EXPECT_FALSE(physicalZKdiskInVector(current[0], last));
    // An output that is also an input still gives the right answer.
    std::vector<TesselonPhysicalDisk> both = current;
    // Clearing the output before reading the input would empty both here and give 0 instead of 4.
    findNewZKPhysicalDisks(last, both, both);
    EXPECT_EQ(both.size(), 4u);
}

// Life is the expected total hours less the hours already used, in whole days: raw 9500 at 5000
// hours gives 50000000 / 9500 = 5263, less 5000 is 263, and 263 / 24 = 10. A raw value of zero or
// below gives -1, which also avoids dividing by zero. The wear-out check comes first, then the
// percentage thresholds at 9800 and 9500, then the 56-day limit, so 9800 with 4 days left reports
// 2 percent. The limit includes day 56 itself: 2016 hours at 6000 reach it and 2052 hours, with 57
// days, do not.
TEST(PhysicalDisk, SSDWearAndLifeRemaining)
{
    struct Case {
        int raw;
        uint64_t hours;
        TesselonPhysicalDiskSSDWearStatusEnum wear;
        int life;
        int percent;
    };
    // Bit 0x80 of the raw value marks a worn-out drive whatever the rest says.
    const Case cases[] = {
        {0, 1000, SSD_WEAR_OK, -1, 0},
        {1000, 1000, SSD_WEAR_OUT, 375, 10},  // (10000000 / 1000 - 1000) / 24; 1000 has bit 0x80
        {9500, 5000, SSD_WEAR_5_PERCENT_THRESHOLD, 10, 13},
        {9499, 5000, SSD_WEAR_56_DAY_THRESHOLD, 10, 13},
        {9800, 5000, SSD_WEAR_2_PERCENT_THRESHOLD, 4, 16},
        {10000, 5000, SSD_WEAR_OUT, 0, 18},
        {12000, 5000, SSD_WEAR_OUT, 0,
         17},  // past its endurance: no life left, not a wrapped count
        {128, 1000, SSD_WEAR_OUT, 3213, 1},
        {-1, 1000, SSD_WEAR_OUT, -1, 20},  // no gauge
        {-32768, 1000, SSD_WEAR_OK, -1,
         0},  // negative without the flag: unknown life, no threshold
        {9000, 5000, SSD_WEAR_56_DAY_THRESHOLD, 23, 8},
        {6000, 2016, SSD_WEAR_56_DAY_THRESHOLD, 56, 19},
        {6000, 2052, SSD_WEAR_OK, 57, 19},
        {6000, 0, SSD_WEAR_56_DAY_THRESHOLD, 0, 19},
        {1, 18446744073709551615ull, SSD_WEAR_OK, 2147483647, 0},
    };
    // Hours are set after the raw value, and the status must still take them into account: raw
    // 6000 is at the 56-day threshold with 0 hours but OK with 2052. In the last row, hours times
    // 10000 does not fit in 64 bits, and the answer is held at the largest int.
    for (const Case &c : cases) {
        TesselonPhysicalDisk d;
        d.setPercentEnduranceUsed(c.raw);
        d.setTotalPowerOnHours(c.hours);
        EXPECT_EQ(d.getSSDWearStatus(), c.wear) << c.raw;
        EXPECT_EQ(d.getLifeRemaining(), c.life) << c.raw << " at " << c.hours;
        EXPECT_EQ(d.getPercentEnduranceUsed(), c.percent) << c.raw;
    }
}

TEST(PhysicalDisk, LastFailureReasonTexts)
{
    // The codes sit on both sides of the gaps between named reasons, such as 0x2b and 0x2c. The
    // number is printed as unsigned hex with at least two digits, so 0 becomes 0x00, 0x100 keeps
    // three digits and -1 becomes 0xffffffff.
    struct Case {
        int code;
        const char *text;
    };
    const Case cases[] = {
        {0x00, "None(0x00)"},
        {0x09, "Unrecognized(0x09)"},
        {0x1d, "WriteErroAfterRemapFailed(0x1d)"},
        {0x2b, "WriteRetriesFailed(0x2b)"},
        {0x2c, "Unrecognized(0x2c)"},
        {0x2f, "Unrecognized(0x2f)"},
        {0x30, "InvalidTargetTsh(0x30)"},
        {0x38, "PhyResetFailed(0x38)"},
        {0x3f, "Unrecognized(0x3f)"},
        {0x42, "UnexpectedReplacement(0x42)"},
        {0x43, "Unrecognized(0x43)"},
        {79, "Unrecognized(0x4f)"},
        {0x80, "OfflineErase(0x80)"},
        {0x83, "OfflineEraseComplete(0x83)"},
        {0x84, "Unrecognized(0x84)"},
        {0xff, "Unknown(0xff)"},
        {0x100, "Unrecognized(0x100)"},
        {-1, "Unrecognized(0xffffffff)"},
    };
    for (const Case &c : cases) {
        const auto reason = static_cast<TesselonPhysicalDiskLastFailureReasonEnum>(c.code);
        EXPECT_STREQ(TesselonPhysicalDisk::diskLastFailureReasonToStr(reason), c.text) << c.code;
    }
    // The built text stays readable after the call.
    const auto code = static_cast<TesselonPhysicalDiskLastFailureReasonEnum>(0x43);
    // This text contains the code's number, so it has to be built, and its storage must outlive
    // the call. A buffer local to the function would leave this pointer dangling by the next line.
    const char *kept = TesselonPhysicalDisk::diskLastFailureReasonToStr(code);
    EXPECT_STREQ(kept, "Unrecognized(0x43)");
}

TEST(PhysicalDisk, EnumerationTexts)
{
    using D = TesselonPhysicalDisk;
    struct Case {
        const char *got;
        const char *expected;
    };
    // All the pointers are collected before the first comparison, so these functions must not
    // return one shared buffer that a later call overwrites. Values without a name get "Unknown"
    // for disk status, wear and path status, and an "illegal" text for the other kinds. Wear value
    // 0 is among the unknown ones, so it is not the same as SSD_WEAR_OK.
    const Case cases[] = {
        {D::diskStatusToStr(static_cast<TesselonPhysicalDiskStatusEnum>(0)), "Unknown"},
        {D::diskStatusToStr(DISK_STATUS_OK), "OK"},
        {D::diskStatusToStr(DISK_STATUS_ERROR_ALL_PATHS), "Error"},
        {D::diskStatusToStr(static_cast<TesselonPhysicalDiskStatusEnum>(0x8004)), "Unknown"},
        {D::diskStatusToStr(DISK_STATUS_REBUILDING), "Rebuilding"},
        {D::diskStatusToStr(DISK_STATUS_NOT_AUTHENTICATED), "Not Authenticated"},
        {D::diskStatusToStr(static_cast<TesselonPhysicalDiskStatusEnum>(0x8008)), "Unknown"},
        {D::SSDWearStatusToStr(SSD_WEAR_56_DAY_THRESHOLD), "56 day threshold reached"},
        {D::SSDWearStatusToStr(static_cast<TesselonPhysicalDiskSSDWearStatusEnum>(0)), "Unknown"},
        {D::SSDWearStatusToStr(static_cast<TesselonPhysicalDiskSSDWearStatusEnum>(6)), "Unknown"},
        {D::diskConfigToStr(DISK_CONFIG_NON_RAID), "Non RAID"},
        {D::diskConfigToStr(static_cast<TesselonPhysicalDiskConfigEnum>(5)),
         "illegal config  value"},
        {D::diskInterfaceToStr(DISK_INTERFACE_SAS_LOGICAL), "SASLogical"},
        {D::diskInterfaceToStr(static_cast<TesselonPhysicalDiskInterfaceEnum>(-1)),
         "illegal interface value"},
        {D::diskPlacementToStr(DISK_PLACEMENT_EXTERNAL), "External"},
        {D::diskPlacementToStr(static_cast<TesselonPhysicalDiskPlacementEnum>(3)),
         "illegal placement value"},
        {D::EncryptionStatusToStr(PD_ENCRYPTION_NOT_ENCRYPTED), "Not Encrypted"},
        {D::EncryptionStatusToStr(static_cast<EncryptionPDStatusEnum>(4)),
         "illegal encryption state value"},
        {TesselonPhysicalPath::statusToStr(PATH_STATUS_PASSIVE), "Passive"},
        {TesselonPhysicalPath::statusToStr(PATH_STATUS_NOT_CONFIGURED), "Not Configured"},
        {TesselonPhysicalPath::statusToStr(static_cast<TesselonPhysicalPathStatusEnum>(4)),
         "Unknown"},
    };
    for (const Case &c : cases)
        EXPECT_STREQ(c.got, c.expected);
}

TEST(PhysicalDisk, CopiesCarryEveryFieldAndTheLastPaths)
{
    TesselonPhysicalDisk d =
        disk(7, "ZK7", 2, 3, {path("1E", 2), path("2E", 2, PATH_STATUS_PASSIVE)});
    d.setLastAllPhysicalPaths({path("1E", 2)});
    d.setPercentEnduranceUsed(9600);
    // The braces zero every counter, so those not set below have a defined value when the
    // structure is copied.
    TesselonDiskStats stats{};
    stats.AbortedCommands = 1;
    stats.ServiceHours = TESSELON_STAT_NOT_REPORTED;
    d.setDiskStatistics(stats);
    d.setOverWriteEraseSupported(true);
    d.setEncryptionStatus(PD_ENCRYPTION_ENCRYPTED);

    TesselonPhysicalDisk copy(d);
    TesselonPhysicalDisk assigned;
    // Kept apart from the declaration so that the assignment operator runs; an initializer would
    // call the copy constructor a second time.
    assigned = d;
    for (const TesselonPhysicalDisk *c : {&copy, &assigned}) {
        unsigned int index = 5;
        // A zero mask covers only what compare looks at. Path status, for example, is ignored
        // there, so further fields are read back one by one below.
        EXPECT_EQ(c->compare({d}, index), 0u);
        EXPECT_EQ(c->getId(), 7);
        EXPECT_EQ(c->getPaths().size(), 2u);
        // Stops the test if the list is empty, because the next line reads element 0.
        ASSERT_EQ(c->getLastAllPhysicalPaths().size(), 1u);
        EXPECT_EQ(c->getLastAllPhysicalPaths()[0].getPort(), "1E");
        EXPECT_EQ(c->getDiskStatistics().AbortedCommands, 1u);
        EXPECT_EQ(c->getDiskStatistics().ServiceHours, TESSELON_STAT_NOT_REPORTED);
        EXPECT_TRUE(c->checkOverWriteEraseSupported());
        EncryptionPDStatusEnum e;
        c->getEncryptionStatus(e);
        EXPECT_EQ(e, PD_ENCRYPTION_ENCRYPTED);
    }
    // The copies' last paths are their own.
    copy.setLastAllPhysicalPaths({});
    EXPECT_EQ(d.getLastAllPhysicalPaths().size(), 1u);

    // A copy ends its own objects only: itself, two paths, one last path.
    mra_test::LogLines log;
    { TesselonPhysicalDisk another(d); }
    // Four lines also mean that copying logs nothing itself. The text before the bar is empty
    // because these objects were made without a logger.
    EXPECT_EQ(log.texts(), std::vector<std::string>(4, "|dxtor()"));
}

// Port and box identify a path, so a path that merely fails or recovers is still the same one. The
// bay is not part of it, which is why pathsToUserStr takes the bay as an argument.
TEST(PhysicalPath, EqualityIgnoresTheStatus)
{
    EXPECT_TRUE(path("1I", 0, PATH_STATUS_ACTIVE) == path("1I", 0, PATH_STATUS_ERROR));
    EXPECT_TRUE(path("1I", 0) != path("1I", 1));
    EXPECT_TRUE(path("1I", 0) != path("2I", 0));
}

TEST(PhysicalPath, ListFunctions)
{
    const std::vector<TesselonPhysicalPath> two = {path("1I", 0), path("2I", 0)};
    // One bay is applied to all the paths, since they lead to the same disk. A bay of -1 leaves
    // that part out, while 0 is a real bay and is printed. The box is unsigned, so its largest
    // value must not come out as -1.
    EXPECT_EQ(pathsToUserStr(two, 3), "Port: 1I Box: 0 Bay: 3,Port: 2I Box: 0 Bay: 3");
    EXPECT_EQ(pathsToUserStr({path("1I", 2)}, 5), "Port: 1I Box: 2 Bay: 5");
    EXPECT_EQ(pathsToUserStr({path("1I", 2)}, 0), "Port: 1I Box: 2 Bay: 0");
    EXPECT_EQ(pathsToUserStr({path("1I", 2)}, -1), "Port: 1I Box: 2");
    EXPECT_EQ(pathsToUserStr({path("3E", 4294967295u)}, -1), "Port: 3E Box: 4294967295");
    EXPECT_EQ(pathsToUserStr({}, 3), "");
    EXPECT_EQ(pathsToPortStr(two), "1I,2I");
    EXPECT_EQ(pathsToPortStr({}), "");

    EXPECT_EQ(findPortInPathsList("2I", two), 1);
    EXPECT_EQ(findPortInPathsList("1E", two), -1);
    EXPECT_TRUE(isPortInPaths("1I", two));
    EXPECT_FALSE(isPortInPaths("1E", two));
    // Found in spite of the different status, whereas the same port with box 1 on the next line is
    // not.
    EXPECT_TRUE(isPathInPaths(path("2I", 0, PATH_STATUS_ERROR), two));
    EXPECT_FALSE(isPathInPaths(path("2I", 1), two));

    // As with the disk lists, earlier contents must be replaced: the 9E entry goes, and comparing
    // a list with itself leaves the output empty.
    std::vector<TesselonPhysicalPath> out = {path("9E", 9)};
    findNewZKPhysicalPaths({}, two, out);
    EXPECT_EQ(pathsToPortStr(out), "1I,2I");
    findNewZKPhysicalPaths(two, two, out);
    EXPECT_TRUE(out.empty());
    // Port 1I in box 1 counts as new although the old list has port 1I in box 0. The result keeps
    // the order of the current list.
    findNewZKPhysicalPaths({path("1I", 0)}, {path("1I", 1), path("1I", 0), path("2I", 0)}, out);
    EXPECT_EQ(pathsToUserStr(out, -1), "Port: 1I Box: 1,Port: 2I Box: 0");
}

TEST(Records, LoggerFormsLogUnderTheirOwnSource)
{
    mra_test::LogLines log;
    Logger provider("NRXTesselon");
    {
        TesselonPhysicalDisk d(provider);
        TesselonPhysicalDisk copy(d);
        TesselonPhysicalPath p(provider);
        TesselonPhysicalPath pathCopy(p);  // a path copy keeps a logger of its own
    }
    // Objects are destroyed in reverse order of construction: path copy, path, disk copy, disk.
    // The disk copy logs under the source of the disk it came from, but the path copy's line has
    // an empty source. Only the two objects built from the logger write a cxtor line.
    EXPECT_EQ(log.texts(), (std::vector<std::string>{
                               "NRXTesselon:TesselonPhysicalDisk|cxtor()",
                               "NRXTesselon:TesselonPhysicalPath|cxtor()",
                               "|dxtor()",
                               "NRXTesselon:TesselonPhysicalPath|dxtor()",
                               "NRXTesselon:TesselonPhysicalDisk|dxtor()",
                               "NRXTesselon:TesselonPhysicalDisk|dxtor()",
                           }));
}

}  // namespace
