// A device of the controller's array system, named by the controller serial number.
#pragma once

#include "ZKObject.h"

#include <string>

namespace NRX {

class NRX_ZKSCSIProtocolController : public ZKControllerObject {
public:
    NRX_ZKSCSIProtocolController(Logger &logger, std::string const &nameSpace, int controllerIndex,
                                 TesselonController *controller);

    CmpiCpp::CmpiObjectPath getPath() override;
    CmpiCpp::CmpiInstance getInstance() override;
};

}  // namespace NRX
