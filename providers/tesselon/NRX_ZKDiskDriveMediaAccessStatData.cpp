/*
 * Links a drive, as the managed element, to its media access statistics; the constructor passes
 * both ends to ManagedAssociation and the class keeps no pointer of its own.
 */
#include "NRX_ZKDiskDriveMediaAccessStatData.h"

#include "NRX_ZKDiskDrive.h"
#include "NRX_ZKMediaAccessStatData.h"

namespace NRX {

namespace {

std::string const className = "NRX_ZKDiskDriveMediaAccessStatData";

}  // namespace

NRX_ZKDiskDriveMediaAccessStatData::NRX_ZKDiskDriveMediaAccessStatData(
    Logger &logger, std::string const &nameSpace, NRX_ZKDiskDrive *drive,
    NRX_ZKMediaAccessStatData *statistics)
    : ManagedAssociation(logger, nameSpace, className, AssociationEnd("ManagedElement", drive),
                         AssociationEnd("Stats", statistics))
{
}

}  // namespace NRX
