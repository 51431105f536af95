// The view classes of "root/cimv2" over controllers of the simulator: the
// keys and properties each view shows, its health and texts for the states
// of the controller, battery, volume or disk, the short forms of a volume
// or disk no longer at its position, and the controller view's rescan signal.
//
// The default fixture host: controller A (slot 3) with a RAID 5 volume on
// drives 0-2, spare 3, drive 4 unassigned; controller B (embedded).
#include "LoggerCapture.h"
#include "NRXUtil.h"
#include "QVVC_ZKBattery.h"
#include "QVVC_ZKController.h"
#include "QVVC_ZKControllerFirmware.h"
#include "QVVC_ZKStorageExtent.h"
#include "QVVC_ZKStorageVolume.h"
#include "cimhost.h"
#include "controller_test_support.h"
#include "instance_text.h"

#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace {

using controller_test::kLunA;
using controller_test::kNodeA;
using controller_test::startA;
using controller_test::startB;

// Namespace given to the views under test; the expected paths spell it out again as
// "/root/cimv2:".
std::string const ns = "root/cimv2";

using instance_text::prop;

// Fixture that puts the views between two simulated sides: the controllers started by the base
// class and a CIM host, whose broker is set for NRXUtil. Tests change the scenario with edit(),
// start or refresh a controller, build a view over its raw pointer and compare the resulting
// instance as text. The controller must outlive the reading of its views.
class Views : public controller_test::ControllerTest {
protected:
    Views()
    {
        // The members are built before this body runs, so the server already has a broker to hand
        // over here.
        NRX::NRXUtil::setBroker(CmpiCpp::CmpiBroker(server.broker()));
        // The sink keeps this, so it must be cleared before the fixture goes. A record is stored
        // as "source|message", which lets a test pick out one class by its prefix.
        nrxlog::setSink([this](nrxlog::Record const &r) {
            // Serialises the appends, should records be logged from more than one thread.
            std::lock_guard<std::mutex> lock(logMutex);
            log.push_back(r.source + "|" + r.message);
        });
    }
    // The destructor body runs before the members are destroyed, so both global hooks are undone
    // while log, logMutex and server still exist.
    ~Views() override
    {
        // Without this, a record logged later would be pushed into a destroyed vector.
        nrxlog::clearSink();
        NRX::NRXUtil::setBroker(CmpiCpp::CmpiBroker());
    }

    // Statements applied to the scenario in force (zksim.h).
    void edit(std::string const &statements)
    {
        // Works on a copy of the scenario in force, so edits add up within a test: a field set by
        // one call keeps its value until a later call sets it again.
        zksim::Scenario s = zksim::current_scenario();
        std::string error;
        // On a bad statement this returns from edit() alone, before the install, so the old
        // scenario stays in force. The calling test is marked as failed but runs on.
        ASSERT_TRUE(s.apply(statements, error)) << error;
        // A controller already started shows the change after a refresh; the tests here either
        // refresh it or start a new one after the edit.
        zksim::install(s);
    }

    std::unique_ptr<TesselonController> controllerA() { return handOut(startA()); }

    // Whole instance as one string: the path, then one line per property, in order of name.
    // Comparing it in full also catches a property too many, which single prop() checks would not.
    std::string text(NRX::CmpiManagedInstance &view)
    {
        return cimhost::instanceText(view.getInstance().toCMPI());
    }

    // Declared first, so it is built before and destroyed after the other members of this class.
    cimhost::Server server;
    // Host name as NRXUtil gives it, so that the expected SystemName keys and paths hold on
    // whatever machine runs the test.
    std::string const host = NRX::NRXUtil::getHostName();
    Logger provider{"NRXTesselon"};
    std::mutex logMutex;
    // Gathers records of all sources since the fixture was built; a test that wants exact contents
    // must filter or clear it first.
    std::vector<std::string> log;
};

