// The CIM objects of one logical disk over controller A of the simulator:
// the volume (its whole instance, its redundancy and status tables, its
// "Identify" and a logical disk that has left the last-seen list), the
// cache-volume link that owns two volumes, the setting and the redundancy
// set.
//
// The logical disk is made here and handed to the controller as its
// last-seen list; controller A's current disks are the five drives of
// the default fixture host, ids 0 to 4.
#include "NRX_ZKCacheVolumeStorageVolume.h"
#include "NRX_ZKStorageRedundancySet.h"
#include "NRX_ZKStorageSetting.h"
#include "NRX_ZKStorageVolume.h"
#include "TesselonHelpers.h"
#include "class_test_support.h"
#include "instance_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Tests what the provider serves for one logical disk. The fixture fills a disk and hands it to
// the controller as its last-seen list. A test then builds an object over that disk, changes the
// list with show() or empties it, and calls getInstance() again. The objects look their disk up by
// serial number in that list at each such call, so a change must be shown before the read that
// should see it. Results are compared as text, and the captured log lines are compared beside
// them.
std::string const ns = "root/qvq";
// The key the objects find their disk by, and the tail of every DeviceID and InstanceID expected
// below. It has 32 characters, which the length check in SettingInstanceInOrder counts on.
std::string const serial = "600508B1001C0123456789ABCDEF0123";

using instance_text::prop;
using instance_text::properties;

// Googletest builds a new fixture for each test, so a test may change the disk or the list without
// putting them back.
class Logicals : public class_test::ClassTest {
protected:
    Logicals()
    {
        // systemName() makes its name from the same data, so the SystemName a test expects and the
        // one an object serves start from one source.
        a->setLastZKData(data);
        disk.setSerialNumber(serial);
        // Names count from 1 while this number counts from 0: 0 is served as "Logical Volume 1",
        // and the 2 set in the tolerance test as "Logical Volume 3".
        disk.setLogicalVolumeNumber(0);
        // Tolerance 5 is "RAID 5" with redundancies 1 and 1. Both instance tests check it in full,
        // which is why the two tolerance tables go from 4 to 6.
        disk.setTolerance(static_cast<TesselonLogicalToleranceEnum>(5));
        disk.setStatus(static_cast<TesselonLogicalDiskStatusEnum>(2));
        disk.setBlockSize(512);
        // The largest 32-bit value, 2^32 - 1. It has to come out unchanged in a uint64 property.
        disk.setTotalBlocks(4294967295ull);
        // One stripe size above the 32-bit range. StripeSize is a uint32, so just the low 32 bits
        // are served: 4294967296 + 262144 becomes 262144.
        disk.setStripeSize((1ull << 32) + 262144);
        disk.setDeleteable(true);
        disk.setAcceleratorStatus(static_cast<TesselonAcceleratorStatusEnum>(1));
        disk.setEncryptionStatus(static_cast<EncryptionLDStatusEnum>(3));
        // 12.5 has an exact binary form, so its real32 text is "12.5" without rounding digits.
        disk.setRapidParityPercentComplete(12.5f);
        // With 0 here, an empty OS name and volume type 1, the four optional properties are
        // missing from the full listing; VolumeOptionalProperties covers them.
        disk.setPercentComplete(0);
        disk.setLogicalVolumeType(static_cast<TesselonLogicalDiskVolumeTypeEnum>(1));
        disk.setSSDVelothStatus(static_cast<TesselonLogicalSSDVelothStatusEnum>(3));
        // With the spare below, these ids make up the set "0,1,2" that VolumeIdentify looks for in
        // the simulator's log.
        disk.setDataDiskIDs({0, 1});
        disk.setSpareDiskIDs({2});
        // Has to come after the setters: the braces build the list from the disk as it is now, so
        // a setter called later needs another show().
        show(disk);
    }
    // Replaces the whole list with this one disk. Showing a disk with another serial number
    // therefore makes the earlier one a gone disk.
    void show(TesselonLogicalDisk const &d) { a->setLastLogicalDisks({d}); }
    std::string systemName() { return NRX::makeSystemName(data, 1); }

