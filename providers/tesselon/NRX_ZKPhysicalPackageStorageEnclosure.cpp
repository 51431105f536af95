/*
 * Records the storage enclosure as a part of the controller's physical package. The constructor
 * fixes the class name and the two ends, and ManagedAssociation supplies the behaviour.
 */
#include "NRX_ZKPhysicalPackageStorageEnclosure.h"

#include "NRX_ZKPhysicalPackage.h"
#include "NRX_ZKStorageEnclosure.h"

namespace NRX {

namespace {

std::string const className = "NRX_ZKPhysicalPackageStorageEnclosure";

}  // namespace

NRX_ZKPhysicalPackageStorageEnclosure::NRX_ZKPhysicalPackageStorageEnclosure(
    Logger &logger, std::string const &nameSpace, NRX_ZKPhysicalPackage *package,
    NRX_ZKStorageEnclosure *enclosure)
    : ManagedAssociation(logger, nameSpace, className, AssociationEnd("PartComponent", enclosure),
                         AssociationEnd("GroupComponent", package))
{
}

}  // namespace NRX
