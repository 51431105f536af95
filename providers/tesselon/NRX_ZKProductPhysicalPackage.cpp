/*
 * Records the physical package as a part of the controller's product. The constructor gives
 * ManagedAssociation the class name and both ends.
 */
#include "NRX_ZKProductPhysicalPackage.h"

#include "NRX_ZKPhysicalPackage.h"
#include "NRX_ZKProduct.h"

namespace NRX {

namespace {

std::string const className = "NRX_ZKProductPhysicalPackage";

}  // namespace

// Parameters and ends both run whole then part. The package is the part here, though it is the
// whole in its links to enclosures.
NRX_ZKProductPhysicalPackage::NRX_ZKProductPhysicalPackage(Logger &logger,
                                                           std::string const &nameSpace,
                                                           NRX_ZKProduct *product,
                                                           NRX_ZKPhysicalPackage *package)
    : ManagedAssociation(logger, nameSpace, className, AssociationEnd("GroupComponent", product),
                         AssociationEnd("PartComponent", package))
{
}

}  // namespace NRX
