// The controller's primordial pool, keyed by the controller index.
#pragma once

#include "ZKObject.h"

#include <string>

namespace NRX {

class NRX_ZKPrimordialPool : public ZKControllerObject {
public:
    NRX_ZKPrimordialPool(Logger &logger, std::string const &nameSpace, int controllerIndex,
                         TesselonController *controller);

    CmpiCpp::CmpiObjectPath getPath() override;
    // As the concrete pool's, named the primordial pool, its pool ID the
    // controller's serial number alone.
    CmpiCpp::CmpiInstance getInstance() override;
};

}  // namespace NRX
