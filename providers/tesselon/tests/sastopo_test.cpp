// The SAS topology of controller A: the controller-side ports and endpoints
// of its port names, the drive-side ones of each disk path, the
// initiator-target path of a pair and its ends, the two-ended links, and the
// carrier firmware of an authenticated disk (keys, every property in its order, the properties
// left out, a disk that has left the last-seen list).
//
// A carries the serial number "S" and the ports 1I and 2I in its last-seen
// data. Disk A: model "MODEL X", serial " 123 456 ", paths 1I (active) and
// 2I (passive); disk B: no serial number, box 2, bay 5, first path on 1I.
#include "NRX_ZKArraySystem.h"
#include "NRX_ZKArraySystemISASPort.h"
#include "NRX_ZKArraySystemISASSCSIProtocolEndpoint.h"
#include "NRX_ZKArraySystemTSASPort.h"
#include "NRX_ZKArraySystemTSASSCSIProtocolEndpoint.h"
#include "NRX_ZKDiskDrive.h"
#include "NRX_ZKDiskDriveTSASSCSIProtocolEndpoint.h"
#include "NRX_ZKISASPort.h"
#include "NRX_ZKISASPortISASSCSIProtocolEndpoint.h"
#include "NRX_ZKISASSCSIProtocolEndpoint.h"
#include "NRX_ZKPellanCarrierAppFirmware.h"
#include "NRX_ZKPellanCarrierBootldrFirmware.h"
#include "NRX_ZKPellnCarrierAppElementFirmwareIdentity.h"
#include "NRX_ZKPellnCarrierAppInstalledFirmwareIdentity.h"
#include "NRX_ZKPellnCarrierBootldrElementFirmwareIdentity.h"
#include "NRX_ZKPellnCarrierBootldrInstalledFirmwareIdentity.h"
#include "NRX_ZKPortController.h"
#include "NRX_ZKPortControllerISASPort.h"
#include "NRX_ZKSCSIInitiatorTargetLogicalUnitPath.h"
#include "NRX_ZKStorageExtent.h"
#include "NRX_ZKTSASPort.h"
#include "NRX_ZKTSASPortTSASSCSIProtocolEndpoint.h"
#include "NRX_ZKTSASSCSIProtocolEndpoint.h"
#include "TesselonHelpers.h"
#include "class_test_support.h"
#include "instance_text.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// Builds the port, endpoint, path, link and firmware objects directly on hand-made controller and
// disk data and compares what they publish, as text, with expected strings. The fixture fills the
// controller's last-seen data and two disks; small helpers put together the parts of the expected
// text that the classes share. The tests then make the objects, change or replace the source data,
// and read paths and instances again. This separates values fixed at construction, as in the
// drive-side ports and endpoints, from values looked up at each call, as in the carrier firmware.
// Most comparisons cover whole strings, so the order of keys and properties counts too.
std::string const ns = "root/qvq";

using instance_text::prop;
using instance_text::properties;

// Sets only the three values that the expectations depend on; anything else in the path keeps its
// default. The port and box can become part of a drive-side id, and the status becomes the
// endpoint's Path value.
TesselonPhysicalPath path(std::string const &port, unsigned int box,
                          TesselonPhysicalPathStatusEnum status)
{
    TesselonPhysicalPath p;
    p.setPort(port);
    p.setBoxNumber(box);
    p.setStatus(status);
    return p;
}

// The base class supplies the controller, its data and the provider. The disks are filled here but
// not put into the controller's last-seen disk list, so a test of an object that looks its disk up
// in that list has to set the list itself, as the firmware test does.
class Sas : public class_test::ClassTest {
protected:
    Sas()
    {
        // This is the first part of the controller-side ids: serial number S and port 1I give
        // S:1I.
        data.setControllerSerialNumber("S");
        data.setZKPorts({"1I", "2I"});
        // The controller gets the data once the serial number and the ports are in it. A test that
        // alters the data afterwards has to pass it in again before it expects an effect.
        a->setLastZKData(data);
        // Blanks at both ends and in the middle show that the drive-side id drops all of them, in
        // the model as well: path 0 of this disk becomes MODELX-123456:0.
        diskA.setSerialNumber(" 123 456 ");
        diskA.setModel("MODEL X");
        diskA.setManufacturer("QVQ");
        diskA.setEnclosureBoxNumber(1);
        diskA.setBay(1);
        diskA.setLastAllPhysicalPaths(
            {path("1I", 1, PATH_STATUS_ACTIVE), path("2I", 1, PATH_STATUS_PASSIVE)});
        diskB.setSerialNumber("");
        diskB.setModel("MODEL X");
        // Box and bay have values that differ from each other and from the path index, so a swap
        // would show in disk B's id. Port 1I, box 2, bay 5 and path index 0 give 1I:2:5:0.
        diskB.setEnclosureBoxNumber(2);
        diskB.setBay(5);
        diskB.setLastAllPhysicalPaths({path("1I", 2, PATH_STATUS_ERROR)});
    }

