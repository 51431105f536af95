// PortControllerPCIDevice: SystemElement = the given pciDevice path; SameElement =
// NRX_ZKPortController.
#pragma once

#include "ManagedObject.h"

namespace NRX {

class NRX_ZKPortController;

class NRX_ZKPortControllerPCIDevice : public ManagedAssociation {
public:
    NRX_ZKPortControllerPCIDevice(Logger &logger, std::string const &nameSpace,
                                  CmpiCpp::CmpiObjectPath const &pciDevice,
                                  NRX_ZKPortController *portController);
};

}  // namespace NRX
