// The storage provider's naming, path and matching helpers: how controller
// names, locations, disk ids and PCI device ids are spelled, the keys (in
// order) of the paths other classes and alerts point to, and when a drive
// or an enclosure of the data library counts as the one looked for.
#include "NRXUtil.h"
#include "TesselonHelpers.h"
#include "cimhost.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using NRX::NRXUtil;

// Location records as the physical-location library fills them: type in
// the low four bits of byte 0, the slot number in byte 2.
physloc_t slotLocation(std::uint8_t slot) { return {{0x05, 0, slot, 0, 0, 0, 0, 0}}; }
// The low four bits of 0x10 are 0, so the type reads as 0 although the byte itself is not zero.
// That parts this record from the null one: the naming table expects EMBEDDED-3 here but
// EXTERNAL-2 for BMC_physloc_NULL, and the 2 in byte 2 comes back as External Port 2.
physloc_t const typeZeroLocation = {{0x10, 0, 2, 0, 0, 0, 0, 0}};  // external, not the null record
// Type 8 with nothing in byte 2, so a name built from it has to take its number from the
// controller index: index 4 gives EMBEDDED-4.
physloc_t const embeddedLocation = {{0x08, 0, 0, 0, 0, 0, 0, 0}};

// Sets the location and the serial number and leaves the rest at its defaults, so a case built on
// it can depend on these two alone.
TesselonControllerData controllerAt(physloc_t location, std::string const &serial)
{
    TesselonControllerData data;
    data.setPhysloc(location);
    data.setControllerSerialNumber(serial);
    return data;
}

// Box and bay are both int, so swapping them compiles; the order is box first, as in the id
// "3-2:5" for box 2, bay 5. The default model matters only where a serial number is present, since
// the location form of the id leaves the model out.
TesselonPhysicalDisk disk(std::string const &serial, int box, int bay,
                          std::string const &model = "ZK S600 SAS")
{
    TesselonPhysicalDisk d;
    d.setSerialNumber(serial);
    d.setEnclosureBoxNumber(box);
    d.setBay(bay);
    d.setModel(model);
    return d;
}

// "Key=value" of each key of the path, in the order they were added.
std::vector<std::string> keys(CmpiCpp::CmpiObjectPath const &path)
{
    // Read by position, not by name: the callers compare the whole list, so a key that is missing,
    // added or moved fails the test.
    std::vector<std::string> out;
    for (unsigned int i = 0; i < path.getKeyCount(); ++i) {
        auto key = path.getKeyAt(i);
        out.push_back(key.first.str() + "=" + key.second.getString());
    }
    return out;
}

// For tests that build object paths, which go through the broker held by NRXUtil. That broker is
// global state, so it is set for one test and reset after it.
class TesselonPaths : public ::testing::Test {
protected:
    // Members are initialized before this body runs, so the server exists when its broker is
    // handed over, but the host name has already been read by then.
    TesselonPaths() { NRXUtil::setBroker(CmpiCpp::CmpiBroker(server.broker())); }
    // The body runs before the members are destroyed, so the global broker is replaced while the
    // server is still alive.
    ~TesselonPaths() override { NRXUtil::setBroker(CmpiCpp::CmpiBroker()); }

    cimhost::Server server;
    std::string const host = NRXUtil::getHostName();
};

TEST(TesselonNaming, SqueezeRemovesEveryKindOfWhitespace)
{
    struct Case {
        char const *text, *want;
    } const cases[] = {
        {"  ZK S600\tSAS\n", "ZKS600SAS"},
        {"a\vb\fc\rd", "abcd"},
        {"", ""},
        {" \t\r\n\v\f ", ""},
        {"ZKB1A-0007", "ZKB1A-0007"},
    };
    // The quotes around the text make leading and trailing blanks visible in a failure message.
    for (auto const &c : cases)
        EXPECT_EQ(NRX::squeezeWhitespace(c.text), c.want) << '"' << c.text << '"';
}

