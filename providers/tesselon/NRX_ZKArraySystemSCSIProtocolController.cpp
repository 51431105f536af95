/*
 * Makes a SCSI protocol controller a component of its array system through the shared association
 * base.
 */
#include "NRX_ZKArraySystemSCSIProtocolController.h"

#include "NRX_ZKArraySystem.h"
#include "NRX_ZKSCSIProtocolController.h"

namespace NRX {

namespace {

std::string const className = "NRX_ZKArraySystemSCSIProtocolController";

}  // namespace

// The system is passed as GroupComponent and the protocol controller as PartComponent, so walks
// from the system reach it as a member.
NRX_ZKArraySystemSCSIProtocolController::NRX_ZKArraySystemSCSIProtocolController(
    Logger &logger, std::string const &nameSpace, NRX_ZKArraySystem *arraySystem,
    NRX_ZKSCSIProtocolController *protocolController)
    : ManagedAssociation(logger, nameSpace, className,
                         AssociationEnd("GroupComponent", arraySystem),
                         AssociationEnd("PartComponent", protocolController))
{
}

}  // namespace NRX
