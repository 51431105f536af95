// PellnCarrierBootldrInstalledFirmwareIdentity: System = NRX_ZKArraySystem; InstalledSoftware =
// NRX_ZKPellanCarrierBootldrFirmware.
#pragma once

#include "ManagedObject.h"

namespace NRX {

class NRX_ZKArraySystem;
class NRX_ZKPellanCarrierBootldrFirmware;

// Adds nothing to its base but a constructor, so behaviour comes from ManagedAssociation. Both
// ends are pointers, which is why forward declarations are enough here.
class NRX_ZKPellnCarrierBootldrInstalledFirmwareIdentity : public ManagedAssociation {
public:
    NRX_ZKPellnCarrierBootldrInstalledFirmwareIdentity(
        Logger &logger, std::string const &nameSpace, NRX_ZKArraySystem *arraySystem,
        NRX_ZKPellanCarrierBootldrFirmware *firmware);
};

}  // namespace NRX
