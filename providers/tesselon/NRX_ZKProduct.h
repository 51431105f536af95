// The controller's product: model, vendor and firmware version.
#pragma once

#include "ZKObject.h"

#include <string>

namespace NRX {

class NRX_ZKProduct : public ZKControllerObject {
public:
    NRX_ZKProduct(Logger &logger, std::string const &nameSpace, int controllerIndex,
                  TesselonController *controller);

    CmpiCpp::CmpiObjectPath getPath() override;
    CmpiCpp::CmpiInstance getInstance() override;
};

}  // namespace NRX