    // Gives the start of an expected object path, up to and including the comma after
    // CreationClassName. The caller appends the id key, which is DeviceID for ports and Name for
    // endpoints, and then systemKeys(). The host name is asked for at run time, so the expectation
    // holds on any machine.
    std::string device(char const *className) const
    {
        return "//" + NRX::NRXUtil::getHostName() + "/root/qvq:" + className +
               ".CreationClassName=\"" + className + "\",";
    }
    // Works the system name out from the fixture's data as it is at the time of the call, with the
    // same number 1 that the objects are constructed with. A test that changes the data has to
    // finish these comparisons first.
    std::string systemKeys() const
    {
        return "SystemCreationClassName=\"NRX_ZKArraySystem\",SystemName=\"" +
               NRX::makeSystemName(data, 1) + "\"";
    }
    // Gives the four key properties that open a property list. The id stands last here, while in
    // the object path it stands second, right after CreationClassName, so the two helpers cannot
    // share one order.
    std::string keyProperties(char const *className, char const *idName,
                              std::string const &id) const
    {
        return std::string("CreationClassName string = ") + className +
               "\nSystemCreationClassName string = NRX_ZKArraySystem\n"
               "SystemName string = " + NRX::makeSystemName(data, 1) + "\n" + idName +
               " string = " + id + "\n";
    }

    TesselonPhysicalDisk diskA, diskB;
};

TEST_F(Sas, ControllerSidePortsAndEndpoints)
{
    // The port names are the two in the controller's last-seen data; each is passed to the
    // constructors by name and comes back in the ids, such as S:2I, and in the captions.
    for (std::string const port : {"1I", "2I"}) {
        SCOPED_TRACE(port);
        NRX::NRX_ZKISASPort sasPort(provider, ns, 1, a.get(), port);
        NRX::NRX_ZKISASSCSIProtocolEndpoint endpoint(provider, ns, 1, a.get(), port);
        EXPECT_EQ(sasPort.getPath().str(),
                  device("NRX_ZKISASPort") + "DeviceID=\"S:" + port + "\"," + systemKeys());
        EXPECT_EQ(endpoint.getPath().str(), device("NRX_ZKISASSCSIProtocolEndpoint") +
                                                "Name=\"S:" + port + "\"," + systemKeys());
        // The full list is compared, so a property that is added, dropped, renamed or moved fails
        // the test. A deliberate change to the class needs the same change here.
        EXPECT_EQ(properties(sasPort.getInstance()),
                  keyProperties("NRX_ZKISASPort", "DeviceID", "S:" + port) +
                      "PortType uint16 = 94\n"
                      "ElementName string = Port:" + port + "\n"
                      "Caption string = Port:" + port + "\n"
                      "OperationalStatus uint16[] = {2}\n"
                      "HealthState uint16 = 5\n"
                      "StatusDescriptions string[] = {Controller port is operating properly}\n"
                      "EnabledDefault uint16 = 2\n"
                      "EnabledState uint16 = 5\n"
                      "RequestedState uint16 = 12\n"
                      "UsageRestriction uint16 = 4\n");
        // The initiator side publishes Role 2, the drive-side endpoint Role 3. Here HealthState
        // comes before OperationalStatus, the reverse of the port above.
        EXPECT_EQ(properties(endpoint.getInstance()),
                  keyProperties("NRX_ZKISASSCSIProtocolEndpoint", "Name", "S:" + port) +
                      "ElementName string = Protocol Endpoint for Port:" + port + "\n"
                      "Caption string = Protocol Endpoint for Port:" + port + "\n"
                      "ProtocolIFType uint16 = 1\n"
                      "OtherTypeDescription string = SCSI\n"
                      "Role uint16 = 2\n"
                      "HealthState uint16 = 5\n"
                      "OperationalStatus uint16[] = {2}\n"
                      "StatusDescriptions string[] = {Endpoint is operating properly}\n"
                      "EnabledDefault uint16 = 2\n"
                      "EnabledState uint16 = 5\n"
                      "RequestedState uint16 = 12\n");
        EXPECT_EQ(endpoint.getControllerIndex(), 1);
        EXPECT_EQ(endpoint.getPortName(), port);
    }
    // A serial number that is empty stays empty; the status stays OK with
    // a failed controller.
    data.setControllerSerialNumber("");
    a->setLastZKData(data);
    NRX::NRX_ZKISASPort sasPort(provider, ns, 1, a.get(), "1I");
    EXPECT_EQ(prop(sasPort.getInstance(), "DeviceID"), "string = :1I");
    // The two text helpers print arrays differently: prop() gives the element type without
    // brackets, properties() gives uint16[] for the same property.
    EXPECT_EQ(prop(sasPort.getInstance(), "OperationalStatus"), "uint16 = {2}");
    EXPECT_TRUE(lines.empty());
}

