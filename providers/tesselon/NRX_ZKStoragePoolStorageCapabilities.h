// StoragePoolStorageCapabilities: ManagedElement = NRX_ZKStoragePool; Capabilities =
// NRX_ZKStorageCapabilities.
#pragma once

#include "ManagedObject.h"

namespace NRX {

// Both end classes appear here only as pointers, so declaring them keeps their headers out of this
// one; the source file includes the two full definitions.
class NRX_ZKStorageCapabilities;
class NRX_ZKStoragePool;

class NRX_ZKStoragePoolStorageCapabilities : public ManagedAssociation {
public:
    NRX_ZKStoragePoolStorageCapabilities(Logger &logger, std::string const &nameSpace,
                                         NRX_ZKStoragePool *pool,
                                         NRX_ZKStorageCapabilities *capabilities);
};

}  // namespace NRX
