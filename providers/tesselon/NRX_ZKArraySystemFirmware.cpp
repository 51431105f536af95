/*
 * Connects firmware to the array system it is installed on, through two named ends of an
 * association.
 */
#include "NRX_ZKArraySystemFirmware.h"

#include "NRX_ZKArraySystem.h"
#include "NRX_ZKFirmware.h"

namespace NRX {

namespace {

std::string const className = "NRX_ZKArraySystemFirmware";

}  // namespace

// The roles are System and InstalledSoftware, not the group and part names used for hardware
// components.
NRX_ZKArraySystemFirmware::NRX_ZKArraySystemFirmware(Logger &logger, std::string const &nameSpace,
                                                     NRX_ZKArraySystem *arraySystem,
                                                     NRX_ZKFirmware *firmware)
    : ManagedAssociation(logger, nameSpace, className, AssociationEnd("System", arraySystem),
                         AssociationEnd("InstalledSoftware", firmware))
{
}

}  // namespace NRX
