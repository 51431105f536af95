// The storage controller as a device; the worker reaches every controller through these objects.
#pragma once

#include "ZKObject.h"

#include <string>

namespace NRX {

class NRX_ZKArrayController : public ZKControllerObject {
public:
    NRX_ZKArrayController(Logger &logger, std::string const &nameSpace, int controllerIndex,
                          TesselonController *controller);

    CmpiCpp::CmpiObjectPath getPath() override;
};

}  // namespace NRX
