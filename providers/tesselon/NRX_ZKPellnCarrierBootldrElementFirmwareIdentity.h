// PellnCarrierBootldrElementFirmwareIdentity: Dependent = NRX_ZKDiskDrive; Antecedent =
// NRX_ZKPellanCarrierBootldrFirmware. Its instance adds the software status of the element after
// the references.
#pragma once

#include "ManagedObject.h"

namespace NRX {

class NRX_ZKDiskDrive;
class NRX_ZKPellanCarrierBootldrFirmware;

class NRX_ZKPellnCarrierBootldrElementFirmwareIdentity : public ManagedAssociation {
public:
    NRX_ZKPellnCarrierBootldrElementFirmwareIdentity(Logger &logger, std::string const &nameSpace,
                                                     NRX_ZKDiskDrive *drive,
                                                     NRX_ZKPellanCarrierBootldrFirmware *firmware);

    CmpiCpp::CmpiInstance getInstance() override;
};

}  // namespace NRX
