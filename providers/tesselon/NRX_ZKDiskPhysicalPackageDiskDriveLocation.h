// DiskPhysicalPackageDiskDriveLocation: PhysicalLocation = NRX_ZKDiskDriveLocation; Element =
// NRX_ZKDiskPhysicalPackage.
#pragma once

#include "ManagedObject.h"

namespace NRX {

class NRX_ZKDiskDriveLocation;
class NRX_ZKDiskPhysicalPackage;

class NRX_ZKDiskPhysicalPackageDiskDriveLocation : public ManagedAssociation {
public:
    // The package is the first argument although its Element role is registered second. Both
    // arguments are plain pointers, and this class declares no members to hold them.
    NRX_ZKDiskPhysicalPackageDiskDriveLocation(Logger &logger, std::string const &nameSpace,
                                               NRX_ZKDiskPhysicalPackage *package,
                                               NRX_ZKDiskDriveLocation *location);
};

}  // namespace NRX
