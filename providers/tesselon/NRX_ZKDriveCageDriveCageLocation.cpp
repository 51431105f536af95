/*
 * Links a drive cage to the place where it sits, handing ManagedAssociation the class name and the
 * two ends and adding no behaviour of its own.
 */
#include "NRX_ZKDriveCageDriveCageLocation.h"

#include "NRX_ZKDriveCage.h"
#include "NRX_ZKDriveCageLocation.h"

namespace NRX {

namespace {

std::string const className = "NRX_ZKDriveCageDriveCageLocation";

}  // namespace

// The location is passed first although it is the last parameter; the role strings, not the
// position, say which end is which.
NRX_ZKDriveCageDriveCageLocation::NRX_ZKDriveCageDriveCageLocation(
    Logger &logger, std::string const &nameSpace, NRX_ZKDriveCage *cage,
    NRX_ZKDriveCageLocation *location)
    : ManagedAssociation(logger, nameSpace, className, AssociationEnd("PhysicalLocation", location),
                         AssociationEnd("Element", cage))
{
}

}  // namespace NRX
