// StorageExtentStorageVolume: Dependent = NRX_ZKStorageVolume; Antecedent = NRX_ZKStorageExtent.
#pragma once

#include "ManagedObject.h"

namespace NRX {

class NRX_ZKStorageExtent;
class NRX_ZKStorageVolume;

class NRX_ZKStorageExtentStorageVolume : public ManagedAssociation {
public:
    // The extent comes first in the argument list and the volume second, following the class name
    // and not the order of the roles.
    NRX_ZKStorageExtentStorageVolume(Logger &logger, std::string const &nameSpace,
                                     NRX_ZKStorageExtent *extent, NRX_ZKStorageVolume *volume);
};

}  // namespace NRX