    // Tests pass its address to the objects and make their variants from copies. A copy keeps the
    // serial number, so an object built over this disk finds the variant in the list.
    TesselonLogicalDisk disk;
};

// Compares the instance as one text, so a property that is added, dropped, moved or given another
// type fails the test, not just a wrong value.
TEST_F(Logicals, VolumeInstanceInOrder)
{
    // Built while the accelerator status is still 1. That is the value the instance has to keep.
    NRX::NRX_ZKStorageVolume volume(provider, ns, 1, &disk, a.get());
    // What the controller reports later does not reach the accelerator.
    disk.setAcceleratorStatus(static_cast<TesselonAcceleratorStatusEnum>(2));
    // Puts status 2 into the list as well. The disk behind the pointer and the list now both say
    // 2, so the "Accelerator uint16 = 1" below can come from nothing but the construction.
    show(disk);
    std::string const sys = systemName();
    // The path gives its keys in alphabetical order, unlike the instance, where
    // SystemCreationClassName comes first among them.
    EXPECT_EQ(volume.getPath().str(),
              "//" + NRX::NRXUtil::getHostName() +
                  "/root/qvq:NRX_ZKStorageVolume.CreationClassName=\"NRX_ZKStorageVolume\","
                  "DeviceID=\"" + serial + "\",SystemCreationClassName=\"NRX_ZKArraySystem\","
                  "SystemName=\"" + sys + "\"");
    // Drops the lines of the construction, so that the check at the end sees what getInstance()
    // alone writes.
    lines.clear();
    EXPECT_EQ(properties(volume.getInstance()),
              "Accelerator uint16 = 1\n"
              "SystemCreationClassName string = NRX_ZKArraySystem\n"
              "CreationClassName string = NRX_ZKStorageVolume\n"
              "SystemName string = " + sys + "\n"
              "DeviceID string = " + serial + "\n"
              "Name string = " + serial + "\n"
              "NameFormat uint16 = 2\n"
              "ConsumableBlocks uint64 = 0\n"
              "BlockSize uint64 = 512\n"
              "DeltaReservation uint8 = 0\n"
              "NumberOfBlocks uint64 = 4294967295\n"
              "IsBasedOnUnderlyingRedundancy boolean = false\n"
              "FaultTolerance uint16 = 5\n"
              "ElementName string = Logical Volume 1 (RAID 5)\n"
              "NoSinglePointOfFailure boolean = true\n"
              "DataRedundancy uint16 = 1\n"
              "PackageRedundancy uint16 = 1\n"
              "OperationalStatus uint16[] = {2}\n"
              "StatusDescriptions string[] = {Logical Disk is operating properly}\n"
              "HealthState uint16 = 5\n"
              "EnabledDefault uint16 = 2\n"
              "EnabledState uint16 = 5\n"
              "RequestedState uint16 = 12\n"
              "ExtentStatus uint16[] = {2}\n"
              "StripeSize uint32 = 262144\n"
              "Deleteable boolean = true\n"
              "EncryptionStatus uint16 = 3\n"
              "RapidParityPercentComplete real32 = 12.5\n"
              "LogicalVolumeType uint16 = 1\n"
              "SSDVelothStatus uint16 = 3\n");
    // The braces can stand bare inside the macro because they hold one element. With a second
    // element the comma would split the macro's arguments, and the vector would need parentheses
    // around it, as in the cache-volume test.
    EXPECT_EQ(lines, std::vector<std::string>{
                         ":NRX_ZKStorageVolume logical volume instance 0 last physicals 0"});
}

