/*
 * Connects a SAS port, as the dependent, to the port controller it belongs to, as the antecedent.
 * The constructor supplies the names and ends, and ManagedAssociation does the rest.
 */
#include "NRX_ZKPortControllerISASPort.h"

#include "NRX_ZKISASPort.h"
#include "NRX_ZKPortController.h"

namespace NRX {

namespace {

std::string const className = "NRX_ZKPortControllerISASPort";

}  // namespace

// The controller is the first parameter but the second end.
NRX_ZKPortControllerISASPort::NRX_ZKPortControllerISASPort(Logger &logger,
                                                           std::string const &nameSpace,
                                                           NRX_ZKPortController *portController,
                                                           NRX_ZKISASPort *port)
    : ManagedAssociation(logger, nameSpace, className, AssociationEnd("Dependent", port),
                         AssociationEnd("Antecedent", portController))
{
}

}  // namespace NRX
