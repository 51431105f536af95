/*
 * Links the array system to its driver's software identity. The constructor gives
 * ManagedAssociation the two ends, and getInstance() extends the base instance with a status.
 */
#include "NRX_ZKElementSoftwareIdentityDriver.h"

#include "NRX_ZKArraySystem.h"
#include "NRX_ZKSoftwareIdentityDriver.h"
#include "ZKObject.h"

namespace NRX {

namespace {

std::string const className = "NRX_ZKElementSoftwareIdentityDriver";

}  // namespace

NRX_ZKElementSoftwareIdentityDriver::NRX_ZKElementSoftwareIdentityDriver(
    Logger &logger, std::string const &nameSpace, NRX_ZKSoftwareIdentityDriver *driver,
    NRX_ZKArraySystem *arraySystem)
    : ManagedAssociation(logger, nameSpace, className, AssociationEnd("Dependent", arraySystem),
                         AssociationEnd("Antecedent", driver))
{
}

CmpiCpp::CmpiInstance NRX_ZKElementSoftwareIdentityDriver::getInstance()
{
    CmpiCpp::CmpiInstance instance = ManagedAssociation::getInstance();
    // The status is added to the instance the base has already filled, so the base call must come
    // first.
    addElementSoftwareStatus(instance);
    return instance;
}

}  // namespace NRX
