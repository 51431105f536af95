// The drive-side SAS endpoint of one path of a disk.
#pragma once

#include "ZKObject.h"

#include <string>

namespace NRX {

// Holds the path's port, index and status as values of its own and not the path pointer, so the
// getters keep answering with what was read at construction, whatever the path reports later.
class NRX_ZKTSASSCSIProtocolEndpoint : public ZKDiskObject {
public:
    NRX_ZKTSASSCSIProtocolEndpoint(Logger &logger, std::string const &nameSpace,
                                   int controllerIndex, TesselonPhysicalDisk *disk,
                                   TesselonPhysicalPath *path, int pathIndex,
                                   TesselonController *controller);

    CmpiCpp::CmpiObjectPath getPath() override;
    CmpiCpp::CmpiInstance getInstance() override;

    std::string getPort() const { return _port; }
    int getPathIndex() const { return _pathIndex; }
    int getPathStatus() const { return _pathStatus; }

private:
    std::string _port;
    int _pathIndex;
    int _pathStatus;
};

}  // namespace NRX
