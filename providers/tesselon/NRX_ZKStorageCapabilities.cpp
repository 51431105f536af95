#include "NRX_ZKStorageCapabilities.h"

#include "TesselonHelpers.h"
#include "TesselonNames.h"

namespace NRX {

namespace {

std::string const className = "NRX_ZKStorageCapabilities";

}  // namespace

NRX_ZKStorageCapabilities::NRX_ZKStorageCapabilities(Logger &logger, std::string const &nameSpace,
                                                     int controllerIndex, TesselonZCUArray *array,
                                                     TesselonController *controller)
    : ZKArrayObject(logger, nameSpace, className, controllerIndex, *array, controller)
{
}

CmpiCpp::CmpiObjectPath NRX_ZKStorageCapabilities::getPath()
{
    CmpiCpp::CmpiObjectPath path = newPath();
    path.addKey("InstanceID",
                className + "-" + std::to_string(_controllerIndex) +
                    (_arrayID.empty() ? "" : "-" + _arrayID));
    return path;
}

}  // namespace NRX