TEST_F(Views, ControllerAndFirmwareOfTwoControllers)
{
    // Two controllers at once show that each view takes slot, model and name from the pointer it
    // was given.
    std::unique_ptr<TesselonController> a = controllerA(), b = handOut(startB());
    NRX::QVVC_ZKController viewA(provider, ns, 1, a.get()), viewB(provider, ns, 2, b.get());
    EXPECT_EQ(viewA.getPath().str(),
              "//" + host +
                  "/root/cimv2:QVVC_ZKController.CreationClassName=\"QVVC_ZKController\","
                  "Name=\"vmwControllerQVZK1\"");
    // The path is checked literally above, so it can be reused here; what this adds is the
    // property list, with health 5 for a controller in order.
    EXPECT_EQ(text(viewA), "instance " + viewA.getPath().str() +
                               "\n  CreationClassName [string] = \"QVVC_ZKController\""
                               "\n  ElementName [string] = \"QVQ     Tesselon T420i Controller : "
                               "Slot 3 : QVZK1\""
                               "\n  HealthState [uint16] = 5"
                               "\n  Name [string] = \"vmwControllerQVZK1\"");
    // Slot 0 is embedded.
    EXPECT_EQ(prop(viewB.getInstance(), "ElementName"),
              "string = QVQ     Tesselon T442 Controller : Embedded : QVZK2");
    // The class name is the same whichever controller the view stands for.
    EXPECT_EQ(viewB.getClassName().str(), "QVVC_ZKController");

    // The firmware has a view of its own on the same controller, keyed by InstanceID instead of
    // CreationClassName and Name. Manufacturer keeps its padding to eight characters, three
    // letters and five blanks, so trimming it would break this comparison.
    NRX::QVVC_ZKControllerFirmware firmware(provider, ns, 1, a.get());
    EXPECT_EQ(text(firmware),
              "instance //" + host +
                  "/root/cimv2:QVVC_ZKControllerFirmware.InstanceID=\"QVQ:Tesselon Controller "
                  "QVZK1\""
                  "\n  Caption [string] = \"Tesselon Controller QVZK1 Firmware\""
                  "\n  ElementName [string] = \"Tesselon Controller QVZK1\""
                  "\n  InstanceID [string] = \"QVQ:Tesselon Controller QVZK1\""
                  "\n  Manufacturer [string] = \"QVQ     \""
                  "\n  Name [string] = \"Tesselon Controller QVZK1 Firmware\""
                  "\n  VersionString [string] = \"3.52\"");

    // Keeps the records whose source is the controller view; rfind with position 0 is a test for a
    // prefix. Lines of the firmware view, which has a different source, drop out.
    std::vector<std::string> lines;
    for (std::string const &l : log)
        if (l.rfind("NRXTesselon:QVVC_ZKController|", 0) == 0)
            lines.push_back(l);
    // The order follows the calls above: two constructions, then four lines for the instance of
    // viewA and four for that of viewB. getPath() and getClassName() add no line, and one
    // getInstance() works out the health once. Another getInstance() call on either view before
    // this point would lengthen the list.
    EXPECT_EQ(lines, (std::vector<std::string>{
                         "NRXTesselon:QVVC_ZKController|cxtor()",
                         "NRXTesselon:QVVC_ZKController|cxtor()",
                         "NRXTesselon:QVVC_ZKController|QVVC_ZKController::getInstance",
                         "NRXTesselon:QVVC_ZKController|QVVC_ZKController::_getHealthState",
                         "NRXTesselon:QVVC_ZKController|controller operational status 1",
                         "NRXTesselon:QVVC_ZKController|controller health state 5",
                         "NRXTesselon:QVVC_ZKController|QVVC_ZKController::getInstance",
                         "NRXTesselon:QVVC_ZKController|QVVC_ZKController::_getHealthState",
                         "NRXTesselon:QVVC_ZKController|controller operational status 1",
                         "NRXTesselon:QVVC_ZKController|controller health state 5",
                     }));
}

