// The CIM objects of one drive enclosure over a controller of the
// simulator (enclosure, processor, firmware, drive cage and the two
// locations: keys, whole instances, what depends on the ports, the sensors,
// the firmware version and the duplex location, and an enclosure that has
// left the list), and the media access statistics of a disk.
//
// The enclosures are made here and handed to the controller as its
// last-seen list, as the factory primes it. E1: box 1 on ports 1I and 2I,
// no serial number, firmware "1.52", fan degraded, power supply redundant,
// temperature OK.
#include "NRX_ZKDiskDrive.h"
#include "NRX_ZKDiskDriveMediaAccessStatData.h"
#include "NRX_ZKDriveCage.h"
#include "NRX_ZKDriveCageLocation.h"
#include "NRX_ZKEnclosureFirmware.h"
#include "NRX_ZKMediaAccessStatData.h"
#include "NRX_ZKStorageEnclosure.h"
#include "NRX_ZKStorageEnclosureLocation.h"
#include "NRX_ZKStorageEnclosureProcessor.h"
#include "NRX_ZKStorageEnclosureProcessorEnclosureFirmware.h"
#include "class_test_support.h"
#include "instance_text.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

// Checks CIM objects against text: a test builds objects from a hand-made enclosure or disk, swaps
// the last-seen list of controller a, and compares what getInstance then returns. The objects are
// built first and the list is changed afterwards, so an expected value that differs from the
// original enclosure can only have come through the list. The tests share a, provider and the
// captured log in lines, which come from the ClassTest base. Key tests use getPath instead and
// work with enclosures and disks that were never put in the list.
std::string const ns = "root/qvq";

using instance_text::prop;
using instance_text::properties;
using class_test::path;

// Keeps the order of the ports, which matters because the expected names join them in that order:
// 1I and 2I in box 1 must read "Port: 1I Box: 1,Port: 2I Box: 1". No ports give an empty vector,
// which the placement test uses for a box without any path.
std::vector<TesselonPhysicalPath> paths(std::vector<std::string> const &ports, unsigned int box)
{
    std::vector<TesselonPhysicalPath> out;
    for (std::string const &port : ports)
        out.push_back(path(port, box));
    return out;
}

// Builds the baseline that the tests copy and alter one aspect at a time. A changed default here
// also changes the expected text of the whole-instance test, and of those cases elsewhere that
// rely on a field they do not set.
TesselonEnclosure enclosure(unsigned int box, std::vector<std::string> const &ports)
{
    TesselonEnclosure e;
    e.setBoxNumber(box);
    e.setEnclosureBoxNumber(box);
    // Both path lists start out equal. The placement test later replaces just this one, so there
    // the second list still holds 1I and 2I.
    e.setPaths(paths(ports, box));
    e.setLastAllPhysicalPaths(paths(ports, box));
    e.setSerialNumber("");
    e.setManufacturer("QVQ");
    e.setModel("ZK BOX 12");
    e.setFWVersion("1.52");
    e.setFanStatus(FAN_DEGRADED);
    e.setPowerSupplyStatus(POWER_SUPPLY_REDUNDANT);
    e.setTempSensorStatus(TEMP_SENSOR_OK);
    e.setDriveBays(12);
    return e;
}

// The six objects of one enclosure of controller `index`.
struct Box {
    // Hands the same index, enclosure and controller to all six objects, so their keys and
    // contents describe one box. The enclosure is passed by pointer; the tests keep it alive for
    // as long as the Box, either as the fixture member e1 or as a local declared before the Box.
    Box(Logger &l, int index, TesselonEnclosure *e, TesselonController *c)
        : enclosure(l, ns, index, e, c), processor(l, ns, index, e, c),
          firmware(l, ns, index, e, c), cage(l, ns, index, e, c), cageLocation(l, ns, index, e, c),
          enclosureLocation(l, ns, index, e, c)
    {
    }
    NRX::NRX_ZKStorageEnclosure enclosure;
    NRX::NRX_ZKStorageEnclosureProcessor processor;
    NRX::NRX_ZKEnclosureFirmware firmware;
    NRX::NRX_ZKDriveCage cage;
    NRX::NRX_ZKDriveCageLocation cageLocation;
    NRX::NRX_ZKStorageEnclosureLocation enclosureLocation;
};

