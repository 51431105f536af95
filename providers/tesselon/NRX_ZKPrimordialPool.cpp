/*
 * Publishes one primordial pool for a controller, keyed by its index. getInstance() builds on
 * getPath() and lets addPoolSpace() fill in the space figures.
 */
#include "NRX_ZKPrimordialPool.h"

#include "NRX_ZKStoragePool.h"
#include "TesselonHelpers.h"
#include "TesselonNames.h"

namespace NRX {

namespace {

// Used both as the class name and as the prefix of InstanceID, so changing it changes the key of
// the pool.
std::string const className = "NRX_ZKPrimordialPool";

}  // namespace

NRX_ZKPrimordialPool::NRX_ZKPrimordialPool(Logger &logger, std::string const &nameSpace,
                                           int controllerIndex, TesselonController *controller)
    : ZKControllerObject(logger, nameSpace, className, controllerIndex, controller)
{
}

CmpiCpp::CmpiObjectPath NRX_ZKPrimordialPool::getPath()
{
    CmpiCpp::CmpiObjectPath path = newPath();
    // Index 0 gives "NRX_ZKPrimordialPool-0". getInstance() builds the same text again, so both
    // must change together.
    path.addKey("InstanceID", className + "-" + std::to_string(_controllerIndex));
    return path;
}

CmpiCpp::CmpiInstance NRX_ZKPrimordialPool::getInstance()
{
    CmpiCpp::CmpiInstance instance =
        CmpiCpp::makeCmpiInstance(managedObjectBroker(), getPath());
    instance.addProperty("InstanceID", className + "-" + std::to_string(_controllerIndex));
    instance.addProperty("ElementName", locationCaption() + ": Primordial Pool");
    // Dereferences the controller, so the pointer must not be null by now.
    addPoolSpace(instance, *_controller, "");
    return instance;
}

}  // namespace NRX
