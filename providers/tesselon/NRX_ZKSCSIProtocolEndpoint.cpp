/*
 * Publishes the controller's SCSI protocol endpoint as a device of its array system. getPath() and
 * getInstance() share the class name and key name, and the instance then gets a location caption,
 * connection details and fixed status values.
 */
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
    // The key is called "Name" here, not "DeviceID" as for the controller devices, though its
    // value also comes from deviceId(). getInstance() must pass the same key name.
    return systemDevicePath(className, "Name", deviceId(className));
}

CmpiCpp::CmpiInstance NRX_ZKSCSIProtocolEndpoint::getInstance()
{
    CmpiCpp::CmpiInstance instance = systemDeviceInstance(getPath(), className, "Name");
    instance.addProperty("ElementName", makeDeviceLocationCaption(lastData()));
    // The value 1 only says "Other", so the text property after it carries the real type; the
    // connection type below is paired with its text in the same way.
    instance.addProperty("ProtocolIFType", static_cast<unsigned short>(1));  // Other
    instance.addProperty("OtherTypeDescription", "SCSI");
    instance.addProperty("ConnectionType", static_cast<unsigned short>(1));  // Other
    instance.addProperty("OtherConnectionType", "PCI");
    instance.addProperty("Role", static_cast<unsigned short>(3));
    instance.addProperty("HealthState", static_cast<unsigned short>(5));
    addOneStatus(instance, 2, "Endpoint is operating properly");
    addEnabledStates(instance);
    return instance;
}

}  // namespace NRX
