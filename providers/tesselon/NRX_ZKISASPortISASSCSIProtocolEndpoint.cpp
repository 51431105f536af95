/*
 * Links a controller port to the protocol endpoint that runs on it, with ManagedAssociation doing
 * all the work once it has the class name and the ends.
 */
#include "NRX_ZKISASPortISASSCSIProtocolEndpoint.h"

#include "NRX_ZKISASPort.h"
#include "NRX_ZKISASSCSIProtocolEndpoint.h"

namespace NRX {

namespace {

std::string const className = "NRX_ZKISASPortISASSCSIProtocolEndpoint";

}  // namespace

NRX_ZKISASPortISASSCSIProtocolEndpoint::NRX_ZKISASPortISASSCSIProtocolEndpoint(
    Logger &logger, std::string const &nameSpace, NRX_ZKISASPort *port,
    NRX_ZKISASSCSIProtocolEndpoint *endpoint)
    : ManagedAssociation(logger, nameSpace, className, AssociationEnd("Dependent", endpoint),
                         AssociationEnd("Antecedent", port))
{
}

}  // namespace NRX
