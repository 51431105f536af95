/*
 * Links the operating system to the computer system by handing both ends, with their role names,
 * to the base association, which does the rest.
 */
#include "NRX_InstalledOS.h"

#include "NRX_ComputerSystem.h"
#include "NRX_OperatingSystem.h"

namespace NRX {

namespace {

std::string const className = "NRX_InstalledOS";

}  // namespace

NRX_InstalledOS::NRX_InstalledOS(Logger &logger, std::string const &nameSpace,
                                 NRX_OperatingSystem *os, NRX_ComputerSystem *cs)
    : BaseServerAssociation(logger, nameSpace, className, AssociationEnd("PartComponent", os),
                            AssociationEnd("GroupComponent", cs))
{
}

}  // namespace NRX
