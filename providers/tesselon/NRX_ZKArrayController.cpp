#include "NRX_ZKArrayController.h"

#include "TesselonHelpers.h"
#include "TesselonNames.h"

namespace NRX {

namespace {

std::string const className = "NRX_ZKArrayController";

}  // namespace

NRX_ZKArrayController::NRX_ZKArrayController(Logger &logger, std::string const &nameSpace,
                                             int controllerIndex, TesselonController *controller)
    : ZKControllerObject(logger, nameSpace, className, controllerIndex, controller)
{
}

CmpiCpp::CmpiObjectPath NRX_ZKArrayController::getPath()
{
    CmpiCpp::CmpiObjectPath path = newPath();
    path.addKey("CreationClassName", className);
    path.addKey("Name", systemName());
    return path;
}

}  // namespace NRX
