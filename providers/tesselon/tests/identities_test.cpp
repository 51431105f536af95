// The identity classes of a controller over a controller of the simulator:
// its firmware, driver, packages, product and locations, and the
// associations that tie them to the array system, the array controller and
// the port controller.
//
// The default fixture host: controller A; its last-seen data is set by
// each test.
#include "NRX_ZKArrayController.h"
#include "NRX_ZKArrayControllerLocation.h"
#include "NRX_ZKArrayControllerPhysicalPackage.h"
#include "NRX_ZKArrayControllerPhysicalPackageArrayController.h"
#include "NRX_ZKArrayControllerPhysicalPackageArrayControllerLocation.h"
#include "NRX_ZKArraySystem.h"
#include "NRX_ZKArraySystemFirmware.h"
#include "NRX_ZKArraySystemLocation.h"
#include "NRX_ZKElementSoftwareIdentityDriver.h"
#include "NRX_ZKFirmware.h"
#include "NRX_ZKFirmwareArraySystem.h"
#include "NRX_ZKInstalledSoftwareIdentityDriver.h"
#include "NRX_ZKPhysicalPackage.h"
#include "NRX_ZKPhysicalPackageArrayControllerPhysicalPackage.h"
#include "NRX_ZKPhysicalPackageArraySystem.h"
#include "NRX_ZKPhysicalPackageArraySystemLocation.h"
#include "NRX_ZKPhysicalPackagePortController.h"
#include "NRX_ZKPortController.h"
#include "NRX_ZKProduct.h"
#include "NRX_ZKProductPhysicalPackage.h"
#include "NRX_ZKSoftwareIdentityDriver.h"
#include "class_test_support.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

std::string const ns = "root/qvq";

// Byte 0 holds the type in its low four bits and byte 2 the slot or port number: here type 5, slot
// 3.
physloc_t const slot3 = {{0x05, 0, 3, 0, 0, 0, 0, 0}};
physloc_t const embedded = {{0x08, 0, 0, 0, 0, 0, 0, 0}};
// Type 0 as in the null record, but with byte 0 not zero and port 7 in byte 2. The location
// classes have to keep the two apart.
physloc_t const externalPort7 = {{0x10, 0, 7, 0, 0, 0, 0, 0}};
physloc_t const nullRecord = {{0, 0, 0, 0, 0, 0, 0, 0}};

// Holds a working copy of the controller data. Changing it has no effect on the controller until
// it is stored there with setLastZKData, so a test edits the copy, calls show() and then reads the
// objects.
class Identities : public class_test::ClassTest {
protected:
    Identities()
    {
        data.setPhysloc(slot3);
        data.setControllerSerialNumber("ZKS0042");
        data.setManufacturer("Orvana");
        data.setModel("Tessa 810i");
        data.setFWVersion("1.98");
        // Stored once here, so tests that are content with these values need not call show().
        a->setLastZKData(data);
    }
    // Needed after each change to the working copy; without it the controller would still answer
    // with the values stored before.
    void show() { a->setLastZKData(data); }

    // Property names in the order the instance gives them. Comparing the whole list also catches a
    // property that should have been left out, which looking up single names would miss.
    static std::vector<std::string> names(CmpiCpp::CmpiInstance const &i)
    {
        std::vector<std::string> out;
        for (unsigned int n = 0; n < i.getPropertyCount(); ++n)
            out.push_back(i.getPropertyAt(n).first.str());
        return out;
    }
};

