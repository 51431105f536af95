/*
 * Places an array controller inside its array system as a group and part pair held by the
 * association base.
 */
#include "NRX_ZKArraySystemArrayController.h"

#include "NRX_ZKArrayController.h"
#include "NRX_ZKArraySystem.h"

namespace NRX {

namespace {

std::string const className = "NRX_ZKArraySystemArrayController";

}  // namespace

// GroupComponent is the whole and PartComponent the member, so swapping the role names would put
// the system inside its controller.
NRX_ZKArraySystemArrayController::NRX_ZKArraySystemArrayController(
    Logger &logger, std::string const &nameSpace, NRX_ZKArraySystem *arraySystem,
    NRX_ZKArrayController *arrayController)
    : ManagedAssociation(logger, nameSpace, className,
                         AssociationEnd("GroupComponent", arraySystem),
                         AssociationEnd("PartComponent", arrayController))
{
}

}  // namespace NRX
