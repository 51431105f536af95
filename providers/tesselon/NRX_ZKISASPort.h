// The controller-side SAS port of one controller port name.
#pragma once

#include "ZKObject.h"

#include <string>

namespace NRX {

class NRX_ZKISASPort : public ZKPortObject {
public:
    NRX_ZKISASPort(Logger &logger, std::string const &nameSpace, int controllerIndex,
                   TesselonController *controller, std::string const &portName);

    CmpiCpp::CmpiObjectPath getPath() override;
    CmpiCpp::CmpiInstance getInstance() override;
};

}  // namespace NRX
