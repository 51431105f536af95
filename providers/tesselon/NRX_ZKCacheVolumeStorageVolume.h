// A cache logical disk and the data logical disk it serves, each as a
// volume made for this association alone: it owns and deletes both.
#pragma once

#include "ManagedObject.h"

#include <memory>
#include <string>

namespace NRX {

class NRX_ZKStorageVolume;

class NRX_ZKCacheVolumeStorageVolume : public ManagedAssociation {
public:
    // Takes over both volumes, also when the construction fails.
    NRX_ZKCacheVolumeStorageVolume(Logger &logger, std::string const &nameSpace,
                                   NRX_ZKStorageVolume *dependent, NRX_ZKStorageVolume *antecedent);
    ~NRX_ZKCacheVolumeStorageVolume() override;

private:
    NRX_ZKCacheVolumeStorageVolume(Logger &logger, std::string const &nameSpace,
                                   std::unique_ptr<NRX_ZKStorageVolume> dependent,
                                   std::unique_ptr<NRX_ZKStorageVolume> antecedent);

    std::unique_ptr<NRX_ZKStorageVolume> _dependent;
    std::unique_ptr<NRX_ZKStorageVolume> _antecedent;
};

}  // namespace NRX
