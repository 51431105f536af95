/*
 * Links a disk drive to its carrier's application firmware. The constructor hands both ends to
 * ManagedAssociation, and getInstance() adds a software status to the base instance.
 */
#include "NRX_ZKPellnCarrierAppElementFirmwareIdentity.h"

#include "NRX_ZKDiskDrive.h"
#include "NRX_ZKPellanCarrierAppFirmware.h"
#include "ZKObject.h"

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
    // This adds to the instance that already holds the base's properties, so it cannot move above
    // the base call.
    addElementSoftwareStatus(instance);
    return instance;
}

}  // namespace NRX
