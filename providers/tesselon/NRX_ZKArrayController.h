// The CIM object of one storage controller, "NRX_ZKArrayController" in
// "root/qvq". Its change monitor (the base below) is what the worker asks,
// on every pass, what changed on the controller.
#pragma once

#include "CmpiManagedInstance.h"
#include "Logger.h"
#include "TesselonChangeMonitor.h"
#include "TesselonController.h"

#include <string>

namespace NRX {

class NRX_ZKArrayController : public CmpiManagedInstance, public TesselonChangeMonitor {
public:
    // The controller is the data library's; not owned.
    NRX_ZKArrayController(Logger &logger, std::string const &nameSpace, int controllerIndex,
                          TesselonController *controller);
    ~NRX_ZKArrayController() override;

    CmpiCpp::CmpiObjectPath getPath() override;
    // The keys only.
    CmpiCpp::CmpiInstance getInstance() override;
    CmpiCpp::CmpiName getClassName() override;

private:
    std::string _nameSpace;
};

}  // namespace NRX
