// PortControllerISASPort: Dependent = NRX_ZKISASPort; Antecedent = NRX_ZKPortController.
#pragma once

#include "ManagedObject.h"

namespace NRX {

class NRX_ZKISASPort;
class NRX_ZKPortController;

// One object stands for one controller and port pair, so a controller with several ports needs an
// association for each.
class NRX_ZKPortControllerISASPort : public ManagedAssociation {
public:
    NRX_ZKPortControllerISASPort(Logger &logger, std::string const &nameSpace,
                                 NRX_ZKPortController *portController, NRX_ZKISASPort *port);
};

}  // namespace NRX
