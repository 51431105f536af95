// StorageGroupHostedCollection: Antecedent = the given computerSystem path; Dependent =
// NRX_ZKStorageSpecificCollection.
#pragma once

#include "ManagedObject.h"

namespace NRX {

// A forward declaration is enough because the constructor takes only a pointer; the source file
// includes the full class before it builds the association end.
class NRX_ZKStorageSpecificCollection;

class NRX_ZKStorageGroupHostedCollection : public ManagedAssociation {
public:
    NRX_ZKStorageGroupHostedCollection(Logger &logger, std::string const &nameSpace,
                                       CmpiCpp::CmpiObjectPath const &computerSystem,
                                       NRX_ZKStorageSpecificCollection *collection);
};

}  // namespace NRX
