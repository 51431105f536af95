// SpareExtentStorageRedundancySet: Dependent = NRX_ZKStorageRedundancySet; Antecedent =
// NRX_ZKStorageExtent.
#pragma once

#include "ManagedObject.h"

namespace NRX {

class NRX_ZKStorageExtent;
class NRX_ZKStorageRedundancySet;

class NRX_ZKSpareExtentStorageRedundancySet : public ManagedAssociation {
public:
    // Spare and set have different pointer types, so swapping them in a call is caught by the
    // compiler, unlike in the association between two extents.
    NRX_ZKSpareExtentStorageRedundancySet(Logger &logger, std::string const &nameSpace,
                                          NRX_ZKStorageExtent *spare,
                                          NRX_ZKStorageRedundancySet *redundancySet);
};

}  // namespace NRX
