#include "NRX_ZKStorageSpecificCollection.h"

namespace NRX {

namespace {

std::string const className = "NRX_ZKStorageSpecificCollection";

}  // namespace

NRX_ZKStorageSpecificCollection::NRX_ZKStorageSpecificCollection(Logger &logger,
                                                                 std::string const &nameSpace)
    : ManagedInstanceObject(logger, nameSpace, className)
{
}

CmpiCpp::CmpiObjectPath NRX_ZKStorageSpecificCollection::getPath()
{
    CmpiCpp::CmpiObjectPath path = newPath();
    path.addKey("InstanceID", className + "-1");
    return path;
}

}  // namespace NRX
