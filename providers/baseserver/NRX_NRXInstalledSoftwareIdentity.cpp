/*
 * Links a software identity to the computer system it is installed on. Only the class name and the
 * roles InstalledSoftware and System are set here; the base association does the rest.
 */
#include "NRX_NRXInstalledSoftwareIdentity.h"

#include "NRXNames.h"
#include "NRX_ComputerSystem.h"
#include "NRX_NRXSoftwareIdentity.h"

namespace NRX {

namespace {

std::string const className = "NRX_NRXInstalledSoftwareIdentity";

}  // namespace

NRX_NRXInstalledSoftwareIdentity::NRX_NRXInstalledSoftwareIdentity(
    Logger &logger, std::string const &nameSpace, NRX_NRXSoftwareIdentity *software,
    NRX_ComputerSystem *cs)
    : BaseServerAssociation(logger, nameSpace, className,
                            AssociationEnd("InstalledSoftware", software),
                            AssociationEnd("System", cs))
{
}

}  // namespace NRX
