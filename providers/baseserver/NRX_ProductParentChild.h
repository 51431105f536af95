// The association of the platform's aggregate product (Parent) with one
// blade's product (Child). Both ends are paths copied when it was made.
#pragma once

#include "BaseServerObject.h"

namespace NRX {

class NRX_ProductParentChild : public BaseServerAssociation {
public:
    NRX_ProductParentChild(Logger &logger, std::string const &nameSpace,
                           CmpiCpp::CmpiObjectPath const &productPath,
                           CmpiCpp::CmpiObjectPath const &aggregatePath);
};

}  // namespace NRX
