/*
 * Makes a disk drive a component of its array system by naming the two ends for the association
 * base.
 */
#include "NRX_ZKArraySystemDiskDrive.h"

#include "NRX_ZKArraySystem.h"
#include "NRX_ZKDiskDrive.h"

namespace NRX {

namespace {

std::string const className = "NRX_ZKArraySystemDiskDrive";

}  // namespace

// Each object covers a single drive, so a system with eight drives needs eight of these.
NRX_ZKArraySystemDiskDrive::NRX_ZKArraySystemDiskDrive(Logger &logger, std::string const &nameSpace,
                                                       NRX_ZKArraySystem *arraySystem,
                                                       NRX_ZKDiskDrive *drive)
    : ManagedAssociation(logger, nameSpace, className,
                         AssociationEnd("GroupComponent", arraySystem),
                         AssociationEnd("PartComponent", drive))
{
}

}  // namespace NRX
