#include "NRX_ZKDiskDriveFirmware.h"

#include "TesselonHelpers.h"
#include "TesselonNames.h"

namespace NRX {

namespace {

std::string const className = "NRX_ZKDiskDriveFirmware";

}  // namespace

NRX_ZKDiskDriveFirmware::NRX_ZKDiskDriveFirmware(Logger &logger, std::string const &nameSpace,
                                                 int controllerIndex, TesselonPhysicalDisk *disk,
                                                 TesselonController *controller)
    : ZKDiskObject(logger, nameSpace, className, controllerIndex, *disk, controller)
{
}

CmpiCpp::CmpiObjectPath NRX_ZKDiskDriveFirmware::getPath()
{
    CmpiCpp::CmpiObjectPath path = newPath();
    path.addKey("InstanceID", "QVQ:" + className + "-" + squeezeWhitespace(_serialNumber));
    return path;
}

CmpiCpp::CmpiInstance NRX_ZKDiskDriveFirmware::getInstance()
{
    CmpiCpp::CmpiInstance instance = keyedInstance(getPath());
    TesselonPhysicalDisk const disk =
        lastSeenDisk("getInstance, findPhysicalDiskInVector could not find drive based on serial #",
                     true);
    std::string const name = "Disk Drive Firmware";
    instance.addProperty("Caption", name);
    instance.addProperty("ElementName", name);
    instance.addProperty("Name", name);
    instance.addProperty("Description", name);
    instance.addProperty("IsEntity", true);
    std::string const manufacturer = disk.getManufacturer();
    if (!manufacturer.empty())
        instance.addProperty("Manufacturer", manufacturer);
    instance.addProperty("Classifications", uint16Array({10}));  // Firmware
    instance.addProperty("ClassificationDescriptions", stringArray({name}));
    // The firmware is always OK, whatever the disk's status.
    addOneStatus(instance, 2, "Disk Drive Firmware Status: OK");
    instance.addProperty("HealthState", static_cast<unsigned short>(5));
    std::string const revision = disk.getFirmWareRevision();
    if (!revision.empty()) {
        instance.addProperty("VersionString", revision);
        addVersionNumbers(instance, revision);
    }
    std::string const model = disk.getModel();
    instance.addProperty("TargetTypes", stringArray({model}));
    if (!model.empty()) {
        instance.addProperty("IdentityInfoType",
                             stringArray({"CIM:SoftwareFamily", "QVQ:SoftwareCategory"}));
        // The model as the disk gives it, blanks kept.
        instance.addProperty("IdentityInfoValue", stringArray({"QVQ:" + model, "Storage Device"}));
    }
    return instance;
}

}  // namespace NRX
