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
};

}  // namespace NRX