// The battery's charge decides both its own view and the controller's
// health. Backup power kind 2: the charge is counted over the batteries.
TEST_F(Views, BatteryAndControllerHealthFollowTheCharge)
{
    // One row is a battery state and the three values expected from it. The masks have one bit per
    // battery: with two batteries, 3 means both are charged and 1 means one of the two, which
    // lowers health from 5 to 10. In the last row both are charged, yet one failed bit is enough
    // for 20, so failure outranks charge.
    struct Case {
        char const *what, *pws;
        char const *controllerHealth, *batteryHealth, *batteryStatus;
    } const cases[] = {
        {"fully charged", "set pws.charged_battery_mask 3\nset pws.failed_battery_mask 0",
         "uint16 = 5", "uint16 = 5", "uint16 = 3"},
        {"not fully charged", "set pws.charged_battery_mask 1\nset pws.failed_battery_mask 0",
         "uint16 = 10", "uint16 = 10", "uint16 = 11"},
        {"failed", "set pws.charged_battery_mask 3\nset pws.failed_battery_mask 1", "uint16 = 20",
         "uint16 = 20", "uint16 = 2"},
    };
    for (auto const &c : cases) {
        SCOPED_TRACE(c.what);
        // Both masks are set in each row, since edits add up and a failed bit would otherwise
        // carry over into the next row.
        edit(std::string("controller A\nset pws.backup_power_kind 2\nset pws.battery_count 2\n") +
             c.pws);
        // A new controller per row reads the scenario just installed, so no refresh is needed.
        std::unique_ptr<TesselonController> a = controllerA();
        NRX::QVVC_ZKController controller(provider, ns, 1, a.get());
        NRX::QVVC_ZKBattery battery(provider, ns, 1, a.get());
        EXPECT_EQ(prop(controller.getInstance(), "HealthState"), c.controllerHealth);
        // Both battery values come from one instance, so they describe the same reading.
        CmpiCpp::CmpiInstance instance = battery.getInstance();
        EXPECT_EQ(prop(instance, "HealthState"), c.batteryHealth);
        EXPECT_EQ(prop(instance, "BatteryStatus"), c.batteryStatus);
    }

    // The scenario is still that of the last row, the failed battery, hence BatteryStatus 2 and
    // HealthState 20 in the full text below.
    std::unique_ptr<TesselonController> a = controllerA();
    NRX::QVVC_ZKBattery battery(provider, ns, 1, a.get());
    EXPECT_EQ(text(battery), "instance //" + host +
                                 "/root/cimv2:QVVC_ZKBattery.CreationClassName=\"QVVC_ZKBattery\","
                                 "DeviceID=\"Battery on QVZK1\",SystemCreationClassName="
                                 "\"NRX_ComputerSystem\",SystemName=\"" +
                                 host +
                                 "\""
                                 "\n  BatteryStatus [uint16] = 2"
                                 "\n  CreationClassName [string] = \"QVVC_ZKBattery\""
                                 "\n  DeviceID [string] = \"Battery on QVZK1\""
                                 "\n  ElementName [string] = \"Battery on QVZK1\""
                                 "\n  HealthState [uint16] = 20"
                                 "\n  SystemCreationClassName [string] = \"NRX_ComputerSystem\""
                                 "\n  SystemName [string] = \"" +
                                 host + "\"");

    // No battery: a battery view (the provider makes none then) reads unknown.
    edit("controller A\nset pws.battery_count 0");
    // Frees the previous controller, to which the view named battery was given a pointer; that
    // view must not be read from here on.
    a = controllerA();
    NRX::QVVC_ZKBattery none(provider, ns, 1, a.get());
    // The masks are still those of the failed row, but with a count of 0 they no longer matter:
    // health is 0, not 20.
    EXPECT_EQ(prop(none.getInstance(), "HealthState"), "uint16 = 0");
    EXPECT_EQ(prop(none.getInstance(), "BatteryStatus"), "uint16 = 2");
}

