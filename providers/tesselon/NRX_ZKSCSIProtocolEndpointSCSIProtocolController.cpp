/*
 * Ties a SCSI protocol endpoint to its protocol controller by giving ManagedAssociation a class
 * name and two pairs of role and object; the constructor does this and nothing else, so all later
 * behaviour comes from the base class.
 */
#include "NRX_ZKSCSIProtocolEndpointSCSIProtocolController.h"

#include "NRX_ZKSCSIProtocolController.h"
#include "NRX_ZKSCSIProtocolEndpoint.h"

namespace NRX {

namespace {

std::string const className = "NRX_ZKSCSIProtocolEndpointSCSIProtocolController";

}  // namespace

NRX_ZKSCSIProtocolEndpointSCSIProtocolController::NRX_ZKSCSIProtocolEndpointSCSIProtocolController(
    Logger &logger, std::string const &nameSpace, NRX_ZKSCSIProtocolEndpoint *endpoint,
    NRX_ZKSCSIProtocolController *protocolController)
    : ManagedAssociation(logger, nameSpace, className, AssociationEnd("AvailableSAP", endpoint),
                         AssociationEnd("ManagedElement", protocolController))
{
}

}  // namespace NRX
