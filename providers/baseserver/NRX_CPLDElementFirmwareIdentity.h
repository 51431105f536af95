// The association of one CPLD's firmware (Antecedent) with the computer
// system (Dependent), with its upgrade condition and status. Both ends are
// asked for their paths at each call.
#pragma once

#include "BaseServerObject.h"

namespace NRX {

class NRX_ComputerSystem;
class NRX_CPLDFirmware;

class NRX_CPLDElementFirmwareIdentity : public BaseServerAssociation {
public:
    // Both ends are owned by the collection; mind the order, the computer
    // system comes first.
    NRX_CPLDElementFirmwareIdentity(Logger const &logger, std::string const &nameSpace,
                                    NRX_ComputerSystem *computerSystem, NRX_CPLDFirmware *cpld);

    CmpiCpp::CmpiInstance getInstance() override;
};

}  // namespace NRX
