// StorageEnclosureDriveCage: PartComponent = NRX_ZKDriveCage; GroupComponent =
// NRX_ZKStorageEnclosure.
#pragma once

#include "ManagedObject.h"

namespace NRX {

class NRX_ZKDriveCage;
class NRX_ZKStorageEnclosure;

// One object covers a single pair of enclosure and cage, so an enclosure with three cages needs
// three of these.
class NRX_ZKStorageEnclosureDriveCage : public ManagedAssociation {
public:
    NRX_ZKStorageEnclosureDriveCage(Logger &logger, std::string const &nameSpace,
                                    NRX_ZKStorageEnclosure *enclosure, NRX_ZKDriveCage *cage);
};

}  // namespace NRX
