/*
 * Presents the controller as a physical package: the path is made here from the class name and the
 * system name as Tag, while makeControllerPackageInstance() fills in the properties from that path
 * and the last data read.
 */
#include "NRX_ZKArrayControllerPhysicalPackage.h"

#include "NRX_ZKPhysicalPackage.h"
#include "TesselonHelpers.h"
#include "TesselonNames.h"

namespace NRX {

namespace {

std::string const className = "NRX_ZKArrayControllerPhysicalPackage";

}  // namespace

NRX_ZKArrayControllerPhysicalPackage::NRX_ZKArrayControllerPhysicalPackage(
    Logger &logger, std::string const &nameSpace, int controllerIndex,
    TesselonController *controller)
    : ZKControllerObject(logger, nameSpace, className, controllerIndex, controller)
{
}

CmpiCpp::CmpiObjectPath NRX_ZKArrayControllerPhysicalPackage::getPath()
{
    CmpiCpp::CmpiObjectPath path = newPath();
    path.addKey("CreationClassName", className);
    path.addKey("Tag", systemName());
    return path;
}

CmpiCpp::CmpiInstance NRX_ZKArrayControllerPhysicalPackage::getInstance()
{
    // C++ doesn't fix the order in which these arguments are evaluated, so getPath() and
    // lastData() must not depend on each other's effects.
    return makeControllerPackageInstance(getPath(), lastData(), PackageCaption::AfterSerial);
}

}  // namespace NRX