// The optional properties: the OS name when not empty, the progress when
// above 0, the related LUN and cache state for data and cache LUNs.
TEST_F(Logicals, VolumeOptionalProperties)
{
    // The four strings are what prop() returns, "type = value" or "absent". The percentages 0 and
    // -1 lie on the side that is left out, 40 and the full 100 on the side that is served. Types 0
    // and 1 serve neither LUN property, types 2 and 3 serve both.
    struct Case {
        char const *osName;
        int percent;
        int type;
        std::string os, progress, lun, cache;
    } const cases[] = {
        {"", 0, 0, "absent", "absent", "absent", "absent"},
        {"vmhba1:C0:T0:L0", -1, 1, "string = vmhba1:C0:T0:L0", "absent", "absent", "absent"},
        {"", 40, 2, "absent", "uint16 = 40", "uint16 = 7", "uint16 = 2"},
        {"", 100, 3, "absent", "uint16 = 100", "uint16 = 7", "uint16 = 2"},
    };
    // One volume serves all the rows: getInstance() reads the list anew, so a row needs no object
    // of its own.
    NRX::NRX_ZKStorageVolume volume(provider, ns, 1, &disk, a.get());
    for (Case const &c : cases) {
        SCOPED_TRACE(c.type);
        TesselonLogicalDisk d = disk;
        d.setOSName(c.osName);
        d.setPercentComplete(c.percent);
        d.setLogicalVolumeType(static_cast<TesselonLogicalDiskVolumeTypeEnum>(c.type));
        // Set in every row, as is the cache state below. Where the two are absent it is therefore
        // the volume type that keeps them out, not a missing value.
        d.setRelatedLUN(7);
        d.setCacheVolumeCacheState(static_cast<TesselonLogicalDiskVolCacheStateEnum>(2));
        show(d);
        CmpiCpp::CmpiInstance const i = volume.getInstance();
        EXPECT_EQ(prop(i, "OSName"), c.os);
        EXPECT_EQ(prop(i, "PercentComplete"), c.progress);
        EXPECT_EQ(prop(i, "RelatedLUN"), c.lun);
        EXPECT_EQ(prop(i, "CacheVolumeCacheState"), c.cache);
    }
}

TEST_F(Logicals, VolumeRedundancyByTolerance)
{
    // Among these rows just tolerances 0 and 1 have a single point of failure. From 12 on the two
    // redundancies are absent while the flag stays true, even for 14, which has no name of its
    // own. RAID 0 differs from that: its package redundancy is present and is 0.
    struct Case {
        int tolerance;
        std::string name, noSingle, data, package;
    } const cases[] = {
        {0, "Logical Volume 3 (Unknown)", "false", "absent", "absent"},
        {1, "Logical Volume 3 (RAID 0)", "false", "uint16 = 1", "uint16 = 0"},
        {2, "Logical Volume 3 (RAID 1)", "true", "uint16 = 2", "uint16 = 1"},
        {3, "Logical Volume 3 (RAID 1 + 0)", "true", "uint16 = 2", "uint16 = 1"},
        {4, "Logical Volume 3 (RAID 4)", "true", "uint16 = 1", "uint16 = 1"},
        {6, "Logical Volume 3 (RAID 5 + 1)", "true", "uint16 = 2", "uint16 = 1"},
        {7, "Logical Volume 3 (RAID 6)", "true", "uint16 = 1", "uint16 = 2"},
        {8, "Logical Volume 3 (RAID 50)", "true", "uint16 = 1", "uint16 = 2"},
        {9, "Logical Volume 3 (RAID 60)", "true", "uint16 = 1", "uint16 = 2"},
        {10, "Logical Volume 3 (RAID 1 TRV)", "true", "uint16 = 2", "uint16 = 1"},
        {11, "Logical Volume 3 (RAID 10 TRV)", "true", "uint16 = 2", "uint16 = 1"},
        {12, "Logical Volume 3 (RAID RAM)", "true", "absent", "absent"},
        {13, "Logical Volume 3 (No RAID)", "true", "absent", "absent"},
        {14, "Logical Volume 3 (illegal tolerance value)", "true", "absent", "absent"},
    };
    NRX::NRX_ZKStorageVolume volume(provider, ns, 1, &disk, a.get());
    for (Case const &c : cases) {
        SCOPED_TRACE(c.tolerance);
        TesselonLogicalDisk d = disk;
        d.setLogicalVolumeNumber(2);
        d.setTolerance(static_cast<TesselonLogicalToleranceEnum>(c.tolerance));
        show(d);
        CmpiCpp::CmpiInstance const i = volume.getInstance();
        // The tolerance is passed on as a number without a range check: 14 is served as 14
        // although its name says the value is illegal.
        EXPECT_EQ(prop(i, "FaultTolerance"), "uint16 = " + std::to_string(c.tolerance));
        EXPECT_EQ(text(i, "ElementName"), c.name);
        EXPECT_EQ(text(i, "NoSinglePointOfFailure"), c.noSingle);
        EXPECT_EQ(prop(i, "DataRedundancy"), c.data);
        EXPECT_EQ(prop(i, "PackageRedundancy"), c.package);
    }
}

