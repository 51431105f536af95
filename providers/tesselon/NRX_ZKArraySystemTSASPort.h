// ArraySystemTSASPort: GroupComponent = NRX_ZKArraySystem; PartComponent = NRX_ZKTSASPort.
#pragma once

#include "ManagedObject.h"

namespace NRX {

// The constructor passes both ends as pointers, so these names are enough here and the full
// headers are left to code that builds the association.
class NRX_ZKArraySystem;
class NRX_ZKTSASPort;

class NRX_ZKArraySystemTSASPort : public ManagedAssociation {
public:
    NRX_ZKArraySystemTSASPort(Logger &logger, std::string const &nameSpace,
                              NRX_ZKArraySystem *arraySystem, NRX_ZKTSASPort *port);
};

}  // namespace NRX
