/*
 * Checks the logical disk and array records on their own, with no controller or simulator behind
 * them. The helpers at the top build drives that carry just an ID and a serial, and volumes that
 * share one geometry, so a test changes only the field it is about. Membership tests give a volume
 * lists of drive IDs plus a separate vector of drives, and reduce the answer to IDs so that order
 * is compared too. The last two tests read captured logger lines, using construction and
 * destruction messages to tell which objects came and went.
 */
#include "TesselonEnclosure.h"
#include "TesselonLogicalDisk.h"
#include "TesselonZCUArray.h"
#include "mra_test_support.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// Tests that match drives by ID can leave the serial out; those that look a drive up by its serial
// have to pass one.
TesselonPhysicalDisk pd(int id, const char *serial = "")
{
    TesselonPhysicalDisk d;
    d.setId(id);
    d.setSerialNumber(serial);
    return d;
}

// Order and duplicates are kept, so comparing the result with a literal list checks the sequence
// as well as the membership.
std::vector<int> ids(const std::vector<TesselonPhysicalDisk> &disks)
{
    std::vector<int> out;
    for (const TesselonPhysicalDisk &d : disks)
        out.push_back(d.getId());
    return out;
}

// Two volumes made here with the default label differ in nothing but the serial. The compare test
// depends on these base values: were the block count already 4096, its "size" case would change
// nothing and the expected bit 0x2 would not appear.
TesselonLogicalDisk volume(const char *serial, const char *label = "Data")
{
    TesselonLogicalDisk v;
    v.setSerialNumber(serial);
    v.setDriveLabel(label);
    v.setTotalBlocks(2048);
    v.setTolerance(TOLERANCE_RAID_5);
    v.setStatus(LD_STATUS_OK);
    return v;
}

TEST(LogicalDisk, DefaultVolume)
{
    TesselonLogicalDisk v;
    EXPECT_EQ(v.getDriveLabel(), "Undefined");
    EXPECT_EQ(v.getSerialNumber(), "");
    EXPECT_EQ(v.getOSName(), "");
    // Progress runs from 0 to 100, so -1 tells a volume that has no progress set from one that
    // stands at zero percent.
    EXPECT_EQ(v.getPercentComplete(), -1);
    // The largest unsigned 16-bit number, which keeps an unset relation apart from LUN 0.
    EXPECT_EQ(v.getRelatedLUN(), 65535);
    EXPECT_EQ(v.getLogicalVolumeType(), 0);
    EXPECT_EQ(v.getCacheVolumeCacheState(), 0);
    EXPECT_EQ(v.getTolerance(), 0);
    EXPECT_EQ(v.getStatus(), 0);
    EXPECT_EQ(v.getAcceleratorStatus(), 0);
    EXPECT_EQ(v.getMultiPathAccess(), 0);
    EXPECT_EQ(v.getSSDVelothStatus(), 0);
    // This getter answers through its argument; the variable has a definite value first, so the
    // check below does not read an unset enum.
    EncryptionLDStatusEnum e = LD_ENCRYPTION_ENCRYPTED;
    v.getEncryptionStatus(e);
    EXPECT_EQ(e, 0);
    EXPECT_EQ(v.getRapidParityPercentComplete(), 0.0f);
    EXPECT_TRUE(v.getLastAllPhysicalDisks().empty());
    EXPECT_TRUE(v.getParityGroupIDs().empty());
}

TEST(LogicalDisk, CompareAgainstTheLastVolumes)
{
    // Bits add up when several fields change: label 0x4 and status 0x10 give 0x14. 0x1 is the odd
    // one out, meaning that no earlier volume has this serial; the other bits are then not
    // reported, and expectMasks wants the index left as it was.
    const std::vector<mra_test::MaskCase<TesselonLogicalDisk>> cases = {
        {"unchanged", [](TesselonLogicalDisk &) {}, 0},
        {"size", [](TesselonLogicalDisk &v) { v.setTotalBlocks(4096); }, 0x2},
        {"label", [](TesselonLogicalDisk &v) { v.setDriveLabel("Logs"); }, 0x4},
        {"tolerance", [](TesselonLogicalDisk &v) { v.setTolerance(TOLERANCE_RAID_6); }, 0x8},
        {"status", [](TesselonLogicalDisk &v) { v.setStatus(LD_STATUS_INTERIM_RECOVERY); }, 0x10},
        {"label and status",
         [](TesselonLogicalDisk &v) {
             v.setDriveLabel("Logs");
             v.setStatus(LD_STATUS_FAILED);
         },
         0x14},
        {"fields outside the mask",
         [](TesselonLogicalDisk &v) {
             // Each of these really changes, yet compare answers 0. Progress, name, block size and
             // accelerator changes therefore go unnoticed by a caller that relies on the mask
             // alone.
             v.setBlockSize(4096);
             v.setPercentComplete(50);
             v.setOSName("vmhba1:C0:T0:L1");
             v.setAcceleratorStatus(ACCELERATOR_ENABLED);
         },
         0},
        {"other serial, same geometry", [](TesselonLogicalDisk &v) { v.setSerialNumber("feed"); },
         0x1},
    };
    // The cases alter a copy of the second volume. The first has the same size, label, tolerance
    // and status, so an index of 1 shows that the match goes by serial and does not settle for the
    // first lookalike.
    const std::vector<TesselonLogicalDisk> last = {volume("beef"), volume("600508b1001c")};
    mra_test::expectMasks(last, cases);
}

