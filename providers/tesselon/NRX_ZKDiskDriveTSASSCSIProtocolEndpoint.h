// DiskDriveTSASSCSIProtocolEndpoint: AvailableSAP = NRX_ZKTSASSCSIProtocolEndpoint; ManagedElement
// = NRX_ZKDiskDrive.
#pragma once

#include "ManagedObject.h"

namespace NRX {

class NRX_ZKDiskDrive;
class NRX_ZKTSASSCSIProtocolEndpoint;

class NRX_ZKDiskDriveTSASSCSIProtocolEndpoint : public ManagedAssociation {
public:
    // The drive is the first argument here but the second end in the definition, which lists the
    // endpoint first; the role names, not the argument order, fix the meaning.
    NRX_ZKDiskDriveTSASSCSIProtocolEndpoint(Logger &logger, std::string const &nameSpace,
                                            NRX_ZKDiskDrive *drive,
                                            NRX_ZKTSASSCSIProtocolEndpoint *endpoint);
};

}  // namespace NRX