TEST_F(Identities, Firmware)
{
    std::vector<std::string> const head = {
        "InstanceID", "Caption", "Name", "Description", "IsEntity", "Manufacturer",
        "Classifications", "ClassificationDescriptions", "OperationalStatus",
        "StatusDescriptions", "HealthState", "VersionString"};
    // These four come and go together: an empty model drops the whole group, ElementName included.
    std::vector<std::string> const modelGroup = {"ElementName", "TargetTypes", "IdentityInfoType",
                                                 "IdentityInfoValue"};
    // Leading text such as "v." is skipped, and "2.10" gives minor 10, not 1. A letter right after
    // a number spoils the whole version: "1.9a" yields not even the major number. A single number,
    // as in "5", gives a major number and no minor. The full string is published in VersionString
    // in each case.
    struct Case {
        char const *version, *model;
        std::vector<std::string> numbers;  // what follows VersionString
        char const *major, *minor;
    } const cases[] = {
        {"1.98", "Tessa 810i", {"MajorVersion", "MinorVersion"}, "1", "98"},
        {"1.9a", "Tessa 810i", {}, nullptr, nullptr},
        {"5", "Tessa 810i", {"MajorVersion"}, "5", nullptr},
        {"v.2.10", "", {"MajorVersion", "MinorVersion"}, "2", "10"},
    };
    for (Case const &c : cases) {
        SCOPED_TRACE(c.version);
        data.setFWVersion(c.version);
        data.setModel(c.model);
        show();
        // Index 2 rather than 1, so that the number at the end of the InstanceID is seen to come
        // from the index passed in.
        NRX::NRX_ZKFirmware firmware(provider, ns, 2, a.get());
        EXPECT_EQ(firmware.getPath().getKey("InstanceID").str(), "QVQ:NRX_ZKFirmware-2");
        CmpiCpp::CmpiInstance const i = firmware.getInstance();
        // The order is fixed: the common properties, then the version numbers that could be read,
        // then the model group.
        std::vector<std::string> expected = head;
        expected.insert(expected.end(), c.numbers.begin(), c.numbers.end());
        if (*c.model)
            expected.insert(expected.end(), modelGroup.begin(), modelGroup.end());
        EXPECT_EQ(names(i), expected);
        EXPECT_EQ(text(i, "InstanceID"), "QVQ:NRX_ZKFirmware-2");
        for (char const *same : {"Caption", "Name", "Description"})
            EXPECT_EQ(text(i, same), "Array Controller Firmware");
        EXPECT_TRUE(i.getProperty("IsEntity").getBoolean());
        EXPECT_EQ(text(i, "Manufacturer"), "Orvana");
        EXPECT_EQ(text(i, "Classifications"), "{10}");
        EXPECT_EQ(text(i, "ClassificationDescriptions"), "{Array Controller Firmware}");
        EXPECT_EQ(text(i, "OperationalStatus"), "{2}");
        EXPECT_EQ(text(i, "StatusDescriptions"), "{Array Firmware Status: OK}");
        EXPECT_EQ(text(i, "HealthState"), "5");
        EXPECT_EQ(text(i, "VersionString"), c.version);
        // A null pointer stands for a property that must be absent. It has to be tested before
        // use, as comparing a string with a null char pointer is undefined.
        if (c.major) {
            EXPECT_EQ(text(i, "MajorVersion"), c.major);
            // The text form looks the same for any integer width, so the type is checked
            // separately.
            EXPECT_EQ(i.getProperty("MajorVersion").getType(), CMPI_uint16);
        }
        if (c.minor) {
            EXPECT_EQ(text(i, "MinorVersion"), c.minor);
        }
        // Tests the first character: the model is an empty string here, not a null pointer.
        if (*c.model) {
            EXPECT_EQ(text(i, "ElementName"), "Tessa 810i");
            EXPECT_EQ(text(i, "TargetTypes"), "{Tessa 810i}");
            EXPECT_EQ(text(i, "IdentityInfoType"), "{CIM:SoftwareFamily,QVQ:SoftwareCategory}");
            EXPECT_EQ(text(i, "IdentityInfoValue"), "{QVQ:Tessa 810i,Storage Controller}");
        }
    }
}