TEST(LogicalDisk, DataAndSpareDisksKeepTheVolumesOrder)
{
    TesselonLogicalDisk v;
    v.setDataDiskIDs({3, 1, 8});  // drive 8 is not in the vector
    v.setSpareDiskIDs({2});
    const std::vector<TesselonPhysicalDisk> disks = {pd(1), pd(2), pd(3)};
    // The order comes from the ID list, not from the vector: 3 before 1 although the vector runs
    // 1, 2, 3. ID 8 has no drive and is dropped without leaving a gap.
    EXPECT_EQ(ids(v.logicalToDatas(disks)), (std::vector<int>{3, 1}));
    EXPECT_EQ(ids(v.logicalToSpares(disks)), (std::vector<int>{2}));
    // Data drives come first and spares after them, so {3, 1} and {2} join to 3, 1, 2.
    EXPECT_EQ(ids(v.logicalToAllPhysicals(disks)), (std::vector<int>{3, 1, 2}));
    EXPECT_TRUE(v.logicalToAllPhysicals({}).empty());
}

// The members found where they are, in the order logicalToAllPhysicals
// copies them, and looked up there; the last members lent in place.
TEST(LogicalDisk, MembersFoundInPlaceAndLastMembersLent)
{
    TesselonLogicalDisk v;
    v.setDataDiskIDs({3, 1, 8});
    v.setSpareDiskIDs({2});
    const std::vector<TesselonPhysicalDisk> disks = {pd(1, "ZK1"), pd(2, "ZK2"), pd(3, "ZK3")};
    const std::vector<const TesselonPhysicalDisk *> found = v.findAllPhysicals(disks);
    // Addresses are compared here, which proves that nothing was copied. The pointers lead into
    // the caller's vector and are good only as long as it lives and does not reallocate.
    EXPECT_EQ(found, (std::vector<const TesselonPhysicalDisk *>{&disks[2], &disks[0], &disks[1]}));
    // The answer is a position in the found list, not in the drive vector: ZK1 is the vector's
    // first drive but the second one found, hence 1.
    EXPECT_EQ(findPhysicalDiskInPlace("ZK1", 0, 0, found), 1);
    EXPECT_EQ(findPhysicalDiskInPlace("ZK9", 0, 0, found), -1);
    EXPECT_TRUE(v.findAllPhysicals({}).empty());

    // The remembered drives are a list of their own, independent of the data and spare IDs set
    // above, so they come back as stored: 1, 2, 3 and not 3, 1, 2.
    v.setLastAllPhysicalDisks(disks);
    std::vector<int> lent;
    // The callback only borrows the list, so what is needed afterwards is copied out inside it.
    v.readLastAllPhysicalDisks(
        [&](const std::vector<TesselonPhysicalDisk> &last) { lent = ids(last); });
    EXPECT_EQ(lent, (std::vector<int>{1, 2, 3}));
}

