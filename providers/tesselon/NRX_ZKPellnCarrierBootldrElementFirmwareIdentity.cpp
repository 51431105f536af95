/*
 * Links a disk drive to its carrier's bootloader firmware. The constructor names the ends for
 * ManagedAssociation, and getInstance() takes the base instance and adds a software status.
 */
#include "NRX_ZKPellnCarrierBootldrElementFirmwareIdentity.h"

#include "NRX_ZKDiskDrive.h"
#include "NRX_ZKPellanCarrierBootldrFirmware.h"
#include "ZKObject.h"

namespace NRX {

namespace {

std::string const className = "NRX_ZKPellnCarrierBootldrElementFirmwareIdentity";

}  // namespace

// The drive is the Dependent and the firmware the Antecedent; swapping the role strings would
// still compile but reverse the link.
NRX_ZKPellnCarrierBootldrElementFirmwareIdentity::NRX_ZKPellnCarrierBootldrElementFirmwareIdentity(
    Logger &logger, std::string const &nameSpace, NRX_ZKDiskDrive *drive,
    NRX_ZKPellanCarrierBootldrFirmware *firmware)
    : ManagedAssociation(logger, nameSpace, className, AssociationEnd("Dependent", drive),
                         AssociationEnd("Antecedent", firmware))
{
}

CmpiCpp::CmpiInstance NRX_ZKPellnCarrierBootldrElementFirmwareIdentity::getInstance()
{
    CmpiCpp::CmpiInstance instance = ManagedAssociation::getInstance();
    addElementSoftwareStatus(instance);
    return instance;
}

}  // namespace NRX
