// A firmware image of the carrier of one authenticated disk.
#pragma once

#include "ZKObject.h"

#include <string>

namespace NRX {

class NRX_ZKPellanCarrierAppFirmware : public ZKDiskObject {
public:
    NRX_ZKPellanCarrierAppFirmware(Logger &logger, std::string const &nameSpace,
                                   int controllerIndex, TesselonPhysicalDisk *disk,
                                   TesselonController *controller);

    CmpiCpp::CmpiObjectPath getPath() override;
    CmpiCpp::CmpiInstance getInstance() override;
};

}  // namespace NRX
