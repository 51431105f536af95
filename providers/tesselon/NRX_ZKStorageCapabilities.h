// The capabilities of the controller's primordial pool (no array ID) or of its concrete pool.
#pragma once

#include "ZKObject.h"

#include <string>

namespace NRX {

class NRX_ZKStorageCapabilities : public ZKArrayObject {
public:
    NRX_ZKStorageCapabilities(Logger &logger, std::string const &nameSpace, int controllerIndex,
                              TesselonZCUArray *array, TesselonController *controller);

    CmpiCpp::CmpiObjectPath getPath() override;
    // Named by the controller's slot; the redundancy offered follows from
    // the number of data disks among the controller's last-seen disks.
    CmpiCpp::CmpiInstance getInstance() override;

private:
    // "NRX_ZKStorageCapabilities-<index>", then "-<array ID>" when it has one.
    std::string instanceId() const;
};

}  // namespace NRX
