// The CIM objects of one physical disk over a controller of the simulator:
// the extent, drive, firmware, package and location instances read from the
// controller's last-seen disk list (keys, every property in its order, the
// properties left out), the status tables of the extent and the drive, the
// drive's "Identify", and a disk that has left the list.
//
// The disks are made here and handed to the controller as its last-seen
// list, as the factory primes it; the controller's last-seen data carry
// the model "M". D1: serial " ABC 123 ", model "Vendor  X1", an SSD with the
// wear gauge; D2: no serial number, box 2, bay 5; D3: firmware "4.11" on
// port 1I, box 1, bay 3.
#include "LoggerCapture.h"
#include "NRXUtil.h"
#include "NRX_ZKDiskDrive.h"
#include "NRX_ZKDiskDriveFirmware.h"
#include "NRX_ZKDiskDriveLocation.h"
#include "NRX_ZKDiskPhysicalPackage.h"
#include "NRX_ZKStorageExtent.h"
#include "TesselonHelpers.h"
#include "cimhost.h"
#include "class_test_support.h"
#include "controller_test_support.h"
#include "instance_text.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using controller_test::startA;

// The expected paths below spell this namespace out as "/root/qvq:", so a change here must be made
// in those texts too.
std::string const ns = "root/qvq";

using instance_text::prop;
using instance_text::properties;
using class_test::path;

// A healthy SAS disk; the tests change what they look at.
TesselonPhysicalDisk disk(int id, std::string const &serial, int box, int bay)
{
    // The box number goes into four places: the box, the enclosure box and the box of both path
    // lists. A test that moves a disk has to change each one it relies on.
    TesselonPhysicalDisk d;
    d.setId(id);
    d.setSerialNumber(serial);
    d.setModel("ZK DISK 900");
    d.setManufacturer("QVQ");
    // An empty revision makes the firmware object leave out its version properties, which is why
    // the full firmware listing of d1 shows none.
    d.setFirmWareRevision("");
    d.setBox(box);
    d.setEnclosureBoxNumber(box);
    d.setBay(bay);
    // Current and last paths start out equal. ElementName follows the current ones: the case that
    // empties only these expects an empty ElementName, not the port of the last paths.
    d.setPaths({path("1I", static_cast<unsigned int>(box))});
    d.setLastAllPhysicalPaths({path("1I", static_cast<unsigned int>(box))});
    d.setStatus(DISK_STATUS_OK);
    d.setConfiguration(DISK_CONFIG_DATA);
    d.setInterface(DISK_INTERFACE_SAS);
    d.setPlacement(DISK_PLACEMENT_INTERNAL);
    d.setDriveRotationalSpeed(10000);
    d.setNegotiatedWidth(NEGOTIATED_WIDTH_SERIAL);
    d.setNegotiatedSpeed(12000);
    d.setBlockSize(512);
    // The extent reports this count as both NumberOfBlocks and ConsumableBlocks. With 512-byte
    // blocks it comes to 1,000,204,886,016 bytes.
    d.setTotalBlocks(1953525168);
    d.setTotalPowerOnHours(0);
    d.setEncryptionStatus(PD_ENCRYPTION_NOT_ENCRYPTED);
    d.setIsHotSwappable(true);
    d.setHasMNPData(true);
    return d;
}

// Fixture for all the tests here. The constructor makes the disks and catches the log, but the
// controller exists only after start(), so each test calls that before it builds an object. The
// objects get plain pointers to a disk and to the controller, and both must outlive them.
class Disks : public controller_test::ControllerTest {
protected:
    Disks()
    {
        // The broker is a process-wide setting that points into this fixture's own server, so the
        // destructor has to replace it.
        NRX::NRXUtil::setBroker(CmpiCpp::CmpiBroker(server.broker()));
        // Info records are dropped, so an empty "lines" means that nothing of another level was
        // logged. An entry reads as level name, space, message, for example "ERROR getInstance,
        // ...". The lambda holds "this" and must not stay installed after the fixture is gone.
        nrxlog::setSink([this](nrxlog::Record const &r) {
            if (r.level != nrxlog::Level::Info)
                lines.push_back(std::string(nrxlog::levelName(r.level)) + " " + r.message);
        });
        // The spaces are there on purpose: keys drop them (" ABC 123 " gives "ABC123", "Vendor
        // X1" gives "VendorX1"), while Name, TargetTypes and the identity value keep them.
        d1 = disk(0, " ABC 123 ", 1, 1);
        d1.setModel("Vendor  X1");
        d1.setSupportsGasGauge(true);
        // 2400 hours are 100 days. With 11 percent of the endurance used, that projects to 909
        // days in all and 809 still to come, which agrees with the SSDLifeRemaining expected
        // below.
        d1.setTotalPowerOnHours(2400);
        d1.setPercentEnduranceUsed(1100);  // 11.00 percent
        // The three erase methods are reported only for a disk that supports sanitize. One of them
        // is set to false here to show that it then appears as false and is not left out.
        d1.setSanitizeEraseSupported(true);
        d1.setCryptoScrambleEraseSupported(true);
        d1.setBlockEraseSupported(false);
        d1.setOverWriteEraseSupported(true);
        d2 = disk(1, "", 2, 5);
        // Only the current path moves to port 2I; the last paths stay on 1I. The package's
        // ElementName must therefore say "Port: 2I".
        d2.setPaths({path("2I", 2)});
        d2.setIsHotSwappable(false);
        d3 = disk(2, "ZKD3", 1, 3);
        d3.setFirmWareRevision("4.11");
    }
    ~Disks() override
    {
        // This runs before the members are destroyed, so no later record can reach "lines" through
        // the captured "this".
        nrxlog::clearSink();
        // An empty broker takes the place of the one from "server", which is destroyed right after
        // this body.
        NRX::NRXUtil::setBroker(CmpiCpp::CmpiBroker());
    }

