/*
 * Connects a storage pool to the capabilities that describe it. The constructor only assigns the
 * two roles; instance and path handling come from the ManagedAssociation base class.
 */
#include "NRX_ZKStoragePoolStorageCapabilities.h"

#include "NRX_ZKStorageCapabilities.h"
#include "NRX_ZKStoragePool.h"

namespace NRX {

namespace {

std::string const className = "NRX_ZKStoragePoolStorageCapabilities";

}  // namespace

NRX_ZKStoragePoolStorageCapabilities::NRX_ZKStoragePoolStorageCapabilities(
    Logger &logger, std::string const &nameSpace, NRX_ZKStoragePool *pool,
    NRX_ZKStorageCapabilities *capabilities)
    : ManagedAssociation(logger, nameSpace, className, AssociationEnd("ManagedElement", pool),
                         AssociationEnd("Capabilities", capabilities))
{
}

}  // namespace NRX
