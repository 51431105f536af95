/*
 * Links a blade's product to its chassis through BaseServerAssociation. The constructor takes the
 * chassis path first, although the product is the group end; swapped arguments would compile and
 * reverse the link.
 */
#include "NRX_ServerProductPhysicalComponent.h"

#include "NRXNames.h"

namespace NRX {

namespace {

std::string const className = "NRX_ServerProductPhysicalComponent";

}  // namespace

NRX_ServerProductPhysicalComponent::NRX_ServerProductPhysicalComponent(
    Logger &logger, std::string const &nameSpace, CmpiCpp::CmpiObjectPath const &chassisPath,
    CmpiCpp::CmpiObjectPath const &productPath)
    : BaseServerAssociation(logger, nameSpace, className,
                            AssociationEnd("GroupComponent", productPath),
                            AssociationEnd("PartComponent", chassisPath))
{
}

}  // namespace NRX