    // Controller A, with carrier authentication when asked, model "M" in
    // its last-seen data and the test's disks as its last-seen list.
    void start(bool carrierAuthentication = false)
    {
        // The flag must be in the scenario before startA() runs, so that the controller starts
        // with it. Nothing in start() takes it back, so a test that needs both settings has to
        // begin with the plain one.
        if (carrierAuthentication) {
            // Working on a copy of the current scenario keeps its other settings and changes just
            // the flags of controller A.
            zksim::Scenario s = zksim::current_scenario();
            std::string error;
            ASSERT_TRUE(s.apply("controller A\nset ic.extended_flags 0x00007000", error)) << error;
            zksim::install(s);
        }
        // A second start() in the same test replaces the controller; objects built on the earlier
        // one must be gone by then.
        a = handOut(startA());
        // The live data are copied, given the model and stored as last-seen. The location's
        // caption takes its leading "M" from there, not from the disk's model.
        TesselonControllerData data = a->getZKData();
        data.setModel("M");
        a->setLastZKData(data);
        list();
    }
    // The list gets the disks as they are at this moment. A test that changes a disk afterwards
    // has to set the list again, or the controller goes on reporting the earlier values.
    void list() { a->setLastAllPhysicalDisks({d1, d2, d3}); }

    std::string systemName()
    {
        // The name is computed by the provider's own function from the last-seen data, so the
        // tests check that objects carry the same name but not how it is formed. It needs a
        // started controller.
        TesselonControllerData data;
        a->getLastZKData(data);
        return NRX::makeSystemName(data, 1);
    }

    // Declared first and so destroyed last, after the controller and the disks.
    cimhost::Server server;
    Logger provider{"NRXTesselon"};
    std::unique_ptr<TesselonController> a;
    TesselonPhysicalDisk d1, d2, d3;
    std::vector<std::string> lines;
};

TEST_F(Disks, KeysFollowTheIdentityOfEachClass)
{
    start();
    // With a serial number, the extent and the drive use model and serial without spaces. Without
    // one they use box and bay, and only the drive puts "1-" in front: "2:5" against "1-2:5". The
    // package tag is its class name plus the drive's key; the location uses the serial alone, or
    // the drive's fallback.
    struct Case {
        TesselonPhysicalDisk *disk;
        std::string extent, drive, package, location;
    } const cases[] = {
        {&d1, "VendorX1-ABC123", "VendorX1-ABC123", "NRX_ZKDiskPhysicalPackage-VendorX1-ABC123",
         "ABC123"},
        {&d2, "2:5", "1-2:5", "NRX_ZKDiskPhysicalPackage-1-2:5", "1-2:5"},
        {&d3, "ZKDISK900-ZKD3", "ZKDISK900-ZKD3", "NRX_ZKDiskPhysicalPackage-ZKDISK900-ZKD3",
         "ZKD3"},
    };
    std::string const host = NRX::NRXUtil::getHostName();
    for (Case const &c : cases) {
        SCOPED_TRACE(c.extent);
        NRX::NRX_ZKStorageExtent extent(provider, ns, 1, c.disk, a.get());
        NRX::NRX_ZKDiskDrive drive(provider, ns, 1, c.disk, a.get());
        NRX::NRX_ZKDiskPhysicalPackage package(provider, ns, 1, c.disk, a.get());
        NRX::NRX_ZKDiskDriveLocation location(provider, ns, 1, c.disk, a.get());
        // These two keys belong to the extent and the drive only; the package and the location are
        // identified without a system. The path text has them last, although the instances list
        // SystemCreationClassName first.
        std::string const device = "SystemCreationClassName=\"NRX_ZKArraySystem\",SystemName=\"" +
                                   systemName() + "\"";
        EXPECT_EQ(extent.getPath().str(), "//" + host +
                                              "/root/qvq:NRX_ZKStorageExtent.CreationClassName="
                                              "\"NRX_ZKStorageExtent\",DeviceID=\"" +
                                              c.extent + "\"," + device);
        EXPECT_EQ(drive.getPath().str(),
                  "//" + host + "/root/qvq:NRX_ZKDiskDrive.CreationClassName=\"NRX_ZKDiskDrive\","
                                "DeviceID=\"" + c.drive + "\"," + device);
        // The core's path for the alerts of the same disk.
        TesselonControllerData data;
        a->getLastZKData(data);
        // getDiskDrivePath builds the path without a drive object, so there are two places that
        // form the same key. If they drifted apart, an alert would name a drive that no instance
        // matches.
        EXPECT_TRUE(NRX::getDiskDrivePath(data, 1, *c.disk) == drive.getPath());
        EXPECT_EQ(package.getPath().str(),
                  "//" + host + "/root/qvq:NRX_ZKDiskPhysicalPackage.CreationClassName="
                                "\"NRX_ZKDiskPhysicalPackage\",Tag=\"" + c.package + "\"");
        EXPECT_EQ(location.getPath().str(),
                  "//" + host + "/root/qvq:NRX_ZKDiskDriveLocation.Name="
                                "\"NRX_ZKDiskDriveLocation\",PhysicalPosition=\"" + c.location +
                      "\"");
    }
    // The firmware key is taken from the serial number alone, without the model, unlike the key of
    // the drive it belongs to.
    NRX::NRX_ZKDiskDriveFirmware firmware(provider, ns, 1, &d1, a.get());
    EXPECT_EQ(firmware.getPath().str(), "//" + host +
                                            "/root/qvq:NRX_ZKDiskDriveFirmware.InstanceID="
                                            "\"QVQ:NRX_ZKDiskDriveFirmware-ABC123\"");
}

