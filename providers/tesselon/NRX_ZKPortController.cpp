/*
 * Publishes the controller as a port controller device of its array system. getPath() keys it by a
 * device ID derived from the class name, and getInstance() rebuilds that path and adds names,
 * status and controller type from one copy of the last-read data.
 */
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
    return systemDevicePath(className, "DeviceID", deviceId(className));
}

CmpiCpp::CmpiInstance NRX_ZKPortController::getInstance()
{
    CmpiCpp::CmpiObjectPath const path = getPath();
    CmpiCpp::CmpiInstance instance = CmpiCpp::makeCmpiInstance(managedObjectBroker(), path);
    // One local copy serves the system name, caption, status and type, so these agree with each
    // other within an instance.
    TesselonControllerData const data = lastData();
    instance.addProperty("CreationClassName", className);
    instance.addProperty("SystemCreationClassName", ZKArraySystemClassName);
    instance.addProperty("SystemName", makeSystemName(data, _controllerIndex));
    instance.addProperty("ElementName", makeDeviceLocationCaption(data));
    instance.addProperty("DeviceID", deviceId(className));
    addOperationalStatus(instance, data, "Port controller");
    addEnabledStates(instance);
    instance.addProperty("ControllerType", static_cast<unsigned short>(1));   // Other
    controllerTypeEnum type{};
    if (data.getControllerType(type) == 0) {
        // Stays "Unknown" when the type is read but matches no case below. SAS and SATA both give
        // "SAS/SATA"; if the read itself fails, OtherControllerType is left out while
        // ControllerType remains 1.
        char const *other = "Unknown";
        if (type == CONTROLLER_TYPE_PARALLEL_SCSI)
            other = "SCSI";
        else if (type == CONTROLLER_TYPE_SAS || type == CONTROLLER_TYPE_SATA)
            other = "SAS/SATA";
        instance.addProperty("OtherControllerType", other);
    }
    return instance;
}

}  // namespace NRX
