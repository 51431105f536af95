/*
 * Ties a SCSI protocol endpoint to the array system it depends on, using the association base.
 */
#include "NRX_ZKArraySystemSCSIProtocolEndpoint.h"

#include "NRX_ZKArraySystem.h"
#include "NRX_ZKSCSIProtocolEndpoint.h"

namespace NRX {

namespace {

std::string const className = "NRX_ZKArraySystemSCSIProtocolEndpoint";

}  // namespace

// The system comes first as Antecedent, the endpoint second as Dependent; reversing the names
// would reverse the dependency.
NRX_ZKArraySystemSCSIProtocolEndpoint::NRX_ZKArraySystemSCSIProtocolEndpoint(
    Logger &logger, std::string const &nameSpace, NRX_ZKArraySystem *arraySystem,
    NRX_ZKSCSIProtocolEndpoint *endpoint)
    : ManagedAssociation(logger, nameSpace, className, AssociationEnd("Antecedent", arraySystem),
                         AssociationEnd("Dependent", endpoint))
{
}

}  // namespace NRX
