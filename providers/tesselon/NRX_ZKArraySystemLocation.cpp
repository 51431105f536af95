#include "NRX_ZKArraySystemLocation.h"

#include "NRXPhysloc.h"
#include "TesselonHelpers.h"
#include "TesselonNames.h"

namespace NRX {

namespace {

std::string const className = "NRX_ZKArraySystemLocation";

}  // namespace

NRX_ZKArraySystemLocation::NRX_ZKArraySystemLocation(Logger &logger, std::string const &nameSpace,
                                                     int controllerIndex,
                                                     TesselonController *controller)
    : ZKControllerObject(logger, nameSpace, className, controllerIndex, controller)
{
}

CmpiCpp::CmpiObjectPath NRX_ZKArraySystemLocation::getPath()
{
    CmpiCpp::CmpiObjectPath path = newPath();
    TesselonControllerData const data = lastData();
    physloc_t location {};
    std::string position = std::to_string(_controllerIndex);
    if (data.getPhysloc(location) == 0 && (location.bytes[0] & 0x0F) == 5)
        position = std::to_string(location.bytes[2]);
    path.addKey("Name", makeLocationName(data, _controllerIndex));
    path.addKey("PhysicalPosition", position);
    return path;
}

}  // namespace NRX
