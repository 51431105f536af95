// One logical disk as a volume of the array system; its "Identify" blinks the disk's physical
// disks.
#pragma once

#include "ZKObject.h"

#include <string>

namespace NRX {

// Data and package redundancy of a RAID level (fault tolerance); -1 where
// the level has none and the property is left out.
struct LogicalRedundancy {
    int data;
    int package;
};
LogicalRedundancy logicalRedundancy(int tolerance);

class NRX_ZKStorageVolume : public ZKLogicalObject {
public:
    NRX_ZKStorageVolume(Logger &logger, std::string const &nameSpace, int controllerIndex,
                        TesselonLogicalDisk *disk, TesselonController *controller);

    CmpiCpp::CmpiObjectPath getPath() override;
    // Read from the controller's last-seen logical disks; a disk that has
    // left them is refused with code 100.
    CmpiCpp::CmpiInstance getInstance() override;

    // "Identify" with its "Duration": the physical disks of the logical disk blink.
    unsigned int Identify(CmpiCpp::CmpiName const &methodName, CmpiCpp::CmpiArgs const &in);

private:
    TesselonAcceleratorStatusEnum _acceleratorStatus;
};

}  // namespace NRX
