// The drive-side SAS port of one path of a disk.
#pragma once

#include "ZKObject.h"

#include <string>

namespace NRX {

class NRX_ZKTSASPort : public ZKDiskObject {
public:
    NRX_ZKTSASPort(Logger &logger, std::string const &nameSpace, int controllerIndex,
                   TesselonPhysicalDisk *disk, TesselonPhysicalPath *path, int pathIndex,
                   TesselonController *controller);

    CmpiCpp::CmpiObjectPath getPath() override;
    CmpiCpp::CmpiInstance getInstance() override;

    std::string getPort() const { return _port; }
    int getPathIndex() const { return _pathIndex; }

private:
    std::string _port;
    int _pathIndex;
};

}  // namespace NRX
