/*
 * Links the physical package, as the element, to the location of its array system. The constructor
 * passes the class name and both named ends to ManagedAssociation and does nothing more.
 */
#include "NRX_ZKPhysicalPackageArraySystemLocation.h"

#include "NRX_ZKArraySystemLocation.h"
#include "NRX_ZKPhysicalPackage.h"

namespace NRX {

namespace {

std::string const className = "NRX_ZKPhysicalPackageArraySystemLocation";

}  // namespace

NRX_ZKPhysicalPackageArraySystemLocation::NRX_ZKPhysicalPackageArraySystemLocation(
    Logger &logger, std::string const &nameSpace, NRX_ZKPhysicalPackage *package,
    NRX_ZKArraySystemLocation *location)
    : ManagedAssociation(logger, nameSpace, className, AssociationEnd("PhysicalLocation", location),
                         AssociationEnd("Element", package))
{
}

}  // namespace NRX
