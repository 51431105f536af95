// The controller's firmware, keyed by the controller index.
#pragma once

#include "ZKObject.h"

#include <string>

namespace NRX {

class NRX_ZKFirmware : public ZKControllerObject {
public:
    NRX_ZKFirmware(Logger &logger, std::string const &nameSpace, int controllerIndex,
                   TesselonController *controller);

    CmpiCpp::CmpiObjectPath getPath() override;
    CmpiCpp::CmpiInstance getInstance() override;
};

}  // namespace NRX
