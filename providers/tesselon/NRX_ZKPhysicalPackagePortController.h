// PhysicalPackagePortController: Dependent = NRX_ZKPortController; Antecedent =
// NRX_ZKPhysicalPackage.
#pragma once

#include "ManagedObject.h"

namespace NRX {

class NRX_ZKPhysicalPackage;
class NRX_ZKPortController;

// Holds no fields and overrides nothing; what tells it apart from its sibling associations is the
// class name and end names its constructor chooses.
class NRX_ZKPhysicalPackagePortController : public ManagedAssociation {
public:
    NRX_ZKPhysicalPackagePortController(Logger &logger, std::string const &nameSpace,
                                        NRX_ZKPhysicalPackage *package,
                                        NRX_ZKPortController *portController);
};

}  // namespace NRX