class Enclosures : public class_test::ClassTest {
protected:
    // The default initializer of e1 has run by the time this body executes, although e1 is
    // declared further down, so the list receives the finished enclosure. The list gets a copy; a
    // test that wants other contents has to set the list again, as changing e1 alone does not
    // alter it.
    Enclosures() { a->setLastAllEnclosures({e1}); }

    TesselonEnclosure e1 = enclosure(1, {"1I", "2I"});
};

TEST_F(Enclosures, KeysCarryTheControllerAndTheBox)
{
    // Box 3 is not in the controller's list, which holds just e1, so the keys must be formed
    // without finding the enclosure there.
    TesselonEnclosure e = enclosure(3, {"1I"});
    std::string const host = "//" + NRX::NRXUtil::getHostName() + "/root/qvq:";
    // The same controller object serves both rounds, so the first number of the key has to follow
    // the index argument. With index 2 and box 3 the shared part is "2-3".
    for (int index : {1, 2}) {
        SCOPED_TRACE(index);
        Box box(provider, index, &e, a.get());
        std::string const at = std::to_string(index) + "-3";
        // The classes carry that pair in different key properties: Tag, Name, InstanceID or
        // PhysicalPosition. The cage and the firmware put their class name in front of it, the
        // other four use the bare pair.
        EXPECT_EQ(box.enclosure.getPath().str(),
                  host + "NRX_ZKStorageEnclosure.CreationClassName=\"NRX_ZKStorageEnclosure\","
                         "Tag=\"" + at + "\"");
        EXPECT_EQ(box.processor.getPath().str(),
                  host + "NRX_ZKStorageEnclosureProcessor.CreationClassName="
                         "\"NRX_ZKStorageEnclosureProcessor\",Name=\"" + at + "\"");
        EXPECT_EQ(box.firmware.getPath().str(),
                  host + "NRX_ZKEnclosureFirmware.InstanceID=\"QVQ:NRX_ZKEnclosureFirmware-" + at +
                      "\"");
        EXPECT_EQ(box.cage.getPath().str(),
                  host + "NRX_ZKDriveCage.CreationClassName=\"NRX_ZKDriveCage\","
                         "Tag=\"NRX_ZKDriveCage-" + at + "\"");
        EXPECT_EQ(box.cageLocation.getPath().str(),
                  host + "NRX_ZKDriveCageLocation.Name=\"NRX_ZKDriveCageLocation\","
                         "PhysicalPosition=\"" + at + "\"");
        EXPECT_EQ(box.enclosureLocation.getPath().str(),
                  host + "NRX_ZKStorageEnclosureLocation.Name=\"NRX_ZKStorageEnclosureLocation\","
                         "PhysicalPosition=\"" + at + "\"");
        EXPECT_EQ(box.processor.getControllerIndex(), index);
        EXPECT_EQ(box.cage.getEnclosureBoxNumber(), 3);
        EXPECT_EQ(box.cage.getPortString(), "1I");
    }
}

