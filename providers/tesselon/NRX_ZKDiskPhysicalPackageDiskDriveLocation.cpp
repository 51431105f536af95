/*
 * Links a disk's physical package to the place where it sits, giving ManagedAssociation the
 * location as PhysicalLocation and the package as Element.
 */
#include "NRX_ZKDiskPhysicalPackageDiskDriveLocation.h"

#include "NRX_ZKDiskDriveLocation.h"
#include "NRX_ZKDiskPhysicalPackage.h"

namespace NRX {

namespace {

std::string const className = "NRX_ZKDiskPhysicalPackageDiskDriveLocation";

}  // namespace

NRX_ZKDiskPhysicalPackageDiskDriveLocation::NRX_ZKDiskPhysicalPackageDiskDriveLocation(
    Logger &logger, std::string const &nameSpace, NRX_ZKDiskPhysicalPackage *package,
    NRX_ZKDiskDriveLocation *location)
    : ManagedAssociation(logger, nameSpace, className, AssociationEnd("PhysicalLocation", location),
                         AssociationEnd("Element", package))
{
}

}  // namespace NRX
