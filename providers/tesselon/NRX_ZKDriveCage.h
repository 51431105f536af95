// The drive cage of one enclosure.
#pragma once

#include "ZKObject.h"

#include <string>

namespace NRX {

// Ties one enclosure on one controller to a CMPI object, with getPath() supplying its object path
// and getInstance() its full instance.
class NRX_ZKDriveCage : public ZKEnclosureObject {
public:
    NRX_ZKDriveCage(Logger &logger, std::string const &nameSpace, int controllerIndex,
                    TesselonEnclosure *enclosure, TesselonController *controller);

    CmpiCpp::CmpiObjectPath getPath() override;
    CmpiCpp::CmpiInstance getInstance() override;
};

}  // namespace NRX