TEST(LogicalDisk, ReplacedAndSpareDriveNumbers)
{
    TesselonLogicalDisk v;
    v.setSpareDiskIDs({5, 6});
    // The two lists run in parallel: spare 5 at position 0 stands in for drive 2, and spare 6 at
    // position 1 for nothing. The marker is the unsigned form of -1, which the getter returns as a
    // plain -1.
    v.setReplacedDiskIDs({2, static_cast<uint32_t>(-1)});
    struct Case {
        const char *what;
        int got;
        int expected;
    };
    // The two lookups go in opposite directions, one from a spare to the drive it replaced and one
    // back. Asking with the wrong kind of number, such as getReplacedDiskID(2), gives -1.
    const Case cases[] = {
        {"replaced by spare 5", v.getReplacedDiskID(5), 2},
        {"spare 6 replaced nothing", v.getReplacedDiskID(6), -1},
        {"2 is no spare", v.getReplacedDiskID(2), -1},
        {"spare of 2", v.getSpareDiskID(2), 5},
        {"no spare of 5", v.getSpareDiskID(5), -1},
    };
    for (const Case &c : cases)
        EXPECT_EQ(c.got, c.expected) << c.what;

    // Lists out of step never read past the shorter one.
    TesselonLogicalDisk uneven;
    uneven.setSpareDiskIDs({5, 6});
    uneven.setReplacedDiskIDs({2});
    // Spare 6 is at position 1 while the replaced list ends at position 0, so the answer is the
    // same as for a spare that replaced nothing.
    EXPECT_EQ(uneven.getReplacedDiskID(6), -1);
}

TEST(LogicalDisk, ParityGroups)
{
    TesselonLogicalDisk v;
    v.setDataDiskIDs({1, 2, 3});
    // Each pair is a drive ID followed by its group. Drives 1 and 2 share group 0, which
    // getParityGroupIDs must list once: 0, 0, 1 becomes {0, 1}.
    v.setBMICDriveToParityGroupTuples({{1, 0}, {2, 0}, {3, 1}});
    EXPECT_EQ(v.getParityGroupIDs(), (std::vector<unsigned short>{0, 1}));
    const std::vector<TesselonPhysicalDisk> disks = {pd(1), pd(2), pd(3)};
    EXPECT_EQ(ids(v.getPhysicalDisksInParityGroup(1, disks)), (std::vector<int>{3}));
    EXPECT_EQ(ids(v.getPhysicalDisksInParityGroup(0, disks)), (std::vector<int>{1, 2}));
    // Group 2 occurs in no pair; an unknown group gives an empty list, not an error.
    EXPECT_TRUE(v.getPhysicalDisksInParityGroup(2, disks).empty());
    // A member the vector does not hold adds nothing.
    EXPECT_EQ(ids(v.getPhysicalDisksInParityGroup(0, {pd(2)})), (std::vector<int>{2}));
}

TEST(LogicalDisk, NewRemovedAndFind)
{
    // Only "bb" is in both lists. Seen from the earlier list, "cc" and "dd" are new and "aa" is
    // gone, and the new ones keep the order of the current list.
    const std::vector<TesselonLogicalDisk> last = {volume("aa"), volume("bb")};
    const std::vector<TesselonLogicalDisk> current = {volume("bb"), volume("cc"), volume("dd")};
    std::vector<TesselonLogicalDisk> added = findNewZKLogicalDisks(last, current);
    ASSERT_EQ(added.size(), 2u);
    EXPECT_EQ(added[0].getSerialNumber(), "cc");
    EXPECT_EQ(added[1].getSerialNumber(), "dd");
    std::vector<TesselonLogicalDisk> removed = findRemovedZKLogicalDisks(last, current);
    ASSERT_EQ(removed.size(), 1u);
    EXPECT_EQ(removed[0].getSerialNumber(), "aa");
    EXPECT_EQ(findLogicalDiskInVector("dd", current), 2);
    EXPECT_EQ(findLogicalDiskInVector("ee", current), -1);
    EXPECT_TRUE(current[0]._logicalZKdiskInVector(last));
}

TEST(LogicalDisk, CopiesCarryTheGuardedMembers)
{
    TesselonLogicalDisk v = volume("aa");
    v.setDataDiskIDs({1, 2});
    // Groups 4 and 5, like LUN 3 below, differ from what a fresh volume holds, so a member that a
    // copy forgets shows up in the checks.
    v.setBMICDriveToParityGroupTuples({{1, 4}, {2, 5}});
    v.setLastAllPhysicalDisks({pd(1, "ZK1"), pd(2, "ZK2")});
    v.setRelatedLUN(3);
    TesselonLogicalDisk copy(v);
    TesselonLogicalDisk assigned;
    assigned = v;
    // Construction and assignment are separate paths, and a member added to the class has to be
    // carried by both.
    for (const TesselonLogicalDisk *c : {&copy, &assigned}) {
        unsigned int index = 0;
        // A mask of 0 covers only the serial and the four fields compare looks at; the lists and
        // the LUN need the checks of their own that follow.
        EXPECT_EQ(c->compare({v}, index), 0u);
        EXPECT_EQ(c->getParityGroupIDs(), (std::vector<unsigned short>{4, 5}));
        EXPECT_EQ(ids(c->getLastAllPhysicalDisks()), (std::vector<int>{1, 2}));
        EXPECT_EQ(c->getRelatedLUN(), 3);
        EXPECT_EQ(c->getDataDiskIDs(), (std::vector<uint32_t>{1, 2}));
    }
}