TEST_F(Identities, Driver)
{
    std::vector<std::string> const head = {
        "Caption", "ElementName", "Manufacturer", "Status", "Description", "HealthState",
        "OperationalStatus", "StatusDescriptions", "ClassificationDescriptions",
        "Classifications", "Name"};
    // These follow the version group whatever its length, so the list has to be put together from
    // three parts.
    std::vector<std::string> const tail = {"InstanceID", "IdentityInfoType", "IdentityInfoValue"};
    struct Case {
        char const *version;
        std::vector<std::string> versionGroup;
        std::vector<char const *> numbers;
    } const cases[] = {
        {"abc 6.0.0.124-x",
         {"VersionString", "MajorVersion", "MinorVersion", "RevisionNumber"},
         {"6", "0", "0"}},
        {"1.2", {"VersionString", "MajorVersion", "MinorVersion"}, {"1", "2"}},
        {"1.2.3a-7", {"VersionString"}, {}},
        {"driver", {"VersionString"}, {}},
        {"", {}, {}},
    };
    // Counts up with each case, so the InstanceID differs every time: the five cases use 1 to 5
    // and the blank driver after the loop gets 6.
    int index = 1;
    for (Case const &c : cases) {
        SCOPED_TRACE(c.version);
        TesselonControllerData d = data;
        // Only the first case has a driver name. The others show that Name is still published, as
        // an empty string, when there is none.
        d.setDriverName(index == 1 ? "qvzk" : "");
        d.setDriverVersion(c.version);
        // Takes the data itself, not the controller as the other classes do, and must keep its own
        // copy of it.
        NRX::NRX_ZKSoftwareIdentityDriver driver(provider, ns, index, d);
        // What the driver was when the object was made.
        d.setDriverVersion("9.9.9");
        d.setDriverName("other");
        d.setManufacturer("Other");
        // The controller's stored data changes as well. The instance read below must show neither
        // this version nor the changes to d, so the driver is proven to depend on its copy alone.
        data.setDriverVersion("9.9.9");
        show();
        CmpiCpp::CmpiInstance const i = driver.getInstance();
        std::vector<std::string> expected = head;
        expected.insert(expected.end(), c.versionGroup.begin(), c.versionGroup.end());
        expected.insert(expected.end(), tail.begin(), tail.end());
        EXPECT_EQ(names(i), expected);
        // The index follows a colon here, while the firmware's InstanceID puts a dash before it.
        std::string const key = "QVQ:NRX_ZKSoftwareIdentityDriver:" + std::to_string(index);
        EXPECT_EQ(driver.getPath().getKey("InstanceID").str(), key);
        EXPECT_EQ(text(i, "InstanceID"), key);
        // Make and model are joined without a blank, "Orvana" and "Tessa 810i" giving "OrvanaTessa
        // 810i". Caption, ElementName and the classification text share this string.
        EXPECT_EQ(text(i, "Caption"), "Tesselon Controller Driver OrvanaTessa 810i");
        EXPECT_EQ(text(i, "ElementName"), "Tesselon Controller Driver OrvanaTessa 810i");
        EXPECT_EQ(text(i, "ClassificationDescriptions"),
                  "{Tesselon Controller Driver OrvanaTessa 810i}");
        // A fixed text: the manufacturer in the data goes into the caption but not into this
        // property.
        EXPECT_EQ(text(i, "Manufacturer"), "Corvane Mirelle Enterprise Company");
        EXPECT_EQ(text(i, "Status"), "OK");
        EXPECT_EQ(text(i, "Description"), "ZK Software is installed properly");
        EXPECT_EQ(text(i, "HealthState"), "5");
        EXPECT_EQ(text(i, "OperationalStatus"), "{2}");
        EXPECT_EQ(text(i, "StatusDescriptions"), "{ZK Software is installed properly}");
        EXPECT_EQ(text(i, "Classifications"), "{2}");
        EXPECT_EQ(text(i, "Name"), index == 1 ? "qvzk" : "");
        // With an empty version the property does not exist, which the list of names has already
        // checked.
        if (*c.version) {
            EXPECT_EQ(text(i, "VersionString"), c.version);
        }
        char const *numbered[] = {"MajorVersion", "MinorVersion", "RevisionNumber"};
        // Runs over the numbers expected, not over the three names, so a version with two numbers
        // does not ask for a RevisionNumber.
        for (size_t n = 0; n < c.numbers.size(); ++n)
            EXPECT_EQ(text(i, numbered[n]), c.numbers[n]);
        EXPECT_EQ(text(i, "IdentityInfoType"), "{CIM:SoftwareFamily,QVQ:SoftwareCategory}");
        EXPECT_EQ(text(i, "IdentityInfoValue"),
                  "{QVQ:Tesselon Controller Driver.,OrvanaTessa 810i}");
        ++index;
    }

    // Nothing between the fixed words and the make and model.
    TesselonControllerData d = data;
    d.setManufacturer("");
    d.setModel("");
    NRX::NRX_ZKSoftwareIdentityDriver blank(provider, ns, index, d);
    CmpiCpp::CmpiInstance const i = blank.getInstance();
    // The blank that ends the fixed words stays even when nothing follows it.
    EXPECT_EQ(text(i, "Caption"), "Tesselon Controller Driver ");
    EXPECT_EQ(text(i, "ElementName"), "Tesselon Controller Driver ");
    // The second element is read on its own to show that it is present and empty, not left out of
    // the array.
    EXPECT_EQ(i.getProperty("IdentityInfoValue").getArray().getElementAt(1).str(), "");
}

