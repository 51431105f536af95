#include "NRX_ZKPellnCarrierAppElementFirmwareIdentity.h"

#include "NRX_ZKDiskDrive.h"
#include "NRX_ZKPellanCarrierAppFirmware.h"

namespace NRX {

namespace {

std::string const className = "NRX_ZKPellnCarrierAppElementFirmwareIdentity";

}  // namespace

NRX_ZKPellnCarrierAppElementFirmwareIdentity::NRX_ZKPellnCarrierAppElementFirmwareIdentity(
    Logger &logger, std::string const &nameSpace, NRX_ZKDiskDrive *drive,
    NRX_ZKPellanCarrierAppFirmware *firmware)
    : ManagedAssociation(logger, nameSpace, className, AssociationEnd("Dependent", drive),
                         AssociationEnd("Antecedent", firmware))
{
}

CmpiCpp::CmpiInstance NRX_ZKPellnCarrierAppElementFirmwareIdentity::getInstance()
{
    CmpiCpp::CmpiInstance instance = ManagedAssociation::getInstance();
    instance.addProperty("ElementSoftwareStatus", uint16Array({2, 6}));  // Current, Installed
    instance.addProperty("UpgradeCondition", static_cast<unsigned short>(3));  // Owner Upgradeable
    return instance;
}

}  // namespace NRX
