// The flat view of one storage controller in "root/cimv2": its name, a
// readable element name and its health. It also carries the controller's
// rescan signal: the provider rebuilds a controller's disk views once for
// every change of the controller's possible-significant disk count.
#pragma once

#include "CmpiManagedInstance.h"
#include "Logger.h"
#include "TesselonController.h"

#include <string>

namespace NRX {

class QVVC_ZKController : public CmpiManagedInstance {
public:
    // Starts with no rescan pending: the controller's current count is
    // taken as consumed.
    QVVC_ZKController(Logger &logger, std::string const &nameSpace, int controllerIndex,
                      TesselonController *controller);
    ~QVVC_ZKController() override;

    CmpiCpp::CmpiObjectPath getPath() override;
    CmpiCpp::CmpiInstance getInstance() override;
    CmpiCpp::CmpiName getClassName() override;

    // True, once, for each change of the count since the last answer.
    bool needsRescan();
    int getControllerIndex() const { return controllerIndex; }
    TesselonController *getController() const { return controller; }

private:
    unsigned short _getHealthState(TesselonControllerData const &data);
    std::string _elementName(TesselonControllerData const &data) const;

    std::string nameSpace;
    int controllerIndex;
    TesselonController *controller;  // the data library's; not owned
    std::string name;
    Logger logger;
};

}  // namespace NRX
