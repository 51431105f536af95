/*
 * Makes the port controller depend on the physical package that carries it. The constructor binds
 * each object to its end name, and ManagedAssociation does the rest.
 */
#include "NRX_ZKPhysicalPackagePortController.h"

#include "NRX_ZKPhysicalPackage.h"
#include "NRX_ZKPortController.h"

namespace NRX {

namespace {

std::string const className = "NRX_ZKPhysicalPackagePortController";

}  // namespace

NRX_ZKPhysicalPackagePortController::NRX_ZKPhysicalPackagePortController(
    Logger &logger, std::string const &nameSpace, NRX_ZKPhysicalPackage *package,
    NRX_ZKPortController *portController)
    : ManagedAssociation(logger, nameSpace, className, AssociationEnd("Dependent", portController),
                         AssociationEnd("Antecedent", package))
{
}

}  // namespace NRX
