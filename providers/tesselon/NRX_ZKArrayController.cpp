#include "NRX_ZKArrayController.h"

#include "NRXUtil.h"
#include "TesselonHelpers.h"
#include "TesselonNames.h"

namespace NRX {

namespace {

Logger classLogger(Logger const &providerLogger)
{
    Logger logger(providerLogger);
    logger.appendLogSource(":" + ZKArrayControllerClassName);
    return logger;
}

}  // namespace

NRX_ZKArrayController::NRX_ZKArrayController(Logger &logger, std::string const &nameSpace,
                                             int controllerIndex, TesselonController *controller)
    : TesselonChangeMonitor(classLogger(logger), controllerIndex, controller),
      _nameSpace(nameSpace)
{
    _logger.info("cxtor()");
}

NRX_ZKArrayController::~NRX_ZKArrayController() { _logger.info("dxtor()"); }

CmpiCpp::CmpiName NRX_ZKArrayController::getClassName() { return ZKArrayControllerClassName; }

CmpiCpp::CmpiObjectPath NRX_ZKArrayController::getPath()
{
    return getArrayControllerPath(getController()->getZKData(), getControllerIndex());
}

CmpiCpp::CmpiInstance NRX_ZKArrayController::getInstance()
{
    CmpiCpp::CmpiObjectPath const path = getPath();
    CmpiCpp::CmpiInstance instance =
        CmpiCpp::makeCmpiInstance(CmpiCpp::CmpiBroker(NRXUtil::getBroker()), path);
    for (char const *key : {"CreationClassName", "Name"})
        instance.addProperty(key, path.getKey(key));
    return instance;
}

}  // namespace NRX
