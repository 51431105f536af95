// ArrayControllerPhysicalPackageArrayControllerLocation: PhysicalLocation =
// NRX_ZKArrayControllerLocation; Element = NRX_ZKArrayControllerPhysicalPackage.
#pragma once

#include "ManagedObject.h"

namespace NRX {

// Forward declarations are enough here because both classes appear as pointers; the source file
// includes the full definitions.
class NRX_ZKArrayControllerLocation;
class NRX_ZKArrayControllerPhysicalPackage;

// One object stands for one package and location pair, fixed when it is constructed.
class NRX_ZKArrayControllerPhysicalPackageArrayControllerLocation : public ManagedAssociation {
public:
    NRX_ZKArrayControllerPhysicalPackageArrayControllerLocation(
        Logger &logger, std::string const &nameSpace, NRX_ZKArrayControllerPhysicalPackage *package,
        NRX_ZKArrayControllerLocation *location);
};

}  // namespace NRX
