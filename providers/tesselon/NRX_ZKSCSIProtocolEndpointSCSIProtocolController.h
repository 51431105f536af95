// SCSIProtocolEndpointSCSIProtocolController: AvailableSAP = NRX_ZKSCSIProtocolEndpoint;
// ManagedElement = NRX_ZKSCSIProtocolController.
#pragma once

#include "ManagedObject.h"

namespace NRX {

class NRX_ZKSCSIProtocolController;
class NRX_ZKSCSIProtocolEndpoint;

// It has no state or overrides of its own: the type fixes the two roles and the classes that may
// fill them, and the rest is inherited from ManagedAssociation.
class NRX_ZKSCSIProtocolEndpointSCSIProtocolController : public ManagedAssociation {
public:
    NRX_ZKSCSIProtocolEndpointSCSIProtocolController(
        Logger &logger, std::string const &nameSpace, NRX_ZKSCSIProtocolEndpoint *endpoint,
        NRX_ZKSCSIProtocolController *protocolController);
};

}  // namespace NRX
