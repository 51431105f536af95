// The host driver that runs a controller, as a software identity keyed by
// the controller index; it keeps what the controller data said of the
// driver when the object was made.
#pragma once

#include "ManagedObject.h"
#include "TesselonControllerData.h"

#include <string>

namespace NRX {

class NRX_ZKSoftwareIdentityDriver : public ManagedInstanceObject {
public:
    NRX_ZKSoftwareIdentityDriver(Logger &logger, std::string const &nameSpace, int &controllerIndex,
                                 TesselonControllerData &data);

    CmpiCpp::CmpiObjectPath getPath() override;
    CmpiCpp::CmpiInstance getInstance() override;
    int getControllerIndex() const { return _controllerIndex; }

private:
    int _controllerIndex;
    std::string _driverName;
    std::string _driverVersion;
    std::string _manufacturer;
    std::string _model;
};

}  // namespace NRX
