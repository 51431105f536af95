// The setting of one logical disk.
#pragma once

#include "ZKObject.h"

#include <string>

namespace NRX {

class NRX_ZKStorageSetting : public ZKLogicalObject {
public:
    NRX_ZKStorageSetting(Logger &logger, std::string const &nameSpace, int controllerIndex,
                         TesselonLogicalDisk *disk, TesselonController *controller);

    CmpiCpp::CmpiObjectPath getPath() override;
    // The redundancy goals of the logical disk's RAID level, read from the
    // controller's last-seen logical disks; a disk that has left them is
    // refused with code 100.
    CmpiCpp::CmpiInstance getInstance() override;
};

}  // namespace NRX
