// One physical disk as an extent of the array system.
#pragma once

#include "ZKObject.h"

#include <string>

namespace NRX {

class NRX_ZKStorageExtent : public ZKDiskObject {
public:
    NRX_ZKStorageExtent(Logger &logger, std::string const &nameSpace, int controllerIndex,
                        TesselonPhysicalDisk *disk, TesselonController *controller);

    CmpiCpp::CmpiObjectPath getPath() override;
};

}  // namespace NRX
