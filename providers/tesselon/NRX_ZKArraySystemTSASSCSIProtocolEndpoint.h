// ArraySystemTSASSCSIProtocolEndpoint: Antecedent = NRX_ZKArraySystem; Dependent =
// NRX_ZKTSASSCSIProtocolEndpoint.
#pragma once

#include "ManagedObject.h"

namespace NRX {

// Declared by name only, since this header uses pointers to both types and nothing of their
// content.
class NRX_ZKArraySystem;
class NRX_ZKTSASSCSIProtocolEndpoint;

class NRX_ZKArraySystemTSASSCSIProtocolEndpoint : public ManagedAssociation {
public:
    // The arguments run in the order of the roles, system as Antecedent and then endpoint as
    // Dependent.
    NRX_ZKArraySystemTSASSCSIProtocolEndpoint(Logger &logger, std::string const &nameSpace,
                                              NRX_ZKArraySystem *arraySystem,
                                              NRX_ZKTSASSCSIProtocolEndpoint *endpoint);
};

}  // namespace NRX