TEST_F(Logicals, VolumeStatusTable)
{
    // The texts are compared to the last character: the failed one ends in a full stop, the
    // degraded one does not.
    std::string const failed = "Logical Disk has failed.";
    std::string const degraded = "Logical Disk is degraded";
    std::string const ext = "Logical Disk Extended Status: ";
    // A status with an extended text gives two operational values, a general one and the raw
    // status: 32772 gives {3,32772}, health 10 and the degraded text with "Interim Recovery".
    // Status 3 gives {6} alone. 32787 and 32788 read like 2. Numbers outside the known ones, such
    // as 5, 32783 and 32793, give {0} and health 0. Extent status 11 belongs to 32772, 32776 and
    // 32777; the other rows have 2.
    struct Case {
        int status;
        std::string operational, descriptions;
        int health;
        std::string extent;
    } const cases[] = {
        {4, "{6,4}", "{" + failed + "," + ext + "Failed}", 25, "{2}"},
        {32782, "{6,32782}", "{" + failed + "," + ext + "No Access Encrypted with No Controller Key}",
         25, "{2}"},
        {32784, "{6,32784}",
         "{" + failed + "," + ext + "No Access Encrypted with Controller Encryption Not Enabled}", 25,
         "{2}"},
        {32768, "{3,32768}", "{" + degraded + "," + ext + "Bad Drive Connection}", 10, "{2}"},
        {32772, "{3,32772}", "{" + degraded + "," + ext + "Interim Recovery}", 10, "{11}"},
        {32776, "{3,32776}", "{" + degraded + "," + ext + "Ready for Recovery}", 10, "{11}"},
        {32777, "{3,32777}", "{" + degraded + "," + ext + "Currently Recovering}", 10, "{11}"},
        {32781, "{3,32781}", "{" + degraded + "," + ext + "Path In Error}", 10, "{2}"},
        {32785, "{3,32785}",
         "{" + degraded + "," + ext + "Transforming from Unencrypted to Encrypted}", 10, "{2}"},
        {32786, "{3,32786}", "{" + degraded + "," + ext + "New Logical Drive Key Rekey In Progress}",
         10, "{2}"},
        {32789, "{3,32789}", "{" + degraded + "," + ext + "SCSI ID Conflict}", 10, "{2}"},
        {32792, "{3,32792}", "{" + degraded + "," + ext + "RPI Pending}", 10, "{2}"},
        {2, "{2}", "{Logical Disk is operating properly}", 5, "{2}"},
        {32787, "{2}", "{Logical Disk is operating properly}", 5, "{2}"},
        {32788, "{2}", "{Logical Disk is operating properly}", 5, "{2}"},
        {3, "{6}", "{" + failed + "}", 25, "{2}"},
        {0, "{0}", "{Logical Disk Unknown}", 0, "{2}"},
        {1, "{0}", "{Logical Disk Unknown}", 0, "{2}"},
        {5, "{0}", "{Logical Disk Unknown}", 0, "{2}"},
        {32767, "{0}", "{Logical Disk Unknown}", 0, "{2}"},
        {32783, "{0}", "{Logical Disk Unknown}", 0, "{2}"},
        {32793, "{0}", "{Logical Disk Unknown}", 0, "{2}"},
    };
    NRX::NRX_ZKStorageVolume volume(provider, ns, 1, &disk, a.get());
    for (Case const &c : cases) {
        SCOPED_TRACE(c.status);
        TesselonLogicalDisk d = disk;
        d.setStatus(static_cast<TesselonLogicalDiskStatusEnum>(c.status));
        show(d);
        CmpiCpp::CmpiInstance const i = volume.getInstance();
        // text() gives the value without its type, so the types of these arrays are checked in
        // VolumeInstanceInOrder and not here.
        EXPECT_EQ(text(i, "OperationalStatus"), c.operational);
        EXPECT_EQ(text(i, "StatusDescriptions"), c.descriptions);
        EXPECT_EQ(prop(i, "HealthState"), "uint16 = " + std::to_string(c.health));
        EXPECT_EQ(text(i, "ExtentStatus"), c.extent);
    }
}

