// DiskDriveDiskDriveFirmware: Dependent = NRX_ZKDiskDrive; Antecedent = NRX_ZKDiskDriveFirmware.
// Its instance adds the software status of the element after the references.
#pragma once

#include "ManagedObject.h"

namespace NRX {

class NRX_ZKDiskDrive;
class NRX_ZKDiskDriveFirmware;

class NRX_ZKDiskDriveDiskDriveFirmware : public ManagedAssociation {
public:
    NRX_ZKDiskDriveDiskDriveFirmware(Logger &logger, std::string const &nameSpace,
                                     NRX_ZKDiskDrive *drive, NRX_ZKDiskDriveFirmware *firmware);

    CmpiCpp::CmpiInstance getInstance() override;
};

}  // namespace NRX
