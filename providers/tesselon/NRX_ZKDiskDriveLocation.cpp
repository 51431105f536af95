#include "NRX_ZKDiskDriveLocation.h"

#include "TesselonHelpers.h"
#include "TesselonNames.h"

namespace NRX {

namespace {

std::string const className = "NRX_ZKDiskDriveLocation";

}  // namespace

NRX_ZKDiskDriveLocation::NRX_ZKDiskDriveLocation(Logger &logger, std::string const &nameSpace,
                                                 int controllerIndex, TesselonPhysicalDisk *disk,
                                                 TesselonController *controller)
    : ZKDiskObject(logger, nameSpace, className, controllerIndex, *disk, controller)
{
}

CmpiCpp::CmpiObjectPath NRX_ZKDiskDriveLocation::getPath()
{
    CmpiCpp::CmpiObjectPath path = newPath();
    path.addKey("Name", className);
    path.addKey("PhysicalPosition",
                _serialNumber.empty() ? indexBoxBay() : squeezeWhitespace(_serialNumber));
    return path;
}

}  // namespace NRX
