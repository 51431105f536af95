// ProductPhysicalPackage: GroupComponent = NRX_ZKProduct; PartComponent = NRX_ZKPhysicalPackage.
#pragma once

#include "ManagedObject.h"

namespace NRX {

class NRX_ZKPhysicalPackage;
class NRX_ZKProduct;

class NRX_ZKProductPhysicalPackage : public ManagedAssociation {
public:
    // Expects the product first; since the two pointer types differ, a swapped call is a compile
    // error.
    NRX_ZKProductPhysicalPackage(Logger &logger, std::string const &nameSpace,
                                 NRX_ZKProduct *product, NRX_ZKPhysicalPackage *package);
};

}  // namespace NRX
