#include "NRX_ZKStorageSetting.h"

#include "TesselonHelpers.h"
#include "TesselonNames.h"

namespace NRX {

namespace {

std::string const className = "NRX_ZKStorageSetting";

}  // namespace

NRX_ZKStorageSetting::NRX_ZKStorageSetting(Logger &logger, std::string const &nameSpace,
                                           int controllerIndex, TesselonLogicalDisk *disk,
                                           TesselonController *controller)
    : ZKLogicalObject(logger, nameSpace, className, controllerIndex, *disk, controller)
{
}

CmpiCpp::CmpiObjectPath NRX_ZKStorageSetting::getPath()
{
    CmpiCpp::CmpiObjectPath path = newPath();
    path.addKey("InstanceID", className + "-" + _serialNumber);
    return path;
}

}  // namespace NRX
