// The capabilities of the controller's primordial pool (no array ID) or of its concrete pool.
#pragma once

#include "ZKObject.h"

#include <string>

namespace NRX {

class NRX_ZKStorageCapabilities : public ZKArrayObject {
public:
    NRX_ZKStorageCapabilities(Logger &logger, std::string const &nameSpace, int controllerIndex,
                              TesselonZCUArray *array, TesselonController *controller);

    CmpiCpp::CmpiObjectPath getPath() override;
};

}  // namespace NRX
