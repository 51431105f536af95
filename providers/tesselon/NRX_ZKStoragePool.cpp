#include "NRX_ZKStoragePool.h"

#include "TesselonHelpers.h"
#include "TesselonNames.h"

namespace NRX {

namespace {

std::string const className = "NRX_ZKStoragePool";

}  // namespace

NRX_ZKStoragePool::NRX_ZKStoragePool(Logger &logger, std::string const &nameSpace,
                                     int controllerIndex, TesselonZCUArray *array,
                                     TesselonController *controller)
    : ZKArrayObject(logger, nameSpace, className, controllerIndex, *array, controller)
{
}

CmpiCpp::CmpiObjectPath NRX_ZKStoragePool::getPath()
{
    CmpiCpp::CmpiObjectPath path = newPath();
    path.addKey("InstanceID", className + "-" + std::to_string(_controllerIndex) + "-" + _arrayID);
    return path;
}

}  // namespace NRX