// Data disks, then spares, of the controller's current disks blink.
TEST_F(Logicals, VolumeIdentify)
{
    NRX::NRX_ZKStorageVolume volume(provider, ns, 1, &disk, a.get());
    // Result 17 stands for a refused call: another method name, or a Duration that is a 16-bit
    // number instead of a 32-bit one. Those rows expect an empty log, so the refusal has to come
    // before the drives are touched. Result 2 stands for a blink that failed, which is still
    // logged. A Duration of 5 reaches the simulator as 50, ten times the argument.
    struct Case {
        char const *method;
        CmpiCpp::CmpiData duration;
        char const *fault;
        unsigned int result;
        std::vector<std::string> blinks;
    } const cases[] = {
        {"Identify", CmpiCpp::CmpiData(5u), nullptr, 0,
         {"stop_blinking node A", "blink node A set 0,1,2 duration 50"}},
        {"Identify", CmpiCpp::CmpiData(static_cast<unsigned short>(5)), nullptr, 17, {}},
        {"Identify", CmpiCpp::CmpiData(5u), "result=-1", 2,
         {"stop_blinking node A", "blink node A set 0,1,2 duration 50 fault result=-1"}},
        {"Reset", CmpiCpp::CmpiData(5u), nullptr, 17, {}},
    };
    for (auto const &c : cases) {
        SCOPED_TRACE(c.result);
        // The log and the faults belong to the simulator and outlast a row. The fault of the third
        // row would otherwise still be there for the next one.
        zksim::clear_log();
        zksim::clear_faults();
        if (c.fault)
            zksim::add_fault("blink", "A", c.fault);
        // New arguments for each row, so that a Duration of one type is not left over for a row
        // that tests another.
        CmpiCpp::CmpiArgs args = CmpiCpp::CmpiArgs::adopt(cimhost::newArgs());
        args.addArg("Duration", c.duration);
        EXPECT_EQ(volume.Identify(c.method, args), c.result);
        // Compares the order too: the blinking is stopped first and then started for the data
        // disks 0 and 1 followed by the spare 2.
        EXPECT_EQ(zksim::log(), c.blinks);
    }
    zksim::clear_faults();
}