TEST_F(Identities, PackagesAndProduct)
{
    // Tag is the squeezed serial number, or the location name if squeezing leaves nothing.
    // SerialNumber has three outcomes: the squeezed serial, an empty string for blanks only, and
    // no property at all for the NoSerialNum text, which still serves as Tag and Name. Null and ""
    // therefore mean different things in this table.
    struct Case {
        char const *what;
        physloc_t location;
        char const *serial;
        char const *tag;
        char const *serialNumber;  // null: no SerialNumber
        char const *caption;
    } const cases[] = {
        {"a serial with blanks", slot3, " ZKS 0042 ", "ZKS0042", "ZKS0042", "Tesselon in Slot 3"},
        {"the data library's stand-in", externalPort7, "NoSerialNum0000050300",
         "NoSerialNum0000050300", nullptr, "Tesselon Port 7"},
        {"blanks only", slot3, "   ", "PCISLOT-3", "", "Tesselon in Slot 3"},
        {"embedded", embedded, "ZKS1", "ZKS1", "ZKS1", "Tesselon Embedded"},
    };
    for (Case const &c : cases) {
        SCOPED_TRACE(c.what);
        data.setPhysloc(c.location);
        data.setControllerSerialNumber(c.serial);
        show();
        NRX::NRX_ZKPhysicalPackage system(provider, ns, 1, a.get());
        NRX::NRX_ZKArrayControllerPhysicalPackage controller(provider, ns, 1, a.get());
        EXPECT_EQ(system.getControllerIndex(), 1);
        std::vector<std::string> serial;
        // Tests the pointer, not the text: the blanks-only case has an empty serialNumber and
        // still expects the property.
        if (c.serialNumber)
            serial.push_back("SerialNumber");
        serial.push_back("Name");
        std::vector<std::string> const rest = {"Manufacturer", "Model", "PartNumber", "Version",
                                               "Description", "RemovalConditions"};
        // The two package classes publish the same properties but differ in where ElementName
        // stands: before the serial number and Name in the first, after them in the second.
        std::vector<std::string> before = {"CreationClassName", "Tag", "ElementName"};
        before.insert(before.end(), serial.begin(), serial.end());
        before.insert(before.end(), rest.begin(), rest.end());
        std::vector<std::string> after = {"CreationClassName", "Tag"};
        after.insert(after.end(), serial.begin(), serial.end());
        after.push_back("ElementName");
        after.insert(after.end(), rest.begin(), rest.end());

        // Refers to the two lists above instead of copying them, which is fine as they live until
        // the end of the loop body. The common base pointer lets one block check both classes.
        struct Package {
            NRX::ZKControllerObject *object;
            char const *className;
            std::vector<std::string> const &properties;
        } const packages[] = {
            {&system, "NRX_ZKPhysicalPackage", before},
            {&controller, "NRX_ZKArrayControllerPhysicalPackage", after},
        };
        for (Package const &p : packages) {
            SCOPED_TRACE(p.className);
            CmpiCpp::CmpiObjectPath const path = p.object->getPath();
            EXPECT_EQ(path.getKey("CreationClassName").str(), p.className);
            EXPECT_EQ(path.getKey("Tag").str(), c.tag);
            CmpiCpp::CmpiInstance const i = p.object->getInstance();
            EXPECT_EQ(names(i), p.properties);
            EXPECT_EQ(text(i, "CreationClassName"), p.className);
            EXPECT_EQ(text(i, "Tag"), c.tag);
            EXPECT_EQ(text(i, "ElementName"), c.caption);
            if (c.serialNumber) {
                EXPECT_EQ(text(i, "SerialNumber"), c.serialNumber);
            }
            // Without a SerialNumber, Name carries the serial as it was set. That row's text has
            // no blanks, so squeezing would not change it.
            EXPECT_EQ(text(i, "Name"), c.serialNumber ? c.serialNumber : c.serial);
            EXPECT_EQ(text(i, "Manufacturer"), "Orvana");
            EXPECT_EQ(text(i, "Model"), "Tessa 810i");
            EXPECT_EQ(text(i, "PartNumber"), "N/A");
            EXPECT_EQ(text(i, "Version"), "N/A");
            EXPECT_EQ(text(i, "Description"), "Host Based RAID Controller");
            EXPECT_EQ(text(i, "RemovalConditions"), "2");
            EXPECT_EQ(i.getProperty("RemovalConditions").getType(), CMPI_uint16);
        }

        // Equal models and versions: the index tells the products apart.
        for (int index : {1, 2}) {
            // The index is all that differs between the two products, so IdentifyingNumber is the
            // only key that can separate them: NRX_ZKProduct-1 and NRX_ZKProduct-2.
            NRX::NRX_ZKProduct product(provider, ns, index, a.get());
            std::string const number = "NRX_ZKProduct-" + std::to_string(index);
            CmpiCpp::CmpiObjectPath const path = product.getPath();
            EXPECT_EQ(path.getKeyCount(), 4u);
            EXPECT_EQ(path.getKey("IdentifyingNumber").str(), number);
            // A fixed text, unlike the packages' Manufacturer, which comes from the controller
            // data.
            EXPECT_EQ(path.getKey("Vendor").str(), "QVE");
            CmpiCpp::CmpiInstance const i = product.getInstance();
            EXPECT_EQ(names(i), (std::vector<std::string>{"ElementName", "IdentifyingNumber",
                                                          "Name", "Vendor", "Version"}));
            EXPECT_EQ(text(i, "ElementName"), c.caption);
            EXPECT_EQ(text(i, "IdentifyingNumber"), number);
            EXPECT_EQ(text(i, "Name"), "Tessa 810i");
            EXPECT_EQ(text(i, "Vendor"), "QVE");
            // The product's version is the controller's firmware version, as set in the fixture.
            EXPECT_EQ(text(i, "Version"), "1.98");
        }
    }
}

