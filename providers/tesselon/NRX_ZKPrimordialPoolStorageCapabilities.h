// PrimordialPoolStorageCapabilities: ManagedElement = NRX_ZKPrimordialPool; Capabilities =
// NRX_ZKStorageCapabilities.
#pragma once

#include "ManagedObject.h"

namespace NRX {

class NRX_ZKPrimordialPool;
class NRX_ZKStorageCapabilities;

class NRX_ZKPrimordialPoolStorageCapabilities : public ManagedAssociation {
public:
    // Pool first, then capabilities, the same order as the ends. Another kind of pool cannot be
    // passed here unless its class derives from NRX_ZKPrimordialPool.
    NRX_ZKPrimordialPoolStorageCapabilities(Logger &logger, std::string const &nameSpace,
                                            NRX_ZKPrimordialPool *pool,
                                            NRX_ZKStorageCapabilities *capabilities);
};

}  // namespace NRX
