/*
 * Shows that a storage volume rests on a disk extent, with the volume as the dependent end. One
 * object holds a single pair, so a volume spread over four disks takes four of them.
 */
#include "NRX_ZKStorageExtentStorageVolume.h"

#include "NRX_ZKStorageExtent.h"
#include "NRX_ZKStorageVolume.h"

namespace NRX {

namespace {

std::string const className = "NRX_ZKStorageExtentStorageVolume";

}  // namespace

NRX_ZKStorageExtentStorageVolume::NRX_ZKStorageExtentStorageVolume(Logger &logger,
                                                                   std::string const &nameSpace,
                                                                   NRX_ZKStorageExtent *extent,
                                                                   NRX_ZKStorageVolume *volume)
    : ManagedAssociation(logger, nameSpace, className, AssociationEnd("Dependent", volume),
                         AssociationEnd("Antecedent", extent))
{
}

}  // namespace NRX
