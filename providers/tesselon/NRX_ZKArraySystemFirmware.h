// ArraySystemFirmware: System = NRX_ZKArraySystem; InstalledSoftware = NRX_ZKFirmware.
#pragma once

#include "ManagedObject.h"

namespace NRX {

// Names alone are enough for the pointers in the constructor.
class NRX_ZKArraySystem;
class NRX_ZKFirmware;

// A constructor is all it adds to the association base.
class NRX_ZKArraySystemFirmware : public ManagedAssociation {
public:
    NRX_ZKArraySystemFirmware(Logger &logger, std::string const &nameSpace,
                              NRX_ZKArraySystem *arraySystem, NRX_ZKFirmware *firmware);
};

}  // namespace NRX