// A logical disk that has left the last-seen list: the path is still
// served, the instance is refused with code 100 and its error, and
// "Identify" answers 2 without a blink.
TEST_F(Logicals, VolumeOfAGoneLogicalDisk)
{
    NRX::NRX_ZKStorageVolume volume(provider, ns, 1, &disk, a.get());
    // The volume was built while its disk was listed. Emptying the list afterwards makes the
    // lookup by serial number fail at the next read.
    a->setLastLogicalDisks({});
    EXPECT_NE(volume.getPath().str().find(serial), std::string::npos);
    lines.clear();
    // getInstance() reports the failure by throwing a CmpiStatus. If it returned instead,
    // ADD_FAILURE would mark the test as failed and the checks below would still run.
    try {
        volume.getInstance();
        ADD_FAILURE() << "instance served";
    } catch (CmpiCpp::CmpiStatus const &s) {
        EXPECT_EQ(static_cast<int>(s.getRC()), 100);
        EXPECT_EQ(s.getMessage(), "getInstance, findLogicalDiskInVector could not find logical based "
                           "on serial #");
    }
    EXPECT_EQ(lines, std::vector<std::string>{
                         ":NRX_ZKStorageVolume getInstance, findLogicalDiskInVector could not "
                         "find logical based on serial #"});
    zksim::clear_log();
    CmpiCpp::CmpiArgs args = CmpiCpp::CmpiArgs::adopt(cimhost::newArgs());
    args.addArg("Duration", CmpiCpp::CmpiData(5u));
    // A failed blink answers 2 as well. The empty log tells the two apart: here the call ends
    // before even the "stop_blinking" line.
    EXPECT_EQ(volume.Identify("Identify", args), 2u);
    EXPECT_TRUE(zksim::log().empty());
}

// The cache-volume link owns its two volumes and frees them after its own
// "dxtor()" line.
TEST_F(Logicals, CacheVolumeLinkLogsItsEndBeforeItsVolumesGo)
{
    // A second serial number, one higher in its last digit, so that the link joins two different
    // volumes.
    TesselonLogicalDisk cache = disk;
    cache.setSerialNumber("600508B1001C0123456789ABCDEF0124");
    std::vector<std::string> gone;
    // The sink holds a reference to the vector above, so it must be cleared before the vector goes
    // out of scope.
    nrxlog::setSink([&](nrxlog::Record const &r) {
        if (r.message == "dxtor()")
            gone.push_back(r.source);
    });
    {
        // The inner block ends the link's life while the sink is still listening. The link deletes
        // both volumes itself; deleting them here too would free them twice.
        NRX::NRX_ZKCacheVolumeStorageVolume link(
            provider, ns, new NRX::NRX_ZKStorageVolume(provider, ns, 1, &cache, a.get()),
            new NRX::NRX_ZKStorageVolume(provider, ns, 1, &disk, a.get()));
    }
    nrxlog::clearSink();
    // The link's line comes first because its destructor logs before it frees the volumes. The two
    // volume lines are equal, so their order between themselves is not checked.
    EXPECT_EQ(gone, (std::vector<std::string>{"NRXTesselon:NRX_ZKCacheVolumeStorageVolume",
                                              "NRXTesselon:NRX_ZKStorageVolume",
                                              "NRXTesselon:NRX_ZKStorageVolume"}));
}

TEST_F(Logicals, SettingInstanceInOrder)
{
    NRX::NRX_ZKStorageSetting setting(provider, ns, 1, &disk, a.get());
    std::string const id = "NRX_ZKStorageSetting-" + serial;
    // 21 characters of "NRX_ZKStorageSetting-" and 32 of the serial number.
    EXPECT_EQ(id.size(), 53u);
    EXPECT_EQ(setting.getPath().str(), "//" + NRX::NRXUtil::getHostName() +
                                           "/root/qvq:NRX_ZKStorageSetting.InstanceID=\"" + id +
                                           "\"");
    // The name is the RAID level alone, without the volume number. Goal, Max and Min carry the
    // same value, so the setting leaves no range to choose from.
    EXPECT_EQ(properties(setting.getInstance()),
              "InstanceID string = " + id + "\n"
              "ChangeableType uint16 = 0\n"
              "DeltaReservationGoal uint8 = 0\n"
              "DeltaReservationMax uint8 = 0\n"
              "DeltaReservationMin uint8 = 0\n"
              "ElementName string = RAID 5\n"
              "NoSinglePointOfFailure boolean = true\n"
              "DataRedundancyGoal uint16 = 1\n"
              "DataRedundancyMax uint16 = 1\n"
              "DataRedundancyMin uint16 = 1\n"
              "PackageRedundancyGoal uint16 = 1\n"
              "PackageRedundancyMax uint16 = 1\n"
              "PackageRedundancyMin uint16 = 1\n");
}

