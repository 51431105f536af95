/*
 * Publishes the controller as a SCSI protocol controller device of its array system. getPath()
 * forms the key from the class name, and getInstance() starts from the shared system device
 * instance and adds a location caption, a unit limit and status.
 */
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
    return systemDevicePath(className, "DeviceID", deviceId(className));
}

CmpiCpp::CmpiInstance NRX_ZKSCSIProtocolController::getInstance()
{
    // The key name must match the one used in getPath().
    CmpiCpp::CmpiInstance instance = systemDeviceInstance(getPath(), className, "DeviceID");
    instance.addProperty("ElementName", makeControllerLocationCaption(lastData()));
    instance.addProperty("MaxUnitsControlled", 32u);
    // Health and status are constants here, not derived from the controller data as the port
    // controller's operational status is.
    instance.addProperty("HealthState", static_cast<unsigned short>(5));
    addOneStatus(instance, 2, "Array protocol controller is operating properly");
    addEnabledStates(instance);
    return instance;
}

}  // namespace NRX
