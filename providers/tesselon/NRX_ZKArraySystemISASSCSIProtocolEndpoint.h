// ArraySystemISASSCSIProtocolEndpoint: Antecedent = NRX_ZKArraySystem; Dependent =
// NRX_ZKISASSCSIProtocolEndpoint.
#pragma once

#include "ManagedObject.h"

namespace NRX {

// Both types stay incomplete here; the source file includes their headers before building the
// ends.
class NRX_ZKArraySystem;
class NRX_ZKISASSCSIProtocolEndpoint;

// This is a dependency, not a group and part link, though it shares the same base class.
class NRX_ZKArraySystemISASSCSIProtocolEndpoint : public ManagedAssociation {
public:
    NRX_ZKArraySystemISASSCSIProtocolEndpoint(Logger &logger, std::string const &nameSpace,
                                              NRX_ZKArraySystem *arraySystem,
                                              NRX_ZKISASSCSIProtocolEndpoint *endpoint);
};

}  // namespace NRX
