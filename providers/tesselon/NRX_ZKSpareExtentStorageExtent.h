// SpareExtentStorageExtent: Antecedent = NRX_ZKStorageExtent; Dependent = NRX_ZKStorageExtent.
#pragma once

#include "ManagedObject.h"

namespace NRX {

// The name alone is enough here, as the constructor takes pointers only; the full class is
// included where the ends are built.
class NRX_ZKStorageExtent;

class NRX_ZKSpareExtentStorageExtent : public ManagedAssociation {
public:
    NRX_ZKSpareExtentStorageExtent(Logger &logger, std::string const &nameSpace,
                                   NRX_ZKStorageExtent *spare, NRX_ZKStorageExtent *replaced);
};

}  // namespace NRX
