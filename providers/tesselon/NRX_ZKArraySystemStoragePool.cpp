/*
 * Makes a storage pool a component of its array system, with the two roles fixed by this
 * constructor.
 */
#include "NRX_ZKArraySystemStoragePool.h"

#include "NRX_ZKArraySystem.h"
#include "NRX_ZKStoragePool.h"

namespace NRX {

namespace {

std::string const className = "NRX_ZKArraySystemStoragePool";

}  // namespace

// This takes NRX_ZKStoragePool; the primordial pool is a separate type with its own association
// class, so the two cannot be mixed up here.
NRX_ZKArraySystemStoragePool::NRX_ZKArraySystemStoragePool(Logger &logger,
                                                           std::string const &nameSpace,
                                                           NRX_ZKArraySystem *arraySystem,
                                                           NRX_ZKStoragePool *pool)
    : ManagedAssociation(logger, nameSpace, className,
                         AssociationEnd("GroupComponent", arraySystem),
                         AssociationEnd("PartComponent", pool))
{
}

}  // namespace NRX
