/*
 * Publishes the SCSI protocol endpoint of one controller port. getPath() identifies it by
 * controller and port name, and getInstance() leaves the properties to addEndpointProperties(),
 * giving it the display name and the initiator role.
 */
#include "NRX_ZKISASSCSIProtocolEndpoint.h"

#include "TesselonHelpers.h"
#include "TesselonNames.h"

namespace NRX {

namespace {

std::string const className = "NRX_ZKISASSCSIProtocolEndpoint";

}  // namespace

NRX_ZKISASSCSIProtocolEndpoint::NRX_ZKISASSCSIProtocolEndpoint(Logger &logger,
                                                               std::string const &nameSpace,
                                                               int controllerIndex,
                                                               TesselonController *controller,
                                                               std::string const &portName)
    : ZKPortObject(logger, nameSpace, className, controllerIndex, controller, portName)
{
}

CmpiCpp::CmpiObjectPath NRX_ZKISASSCSIProtocolEndpoint::getPath()
{
    // The port name stays outside the serialOr() call, so ports of one controller remain distinct
    // whether or not the fallback is used. That fallback for controller 1 is
    // "NRX_ZKISASSCSIProtocolEndpoint:1".
    return systemDevicePath(className, "Name",
                            serialOr(className + ":" + std::to_string(_controllerIndex)) + ":" +
                                _portName);
}

CmpiCpp::CmpiInstance NRX_ZKISASSCSIProtocolEndpoint::getInstance()
{
    CmpiCpp::CmpiInstance instance = keyedInstance(getPath());
    addEndpointProperties(instance, "Protocol Endpoint for Port:" + _portName, 2);  // initiator
    return instance;
}

}  // namespace NRX
