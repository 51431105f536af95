// DriveCageDiskPhysicalPackage: PartComponent = NRX_ZKDiskPhysicalPackage; GroupComponent =
// NRX_ZKDriveCage.
#pragma once

#include "ManagedObject.h"

namespace NRX {

// Declares a link between a cage and a disk package; forward declarations are enough because the
// constructor takes only pointers to both.
class NRX_ZKDiskPhysicalPackage;
class NRX_ZKDriveCage;

class NRX_ZKDriveCageDiskPhysicalPackage : public ManagedAssociation {
public:
    NRX_ZKDriveCageDiskPhysicalPackage(Logger &logger, std::string const &nameSpace,
                                       NRX_ZKDriveCage *cage, NRX_ZKDiskPhysicalPackage *package);
};

}  // namespace NRX
