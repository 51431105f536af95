#include "NRX_ZKISASPort.h"

#include "TesselonHelpers.h"
#include "TesselonNames.h"

namespace NRX {

namespace {

std::string const className = "NRX_ZKISASPort";

}  // namespace

NRX_ZKISASPort::NRX_ZKISASPort(Logger &logger, std::string const &nameSpace, int controllerIndex,
                               TesselonController *controller, std::string const &portName)
    : ZKPortObject(logger, nameSpace, className, controllerIndex, controller, portName)
{
}

CmpiCpp::CmpiObjectPath NRX_ZKISASPort::getPath()
{
    return systemDevicePath(className, "DeviceID",
                            serialOr(className + ":" + std::to_string(_controllerIndex)) + ":" +
                                _portName);
}

}  // namespace NRX
