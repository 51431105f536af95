// One physical disk as a drive of the array system; its "Identify" blinks the disk.
#pragma once

#include "ZKObject.h"

#include <string>

namespace NRX {

class NRX_ZKDiskDrive : public ZKDiskObject {
public:
    NRX_ZKDiskDrive(Logger &logger, std::string const &nameSpace, int controllerIndex,
                    TesselonPhysicalDisk *disk, TesselonController *controller);

    CmpiCpp::CmpiObjectPath getPath() override;
    CmpiCpp::CmpiInstance getInstance() override;

    // "Identify" with its "Duration": the disk blinks.
    unsigned int Identify(CmpiCpp::CmpiName const &methodName, CmpiCpp::CmpiArgs const &in);
};

}  // namespace NRX