TEST_F(Disks, TheSsdDriveAndItsExtent)
{
    start();
    NRX::NRX_ZKDiskDrive drive(provider, ns, 1, &d1, a.get());
    std::string const sys = systemName();
    // The whole text is compared, so an added, missing or moved property fails the test. With the
    // wear gauge the hours appear as SSDTotalPowerOnHours and the plain TotalPowerOnHours is left
    // out; 1100 hundredths of a percent become 11.
    EXPECT_EQ(properties(drive.getInstance()),
              "SystemCreationClassName string = NRX_ZKArraySystem\n"
              "CreationClassName string = NRX_ZKDiskDrive\n"
              "SystemName string = " + sys + "\n"
              "DeviceID string = VendorX1-ABC123\n"
              "Name string =  ABC 123 \n"
              "ElementName string = Port: 1I Box: 1 Bay: 1\n"
              "EncryptionStatus uint16 = 3\n"
              "IsSanitizeEraseSupported boolean = true\n"
              "IsCryptoScrambleEraseSupported boolean = true\n"
              "IsBlockEraseSupported boolean = false\n"
              "IsOverWriteEraseSupported boolean = true\n"
              "HealthState uint16 = 5\n"
              "OperationalStatus uint16[] = {2}\n"
              "StatusDescriptions string[] = {Physical Disk is operating properly}\n"
              "EnabledDefault uint16 = 2\n"
              "EnabledState uint16 = 5\n"
              "RequestedState uint16 = 12\n"
              "SSDTotalPowerOnHours uint64 = 2400\n"
              "SSDPercentageEnduranceUsed uint64 = 11\n"
              "SSDLifeRemaining uint64 = 809\n"
              "SSDWearStatus uint16 = 1\n"
              "DriveConfiguration uint16 = 2\n"
              "DriveHasMNPData boolean = true\n"
              "DriveInterface uint16 = 3\n"
              "DrivePlacement uint16 = 1\n"
              "DriveRotationalSpeed uint32 = 10000\n"
              "NegotiatedDataWidth uint32 = 1\n"
              "NegotiatedSpeed uint64 = 12000\n");
    NRX::NRX_ZKStorageExtent extent(provider, ns, 1, &d1, a.get());
    // The extent has no SSD properties: the same 2400 hours appear here under the plain name
    // TotalPowerOnHours.
    EXPECT_EQ(properties(extent.getInstance()),
              "SystemCreationClassName string = NRX_ZKArraySystem\n"
              "CreationClassName string = NRX_ZKStorageExtent\n"
              "SystemName string = " + sys + "\n"
              "DeviceID string = VendorX1-ABC123\n"
              "Name string =  ABC 123 \n"
              "ElementName string = Port: 1I Box: 1 Bay: 1\n"
              "HealthState uint16 = 5\n"
              "OperationalStatus uint16[] = {2}\n"
              "StatusDescriptions string[] = {Physical Disk is operating properly}\n"
              "ExtentStatus uint16[] = {2}\n"
              "EnabledDefault uint16 = 2\n"
              "EnabledState uint16 = 5\n"
              "RequestedState uint16 = 12\n"
              "BlockSize uint64 = 512\n"
              "ConsumableBlocks uint64 = 1953525168\n"
              "NumberOfBlocks uint64 = 1953525168\n"
              "Primordial boolean = true\n"
              "TotalPowerOnHours uint64 = 2400\n");
    // Building and reading both instances of a healthy disk must log nothing but Info.
    EXPECT_TRUE(lines.empty());
}

