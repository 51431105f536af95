/*
 * Places an array system as a part under a computer system, where the group end is given as a
 * finished object path and the part end as a provider object.
 */
#include "NRX_ZKComputerSystemArraySystem.h"

#include "NRX_ZKArraySystem.h"

namespace NRX {

namespace {

std::string const className = "NRX_ZKComputerSystemArraySystem";

}  // namespace

NRX_ZKComputerSystemArraySystem::NRX_ZKComputerSystemArraySystem(
    Logger &logger, std::string const &nameSpace, CmpiCpp::CmpiObjectPath const &computerSystem,
    NRX_ZKArraySystem *arraySystem)
    : ManagedAssociation(logger, nameSpace, className,
                         AssociationEnd("GroupComponent", computerSystem),
                         AssociationEnd("PartComponent", arraySystem))
{
}

}  // namespace NRX
