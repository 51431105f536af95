// PhysicalPackageArraySystemLocation: PhysicalLocation = NRX_ZKArraySystemLocation; Element =
// NRX_ZKPhysicalPackage.
#pragma once

#include "ManagedObject.h"

namespace NRX {

class NRX_ZKArraySystemLocation;
class NRX_ZKPhysicalPackage;

class NRX_ZKPhysicalPackageArraySystemLocation : public ManagedAssociation {
public:
    // The package comes first here although the location is the first end given to the base.
    // Distinct pointer types let the compiler reject a swapped call.
    NRX_ZKPhysicalPackageArraySystemLocation(Logger &logger, std::string const &nameSpace,
                                             NRX_ZKPhysicalPackage *package,
                                             NRX_ZKArraySystemLocation *location);
};

}  // namespace NRX
