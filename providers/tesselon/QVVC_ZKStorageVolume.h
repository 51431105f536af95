// The flat view of one logical volume of a storage controller in
// "root/cimv2". It names its volume by position in the controller's
// logical-disk list and finds it again there for every instance; the
// positions of the volume's drives in the physical-disk list are taken once,
// at construction. Volume views are never rebuilt.
#pragma once

#include "CmpiManagedInstance.h"
#include "Logger.h"
#include "TesselonController.h"

#include <optional>
#include <string>
#include <vector>

namespace NRX {

class QVVC_ZKStorageVolume : public CmpiManagedInstance {
public:
    QVVC_ZKStorageVolume(Logger &logger, std::string const &nameSpace, int controllerIndex,
                         unsigned int volumeIndex, TesselonController *controller);
    ~QVVC_ZKStorageVolume() override;

    CmpiCpp::CmpiObjectPath getPath() override;
    CmpiCpp::CmpiInstance getInstance() override;
    CmpiCpp::CmpiName getClassName() override;

private:
    std::optional<TesselonLogicalDisk> _findVolume() const;
    unsigned short _getHealthState(TesselonLogicalDisk const &volume);
    std::string _elementName(TesselonLogicalDisk const *volume) const;

    std::vector<int> diskIndices;
    std::string nameSpace;
    int controllerIndex;
    unsigned int volumeIndex;
    std::string deviceId;
    TesselonController *controller;  // the data library's; not owned
    Logger logger;
};

}  // namespace NRX
