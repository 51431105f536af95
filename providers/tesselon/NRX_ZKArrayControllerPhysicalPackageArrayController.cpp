/*
 * Links the controller board to its array controller by handing both objects, under fixed role
 * names, to the shared association base.
 */
#include "NRX_ZKArrayControllerPhysicalPackageArrayController.h"

#include "NRX_ZKArrayController.h"
#include "NRX_ZKArrayControllerPhysicalPackage.h"

namespace NRX {

namespace {

std::string const className = "NRX_ZKArrayControllerPhysicalPackageArrayController";

}  // namespace

// The parameters run package first, but the ends are passed Dependent first: the array controller
// depends on the board.
NRX_ZKArrayControllerPhysicalPackageArrayController::
    NRX_ZKArrayControllerPhysicalPackageArrayController(
        Logger &logger, std::string const &nameSpace, NRX_ZKArrayControllerPhysicalPackage *package,
        NRX_ZKArrayController *arrayController)
    : ManagedAssociation(logger, nameSpace, className, AssociationEnd("Dependent", arrayController),
                         AssociationEnd("Antecedent", package))
{
}

}  // namespace NRX
