/*
 * Records which spare extent backs a redundancy set. The constructor takes the spare first, the
 * reverse of the order in which the ends go to ManagedAssociation, so match them by role name, not
 * position.
 */
#include "NRX_ZKSpareExtentStorageRedundancySet.h"

#include "NRX_ZKStorageExtent.h"
#include "NRX_ZKStorageRedundancySet.h"

namespace NRX {

namespace {

std::string const className = "NRX_ZKSpareExtentStorageRedundancySet";

}  // namespace

NRX_ZKSpareExtentStorageRedundancySet::NRX_ZKSpareExtentStorageRedundancySet(
    Logger &logger, std::string const &nameSpace, NRX_ZKStorageExtent *spare,
    NRX_ZKStorageRedundancySet *redundancySet)
    : ManagedAssociation(logger, nameSpace, className, AssociationEnd("Dependent", redundancySet),
                         AssociationEnd("Antecedent", spare))
{
}

}  // namespace NRX
