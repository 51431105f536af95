// The controller-side SAS endpoint of one controller port name.
#pragma once

#include "ZKObject.h"

#include <string>

namespace NRX {

class NRX_ZKISASSCSIProtocolEndpoint : public ZKPortObject {
public:
    NRX_ZKISASSCSIProtocolEndpoint(Logger &logger, std::string const &nameSpace,
                                   int controllerIndex, TesselonController *controller,
                                   std::string const &portName);

    CmpiCpp::CmpiObjectPath getPath() override;
    CmpiCpp::CmpiInstance getInstance() override;
};

}  // namespace NRX
