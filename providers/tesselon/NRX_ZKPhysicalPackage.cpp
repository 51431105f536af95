#include "NRX_ZKPhysicalPackage.h"

#include "TesselonHelpers.h"
#include "TesselonNames.h"

namespace NRX {

namespace {

std::string const className = "NRX_ZKPhysicalPackage";

}  // namespace

NRX_ZKPhysicalPackage::NRX_ZKPhysicalPackage(Logger &logger, std::string const &nameSpace,
                                             int controllerIndex, TesselonController *controller)
    : ZKControllerObject(logger, nameSpace, className, controllerIndex, controller)
{
}

CmpiCpp::CmpiObjectPath NRX_ZKPhysicalPackage::getPath()
{
    CmpiCpp::CmpiObjectPath path = newPath();
    path.addKey("CreationClassName", className);
    path.addKey("Tag", systemName());
    return path;
}

}  // namespace NRX
