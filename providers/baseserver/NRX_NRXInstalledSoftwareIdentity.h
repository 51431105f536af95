// The association that says the provider set (InstalledSoftware) is
// installed on the server (System).
#pragma once

#include "BaseServerObject.h"

namespace NRX {

class NRX_NRXSoftwareIdentity;
class NRX_ComputerSystem;

class NRX_NRXInstalledSoftwareIdentity : public BaseServerAssociation {
public:
    // Both ends are owned by the collection.
    NRX_NRXInstalledSoftwareIdentity(Logger &logger, std::string const &nameSpace,
                                     NRX_NRXSoftwareIdentity *software, NRX_ComputerSystem *cs);
};

}  // namespace NRX