TEST_F(Enclosures, WholeInstancesOfAnInternalBox)
{
    Box box(provider, 1, &e1, a.get());
    // The whole text is compared, so the order, type and value of the properties are all fixed; a
    // property added to the class makes the comparison fail until it is listed here too.
    EXPECT_EQ(properties(box.enclosure.getInstance()),
              "CreationClassName string = NRX_ZKStorageEnclosure\n"
              "Tag string = 1-1\n"
              "SerialNumber string = N/A\n"
              "ElementName string = Port: 1I Box: 1,Port: 2I Box: 1\n"
              "Name string = Port: 1I Box: 1,Port: 2I Box: 1\n"
              "Manufacturer string = QVQ\n"
              "Model string = ZK BOX 12\n"
              "PartNumber string = N/A\n"
              "Version string = N/A\n"
              "Description string = Tesselon Enclosure Physical Package\n"
              "RemovalConditions uint16 = 2\n"
              "Location uint16 = 1\n");
    // OperationalStatus holds an overall value first, then one value each for fan, power supply
    // and temperature: the degraded fan gives 32770, the redundant supply 32774, the good
    // temperature 32777, and the fan alone pulls the overall value to 3. OtherIdentifyingInfo
    // joins the ports with a comma and adds the box number after a colon, giving "1I,2I:1".
    EXPECT_EQ(properties(box.processor.getInstance()),
              "CreationClassName string = NRX_ZKStorageEnclosureProcessor\n"
              "Name string = 1-1\n"
              "NameFormat string = Other\n"
              "ElementName string = Port: 1I Box: 1,Port: 2I Box: 1\n"
              "IdentifyingDescriptions string[] = {Other Vendor Specific Name}\n"
              "OtherIdentifyingInfo string[] = {1I,2I:1}\n"
              "HealthState uint16 = 10\n"
              "OperationalStatus uint16[] = {3,32770,32774,32777}\n"
              "EnabledDefault uint16 = 2\n"
              "EnabledState uint16 = 5\n"
              "RequestedState uint16 = 12\n"
              "Dedicated uint16[] = {2}\n"
              "OtherDedicatedDescriptions string[] = {SDE}\n");
    // The version "1.52" is split at the dot into 1 and 52, while VersionString keeps it
    // unchanged. The model text appears in ElementName, in TargetTypes and in the first entry of
    // IdentityInfoValue, whose entries pair by position with those of IdentityInfoType.
    EXPECT_EQ(properties(box.firmware.getInstance()),
              "InstanceID string = QVQ:NRX_ZKEnclosureFirmware-1-1\n"
              "Caption string = Storage Enclosure Processor Firmware\n"
              "Name string = Storage Enclosure Processor Firmware\n"
              "Description string = Storage Enclosure Processor Firmware\n"
              "Manufacturer string = QVQ\n"
              "Classifications uint16[] = {10}\n"
              "ClassificationDescriptions string[] = {Storage Enclosure Processor Firmware}\n"
              "VersionString string = 1.52\n"
              "MajorVersion uint16 = 1\n"
              "MinorVersion uint16 = 52\n"
              "IsEntity boolean = true\n"
              "ElementName string = ZK BOX 12\n"
              "TargetTypes string[] = {ZK BOX 12}\n"
              "IdentityInfoType string[] = {CIM:SoftwareFamily,QVQ:SoftwareCategory}\n"
              "IdentityInfoValue string[] = {QVQ:ZK BOX 12,Storage Device}\n");
    // The cage names its ports once and leaves out the box, "Port: 1I,2I", unlike the enclosure,
    // which repeats port and box for each path.
    EXPECT_EQ(properties(box.cage.getInstance()),
              "CreationClassName string = NRX_ZKDriveCage\n"
              "Tag string = NRX_ZKDriveCage-1-1\n"
              "SerialNumber string = N/A\n"
              "Name string = N/A\n"
              "ElementName string = Port: 1I,2I\n"
              "Manufacturer string = QVQ\n"
              "Model string = ZK BOX 12\n"
              "PartNumber string = N/A\n"
              "Version string = N/A\n"
              "Description string = Tesselon Drive Cage\n"
              "RemovalConditions uint16 = 2\n"
              "BackplaneSpeed uint16 = 0\n"
              "DriveBays uint32 = 12\n"
              "DuplexLocation uint16 = 0\n");
    // LocationInformation and LocationInfoDesc run in parallel, so two ports need two entries of
    // 13.
    EXPECT_EQ(properties(box.cageLocation.getInstance()),
              "Name string = NRX_ZKDriveCageLocation\n"
              "PhysicalPosition string = 1-1\n"
              "Caption string = Drive Cage\n"
              "Description string = Drive Cage\n"
              "ElementName string = Drive Cage\n"
              "ElementLocationTag string = Non Duplex\n"
              "ElementLocationTagDesc uint16 = 22\n"
              "LocationInformation string[] = {1I,2I}\n"
              "LocationInfoDesc uint16[] = {13,13}\n");
    // Caption, Description and ElementName all carry the same port and box text as the enclosure's
    // own name.
    EXPECT_EQ(properties(box.enclosureLocation.getInstance()),
              "Name string = NRX_ZKStorageEnclosureLocation\n"
              "PhysicalPosition string = 1-1\n"
              "Caption string = Port: 1I Box: 1,Port: 2I Box: 1\n"
              "Description string = Port: 1I Box: 1,Port: 2I Box: 1\n"
              "ElementName string = Port: 1I Box: 1,Port: 2I Box: 1\n"
              "ElementLocationTag string = Internal\n"
              "ElementLocationTagDesc uint16 = 19\n");
    // Successful reads must not log anything.
    EXPECT_TRUE(lines.empty());
}

