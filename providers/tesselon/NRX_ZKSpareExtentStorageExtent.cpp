/*
 * Links a spare disk extent to the extent it stands in for. Both ends have the same type, so the
 * compiler accepts swapped arguments; the spare must come first to land in the Antecedent role.
 */
#include "NRX_ZKSpareExtentStorageExtent.h"

#include "NRX_ZKStorageExtent.h"

namespace NRX {

namespace {

std::string const className = "NRX_ZKSpareExtentStorageExtent";

}  // namespace

NRX_ZKSpareExtentStorageExtent::NRX_ZKSpareExtentStorageExtent(Logger &logger,
                                                               std::string const &nameSpace,
                                                               NRX_ZKStorageExtent *spare,
                                                               NRX_ZKStorageExtent *replaced)
    : ManagedAssociation(logger, nameSpace, className, AssociationEnd("Antecedent", spare),
                         AssociationEnd("Dependent", replaced))
{
}

}  // namespace NRX
