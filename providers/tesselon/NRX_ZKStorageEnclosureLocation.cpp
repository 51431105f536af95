#include "NRX_ZKStorageEnclosureLocation.h"

#include "TesselonHelpers.h"
#include "TesselonNames.h"

namespace NRX {

namespace {

std::string const className = "NRX_ZKStorageEnclosureLocation";

}  // namespace

NRX_ZKStorageEnclosureLocation::NRX_ZKStorageEnclosureLocation(Logger &logger,
                                                               std::string const &nameSpace,
                                                               int controllerIndex,
                                                               TesselonEnclosure *enclosure,
                                                               TesselonController *controller)
    : ZKEnclosureObject(logger, nameSpace, className, controllerIndex, *enclosure, controller)
{
}

CmpiCpp::CmpiObjectPath NRX_ZKStorageEnclosureLocation::getPath()
{
    CmpiCpp::CmpiObjectPath path = newPath();
    path.addKey("Name", className);
    path.addKey("PhysicalPosition", indexBox());
    return path;
}

}  // namespace NRX