TEST_F(Sas, DriveSidePortsAndEndpointsKeepWhatTheyWereMadeWith)
{
    // The path index picks the path out of the disk's list and is also the last part of the id.
    // The status is the number expected in the endpoint's Path property: 2 for active, 3 for
    // passive and 5 for error.
    struct Case {
        TesselonPhysicalDisk *disk;
        int pathIndex;
        std::string id;
        int status;
    } const cases[] = {
        {&diskA, 0, "MODELX-123456:0", 2},
        {&diskA, 1, "MODELX-123456:1", 3},
        {&diskB, 0, "1I:2:5:0", 5},
    };
    for (Case const &c : cases) {
        SCOPED_TRACE(c.id);
        // The objects take a pointer to an element of this local vector, so it has to live as long
        // as they are used. Changing an element does not alter the disk's own list.
        std::vector<TesselonPhysicalPath> paths = c.disk->getLastAllPhysicalPaths();
        TesselonPhysicalPath &p = paths[static_cast<size_t>(c.pathIndex)];
        NRX::NRX_ZKTSASPort sasPort(provider, ns, 1, c.disk, &p, c.pathIndex, a.get());
        NRX::NRX_ZKTSASSCSIProtocolEndpoint endpoint(provider, ns, 1, c.disk, &p, c.pathIndex,
                                                     a.get());
        // Later changes of the path and the disk change nothing published.
        p.setStatus(PATH_STATUS_NOT_CONFIGURED);
        // No path of the fixture uses this port name, so it would show at once if an endpoint read
        // the path again.
        p.setPort("9E");
        // Taken before the disk is altered and written back at the end of the round. Without that,
        // the second case, which uses disk A again, would build its id from the serial number
        // OTHER. The paths in this copy are still the original ones, since only the local vector
        // was changed.
        TesselonPhysicalDisk const before = *c.disk;
        c.disk->setSerialNumber("OTHER");
        c.disk->setBay(9);
        std::string const index = std::to_string(c.pathIndex);
        // Read only after the changes: an id worked out again now would contain OTHER, or 9 as the
        // bay of disk B, instead of the expected text.
        EXPECT_EQ(sasPort.getPath().str(),
                  device("NRX_ZKTSASPort") + "DeviceID=\"" + c.id + "\"," + systemKeys());
        EXPECT_EQ(endpoint.getPath().str(), device("NRX_ZKTSASSCSIProtocolEndpoint") +
                                                "Name=\"" + c.id + "\"," + systemKeys());
        // Differs from the controller-side port in two ways: the names use the path index instead
        // of the port name, and HealthState comes before OperationalStatus.
        EXPECT_EQ(properties(sasPort.getInstance()),
                  keyProperties("NRX_ZKTSASPort", "DeviceID", c.id) +
                      "PortType uint16 = 94\n"
                      "ElementName string = Port " + index + "\n"
                      "Caption string = Port " + index + "\n"
                      "HealthState uint16 = 5\n"
                      "OperationalStatus uint16[] = {2}\n"
                      "StatusDescriptions string[] = {Target port is operating properly}\n"
                      "EnabledDefault uint16 = 2\n"
                      "EnabledState uint16 = 5\n"
                      "RequestedState uint16 = 12\n"
                      "UsageRestriction uint16 = 4\n");
        // Path is the last property and the only one here that depends on the path's status. The
        // health and operational values stay the same for active, passive and failed paths.
        EXPECT_EQ(properties(endpoint.getInstance()),
                  keyProperties("NRX_ZKTSASSCSIProtocolEndpoint", "Name", c.id) +
                      "ElementName string = Protocol Endpoint for " + index + "\n"
                      "Caption string = Protocol Endpoint for " + index + "\n"
                      "ProtocolIFType uint16 = 1\n"
                      "OtherTypeDescription string = SCSI\n"
                      "Role uint16 = 3\n"
                      "HealthState uint16 = 5\n"
                      "OperationalStatus uint16[] = {2}\n"
                      "StatusDescriptions string[] = {Endpoint is operating properly}\n"
                      "EnabledDefault uint16 = 2\n"
                      "EnabledState uint16 = 5\n"
                      "RequestedState uint16 = 12\n"
                      "Path uint16 = " + std::to_string(c.status) + "\n");
        EXPECT_EQ(endpoint.getPathStatus(), c.status);
        // The expected port comes from the saved disk, so it is the original 1I or 2I and not the
        // 9E set above.
        EXPECT_EQ(endpoint.getPort(), before.getLastAllPhysicalPaths()[c.pathIndex].getPort());
        // The saved bay is 1 for disk A and 5 for disk B, while the disk itself now says 9.
        EXPECT_EQ(sasPort.getBay(), before.getBay());
        *c.disk = before;
    }
    EXPECT_TRUE(lines.empty());
}

