// ArraySystemPrimordialPool: GroupComponent = NRX_ZKArraySystem; PartComponent =
// NRX_ZKPrimordialPool.
#pragma once

#include "ManagedObject.h"

namespace NRX {

// No member of either class is used here, so declarations are enough.
class NRX_ZKArraySystem;
class NRX_ZKPrimordialPool;

// Links one system to one pool for its whole lifetime.
class NRX_ZKArraySystemPrimordialPool : public ManagedAssociation {
public:
    NRX_ZKArraySystemPrimordialPool(Logger &logger, std::string const &nameSpace,
                                    NRX_ZKArraySystem *arraySystem, NRX_ZKPrimordialPool *pool);
};

}  // namespace NRX
