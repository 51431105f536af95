// SCSIProtocolControllerStorageVolume: Dependent = NRX_ZKStorageVolume; Antecedent =
// NRX_ZKSCSIProtocolController. Its instance adds the access and the device number after the
// references.
#pragma once

#include "ManagedObject.h"

namespace NRX {

class NRX_ZKSCSIProtocolController;
class NRX_ZKStorageVolume;

class NRX_ZKSCSIProtocolControllerStorageVolume : public ManagedAssociation {
public:
    NRX_ZKSCSIProtocolControllerStorageVolume(Logger &logger, std::string const &nameSpace,
                                              NRX_ZKSCSIProtocolController *protocolController,
                                              NRX_ZKStorageVolume *volume,
                                              unsigned int deviceNumber);

    CmpiCpp::CmpiInstance getInstance() override;

private:
    unsigned int _deviceNumber;
};

}  // namespace NRX
