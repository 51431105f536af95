// Where one disk sits.
#pragma once

#include "ZKObject.h"

#include <string>

namespace NRX {

class NRX_ZKDiskDriveLocation : public ZKDiskObject {
public:
    // Needs a real disk, since the definition dereferences the pointer at once; the controller is
    // passed on as a pointer.
    NRX_ZKDiskDriveLocation(Logger &logger, std::string const &nameSpace, int controllerIndex,
                            TesselonPhysicalDisk *disk, TesselonController *controller);

    CmpiCpp::CmpiObjectPath getPath() override;
    // Looks the disk up anew on each call.
    CmpiCpp::CmpiInstance getInstance() override;
};

}  // namespace NRX
