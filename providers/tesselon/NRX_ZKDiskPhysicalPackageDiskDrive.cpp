/*
 * Links a disk's physical package to the drive it carries, with the drive as the Dependent end;
 * all behaviour after construction comes from ManagedAssociation.
 */
#include "NRX_ZKDiskPhysicalPackageDiskDrive.h"

#include "NRX_ZKDiskDrive.h"
#include "NRX_ZKDiskPhysicalPackage.h"

namespace NRX {

namespace {

std::string const className = "NRX_ZKDiskPhysicalPackageDiskDrive";

}  // namespace

NRX_ZKDiskPhysicalPackageDiskDrive::NRX_ZKDiskPhysicalPackageDiskDrive(
    Logger &logger, std::string const &nameSpace, NRX_ZKDiskPhysicalPackage *package,
    NRX_ZKDiskDrive *drive)
    : ManagedAssociation(logger, nameSpace, className, AssociationEnd("Dependent", drive),
                         AssociationEnd("Antecedent", package))
{
}

}  // namespace NRX
