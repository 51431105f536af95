/*
 * Joins a volume to its setting and marks that setting as the one in force. ManagedAssociation
 * builds the instance with both references, and getInstance adds two constant flags to it.
 */
#include "NRX_ZKStorageVolumeStorageSetting.h"

#include "NRX_ZKStorageSetting.h"
#include "NRX_ZKStorageVolume.h"

namespace NRX {

namespace {

std::string const className = "NRX_ZKStorageVolumeStorageSetting";

}  // namespace

NRX_ZKStorageVolumeStorageSetting::NRX_ZKStorageVolumeStorageSetting(Logger &logger,
                                                                     std::string const &nameSpace,
                                                                     NRX_ZKStorageVolume *volume,
                                                                     NRX_ZKStorageSetting *setting)
    : ManagedAssociation(logger, nameSpace, className, AssociationEnd("ManagedElement", volume),
                         AssociationEnd("SettingData", setting))
{
}

CmpiCpp::CmpiInstance NRX_ZKStorageVolumeStorageSetting::getInstance()
{
    // Calling the base version keeps the references in the instance; the flags only extend it.
    CmpiCpp::CmpiInstance instance = ManagedAssociation::getInstance();
    // Both flags are fixed and do not depend on the volume or setting passed in.
    instance.addProperty("IsCurrent", static_cast<unsigned short>(1));
    instance.addProperty("IsDefault", static_cast<unsigned short>(1));
    return instance;
}

}  // namespace NRX
