#include "NRX_ZKDriveCage.h"

#include "TesselonHelpers.h"
#include "TesselonNames.h"

namespace NRX {

namespace {

std::string const className = "NRX_ZKDriveCage";

}  // namespace

NRX_ZKDriveCage::NRX_ZKDriveCage(Logger &logger, std::string const &nameSpace, int controllerIndex,
                                 TesselonEnclosure *enclosure, TesselonController *controller)
    : ZKEnclosureObject(logger, nameSpace, className, controllerIndex, *enclosure, controller)
{
}

CmpiCpp::CmpiObjectPath NRX_ZKDriveCage::getPath()
{
    CmpiCpp::CmpiObjectPath path = newPath();
    path.addKey("CreationClassName", className);
    path.addKey("Tag", className + "-" + indexBox());
    return path;
}

}  // namespace NRX
