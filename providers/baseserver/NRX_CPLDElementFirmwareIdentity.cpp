/*
 * Links one CPLD's firmware to the computer system and adds upgrade and status values to what the
 * base association builds. The constructor takes the computer system first but hands the firmware
 * to the base first, as Antecedent.
 */
#include "NRX_CPLDElementFirmwareIdentity.h"

#include "NRXNames.h"
#include "NRX_CPLDFirmware.h"
#include "NRX_ComputerSystem.h"

namespace NRX {

namespace {

std::string const className = "NRX_CPLDElementFirmwareIdentity";

}  // namespace

NRX_CPLDElementFirmwareIdentity::NRX_CPLDElementFirmwareIdentity(
    Logger const &logger, std::string const &nameSpace, NRX_ComputerSystem *computerSystem,
    NRX_CPLDFirmware *cpld)
    : BaseServerAssociation(logger, nameSpace, className, AssociationEnd("Antecedent", cpld),
                            AssociationEnd("Dependent", computerSystem))
{
}

CmpiCpp::CmpiInstance NRX_CPLDElementFirmwareIdentity::getInstance()
{
    // The base makes the association instance; the two properties below are added to it.
    CmpiCpp::CmpiInstance instance = BaseServerAssociation::getInstance();
    instance.addProperty("UpgradeCondition", static_cast<unsigned short>(3));  // Owner Upgradeable
    instance.addProperty("ElementSoftwareStatus", uint16Array({2, 6}));  // Current, Installed
    return instance;
}

}  // namespace NRX
