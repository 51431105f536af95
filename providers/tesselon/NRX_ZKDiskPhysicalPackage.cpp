#include "NRX_ZKDiskPhysicalPackage.h"

#include "TesselonHelpers.h"
#include "TesselonNames.h"

namespace NRX {

namespace {

std::string const className = "NRX_ZKDiskPhysicalPackage";

}  // namespace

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
    path.addKey("Tag", className + "-" + identity(indexBoxBay()));
    return path;
}

}  // namespace NRX
