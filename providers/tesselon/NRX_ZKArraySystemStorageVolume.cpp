/*
 * Makes a storage volume a component of its array system by filling in the two ends of a general
 * association.
 */
#include "NRX_ZKArraySystemStorageVolume.h"

#include "NRX_ZKArraySystem.h"
#include "NRX_ZKStorageVolume.h"

namespace NRX {

namespace {

std::string const className = "NRX_ZKArraySystemStorageVolume";

}  // namespace

// The group is the system and the part the volume. The parameter order matches the end order here,
// unlike in the package associations.
NRX_ZKArraySystemStorageVolume::NRX_ZKArraySystemStorageVolume(Logger &logger,
                                                               std::string const &nameSpace,
                                                               NRX_ZKArraySystem *arraySystem,
                                                               NRX_ZKStorageVolume *volume)
    : ManagedAssociation(logger, nameSpace, className,
                         AssociationEnd("GroupComponent", arraySystem),
                         AssociationEnd("PartComponent", volume))
{
}

}  // namespace NRX
