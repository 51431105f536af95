/*
 * Makes a port a component of its array system, with the pair stored through the association base
 * class.
 */
#include "NRX_ZKArraySystemISASPort.h"

#include "NRX_ZKArraySystem.h"
#include "NRX_ZKISASPort.h"

namespace NRX {

namespace {

std::string const className = "NRX_ZKArraySystemISASPort";

}  // namespace

// The system takes the group role and the port the part role; several ports mean several
// association objects.
NRX_ZKArraySystemISASPort::NRX_ZKArraySystemISASPort(Logger &logger, std::string const &nameSpace,
                                                     NRX_ZKArraySystem *arraySystem,
                                                     NRX_ZKISASPort *port)
    : ManagedAssociation(logger, nameSpace, className,
                         AssociationEnd("GroupComponent", arraySystem),
                         AssociationEnd("PartComponent", port))
{
}

}  // namespace NRX
