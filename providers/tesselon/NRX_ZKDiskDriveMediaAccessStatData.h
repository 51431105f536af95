// DiskDriveMediaAccessStatData: ManagedElement = NRX_ZKDiskDrive; Stats =
// NRX_ZKMediaAccessStatData.
#pragma once

#include "ManagedObject.h"

namespace NRX {

class NRX_ZKDiskDrive;
class NRX_ZKMediaAccessStatData;

class NRX_ZKDiskDriveMediaAccessStatData : public ManagedAssociation {
public:
    // Drive and statistics have unrelated pointer types, so swapping the arguments by mistake
    // fails to compile; the role names are set in the definition.
    NRX_ZKDiskDriveMediaAccessStatData(Logger &logger, std::string const &nameSpace,
                                       NRX_ZKDiskDrive *drive,
                                       NRX_ZKMediaAccessStatData *statistics);
};

}  // namespace NRX
