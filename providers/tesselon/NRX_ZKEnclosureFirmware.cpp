#include "NRX_ZKEnclosureFirmware.h"

#include "TesselonHelpers.h"
#include "TesselonNames.h"

namespace NRX {

namespace {

std::string const className = "NRX_ZKEnclosureFirmware";

}  // namespace

NRX_ZKEnclosureFirmware::NRX_ZKEnclosureFirmware(Logger &logger, std::string const &nameSpace,
                                                 int controllerIndex, TesselonEnclosure *enclosure,
                                                 TesselonController *controller)
    : ZKEnclosureObject(logger, nameSpace, className, controllerIndex, *enclosure, controller)
{
}

CmpiCpp::CmpiObjectPath NRX_ZKEnclosureFirmware::getPath()
{
    CmpiCpp::CmpiObjectPath path = newPath();
    path.addKey("InstanceID", "QVQ:" + className + "-" + indexBox());
    return path;
}

}  // namespace NRX
