/*
 * Serves one CIM instance put together from constants, the namespace given at construction and the
 * host name. getInstance() starts from getPath(), so both carry the same key. The host name is
 * read at two moments: the constructor keeps one for ProviderStartedHostname, and getPath() asks
 * again on each call, so the two differ after a rename.
 */
#include "NRX_AutoStartTesselon.h"

#include "NRXUtil.h"
#include "TesselonNames.h"

namespace NRX {

namespace {

// The period, in seconds, at which the CIM server is to call the worker,
// and the offset of the calls within it.
constexpr unsigned short workerPollInterval = 30;
// Declared unsigned short because the argument's type decides the property's CIM type, here
// uint16.
constexpr unsigned short workerPollIntervalStagger = 18;

}  // namespace

NRX_AutoStartTesselon::NRX_AutoStartTesselon(Logger &logger, std::string const &nameSpace)
    : _nameSpace(nameSpace)
{
    _logger = logger;
    // Must come before the first message, so that the cxtor() line already carries the class name.
    _logger.appendLogSource(":" + TesselonAutoStartClassName);
    _logger.info("cxtor()");
    _startedHostName = NRXUtil::getHostName();
}

NRX_AutoStartTesselon::~NRX_AutoStartTesselon() { _logger.info("dxtor()"); }

CmpiCpp::CmpiName NRX_AutoStartTesselon::getClassName() { return TesselonAutoStartClassName; }

CmpiCpp::CmpiObjectPath NRX_AutoStartTesselon::getPath()
{
    CmpiCpp::CmpiObjectPath path = CmpiCpp::makeCmpiObjectPath(
        CmpiCpp::CmpiBroker(NRXUtil::getBroker()), _nameSpace, TesselonAutoStartClassName);
    path.setHost(NRXUtil::getHostName());
    path.addKey("ProviderName", TesselonProviderName);
    return path;
}

CmpiCpp::CmpiInstance NRX_AutoStartTesselon::getInstance()
{
    CmpiCpp::CmpiInstance instance =
        CmpiCpp::makeCmpiInstance(CmpiCpp::CmpiBroker(NRXUtil::getBroker()), getPath());
    instance.addProperty("ProviderName", TesselonProviderName);
    instance.addProperty("WorkerMethodNameSpace", _nameSpace);
    instance.addProperty("WorkerPollInterval", workerPollInterval);
    instance.addProperty("WorkerPollIntervalStagger", workerPollIntervalStagger);
    instance.addProperty("ProviderStartedHostname", _startedHostName);
    return instance;
}

}  // namespace NRX