TEST(TesselonNaming, LocationNamesSystemNamesAndCaptions)
{
    // A system name is the squeezed serial number or, if nothing is left of it, the location name.
    // Slot 7 with index 2 and a serial of three blanks gives PCISLOT-7 for both, so the slot wins
    // over the index.
    struct Case {
        char const *what;
        physloc_t location;
        char const *serial;
        int index;
        char const *locationName, *systemName, *caption;
    } const cases[] = {
        // The serial number names the system whatever the location.
        {"serial", slotLocation(3), "ZKS1A0B00117", 1, "PCISLOT-3", "ZKS1A0B00117",
         "Tesselon in Slot 3"},
        // The data library drops the blanks of a serial; only blanks is none.
        {"blank serial", slotLocation(7), "   ", 2, "PCISLOT-7", "PCISLOT-7", "Tesselon in Slot 7"},
        // For a slot the unique id ends in the slot, otherwise in the index.
        {"null record", BMC_physloc_NULL, "", 2, "EXTERNAL-2", "EXTERNAL-2",
         "Tesselon External Location Unknown"},
        {"type 0, not null", typeZeroLocation, "", 3, "EMBEDDED-3", "EMBEDDED-3",
         "Tesselon External Port 2"},
        {"embedded", embeddedLocation, "", 4, "EMBEDDED-4", "EMBEDDED-4", "Tesselon Embedded"},
    };
    for (auto const &c : cases) {
        TesselonControllerData data = controllerAt(c.location, c.serial);
        EXPECT_EQ(NRX::makeLocationName(data, c.index), c.locationName) << c.what;
        EXPECT_EQ(NRX::makeSystemName(data, c.index), c.systemName) << c.what;
        // The caption takes no index: the null record is named EXTERNAL-2, yet its caption says
        // only that the location is unknown.
        EXPECT_EQ(NRX::makeControllerLocationCaption(data), c.caption) << c.what;
    }
}

TEST(TesselonNaming, DiskIdsBySerialOrByLocation)
{
    // With a serial number the id is model and serial, both squeezed and joined by a dash. Without
    // one it is index-box:bay. In "2--1:-2" the first dash is the separator and the second the
    // minus sign of box -1.
    struct Case {
        char const *what;
        TesselonPhysicalDisk disk;
        int index;
        char const *want;
    } const cases[] = {
        {"model and serial squeezed", disk(" ZK 0042 ", 1, 3, "ZK S600\tSAS"), 1,
         "ZKS600SAS-ZK0042"},
        {"serial of blanks only", disk("   ", 2, 5), 3, "3-2:5"},
        {"no serial", disk("", 1, 1), 1, "1-1:1"},
        {"negative box and bay", disk("", -1, -2), 2, "2--1:-2"},
    };
    for (auto const &c : cases)
        EXPECT_EQ(NRX::makeDiskDriveId(c.index, c.disk), c.want) << c.what;
}

TEST_F(TesselonPaths, PCIDeviceIdsWriteDeviceAndFunctionInDecimal)
{
    // The first number does not show up in the id. The next two are hexadecimal, padded to four
    // and two digits (0x12 gives 0012), and the fourth is decimal with two digits: 31 stays 31,
    // where hexadecimal would give 1f.
    struct Case {
        TesselonControllerPCIInfo pci;
        char const *id;
    } const cases[] = {
        {{2, 0, 0x0b, 31, 2}, "QVQ:NRX_PCIDevice:0000:0b:31.2"},
        {{3, 0x12, 0x5c, 0, 0}, "QVQ:NRX_PCIDevice:0012:5c:00.0"},
    };
    for (auto const &c : cases) {
        TesselonControllerData data;
        data.setPCIInfo(c.pci);
        CmpiCpp::CmpiObjectPath path = NRX::getControllerPCIDevicePath(data);
        EXPECT_EQ(path.getClassName().str(), "NRX_PCIDevice");
        EXPECT_EQ(path.getNameSpace().str(), "root/qvq");
        EXPECT_EQ(path.getHost().str(), host);
        EXPECT_EQ(keys(path),
                  (std::vector<std::string>{"CreationClassName=NRX_PCIDevice",
                                            "SystemCreationClassName=NRX_ComputerSystem",
                                            "SystemName=" + host, std::string("DeviceID=") + c.id}));
    }
}

