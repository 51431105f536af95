// The association of a blade's product (GroupComponent) with the blade's
// chassis (PartComponent). Both ends are paths copied when it was made.
#pragma once

#include "BaseServerObject.h"

namespace NRX {

class NRX_ServerProductPhysicalComponent : public BaseServerAssociation {
public:
    NRX_ServerProductPhysicalComponent(Logger &logger, std::string const &nameSpace,
                                       CmpiCpp::CmpiObjectPath const &chassisPath,
                                       CmpiCpp::CmpiObjectPath const &productPath);
};

}  // namespace NRX
