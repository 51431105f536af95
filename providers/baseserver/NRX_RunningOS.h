// The association that says the hypervisor runs on the server: the operating
// system as Antecedent, the computer system as Dependent.
#pragma once

#include "BaseServerObject.h"

namespace NRX {

class NRX_OperatingSystem;
class NRX_ComputerSystem;

class NRX_RunningOS : public BaseServerAssociation {
public:
    // Both ends are owned by the collection.
    NRX_RunningOS(Logger &logger, std::string const &nameSpace, NRX_OperatingSystem *os,
                  NRX_ComputerSystem *cs);
};

}  // namespace NRX
