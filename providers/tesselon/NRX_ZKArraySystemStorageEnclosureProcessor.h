// ArraySystemStorageEnclosureProcessor: GroupComponent = NRX_ZKArraySystem; PartComponent =
// NRX_ZKStorageEnclosureProcessor.
#pragma once

#include "ManagedObject.h"

namespace NRX {

// Both classes are used by pointer, so their full definitions can wait for the source file.
class NRX_ZKArraySystem;
class NRX_ZKStorageEnclosureProcessor;

// Differs from its sibling associations in the part type and class name.
class NRX_ZKArraySystemStorageEnclosureProcessor : public ManagedAssociation {
public:
    NRX_ZKArraySystemStorageEnclosureProcessor(Logger &logger, std::string const &nameSpace,
                                               NRX_ZKArraySystem *arraySystem,
                                               NRX_ZKStorageEnclosureProcessor *processor);
};

}  // namespace NRX
