// ComputerSystemPortController: GroupComponent = the given computerSystem path; PartComponent =
// NRX_ZKPortController.
#pragma once

#include "ManagedObject.h"

namespace NRX {

class NRX_ZKPortController;

class NRX_ZKComputerSystemPortController : public ManagedAssociation {
public:
    NRX_ZKComputerSystemPortController(Logger &logger, std::string const &nameSpace,
                                       CmpiCpp::CmpiObjectPath const &computerSystem,
                                       NRX_ZKPortController *portController);
};

}  // namespace NRX
