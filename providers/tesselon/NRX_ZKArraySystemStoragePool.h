// ArraySystemStoragePool: GroupComponent = NRX_ZKArraySystem; PartComponent = NRX_ZKStoragePool.
#pragma once

#include "ManagedObject.h"

namespace NRX {

// Kept as declarations because the header never looks inside either class.
class NRX_ZKArraySystem;
class NRX_ZKStoragePool;

// Relates one pool to one system; more pools need more objects.
class NRX_ZKArraySystemStoragePool : public ManagedAssociation {
public:
    NRX_ZKArraySystemStoragePool(Logger &logger, std::string const &nameSpace,
                                 NRX_ZKArraySystem *arraySystem, NRX_ZKStoragePool *pool);
};

}  // namespace NRX
