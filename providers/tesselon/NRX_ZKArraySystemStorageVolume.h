// ArraySystemStorageVolume: GroupComponent = NRX_ZKArraySystem; PartComponent =
// NRX_ZKStorageVolume.
#pragma once

#include "ManagedObject.h"

namespace NRX {

// The constructor names these types through pointers, so declarations suffice.
class NRX_ZKArraySystem;
class NRX_ZKStorageVolume;

// Inherits its behaviour and adds the typed constructor.
class NRX_ZKArraySystemStorageVolume : public ManagedAssociation {
public:
    NRX_ZKArraySystemStorageVolume(Logger &logger, std::string const &nameSpace,
                                   NRX_ZKArraySystem *arraySystem, NRX_ZKStorageVolume *volume);
};

}  // namespace NRX
