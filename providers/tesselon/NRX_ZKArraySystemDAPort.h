// ArraySystemDAPort: GroupComponent = NRX_ZKArraySystem; PartComponent = NRX_ZKDAPort.
#pragma once

#include "ManagedObject.h"

namespace NRX {

// Incomplete types suffice for the two pointer parameters below.
class NRX_ZKArraySystem;
class NRX_ZKDAPort;

// Pairs one system with one port; it declares no overrides.
class NRX_ZKArraySystemDAPort : public ManagedAssociation {
public:
    NRX_ZKArraySystemDAPort(Logger &logger, std::string const &nameSpace,
                            NRX_ZKArraySystem *arraySystem, NRX_ZKDAPort *port);
};

}  // namespace NRX