TEST(LogicalDisk, EnumerationTexts)
{
    using L = TesselonLogicalDisk;
    // Taking an int lets the table pass numbers that have no enumerator, which is how the fallback
    // texts are reached.
    auto status = [](int v) {
        return L::statusToStr(static_cast<TesselonLogicalDiskStatusEnum>(v));
    };
    auto tolerance = [](int v) {
        return L::toleranceToStr(static_cast<TesselonLogicalToleranceEnum>(v));
    };
    struct Case {
        std::string got;
        const char *expected;
    };
    // The status cases sit on the edges of the known values: 0x7FFF and 0x8000 at the start of the
    // upper range, 0x8018 and 0x8019 at its end, and 0x800F as a hole inside it. A conversion that
    // tested only the first and last value would miss that hole.
    const Case cases[] = {
        {status(2), "Ok"},
        {status(4), "Failed"},
        {status(5), "illegal value"},
        {status(-1), "illegal value"},
        {status(0x8000), "Bad Drive Connection"},
        {status(0x800E), "No Access Encrypted with No Controller Key"},
        {status(0x800F), "illegal value"},
        {status(0x8010), "No Access Encrypted with Controller Encryption Not Enabled"},
        {status(0x8018), "RPI Pending"},
        {status(0x8019), "illegal value"},
        {status(0x7FFF), "illegal value"},
        {tolerance(3), "RAID 1 + 0"},
        {tolerance(10), "RAID 1 TRV"},
        {tolerance(11), "RAID 10 TRV"},
        {tolerance(13), "No RAID"},
        {tolerance(14), "illegal tolerance value"},
        {tolerance(-1), "illegal tolerance value"},
        {L::logicalVolumeTypeToStr(LD_VOLUME_TYPE_CACHE), "Cache LUN"},
        {L::logicalVolumeTypeToStr(static_cast<TesselonLogicalDiskVolumeTypeEnum>(4)),
         "illegal Logical Volume Type value"},
        {L::cacheVolumeCacheStateToStr(VOL_CACHE_STATE_FLUSHED_FROM_DDR),
         "Cache Data Flushed From DDRStill Being Configured"},
        {L::cacheVolumeCacheStateToStr(static_cast<TesselonLogicalDiskVolCacheStateEnum>(8)),
         "illegal Cache Volume Cache State value"},
        {L::acceleratorStatusToStr(ACCELERATOR_UNKNOWN), "Unknown"},
        {L::acceleratorStatusToStr(ACCELERATOR_DISABLED), "Disabled"},
        {L::acceleratorStatusToStr(static_cast<TesselonAcceleratorStatusEnum>(3)), "Unknown"},
        {L::multiPathAccessToStr(MULTIPATH_NON_REDUNDANT), "Non-redundant"},
        {L::multiPathAccessToStr(static_cast<TesselonLogicalDriveMultiPathAccess>(5)), "Unknown"},
        {L::EncryptionStatusToStr(LD_ENCRYPTION_ENCRYPTED), "Encrypted"},
        {L::EncryptionStatusToStr(static_cast<EncryptionLDStatusEnum>(4)),
         "illegal encryption state value"},
        {L::SSDVelothStatusToStr(VELOTH_UPDATE_DRIVER), "Update Driver"},
        {L::SSDVelothStatusToStr(static_cast<TesselonLogicalSSDVelothStatusEnum>(5)),
         "illegal SSD Veloth status value"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(c.got, c.expected);
}

TEST(ZCUArray, LastDisksAndArrayLists)
{
    TesselonZCUArray a;
    EXPECT_EQ(a.getArrayID(), "Undefined");
    a.setArrayID("d0,1 s");
    a.setLastDataDisks({pd(0), pd(1)});
    a.setLastSpareDisks({pd(4)});
    TesselonZCUArray copy(a);
    // The vector starts with a drive 9 that belongs to no list, so a getter that appended instead
    // of replacing would return three drives, not two.
    std::vector<TesselonPhysicalDisk> out = {pd(9)};
    copy.getLastDataDisks(out);
    EXPECT_EQ(ids(out), (std::vector<int>{0, 1}));
    copy.getLastSpareDisks(out);
    EXPECT_EQ(ids(out), (std::vector<int>{4}));

    TesselonZCUArray b;
    b.setArrayID("d2,3 s4");
    const std::vector<TesselonZCUArray> last = {a};
    const std::vector<TesselonZCUArray> current = {b, copy};
    // Three leftovers go in; each finder must empty the vector before filling it, as the sizes 2
    // and 1 below require.
    std::vector<TesselonZCUArray> found = {b, b, b};
    findNewZKZCUArrays({}, current, found);
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[0].getArrayID(), "d2,3 s4");
    findNewZKZCUArrays(last, current, found);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].getArrayID(), "d2,3 s4");
    // The lists are swapped on purpose of the check: with the current arrays as the earlier ones,
    // "d2,3 s4" is what disappeared, while "d0,1 s" is in both.
    findRemovedZKZCUArrays(current, last, found);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].getArrayID(), "d2,3 s4");
    EXPECT_EQ(findZCUArrayInVector("d0,1 s", current), 1);
    EXPECT_EQ(findZCUArrayInVector("d9 s", current), -1);
    EXPECT_TRUE(ZKZCUArrayInVector(copy, last));
}

