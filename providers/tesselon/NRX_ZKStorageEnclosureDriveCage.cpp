/*
 * States that a drive cage is part of an enclosure. The cage end is listed first for
 * ManagedAssociation although the constructor takes the enclosure first; the role strings, not the
 * argument order, tell which is the part and which the whole.
 */
#include "NRX_ZKStorageEnclosureDriveCage.h"

#include "NRX_ZKDriveCage.h"
#include "NRX_ZKStorageEnclosure.h"

namespace NRX {

namespace {

std::string const className = "NRX_ZKStorageEnclosureDriveCage";

}  // namespace

NRX_ZKStorageEnclosureDriveCage::NRX_ZKStorageEnclosureDriveCage(Logger &logger,
                                                                 std::string const &nameSpace,
                                                                 NRX_ZKStorageEnclosure *enclosure,
                                                                 NRX_ZKDriveCage *cage)
    : ManagedAssociation(logger, nameSpace, className, AssociationEnd("PartComponent", cage),
                         AssociationEnd("GroupComponent", enclosure))
{
}

}  // namespace NRX
