/*
 * Records the carrier's application firmware as software installed on the array system, not on the
 * drive; ManagedAssociation supplies all behaviour from the two ends it is given.
 */
#include "NRX_ZKPellnCarrierAppInstalledFirmwareIdentity.h"

#include "NRX_ZKArraySystem.h"
#include "NRX_ZKPellanCarrierAppFirmware.h"

namespace NRX {

namespace {

std::string const className = "NRX_ZKPellnCarrierAppInstalledFirmwareIdentity";

}  // namespace

NRX_ZKPellnCarrierAppInstalledFirmwareIdentity::NRX_ZKPellnCarrierAppInstalledFirmwareIdentity(
    Logger &logger, std::string const &nameSpace, NRX_ZKArraySystem *arraySystem,
    NRX_ZKPellanCarrierAppFirmware *firmware)
    : ManagedAssociation(logger, nameSpace, className, AssociationEnd("System", arraySystem),
                         AssociationEnd("InstalledSoftware", firmware))
{
}

}  // namespace NRX
