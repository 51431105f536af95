#include "NRX_ZKDriveCageLocation.h"

#include "TesselonHelpers.h"
#include "TesselonNames.h"

namespace NRX {

namespace {

std::string const className = "NRX_ZKDriveCageLocation";

}  // namespace

NRX_ZKDriveCageLocation::NRX_ZKDriveCageLocation(Logger &logger, std::string const &nameSpace,
                                                 int controllerIndex, TesselonEnclosure *enclosure,
                                                 TesselonController *controller)
    : ZKEnclosureObject(logger, nameSpace, className, controllerIndex, *enclosure, controller)
{
}

CmpiCpp::CmpiObjectPath NRX_ZKDriveCageLocation::getPath()
{
    CmpiCpp::CmpiObjectPath path = newPath();
    path.addKey("Name", className);
    path.addKey("PhysicalPosition", indexBox());
    return path;
}

}  // namespace NRX
