// StorageSpecificCollectionArraySystem: Member = NRX_ZKArraySystem; Collection =
// NRX_ZKStorageSpecificCollection.
#pragma once

#include "ManagedObject.h"

namespace NRX {

// These names are enough for the pointer parameters below; the full classes are included by the
// source file.
class NRX_ZKArraySystem;
class NRX_ZKStorageSpecificCollection;

class NRX_ZKStorageSpecificCollectionArraySystem : public ManagedAssociation {
public:
    // The collection is passed first here, although the association lists the array system's end
    // first.
    NRX_ZKStorageSpecificCollectionArraySystem(Logger &logger, std::string const &nameSpace,
                                               NRX_ZKStorageSpecificCollection *collection,
                                               NRX_ZKArraySystem *arraySystem);
};

}  // namespace NRX
