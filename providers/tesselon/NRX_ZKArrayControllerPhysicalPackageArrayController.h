// ArrayControllerPhysicalPackageArrayController: Dependent = NRX_ZKArrayController; Antecedent =
// NRX_ZKArrayControllerPhysicalPackage.
#pragma once

#include "ManagedObject.h"

namespace NRX {

// Pointers in a constructor signature need no full type, so these declarations spare includers
// both headers.
class NRX_ZKArrayController;
class NRX_ZKArrayControllerPhysicalPackage;

// Adds nothing but a constructor; behaviour after construction comes from ManagedAssociation.
class NRX_ZKArrayControllerPhysicalPackageArrayController : public ManagedAssociation {
public:
    NRX_ZKArrayControllerPhysicalPackageArrayController(
        Logger &logger, std::string const &nameSpace, NRX_ZKArrayControllerPhysicalPackage *package,
        NRX_ZKArrayController *arrayController);
};

}  // namespace NRX
