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

}  // namespace NRX