// The properties that come and go with the disk and the controller.
TEST_F(Disks, PropertiesLeftOutOrGiven)
{
    // The pairs hold a property name and the text prop() gives for it, with "absent" for a
    // property that was left out. An empty list means that the object is not checked in that case.
    struct Case {
        char const *what;
        bool carrierAuthentication;
        // A plain function pointer is enough because the lambdas capture nothing; each gets a
        // fresh copy of d3.
        void (*change)(TesselonPhysicalDisk &);
        std::vector<std::pair<char const *, std::string>> drive, extent;
    } const cases[] = {
        {"no gauge, 0 hours: the drive says 0, the extent nothing", false,
         [](TesselonPhysicalDisk &) {},
         {{"TotalPowerOnHours", "uint64 = 0"}, {"SSDTotalPowerOnHours", "absent"},
          {"SSDLifeRemaining", "absent"}, {"SSDWearStatus", "absent"},
          {"IsSanitizeEraseSupported", "boolean = false"},
          {"IsCryptoScrambleEraseSupported", "absent"}, {"IsBlockEraseSupported", "absent"},
          {"IsOverWriteEraseSupported", "absent"}, {"PellanCarrierAuthStatus", "absent"}},
         {{"TotalPowerOnHours", "absent"}}},
        {"gauge without wear data", false,
         [](TesselonPhysicalDisk &d) {
             // With no endurance used there is nothing to project a lifetime from. The expected
             // 18446744073709551615 is the largest uint64, the same bits as -1, and not a real
             // remaining life.
             d.setSupportsGasGauge(true);
             d.setTotalPowerOnHours(7);
             d.setPercentEnduranceUsed(0);
         },
         {{"SSDLifeRemaining", "uint64 = 18446744073709551615"},
          {"SSDPercentageEnduranceUsed", "uint64 = 0"}, {"TotalPowerOnHours", "absent"}},
         {{"TotalPowerOnHours", "uint64 = 7"}}},
        {"carrier authentication failed by the command", true,
         [](TesselonPhysicalDisk &d) { d.setCadrelAuthStatus(CADREL_AUTH_OTHER); },
         {{"PellanCarrierAuthStatus", "uint16 = 3"},
          {"OtherPellanCarrierAuthStatus", "string = Internal Command Failure"}},
         {}},
        {"carrier authenticated", true,
         [](TesselonPhysicalDisk &d) { d.setCadrelAuthStatus(CADREL_AUTH_PASSED); },
         {{"PellanCarrierAuthStatus", "uint16 = 2"}, {"OtherPellanCarrierAuthStatus", "absent"}},
         {}},
        {"a status 3 on a controller without carrier authentication", false,
         [](TesselonPhysicalDisk &d) { d.setCadrelAuthStatus(CADREL_AUTH_OTHER); },
         {{"PellanCarrierAuthStatus", "absent"}, {"OtherPellanCarrierAuthStatus", "absent"}},
         {}},
        {"encrypted, SATA, external, unconfigured, no statistics", false,
         [](TesselonPhysicalDisk &d) {
             // Each setter moves away from the default of disk(), and the reported numbers change
             // with it: encryption 3 to 2, interface 3 to 2, placement 1 to 2, configuration 2 to
             // 1.
             d.setEncryptionStatus(PD_ENCRYPTION_ENCRYPTED);
             d.setInterface(DISK_INTERFACE_SATA);
             d.setPlacement(DISK_PLACEMENT_EXTERNAL);
             d.setConfiguration(DISK_CONFIG_UNCONFIGURED);
             d.setHasMNPData(false);
         },
         {{"EncryptionStatus", "uint16 = 2"}, {"DriveInterface", "uint16 = 2"},
          {"DrivePlacement", "uint16 = 2"}, {"DriveConfiguration", "uint16 = 1"},
          {"DriveHasMNPData", "boolean = false"}},
         {}},
        {"no current path", false, [](TesselonPhysicalDisk &d) { d.setPaths({}); },
         {{"ElementName", "string = "}}, {{"ElementName", "string = "}}},
    };
    // One controller serves all the cases of a setting. The plain one has to come first, because
    // start(true) installs a scenario that a later start(false) would not undo.
    for (bool authentication : {false, true}) {
        start(authentication);
        for (auto const &c : cases) {
            if (c.carrierAuthentication != authentication)
                continue;
            SCOPED_TRACE(c.what);
            // A new copy for each case keeps one case's changes out of the next.
            TesselonPhysicalDisk d = d3;
            c.change(d);
            // getInstance looks the disk up in the last-seen list, so the changed copy must be put
            // there; handing it to the constructors alone would not do.
            a->setLastAllPhysicalDisks({d});
            NRX::NRX_ZKDiskDrive drive(provider, ns, 1, &d, a.get());
            NRX::NRX_ZKStorageExtent extent(provider, ns, 1, &d, a.get());
            CmpiCpp::CmpiInstance const driveInstance = drive.getInstance();
            CmpiCpp::CmpiInstance const extentInstance = extent.getInstance();
            for (auto const &p : c.drive)
                EXPECT_EQ(prop(driveInstance, p.first), p.second) << "drive " << p.first;
            for (auto const &p : c.extent)
                EXPECT_EQ(prop(extentInstance, p.first), p.second) << "extent " << p.first;
        }
    }
}

