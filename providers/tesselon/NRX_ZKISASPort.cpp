#include "NRX_ZKISASPort.h"

#include "TesselonHelpers.h"
#include "TesselonNames.h"

namespace NRX {

namespace {

std::string const className = "NRX_ZKISASPort";

}  // namespace

NRX_ZKISASPort::NRX_ZKISASPort(Logger &logger, std::string const &nameSpace, int controllerIndex,
                               TesselonController *controller, std::string const &portName)
    : ZKControllerObject(logger, nameSpace, className, controllerIndex, controller),
      _portName(portName)
{
}

CmpiCpp::CmpiObjectPath NRX_ZKISASPort::getPath()
{
    CmpiCpp::CmpiObjectPath path = newPath();
    path = systemDevicePath(className, "DeviceID",
                            serialOr(className + ":" + std::to_string(_controllerIndex)) + ":" +
                                _portName);
    return path;
}

}  // namespace NRX
