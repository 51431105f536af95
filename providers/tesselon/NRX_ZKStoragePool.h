// The controller's concrete pool of one array.
#pragma once

#include "ZKObject.h"

#include <string>

namespace NRX {

class NRX_ZKStoragePool : public ZKArrayObject {
public:
    NRX_ZKStoragePool(Logger &logger, std::string const &nameSpace, int controllerIndex,
                      TesselonZCUArray *array, TesselonController *controller);

    CmpiCpp::CmpiObjectPath getPath() override;
    // Its name and pool ID, and the capacities of all the controller's
    // disks, read at each request.
    CmpiCpp::CmpiInstance getInstance() override;
};

// "PoolID" (the controller's serial number, then `suffix`; left out when
// the serial number cannot be read), then "TotalManagedSpace" over the
// controller's last-seen disks and "RemainingManagedSpace" over its
// current ones: block counts times block size of every disk, in 64 bits.
void addPoolSpace(CmpiCpp::CmpiInstance &instance, TesselonController &controller,
                  std::string const &suffix);

}  // namespace NRX
