#include "NRX_ZKArrayControllerLocation.h"

#include "NRXPhysloc.h"
#include "TesselonHelpers.h"
#include "TesselonNames.h"

namespace NRX {

namespace {

std::string const className = "NRX_ZKArrayControllerLocation";

}  // namespace

NRX_ZKArrayControllerLocation::NRX_ZKArrayControllerLocation(Logger &logger,
                                                             std::string const &nameSpace,
                                                             int controllerIndex,
                                                             TesselonController *controller)
    : ZKControllerObject(logger, nameSpace, className, controllerIndex, controller)
{
}

CmpiCpp::CmpiObjectPath NRX_ZKArrayControllerLocation::getPath()
{
    CmpiCpp::CmpiObjectPath path = newPath();
    TesselonControllerData const data = lastData();
    physloc_t location = BMC_physloc_NULL;
    data.getPhysloc(location);
    char text[24] = "";
    BMC_physloc_to_str(location, text, sizeof text);
    path.addKey("Name", makeLocationName(data, _controllerIndex));
    path.addKey("PhysicalPosition", std::string(text));
    return path;
}

}  // namespace NRX
