#include "NRX_ZKStorageRedundancySet.h"

#include "TesselonHelpers.h"
#include "TesselonNames.h"

namespace NRX {

namespace {

std::string const className = "NRX_ZKStorageRedundancySet";

}  // namespace

NRX_ZKStorageRedundancySet::NRX_ZKStorageRedundancySet(Logger &logger, std::string const &nameSpace,
                                                       int controllerIndex,
                                                       TesselonLogicalDisk *disk,
                                                       TesselonController *controller)
    : ZKLogicalObject(logger, nameSpace, className, controllerIndex, *disk, controller)
{
}

CmpiCpp::CmpiObjectPath NRX_ZKStorageRedundancySet::getPath()
{
    CmpiCpp::CmpiObjectPath path = newPath();
    path.addKey("InstanceID", className + "-" + _serialNumber);
    return path;
}

}  // namespace NRX