// Placement follows the current ports; the cage location keeps the ports
// the box had when it was made.
TEST_F(Enclosures, PlacementByThePortsOfNow)
{
    // The third case mixes 1E with 2I and still expects Internal, so one internal port outweighs
    // an external one. A port such as p0, or no port at all, gives Unknown and Location 0. Without
    // ports the enclosure name is empty, but the cage name keeps its "Port: " prefix.
    struct Case {
        std::vector<std::string> ports;
        std::string where, location, tag, cageName;
    } const cases[] = {
        {{"1E"}, "Port: 1E Box: 1", "uint16 = 2", "External", "Port: 1E"},
        {{"3X"}, "Port: 3X Box: 1", "uint16 = 2", "External", "Port: 3X"},
        {{"1E", "2I"}, "Port: 1E Box: 1,Port: 2I Box: 1", "uint16 = 1", "Internal", "Port: 1E,2I"},
        {{"p0"}, "Port: p0 Box: 1", "uint16 = 0", "Unknown", "Port: p0"},
        {{}, "", "uint16 = 0", "Unknown", "Port: "},
    };
    // Built once, before the list changes. The objects go through all the cases unchanged, so a
    // value remembered from construction or from an earlier case would show up as a mismatch.
    Box box(provider, 1, &e1, a.get());
    for (Case const &c : cases) {
        SCOPED_TRACE(c.where);
        // Starts from e1 again so that box number 1 and the other fields stay as they were; the
        // current ports are the one difference from the enclosure the Box was built with.
        TesselonEnclosure now = e1;
        now.setPaths(paths(c.ports, 1));
        a->setLastAllEnclosures({now});
        CmpiCpp::CmpiInstance const enclosure = box.enclosure.getInstance();
        EXPECT_EQ(prop(enclosure, "Name"), "string = " + c.where);
        EXPECT_EQ(prop(enclosure, "Location"), c.location);
        CmpiCpp::CmpiInstance const location = box.enclosureLocation.getInstance();
        EXPECT_EQ(prop(location, "Caption"), "string = " + c.where);
        EXPECT_EQ(prop(location, "ElementLocationTag"), "string = " + c.tag);
        EXPECT_EQ(prop(box.cage.getInstance(), "ElementName"), "string = " + c.cageName);
        EXPECT_EQ(prop(box.processor.getInstance(), "ElementName"), "string = " + c.where);
        // Stays at 1I and 2I in every case, including the one without ports, while the names
        // checked above change.
        EXPECT_EQ(prop(box.cageLocation.getInstance(), "LocationInformation"),
                  "string = {1I,2I}");
    }
}

