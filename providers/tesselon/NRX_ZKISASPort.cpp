/*
 * Publishes one controller port as a CIM device. getPath() builds a DeviceID from the controller
 * and the port name, and getInstance() adds a name and fixed type, status and usage values to that
 * path's instance.
 */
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
    // The fallback given to serialOr() carries the class name and controller index, and the port
    // name is appended in either case. With that fallback, controller 0 and port "1I" give
    // "NRX_ZKISASPort:0:1I".
    return systemDevicePath(className, "DeviceID",
                            serialOr(className + ":" + std::to_string(_controllerIndex)) + ":" +
                                _portName);
}

CmpiCpp::CmpiInstance NRX_ZKISASPort::getInstance()
{
    CmpiCpp::CmpiInstance instance = keyedInstance(getPath());
    instance.addProperty("PortType", static_cast<unsigned short>(94));  // SAS
    std::string const name = "Port:" + _portName;
    instance.addProperty("ElementName", name);
    instance.addProperty("Caption", name);
    // The port's link state is not reported: always OK.
    instance.addProperty("OperationalStatus", uint16Array({2}));
    // Health is constant like the status above, so the two and the description text must be
    // changed together.
    instance.addProperty("HealthState", static_cast<unsigned short>(5));
    instance.addProperty("StatusDescriptions",
                         stringArray({"Controller port is operating properly"}));
    addEnabledStates(instance);
    instance.addProperty("UsageRestriction", static_cast<unsigned short>(4));  // either side
    return instance;
}

}  // namespace NRX
