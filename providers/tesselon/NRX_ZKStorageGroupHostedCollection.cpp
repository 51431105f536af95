/*
 * Ties the storage collection to the computer system that hosts it. The constructor fixes the role
 * name of each end and hands both to ManagedAssociation, which does the remaining work.
 */
#include "NRX_ZKStorageGroupHostedCollection.h"

#include "NRX_ZKStorageSpecificCollection.h"

namespace NRX {

namespace {

std::string const className = "NRX_ZKStorageGroupHostedCollection";

}  // namespace

NRX_ZKStorageGroupHostedCollection::NRX_ZKStorageGroupHostedCollection(
    Logger &logger, std::string const &nameSpace, CmpiCpp::CmpiObjectPath const &computerSystem,
    NRX_ZKStorageSpecificCollection *collection)
    : ManagedAssociation(logger, nameSpace, className, AssociationEnd("Antecedent", computerSystem),
                         AssociationEnd("Dependent", collection))
{
}

}  // namespace NRX
