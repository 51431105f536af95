/*
 * Makes a storage extent a member of a redundancy set. The class holds nothing itself: its
 * constructor names the two roles and ManagedAssociation keeps and serves the ends.
 */
#include "NRX_ZKStorageRedundancySetStorageExtent.h"

#include "NRX_ZKStorageExtent.h"
#include "NRX_ZKStorageRedundancySet.h"

namespace NRX {

namespace {

std::string const className = "NRX_ZKStorageRedundancySetStorageExtent";

}  // namespace

NRX_ZKStorageRedundancySetStorageExtent::NRX_ZKStorageRedundancySetStorageExtent(
    Logger &logger, std::string const &nameSpace, NRX_ZKStorageRedundancySet *redundancySet,
    NRX_ZKStorageExtent *extent)
    : ManagedAssociation(logger, nameSpace, className, AssociationEnd("Collection", redundancySet),
                         AssociationEnd("Member", extent))
{
}

}  // namespace NRX
