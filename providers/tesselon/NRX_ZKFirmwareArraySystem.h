// FirmwareArraySystem: Dependent = NRX_ZKArraySystem; Antecedent = NRX_ZKFirmware.
// Its instance adds the software status of the element after the references.
#pragma once

#include "ManagedObject.h"

namespace NRX {

class NRX_ZKArraySystem;
class NRX_ZKFirmware;

class NRX_ZKFirmwareArraySystem : public ManagedAssociation {
public:
    NRX_ZKFirmwareArraySystem(Logger &logger, std::string const &nameSpace,
                              NRX_ZKFirmware *firmware, NRX_ZKArraySystem *arraySystem);

    CmpiCpp::CmpiInstance getInstance() override;
};

}  // namespace NRX
