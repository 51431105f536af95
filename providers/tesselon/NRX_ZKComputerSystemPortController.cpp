/*
 * Places a port controller as a part under a computer system; the computer system arrives as an
 * object path, so no provider object for it is needed here.
 */
#include "NRX_ZKComputerSystemPortController.h"

#include "NRX_ZKPortController.h"

namespace NRX {

namespace {

std::string const className = "NRX_ZKComputerSystemPortController";

}  // namespace

NRX_ZKComputerSystemPortController::NRX_ZKComputerSystemPortController(
    Logger &logger, std::string const &nameSpace, CmpiCpp::CmpiObjectPath const &computerSystem,
    NRX_ZKPortController *portController)
    : ManagedAssociation(logger, nameSpace, className,
                         AssociationEnd("GroupComponent", computerSystem),
                         AssociationEnd("PartComponent", portController))
{
}

}  // namespace NRX
