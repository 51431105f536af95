#include "NRX_ZKArraySystem.h"

#include "TesselonHelpers.h"
#include "TesselonNames.h"

namespace NRX {

namespace {

std::string const className = "NRX_ZKArraySystem";

}  // namespace

NRX_ZKArraySystem::NRX_ZKArraySystem(Logger &logger, std::string const &nameSpace,
                                     int controllerIndex, TesselonController *controller)
    : ZKControllerObject(logger, nameSpace, className, controllerIndex, controller)
{
}

CmpiCpp::CmpiObjectPath NRX_ZKArraySystem::getPath()
{
    CmpiCpp::CmpiObjectPath path = newPath();
    path.addKey("CreationClassName", className);
    path.addKey("Name", systemName());
    return path;
}

void NRX_ZKArraySystem::manageDynamic(bool, CmpiCpp::CmpiContext) {}

unsigned int NRX_ZKArraySystem::Identify(CmpiCpp::CmpiName const &methodName,
                                         CmpiCpp::CmpiArgs const &in)
{
    return identify(_logger, methodName, in, [this](unsigned int tenths) {
        return _controller->identifyAllPhysicalDisks(tenths);
    });
}

}  // namespace NRX
