// The access statistics of one disk that keeps them.
#pragma once

#include "ZKObject.h"

#include <string>

namespace NRX {

class NRX_ZKMediaAccessStatData : public ZKDiskObject {
public:
    NRX_ZKMediaAccessStatData(Logger &logger, std::string const &nameSpace, int controllerIndex,
                              TesselonPhysicalDisk *disk, TesselonController *controller);

    CmpiCpp::CmpiObjectPath getPath() override;
    CmpiCpp::CmpiInstance getInstance() override;
};

}  // namespace NRX
