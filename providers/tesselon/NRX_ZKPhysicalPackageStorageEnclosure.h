// PhysicalPackageStorageEnclosure: PartComponent = NRX_ZKStorageEnclosure; GroupComponent =
// NRX_ZKPhysicalPackage.
#pragma once

#include "ManagedObject.h"

namespace NRX {

class NRX_ZKPhysicalPackage;
class NRX_ZKStorageEnclosure;

class NRX_ZKPhysicalPackageStorageEnclosure : public ManagedAssociation {
public:
    // Takes the package, which is the whole, before the enclosure, which is the part. Pointers
    // suffice, so the end classes are only forward-declared above.
    NRX_ZKPhysicalPackageStorageEnclosure(Logger &logger, std::string const &nameSpace,
                                          NRX_ZKPhysicalPackage *package,
                                          NRX_ZKStorageEnclosure *enclosure);
};

}  // namespace NRX
