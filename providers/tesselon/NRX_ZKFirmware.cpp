#include "NRX_ZKFirmware.h"

#include "TesselonHelpers.h"
#include "TesselonNames.h"

namespace NRX {

namespace {

std::string const className = "NRX_ZKFirmware";

}  // namespace

NRX_ZKFirmware::NRX_ZKFirmware(Logger &logger, std::string const &nameSpace, int controllerIndex,
                               TesselonController *controller)
    : ZKControllerObject(logger, nameSpace, className, controllerIndex, controller)
{
}

CmpiCpp::CmpiObjectPath NRX_ZKFirmware::getPath()
{
    CmpiCpp::CmpiObjectPath path = newPath();
    path.addKey("InstanceID", "QVQ:" + className + "-" + std::to_string(_controllerIndex));
    return path;
}

}  // namespace NRX
