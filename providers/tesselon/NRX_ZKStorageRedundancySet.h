// The spares of one logical disk.
#pragma once

#include "ZKObject.h"

#include <string>

namespace NRX {

class NRX_ZKStorageRedundancySet : public ZKLogicalObject {
public:
    NRX_ZKStorageRedundancySet(Logger &logger, std::string const &nameSpace, int controllerIndex,
                               TesselonLogicalDisk *disk, TesselonController *controller);

    CmpiCpp::CmpiObjectPath getPath() override;
};

}  // namespace NRX
