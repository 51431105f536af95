// ArraySystemSCSIProtocolController: GroupComponent = NRX_ZKArraySystem; PartComponent =
// NRX_ZKSCSIProtocolController.
#pragma once

#include "ManagedObject.h"

namespace NRX {

// These names are needed before the constructor can mention pointers to them.
class NRX_ZKArraySystem;
class NRX_ZKSCSIProtocolController;

// The constructor body is empty in the source; the base initialiser does all the work.
class NRX_ZKArraySystemSCSIProtocolController : public ManagedAssociation {
public:
    NRX_ZKArraySystemSCSIProtocolController(Logger &logger, std::string const &nameSpace,
                                            NRX_ZKArraySystem *arraySystem,
                                            NRX_ZKSCSIProtocolController *protocolController);
};

}  // namespace NRX
