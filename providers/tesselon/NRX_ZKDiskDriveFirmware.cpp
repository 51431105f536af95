/*
 * Describes the firmware of a physical disk as a software element. The identity rests on the
 * serial number alone, and getInstance looks the disk up again to read its manufacturer, revision
 * and model. Status and health are fixed values, so a failing disk does not show here.
 */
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
    // Neither box nor bay is part of this key, so it stays the same when a disk moves, and disks
    // without a serial number would all share one.
    path.addKey("InstanceID", "QVQ:" + className + "-" + squeezeWhitespace(_serialNumber));
    return path;
}

CmpiCpp::CmpiInstance NRX_ZKDiskDriveFirmware::getInstance()
{
    CmpiCpp::CmpiInstance instance = keyedInstance(getPath());
    std::optional<TesselonPhysicalDisk> const found =
        lastSeenDisk("getInstance, findPhysicalDiskInVector could not find drive based on serial #",
                     true);
    TesselonPhysicalDisk const &disk = *found;
    std::string const name = "Disk Drive Firmware";
    addFirmwareNames(instance, name, disk.getManufacturer());
    // The firmware is always OK, whatever the disk's status.
    addOneStatus(instance, 2, "Disk Drive Firmware Status: OK");
    instance.addProperty("HealthState", static_cast<unsigned short>(5));
    std::string const revision = disk.getFirmWareRevision();
    // With an empty revision both the version string and the numbers derived from it are left out,
    // so clients see no version instead of a blank one.
    if (!revision.empty()) {
        instance.addProperty("VersionString", revision);
        addVersionNumbers(instance, revision);
    }
    // The disk model is what names the hardware this firmware applies to.
    addFirmwareTargets(instance, disk.getModel());
    return instance;
}

}  // namespace NRX
