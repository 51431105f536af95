// ComputerSystemArraySystem: GroupComponent = the given computerSystem path; PartComponent =
// NRX_ZKArraySystem.
#pragma once

#include "ManagedObject.h"

namespace NRX {

class NRX_ZKArraySystem;

class NRX_ZKComputerSystemArraySystem : public ManagedAssociation {
public:
    NRX_ZKComputerSystemArraySystem(Logger &logger, std::string const &nameSpace,
                                    CmpiCpp::CmpiObjectPath const &computerSystem,
                                    NRX_ZKArraySystem *arraySystem);
};

}  // namespace NRX