TEST_F(Disks, StatusTablesOfTheExtentAndTheDrive)
{
    // The cast lets the table use raw numbers that have no named status, such as -1 or 0x18008.
    auto const s = [](int v) { return static_cast<TesselonPhysicalDiskStatusEnum>(v); };
    std::string const degraded = "Physical Disk is degraded.";
    std::string const unknownExtended = "Physical Disk has unknown extended status.";
    struct Case {
        // From 0x8000 up, the extent gives two operational values: a general state and then the
        // status itself, so 0x8005 gives 2 and 32773. Status 4 also gives two, 6 and 32771,
        // sharing the second with 0x8003. The values 0, 5 and -1 are unknown to both objects; -1
        // is not taken for an extended status, although its low 16 bits are all set.
        int status;
        // This matters only for the drive, and only for 0x8006: with the gauge it is a wear-out, 5
        // and 32774, and without it the drive is unknown. The extent answers both rows alike.
        bool gauge;
        // ExtentStatus is 2 in every row, a failed disk included, except for the rebuild 0x8005,
        // which gives 11.
        std::string extentOps, extentTexts, extentHealth, extentStatus;
        // The drive has its own table. It agrees with the extent up to 0x8005, but for the last
        // rows it falls back to unknown where the extent still says degraded with an unknown
        // extended status.
        std::string driveOps, driveTexts, driveHealth;
    } const cases[] = {
        {4, false, "{6,32771}",
         "{Physical Disk has failed.,Physical Disk has had a failure on all of its paths.}", "25",
         "{2}", "{6,32771}",
         "{Physical Disk has failed.,Physical Disk has had a failure on all of its paths.}",
         "25"},
        {0x8005, false, "{2,32773}",
         "{Physical Disk is operating properly,Physical Disk data is being rebuilt.}", "5", "{11}",
         "{2,32773}",
         "{Physical Disk is operating properly,Physical Disk data is being rebuilt.}", "5"},
        {2, false, "{5}", "{Physical Disk is predicted to fail.}", "10", "{2}", "{5}",
         "{Physical Disk is predicted to fail.}", "10"},
        {3, false, "{6}", "{Physical Disk has failed.}", "25", "{2}", "{6}",
         "{Physical Disk has failed.}", "25"},
        {1, false, "{2}", "{Physical Disk is operating properly}", "5", "{2}", "{2}",
         "{Physical Disk is operating properly}", "5"},
        {0, false, "{0}", "{Physical Disk Unknown}", "0", "{2}", "{0}", "{Physical Disk Unknown}",
         "0"},
        {5, false, "{0}", "{Physical Disk Unknown}", "0", "{2}", "{0}", "{Physical Disk Unknown}",
         "0"},
        {-1, false, "{0}", "{Physical Disk Unknown}", "0", "{2}", "{0}", "{Physical Disk Unknown}",
         "0"},
        {0x8000, false, "{3,32768}", "{" + degraded + ",Physical Disk has secure erase queued.}",
         "10", "{2}", "{3,32768}", "{" + degraded + ",Physical Disk has secure erase queued.}",
         "10"},
        {0x8001, false, "{3,32769}",
         "{" + degraded + ",Physical Disk has secure erase in progress.}", "10", "{2}",
         "{3,32769}", "{" + degraded + ",Physical Disk has secure erase in progress.}", "10"},
        {0x8002, false, "{3,32770}", "{" + degraded + ",Physical Disk has completed secure erase.}",
         "10", "{2}", "{3,32770}",
         "{" + degraded + ",Physical Disk has completed secure erase.}", "10"},
        {0x8003, false, "{3,32771}",
         "{" + degraded + ",Physical Disk has had a failure on one of its paths.}", "10", "{2}",
         "{3,32771}", "{" + degraded + ",Physical Disk has had a failure on one of its paths.}",
         "10"},
        {0x8004, false, "{3,32772}", "{" + degraded + "," + unknownExtended + "}", "10", "{2}",
         "{3,32772}", "{" + degraded + "," + unknownExtended + "}", "10"},
        {0x8006, true, "{3,32774}", "{" + degraded + "," + unknownExtended + "}", "10", "{2}",
         "{5,32774}", "{Physical Disk is predicted to fail.,A Solid State wear out has occurred.}",
         "10"},
        {0x8006, false, "{3,32774}", "{" + degraded + "," + unknownExtended + "}", "10", "{2}",
         "{0}", "{Physical Disk Unknown}", "0"},
        // Without carrier authentication on the controller.
        {0x8007, false, "{3,32775}", "{" + degraded + "," + unknownExtended + "}", "10", "{2}",
         "{0}", "{Physical Disk Unknown}", "0"},
        // Above the drive's rows: the extent keeps the low 16 bits.
        {0x18008, false, "{3,32776}", "{" + degraded + "," + unknownExtended + "}", "10", "{2}",
         "{0}", "{Physical Disk Unknown}", "0"},
    };
    // The row for 0x8007 relies on this controller having no carrier authentication; the test
    // after this one covers the other answer.
    start();
    for (Case const &c : cases) {
        // The trace prints decimal, so 0x8006 shows as 32774, and the two rows with that status
        // can be told apart only by their expected values.
        SCOPED_TRACE(c.status);
        TesselonPhysicalDisk d = d3;
        d.setStatus(s(c.status));
        d.setSupportsGasGauge(c.gauge);
        a->setLastAllPhysicalDisks({d});
        NRX::NRX_ZKStorageExtent extent(provider, ns, 1, &d, a.get());
        NRX::NRX_ZKDiskDrive drive(provider, ns, 1, &d, a.get());
        CmpiCpp::CmpiInstance const e = extent.getInstance();
        CmpiCpp::CmpiInstance const r = drive.getInstance();
        EXPECT_EQ(prop(e, "HealthState"), "uint16 = " + c.extentHealth);
        // prop() writes an array as "uint16 = {..}", while properties() writes "uint16[] = {..}";
        // the two forms cannot be exchanged in the expected texts.
        EXPECT_EQ(prop(e, "OperationalStatus"), "uint16 = " + c.extentOps);
        EXPECT_EQ(prop(e, "StatusDescriptions"), "string = " + c.extentTexts);
        EXPECT_EQ(prop(e, "ExtentStatus"), "uint16 = " + c.extentStatus);
        EXPECT_EQ(prop(r, "HealthState"), "uint16 = " + c.driveHealth);
        EXPECT_EQ(prop(r, "OperationalStatus"), "uint16 = " + c.driveOps);
        EXPECT_EQ(prop(r, "StatusDescriptions"), "string = " + c.driveTexts);
    }
}