TEST_F(Enclosures, ProcessorStatusFromTheSensors)
{
    // The overall value and the health move together: 2 with 5, 3 with 10, 6 with 20. The worst
    // sensor decides: a degraded fan beside a critical temperature gives 6, not 3. In the last
    // case fan and supply are not detected and the temperature is at warning, which gives 3 and
    // 10.
    struct Case {
        EnclosureFanStatusTypeEnum fan;
        EnclosurePowerSupplyStatusTypeEnum power;
        EnclosureTempSensorStatusTypeEnum temperature;
        std::string operational, health;
    } const cases[] = {
        {FAN_OK, POWER_SUPPLY_REDUNDANT, TEMP_SENSOR_OK, "{2,32769,32774,32777}", "5"},
        {FAN_DEGRADED, POWER_SUPPLY_REDUNDANT, TEMP_SENSOR_CRITICAL, "{6,32770,32774,32779}",
         "20"},
        {FAN_FAILED, POWER_SUPPLY_NON_REDUNDANT, TEMP_SENSOR_OK, "{6,32771,32773,32777}", "20"},
        {FAN_OK, POWER_SUPPLY_REDUNDANT_DEGRADED, TEMP_SENSOR_OK, "{3,32769,32775,32777}", "10"},
        {FAN_NOT_DETECTED, POWER_SUPPLY_NOT_DETECTED, TEMP_SENSOR_WARNING,
         "{3,32768,32772,32778}", "10"},
    };
    Box box(provider, 1, &e1, a.get());
    for (Case const &c : cases) {
        SCOPED_TRACE(c.operational);
        TesselonEnclosure now = e1;
        now.setFanStatus(c.fan);
        now.setPowerSupplyStatus(c.power);
        now.setTempSensorStatus(c.temperature);
        // The list has to be replaced before getInstance is called, as the status is expected to
        // follow the listed enclosure and not e1, whose fan stays degraded throughout.
        a->setLastAllEnclosures({now});
        CmpiCpp::CmpiInstance const processor = box.processor.getInstance();
        EXPECT_EQ(prop(processor, "OperationalStatus"), "uint16 = " + c.operational);
        EXPECT_EQ(prop(processor, "HealthState"), "uint16 = " + c.health);
    }
}

// Version, model, manufacturer and serial number as the snapshot gives
// them; the duplex location of the cage.
TEST_F(Enclosures, TextsLeftOutOrReplaced)
{
    // Each case lists just the properties it cares about, per object; an empty list means that
    // object is not checked in that case. The text "absent" is expected where the instance must
    // lack the property altogether, which differs from a property holding "N/A". A version without
    // a dot has no MinorVersion, and "1.5a" loses both numbers although its "1" could be read,
    // while VersionString still shows it whole.
    struct Case {
        char const *what;
        // A plain function pointer is enough because the lambdas capture nothing; one that
        // captured a local would not convert to it.
        void (*change)(TesselonEnclosure &);
        std::vector<std::pair<char const *, std::string>> firmware, cage, cageLocation, enclosure;
    } const cases[] = {
        {"version 1", [](TesselonEnclosure &e) { e.setFWVersion("1"); },
         {{"VersionString", "string = 1"}, {"MajorVersion", "uint16 = 1"},
          {"MinorVersion", "absent"}},
         {}, {}, {}},
        {"version 1.5a", [](TesselonEnclosure &e) { e.setFWVersion("1.5a"); },
         {{"VersionString", "string = 1.5a"}, {"MajorVersion", "absent"},
          {"MinorVersion", "absent"}},
         {}, {}, {}},
        {"version gone since", [](TesselonEnclosure &e) { e.setFWVersion(""); },
         {{"VersionString", "absent"},
          {"MajorVersion", "absent"},
          {"Caption", "string = Storage Enclosure Processor Firmware"}},
         {}, {}, {}},
        {"no model, no manufacturer",
         [](TesselonEnclosure &e) {
             // The classes treat the same gap differently: the firmware and the cage drop the
             // properties, while the enclosure keeps them and reports "N/A".
             e.setModel("");
             e.setManufacturer("");
         },
         {{"ElementName", "absent"}, {"TargetTypes", "absent"}, {"IdentityInfoType", "absent"},
          {"IdentityInfoValue", "absent"}, {"Manufacturer", "absent"}},
         {{"Model", "absent"}, {"Manufacturer", "absent"}},
         {},
         {{"Model", "string = N/A"}, {"Manufacturer", "string = N/A"}}},
        {"a serial number, duplex top",
         [](TesselonEnclosure &e) {
             // The serial number also becomes the Name of the cage, which reads "N/A" for e1. The
             // backplane speed is 5 here, against 0 in the whole instance of e1, where it is not
             // set.
             e.setSerialNumber("ZKE0042");
             e.setDuplexLocation(DUPLEX_TOP);
             e.setBackplaneSpeed(BACKPLANE_SAS2);
         },
         {},
         {{"SerialNumber", "string = ZKE0042"}, {"Name", "string = ZKE0042"},
          {"DuplexLocation", "uint16 = 1"}, {"BackplaneSpeed", "uint16 = 5"}},
         {{"ElementLocationTag", "string = Duplex Top"}},
         {{"SerialNumber", "string = ZKE0042"}}},
        {"duplex bottom", [](TesselonEnclosure &e) { e.setDuplexLocation(DUPLEX_BOTTOM); }, {},
         {{"DuplexLocation", "uint16 = 2"}},
         {{"ElementLocationTag", "string = Duplex Bottom"},
          {"ElementLocationTagDesc", "uint16 = 22"}},
         {}},
        {"duplex location out of range",
         [](TesselonEnclosure &e) {
             // The cage passes the number 7 on as it is. The location has no text for it and
             // leaves ElementLocationTag out, yet still gives ElementLocationTagDesc as 22.
             e.setDuplexLocation(static_cast<CageDuplexLocationTypeEnum>(7));
         },
         {}, {{"DuplexLocation", "uint16 = 7"}},
         {{"ElementLocationTag", "absent"}, {"ElementLocationTagDesc", "uint16 = 22"}}, {}},
    };
    Box box(provider, 1, &e1, a.get());
    for (auto const &c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh copy for each case keeps the changes from adding up; otherwise the missing model
        // of one case would carry over into the next.
        TesselonEnclosure now = e1;
        c.change(now);
        a->setLastAllEnclosures({now});
        CmpiCpp::CmpiInstance const firmware = box.firmware.getInstance();
        CmpiCpp::CmpiInstance const cage = box.cage.getInstance();
        CmpiCpp::CmpiInstance const cageLocation = box.cageLocation.getInstance();
        CmpiCpp::CmpiInstance const enclosure = box.enclosure.getInstance();
        // The property name is added to the message because one case checks several properties in
        // the same loop, and the trace alone names just the case.
        for (auto const &p : c.firmware)
            EXPECT_EQ(prop(firmware, p.first), p.second) << "firmware " << p.first;
        for (auto const &p : c.cage)
            EXPECT_EQ(prop(cage, p.first), p.second) << "cage " << p.first;
        for (auto const &p : c.cageLocation)
            EXPECT_EQ(prop(cageLocation, p.first), p.second) << "cage location " << p.first;
        for (auto const &p : c.enclosure)
            EXPECT_EQ(prop(enclosure, p.first), p.second) << "enclosure " << p.first;
    }
}

