// The association that says one CPLD's firmware (InstalledSoftware) is
// installed on the computer system (System). Both ends are asked for their
// paths at each call.
#pragma once

#include "BaseServerObject.h"

namespace NRX {

class NRX_ComputerSystem;
class NRX_CPLDFirmware;

class NRX_CPLDInstalledFirmwareIdentity : public BaseServerAssociation {
public:
    // Both ends are owned by the collection; mind the order, the firmware
    // comes first.
    NRX_CPLDInstalledFirmwareIdentity(Logger const &logger, std::string const &nameSpace,
                                      NRX_CPLDFirmware *cpld, NRX_ComputerSystem *computerSystem);
};

}  // namespace NRX