TEST_F(Views, VolumeNamesItsLevelSizeDrivesAndState)
{
    // The size is chosen to come out even: 1755316224 blocks of 512 bytes are exactly 837 times
    // 2^30 bytes, shown as 837GB. The unique id is set because it becomes the tail of the DeviceID
    // key.
    edit("controller A\nld 0\nset ild.total_blocks 1755316224\n"
         "set ild.unique_id 600508b1001c4d2e5a4b4c4400000001");
    std::unique_ptr<TesselonController> a = controllerA();
    // The fourth argument is the position in the volume list, counted from 0; the texts count from
    // 1, so position 0 reads "Logical Volume 1".
    NRX::QVVC_ZKStorageVolume volume(provider, ns, 1, 0, a.get());
    std::string const path = "//" + host +
                             "/root/cimv2:QVVC_ZKStorageVolume.CreationClassName="
                             "\"QVVC_ZKStorageVolume\",DeviceID=\"QVVC_ZKStorageVolume-"
                             "600508b1001c4d2e5a4b4c4400000001\",SystemCreationClassName="
                             "\"NRX_ComputerSystem\",SystemName=\"" +
                             host + "\"";
    // Data drives first, then the spare: positions 1 to 4.
    EXPECT_EQ(text(volume), "instance " + path +
                                "\n  BlockSize [uint64] = 512"
                                "\n  CreationClassName [string] = \"QVVC_ZKStorageVolume\""
                                "\n  DeviceID [string] = \"QVVC_ZKStorageVolume-"
                                "600508b1001c4d2e5a4b4c4400000001\""
                                "\n  ElementName [string] = \"Logical Volume 1 on QVZK1 : RAID 5 "
                                ": 837GB : Disk 1,2,3,4\""
                                "\n  HealthState [uint16] = 5"
                                "\n  NumberOfBlocks [uint64] = 1755316224"
                                "\n  SystemCreationClassName [string] = \"NRX_ComputerSystem\""
                                "\n  SystemName [string] = \"" +
                                host + "\"");

    // The controller's status codes of the volume, the state the library
    // makes of them, and what the view shows.
    struct Case {
        // Statements that bring the state about. They run with ld 0 selected, so a row about a
        // drive has to select it first, as the path row does with "pd 0".
        char const *edit;
        TesselonLogicalDiskStatusEnum status;
        // An empty suffix means that the state changes the health but adds nothing to the name, as
        // for an erase in progress.
        char const *health, *suffix;
    } const cases[] = {
        {"set status.status 1", LD_STATUS_FAILED, "uint16 = 20", " : Failed"},
        {"set status.status 3", LD_STATUS_INTERIM_RECOVERY, "uint16 = 10", " : Interim Recovery"},
        {"set status.status 6", LD_STATUS_WRONG_DEVICE_REPLACED, "uint16 = 10",
         " : Wrong Device Replaced"},
        {"set status.status 15", LD_STATUS_ERASE_IN_PROGRESS, "uint16 = 10", ""},
        {"set status.status 18", LD_STATUS_RPI_IN_PROGRESS, "uint16 = 10", ""},
        {"pd 0\nset ipd.path_present 0x01\nset ipd.path_failed 0x01", LD_STATUS_PATH_IN_ERROR,
         "uint16 = 10", " : Path In Error"},
        {"set status.status 16", LD_STATUS_UNKNOWN, "uint16 = 0", ""},
    };
    for (auto const &c : cases) {
        SCOPED_TRACE(c.edit);
        // Puts back what an earlier row may have changed, the volume's status and the failed path
        // of drive 0, and then selects ld 0 again so that the row's own statements reach the
        // volume.
        edit(std::string("controller A\nld 0\nset status.status 0\npd 0\nset ipd.path_failed 0\n"
                         "ld 0\n") +
             c.edit);
        // The view is not rebuilt: it reads through the controller, so refreshing that is enough
        // for it to show the new state.
        ASSERT_EQ(refresh(*a), 0);
        // Checks the library's state before the view's, so a failure tells which of the two layers
        // went wrong. In the path row the volume's own code stays 0 and the state comes from its
        // drive.
        ASSERT_EQ(a->getAllLogicalDisks()[0].getStatus(), c.status);
        CmpiCpp::CmpiInstance instance = volume.getInstance();
        EXPECT_EQ(prop(instance, "HealthState"), c.health);
        EXPECT_EQ(prop(instance, "ElementName"),
                  std::string("string = Logical Volume 1 on QVZK1 : RAID 5 : 837GB : Disk "
                              "1,2,3,4") +
                      c.suffix);
    }
}

