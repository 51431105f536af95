// StorageVolumeStorageSetting: ManagedElement = NRX_ZKStorageVolume; SettingData =
// NRX_ZKStorageSetting. Its instance marks the setting current and default after the references.
#pragma once

#include "ManagedObject.h"

namespace NRX {

class NRX_ZKStorageSetting;
class NRX_ZKStorageVolume;

class NRX_ZKStorageVolumeStorageSetting : public ManagedAssociation {
public:
    NRX_ZKStorageVolumeStorageSetting(Logger &logger, std::string const &nameSpace,
                                      NRX_ZKStorageVolume *volume, NRX_ZKStorageSetting *setting);

    CmpiCpp::CmpiInstance getInstance() override;
};

}  // namespace NRX
