/*
 * Connects a pool to an extent that belongs to it, with the pool as the whole and the extent as
 * the part. The class adds no state; ManagedAssociation receives both ends at construction.
 */
#include "NRX_ZKStoragePoolStorageExtent.h"

#include "NRX_ZKStorageExtent.h"
#include "NRX_ZKStoragePool.h"

namespace NRX {

namespace {

std::string const className = "NRX_ZKStoragePoolStorageExtent";

}  // namespace

NRX_ZKStoragePoolStorageExtent::NRX_ZKStoragePoolStorageExtent(Logger &logger,
                                                               std::string const &nameSpace,
                                                               NRX_ZKStoragePool *pool,
                                                               NRX_ZKStorageExtent *extent)
    : ManagedAssociation(logger, nameSpace, className, AssociationEnd("GroupComponent", pool),
                         AssociationEnd("PartComponent", extent))
{
}

}  // namespace NRX
