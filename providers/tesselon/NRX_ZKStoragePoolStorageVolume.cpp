#include "NRX_ZKStoragePoolStorageVolume.h"

#include "NRX_ZKStoragePool.h"
#include "NRX_ZKStorageVolume.h"

namespace NRX {

namespace {

std::string const className = "NRX_ZKStoragePoolStorageVolume";

}  // namespace

NRX_ZKStoragePoolStorageVolume::NRX_ZKStoragePoolStorageVolume(Logger &logger,
                                                               std::string const &nameSpace,
                                                               NRX_ZKStoragePool *pool,
                                                               NRX_ZKStorageVolume *volume,
                                                               TesselonController *controller)
    : ManagedAssociation(logger, nameSpace, className, AssociationEnd("Antecedent", pool),
                         AssociationEnd("Dependent", volume)),
      _controller(controller)
{
}

}  // namespace NRX
