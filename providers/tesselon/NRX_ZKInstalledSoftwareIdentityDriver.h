// InstalledSoftwareIdentityDriver: System = NRX_ZKArraySystem; InstalledSoftware =
// NRX_ZKSoftwareIdentityDriver.
#pragma once

#include "ManagedObject.h"

namespace NRX {

// Declares a link between the array system and the driver installed on it; the constructor needs
// only pointers, so forward declarations replace the two headers.
class NRX_ZKArraySystem;
class NRX_ZKSoftwareIdentityDriver;

class NRX_ZKInstalledSoftwareIdentityDriver : public ManagedAssociation {
public:
    NRX_ZKInstalledSoftwareIdentityDriver(Logger &logger, std::string const &nameSpace,
                                          NRX_ZKArraySystem *arraySystem,
                                          NRX_ZKSoftwareIdentityDriver *driver);
};

}  // namespace NRX