TEST_F(Disks, NotAuthenticatedOnAControllerThatAuthenticatesCarriers)
{
    start(true);
    TesselonPhysicalDisk d = d3;
    // This is the status 0x8007, 32775 in decimal. The same status gives an unknown drive when the
    // controller does not authenticate carriers.
    d.setStatus(DISK_STATUS_NOT_AUTHENTICATED);
    a->setLastAllPhysicalDisks({d});
    NRX::NRX_ZKDiskDrive drive(provider, ns, 1, &d, a.get());
    CmpiCpp::CmpiInstance const r = drive.getInstance();
    EXPECT_EQ(prop(r, "HealthState"), "uint16 = 10");
    EXPECT_EQ(prop(r, "OperationalStatus"), "uint16 = {3,32775}");
    // The drive's wording is "has Degraded." where the extent says "is degraded."; the texts are
    // compared letter by letter.
    EXPECT_EQ(prop(r, "StatusDescriptions"),
              "string = {Physical Disk has Degraded.,The physical drive was not able to be "
              "authenticated and could not be validated.}");
}

TEST_F(Disks, FirmwarePackageAndLocation)
{
    start();
    NRX::NRX_ZKDiskDriveFirmware firmware(provider, ns, 1, &d1, a.get());
    // The identity arrays belong together by position: "CIM:SoftwareFamily" goes with "QVQ:Vendor
    // X1", and "QVQ:SoftwareCategory" with "Storage Device".
    EXPECT_EQ(properties(firmware.getInstance()),
              "InstanceID string = QVQ:NRX_ZKDiskDriveFirmware-ABC123\n"
              "Caption string = Disk Drive Firmware\n"
              "ElementName string = Disk Drive Firmware\n"
              "Name string = Disk Drive Firmware\n"
              "Description string = Disk Drive Firmware\n"
              "IsEntity boolean = true\n"
              "Manufacturer string = QVQ\n"
              "Classifications uint16[] = {10}\n"
              "ClassificationDescriptions string[] = {Disk Drive Firmware}\n"
              "OperationalStatus uint16[] = {2}\n"
              "StatusDescriptions string[] = {Disk Drive Firmware Status: OK}\n"
              "HealthState uint16 = 5\n"
              "TargetTypes string[] = {Vendor  X1}\n"
              "IdentityInfoType string[] = {CIM:SoftwareFamily,QVQ:SoftwareCategory}\n"
              "IdentityInfoValue string[] = {QVQ:Vendor  X1,Storage Device}\n");
    // d2 has no serial number, so SerialNumber is missing from the listing and the tag falls back
    // to box and bay.
    NRX::NRX_ZKDiskPhysicalPackage package(provider, ns, 1, &d2, a.get());
    EXPECT_EQ(properties(package.getInstance()),
              "CreationClassName string = NRX_ZKDiskPhysicalPackage\n"
              "Tag string = NRX_ZKDiskPhysicalPackage-1-2:5\n"
              "ElementName string = Port: 2I Box: 2 Bay: 5\n"
              "Name string = Port: 2I Box: 2 Bay: 5\n"
              "Manufacturer string = QVQ\n"
              "Model string = ZK DISK 900\n"
              "HotSwappable boolean = false\n"
              "RemovalConditions uint16 = 3\n"
              "PartNumber string = N/A\n"
              "Version string = N/A\n"
              "Description string = Tesselon Disk Drive Physical Package\n");
    // ElementLocationTag is the bay number as text, so bay 3 gives "3".
    NRX::NRX_ZKDiskDriveLocation location(provider, ns, 1, &d3, a.get());
    EXPECT_EQ(properties(location.getInstance()),
              "Name string = NRX_ZKDiskDriveLocation\n"
              "PhysicalPosition string = ZKD3\n"
              "Caption string = M Physical Drive - Port: 1I Box: 1 Bay: 3\n"
              "Description string = M Physical Drive - Port: 1I Box: 1 Bay: 3\n"
              "ElementName string = M Physical Drive - Port: 1I Box: 1 Bay: 3\n"
              "ElementLocationTag string = 3\n"
              "ElementLocationTagDesc uint16 = 20\n");
    // d3 supplies what d2 could not show: a serial number, and RemovalConditions 4 for a
    // hot-swappable disk in place of 3.
    NRX::NRX_ZKDiskPhysicalPackage hotSwappable(provider, ns, 1, &d3, a.get());
    CmpiCpp::CmpiInstance const p3 = hotSwappable.getInstance();
    EXPECT_EQ(prop(p3, "SerialNumber"), "string = ZKD3");
    EXPECT_EQ(prop(p3, "HotSwappable"), "boolean = true");
    EXPECT_EQ(prop(p3, "RemovalConditions"), "uint16 = 4");
}

