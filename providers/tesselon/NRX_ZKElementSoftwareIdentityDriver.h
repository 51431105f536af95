// ElementSoftwareIdentityDriver: Dependent = NRX_ZKArraySystem; Antecedent =
// NRX_ZKSoftwareIdentityDriver. Its instance adds the software status of the element after the
// references.
#pragma once

#include "ManagedObject.h"

namespace NRX {

class NRX_ZKArraySystem;
class NRX_ZKSoftwareIdentityDriver;

class NRX_ZKElementSoftwareIdentityDriver : public ManagedAssociation {
public:
    NRX_ZKElementSoftwareIdentityDriver(Logger &logger, std::string const &nameSpace,
                                        NRX_ZKSoftwareIdentityDriver *driver,
                                        NRX_ZKArraySystem *arraySystem);

    CmpiCpp::CmpiInstance getInstance() override;
};

}  // namespace NRX
