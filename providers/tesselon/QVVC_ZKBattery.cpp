/*
 * Turns a controller's battery status into the HealthState and BatteryStatus of a CIM view
 * instance. The DeviceID is fixed at construction from the controller index, while getInstance
 * asks the controller again on each call through _getHealthState, so the key stays the same as the
 * readings change. Path and key properties come from the shared helpers in NRX::tesselon.
 */
#include "QVVC_ZKBattery.h"

#include "QVVC_ZKView.h"

namespace NRX {

namespace {

std::string const className = "QVVC_ZKBattery";

// CIM's battery states.
constexpr unsigned short batteryUnknown = 2;
constexpr unsigned short batteryFullyCharged = 3;
constexpr unsigned short batteryPartiallyCharged = 11;

}  // namespace

QVVC_ZKBattery::QVVC_ZKBattery(Logger &providerLogger, std::string const &nameSpace_,
                               int controllerIndex_, TesselonController *controller_)
    : nameSpace(nameSpace_), controllerIndex(controllerIndex_),
      deviceId("Battery on QVZK" + std::to_string(controllerIndex_)), controller(controller_),
      logger(tesselon::viewLogger(providerLogger, className))
{
    logger.info("cxtor()");
}

QVVC_ZKBattery::~QVVC_ZKBattery() { logger.info("dxtor()"); }

CmpiCpp::CmpiName QVVC_ZKBattery::getClassName() { return className; }

CmpiCpp::CmpiObjectPath QVVC_ZKBattery::getPath()
{
    return tesselon::deviceViewPath(nameSpace, className, deviceId);
}

CmpiCpp::CmpiInstance QVVC_ZKBattery::getInstance()
{
    logger.info("QVVC_ZKBattery::getInstance");
    CmpiCpp::CmpiInstance instance = tesselon::viewInstance(getPath());
    unsigned short health = 0, charge = batteryUnknown;
    _getHealthState(health, charge);
    // Repeats the path's keys as instance properties; both calls take the same className and
    // deviceId, so the two sets agree.
    tesselon::addDeviceViewKeys(instance, className, deviceId);
    instance.addProperty("ElementName", deviceId);
    instance.addProperty("HealthState", health);
    instance.addProperty("BatteryStatus", charge);
    return instance;
}

void QVVC_ZKBattery::_getHealthState(unsigned short &healthState, unsigned short &batteryStatus)
{
    logger.info("QVVC_ZKBattery::_getHealthState");
    // Both outputs get their unknown values first, so a failed read or an unlisted status leaves 0
    // and 2, whatever the caller passed in.
    healthState = 0;
    batteryStatus = batteryUnknown;
    TesselonControllerData const data = controller->getZKData();
    batteryStatusEnum status = BATTERY_UNKNOWN;
    if (data.getBatteryStatus(status) == 0) {
        logger.info("Battery status %d", static_cast<int>(status));
        switch (status) {
        case BATTERY_OK:
            healthState = 5;
            batteryStatus = batteryFullyCharged;
            break;
        case BATTERY_FAILED:
            // Only the health changes here: a failed battery reports 20 with its charge still
            // batteryUnknown (2).
            healthState = 20;
            break;
        case BATTERY_NOT_FULLY_CHARGED:
            healthState = 10;
            batteryStatus = batteryPartiallyCharged;
            break;
        default:  // unknown, not present and values outside the table
            break;
        }
    }
    logger.info("Battery health state %d", healthState);
    logger.info("Battery charge status %d", batteryStatus);
}

}  // namespace NRX
