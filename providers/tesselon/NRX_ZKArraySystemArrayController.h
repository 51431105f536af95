// ArraySystemArrayController: GroupComponent = NRX_ZKArraySystem; PartComponent =
// NRX_ZKArrayController.
#pragma once

#include "ManagedObject.h"

namespace NRX {

// Declared rather than included, since this header handles both classes through pointers alone.
class NRX_ZKArrayController;
class NRX_ZKArraySystem;

// Has no state of its own; both ends go to ManagedAssociation at construction.
class NRX_ZKArraySystemArrayController : public ManagedAssociation {
public:
    NRX_ZKArraySystemArrayController(Logger &logger, std::string const &nameSpace,
                                     NRX_ZKArraySystem *arraySystem,
                                     NRX_ZKArrayController *arrayController);
};

}  // namespace NRX
