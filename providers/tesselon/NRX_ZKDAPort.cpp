#include "NRX_ZKDAPort.h"

#include "TesselonHelpers.h"
#include "TesselonNames.h"

namespace NRX {

namespace {

std::string const className = "NRX_ZKDAPort";

}  // namespace

NRX_ZKDAPort::NRX_ZKDAPort(Logger &logger, std::string const &nameSpace, int controllerIndex,
                           TesselonController *controller)
    : ZKControllerObject(logger, nameSpace, className, controllerIndex, controller)
{
}

CmpiCpp::CmpiObjectPath NRX_ZKDAPort::getPath()
{
    return systemDevicePath(className, "DeviceID",
                            serialOr(className + "-" + std::to_string(_controllerIndex)));
}

}  // namespace NRX
