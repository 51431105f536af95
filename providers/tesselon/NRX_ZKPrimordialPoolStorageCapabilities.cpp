/*
 * Attaches the storage capabilities to the primordial pool they describe, the pool being the
 * managed element. The constructor names both ends, and ManagedAssociation supplies the behaviour.
 */
#include "NRX_ZKPrimordialPoolStorageCapabilities.h"

#include "NRX_ZKPrimordialPool.h"
#include "NRX_ZKStorageCapabilities.h"

namespace NRX {

namespace {

std::string const className = "NRX_ZKPrimordialPoolStorageCapabilities";

}  // namespace

NRX_ZKPrimordialPoolStorageCapabilities::NRX_ZKPrimordialPoolStorageCapabilities(
    Logger &logger, std::string const &nameSpace, NRX_ZKPrimordialPool *pool,
    NRX_ZKStorageCapabilities *capabilities)
    : ManagedAssociation(logger, nameSpace, className, AssociationEnd("ManagedElement", pool),
                         AssociationEnd("Capabilities", capabilities))
{
}

}  // namespace NRX
