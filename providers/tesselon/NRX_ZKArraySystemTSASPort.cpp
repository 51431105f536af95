/*
 * Makes a port a component of its array system, as one more whole and part pair on the association
 * base.
 */
#include "NRX_ZKArraySystemTSASPort.h"

#include "NRX_ZKArraySystem.h"
#include "NRX_ZKTSASPort.h"

namespace NRX {

namespace {

std::string const className = "NRX_ZKArraySystemTSASPort";

}  // namespace

// The typed parameters let the compiler reject a port of another class before it reaches the
// PartComponent end.
NRX_ZKArraySystemTSASPort::NRX_ZKArraySystemTSASPort(Logger &logger, std::string const &nameSpace,
                                                     NRX_ZKArraySystem *arraySystem,
                                                     NRX_ZKTSASPort *port)
    : ManagedAssociation(logger, nameSpace, className,
                         AssociationEnd("GroupComponent", arraySystem),
                         AssociationEnd("PartComponent", port))
{
}

}  // namespace NRX
