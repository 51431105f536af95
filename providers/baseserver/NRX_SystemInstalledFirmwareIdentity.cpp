/*
 * Links an installed firmware image to the computer system through BaseServerAssociation with
 * entry logging on. The constructor takes the system path first; swapped arguments would compile
 * and reverse the link.
 */
#include "NRX_SystemInstalledFirmwareIdentity.h"

#include "NRXNames.h"

namespace NRX {

namespace {

std::string const className = "NRX_SystemInstalledFirmwareIdentity";

}  // namespace

NRX_SystemInstalledFirmwareIdentity::NRX_SystemInstalledFirmwareIdentity(
    Logger const &logger, std::string const &nameSpace, CmpiCpp::CmpiObjectPath const &system,
    CmpiCpp::CmpiObjectPath const &installedSoftware)
    : BaseServerAssociation(logger, nameSpace, className, AssociationEnd("System", system),
                            AssociationEnd("InstalledSoftware", installedSoftware),
                            EntryLog::Logged)
{
}

}  // namespace NRX
