/*
 * Builds the names, captions and object paths that identify controllers, volumes, drives and
 * enclosures, and decides whether two drive descriptions mean the same drive. Controller names
 * come from the serial number, or from the physical location when there is none; volume and drive
 * paths use that name as their SystemName key. Drive ids likewise prefer model and serial number
 * and fall back to the position. The functions keep no state between calls, so keys match only
 * while the data they are built from stays the same.
 */
#include "TesselonHelpers.h"

#include "NRXNames.h"
#include "NRXPhysloc.h"
#include "NRXUtil.h"
#include "TesselonNames.h"
#include "TesselonPhysicalPath.h"

#include <cstdio>
#include <cstring>
#include <cctype>

namespace NRX {

namespace {

constexpr std::uint8_t physlocTypeMask = 0x0F;
constexpr std::uint8_t physlocTypePCISlot = 5;
constexpr std::uint8_t physlocTypeExternal = 0;

// The controller's location, and whether it could be read.
bool readPhysloc(TesselonControllerData const &data, physloc_t &out)
{
    // Gives the callers a defined record before the read, since they go on to use the location
    // even when the read fails.
    out = BMC_physloc_NULL;
    return data.getPhysloc(out) == 0;
}

// The type is in the low four bits of the first byte: 0x25 and 0x05 both give 5, a PCI slot.
std::uint8_t locationType(physloc_t const &location) { return location.bytes[0] & physlocTypeMask; }

// Compares the whole record, so a location of type 0 that differs from the null record in some
// other byte does not count as null.
bool isNullLocation(physloc_t const &location)
{
    return std::memcmp(location.bytes, BMC_physloc_NULL.bytes, sizeof location.bytes) == 0;
}

// "<controller>-<enclosure box>", the key of an enclosure's objects.
std::string enclosureKey(int controllerIndex, TesselonEnclosure const &enclosure)
{
    return std::to_string(controllerIndex) + "-" +
           std::to_string(enclosure.getEnclosureBoxNumber());
}

// Sets namespace, class and host; the callers add the keys, without which the path names no single
// object.
CmpiCpp::CmpiObjectPath storagePath(std::string const &className)
{
    CmpiCpp::CmpiObjectPath path = CmpiCpp::makeCmpiObjectPath(
        CmpiCpp::CmpiBroker(NRXUtil::getBroker()), TesselonNameSpace, className);
    path.setHost(NRXUtil::getHostName());
    return path;
}

}  // namespace

// The words of `text` run together: every character a stream's word
// reading skips (the C locale's white space) dropped.
std::string squeezeWhitespace(std::string const &text)
{
    std::string squeezed;
    squeezed.reserve(text.size());
    // The cast is needed because isspace is undefined for negative values, which a plain char can
    // hold for bytes above 0x7F.
    for (char c : text)
        if (!std::isspace(static_cast<unsigned char>(c)))
            squeezed += c;
    return squeezed;
}

// Joins a prefix for the kind of location with the part of the unique id after its last colon, so
// an id "a:b:c" after a slot prefix gives "PCISLOT-c". The text "bogus" only fills the first
// argument of the id call. An id without a colon is used whole.
std::string makeLocationName(TesselonControllerData const &data, int controllerIndex)
{
    physloc_t location;
    char const *prefix;
    if (!readPhysloc(data, location))
        prefix = "UNKNOWN-";
    else if (locationType(location) == physlocTypePCISlot)
        prefix = "PCISLOT-";
    else if (isNullLocation(location))
        prefix = "EXTERNAL-";
    else
        prefix = "EMBEDDED-";
    std::string id = NRXPhysloc::physlocToUniqueID("bogus", location, controllerIndex);
    std::string::size_type colon = id.rfind(':');
    return prefix + (colon == std::string::npos ? id : id.substr(colon + 1));
}

// An unreadable and an empty serial number are treated alike. The name is a key in the paths
// below, so a controller whose serial number cannot be read for a while gets different paths
// during that time.
std::string makeSystemName(TesselonControllerData const &data, int controllerIndex)
{
    std::string serial;
    if (data.getControllerSerialNumber(serial) == 0 && !serial.empty())
        return serial;
    return makeLocationName(data, controllerIndex);
}

// The caller supplies the wording and this function picks one prefix by the order unknown, PCI
// slot, external, other. After a failed read the location text is still added behind the unknown
// prefix.
std::string makeLocationCaption(TesselonControllerData const &data,
                                LocationPrefixes const &prefixes)
{
    // Unlike the location name, which calls only the null record external,
    // the caption goes by the type bits alone.
    physloc_t location = BMC_physloc_NULL;
    char const *prefix;
    if (!readPhysloc(data, location))
        prefix = prefixes.unknown;
    else if (locationType(location) == physlocTypePCISlot)
        prefix = prefixes.pciSlot;
    else if (locationType(location) == physlocTypeExternal)
        prefix = prefixes.external;
    else
        prefix = prefixes.other;
    return prefix + NRXPhysloc::physlocToHWLocation(location);
}

std::string makeControllerLocationCaption(TesselonControllerData const &data)
{
    static LocationPrefixes const prefixes = {"Tesselon Unknown ", "Tesselon in ",
                                              "Tesselon External ", "Tesselon "};
    return makeLocationCaption(data, prefixes);
}

// Differs from the controller caption in one prefix: an external location is not called external
// here.
std::string makeDeviceLocationCaption(TesselonControllerData const &data)
{
    static LocationPrefixes const prefixes = {"Tesselon Unknown ", "Tesselon in ", "Tesselon ",
                                              "Tesselon "};
    return makeLocationCaption(data, prefixes);
}

// Without a usable serial number the id is the position: controller 0, box 1, bay 5 gives "0-1:5".
// Otherwise model "AB 12" and serial " S9" give "AB12-S9", and the drive keeps its id when it
// moves to another bay or controller.
std::string makeDiskDriveId(int controllerIndex, std::string const &serialNumber,
                            std::string const &model, int enclosureBoxNumber, int bay)
{
    if (!isDriveSerialNumber(serialNumber))
        return std::to_string(controllerIndex) + "-" + std::to_string(enclosureBoxNumber) + ":" +
               std::to_string(bay);
    return squeezeWhitespace(model) + "-" + squeezeWhitespace(serialNumber);
}

std::string makeDiskDriveId(int controllerIndex, TesselonPhysicalDisk const &disk)
{
    return makeDiskDriveId(controllerIndex, disk.getSerialNumber(), disk.getModel(),
                           disk.getEnclosureBoxNumber(), disk.getBay());
}

CmpiCpp::CmpiObjectPath getArrayControllerPath(TesselonControllerData const &data,
                                               int controllerIndex)
{
    CmpiCpp::CmpiObjectPath path = storagePath(ZKArrayControllerClassName);
    path.addKey("CreationClassName", ZKArrayControllerClassName);
    path.addKey("Name", makeSystemName(data, controllerIndex));
    return path;
}

CmpiCpp::CmpiObjectPath getControllerPCIDevicePath(TesselonControllerData const &data)
{
    TesselonControllerPCIInfo pci{};
    // A failed read still yields a path, with a fixed text in place of the PCI address, so callers
    // get no error to handle.
    if (data.getPCIInfo(pci) != 0)
        return NRXUtil::getPCIDevicePath(std::string("NO PCI DATA"));
    return NRXUtil::getPCIDevicePath(static_cast<int>(pci.segment), pci.bus, pci.device,
                                     pci.function);
}

CmpiCpp::CmpiObjectPath getStorageVolumePath(TesselonControllerData const &data,
                                             int controllerIndex, TesselonLogicalDisk const &disk)
{
    return getStorageVolumePath(makeSystemName(data, controllerIndex), disk.getSerialNumber());
}

// Takes the two values as plain strings, so a path can be built without a controller or disk
// object. The overload above ends here too, which keeps the keys of both the same.
CmpiCpp::CmpiObjectPath getStorageVolumePath(std::string const &systemName,
                                             std::string const &serialNumber)
{
    CmpiCpp::CmpiObjectPath path = storagePath(ZKStorageVolumeClassName);
    path.addKey("SystemCreationClassName", ZKArraySystemClassName);
    path.addKey("CreationClassName", ZKStorageVolumeClassName);
    path.addKey("SystemName", systemName);
    path.addKey("DeviceID", serialNumber);
    return path;
}

CmpiCpp::CmpiObjectPath getDiskDrivePath(TesselonControllerData const &data, int controllerIndex,
                                         TesselonPhysicalDisk const &disk)
{
    return getDiskDrivePath(makeSystemName(data, controllerIndex), controllerIndex,
                            disk.getSerialNumber(), disk.getModel(), disk.getEnclosureBoxNumber(),
                            disk.getBay());
}

// The system name and the controller index are separate inputs: the first is always a key, while
// the second enters the DeviceID only for a drive without a usable serial number.
CmpiCpp::CmpiObjectPath getDiskDrivePath(std::string const &systemName, int controllerIndex,
                                         std::string const &serialNumber, std::string const &model,
                                         int enclosureBoxNumber, int bay)
{
    CmpiCpp::CmpiObjectPath path = storagePath(ZKDiskDriveClassName);
    path.addKey("SystemCreationClassName", ZKArraySystemClassName);
    path.addKey("CreationClassName", ZKDiskDriveClassName);
    path.addKey("SystemName", systemName);
    path.addKey("DeviceID",
                makeDiskDriveId(controllerIndex, serialNumber, model, enclosureBoxNumber, bay));
    return path;
}

CmpiCpp::CmpiObjectPath getStorageEnclosurePath(int controllerIndex,
                                                TesselonEnclosure const &enclosure)
{
    CmpiCpp::CmpiObjectPath path = storagePath(ZKStorageEnclosureClassName);
    path.addKey("CreationClassName", ZKStorageEnclosureClassName);
    path.addKey("Tag", enclosureKey(controllerIndex, enclosure));
    return path;
}

// Uses the same value as the enclosure's path, such as "2-1" for controller 2 and box 1, but under
// the key Name instead of Tag.
CmpiCpp::CmpiObjectPath getStorageEnclosureProcessorPath(int controllerIndex,
                                                         TesselonEnclosure const &enclosure)
{
    CmpiCpp::CmpiObjectPath path = storagePath(ZKStorageEnclosureProcessorClassName);
    path.addKey("CreationClassName", ZKStorageEnclosureProcessorClassName);
    path.addKey("Name", enclosureKey(controllerIndex, enclosure));
    return path;
}

// A usable serial number decides alone, and box and bay are then ignored. Without one, the
// position decides, but only against a disk that also lacks a serial number, so a drive with a
// serial number in the same bay does not match. The controller is not compared, so both sides must
// belong to the same one.
bool isSameDisk(TesselonPhysicalDisk const &disk, std::string const &serial, int box, int bay)
{
    if (isDriveSerialNumber(serial))
        return serial == disk.getSerialNumber();
    return !isDriveSerialNumber(disk.getSerialNumber()) && box == disk.getEnclosureBoxNumber() &&
           bay == disk.getBay();
}

// Looks at the path list saved by setLastAllPhysicalPaths, so the disk must have had it set, as
// physicalDisks does for each freshly listed disk.
bool isDiskAtPortBoxBay(TesselonPhysicalDisk const &disk, std::string const &port, int box, int bay)
{
    return isPortInPaths(port, disk.getLastAllPhysicalPaths()) &&
           box == disk.getEnclosureBoxNumber() && bay == disk.getBay();
}

// A negative box is converted to a large unsigned number, -1 to 4294967295 with 32-bit integers,
// and so matches no ordinary box number.
bool enclosureHasBox(TesselonEnclosure const &enclosure, int box)
{
    return enclosure.getEnclosureBoxNumber() == static_cast<unsigned int>(box);
}

}  // namespace NRX
