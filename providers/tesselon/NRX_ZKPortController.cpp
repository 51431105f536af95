#include "NRX_ZKPortController.h"

#include "TesselonHelpers.h"
#include "TesselonNames.h"

namespace NRX {

namespace {

std::string const className = "NRX_ZKPortController";

}  // namespace

NRX_ZKPortController::NRX_ZKPortController(Logger &logger, std::string const &nameSpace,
                                           int controllerIndex, TesselonController *controller)
    : ZKControllerObject(logger, nameSpace, className, controllerIndex, controller)
{
}

CmpiCpp::CmpiObjectPath NRX_ZKPortController::getPath()
{
    return systemDevicePath(className, "DeviceID",
                            serialOr(className + "-" + std::to_string(_controllerIndex)));
}

}  // namespace NRX