TEST(Records, VolumeAndArrayLoggersLogUnderTheirOwnSource)
{
    // The capture has to be in place before the records are made, or their construction lines
    // would be missed.
    mra_test::LogLines log;
    Logger provider("NRXTesselon");
    {
        // The inner block ends both lives before the log is read. Locals are destroyed in reverse
        // order, so the array's line comes before the volume's.
        TesselonLogicalDisk v(provider);
        TesselonZCUArray a(provider);
    }
    EXPECT_EQ(log.texts(), (std::vector<std::string>{
                               "NRXTesselon:TesselonLogicalDisk|cxtor()",
                               "NRXTesselon:TesselonZCUArray|cxtor()",
                               "NRXTesselon:TesselonZCUArray|dxtor()",
                               "NRXTesselon:TesselonLogicalDisk|dxtor()",
                           }));
}

// A copy or an assignment of a drive, an enclosure or a logical disk,
// and the members a logical disk copies out of a list, drop no temporary
// object: no "dxtor()" until the values themselves go.
TEST(Records, CopiesDropNothingOfTheirOwn)
{
    TesselonPhysicalDisk d = pd(1, "ZK1");
    d.setPaths({mra_test::path("1I", 1), mra_test::path("2I", 1)});
    d.setLastAllPhysicalPaths(d.getPaths());
    TesselonEnclosure e;
    e.setLastAllPhysicalPaths({mra_test::path("1E", 1), mra_test::path("2E", 1)});
    // The drives and the assignment targets are made before the capture starts, because making
    // them creates and drops temporaries that would otherwise be counted.
    const std::vector<TesselonPhysicalDisk> disks = {d, pd(2), pd(3), pd(4)};
    TesselonLogicalDisk v = volume("aa");
    v.setDataDiskIDs({1, 2, 3});
    v.setSpareDiskIDs({4});
    v.setLastAllPhysicalDisks(disks);
    TesselonPhysicalDisk assignedDisk;
    TesselonEnclosure assignedEnclosure;
    TesselonLogicalDisk assignedVolume;

    mra_test::LogLines log;
    TesselonPhysicalDisk copiedDisk(d);
    assignedDisk = d;
    TesselonEnclosure copiedEnclosure(e);
    assignedEnclosure = e;
    TesselonLogicalDisk copiedVolume(v);
    assignedVolume = v;
    const std::vector<TesselonPhysicalDisk> members = v.logicalToAllPhysicals(disks);
    // The log is read before the remaining checks, so objects that those create and destroy cannot
    // enter the comparison. An empty list also means that copying writes no construction line.
    EXPECT_EQ(log.texts(), std::vector<std::string>{});
    EXPECT_EQ(ids(members), (std::vector<int>{1, 2, 3, 4}));
    EXPECT_EQ(assignedDisk.getLastAllPhysicalPaths().size(), 2u);
    EXPECT_EQ(copiedEnclosure.getLastAllPhysicalPaths().size(), 2u);
    EXPECT_EQ(ids(assignedVolume.getLastAllPhysicalDisks()), (std::vector<int>{1, 2, 3, 4}));
}

}  // namespace
