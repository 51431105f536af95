/*
 * Records the carrier's bootloader firmware as software installed on the array system, leaving
 * path and instance to ManagedAssociation.
 */
#include "NRX_ZKPellnCarrierBootldrInstalledFirmwareIdentity.h"

#include "NRX_ZKArraySystem.h"
#include "NRX_ZKPellanCarrierBootldrFirmware.h"

namespace NRX {

namespace {

std::string const className = "NRX_ZKPellnCarrierBootldrInstalledFirmwareIdentity";

}  // namespace

// The array system takes the System role here, whereas the element association for the same
// firmware points to the disk drive.
NRX_ZKPellnCarrierBootldrInstalledFirmwareIdentity::
    NRX_ZKPellnCarrierBootldrInstalledFirmwareIdentity(Logger &logger, std::string const &nameSpace,
                                                       NRX_ZKArraySystem *arraySystem,
                                                       NRX_ZKPellanCarrierBootldrFirmware *firmware)
    : ManagedAssociation(logger, nameSpace, className, AssociationEnd("System", arraySystem),
                         AssociationEnd("InstalledSoftware", firmware))
{
}

}  // namespace NRX
