// TSASPortTSASSCSIProtocolEndpoint: Dependent = NRX_ZKTSASSCSIProtocolEndpoint; Antecedent =
// NRX_ZKTSASPort.
#pragma once

#include "ManagedObject.h"

namespace NRX {

// Forward declarations are enough here because the constructor takes both ends by pointer; the
// source file includes the full classes before it passes them to the base.
class NRX_ZKTSASPort;
class NRX_ZKTSASSCSIProtocolEndpoint;

class NRX_ZKTSASPortTSASSCSIProtocolEndpoint : public ManagedAssociation {
public:
    NRX_ZKTSASPortTSASSCSIProtocolEndpoint(Logger &logger, std::string const &nameSpace,
                                           NRX_ZKTSASPort *port,
                                           NRX_ZKTSASSCSIProtocolEndpoint *endpoint);
};

}  // namespace NRX
