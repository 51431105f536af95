// StoragePoolStorageExtent: GroupComponent = NRX_ZKStoragePool; PartComponent =
// NRX_ZKStorageExtent.
#pragma once

#include "ManagedObject.h"

namespace NRX {

// Pointers to the end classes need no full definition, so users of this header do not pull in the
// pool and extent headers.
class NRX_ZKStorageExtent;
class NRX_ZKStoragePool;

class NRX_ZKStoragePoolStorageExtent : public ManagedAssociation {
public:
    NRX_ZKStoragePoolStorageExtent(Logger &logger, std::string const &nameSpace,
                                   NRX_ZKStoragePool *pool, NRX_ZKStorageExtent *extent);
};

}  // namespace NRX
