// ArraySystemStorageExtent: GroupComponent = NRX_ZKArraySystem; PartComponent =
// NRX_ZKStorageExtent.
#pragma once

#include "ManagedObject.h"

namespace NRX {

// A pointer parameter needs no more than these declarations.
class NRX_ZKArraySystem;
class NRX_ZKStorageExtent;

// Stands for a single system and extent pair, with no state added.
class NRX_ZKArraySystemStorageExtent : public ManagedAssociation {
public:
    NRX_ZKArraySystemStorageExtent(Logger &logger, std::string const &nameSpace,
                                   NRX_ZKArraySystem *arraySystem, NRX_ZKStorageExtent *extent);
};

}  // namespace NRX
