/*
 * Links a drive to the protocol endpoint through which it can be reached, giving
 * ManagedAssociation the endpoint as AvailableSAP and the drive as ManagedElement.
 */
#include "NRX_ZKDiskDriveTSASSCSIProtocolEndpoint.h"

#include "NRX_ZKDiskDrive.h"
#include "NRX_ZKTSASSCSIProtocolEndpoint.h"

namespace NRX {

namespace {

std::string const className = "NRX_ZKDiskDriveTSASSCSIProtocolEndpoint";

}  // namespace

NRX_ZKDiskDriveTSASSCSIProtocolEndpoint::NRX_ZKDiskDriveTSASSCSIProtocolEndpoint(
    Logger &logger, std::string const &nameSpace, NRX_ZKDiskDrive *drive,
    NRX_ZKTSASSCSIProtocolEndpoint *endpoint)
    : ManagedAssociation(logger, nameSpace, className, AssociationEnd("AvailableSAP", endpoint),
                         AssociationEnd("ManagedElement", drive))
{
}

}  // namespace NRX
