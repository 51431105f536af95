#include "NRX_ZKStorageEnclosure.h"

#include "TesselonHelpers.h"
#include "TesselonNames.h"

namespace NRX {

namespace {

std::string const className = "NRX_ZKStorageEnclosure";

}  // namespace

NRX_ZKStorageEnclosure::NRX_ZKStorageEnclosure(Logger &logger, std::string const &nameSpace,
                                               int controllerIndex, TesselonEnclosure *enclosure,
                                               TesselonController *controller)
    : ZKEnclosureObject(logger, nameSpace, className, controllerIndex, *enclosure, controller)
{
}

CmpiCpp::CmpiObjectPath NRX_ZKStorageEnclosure::getPath()
{
    CmpiCpp::CmpiObjectPath path = newPath();
    path.addKey("CreationClassName", className);
    path.addKey("Tag", indexBox());
    return path;
}

}  // namespace NRX
