// DiskDriveStorageExtent: Antecedent = NRX_ZKDiskDrive; Dependent = NRX_ZKStorageExtent.
#pragma once

#include "ManagedObject.h"

namespace NRX {

// Only pointers to these classes appear below, so files that include this header are not tied to
// the full drive and extent headers.
class NRX_ZKDiskDrive;
class NRX_ZKStorageExtent;

class NRX_ZKDiskDriveStorageExtent : public ManagedAssociation {
public:
    NRX_ZKDiskDriveStorageExtent(Logger &logger, std::string const &nameSpace,
                                 NRX_ZKDiskDrive *drive, NRX_ZKStorageExtent *extent);
};

}  // namespace NRX
