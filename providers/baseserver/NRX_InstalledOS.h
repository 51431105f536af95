// The association that says the hypervisor is installed on the server: the operating
// system as PartComponent, the computer system as GroupComponent.
#pragma once

#include "BaseServerObject.h"

namespace NRX {

class NRX_OperatingSystem;
class NRX_ComputerSystem;

class NRX_InstalledOS : public BaseServerAssociation {
public:
    // Both ends are owned by the collection.
    NRX_InstalledOS(Logger &logger, std::string const &nameSpace, NRX_OperatingSystem *os,
                    NRX_ComputerSystem *cs);
};

}  // namespace NRX
