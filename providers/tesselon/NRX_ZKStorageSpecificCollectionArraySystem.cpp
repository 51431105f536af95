/*
 * Makes an array system a member of the storage collection. The constructor passes both ends with
 * their role names to ManagedAssociation and the class adds no state or behaviour of its own.
 */
#include "NRX_ZKStorageSpecificCollectionArraySystem.h"

#include "NRX_ZKArraySystem.h"
#include "NRX_ZKStorageSpecificCollection.h"

namespace NRX {

namespace {

std::string const className = "NRX_ZKStorageSpecificCollectionArraySystem";

}  // namespace

NRX_ZKStorageSpecificCollectionArraySystem::NRX_ZKStorageSpecificCollectionArraySystem(
    Logger &logger, std::string const &nameSpace, NRX_ZKStorageSpecificCollection *collection,
    NRX_ZKArraySystem *arraySystem)
    : ManagedAssociation(logger, nameSpace, className, AssociationEnd("Member", arraySystem),
                         AssociationEnd("Collection", collection))
{
}

}  // namespace NRX
