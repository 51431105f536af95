// The controller's concrete pool of one array.
#pragma once

#include "ZKObject.h"

#include <string>

namespace NRX {

class NRX_ZKStoragePool : public ZKArrayObject {
public:
    NRX_ZKStoragePool(Logger &logger, std::string const &nameSpace, int controllerIndex,
                      TesselonZCUArray *array, TesselonController *controller);

    CmpiCpp::CmpiObjectPath getPath() override;
};

}  // namespace NRX