// An enclosure no longer in the last-seen list: every class fails with 100
// and its own text, logged as an error; back in the list, it is served
// again.
TEST_F(Enclosures, AnEnclosureThatLeftTheList)
{
    Box box(provider, 1, &e1, a.get());
    // The list is not empty but holds another box, so the lookup must compare enclosures and not
    // take whatever entry it finds.
    a->setLastAllEnclosures({enclosure(2, {"1E"})});
    std::string const enclosureText = "getInstance, findEnclosureInVector could not find enclosure";
    // The two location classes report a different text from the other four, and the test fixes it
    // word for word.
    std::string const locationText =
        "getInstance, findEnclosureInVector could not find drive based on serial #";
    // Pointers to the common base let one loop run over six unrelated types. They point into box,
    // which therefore has to outlive the table.
    struct Case {
        NRX::CmpiManagedInstance *object;
        std::string className, text;
    } const cases[] = {
        {&box.enclosure, "NRX_ZKStorageEnclosure", enclosureText},
        {&box.processor, "NRX_ZKStorageEnclosureProcessor", enclosureText},
        {&box.firmware, "NRX_ZKEnclosureFirmware", enclosureText},
        {&box.cage, "NRX_ZKDriveCage", enclosureText},
        {&box.cageLocation, "NRX_ZKDriveCageLocation", locationText},
        {&box.enclosureLocation, "NRX_ZKStorageEnclosureLocation", locationText},
    };
    for (Case const &c : cases) {
        SCOPED_TRACE(c.className);
        // Without this the log would still hold the messages of the earlier classes, and the
        // comparison with a single line below would fail from the second case on.
        lines.clear();
        class_test::expectGone(*c.object, c.text);
        // Comparing the whole vector also proves that the failure is logged once. For the cage the
        // line starts with ":NRX_ZKDriveCage getInstance, ".
        EXPECT_EQ(lines, std::vector<std::string>{":" + c.className + " " + c.text});
        // The path remains available after the enclosure is gone, since it does not depend on the
        // list.
        EXPECT_FALSE(c.object->getPath().str().empty());
    }
    // e1 returns in second place, so the lookup has to go past the first entry. The same cage
    // object that has just failed must succeed now, which shows that a failure is not remembered.
    a->setLastAllEnclosures({enclosure(2, {"1E"}), e1});
    EXPECT_EQ(prop(box.cage.getInstance(), "Tag"), "string = NRX_ZKDriveCage-1-1");
}