TEST_F(Sas, InitiatorTargetPathAndItsEnds)
{
    // Path 1 is on port 2I, the port given to the initiator below, so the two endpoints belong to
    // one connection. The vector has to outlive the target, which is made from a pointer into it.
    std::vector<TesselonPhysicalPath> paths = diskA.getLastAllPhysicalPaths();
    NRX::NRX_ZKISASSCSIProtocolEndpoint initiator(provider, ns, 1, a.get(), "2I");
    NRX::NRX_ZKTSASSCSIProtocolEndpoint target(provider, ns, 1, &diskA, &paths[1], 1, a.get());
    NRX::NRX_ZKStorageExtent extent(provider, ns, 1, &diskA, a.get());
    // Takes pointers to its three ends, so they are declared first and destroyed after it.
    NRX::NRX_ZKSCSIInitiatorTargetLogicalUnitPath itl(provider, ns, &initiator, &target, &extent,
                                                      a.get());
    paths[1].setStatus(PATH_STATUS_ERROR);  // after the target was made: not seen
    CmpiCpp::CmpiObjectPath const i = initiator.getPath(), t = target.getPath(),
                                  e = extent.getPath();
    CmpiCpp::CmpiObjectPath const keys = itl.getPath();
    // The keys are references to other objects and are compared by their text form.
    EXPECT_EQ(keys.getKey("Initiator").str(), i.str());
    EXPECT_EQ(keys.getKey("Target").str(), t.str());
    EXPECT_EQ(keys.getKey("LogicalUnit").str(), e.str());
    CmpiCpp::CmpiInstance const instance = itl.getInstance();
    EXPECT_EQ(prop(instance, "Initiator"), "ref = " + i.str());
    EXPECT_EQ(prop(instance, "Target"), "ref = " + t.str());
    EXPECT_EQ(prop(instance, "LogicalUnit"), "ref = " + e.str());
    // State follows the status the target was made with: passive gives 3, while the error status
    // set since then would give 5, as it does for disk B's endpoint.
    EXPECT_EQ(prop(instance, "State"), "uint32 = 3");
    // The three references and State are the whole instance; the count catches any further
    // property.
    EXPECT_EQ(instance.getPropertyCount(), 4u);

    // Keeps the order of the list, so the comparison below also fixes the order of the ends:
    // initiator, target, logical unit, with the given one left out.
    auto const strs = [](std::vector<CmpiCpp::CmpiObjectPath> const &list) {
        std::vector<std::string> out;
        for (auto const &p : list)
            out.push_back(p.str());
        return out;
    };
    // Has the same class and system as the initiator and differs only in the port name. The empty
    // result expected for it shows that an end is matched by its full path and not by its class.
    NRX::NRX_ZKISASSCSIProtocolEndpoint other(provider, ns, 1, a.get(), "1I");
    struct Case {
        char const *given;
        CmpiCpp::CmpiObjectPath path;
        std::vector<std::string> ends;
    } const cases[] = {
        {"target", t, {i.str(), e.str()}},
        {"initiator", i, {t.str(), e.str()}},
        {"extent", e, {i.str(), t.str()}},
        {"another endpoint", other.getPath(), {}},
        {"the path itself", keys, {}},
    };
    // An unknown path, and the association's own path, give an empty list and no exception.
    for (Case const &c : cases)
        EXPECT_EQ(strs(itl.getAssociatedPaths(c.path)), c.ends) << c.given;
    EXPECT_TRUE(lines.empty());
}

