// The firmware of one disk with a serial number.
#pragma once

#include "ZKObject.h"

#include <string>

namespace NRX {

class NRX_ZKDiskDriveFirmware : public ZKDiskObject {
public:
    NRX_ZKDiskDriveFirmware(Logger &logger, std::string const &nameSpace, int controllerIndex,
                            TesselonPhysicalDisk *disk, TesselonController *controller);

    CmpiCpp::CmpiObjectPath getPath() override;
    CmpiCpp::CmpiInstance getInstance() override;
};

}  // namespace NRX
