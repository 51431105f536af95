#include "NRX_ZKMediaAccessStatData.h"

#include "TesselonHelpers.h"
#include "TesselonNames.h"

namespace NRX {

namespace {

std::string const className = "NRX_ZKMediaAccessStatData";

}  // namespace

NRX_ZKMediaAccessStatData::NRX_ZKMediaAccessStatData(Logger &logger, std::string const &nameSpace,
                                                     int controllerIndex,
                                                     TesselonPhysicalDisk *disk,
                                                     TesselonController *controller)
    : ZKDiskObject(logger, nameSpace, className, controllerIndex, *disk, controller)
{
}

CmpiCpp::CmpiObjectPath NRX_ZKMediaAccessStatData::getPath()
{
    CmpiCpp::CmpiObjectPath path = newPath();
    path.addKey("InstanceID", className + "-" + identity(boxBay()));
    return path;
}

}  // namespace NRX
