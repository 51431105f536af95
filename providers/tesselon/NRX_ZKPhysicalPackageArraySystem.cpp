/*
 * Ties the array system, as the dependent, to the physical package it rests on, as the antecedent.
 * All the work is done in the constructor's call to ManagedAssociation.
 */
#include "NRX_ZKPhysicalPackageArraySystem.h"

#include "NRX_ZKArraySystem.h"
#include "NRX_ZKPhysicalPackage.h"

namespace NRX {

namespace {

std::string const className = "NRX_ZKPhysicalPackageArraySystem";

}  // namespace

// The end names become the reference names of the association, so each must stay with its own
// object.
NRX_ZKPhysicalPackageArraySystem::NRX_ZKPhysicalPackageArraySystem(Logger &logger,
                                                                   std::string const &nameSpace,
                                                                   NRX_ZKPhysicalPackage *package,
                                                                   NRX_ZKArraySystem *arraySystem)
    : ManagedAssociation(logger, nameSpace, className, AssociationEnd("Dependent", arraySystem),
                         AssociationEnd("Antecedent", package))
{
}

}  // namespace NRX
