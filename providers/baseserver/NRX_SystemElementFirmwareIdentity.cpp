/*
 * Links a firmware image to the computer system and extends the base association's instance with
 * two software-status properties, read from a copy of the image's record.
 */
#include "NRX_SystemElementFirmwareIdentity.h"

#include "NRXNames.h"

namespace NRX {

namespace {

std::string const className = "NRX_SystemElementFirmwareIdentity";

}  // namespace

NRX_SystemElementFirmwareIdentity::NRX_SystemElementFirmwareIdentity(
    Logger const &logger, std::string const &nameSpace, SFWMRADataObject const &record,
    CmpiCpp::CmpiObjectPath const &dependent, CmpiCpp::CmpiObjectPath const &antecedent)
    : BaseServerAssociation(logger, nameSpace, className,
                            AssociationEnd("Antecedent", antecedent),
                            AssociationEnd("Dependent", dependent), EntryLog::Logged),
      _record(record)
{
}

CmpiCpp::CmpiInstance NRX_SystemElementFirmwareIdentity::getInstance()
{
    CmpiCpp::CmpiInstance instance = BaseServerAssociation::getInstance();
    instance.addProperty("UpgradeCondition", static_cast<unsigned short>(3));  // Owner Upgradeable
    // Installed, and Current, or FallBack for an image that is not running.
    bool active = true;
    // The value is set again because a failed getter may have changed it; an image of unknown
    // state counts as running.
    if (_record.getSFWActive(active) != 0)
        active = true;
    // A running image gives {6, 2}, any other {6, 4}.
    instance.addProperty("ElementSoftwareStatus",
                         uint16Array({6, static_cast<unsigned short>(active ? 2 : 4)}));
    return instance;
}

}  // namespace NRX
