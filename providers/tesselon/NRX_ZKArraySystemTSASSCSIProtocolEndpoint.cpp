/*
 * Links an array system to a protocol endpoint by handing both, each under its role name, to
 * ManagedAssociation, which this class extends without state of its own.
 */
#include "NRX_ZKArraySystemTSASSCSIProtocolEndpoint.h"

#include "NRX_ZKArraySystem.h"
#include "NRX_ZKTSASSCSIProtocolEndpoint.h"

namespace NRX {

namespace {

// Built during static initialization, so no object of this class may be constructed by another
// file's static initializer.
std::string const className = "NRX_ZKArraySystemTSASSCSIProtocolEndpoint";

}  // namespace

NRX_ZKArraySystemTSASSCSIProtocolEndpoint::NRX_ZKArraySystemTSASSCSIProtocolEndpoint(
    Logger &logger, std::string const &nameSpace, NRX_ZKArraySystem *arraySystem,
    NRX_ZKTSASSCSIProtocolEndpoint *endpoint)
    : ManagedAssociation(logger, nameSpace, className, AssociationEnd("Antecedent", arraySystem),
                         AssociationEnd("Dependent", endpoint))
{
}

}  // namespace NRX
