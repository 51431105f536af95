/*
 * Links the array system to its controller firmware. ManagedAssociation holds the two ends given
 * by the constructor, and getInstance() adds a software status to what the base builds.
 */
#include "NRX_ZKFirmwareArraySystem.h"

#include "NRX_ZKArraySystem.h"
#include "NRX_ZKFirmware.h"
#include "ZKObject.h"

namespace NRX {

namespace {

std::string const className = "NRX_ZKFirmwareArraySystem";

}  // namespace

// The firmware is the first parameter but the second end: it is the Antecedent, on which the array
// system depends.
NRX_ZKFirmwareArraySystem::NRX_ZKFirmwareArraySystem(Logger &logger, std::string const &nameSpace,
                                                     NRX_ZKFirmware *firmware,
                                                     NRX_ZKArraySystem *arraySystem)
    : ManagedAssociation(logger, nameSpace, className, AssociationEnd("Dependent", arraySystem),
                         AssociationEnd("Antecedent", firmware))
{
}

CmpiCpp::CmpiInstance NRX_ZKFirmwareArraySystem::getInstance()
{
    CmpiCpp::CmpiInstance instance = ManagedAssociation::getInstance();
    addElementSoftwareStatus(instance);
    return instance;
}

}  // namespace NRX
