/*
 * Records that the driver is software installed on the array system, passing the class name and
 * both ends to ManagedAssociation and overriding nothing.
 */
#include "NRX_ZKInstalledSoftwareIdentityDriver.h"

#include "NRX_ZKArraySystem.h"
#include "NRX_ZKSoftwareIdentityDriver.h"

namespace NRX {

namespace {

std::string const className = "NRX_ZKInstalledSoftwareIdentityDriver";

}  // namespace

NRX_ZKInstalledSoftwareIdentityDriver::NRX_ZKInstalledSoftwareIdentityDriver(
    Logger &logger, std::string const &nameSpace, NRX_ZKArraySystem *arraySystem,
    NRX_ZKSoftwareIdentityDriver *driver)
    : ManagedAssociation(logger, nameSpace, className, AssociationEnd("System", arraySystem),
                         AssociationEnd("InstalledSoftware", driver))
{
}

}  // namespace NRX
