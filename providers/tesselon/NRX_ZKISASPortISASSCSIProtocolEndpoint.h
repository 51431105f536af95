// ISASPortISASSCSIProtocolEndpoint: Dependent = NRX_ZKISASSCSIProtocolEndpoint; Antecedent =
// NRX_ZKISASPort.
#pragma once

#include "ManagedObject.h"

namespace NRX {

// Declares a link between a controller port and its protocol endpoint; both are used only as
// pointers, so their headers stay out of this one.
class NRX_ZKISASPort;
class NRX_ZKISASSCSIProtocolEndpoint;

class NRX_ZKISASPortISASSCSIProtocolEndpoint : public ManagedAssociation {
public:
    NRX_ZKISASPortISASSCSIProtocolEndpoint(Logger &logger, std::string const &nameSpace,
                                           NRX_ZKISASPort *port,
                                           NRX_ZKISASSCSIProtocolEndpoint *endpoint);
};

}  // namespace NRX
