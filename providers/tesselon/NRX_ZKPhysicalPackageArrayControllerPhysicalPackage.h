// PhysicalPackageArrayControllerPhysicalPackage: PartComponent =
// NRX_ZKArrayControllerPhysicalPackage; GroupComponent = NRX_ZKPhysicalPackage.
#pragma once

#include "ManagedObject.h"

namespace NRX {

class NRX_ZKArrayControllerPhysicalPackage;
class NRX_ZKPhysicalPackage;

class NRX_ZKPhysicalPackageArrayControllerPhysicalPackage : public ManagedAssociation {
public:
    // Takes the whole before the part, the reverse of the order listed at the top. The two pointer
    // types differ, so swapped arguments do not compile.
    NRX_ZKPhysicalPackageArrayControllerPhysicalPackage(
        Logger &logger, std::string const &nameSpace, NRX_ZKPhysicalPackage *package,
        NRX_ZKArrayControllerPhysicalPackage *controllerPackage);
};

}  // namespace NRX
