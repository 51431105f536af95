/*
 * Identifies the port controller with a PCI device known only by its object path. That end is
 * therefore given as a path, not as a managed object, and each construction is logged.
 */
#include "NRX_ZKPortControllerPCIDevice.h"

#include "NRX_ZKPortController.h"

namespace NRX {

namespace {

std::string const className = "NRX_ZKPortControllerPCIDevice";

}  // namespace

NRX_ZKPortControllerPCIDevice::NRX_ZKPortControllerPCIDevice(
    Logger &logger, std::string const &nameSpace, CmpiCpp::CmpiObjectPath const &pciDevice,
    NRX_ZKPortController *portController)
    : ManagedAssociation(logger, nameSpace, className, AssociationEnd("SystemElement", pciDevice),
                         AssociationEnd("SameElement", portController))
{
    _logger.info("creating association to PCI Device path %s", pciDevice.str().c_str());
}

}  // namespace NRX
