// The storage controller as a device; the worker reaches every controller through these objects.
// Its change monitor (the second base) is what the worker asks, on every
// pass, what changed on the controller.
#pragma once

#include "TesselonChangeMonitor.h"
#include "ZKObject.h"

#include <string>

namespace NRX {

class NRX_ZKArrayController : public ZKControllerObject, public TesselonChangeMonitor {
public:
    NRX_ZKArrayController(Logger &logger, std::string const &nameSpace, int controllerIndex,
                          TesselonController *controller);

    CmpiCpp::CmpiObjectPath getPath() override;

    // Both bases keep the same index and controller.
    int getControllerIndex() const { return ZKControllerObject::getControllerIndex(); }
    TesselonController *getController() const { return ZKControllerObject::getController(); }
};

}  // namespace NRX
