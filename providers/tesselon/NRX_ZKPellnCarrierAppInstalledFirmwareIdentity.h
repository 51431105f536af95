// PellnCarrierAppInstalledFirmwareIdentity: System = NRX_ZKArraySystem; InstalledSoftware =
// NRX_ZKPellanCarrierAppFirmware.
#pragma once

#include "ManagedObject.h"

namespace NRX {

// Declares a link between the array system and a carrier's application firmware, with forward
// declarations standing in for the headers because only pointers are passed.
class NRX_ZKArraySystem;
class NRX_ZKPellanCarrierAppFirmware;

class NRX_ZKPellnCarrierAppInstalledFirmwareIdentity : public ManagedAssociation {
public:
    NRX_ZKPellnCarrierAppInstalledFirmwareIdentity(Logger &logger, std::string const &nameSpace,
                                                   NRX_ZKArraySystem *arraySystem,
                                                   NRX_ZKPellanCarrierAppFirmware *firmware);
};

}  // namespace NRX
