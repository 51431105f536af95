// ArraySystemSCSIProtocolEndpoint: Antecedent = NRX_ZKArraySystem; Dependent =
// NRX_ZKSCSIProtocolEndpoint.
#pragma once

#include "ManagedObject.h"

namespace NRX {

// Declarations avoid pulling the endpoint and system headers into each includer.
class NRX_ZKArraySystem;
class NRX_ZKSCSIProtocolEndpoint;

// Carries a dependency between exactly two objects and adds no fields.
class NRX_ZKArraySystemSCSIProtocolEndpoint : public ManagedAssociation {
public:
    NRX_ZKArraySystemSCSIProtocolEndpoint(Logger &logger, std::string const &nameSpace,
                                          NRX_ZKArraySystem *arraySystem,
                                          NRX_ZKSCSIProtocolEndpoint *endpoint);
};

}  // namespace NRX