TEST_F(Enclosures, TheFirmwareLinkSaysCurrentAndInstalled)
{
    // Declared before the link, which receives pointers to two of its members, so that it is
    // destroyed after the link.
    Box box(provider, 1, &e1, a.get());
    NRX::NRX_ZKStorageEnclosureProcessorEnclosureFirmware link(provider, ns, &box.processor,
                                                               &box.firmware);
    CmpiCpp::CmpiInstance const instance = link.getInstance();
    // The direction matters: the processor depends on the firmware, and swapping the two ends
    // would reverse the association for clients.
    EXPECT_EQ(prop(instance, "Dependent"), "ref = " + box.processor.getPath().str());
    EXPECT_EQ(prop(instance, "Antecedent"), "ref = " + box.firmware.getPath().str());
    EXPECT_EQ(prop(instance, "ElementSoftwareStatus"), "uint16 = {2,6}");
    EXPECT_EQ(prop(instance, "UpgradeCondition"), "uint16 = 3");
}

// The statistics of a disk: every counter by its name, all ones left out.
class Statistics : public class_test::ClassTest {
protected:
    // Sets up a listed disk without a serial number, so its key has to be formed from its
    // position, box 2 and bay 5.
    Statistics()
    {
        d.setId(0);
        d.setSerialNumber("");
        d.setModel("ZK DISK 900");
        d.setBox(2);
        d.setEnclosureBoxNumber(2);
        d.setBay(5);
        d.setPaths(paths({"1I"}, 2));
        d.setLastAllPhysicalPaths(paths({"1I"}, 2));
        d.setHasMNPData(true);
        // 0, 10, ..., 220 in the record's order.
        std::uint64_t counters[23];
        // Every counter gets a different value, so two counters exchanged or shifted by one show
        // up in the expected text at once.
        for (std::uint64_t i = 0; i < 23; ++i)
            counters[i] = i * 10;
        // Stops the build when the record no longer has the size of 23 counters of 8 bytes, 184
        // bytes in all, since the copy below would then leave part of it unset or read past the
        // array. A mere change of order passes here and is caught by the comparison of the
        // instance.
        static_assert(sizeof(TesselonDiskStats) == sizeof counters);
        TesselonDiskStats stats;
        std::memcpy(&stats, counters, sizeof stats);
        // Has to come after the copy, which would overwrite the marker. The two marked counters
        // held 70 and 220, and those are the values missing from the expected instance.
        stats.HotPlugCount = TESSELON_STAT_NOT_REPORTED;
        stats.ServiceHours = TESSELON_STAT_NOT_REPORTED;
        d.setDiskStatistics(stats);
        // Comes last because the list receives a copy of d; a field set afterwards would not reach
        // it.
        a->setLastAllPhysicalDisks({d});
    }

    TesselonPhysicalDisk d;
};