// The goals stop at RAID 60: the two TRV levels, whose volume shows 2 and
// 1, have none.
TEST_F(Logicals, SettingRedundancyByTolerance)
{
    struct Case {
        int tolerance;
        std::string name, noSingle;
        int data, package;  // -1: the three properties left out
    } const cases[] = {
        {0, "Unknown", "false", -1, -1},   {1, "RAID 0", "false", 1, 0},
        {2, "RAID 1", "true", 2, 1},       {3, "RAID 1 + 0", "true", 2, 1},
        {4, "RAID 4", "true", 1, 1},       {6, "RAID 5 + 1", "true", 2, 1},
        {7, "RAID 6", "true", 1, 2},       {8, "RAID 50", "true", 1, 2},
        {9, "RAID 60", "true", 1, 2},      {10, "RAID 1 TRV", "true", -1, -1},
        {11, "RAID 10 TRV", "true", -1, -1}, {12, "RAID RAM", "true", -1, -1},
        {13, "No RAID", "true", -1, -1},   {20, "illegal tolerance value", "true", -1, -1},
    };
    NRX::NRX_ZKStorageSetting setting(provider, ns, 1, &disk, a.get());
    // The mark for "left out" has to be negative because 0 is a real value: RAID 0 has a package
    // redundancy of "uint16 = 0".
    auto value = [](int v) { return v < 0 ? std::string("absent") : "uint16 = " + std::to_string(v); };
    for (Case const &c : cases) {
        SCOPED_TRACE(c.tolerance);
        TesselonLogicalDisk d = disk;
        d.setTolerance(static_cast<TesselonLogicalToleranceEnum>(c.tolerance));
        show(d);
        CmpiCpp::CmpiInstance const i = setting.getInstance();
        EXPECT_EQ(text(i, "ElementName"), c.name);
        EXPECT_EQ(text(i, "NoSinglePointOfFailure"), c.noSingle);
        for (char const *form : {"Goal", "Max", "Min"}) {
            EXPECT_EQ(prop(i, ("DataRedundancy" + std::string(form)).c_str()), value(c.data));
            EXPECT_EQ(prop(i, ("PackageRedundancy" + std::string(form)).c_str()),
                      value(c.package));
        }
        // Seven properties are served in every row. The two redundancies in their three forms add
        // six, which makes 13.
        EXPECT_EQ(i.getPropertyCount(), c.data < 0 ? 7u : 13u);
    }
}

TEST_F(Logicals, SettingOfAGoneLogicalDisk)
{
    NRX::NRX_ZKStorageSetting setting(provider, ns, 1, &disk, a.get());
    TesselonLogicalDisk other = disk;
    other.setSerialNumber("600508B1001C0123456789ABCDEF0124");
    // The list is not empty here but holds a different disk. The first setting must still fail,
    // which shows that the lookup goes by serial number and not by position.
    show(other);
    NRX::NRX_ZKStorageSetting second(provider, ns, 1, &other, a.get());
    EXPECT_EQ(text(second.getInstance(), "InstanceID"),
              "NRX_ZKStorageSetting-600508B1001C0123456789ABCDEF0124");
    // Clears after the second setting was read, so that the line checked below belongs to the
    // failed read.
    lines.clear();
    try {
        setting.getInstance();
        ADD_FAILURE() << "instance served";
    } catch (CmpiCpp::CmpiStatus const &s) {
        EXPECT_EQ(static_cast<int>(s.getRC()), 100);
    }
    EXPECT_EQ(lines, std::vector<std::string>{
                         ":NRX_ZKStorageSetting getInstance, findLogicalDiskInVector could not "
                         "find logical based on serial #"});
    EXPECT_NE(setting.getPath().str().find(serial), std::string::npos);
}