// Revisions and models on the firmware: the version numbers only for a
// revision the version rule accepts; the identity pair only with a model.
TEST_F(Disks, FirmwareVersionsAndIdentity)
{
    // "4.11" splits into 4 and 11. "0005" gives major 5, without its leading zeros, and no minor.
    // "ABC1" stays as text only, and an empty revision drops VersionString as well. TargetTypes
    // remains even without a model and is then printed as "{}".
    struct Case {
        std::string revision, model;
        std::string versionString, major, minor, targetTypes, infoValue;
    } const cases[] = {
        {"4.11", "ZK DISK 900", "string = 4.11", "uint16 = 4", "uint16 = 11",
         "string = {ZK DISK 900}", "string = {QVQ:ZK DISK 900,Storage Device}"},
        {"0005", "ZK DISK 900", "string = 0005", "uint16 = 5", "absent", "string = {ZK DISK 900}",
         "string = {QVQ:ZK DISK 900,Storage Device}"},
        {"ABC1", "ZK DISK 900", "string = ABC1", "absent", "absent", "string = {ZK DISK 900}",
         "string = {QVQ:ZK DISK 900,Storage Device}"},
        {"", "", "absent", "absent", "absent", "string = {}", "absent"},
    };
    start();
    for (Case const &c : cases) {
        SCOPED_TRACE(c.revision);
        TesselonPhysicalDisk d = d3;
        d.setFirmWareRevision(c.revision);
        d.setModel(c.model);
        a->setLastAllPhysicalDisks({d});
        NRX::NRX_ZKDiskDriveFirmware firmware(provider, ns, 1, &d, a.get());
        CmpiCpp::CmpiInstance const f = firmware.getInstance();
        EXPECT_EQ(prop(f, "VersionString"), c.versionString);
        EXPECT_EQ(prop(f, "MajorVersion"), c.major);
        EXPECT_EQ(prop(f, "MinorVersion"), c.minor);
        EXPECT_EQ(prop(f, "TargetTypes"), c.targetTypes);
        EXPECT_EQ(prop(f, "IdentityInfoValue"), c.infoValue);
        // Types and values must come or go together, since a reader pairs them by position.
        EXPECT_EQ(prop(f, "IdentityInfoType"),
                  c.model.empty() ? "absent"
                                  : "string = {CIM:SoftwareFamily,QVQ:SoftwareCategory}");
    }
}

