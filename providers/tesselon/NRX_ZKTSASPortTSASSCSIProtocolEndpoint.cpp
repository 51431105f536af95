/*
 * Hands the two ends to ManagedAssociation with their roles fixed: callers give the port first and
 * the endpoint second, while the base receives the endpoint first, as Dependent.
 */
#include "NRX_ZKTSASPortTSASSCSIProtocolEndpoint.h"

#include "NRX_ZKTSASPort.h"
#include "NRX_ZKTSASSCSIProtocolEndpoint.h"

namespace NRX {

namespace {

std::string const className = "NRX_ZKTSASPortTSASSCSIProtocolEndpoint";

}  // namespace

NRX_ZKTSASPortTSASSCSIProtocolEndpoint::NRX_ZKTSASPortTSASSCSIProtocolEndpoint(
    Logger &logger, std::string const &nameSpace, NRX_ZKTSASPort *port,
    NRX_ZKTSASSCSIProtocolEndpoint *endpoint)
    : ManagedAssociation(logger, nameSpace, className, AssociationEnd("Dependent", endpoint),
                         AssociationEnd("Antecedent", port))
{
}

}  // namespace NRX
