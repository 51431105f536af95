#include "NRX_ZKSCSIProtocolEndpoint.h"

#include "TesselonHelpers.h"
#include "TesselonNames.h"

namespace NRX {

namespace {

std::string const className = "NRX_ZKSCSIProtocolEndpoint";

}  // namespace

NRX_ZKSCSIProtocolEndpoint::NRX_ZKSCSIProtocolEndpoint(Logger &logger, std::string const &nameSpace,
                                                       int controllerIndex,
                                                       TesselonController *controller)
    : ZKControllerObject(logger, nameSpace, className, controllerIndex, controller)
{
}

CmpiCpp::CmpiObjectPath NRX_ZKSCSIProtocolEndpoint::getPath()
{
    return systemDevicePath(className, "Name",
                            serialOr(className + "-" + std::to_string(_controllerIndex)));
}

}  // namespace NRX