// A disk no longer in the last-seen list: every class fails with 100 and
// its own text, logged as an error; Identify answers 17 after the error
// and the warning.
TEST_F(Disks, ADiskThatLeftTheList)
{
    start();
    // Only the list loses d1. The disk object itself lives on in the fixture, so the pointers
    // below stay valid and the failure comes from the lookup.
    a->setLastAllPhysicalDisks({d2, d3});
    // The three texts differ slightly: the drive's has no space after the comma, and the
    // firmware's does not mention the location. They are compared exactly.
    std::string const location =
        "getInstance, findPhysicalDiskInVector could not find drive based on serial # or location";
    NRX::NRX_ZKStorageExtent extent(provider, ns, 1, &d1, a.get());
    NRX::NRX_ZKDiskDrive drive(provider, ns, 1, &d1, a.get());
    NRX::NRX_ZKDiskDriveFirmware firmware(provider, ns, 1, &d1, a.get());
    NRX::NRX_ZKDiskPhysicalPackage package(provider, ns, 1, &d1, a.get());
    NRX::NRX_ZKDiskDriveLocation place(provider, ns, 1, &d1, a.get());
    struct Case {
        // The common base class lets one loop call getInstance on five different classes.
        NRX::CmpiManagedInstance *object;
        std::string text;
    } const cases[] = {
        {&extent, location},
        {&drive,
         "getInstance,findPhysicalDiskInVector could not find drive based on serial # or location"},
        {&firmware, "getInstance, findPhysicalDiskInVector could not find drive based on serial #"},
        {&package, location},
        {&place, location},
    };
    for (Case const &c : cases) {
        SCOPED_TRACE(c.text);
        lines.clear();
        class_test::expectGone(*c.object, c.text);
        // The comparison is with the whole vector, so exactly one line may be logged for each
        // failure.
        EXPECT_EQ(lines, std::vector<std::string>{"ERROR " + c.text});
    }
    lines.clear();
    // This drops the commands sent since the start, so that the last check of this test sees only
    // what Identify sends.
    zksim::clear_log();
    CmpiCpp::CmpiArgs args = CmpiCpp::CmpiArgs::adopt(cimhost::newArgs());
    // The same argument succeeds for a listed disk in the next test, so the 17 here is due to the
    // missing disk and not to the duration.
    args.addArg("Duration", CmpiCpp::CmpiData(5u));
    EXPECT_EQ(drive.Identify("Identify", args), 17u);
    EXPECT_EQ(lines, (std::vector<std::string>{
                         "ERROR invokeMethod,findPhysicalDiskInVector could not find drive based "
                         "on serial # or location",
                         "WARN :invokeMethod Identify, failed to extract Duration arg"}));
    // No blink command may go out for a disk that is not in the list.
    EXPECT_TRUE(zksim::log().empty());
}

TEST_F(Disks, IdentifyBlinksTheDiskAlone)
{
    start();
    NRX::NRX_ZKDiskDrive drive(provider, ns, 1, &d1, a.get());
    struct Case {
        // Identify checks the name it is given: "Reset" with a valid duration gets 17 and sends
        // nothing.
        char const *method;
        // The type counts as well as the value. Only the unsigned int 5 is accepted; the same 5 as
        // an unsigned short or a string gets 17. The command carries ten times the argument, so 5
        // becomes "duration 50".
        CmpiCpp::CmpiData duration;
        // The fault is tied to "blink" alone, so the stop_blinking that goes first still succeeds.
        // The failed blink then turns the result into 2.
        char const *fault;
        unsigned int result;
        std::vector<std::string> blinks;
    } const cases[] = {
        {"Identify", CmpiCpp::CmpiData(5u), nullptr, 0,
         {"stop_blinking node A", "blink node A set 0 duration 50"}},
        {"Identify", CmpiCpp::CmpiData(static_cast<unsigned short>(5)), nullptr, 17, {}},
        {"Identify", CmpiCpp::CmpiData(std::string("5")), nullptr, 17, {}},
        {"Identify", CmpiCpp::CmpiData(5u), "result=-1", 2,
         {"stop_blinking node A", "blink node A set 0 duration 50 fault result=-1"}},
        {"Reset", CmpiCpp::CmpiData(5u), nullptr, 17, {}},
    };
    for (auto const &c : cases) {
        SCOPED_TRACE(c.result);
        // Log and faults belong to the simulator and outlast a row; without clearing them, a row
        // would see the commands and the fault of the one before.
        zksim::clear_log();
        zksim::clear_faults();
        if (c.fault)
            zksim::add_fault("blink", "A", c.fault);
        lines.clear();
        CmpiCpp::CmpiArgs args = CmpiCpp::CmpiArgs::adopt(cimhost::newArgs());
        args.addArg("Duration", c.duration);
        EXPECT_EQ(drive.Identify(c.method, args), c.result);
        EXPECT_EQ(zksim::log(), c.blinks);
        // Even the refused and failed calls log nothing above Info here, unlike Identify on a disk
        // that has left the list.
        EXPECT_TRUE(lines.empty());
    }
    zksim::clear_faults();
}

}  // namespace
