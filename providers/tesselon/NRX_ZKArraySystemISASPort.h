// ArraySystemISASPort: GroupComponent = NRX_ZKArraySystem; PartComponent = NRX_ZKISASPort.
#pragma once

#include "ManagedObject.h"

namespace NRX {

// Declaring the classes keeps their headers out of every includer.
class NRX_ZKArraySystem;
class NRX_ZKISASPort;

// Holds one system and port pair, chosen at construction.
class NRX_ZKArraySystemISASPort : public ManagedAssociation {
public:
    NRX_ZKArraySystemISASPort(Logger &logger, std::string const &nameSpace,
                              NRX_ZKArraySystem *arraySystem, NRX_ZKISASPort *port);
};

}  // namespace NRX
