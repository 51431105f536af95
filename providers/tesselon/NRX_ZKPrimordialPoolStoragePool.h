// PrimordialPoolStoragePool: Dependent = NRX_ZKStoragePool; Antecedent = NRX_ZKPrimordialPool.
// It keeps the controller for the space its instance will report.
#pragma once

#include "ManagedObject.h"

class TesselonController;

namespace NRX {

class NRX_ZKPrimordialPool;
class NRX_ZKStoragePool;

class NRX_ZKPrimordialPoolStoragePool : public ManagedAssociation {
public:
    NRX_ZKPrimordialPoolStoragePool(Logger &logger, std::string const &nameSpace,
                                    NRX_ZKPrimordialPool *primordialPool, NRX_ZKStoragePool *pool,
                                    TesselonController *controller);

    // The references, then "SpaceConsumed": the controller's last-seen
    // disks' total less their remaining bytes, never below 0.
    CmpiCpp::CmpiInstance getInstance() override;

private:
    TesselonController *_controller;  // the data library's; not owned
};

}  // namespace NRX
