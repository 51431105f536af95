/*
 * Names the association class and gives its two ends, operating system and computer system, to
 * BaseServerAssociation, which does the rest of the work.
 */
#include "NRX_RunningOS.h"

#include "NRX_ComputerSystem.h"
#include "NRX_OperatingSystem.h"

namespace NRX {

namespace {

std::string const className = "NRX_RunningOS";

}  // namespace

NRX_RunningOS::NRX_RunningOS(Logger &logger, std::string const &nameSpace,
                             NRX_OperatingSystem *os, NRX_ComputerSystem *cs)
    : BaseServerAssociation(logger, nameSpace, className, AssociationEnd("Antecedent", os),
                            AssociationEnd("Dependent", cs))
{
}

}  // namespace NRX