TEST_F(Views, VolumeDrivesArePositionsTakenAtConstruction)
{
    // Drive 1 is gone: its id is left out, the others are numbered by their
    // place in the disk list.
    edit("controller A\nremove pd 1");
    // The volume was on drives 0, 1 and 2 with spare 3. Drives 0, 2 and 3 remain, at places 0, 1
    // and 2 of the disk list, which gives "Disk 1,2,3" and not "1,3,4".
    std::unique_ptr<TesselonController> a = controllerA();
    NRX::QVVC_ZKStorageVolume volume(provider, ns, 1, 0, a.get());
    std::string const name = "string = Logical Volume 1 on QVZK1 : RAID 5 : 0GB : Disk 1,2,3";
    EXPECT_EQ(prop(volume.getInstance(), "ElementName"), name);
    // A later change of the disk list leaves the positions as they were.
    edit("controller A\nremove pd 0");
    // Two drives of the volume are left now. Positions worked out anew would give a shorter list,
    // so the unchanged name shows that the view kept those from its construction.
    ASSERT_EQ(refresh(*a), 0);
    EXPECT_EQ(prop(volume.getInstance(), "ElementName"), name);

    // A volume without drives shows no drive part.
    edit("controller B\nld 1 raid raid1 data none");
    std::unique_ptr<TesselonController> b = handOut(startB());
    NRX::QVVC_ZKStorageVolume bare(provider, ns, 2, 1, b.get());
    EXPECT_EQ(prop(bare.getInstance(), "ElementName"),
              "string = Logical Volume 2 on QVZK2 : RAID 1 : 0GB");
}

TEST_F(Views, ExtentNamesItsPlaceSizeRoleAndState)
{
    std::unique_ptr<TesselonController> a = controllerA();
    // Position 2 in the disk list, shown as "Disk 3".
    NRX::QVVC_ZKStorageExtent third(provider, ns, 1, 2, a.get());
    std::string const path = "//" + host +
                             "/root/cimv2:QVVC_ZKStorageExtent.CreationClassName="
                             "\"QVVC_ZKStorageExtent\",DeviceID=\"QVVC_ZKStorageExtent-"
                             "ZKSIMZS300SAS-ZKSAP2\",SystemCreationClassName="
                             "\"NRX_ComputerSystem\",SystemName=\"" +
                             host + "\"";
    // NumberOfBlocks is 585937500; times 512 and divided by 2^30 that is about 279.4, shown as
    // 279GB. The Name value is also the last part of the DeviceID.
    EXPECT_EQ(text(third), "instance " + path +
                               "\n  BlockSize [uint64] = 512"
                               "\n  Caption [string] = \"Disk 3 on QVZK1\""
                               "\n  CreationClassName [string] = \"QVVC_ZKStorageExtent\""
                               "\n  DeviceID [string] = \"QVVC_ZKStorageExtent-ZKSIMZS300SAS-"
                               "ZKSAP2\""
                               "\n  ElementName [string] = \"Disk 3 on QVZK1 : Port 1I Box 1 Bay "
                               "3 : 279GB : Data Disk\""
                               "\n  HealthState [uint16] = 5"
                               "\n  Name [string] = \"ZKSAP2\""
                               "\n  NumberOfBlocks [uint64] = 585937500"
                               "\n  Primordial [boolean] = true"
                               "\n  SystemCreationClassName [string] = \"NRX_ComputerSystem\""
                               "\n  SystemName [string] = \"" +
                               host + "\"");
    // The role in the name follows the use of the drive: position 3 is the volume's spare,
    // position 4 belongs to no volume.
    NRX::QVVC_ZKStorageExtent spare(provider, ns, 1, 3, a.get()), loose(provider, ns, 1, 4, a.get());
    EXPECT_EQ(prop(spare.getInstance(), "ElementName"),
              "string = Disk 4 on QVZK1 : Port 1I Box 1 Bay 4 : 279GB : Spare Disk");
    EXPECT_EQ(prop(loose.getInstance(), "ElementName"),
              "string = Disk 5 on QVZK1 : Port 1I Box 1 Bay 5 : 558GB : Unconfigured Disk");

    // Same layout as for the volume, but the outcome differs for a path in error: a volume shows
    // health 10 and a suffix, a disk health 0 and none. The second and third rows differ in
    // path_present, 0 against 0x01, which alone turns the general error into an error on all
    // paths.
    struct Case {
        char const *edit;
        TesselonPhysicalDiskStatusEnum status;
        char const *health, *suffix;
    } const cases[] = {
        {"set ipd.config_flags 0x07", DISK_STATUS_PREDICTIVE_FAILURE, "uint16 = 10",
         " : Predictive Failure"},
        {"set ipd.status_flags 0x00\nset ipd.path_present 0\nset ipd.path_failed 0",
         DISK_STATUS_ERROR, "uint16 = 20", " : Disk Error"},
        {"set ipd.status_flags 0x00\nset ipd.path_present 0x01", DISK_STATUS_ERROR_ALL_PATHS,
         "uint16 = 0", ""},
        {"set ipd.path_present 0x01\nset ipd.path_failed 0x01", DISK_STATUS_PATH_IN_ERROR,
         "uint16 = 0", ""},
    };
    for (auto const &c : cases) {
        SCOPED_TRACE(c.edit);
        // The reset does not cover path_present, so a row that depends on it sets it itself. The
        // drive stays selected for the row's statements that follow.
        edit("controller A\npd 2\nset ipd.status_flags 0x01\nset ipd.config_flags 0x00\n"
             "set ipd.path_failed 0\n" +
             std::string(c.edit));
        // As with the volume, the one view stays in use and shows the new state after the refresh.
        ASSERT_EQ(refresh(*a), 0);
        ASSERT_EQ(a->getAllPhysicalDisks()[2].getStatus(), c.status);
        CmpiCpp::CmpiInstance instance = third.getInstance();
        EXPECT_EQ(prop(instance, "HealthState"), c.health);
        // The role is taken from the refreshed disk rather than written out, because a row may
        // change config_flags, from which it could follow. What is tested here is therefore the
        // suffix, not the role.
        EXPECT_EQ(prop(instance, "ElementName"),
                  std::string("string = Disk 3 on QVZK1 : Port 1I Box 1 Bay 3 : 279GB : ") +
                      TesselonPhysicalDisk::diskConfigToStr(
                          a->getAllPhysicalDisks()[2].getConfiguration()) +
                      " Disk" + c.suffix);
    }
}

