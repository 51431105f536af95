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
    // The status stored by the last refresh; reads nothing else.
    CmpiCpp::CmpiInstance getInstance() override;

    // The redundancy status: 2 while the logical disk has a spare
    // available, else 4 (also when the controller no longer lists it).
    void manageDynamic(bool sendIndications, CmpiCpp::CmpiContext ctx);
    int getRedundancyStatus() const { return _redundancyStatus; }

private:
    int _redundancyStatus = 2;
};

}  // namespace NRX
