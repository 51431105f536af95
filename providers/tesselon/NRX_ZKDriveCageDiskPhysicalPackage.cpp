/*
 * Links a drive cage to a disk package as whole and part; everything beyond naming the class and
 * its two ends is left to ManagedAssociation.
 */
#include "NRX_ZKDriveCageDiskPhysicalPackage.h"

#include "NRX_ZKDiskPhysicalPackage.h"
#include "NRX_ZKDriveCage.h"

namespace NRX {

namespace {

std::string const className = "NRX_ZKDriveCageDiskPhysicalPackage";

}  // namespace

// The ends go to the base in the opposite order to the parameters, so check the role name beside
// each pointer when editing.
NRX_ZKDriveCageDiskPhysicalPackage::NRX_ZKDriveCageDiskPhysicalPackage(
    Logger &logger, std::string const &nameSpace, NRX_ZKDriveCage *cage,
    NRX_ZKDiskPhysicalPackage *package)
    : ManagedAssociation(logger, nameSpace, className, AssociationEnd("PartComponent", package),
                         AssociationEnd("GroupComponent", cage))
{
}

}  // namespace NRX