TEST_F(TesselonPaths, ObjectPathsCarryTheirKeysInOrder)
{
    TesselonControllerData named = controllerAt(slotLocation(3), "ZKS1A0B00117");
    // Neither serial nor location, so paths made from it with index 2 carry the fallback name
    // EXTERNAL-2.
    TesselonControllerData unnamed = controllerAt(BMC_physloc_NULL, "");
    TesselonLogicalDisk volume;
    // The blank is deliberate: a volume's serial number reaches DeviceID as it is, while a disk's
    // is squeezed.
    volume.setSerialNumber("600508B1 001C4D2E");
    TesselonEnclosure enclosure;
    enclosure.setEnclosureBoxNumber(3);

    // The paths are made while the table is initialized, inside the test body, when the fixture
    // has already set the broker.
    struct Case {
        char const *what;
        CmpiCpp::CmpiObjectPath path;
        char const *className;
        std::vector<std::string> keys;
    } const cases[] = {
        {"array controller", NRX::getArrayControllerPath(named, 1), "NRX_ZKArrayController",
         {"CreationClassName=NRX_ZKArrayController", "Name=ZKS1A0B00117"}},
        {"array controller without serial", NRX::getArrayControllerPath(unnamed, 2),
         "NRX_ZKArrayController", {"CreationClassName=NRX_ZKArrayController", "Name=EXTERNAL-2"}},
        {"storage volume", NRX::getStorageVolumePath(named, 1, volume), "NRX_ZKStorageVolume",
         {"SystemCreationClassName=NRX_ZKArraySystem", "CreationClassName=NRX_ZKStorageVolume",
          "SystemName=ZKS1A0B00117", "DeviceID=600508B1 001C4D2E"}},
        {"disk drive", NRX::getDiskDrivePath(unnamed, 2, disk("", 1, 4)), "NRX_ZKDiskDrive",
         {"SystemCreationClassName=NRX_ZKArraySystem", "CreationClassName=NRX_ZKDiskDrive",
          "SystemName=EXTERNAL-2", "DeviceID=2-1:4"}},
        {"storage enclosure", NRX::getStorageEnclosurePath(2, enclosure),
         "NRX_ZKStorageEnclosure", {"CreationClassName=NRX_ZKStorageEnclosure", "Tag=2-3"}},
        {"enclosure processor", NRX::getStorageEnclosureProcessorPath(12, enclosure),
         "NRX_ZKStorageEnclosureProcessor",
         {"CreationClassName=NRX_ZKStorageEnclosureProcessor", "Name=12-3"}},
    };
    for (auto const &c : cases) {
        EXPECT_EQ(c.path.getClassName().str(), c.className) << c.what;
        EXPECT_EQ(c.path.getNameSpace().str(), "root/qvq") << c.what;
        EXPECT_EQ(c.path.getHost().str(), host) << c.what;
        EXPECT_EQ(keys(c.path), c.keys) << c.what;
    }
}

TEST(TesselonMatching, SameDiskBySerialOrByLocation)
{
    // Equal serial numbers settle the match even in another box and bay, and are compared without
    // squeezing or folding case. Box and bay decide only when both sides lack a serial, so the
    // last row fails although the place is the same.
    struct Case {
        char const *what;
        TesselonPhysicalDisk disk;
        char const *serial;
        int box, bay;
        bool same;
    } const cases[] = {
        {"equal serials", disk("ZK0042", 1, 3), "ZK0042", 1, 3, true},
        {"equal serials, elsewhere", disk("ZK0042", 1, 3), "ZK0042", 2, 7, true},
        {"case counts", disk("ZK0042", 1, 3), "zk0042", 1, 3, false},
        {"blanks count", disk("ZK0042 ", 1, 3), "ZK0042", 1, 3, false},
        {"no serials, same place", disk("", 1, 3), "", 1, 3, true},
        {"no serials, other box", disk("", 2, 3), "", 1, 3, false},
        {"no serials, other bay", disk("", 1, 4), "", 1, 3, false},
        {"no serial given, disk has one", disk("ZK0042", 1, 3), "", 1, 3, false},
    };
    for (auto const &c : cases)
        EXPECT_EQ(NRX::isSameDisk(c.disk, c.serial, c.box, c.bay), c.same) << c.what;
}

TEST(TesselonMatching, DiskAtPortGoesByTheLastSeenPaths)
{
    // Both paths lie in box 1 and differ only in the port, so the port alone decides between them.
    TesselonPhysicalPath first, second;
    first.setPort("1I");
    first.setBoxNumber(1);
    second.setPort("2I");
    second.setBoxNumber(1);
    TesselonPhysicalDisk d = disk("ZK0042", 1, 3);
    d.setPaths({first, second});  // current paths: not what is compared
    d.setLastAllPhysicalPaths({first});

    // Port, box and bay must all fit. "2I" is refused because it is only among the current paths;
    // the other two refusals change one number each.
    EXPECT_TRUE(NRX::isDiskAtPortBoxBay(d, "1I", 1, 3));
    EXPECT_FALSE(NRX::isDiskAtPortBoxBay(d, "2I", 1, 3));
    EXPECT_FALSE(NRX::isDiskAtPortBoxBay(d, "1I", 2, 3));
    EXPECT_FALSE(NRX::isDiskAtPortBoxBay(d, "1I", 1, 4));

    TesselonEnclosure enclosure;
    enclosure.setEnclosureBoxNumber(3);
    EXPECT_TRUE(NRX::enclosureHasBox(enclosure, 3));
    EXPECT_FALSE(NRX::enclosureHasBox(enclosure, 4));
}

}  // namespace
