/*
 * Publishes the record that names the provider and the namespace and period for its worker calls.
 * The path is built afresh at each request, and the instance is made on that same path.
 */
#include "NRX_AutoStartBaseServer.h"

#include "BaseServerNames.h"
#include "NRXUtil.h"

namespace NRX {

namespace {

std::string const className = "NRX_AutoStartBaseServer";

}  // namespace

NRX_AutoStartBaseServer::NRX_AutoStartBaseServer(Logger &logger, std::string const &nameSpace)
    : BaseServerInstance(logger, nameSpace, className), _startedHostName(NRXUtil::getHostName())
{
}

CmpiCpp::CmpiObjectPath NRX_AutoStartBaseServer::getPath()
{
    CmpiCpp::CmpiObjectPath path = newPath();
    path.addKey("ProviderName", BaseServerProviderName);
    return path;
}

CmpiCpp::CmpiInstance NRX_AutoStartBaseServer::getInstance()
{
    CmpiCpp::CmpiInstance instance = CmpiCpp::makeCmpiInstance(baseServerBroker(), getPath());
    // The same constant as the key in getPath(), so the property and the key cannot differ.
    instance.addProperty("ProviderName", BaseServerProviderName);
    instance.addProperty("WorkerMethodNameSpace", _nameSpace);
    instance.addProperty("WorkerPollInterval", static_cast<unsigned short>(30));
    instance.addProperty("WorkerPollIntervalStagger", static_cast<unsigned short>(0));
    // Read once in the constructor, so a later change of host name does not show here.
    instance.addProperty("ProviderStartedHostname", _startedHostName);
    return instance;
}

}  // namespace NRX