// Each case starts from a new set and refreshes it over the snapshots in
// turn: true, a spare available; false, none; "gone", the logical disk
// left the list. The status and lines are those of all the refreshes.
TEST_F(Logicals, RedundancySetRefresh)
{
    std::string const src = ":NRX_ZKStorageRedundancySet ";
    // The snapshots are strings because there are three states. A change is logged when the status
    // differs from the one before: "false", "false" logs 2 to 4 once, and "false", "true" logs 2
    // to 4 and then 4 to 2.
    struct Case {
        bool indications;
        std::vector<char const *> snapshots;
        int status;
        std::vector<std::string> changes;
    } const cases[] = {
        {false, {}, 2, {}},
        {false, {"true", "true"}, 2, {}},
        {false, {"false", "false"}, 4, {"Redundancy State change, Old: 2 New: 4"}},
        {false, {"false", "true"}, 2,
         {"Redundancy State change, Old: 2 New: 4", "Redundancy State change, Old: 4 New: 2"}},
        {false, {"gone"}, 4, {"Redundancy State change, Old: 2 New: 4"}},
        {true, {"false"}, 4,
         {"Redundancy State change, Old: 2 New: 4", "Send Redundancy State change, Old: 2 New: 4"}},
    };
    CmpiCpp::CmpiContext context;
    for (Case const &c : cases) {
        SCOPED_TRACE(c.snapshots.size());
        // A new set starts at status 2, as the row without a snapshot shows. Reusing one would
        // carry the last status into the next row.
        NRX::NRX_ZKStorageRedundancySet set(provider, ns, 1, &disk, a.get());
        lines.clear();
        for (char const *snapshot : c.snapshots) {
            TesselonLogicalDisk d = disk;
            d.setAtLeastOneSpareAvailable(std::string(snapshot) == "true");
            if (std::string(snapshot) == "gone")
                a->setLastLogicalDisks({});
            else
                show(d);
            set.manageDynamic(c.indications, context);
        }
        // The lines are split into two lists, each in its own order. How the change lines are
        // placed among the others is therefore not compared.
        std::vector<std::string> heads;
        for (std::string const &line : lines)
            if (line.find("State change") == std::string::npos)
                heads.push_back(line);
        std::vector<std::string> changes;
        for (std::string const &line : lines)
            if (line.find("State change") != std::string::npos)
                changes.push_back(line.substr(src.size()));
        std::vector<std::string> expectedHeads;
        for (size_t n = 0; n < c.snapshots.size(); ++n) {
            // One such line for each refresh, and a second one when indications are on, whether or
            // not the status changed.
            expectedHeads.push_back(src + "manageDynamic()");
            if (c.indications)
                expectedHeads.push_back(src + "indications enabled");
        }
        EXPECT_EQ(heads, expectedHeads);
        EXPECT_EQ(changes, c.changes);
        // Unlike the volume and the setting, the set still serves its instance when the logical
        // disk is gone; it then shows status 4.
        EXPECT_EQ(properties(set.getInstance()),
                  "InstanceID string = NRX_ZKStorageRedundancySet-" + serial + "\n"
                  "ElementName string = Storage Redundancy Set\n"
                  "RedundancyStatus uint16 = " + std::to_string(c.status) + "\n"
                  "LoadBalanceAlgorithm uint16 = 2\n"
                  "MinNumberNeeded uint32 = 0\n"
                  "MaxNumberSupported uint32 = 0\n"
                  "TypeOfSet uint16[] = {5}\n");
    }
}

}  // namespace