TEST_F(Identities, Locations)
{
    // The two location classes share Name, caption and tag but differ in the rest. The system's
    // position is the slot number, or the index when there is no slot; the controller's is all
    // eight location bytes in hexadecimal. For port 7 the system reports 0 in LocationInformation
    // and the controller 7. The null record changes the system's ElementLocationTagDesc from 23 to
    // 3.
    struct Case {
        char const *what;
        physloc_t location;
        char const *name, *position, *caption, *tag, *tagDesc, *infoDesc, *information;
        char const *controllerPosition, *controllerCaption, *controllerInfo, *controllerDesc;
    } const cases[] = {
        {"PCI slot 3", slot3, "PCISLOT-3", "3", "Tesselon in Slot 3", "Slot 3", "23", "{3,4}",
         "{3,Slot 3}", "05:00:03:00:00:00:00:00", "Tesselon in Slot 3", "{3,Slot 3}", "{2,4}"},
        {"embedded", embedded, "EMBEDDED-2", "2", "Tesselon Embedded", "Embedded", "23", "{3,4}",
         "{0,Embedded}", "08:00:00:00:00:00:00:00", "Tesselon Embedded", "{0,Embedded}",
         "{2,4}"},
        {"type 0 with a port", externalPort7, "EMBEDDED-2", "2", "Tesselon External Port 7",
         "Port 7", "23", "{3,4}", "{0,Port 7}", "10:00:07:00:00:00:00:00",
         "Tesselon External Port 7", "{7,Port 7}", "{2,4}"},
        {"the null record", nullRecord, "EXTERNAL-2", "2", "Tesselon External Location Unknown",
         "Location Unknown", "3", "{3,4}", "{0,Location Unknown}", "00:00:00:00:00:00:00:00",
         "Tesselon External Location Unknown", "{0,Location Unknown}", "{2,4}"},
    };
    for (Case const &c : cases) {
        SCOPED_TRACE(c.what);
        data.setPhysloc(c.location);
        show();
        // Index 2 differs from slot 3 and port 7, so each expected value shows its source:
        // position 3 comes from the slot, while position 2 in the other rows comes from the index.
        NRX::NRX_ZKArraySystemLocation system(provider, ns, 2, a.get());
        CmpiCpp::CmpiObjectPath path = system.getPath();
        EXPECT_EQ(path.getKey("Name").str(), c.name);
        EXPECT_EQ(path.getKey("PhysicalPosition").str(), c.position);
        CmpiCpp::CmpiInstance i = system.getInstance();
        // The last two properties stand in the opposite order in the controller's location below.
        EXPECT_EQ(names(i), (std::vector<std::string>{
                                "Name", "PhysicalPosition", "Caption", "Description",
                                "ElementName", "ElementLocationTag", "ElementLocationTagDesc",
                                "LocationInfoDesc", "LocationInformation"}));
        EXPECT_EQ(text(i, "Name"), c.name);
        EXPECT_EQ(text(i, "PhysicalPosition"), c.position);
        for (char const *same : {"Caption", "Description", "ElementName"})
            EXPECT_EQ(text(i, same), c.caption);
        EXPECT_EQ(text(i, "ElementLocationTag"), c.tag);
        EXPECT_EQ(text(i, "ElementLocationTagDesc"), c.tagDesc);
        EXPECT_EQ(text(i, "LocationInfoDesc"), c.infoDesc);
        // The type is asked of the array, since the text form {3,4} would be the same for other
        // integer widths.
        EXPECT_EQ(i.getProperty("LocationInfoDesc").getArray().getType(), CMPI_uint16);
        EXPECT_EQ(text(i, "LocationInformation"), c.information);

        NRX::NRX_ZKArrayControllerLocation controller(provider, ns, 2, a.get());
        path = controller.getPath();
        EXPECT_EQ(path.getKey("Name").str(), c.name);
        EXPECT_EQ(path.getKey("PhysicalPosition").str(), c.controllerPosition);
        i = controller.getInstance();
        EXPECT_EQ(names(i), (std::vector<std::string>{
                                "Name", "PhysicalPosition", "Caption", "Description",
                                "ElementName", "ElementLocationTag", "ElementLocationTagDesc",
                                "LocationInformation", "LocationInfoDesc"}));
        EXPECT_EQ(text(i, "Name"), c.name);
        EXPECT_EQ(text(i, "PhysicalPosition"), c.controllerPosition);
        for (char const *same : {"Caption", "Description", "ElementName"})
            EXPECT_EQ(text(i, same), c.controllerCaption);
        EXPECT_EQ(text(i, "ElementLocationTag"), c.tag);
        // Stays 23 for the null record as well, where the system's location has 3.
        EXPECT_EQ(text(i, "ElementLocationTagDesc"), "23");
        EXPECT_EQ(text(i, "LocationInformation"), c.controllerInfo);
        EXPECT_EQ(text(i, "LocationInfoDesc"), c.controllerDesc);
    }
    // None of the locations, the null record included, may write a log line.
    EXPECT_EQ(lines, std::vector<std::string>{});
}

