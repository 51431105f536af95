/*
 * Links a drive to the storage extent that depends on it, leaving the path and instance to
 * ManagedAssociation.
 */
#include "NRX_ZKDiskDriveStorageExtent.h"

#include "NRX_ZKDiskDrive.h"
#include "NRX_ZKStorageExtent.h"

namespace NRX {

namespace {

std::string const className = "NRX_ZKDiskDriveStorageExtent";

}  // namespace

// The role strings decide the direction: the drive is the Antecedent, and exchanging the two names
// would make the drive depend on its extent.
NRX_ZKDiskDriveStorageExtent::NRX_ZKDiskDriveStorageExtent(Logger &logger,
                                                           std::string const &nameSpace,
                                                           NRX_ZKDiskDrive *drive,
                                                           NRX_ZKStorageExtent *extent)
    : ManagedAssociation(logger, nameSpace, className, AssociationEnd("Antecedent", drive),
                         AssociationEnd("Dependent", extent))
{
}

}  // namespace NRX
