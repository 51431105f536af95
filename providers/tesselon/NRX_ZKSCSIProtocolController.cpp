#include "NRX_ZKSCSIProtocolController.h"

#include "TesselonHelpers.h"
#include "TesselonNames.h"

namespace NRX {

namespace {

std::string const className = "NRX_ZKSCSIProtocolController";

}  // namespace

NRX_ZKSCSIProtocolController::NRX_ZKSCSIProtocolController(Logger &logger,
                                                           std::string const &nameSpace,
                                                           int controllerIndex,
                                                           TesselonController *controller)
    : ZKControllerObject(logger, nameSpace, className, controllerIndex, controller)
{
}

CmpiCpp::CmpiObjectPath NRX_ZKSCSIProtocolController::getPath()
{
    return systemDevicePath(className, "DeviceID",
                            serialOr(className + "-" + std::to_string(_controllerIndex)));
}

}  // namespace NRX
