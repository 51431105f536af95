/*
 * Links a port to the protocol endpoint that depends on it, passing both ends and the class name
 * to ManagedAssociation; the class adds no behaviour beyond its constructor.
 */
#include "NRX_ZKDAPortSCSIProtocolEndpoint.h"

#include "NRX_ZKDAPort.h"
#include "NRX_ZKSCSIProtocolEndpoint.h"

namespace NRX {

namespace {

std::string const className = "NRX_ZKDAPortSCSIProtocolEndpoint";

}  // namespace

NRX_ZKDAPortSCSIProtocolEndpoint::NRX_ZKDAPortSCSIProtocolEndpoint(
    Logger &logger, std::string const &nameSpace, NRX_ZKDAPort *port,
    NRX_ZKSCSIProtocolEndpoint *endpoint)
    : ManagedAssociation(logger, nameSpace, className, AssociationEnd("Dependent", endpoint),
                         AssociationEnd("Antecedent", port))
{
}

}  // namespace NRX
