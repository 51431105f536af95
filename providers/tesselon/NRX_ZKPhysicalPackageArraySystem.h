// PhysicalPackageArraySystem: Dependent = NRX_ZKArraySystem; Antecedent = NRX_ZKPhysicalPackage.
#pragma once

#include "ManagedObject.h"

namespace NRX {

class NRX_ZKArraySystem;
class NRX_ZKPhysicalPackage;

// A ManagedAssociation with fixed end names: it overrides nothing and keeps no state of its own,
// so changes to the base class reach it directly.
class NRX_ZKPhysicalPackageArraySystem : public ManagedAssociation {
public:
    NRX_ZKPhysicalPackageArraySystem(Logger &logger, std::string const &nameSpace,
                                     NRX_ZKPhysicalPackage *package,
                                     NRX_ZKArraySystem *arraySystem);
};

}  // namespace NRX
