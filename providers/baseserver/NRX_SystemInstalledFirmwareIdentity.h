// The association that says one system firmware image (InstalledSoftware)
// is installed on the computer system (System). Both ends are paths copied
// when it was made.
#pragma once

#include "BaseServerObject.h"

namespace NRX {

class NRX_SystemInstalledFirmwareIdentity : public BaseServerAssociation {
public:
    NRX_SystemInstalledFirmwareIdentity(Logger const &logger, std::string const &nameSpace,
                                        CmpiCpp::CmpiObjectPath const &system,
                                        CmpiCpp::CmpiObjectPath const &installedSoftware);
};

}  // namespace NRX
