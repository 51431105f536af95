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

CmpiCpp::CmpiInstance NRX_ZKStorageSpecificCollection::getInstance()
{
    CmpiCpp::CmpiInstance instance = keyedInstance(getPath());
    instance.addProperty("GroupOperationalStatus",
                         CmpiCpp::CmpiData(uint16Array({static_cast<unsigned short>(_status)})));
    return instance;
}

void NRX_ZKStorageSpecificCollection::manageDynamic(bool, CmpiCpp::CmpiContext,
                                                    std::vector<NRX_ZKArraySystem *>)
{
}

}  // namespace NRX
