/*
 * Fills the properties that the controller-level and enclosure alerts have in common and returns
 * the CIM instance made from them. Both instance functions start with describe, which writes the
 * alerting element and the row's texts into the caller's indication, then set the hardware
 * properties and take the instance at the end. The indication comes in by reference, so the caller
 * finds it filled afterwards.
 */
#include "TesselonAlert.h"

namespace NRX::tesselon {

void describe(AlertSenderCore const &core, QVAlertIndication &indication, IndDBRec const &row,
              std::string const &summary, std::string const &alertingElementPath)
{
    // An empty path leaves both properties untouched, so the format is not set without an element
    // to go with it.
    if (!alertingElementPath.empty()) {
        indication.setAlertingManagedElement(alertingElementPath);
        indication.setAlertingElementFormat(2);
    }
    core.describe(indication, row, summary);
}

std::string prefixed(char const *prefix, std::string const &text)
{
    // Without this test a missing value would go out as a bare prefix. With the prefix "Tesselon
    // Controller:", "7.1" gives "Tesselon Controller:7.1" and "" gives "".
    return text.empty() ? std::string() : prefix + text;
}

CmpiCpp::CmpiInstance controllerAlertInstance(AlertSenderCore const &core,
                                              QVAlertIndication &indication, IndDBRec const &row,
                                              std::string const &summary,
                                              std::string const &alertingElementPath,
                                              ControllerFacts const &facts,
                                              CmpiCpp::CmpiContext const &ctx)
{
    describe(core, indication, row, summary, alertingElementPath);
    indication.setHWFirmwareVersion(prefixed("Tesselon Controller:", facts.firmwareVersion));
    indication.setHWLogicalLocation(facts.location);
    indication.setHWManufacturer(facts.manufacturer);
    indication.setHWSerialNumber(prefixed("Tesselon Controller:", facts.serialNumber));
    indication.setDeviceModel(facts.model);
    indication.setNetworkIPAddress(ctx);
    // Taken after the last setter; the variables below are added to this instance and not to the
    // indication.
    CmpiCpp::CmpiInstance instance = indication.getInstance();

    // The cache size is unsigned and reaches 4293918720 bytes.
    core.logger.info("set variable properties: Description: %s CacheSizeTotal: %u "
                     "CacheSerialNumber: %s",
                     facts.failureDescription.c_str(), facts.cacheSizeTotal,
                     facts.cacheSerialNumber.c_str());
    // An empty failure description also drops the cache size and cache serial number, although the
    // log line above shows them either way.
    if (!facts.failureDescription.empty())
        addIndicationVariables(instance,
                               {{"FailureDescription", 1, facts.failureDescription},
                                {"CacheSizeTotal", 5, std::to_string(facts.cacheSizeTotal)},
                                {"CacheSerialNumber", 1, facts.cacheSerialNumber}});
    return instance;
}

CmpiCpp::CmpiInstance enclosureAlertInstance(AlertSenderCore const &core,
                                             QVAlertIndication &indication, IndDBRec const &row,
                                             std::string const &alertingElementPath,
                                             std::string const &location,
                                             std::string const &serialNumber,
                                             std::string const &model,
                                             CmpiCpp::CmpiContext const &ctx)
{
    describe(core, indication, row, row.getSummary(), alertingElementPath);
    indication.setHWLogicalLocation(location);
    indication.setHWSerialNumber(prefixed("Tesselon Enclosure:", serialNumber));
    indication.setDeviceModel(model);
    indication.setNetworkIPAddress(ctx);
    core.logger.info("Tesselon Enclosure - populating SNMP trap info");
    return indication.getInstance();
}

}  // namespace NRX::tesselon
