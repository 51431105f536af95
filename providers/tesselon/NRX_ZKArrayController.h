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

    // Set until the controller's first status check has run.
    bool firstStatusPending() const { return _firstStatusPending; }
    void clearFirstStatusPending() { _firstStatusPending = false; }

    // The change monitor (TesselonChangeMonitor.cpp): what changed on the
    // controller since the last call.
    void manageDynamic(bool indicationsEnabled, CmpiCpp::CmpiContext const &context,
                       TesselonChangeLists &lists);

private:
    bool _firstStatusPending = true;
};

}  // namespace NRX
