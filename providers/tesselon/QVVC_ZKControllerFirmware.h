// The flat view of a storage controller's firmware in "root/cimv2": its
// name and, when the controller reports them, its version and maker.
#pragma once

#include "CmpiManagedInstance.h"
#include "Logger.h"
#include "TesselonController.h"

#include <string>

namespace NRX {

class QVVC_ZKControllerFirmware : public CmpiManagedInstance {
public:
    QVVC_ZKControllerFirmware(Logger &logger, std::string const &nameSpace, int controllerIndex,
                              TesselonController *controller);
    ~QVVC_ZKControllerFirmware() override;

    CmpiCpp::CmpiObjectPath getPath() override;
    CmpiCpp::CmpiInstance getInstance() override;
    CmpiCpp::CmpiName getClassName() override;

private:
    std::string nameSpace;
    TesselonController *controller;  // the data library's; not owned
    int controllerIndex;
    std::string firmwareName;
    Logger logger;
};

}  // namespace NRX
