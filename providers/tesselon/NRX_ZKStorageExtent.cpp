/*
 * Publishes a physical disk as a raw storage extent. The key combines the array system's class and
 * name with an identity built from box and bay, and getInstance fills in the rest mainly from the
 * disk as last seen by the controller. Disk status feeds two separate outputs, the status row and
 * ExtentStatus, so a change to status handling has to consider both.
 */
#include "NRX_ZKStorageExtent.h"

#include "TesselonHelpers.h"
#include "TesselonNames.h"
#include "ZKDiskStatus.h"

namespace NRX {

namespace {

std::string const className = "NRX_ZKStorageExtent";

}  // namespace

NRX_ZKStorageExtent::NRX_ZKStorageExtent(Logger &logger, std::string const &nameSpace,
                                         int controllerIndex, TesselonPhysicalDisk *disk,
                                         TesselonController *controller)
    : ZKDiskObject(logger, nameSpace, className, controllerIndex, *disk, controller)
{
}

CmpiCpp::CmpiObjectPath NRX_ZKStorageExtent::getPath()
{
    CmpiCpp::CmpiObjectPath path = newPath();
    path.addKey("SystemCreationClassName", ZKArraySystemClassName);
    path.addKey("CreationClassName", className);
    path.addKey("SystemName", systemName());
    path.addKey("DeviceID", identity(boxBay()));
    return path;
}

CmpiCpp::CmpiInstance NRX_ZKStorageExtent::getInstance()
{
    CmpiCpp::CmpiInstance instance = keyedInstance(getPath());
    std::optional<TesselonPhysicalDisk> const found = lastSeenDisk(
        "getInstance, findPhysicalDiskInVector could not find drive based on serial # or location");
    TesselonPhysicalDisk const &disk = *found;
    // The serial number comes from the stored member, whereas capacity and status below are read
    // from the disk just looked up.
    instance.addProperty("Name", _serialNumber);
    instance.addProperty("ElementName", pathsToUserStr(disk.getPaths(), disk.getBay()));
    addDiskStatus(instance, extentStatusRow(disk.getStatus()));
    // A rebuild gives 11 and every other status gives 2; finer differences go out through
    // addDiskStatus alone.
    bool const rebuilding = disk.getStatus() == DISK_STATUS_REBUILDING;
    instance.addProperty("ExtentStatus", uint16Array({static_cast<unsigned short>(
                                             rebuilding ? 11 : 2)}));  // Rebuild, or OK
    instance.addProperty("EnabledDefault", static_cast<unsigned short>(2));
    instance.addProperty("EnabledState", static_cast<unsigned short>(5));
    instance.addProperty("RequestedState", static_cast<unsigned short>(12));
    instance.addProperty("BlockSize", static_cast<unsigned long long>(disk.getBlockSize()));
    // Equal to NumberOfBlocks, since the extent offers the whole disk with nothing set aside.
    // Capacity is this count times BlockSize: 1000 blocks of 512 bytes make 512000 bytes.
    instance.addProperty("ConsumableBlocks",
                         static_cast<unsigned long long>(disk.getTotalBlocks()));
    instance.addProperty("NumberOfBlocks", static_cast<unsigned long long>(disk.getTotalBlocks()));
    instance.addProperty("Primordial", true);
    // Zero is taken as no reading, so the property is left out instead of reporting a disk that
    // has never run.
    if (disk.getTotalPowerOnHours() != 0)
        instance.addProperty("TotalPowerOnHours",
                             static_cast<unsigned long long>(disk.getTotalPowerOnHours()));
    return instance;
}

}  // namespace NRX
