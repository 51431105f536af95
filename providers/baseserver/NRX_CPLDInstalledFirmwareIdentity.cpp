/*
 * Links one CPLD's firmware to the computer system it is installed on; the base class does all the
 * work. The constructor takes the firmware first but passes the computer system first, as System.
 */
#include "NRX_CPLDInstalledFirmwareIdentity.h"

#include "NRXNames.h"
#include "NRX_CPLDFirmware.h"
#include "NRX_ComputerSystem.h"

namespace NRX {

namespace {

std::string const className = "NRX_CPLDInstalledFirmwareIdentity";

}  // namespace

NRX_CPLDInstalledFirmwareIdentity::NRX_CPLDInstalledFirmwareIdentity(
    Logger const &logger, std::string const &nameSpace, NRX_CPLDFirmware *cpld,
    NRX_ComputerSystem *computerSystem)
    : BaseServerAssociation(logger, nameSpace, className,
                            AssociationEnd("System", computerSystem),
                            AssociationEnd("InstalledSoftware", cpld))
{
}

}  // namespace NRX
