/*
 * Makes a storage extent a component of its array system, as a whole and part pair given to the
 * association base.
 */
#include "NRX_ZKArraySystemStorageExtent.h"

#include "NRX_ZKArraySystem.h"
#include "NRX_ZKStorageExtent.h"

namespace NRX {

namespace {

std::string const className = "NRX_ZKArraySystemStorageExtent";

}  // namespace

// The ends are built in the base initialiser, so both pointers must already be available when this
// object is created.
NRX_ZKArraySystemStorageExtent::NRX_ZKArraySystemStorageExtent(Logger &logger,
                                                               std::string const &nameSpace,
                                                               NRX_ZKArraySystem *arraySystem,
                                                               NRX_ZKStorageExtent *extent)
    : ManagedAssociation(logger, nameSpace, className,
                         AssociationEnd("GroupComponent", arraySystem),
                         AssociationEnd("PartComponent", extent))
{
}

}  // namespace NRX
