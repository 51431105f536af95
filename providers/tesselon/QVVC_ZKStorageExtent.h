// The flat view of one physical disk of a storage controller in
// "root/cimv2". It names its disk by position in the controller's
// physical-disk list and finds it again there for every instance; the
// provider replaces a controller's extent views after a rescan.
#pragma once

#include "CmpiManagedInstance.h"
#include "Logger.h"
#include "TesselonController.h"

#include <optional>
#include <string>

namespace NRX {

class QVVC_ZKStorageExtent : public CmpiManagedInstance {
public:
    QVVC_ZKStorageExtent(Logger &logger, std::string const &nameSpace, int controllerIndex,
                         unsigned int diskIndex, TesselonController *controller);
    ~QVVC_ZKStorageExtent() override;

    CmpiCpp::CmpiObjectPath getPath() override;
    CmpiCpp::CmpiInstance getInstance() override;
    CmpiCpp::CmpiName getClassName() override;

    bool isOnController(int index) const { return controllerIndex == index; }
    std::string const &getDeviceId() const { return deviceId; }
    // The device id of the view of a disk found on the controller.
    static std::string deviceIdOf(int controllerIndex, TesselonPhysicalDisk const &disk);

private:
    std::optional<TesselonPhysicalDisk> _findDisk() const;
    unsigned short _getHealthState(TesselonPhysicalDisk const &disk);
    std::string _caption() const;
    std::string _elementName(TesselonPhysicalDisk const *disk) const;

    std::string nameSpace;
    int controllerIndex;
    unsigned int diskIndex;
    std::string deviceId;
    TesselonController *controller;  // the data library's; not owned
    Logger logger;
};

}  // namespace NRX
