/*
 * Records that a port belongs to an array system, using the base class for everything beyond the
 * choice of ends.
 */
#include "NRX_ZKArraySystemDAPort.h"

#include "NRX_ZKArraySystem.h"
#include "NRX_ZKDAPort.h"

namespace NRX {

namespace {

std::string const className = "NRX_ZKArraySystemDAPort";

}  // namespace

// The system is the group and the port its part, one association object for each pair.
NRX_ZKArraySystemDAPort::NRX_ZKArraySystemDAPort(Logger &logger, std::string const &nameSpace,
                                                 NRX_ZKArraySystem *arraySystem, NRX_ZKDAPort *port)
    : ManagedAssociation(logger, nameSpace, className,
                         AssociationEnd("GroupComponent", arraySystem),
                         AssociationEnd("PartComponent", port))
{
}

}  // namespace NRX
