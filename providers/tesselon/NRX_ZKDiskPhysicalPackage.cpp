/*
 * Describes the physical package of a disk, the part one can pull out and replace, apart from the
 * drive's logical state. The tag comes from the disk's identity, and getInstance looks the disk up
 * again for its serial number, maker, model and place. Values the disk does not supply are left
 * out, while part number and version are fixed texts.
 */
#include "NRX_ZKDiskPhysicalPackage.h"

#include "TesselonHelpers.h"
#include "TesselonNames.h"

namespace NRX {

namespace {

std::string const className = "NRX_ZKDiskPhysicalPackage";

}  // namespace

// The base receives the disk by dereferencing the pointer, so a null disk is not allowed.
NRX_ZKDiskPhysicalPackage::NRX_ZKDiskPhysicalPackage(Logger &logger, std::string const &nameSpace,
                                                     int controllerIndex,
                                                     TesselonPhysicalDisk *disk,
                                                     TesselonController *controller)
    : ZKDiskObject(logger, nameSpace, className, controllerIndex, *disk, controller)
{
}

CmpiCpp::CmpiObjectPath NRX_ZKDiskPhysicalPackage::getPath()
{
    CmpiCpp::CmpiObjectPath path = newPath();
    path.addKey("CreationClassName", className);
    // identity is given the index, box and bay text as its argument, and the class name in front
    // keeps this tag distinct from those of other classes.
    path.addKey("Tag", className + "-" + identity(indexBoxBay()));
    return path;
}

CmpiCpp::CmpiInstance NRX_ZKDiskPhysicalPackage::getInstance()
{
    CmpiCpp::CmpiInstance instance = keyedInstance(getPath());
    std::optional<TesselonPhysicalDisk> const found = lastSeenDisk(
        "getInstance, findPhysicalDiskInVector could not find drive based on serial # or location");
    TesselonPhysicalDisk const &disk = *found;
    // Skips empty strings, so a missing serial number, manufacturer or model leaves the property
    // unset instead of blank.
    auto addIfSet = [&instance](char const *property, std::string const &value) {
        if (!value.empty())
            instance.addProperty(property, value);
    };
    addIfSet("SerialNumber", disk.getSerialNumber());
    // One text serves as both ElementName and Name, built from the current paths and bay, so it
    // follows the disk when it is moved.
    std::string const where = pathsToUserStr(disk.getPaths(), disk.getBay());
    instance.addProperty("ElementName", where);
    instance.addProperty("Name", where);
    addIfSet("Manufacturer", disk.getManufacturer());
    addIfSet("Model", disk.getModel());
    bool const hotSwappable = disk.getIsHotSwappable();
    instance.addProperty("HotSwappable", hotSwappable);
    // 4: removable while powered; 3: removable when powered off.
    instance.addProperty("RemovalConditions", static_cast<unsigned short>(hotSwappable ? 4 : 3));
    instance.addProperty("PartNumber", std::string("N/A"));
    instance.addProperty("Version", std::string("N/A"));
    instance.addProperty("Description", std::string("Tesselon Disk Drive Physical Package"));
    return instance;
}

}  // namespace NRX
