// StorageRedundancySetStorageExtent: Collection = NRX_ZKStorageRedundancySet; Member =
// NRX_ZKStorageExtent.
#pragma once

#include "ManagedObject.h"

namespace NRX {

// Only pointers to these classes are used in this header, so their names suffice; the source file
// includes both definitions before it passes the pointers on.
class NRX_ZKStorageExtent;
class NRX_ZKStorageRedundancySet;

class NRX_ZKStorageRedundancySetStorageExtent : public ManagedAssociation {
public:
    NRX_ZKStorageRedundancySetStorageExtent(Logger &logger, std::string const &nameSpace,
                                            NRX_ZKStorageRedundancySet *redundancySet,
                                            NRX_ZKStorageExtent *extent);
};

}  // namespace NRX