// A volume or disk not (or no longer) at its position: the keys and the
// short texts, none of the values read from it.
TEST_F(Views, PositionsPastTheListGiveTheShortForms)
{
    std::unique_ptr<TesselonController> a = controllerA();
    // Controller A has one volume, so position 5 is past the end. The number in the texts still
    // comes from the position, 5 + 1 = 6, and HealthState, BlockSize and NumberOfBlocks are left
    // out rather than set to zero.
    NRX::QVVC_ZKStorageVolume volume(provider, ns, 1, 5, a.get());
    EXPECT_EQ(text(volume), "instance //" + host +
                                "/root/cimv2:QVVC_ZKStorageVolume.CreationClassName="
                                "\"QVVC_ZKStorageVolume\",DeviceID=\"Logical Volume6 on QVZK1\","
                                "SystemCreationClassName=\"NRX_ComputerSystem\",SystemName=\"" +
                                host +
                                "\""
                                "\n  CreationClassName [string] = \"QVVC_ZKStorageVolume\""
                                "\n  DeviceID [string] = \"Logical Volume6 on QVZK1\""
                                "\n  ElementName [string] = \"Logical Volume 6 on QVZK1\""
                                "\n  SystemCreationClassName [string] = \"NRX_ComputerSystem\""
                                "\n  SystemName [string] = \"" +
                                host + "\"");
    // Five drives are present, so position 9 has none and is shown as Disk 10. Name becomes
    // "Undefined", while Primordial is set even without a disk. DeviceID and ElementName are
    // spaced differently, so one cannot be compared with the other.
    NRX::QVVC_ZKStorageExtent extent(provider, ns, 1, 9, a.get());
    EXPECT_EQ(text(extent), "instance //" + host +
                                "/root/cimv2:QVVC_ZKStorageExtent.CreationClassName="
                                "\"QVVC_ZKStorageExtent\",DeviceID=\"Disk 10on QVZK1\","
                                "SystemCreationClassName=\"NRX_ComputerSystem\",SystemName=\"" +
                                host +
                                "\""
                                "\n  Caption [string] = \"Disk 10 on QVZK1\""
                                "\n  CreationClassName [string] = \"QVVC_ZKStorageExtent\""
                                "\n  DeviceID [string] = \"Disk 10on QVZK1\""
                                "\n  ElementName [string] = \"Disk 10 on QVZK1\""
                                "\n  Name [string] = \"Undefined\""
                                "\n  Primordial [boolean] = true"
                                "\n  SystemCreationClassName [string] = \"NRX_ComputerSystem\""
                                "\n  SystemName [string] = \"" +
                                host + "\"");

    // A disk that leaves keeps its key; its view then has no disk to read.
    NRX::QVVC_ZKStorageExtent last(provider, ns, 1, 4, a.get());
    std::string const key = last.getPath().str();
    // This is the last disk in the list, so its position falls past the end. Removing one further
    // up would move another disk into its place, and the view would find a disk to read.
    edit("controller A\nremove pd 4");
    ASSERT_EQ(refresh(*a), 0);
    // A key rebuilt after the refresh would have turned into the short form, and a client's stored
    // path would no longer match.
    EXPECT_EQ(last.getPath().str(), key);
    CmpiCpp::CmpiInstance gone = last.getInstance();
    EXPECT_EQ(prop(gone, "ElementName"), "string = Disk 5 on QVZK1");
    // "absent" means the property is not in the instance at all, unlike the "uint16 = 0" of an
    // unknown state.
    EXPECT_EQ(prop(gone, "HealthState"), "absent");
    EXPECT_EQ(prop(gone, "BlockSize"), "absent");
    EXPECT_EQ(prop(gone, "NumberOfBlocks"), "absent");
    EXPECT_EQ(prop(gone, "Name"), "string = Undefined");
}

