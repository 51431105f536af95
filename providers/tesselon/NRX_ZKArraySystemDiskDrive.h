// ArraySystemDiskDrive: GroupComponent = NRX_ZKArraySystem; PartComponent = NRX_ZKDiskDrive.
#pragma once

#include "ManagedObject.h"

namespace NRX {

// The pointer parameters need just the class names, not their definitions.
class NRX_ZKArraySystem;
class NRX_ZKDiskDrive;

// The pair is set in the constructor and has no setter here.
class NRX_ZKArraySystemDiskDrive : public ManagedAssociation {
public:
    NRX_ZKArraySystemDiskDrive(Logger &logger, std::string const &nameSpace,
                               NRX_ZKArraySystem *arraySystem, NRX_ZKDiskDrive *drive);
};

}  // namespace NRX
