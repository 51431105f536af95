/*
 * States that an array system and a port controller are two views of the same thing.
 */
#include "NRX_ZKArraySystemPortController.h"

#include "NRX_ZKArraySystem.h"
#include "NRX_ZKPortController.h"

namespace NRX {

namespace {

std::string const className = "NRX_ZKArraySystemPortController";

}  // namespace

// Despite the wording, the array system is the SameElement end and the port controller is the
// SystemElement end.
NRX_ZKArraySystemPortController::NRX_ZKArraySystemPortController(
    Logger &logger, std::string const &nameSpace, NRX_ZKArraySystem *arraySystem,
    NRX_ZKPortController *portController)
    : ManagedAssociation(logger, nameSpace, className, AssociationEnd("SameElement", arraySystem),
                         AssociationEnd("SystemElement", portController))
{
}

}  // namespace NRX
