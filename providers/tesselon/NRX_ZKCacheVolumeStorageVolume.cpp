/*
 * Joins two storage volumes in one association that also owns them. The public constructor wraps
 * the raw pointers at once and delegates to the private one, which gives the base its ends and
 * then stores the owners.
 */
#include "NRX_ZKCacheVolumeStorageVolume.h"

#include "NRX_ZKStorageVolume.h"

namespace NRX {

namespace {

std::string const className = "NRX_ZKCacheVolumeStorageVolume";

}  // namespace

// The volumes must be two distinct objects made with new, because each gets its own owner and the
// same pointer twice would be deleted twice.
NRX_ZKCacheVolumeStorageVolume::NRX_ZKCacheVolumeStorageVolume(Logger &logger,
                                                               std::string const &nameSpace,
                                                               NRX_ZKStorageVolume *dependent,
                                                               NRX_ZKStorageVolume *antecedent)
    : NRX_ZKCacheVolumeStorageVolume(logger, nameSpace,
                                     std::unique_ptr<NRX_ZKStorageVolume>(dependent),
                                     std::unique_ptr<NRX_ZKStorageVolume>(antecedent))
{
}

// The base is initialized before the members, so get() reads both pointers before std::move
// empties the parameters. If the base throws, the parameters still delete the volumes.
NRX_ZKCacheVolumeStorageVolume::NRX_ZKCacheVolumeStorageVolume(
    Logger &logger, std::string const &nameSpace, std::unique_ptr<NRX_ZKStorageVolume> dependent,
    std::unique_ptr<NRX_ZKStorageVolume> antecedent)
    : ManagedAssociation(logger, nameSpace, className, AssociationEnd("Dependent", dependent.get()),
                         AssociationEnd("Antecedent", antecedent.get())),
      _dependent(std::move(dependent)), _antecedent(std::move(antecedent))
{
}

NRX_ZKCacheVolumeStorageVolume::~NRX_ZKCacheVolumeStorageVolume()
{
    // Its own "dxtor()" first; then the cache LUN's volume, then the data
    // LUN's.
    logDestruction();
    // Left to themselves, the members would be destroyed in reverse order of declaration,
    // _antecedent first; the explicit resets turn that round.
    _dependent.reset();
    _antecedent.reset();
}

}  // namespace NRX