TEST_F(Views, EachChangeOfTheRescanCountIsAnsweredOnce)
{
    std::unique_ptr<TesselonController> a = controllerA();
    // Taken as the base, so the test does not depend on how many changes starting the controller
    // has counted.
    uint32_t const before = a->getPossibleSignificantDiskVectorChangeCount();
    NRX::QVVC_ZKController view(provider, ns, 1, a.get());
    // A new view starts with nothing outstanding: the consumed count equals the current one, so
    // the first needsRescan() is false.
    EXPECT_EQ(a->getConsumedPossibleSignificantDiskVectorChangeCount(), before);
    EXPECT_FALSE(view.needsRescan());

    // Two rescans before the view is asked: one answer.
    for (int i = 0; i < 2; ++i) {
        // The counted event makes the next refresh a rescan, which raises the change count by one;
        // two rounds give before + 2.
        monitor_.count_significant_event(kNodeA, kLunA);
        ASSERT_EQ(refresh(*a), 0);
    }
    ASSERT_EQ(a->getPossibleSignificantDiskVectorChangeCount(), before + 2);
    // Drops the lines from the construction and the refreshes, so that the unfiltered comparison
    // below sees what the needsRescan() calls log.
    log.clear();
    // Answering also moves the consumed count up to the current one, a step of two here, so both
    // rescans are settled and the next call is false.
    EXPECT_TRUE(view.needsRescan());
    EXPECT_EQ(a->getConsumedPossibleSignificantDiskVectorChangeCount(), before + 2);
    EXPECT_FALSE(view.needsRescan());
    // One line for two calls: the message is logged with the true answer, and the false one stays
    // silent.
    EXPECT_EQ(log, std::vector<std::string>{
                       "NRXTesselon:QVVC_ZKController|Internal controller 1 needs rescan.\n"});

    // A refresh that is no rescan leaves the count.
    ASSERT_EQ(refresh(*a), 0);
    EXPECT_FALSE(view.needsRescan());
}

}  // namespace
