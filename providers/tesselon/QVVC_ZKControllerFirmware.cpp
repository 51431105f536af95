/*
 * Describes a controller's firmware as a CIM instance keyed by one InstanceID. The name built from
 * the controller index at construction feeds the key, ElementName, Caption and Name, so these need
 * no controller data; getInstance reads the controller only for version and manufacturer.
 */
#include "QVVC_ZKControllerFirmware.h"

#include "QVVC_ZKView.h"

namespace NRX {

namespace {

std::string const className = "QVVC_ZKControllerFirmware";

}  // namespace

QVVC_ZKControllerFirmware::QVVC_ZKControllerFirmware(Logger &providerLogger,
                                                     std::string const &nameSpace_,
                                                     int controllerIndex_,
                                                     TesselonController *controller_)
    : nameSpace(nameSpace_), controller(controller_), controllerIndex(controllerIndex_),
      firmwareName("Tesselon Controller QVZK" + std::to_string(controllerIndex_)),
      logger(tesselon::viewLogger(providerLogger, className))
{
    logger.info("cxtor()");
}

QVVC_ZKControllerFirmware::~QVVC_ZKControllerFirmware() { logger.info("dxtor()"); }

CmpiCpp::CmpiName QVVC_ZKControllerFirmware::getClassName() { return className; }

CmpiCpp::CmpiObjectPath QVVC_ZKControllerFirmware::getPath()
{
    CmpiCpp::CmpiObjectPath path = tesselon::viewPath(nameSpace, className);
    // The same text is built again for the InstanceID property in getInstance, and the two must
    // change together. Controller 2 gives "QVQ:Tesselon Controller QVZK2".
    path.addKey("InstanceID", "QVQ:" + firmwareName);
    return path;
}

CmpiCpp::CmpiInstance QVVC_ZKControllerFirmware::getInstance()
{
    logger.info("QVVC_ZKControllerFirmware::getInstance");
    TesselonControllerData const data = controller->getZKData();
    CmpiCpp::CmpiInstance instance = tesselon::viewInstance(getPath());
    instance.addProperty("InstanceID", "QVQ:" + firmwareName);
    instance.addProperty("ElementName", firmwareName);
    instance.addProperty("Caption", firmwareName + " Firmware");
    instance.addProperty("Name", firmwareName + " Firmware");
    // One buffer serves both reads, and each property is added right after its own read returns 0,
    // so one failure leaves out only that property.
    std::string text;
    if (data.getFWVersion(text) == 0)
        instance.addProperty("VersionString", text);
    if (data.getManufacturer(text) == 0)
        instance.addProperty("Manufacturer", text);
    return instance;
}

}  // namespace NRX
