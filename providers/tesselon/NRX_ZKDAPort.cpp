/*
 * Describes the array side of a controller as a port instance, with its location, health and
 * operational state. getPath supplies the keys, and getInstance starts from that path and fills in
 * the rest. The caption, slot and status all come from one reading of the controller data, so they
 * describe the same moment.
 */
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
    return systemDevicePath(className, "DeviceID", deviceId(className));
}

CmpiCpp::CmpiInstance NRX_ZKDAPort::getInstance()
{
    CmpiCpp::CmpiInstance instance = systemDeviceInstance(getPath(), className, "DeviceID");
    TesselonControllerData const data = lastData();
    instance.addProperty("ElementName", makeControllerLocationCaption(data));
    // A numbered PCI slot, another location, or none known (the null
    // location reads as slot -1).
    int slot = -1;
    // Slot 3 gives 82 and slot 0 gives 81, while a failed read or a slot of -1 keeps the 1 set
    // here.
    unsigned short portType = 1;
    if (data.getPCISlotNumber(slot) == 0 && slot >= 0)
        portType = slot > 0 ? 82 : 81;
    instance.addProperty("PortType", portType);
    controllerStatusEnum status{};
    // These zeros and the Unknown text stand when the status cannot be read or is neither OK nor
    // ERROR, so a new status value needs its own branch below.
    unsigned short operational = 0;
    unsigned short health = 0;
    char const *text = "Array port Unknown";
    if (data.getControllerStatus(status) == 0) {
        if (status == CONTROLLER_STATUS_OK) {
            operational = 2;
            health = 5;
            text = "Array port is operating properly";
        } else if (status == CONTROLLER_STATUS_ERROR) {
            operational = 6;
            health = 20;
            text = "Array port Failed";
        }
    }
    instance.addProperty("HealthState", health);
    addOneStatus(instance, operational, text);
    addEnabledStates(instance);
    instance.addProperty("UsageRestriction", static_cast<unsigned short>(2));
    return instance;
}

}  // namespace NRX
