// DAPortSCSIProtocolEndpoint: Dependent = NRX_ZKSCSIProtocolEndpoint; Antecedent = NRX_ZKDAPort.
#pragma once

#include "ManagedObject.h"

namespace NRX {

class NRX_ZKDAPort;
class NRX_ZKSCSIProtocolEndpoint;

class NRX_ZKDAPortSCSIProtocolEndpoint : public ManagedAssociation {
public:
    // The port comes first in the arguments, although the definition registers the endpoint, the
    // Dependent end, ahead of it.
    NRX_ZKDAPortSCSIProtocolEndpoint(Logger &logger, std::string const &nameSpace,
                                     NRX_ZKDAPort *port, NRX_ZKSCSIProtocolEndpoint *endpoint);
};

}  // namespace NRX
