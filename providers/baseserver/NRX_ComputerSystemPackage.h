// The association of a chassis (Antecedent) with the computer system it
// packages (Dependent); it also tells the platform's GUID.
#pragma once

#include "BaseServerObject.h"
#include "ComputerSystemMRA.h"

namespace NRX {

class NRX_ComputerSystemChassis;
class NRX_ComputerSystem;

class NRX_ComputerSystemPackage : public BaseServerAssociation {
public:
    // Both ends are owned by the collection.
    NRX_ComputerSystemPackage(Logger &logger, std::string const &nameSpace,
                              NRX_ComputerSystemChassis *chassis, NRX_ComputerSystem *cs,
                              ComputerSystemMRADataObject const &data);

    CmpiCpp::CmpiInstance getInstance() override;

private:
    ComputerSystemMRADataObject _data;
};

}  // namespace NRX