// Every two-ended link of the topology and of the carrier firmware: its
// keys in order (four take their ends in the other order), each end found
// from the other, an empty path for a path of neither end, and the extra
// properties of the two element-to-firmware links.
TEST_F(Sas, TwoEndedLinks)
{
    std::vector<TesselonPhysicalPath> paths = diskA.getLastAllPhysicalPaths();
    NRX::NRX_ZKArraySystem arraySystem(provider, ns, 1, a.get());
    NRX::NRX_ZKPortController portController(provider, ns, 1, a.get());
    NRX::NRX_ZKISASPort iPort(provider, ns, 1, a.get(), "1I");
    NRX::NRX_ZKISASSCSIProtocolEndpoint iEndpoint(provider, ns, 1, a.get(), "1I");
    NRX::NRX_ZKTSASPort tPort(provider, ns, 1, &diskA, &paths[0], 0, a.get());
    NRX::NRX_ZKTSASSCSIProtocolEndpoint tEndpoint(provider, ns, 1, &diskA, &paths[0], 0, a.get());
    NRX::NRX_ZKDiskDrive drive(provider, ns, 1, &diskA, a.get());
    NRX::NRX_ZKPellanCarrierAppFirmware app(provider, ns, 1, &diskA, a.get());
    NRX::NRX_ZKPellanCarrierBootldrFirmware boot(provider, ns, 1, &diskA, a.get());
    // Of the same class as the endpoint that several links hold, but on port 2I instead of 1I, so
    // those links can tell it apart only by its id.
    NRX::NRX_ZKISASSCSIProtocolEndpoint neither(provider, ns, 1, a.get(), "2I");

    // First and second follow the order in which the link publishes its ends, which need not be
    // the order of the constructor's arguments. The port-to-endpoint link, for example, takes the
    // port first but publishes the endpoint first, as Dependent. The plain pointers refer to
    // objects declared above, which outlive the links.
    struct Case {
        std::unique_ptr<NRX::CmpiManagedInstanceAssociation> link;
        char const *firstRole;
        NRX::CmpiManagedInstance *first;
        char const *secondRole;
        NRX::CmpiManagedInstance *second;
        bool softwareStatus;
    };
    // A plain array, because the links are held by unique_ptr and a vector's initializer list
    // would have to copy them.
    Case cases[] = {
        {std::make_unique<NRX::NRX_ZKArraySystemISASPort>(provider, ns, &arraySystem, &iPort),
         "GroupComponent", &arraySystem, "PartComponent", &iPort, false},
        {std::make_unique<NRX::NRX_ZKArraySystemISASSCSIProtocolEndpoint>(provider, ns,
                                                                          &arraySystem, &iEndpoint),
         "Antecedent", &arraySystem, "Dependent", &iEndpoint, false},
        {std::make_unique<NRX::NRX_ZKISASPortISASSCSIProtocolEndpoint>(provider, ns, &iPort,
                                                                       &iEndpoint),
         "Dependent", &iEndpoint, "Antecedent", &iPort, false},
        {std::make_unique<NRX::NRX_ZKPortControllerISASPort>(provider, ns, &portController,
                                                             &iPort),
         "Dependent", &iPort, "Antecedent", &portController, false},
        {std::make_unique<NRX::NRX_ZKArraySystemTSASPort>(provider, ns, &arraySystem, &tPort),
         "GroupComponent", &arraySystem, "PartComponent", &tPort, false},
        {std::make_unique<NRX::NRX_ZKArraySystemTSASSCSIProtocolEndpoint>(provider, ns,
                                                                          &arraySystem, &tEndpoint),
         "Antecedent", &arraySystem, "Dependent", &tEndpoint, false},
        {std::make_unique<NRX::NRX_ZKTSASPortTSASSCSIProtocolEndpoint>(provider, ns, &tPort,
                                                                       &tEndpoint),
         "Dependent", &tEndpoint, "Antecedent", &tPort, false},
        {std::make_unique<NRX::NRX_ZKDiskDriveTSASSCSIProtocolEndpoint>(provider, ns, &drive,
                                                                        &tEndpoint),
         "AvailableSAP", &tEndpoint, "ManagedElement", &drive, false},
        {std::make_unique<NRX::NRX_ZKPellnCarrierAppElementFirmwareIdentity>(provider, ns, &drive,
                                                                             &app),
         "Dependent", &drive, "Antecedent", &app, true},
        {std::make_unique<NRX::NRX_ZKPellnCarrierAppInstalledFirmwareIdentity>(
             provider, ns, &arraySystem, &app),
         "System", &arraySystem, "InstalledSoftware", &app, false},
        {std::make_unique<NRX::NRX_ZKPellnCarrierBootldrElementFirmwareIdentity>(provider, ns,
                                                                                 &drive, &boot),
         "Dependent", &drive, "Antecedent", &boot, true},
        {std::make_unique<NRX::NRX_ZKPellnCarrierBootldrInstalledFirmwareIdentity>(
             provider, ns, &arraySystem, &boot),
         "System", &arraySystem, "InstalledSoftware", &boot, false},
    };
    for (Case const &c : cases) {
        SCOPED_TRACE(c.link->getClassName().str());
        class_test::expectTwoEnds(*c.link, c.firstRole, *c.first, c.secondRole, *c.second);
        EXPECT_TRUE(c.link->getAssociatedPath(neither.getPath()).empty());
        CmpiCpp::CmpiInstance const i = c.link->getInstance();
        // Built in published order, so it checks which end has which role and which comes first.
        std::string expected = std::string(c.firstRole) + " ref = " + c.first->getPath().str() +
                               "\n" + c.secondRole + " ref = " + c.second->getPath().str() + "\n";
        // The two links from the drive to its firmware add these properties after the references;
        // the other ten publish the two references and nothing else.
        if (c.softwareStatus)
            expected += "ElementSoftwareStatus uint16[] = {2,6}\nUpgradeCondition uint16 = 3\n";
        EXPECT_EQ(properties(i), expected);
    }
}

