// The controller board as the package of the array system, tagged with the system name.
#pragma once

#include "ZKObject.h"

#include <string>

namespace NRX {

class NRX_ZKPhysicalPackage : public ZKControllerObject {
public:
    NRX_ZKPhysicalPackage(Logger &logger, std::string const &nameSpace, int controllerIndex,
                          TesselonController *controller);

    CmpiCpp::CmpiObjectPath getPath() override;
};

}  // namespace NRX
