#include "NRX_ZKSoftwareIdentityDriver.h"

namespace NRX {

namespace {

std::string const className = "NRX_ZKSoftwareIdentityDriver";

}  // namespace

NRX_ZKSoftwareIdentityDriver::NRX_ZKSoftwareIdentityDriver(Logger &logger,
                                                           std::string const &nameSpace,
                                                           int &controllerIndex,
                                                           TesselonControllerData &data)
    : ManagedInstanceObject(logger, nameSpace, className), _controllerIndex(controllerIndex)
{
    // A getter that fails leaves its text empty.
    data.getDriverName(_driverName);
    data.getDriverVersion(_driverVersion);
    data.getManufacturer(_manufacturer);
    data.getModel(_model);
}

CmpiCpp::CmpiObjectPath NRX_ZKSoftwareIdentityDriver::getPath()
{
    CmpiCpp::CmpiObjectPath path = newPath();
    path.addKey("InstanceID", "QVQ:" + className + ":" + std::to_string(_controllerIndex));
    return path;
}

}  // namespace NRX