TEST_F(Statistics, TheCountersOfADisk)
{
    NRX::NRX_ZKMediaAccessStatData statistics(provider, ns, 1, &d, a.get());
    // The InstanceID is made of controller index, box and bay, "1-2:5". The counters jump from 60
    // to 80 and end at 210, because an unreported counter is left out and not shown as zero.
    EXPECT_EQ(properties(statistics.getInstance()),
              "InstanceID string = NRX_ZKMediaAccessStatData-1-2:5\n"
              "SampleInterval dateTime = 00000000000000.000000:000\n"
              "ElementName string = Port: 1I Box: 2 Bay: 5\n"
              "AbortedCommands uint64 = 0\n"
              "BadTargetErrors uint64 = 10\n"
              "ECCRecoveredReadErrors uint64 = 20\n"
              "FormatErrors uint64 = 30\n"
              "HardReadErrors uint64 = 40\n"
              "HardWriteErrors uint64 = 50\n"
              "HardwareErrors uint64 = 60\n"
              "MediaFailures uint64 = 80\n"
              "NotReadyErrors uint64 = 90\n"
              "OtherTimeOuts uint64 = 100\n"
              "SCSIBusFaults uint64 = 110\n"
              "SectorsRead uint64 = 120\n"
              "SectorsWritten uint64 = 130\n"
              "SeekCount uint64 = 140\n"
              "SeekErrors uint64 = 150\n"
              "SpinUpErrors uint64 = 160\n"
              "DRQTimeOuts uint64 = 170\n"
              "RetryRecoveredReadErrors uint64 = 180\n"
              "RetryRecoveredWriteErrors uint64 = 190\n"
              "FailedReadRecovers uint64 = 200\n"
              "FailedWriteRecovers uint64 = 210\n");
    EXPECT_EQ(statistics.getEnclosureBoxNumber(), 2);
    EXPECT_EQ(statistics.getBay(), 5);
    EXPECT_TRUE(lines.empty());
}

TEST_F(Statistics, KeysOnTwoControllersAndTheLinkToTheDrive)
{
    // The copy keeps box 2 and bay 5 but is given a serial number, which switches the key to model
    // and serial number. The spaces are removed from both, inside as well as at the ends: "Vendor
    // X1" and " ZK 77 " become "VendorX1-ZK77", with no controller index or position in the key.
    TesselonPhysicalDisk named = d;
    named.setSerialNumber(" ZK 77 ");
    named.setModel("Vendor  X1");
    struct Case {
        TesselonPhysicalDisk *disk;
        int index;
        std::string id;
    } const cases[] = {
        {&d, 1, "NRX_ZKMediaAccessStatData-1-2:5"},
        {&d, 2, "NRX_ZKMediaAccessStatData-2-2:5"},
        {&named, 1, "NRX_ZKMediaAccessStatData-VendorX1-ZK77"},
    };
    std::string const host = "//" + NRX::NRXUtil::getHostName() + "/root/qvq:";
    for (Case const &c : cases) {
        SCOPED_TRACE(c.id);
        NRX::NRX_ZKMediaAccessStatData statistics(provider, ns, c.index, c.disk, a.get());
        EXPECT_EQ(statistics.getPath().str(),
                  host + "NRX_ZKMediaAccessStatData.InstanceID=\"" + c.id + "\"");
    }
    NRX::NRX_ZKDiskDrive drive(provider, ns, 1, &d, a.get());
    NRX::NRX_ZKMediaAccessStatData statistics(provider, ns, 1, &d, a.get());
    // Given the path of one end, the link answers with the path of the other, so both directions
    // are checked.
    NRX::NRX_ZKDiskDriveMediaAccessStatData link(provider, ns, &drive, &statistics);
    EXPECT_TRUE(link.getAssociatedPath(drive.getPath()) == statistics.getPath());
    EXPECT_TRUE(link.getAssociatedPath(statistics.getPath()) == drive.getPath());
    // The same disk under controller index 2 has a different path, so it is a stranger to the
    // link, which must answer with an empty path and not with the nearest match.
    NRX::NRX_ZKDiskDrive other(provider, ns, 2, &d, a.get());
    EXPECT_TRUE(link.getAssociatedPath(other.getPath()).empty());
}

TEST_F(Statistics, ADiskThatLeftTheList)
{
    NRX::NRX_ZKMediaAccessStatData statistics(provider, ns, 1, &d, a.get());
    // The statistics object is made while the disk is still listed, so the failure comes from the
    // lookup during getInstance and not from construction.
    a->setLastAllPhysicalDisks({});
    std::string const text =
        "getInstance,findPhysicalDiskInVector could not find drive based on serial # or location";
    class_test::expectGone(statistics, text);
    // Just this one message may be in the log, in the same form of colon, class name and text as
    // for the enclosures.
    EXPECT_EQ(lines, std::vector<std::string>{":NRX_ZKMediaAccessStatData " + text});
}

}  // namespace
