// The package of one disk.
#pragma once

#include "ZKObject.h"

#include <string>

namespace NRX {

// Relies on the disk base class for its fields and lookup, and adds just the package's own keys
// and properties.
class NRX_ZKDiskPhysicalPackage : public ZKDiskObject {
public:
    NRX_ZKDiskPhysicalPackage(Logger &logger, std::string const &nameSpace, int controllerIndex,
                              TesselonPhysicalDisk *disk, TesselonController *controller);

    CmpiCpp::CmpiObjectPath getPath() override;
    CmpiCpp::CmpiInstance getInstance() override;
};

}  // namespace NRX
