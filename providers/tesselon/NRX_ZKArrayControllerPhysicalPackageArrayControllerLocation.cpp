/*
 * Ties the controller board to the place it sits in by giving the association base one location
 * and one package.
 */
#include "NRX_ZKArrayControllerPhysicalPackageArrayControllerLocation.h"

#include "NRX_ZKArrayControllerLocation.h"
#include "NRX_ZKArrayControllerPhysicalPackage.h"

namespace NRX {

namespace {

std::string const className = "NRX_ZKArrayControllerPhysicalPackageArrayControllerLocation";

}  // namespace

// The package arrives first but becomes the second end; the role names, not the parameter order,
// say which object is the location.
NRX_ZKArrayControllerPhysicalPackageArrayControllerLocation::
    NRX_ZKArrayControllerPhysicalPackageArrayControllerLocation(
        Logger &logger, std::string const &nameSpace, NRX_ZKArrayControllerPhysicalPackage *package,
        NRX_ZKArrayControllerLocation *location)
    : ManagedAssociation(logger, nameSpace, className, AssociationEnd("PhysicalLocation", location),
                         AssociationEnd("Element", package))
{
}

}  // namespace NRX
