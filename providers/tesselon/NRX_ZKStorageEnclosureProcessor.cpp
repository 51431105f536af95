#include "NRX_ZKStorageEnclosureProcessor.h"

#include "TesselonHelpers.h"
#include "TesselonNames.h"

namespace NRX {

namespace {

std::string const className = "NRX_ZKStorageEnclosureProcessor";

}  // namespace

NRX_ZKStorageEnclosureProcessor::NRX_ZKStorageEnclosureProcessor(Logger &logger,
                                                                 std::string const &nameSpace,
                                                                 int controllerIndex,
                                                                 TesselonEnclosure *enclosure,
                                                                 TesselonController *controller)
    : ZKEnclosureObject(logger, nameSpace, className, controllerIndex, *enclosure, controller)
{
}

CmpiCpp::CmpiObjectPath NRX_ZKStorageEnclosureProcessor::getPath()
{
    CmpiCpp::CmpiObjectPath path = newPath();
    path.addKey("CreationClassName", className);
    path.addKey("Name", indexBox());
    return path;
}

}  // namespace NRX
