// The controller board as the package of the array controller, tagged with the system name.
#pragma once

#include "ZKObject.h"

#include <string>

namespace NRX {

class NRX_ZKArrayControllerPhysicalPackage : public ZKControllerObject {
public:
    NRX_ZKArrayControllerPhysicalPackage(Logger &logger, std::string const &nameSpace,
                                         int controllerIndex, TesselonController *controller);

    CmpiCpp::CmpiObjectPath getPath() override;
    CmpiCpp::CmpiInstance getInstance() override;
};

}  // namespace NRX
