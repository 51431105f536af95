#include "NRX_ZKPrimordialPoolStoragePool.h"

#include "NRX_ZKPrimordialPool.h"
#include "NRX_ZKStoragePool.h"

namespace NRX {

namespace {

std::string const className = "NRX_ZKPrimordialPoolStoragePool";

}  // namespace

NRX_ZKPrimordialPoolStoragePool::NRX_ZKPrimordialPoolStoragePool(
    Logger &logger, std::string const &nameSpace, NRX_ZKPrimordialPool *primordialPool,
    NRX_ZKStoragePool *pool, TesselonController *controller)
    : ManagedAssociation(logger, nameSpace, className, AssociationEnd("Dependent", pool),
                         AssociationEnd("Antecedent", primordialPool)),
      _controller(controller)
{
}

}  // namespace NRX
