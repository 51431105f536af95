/*
 * Puts a primordial pool under its array system by passing both to the association base as whole
 * and part.
 */
#include "NRX_ZKArraySystemPrimordialPool.h"

#include "NRX_ZKArraySystem.h"
#include "NRX_ZKPrimordialPool.h"

namespace NRX {

namespace {

std::string const className = "NRX_ZKArraySystemPrimordialPool";

}  // namespace

// The class name passed to the base identifies this association, while the role names tell the two
// objects apart; both must suit the CIM class being published.
NRX_ZKArraySystemPrimordialPool::NRX_ZKArraySystemPrimordialPool(Logger &logger,
                                                                 std::string const &nameSpace,
                                                                 NRX_ZKArraySystem *arraySystem,
                                                                 NRX_ZKPrimordialPool *pool)
    : ManagedAssociation(logger, nameSpace, className,
                         AssociationEnd("GroupComponent", arraySystem),
                         AssociationEnd("PartComponent", pool))
{
}

}  // namespace NRX
