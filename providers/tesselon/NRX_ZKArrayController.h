// The storage controller as a device; the worker reaches every controller through these objects.
#pragma once

#include "TesselonChangeMonitor.h"
#include "ZKObject.h"

#include <string>

namespace NRX {

class NRX_ZKArrayController : public ZKControllerObject {
public:
    NRX_ZKArrayController(Logger &logger, std::string const &nameSpace, int controllerIndex,
                          TesselonController *controller);

    CmpiCpp::CmpiObjectPath getPath() override;

    // What changed on the controller since the last call (the change monitor).
    void manageDynamic(bool indicationsEnabled, CmpiCpp::CmpiContext const &context,
                       TesselonChangeLists &lists)
    {
        _changeMonitor.manageDynamic(indicationsEnabled, context, lists);
    }

private:
    TesselonChangeMonitor _changeMonitor;
};

}  // namespace NRX