// The location service's lists differ in length: both locations refuse
// their instance with their own texts, while their paths and the other
// classes of the controller still answer.
TEST_F(Identities, LocationListsOfDifferentLengths)
{
    // Names slot 3 because that is the location the fixture stores. It is written before the
    // objects are made, so it holds for everything they ask of the location service.
    host_.write("/fixture/physloc/physloc.conf",
                "mismatch record slot 3\nmismatch text slot 3\n");
    NRX::NRX_ZKArraySystemLocation system(provider, ns, 1, a.get());
    NRX::NRX_ZKArrayControllerLocation controller(provider, ns, 1, a.get());
    // The thrown texts differ in one word, "indexed" against "index", and clients see them, so
    // each class is held to its own wording.
    struct Case {
        NRX::ZKControllerObject *object;
        char const *thrown;
    } const cases[] = {
        {&system, "lengths do not match for indexed arrays LocationInfo and LocationInfoDesc."},
        {&controller, "lengths do not match for index arrays LocationInfo and LocationInfoDesc."},
    };
    for (Case const &c : cases) {
        SCOPED_TRACE(c.thrown);
        try {
            c.object->getInstance();
            // Reached only if getInstance() returned; without it a missing exception would let the
            // test pass.
            ADD_FAILURE() << "no failure";
        } catch (CmpiCpp::CmpiStatus const &s) {
            EXPECT_EQ(static_cast<int>(s.getRC()), 100);
            EXPECT_EQ(s.getMessage(), c.thrown);
        }
        // Asked after the failure on the same object: the name needs only the location record, not
        // the lists that did not match.
        EXPECT_EQ(c.object->getPath().getKey("Name").str(), "PCISLOT-3");
    }
    // The logged texts are not the thrown ones: the first writes "locationInfo" with a small l,
    // the second says "indexed" where its exception says "index". The lines come in the order of
    // the calls, one for each refused instance, and getPath() adds none.
    EXPECT_EQ(lines,
              (std::vector<std::string>{
                  ":NRX_ZKArraySystemLocation lengths do not match for indexed arrays "
                  "locationInfo and LocationInfoDesc.",
                  ":NRX_ZKArrayControllerLocation lengths do not match for indexed arrays "
                  "LocationInfo and LocationInfoDesc."}));
    // The package puts the same location into its caption, yet is not affected by the mismatch.
    NRX::NRX_ZKPhysicalPackage package(provider, ns, 1, a.get());
    EXPECT_EQ(text(package.getInstance(), "ElementName"), "Tesselon in Slot 3");
}