TEST_F(Sas, CarrierFirmwareOfAnAuthenticatedDisk)
{
    // A copy, so the serial number, revisions and status set below leave the fixture's disk as it
    // was.
    TesselonPhysicalDisk d = diskA;
    d.setSerialNumber("AB 12");
    d.setCadrelAuthStatus(CADREL_AUTH_PASSED);
    d.setCadrelAppFWRev(3);
    d.setCadrelBootLoaderFWRev(-1);
    // The firmware objects look their disk up in this list when an instance is asked for. Disk B
    // stands first, so the search has to pass over a disk that does not match.
    a->setLastAllPhysicalDisks({diskB, d});
    NRX::NRX_ZKPellanCarrierAppFirmware app(provider, ns, 1, &d, a.get());
    NRX::NRX_ZKPellanCarrierBootldrFirmware boot(provider, ns, 1, &d, a.get());
    std::string const host = NRX::NRXUtil::getHostName();
    // The id is made of the prefix, the class name and the serial number without its blank: AB 12
    // becomes AB12. Unlike the ports and endpoints, the path has no system keys.
    EXPECT_EQ(app.getPath().str(), "//" + host + "/root/qvq:NRX_ZKPellanCarrierAppFirmware."
                                                 "InstanceID=\"QVQ:NRX_ZKPellanCarrierAppFirmware-"
                                                 "AB12\"");
    EXPECT_EQ(boot.getPath().str(),
              "//" + host + "/root/qvq:NRX_ZKPellanCarrierBootldrFirmware.InstanceID=\"QVQ:"
                            "NRX_ZKPellanCarrierBootldrFirmware-AB12\"");
    // The object keeps the serial number with its blank, since that form is what the lookup
    // compares; the squeezed form appears only in the id.
    EXPECT_EQ(app.getSerialNumber(), "AB 12");
    // MajorVersion and VersionString both come from application revision 3, and TargetTypes and
    // the second part of IdentityInfoValue from the disk's model.
    EXPECT_EQ(properties(app.getInstance()),
              "InstanceID string = QVQ:NRX_ZKPellanCarrierAppFirmware-AB12\n"
              "Caption string = Pellan Carrier Application Firmware\n"
              "ElementName string = Pellan Carrier Application Firmware\n"
              "Name string = Pellan Carrier Application Firmware\n"
              "Description string = Pellan Carrier Application Firmware\n"
              "IsEntity boolean = true\n"
              "Manufacturer string = QVQ\n"
              "Classifications uint16[] = {10}\n"
              "ClassificationDescriptions string[] = {Pellan Carrier Application Firmware}\n"
              "OperationalStatus uint16[] = {2}\n"
              "StatusDescriptions string[] = {Pellan Carrier Application Firmware Status: OK}\n"
              "HealthState uint16 = 5\n"
              "MajorVersion uint16 = 3\n"
              "VersionString string = 3\n"
              "TargetTypes string[] = {MODEL X}\n"
              "IdentityInfoType string[] = {CIM:SoftwareFamily,QVQ:SoftwareCategory}\n"
              "IdentityInfoValue string[] = {QVQ:MODEL X,Storage Device}\n");
    CmpiCpp::CmpiInstance instance = boot.getInstance();
    EXPECT_EQ(prop(instance, "Caption"), "string = Pellan Carrier Bootloader Firmware");
    EXPECT_EQ(prop(instance, "StatusDescriptions"),
              "string = {Pellan Carrier Bootloader Firmware Status: OK}");
    // The boot loader revision -1 wraps to 65536 - 1 = 65535 as an unsigned 16-bit number, while
    // the version text is 0.
    EXPECT_EQ(prop(instance, "MajorVersion"), "uint16 = 65535");
    EXPECT_EQ(prop(instance, "VersionString"), "string = 0");

    // No model and no manufacturer; the disk is failed: the firmware stays OK.
    d.setModel("");
    d.setManufacturer("");
    d.setStatus(DISK_STATUS_ERROR);
    // The existing firmware object sees the changed disk through this list; it is not constructed
    // again.
    a->setLastAllPhysicalDisks({d});
    instance = app.getInstance();
    EXPECT_EQ(prop(instance, "TargetTypes"), "string = {}");
    // The text {} alone could also mean an array without elements. The size shows that there is
    // one element, which prints as nothing.
    EXPECT_EQ(instance.getProperty("TargetTypes").getArray().getSize(), 1u);
    // These three are left out altogether, whereas TargetTypes is still published.
    for (char const *name : {"IdentityInfoType", "IdentityInfoValue", "Manufacturer"})
        EXPECT_EQ(prop(instance, name), "absent") << name;
    EXPECT_EQ(prop(instance, "OperationalStatus"), "uint16 = {2}");
    EXPECT_TRUE(lines.empty());

    // Found by the serial number with its blanks: the squeezed one is no match.
    TesselonPhysicalDisk squeezed = d;
    // This equals the serial number part of the InstanceID, so a lookup by that form would wrongly
    // succeed here.
    squeezed.setSerialNumber("AB12");
    a->setLastAllPhysicalDisks({squeezed});
    std::string const text =
        "getInstance, findPhysicalDiskInVector could not find drive based on serial #";
    // The element type is written out because the two pointers have different types, from which a
    // braced list cannot deduce a common one.
    for (NRX::CmpiManagedInstance *object :
         std::vector<NRX::CmpiManagedInstance *>{&app, &boot}) {
        // Cleared for each object, so that the count of one below covers this call alone.
        lines.clear();
        try {
            object->getInstance();
            // Reached only when getInstance() returns normally; without it, the checks in the
            // handler would be skipped without a word about the missing exception.
            ADD_FAILURE() << "no failure";
        } catch (CmpiCpp::CmpiStatus const &s) {
            EXPECT_EQ(static_cast<int>(s.getRC()), 100);
            EXPECT_EQ(s.getMessage(), text);
        }
        // An ASSERT, because the next line reads the first element and must not run on an empty
        // list. The same text has to be both thrown and logged.
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_NE(lines[0].find(text), std::string::npos);
    }
}

}  // namespace
