// StoragePoolStorageVolume: Antecedent = NRX_ZKStoragePool; Dependent = NRX_ZKStorageVolume.
// It keeps the controller for the space its instance will report.
#pragma once

#include "ManagedObject.h"

class TesselonController;

namespace NRX {

class NRX_ZKStoragePool;
class NRX_ZKStorageVolume;

class NRX_ZKStoragePoolStorageVolume : public ManagedAssociation {
public:
    NRX_ZKStoragePoolStorageVolume(Logger &logger, std::string const &nameSpace,
                                   NRX_ZKStoragePool *pool, NRX_ZKStorageVolume *volume,
                                   TesselonController *controller);

    // The references, then "SpaceConsumed": the bytes all the controller's
    // last-seen logical disks consume, the same on every volume's link.
    CmpiCpp::CmpiInstance getInstance() override;

private:
    TesselonController *_controller;  // the data library's; not owned
};

}  // namespace NRX
