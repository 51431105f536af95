/*
 * Expresses that a protocol endpoint depends on its array system, as a two-ended association.
 */
#include "NRX_ZKArraySystemISASSCSIProtocolEndpoint.h"

#include "NRX_ZKArraySystem.h"
#include "NRX_ZKISASSCSIProtocolEndpoint.h"

namespace NRX {

namespace {

std::string const className = "NRX_ZKArraySystemISASSCSIProtocolEndpoint";

}  // namespace

// Antecedent is the side relied on and Dependent the side relying on it, so the system must be the
// Antecedent.
NRX_ZKArraySystemISASSCSIProtocolEndpoint::NRX_ZKArraySystemISASSCSIProtocolEndpoint(
    Logger &logger, std::string const &nameSpace, NRX_ZKArraySystem *arraySystem,
    NRX_ZKISASSCSIProtocolEndpoint *endpoint)
    : ManagedAssociation(logger, nameSpace, className, AssociationEnd("Antecedent", arraySystem),
                         AssociationEnd("Dependent", endpoint))
{
}

}  // namespace NRX
