// PellnCarrierAppElementFirmwareIdentity: Dependent = NRX_ZKDiskDrive; Antecedent =
// NRX_ZKPellanCarrierAppFirmware. Its instance adds the software status of the element after the
// references.
#pragma once

#include "ManagedObject.h"

namespace NRX {

class NRX_ZKDiskDrive;
class NRX_ZKPellanCarrierAppFirmware;

class NRX_ZKPellnCarrierAppElementFirmwareIdentity : public ManagedAssociation {
public:
    NRX_ZKPellnCarrierAppElementFirmwareIdentity(Logger &logger, std::string const &nameSpace,
                                                 NRX_ZKDiskDrive *drive,
                                                 NRX_ZKPellanCarrierAppFirmware *firmware);

    CmpiCpp::CmpiInstance getInstance() override;
};

}  // namespace NRX
