/*
 * Links a blade's product to the aggregate product through BaseServerAssociation. The constructor
 * takes the child path first and the parent second; both have the same type, so swapped arguments
 * would compile and reverse the link.
 */
#include "NRX_ProductParentChild.h"

#include "NRXNames.h"

namespace NRX {

namespace {

std::string const className = "NRX_ProductParentChild";

}  // namespace

NRX_ProductParentChild::NRX_ProductParentChild(Logger &logger, std::string const &nameSpace,
                                               CmpiCpp::CmpiObjectPath const &productPath,
                                               CmpiCpp::CmpiObjectPath const &aggregatePath)
    : BaseServerAssociation(logger, nameSpace, className,
                            AssociationEnd("Parent", aggregatePath),
                            AssociationEnd("Child", productPath))
{
}

}  // namespace NRX