// Every association of the identities: its keys in order, each end found
// from the other, an empty path for a path of neither end, and the extra
// properties of the two element-to-identity links.
TEST_F(Identities, Associations)
{
    // A separate copy, so the driver version goes to the driver object alone and the controller's
    // stored data stays as the fixture left it.
    TesselonControllerData d = data;
    d.setDriverVersion("6.0.0");
    // All ends belong to one controller and share index 1. The links are given pointers to them,
    // so they are declared before the table and outlive it.
    NRX::NRX_ZKArraySystem arraySystem(provider, ns, 1, a.get());
    NRX::NRX_ZKFirmware firmware(provider, ns, 1, a.get());
    int one = 1;
    NRX::NRX_ZKSoftwareIdentityDriver driver(provider, ns, one, d);
    NRX::NRX_ZKPhysicalPackage package(provider, ns, 1, a.get());
    NRX::NRX_ZKArrayControllerPhysicalPackage controllerPackage(provider, ns, 1, a.get());
    NRX::NRX_ZKProduct product(provider, ns, 1, a.get());
    NRX::NRX_ZKArraySystemLocation systemLocation(provider, ns, 1, a.get());
    NRX::NRX_ZKArrayControllerLocation controllerLocation(provider, ns, 1, a.get());
    NRX::NRX_ZKPortController portController(provider, ns, 1, a.get());
    NRX::NRX_ZKArrayController arrayController(provider, ns, 1, a.get());

    // The roles are listed in the order in which the instance publishes them, which need not be
    // the order of the constructor's arguments. The unique_ptr makes a case impossible to copy, so
    // the loop below has to take it by reference.
    struct Case {
        std::unique_ptr<NRX::CmpiManagedInstanceAssociation> link;
        char const *firstRole;
        NRX::CmpiManagedInstance *first;
        char const *secondRole;
        NRX::CmpiManagedInstance *second;
        bool softwareStatus;
    };
    // The firmware and the driver are each tied to the array system twice, once as
    // InstalledSoftware of a System and once as Antecedent of a Dependent. Only the second kind
    // carries a software status. Its constructor takes the software first, although the array
    // system is the first role.
    Case cases[] = {
        {std::make_unique<NRX::NRX_ZKArraySystemFirmware>(provider, ns, &arraySystem, &firmware),
         "System", &arraySystem, "InstalledSoftware", &firmware, false},
        {std::make_unique<NRX::NRX_ZKFirmwareArraySystem>(provider, ns, &firmware, &arraySystem),
         "Dependent", &arraySystem, "Antecedent", &firmware, true},
        {std::make_unique<NRX::NRX_ZKInstalledSoftwareIdentityDriver>(provider, ns, &arraySystem,
                                                                      &driver),
         "System", &arraySystem, "InstalledSoftware", &driver, false},
        {std::make_unique<NRX::NRX_ZKElementSoftwareIdentityDriver>(provider, ns, &driver,
                                                                    &arraySystem),
         "Dependent", &arraySystem, "Antecedent", &driver, true},
        {std::make_unique<NRX::NRX_ZKPhysicalPackageArraySystem>(provider, ns, &package,
                                                                 &arraySystem),
         "Dependent", &arraySystem, "Antecedent", &package, false},
        {std::make_unique<NRX::NRX_ZKProductPhysicalPackage>(provider, ns, &product, &package),
         "GroupComponent", &product, "PartComponent", &package, false},
        {std::make_unique<NRX::NRX_ZKPhysicalPackagePortController>(provider, ns, &package,
                                                                    &portController),
         "Dependent", &portController, "Antecedent", &package, false},
        {std::make_unique<NRX::NRX_ZKArrayControllerPhysicalPackageArrayController>(
             provider, ns, &controllerPackage, &arrayController),
         "Dependent", &arrayController, "Antecedent", &controllerPackage, false},
        {std::make_unique<NRX::NRX_ZKPhysicalPackageArrayControllerPhysicalPackage>(
             provider, ns, &package, &controllerPackage),
         "PartComponent", &controllerPackage, "GroupComponent", &package, false},
        {std::make_unique<NRX::NRX_ZKPhysicalPackageArraySystemLocation>(provider, ns, &package,
                                                                         &systemLocation),
         "PhysicalLocation", &systemLocation, "Element", &package, false},
        {std::make_unique<NRX::NRX_ZKArrayControllerPhysicalPackageArrayControllerLocation>(
             provider, ns, &controllerPackage, &controllerLocation),
         "PhysicalLocation", &controllerLocation, "Element", &controllerPackage, false},
    };
    for (Case const &c : cases) {
        SCOPED_TRACE(c.link->getClassName().str());
        // Checks both directions: each end must lead to the other under its role.
        class_test::expectTwoEnds(*c.link, c.firstRole, *c.first, c.secondRole, *c.second);
        // A path of neither end: one of the two locations is an end of
        // one link at most.
        NRX::CmpiManagedInstance *other =
            c.first == &controllerLocation ? static_cast<NRX::CmpiManagedInstance *>(&systemLocation)
                                           : &controllerLocation;
        // A path that belongs to neither end is not an error: the answer is an empty path.
        EXPECT_TRUE(c.link->getAssociatedPath(other->getPath()).empty());
        CmpiCpp::CmpiInstance const i = c.link->getInstance();
        std::vector<std::string> expected = {c.firstRole, c.secondRole};
        if (c.softwareStatus) {
            // True for just two rows, the firmware and the driver as Antecedent of the array
            // system. In the other rows the list of names proves that both properties are absent.
            expected.push_back("ElementSoftwareStatus");
            expected.push_back("UpgradeCondition");
            EXPECT_EQ(text(i, "ElementSoftwareStatus"), "{2,6}");
            EXPECT_EQ(text(i, "UpgradeCondition"), "3");
        }
        EXPECT_EQ(names(i), expected);
    }
}

}  // namespace
