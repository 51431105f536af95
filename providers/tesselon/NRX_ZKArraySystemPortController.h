// ArraySystemPortController: SameElement = NRX_ZKArraySystem; SystemElement = NRX_ZKPortController.
#pragma once

#include "ManagedObject.h"

namespace NRX {

// Pointer use lets both classes stay undefined in this header.
class NRX_ZKArraySystem;
class NRX_ZKPortController;

// An identity link, so neither end is a part of the other.
class NRX_ZKArraySystemPortController : public ManagedAssociation {
public:
    NRX_ZKArraySystemPortController(Logger &logger, std::string const &nameSpace,
                                    NRX_ZKArraySystem *arraySystem,
                                    NRX_ZKPortController *portController);
};

}  // namespace NRX
