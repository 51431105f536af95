// DiskPhysicalPackageDiskDrive: Dependent = NRX_ZKDiskDrive; Antecedent =
// NRX_ZKDiskPhysicalPackage.
#pragma once

#include "ManagedObject.h"

namespace NRX {

class NRX_ZKDiskDrive;
class NRX_ZKDiskPhysicalPackage;

class NRX_ZKDiskPhysicalPackageDiskDrive : public ManagedAssociation {
public:
    // Package first, drive second; the definition names the ends in the opposite order, Dependent
    // before Antecedent.
    NRX_ZKDiskPhysicalPackageDiskDrive(Logger &logger, std::string const &nameSpace,
                                       NRX_ZKDiskPhysicalPackage *package, NRX_ZKDiskDrive *drive);
};

}  // namespace NRX
