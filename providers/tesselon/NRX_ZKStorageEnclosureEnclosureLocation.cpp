/*
 * Connects an enclosure with the object that says where it sits, by naming each end's role for
 * ManagedAssociation. The role names are plain strings, so a misspelt one would still compile.
 */
#include "NRX_ZKStorageEnclosureEnclosureLocation.h"

#include "NRX_ZKStorageEnclosure.h"
#include "NRX_ZKStorageEnclosureLocation.h"

namespace NRX {

namespace {

std::string const className = "NRX_ZKStorageEnclosureEnclosureLocation";

}  // namespace

NRX_ZKStorageEnclosureEnclosureLocation::NRX_ZKStorageEnclosureEnclosureLocation(
    Logger &logger, std::string const &nameSpace, NRX_ZKStorageEnclosure *enclosure,
    NRX_ZKStorageEnclosureLocation *location)
    : ManagedAssociation(logger, nameSpace, className, AssociationEnd("PhysicalLocation", location),
                         AssociationEnd("Element", enclosure))
{
}

}  // namespace NRX
