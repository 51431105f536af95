/*
 * Links the array controller's package, as the part, to the array system's package, as the whole.
 * The constructor only names the class and its two ends; everything else is left to
 * ManagedAssociation.
 */
#include "NRX_ZKPhysicalPackageArrayControllerPhysicalPackage.h"

#include "NRX_ZKArrayControllerPhysicalPackage.h"
#include "NRX_ZKPhysicalPackage.h"

namespace NRX {

namespace {

std::string const className = "NRX_ZKPhysicalPackageArrayControllerPhysicalPackage";

}  // namespace

// The parameters run whole then part, while the ends are passed to the base part first.
NRX_ZKPhysicalPackageArrayControllerPhysicalPackage::
    NRX_ZKPhysicalPackageArrayControllerPhysicalPackage(
        Logger &logger, std::string const &nameSpace, NRX_ZKPhysicalPackage *package,
        NRX_ZKArrayControllerPhysicalPackage *controllerPackage)
    : ManagedAssociation(logger, nameSpace, className,
                         AssociationEnd("PartComponent", controllerPackage),
                         AssociationEnd("GroupComponent", package))
{
}

}  // namespace NRX
