#include "NRX_ZKStorageExtent.h"

#include "TesselonHelpers.h"
#include "TesselonNames.h"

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

}  // namespace NRX
