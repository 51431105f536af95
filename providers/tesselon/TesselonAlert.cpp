#include "TesselonAlert.h"

#include "NRXUtil.h"

namespace NRX::tesselon {

SenderCore::SenderCore(Logger &callerLogger, std::string const &nameSpace_,
                       std::string const &indicationClass, char const *creatingText)
    : nameSpace(nameSpace_), logger(callerLogger)
{
    logger.appendLogSource(":" + indicationClass);
    logger.info("cxtor");
    logger.info("%s", creatingText);
    db = std::make_unique<IndicationDB>(logger, indicationClass);
}

SenderCore::~SenderCore()
{
    logger.info("dxtor");
    db.reset();
}

std::unique_ptr<QVAlertIndication> SenderCore::start(unsigned int eventId, IndDBRec &row,
                                                     std::string const &indicationClass,
                                                     char const *sendText) const
{
    int const event = static_cast<int>(eventId);
    if (db->getRecord(event, row) != 0) {
        logger.info("No DB record for EventID: %d", event);
        return nullptr;
    }
    logger.info("%s%d", sendText, event);
    // The indication logs under the sender's source.
    Logger indicationLogger = logger;
    return std::make_unique<QVAlertIndication>(indicationLogger, indicationClass, nameSpace,
                                               row.getPerceivedSeverity());
}

void SenderCore::describe(QVAlertIndication &indication, IndDBRec const &row,
                          std::string const &summary,
                          std::string const &alertingElementPath) const
{
    if (!alertingElementPath.empty()) {
        indication.setAlertingManagedElement(alertingElementPath);
        indication.setAlertingElementFormat(2);
    }
    indication.setDescription(row.getDescription());
    indication.setEventID(row.getEventIdText());
    indication.setAlertType(row.getAlertType());
    indication.setProviderName(row.getProviderName());
    indication.setRecommendedActions(row.getRecommendedActions());
    indication.setSystemCreationClassName(systemCreationClassName);
    indication.setSummary(summary);
    indication.setEventCategory(static_cast<int>(row.getEventCategory()));
    indication.setProbableCause(row.getProbableCause());
    indication.setProbableCauseDescription(row.getProbableCauseDescription());
}

void SenderCore::deliver(CmpiCpp::CmpiContext const &ctx, CmpiCpp::CmpiInstance const &instance)
{
    try {
        CmpiCpp::CmpiMBService(NRXUtil::getBroker(), logger)
            .deliverIndication(ctx, CmpiCpp::CmpiName(nameSpace), instance);
    } catch (CmpiCpp::CmpiStatus const &s) {
        logger.error("indication send failure: %s", s.str().c_str());
    }
}

std::string prefixed(char const *prefix, std::string const &text)
{
    return text.empty() ? std::string() : prefix + text;
}

void addIndicationVariables(CmpiCpp::CmpiInstance &instance,
                            std::vector<IndicationVariable> const &variables)
{
    CmpiCpp::CmpiBroker broker(NRXUtil::getBroker());
    auto count = static_cast<unsigned int>(variables.size());
    CmpiCpp::CmpiArray names = CmpiCpp::makeCmpiArray(broker, count, CMPI_string);
    CmpiCpp::CmpiArray types = CmpiCpp::makeCmpiArray(broker, count, CMPI_uint16);
    CmpiCpp::CmpiArray values = CmpiCpp::makeCmpiArray(broker, count, CMPI_string);
    for (unsigned int i = 0; i < count; ++i) {
        names.setElementAt(i, CmpiCpp::CmpiData(variables[i].name));
        types.setElementAt(i, CmpiCpp::CmpiData(variables[i].type));
        values.setElementAt(i, CmpiCpp::CmpiData(variables[i].value));
    }
    instance.addProperty("VariableNames", names);
    instance.addProperty("VariableTypes", types);
    instance.addProperty("VariableValues", values);
}

CmpiCpp::CmpiInstance controllerAlertInstance(SenderCore const &core,
                                              QVAlertIndication &indication, IndDBRec const &row,
                                              std::string const &summary,
                                              std::string const &alertingElementPath,
                                              ControllerFacts const &facts,
                                              CmpiCpp::CmpiContext const &ctx)
{
    core.describe(indication, row, summary, alertingElementPath);
    indication.setHWFirmwareVersion(prefixed("Tesselon Controller:", facts.firmwareVersion));
    indication.setHWLogicalLocation(facts.location);
    indication.setHWManufacturer(facts.manufacturer);
    indication.setHWSerialNumber(prefixed("Tesselon Controller:", facts.serialNumber));
    indication.setDeviceModel(facts.model);
    indication.setNetworkIPAddress(ctx);
    CmpiCpp::CmpiInstance instance = indication.getInstance();

    // The cache size is unsigned and reaches 4293918720 bytes.
    core.logger.info("set variable properties: Description: %s CacheSizeTotal: %u "
                     "CacheSerialNumber: %s",
                     facts.failureDescription.c_str(), facts.cacheSizeTotal,
                     facts.cacheSerialNumber.c_str());
    if (!facts.failureDescription.empty())
        addIndicationVariables(instance,
                               {{"FailureDescription", 1, facts.failureDescription},
                                {"CacheSizeTotal", 5, std::to_string(facts.cacheSizeTotal)},
                                {"CacheSerialNumber", 1, facts.cacheSerialNumber}});
    return instance;
}

CmpiCpp::CmpiInstance enclosureAlertInstance(SenderCore const &core, QVAlertIndication &indication,
                                             IndDBRec const &row,
                                             std::string const &alertingElementPath,
                                             std::string const &location,
                                             std::string const &serialNumber,
                                             std::string const &model,
                                             CmpiCpp::CmpiContext const &ctx)
{
    core.describe(indication, row, row.getSummary(), alertingElementPath);
    indication.setHWLogicalLocation(location);
    indication.setHWSerialNumber(prefixed("Tesselon Enclosure:", serialNumber));
    indication.setDeviceModel(model);
    indication.setNetworkIPAddress(ctx);
    core.logger.info("Tesselon Enclosure - populating SNMP trap info");
    return indication.getInstance();
}

}  // namespace NRX::tesselon
