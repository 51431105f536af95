// The flat view of a storage controller's cache battery in "root/cimv2",
// made only for a cache that has one: its health and charge.
#pragma once

#include "CmpiManagedInstance.h"
#include "Logger.h"
#include "TesselonController.h"

#include <string>

namespace NRX {

class QVVC_ZKBattery : public CmpiManagedInstance {
public:
    QVVC_ZKBattery(Logger &logger, std::string const &nameSpace, int controllerIndex,
                   TesselonController *controller);
    ~QVVC_ZKBattery() override;

    CmpiCpp::CmpiObjectPath getPath() override;
    CmpiCpp::CmpiInstance getInstance() override;
    CmpiCpp::CmpiName getClassName() override;

private:
    // HealthState and BatteryStatus from one reading of the controller.
    void _getHealthState(unsigned short &healthState, unsigned short &batteryStatus);

    std::string nameSpace;
    int controllerIndex;
    std::string deviceId;
    TesselonController *controller;  // the data library's; not owned
    Logger logger;
};

}  // namespace NRX
