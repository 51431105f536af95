// One physical disk as an extent of the array system: its whole raw
// capacity, with the disk's status read from the controller's last-seen list.
#pragma once

#include "ZKObject.h"

#include <string>

namespace NRX {

class NRX_ZKStorageExtent : public ZKDiskObject {
public:
    NRX_ZKStorageExtent(Logger &logger, std::string const &nameSpace, int controllerIndex,
                        TesselonPhysicalDisk *disk, TesselonController *controller);

    CmpiCpp::CmpiObjectPath getPath() override;
    CmpiCpp::CmpiInstance getInstance() override;
};

}  // namespace NRX
