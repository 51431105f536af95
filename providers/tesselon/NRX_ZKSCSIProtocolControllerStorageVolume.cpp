/*
 * Shows a storage volume as a device behind the protocol controller. The constructor keeps the
 * device number, and getInstance() adds it and the access value to the references made by the base
 * class.
 */
#include "NRX_ZKSCSIProtocolControllerStorageVolume.h"

#include "NRX_ZKSCSIProtocolController.h"
#include "NRX_ZKStorageVolume.h"

#include <string>

namespace NRX {

namespace {

std::string const className = "NRX_ZKSCSIProtocolControllerStorageVolume";

}  // namespace

NRX_ZKSCSIProtocolControllerStorageVolume::NRX_ZKSCSIProtocolControllerStorageVolume(
    Logger &logger, std::string const &nameSpace, NRX_ZKSCSIProtocolController *protocolController,
    NRX_ZKStorageVolume *volume, unsigned int deviceNumber)
    : ManagedAssociation(logger, nameSpace, className, AssociationEnd("Dependent", volume),
                         AssociationEnd("Antecedent", protocolController)),
      _deviceNumber(deviceNumber)
{
}

CmpiCpp::CmpiInstance NRX_ZKSCSIProtocolControllerStorageVolume::getInstance()
{
    // The base instance comes first, as the properties below are added to it.
    CmpiCpp::CmpiInstance instance = ManagedAssociation::getInstance();
    instance.addProperty("DeviceAccess", static_cast<unsigned short>(2));
    // Published as decimal text, so 3 becomes "3".
    instance.addProperty("DeviceNumber", std::to_string(_deviceNumber));
    return instance;
}

}  // namespace NRX
