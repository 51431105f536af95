/*
 * Builds and delivers CIM alert indications, and passes SNMP traps on through the management
 * processor interface. For an indication, start() looks the event up in the database and creates
 * the object, and describe() fills it from the same record. The free functions add array
 * properties to the CMPI instance, which deliver() then hands to the broker. The trap side is
 * separate: small builders make the records and passTrapThrough() sends them under a trap number.
 */
#include "AlertSender.h"

#include "MPMRA.h"
#include "NRXUtil.h"

namespace NRX {

namespace {

constexpr std::uint32_t trapFlagsOid[] = {1, 3, 6, 1, 4, 1, 232, 11, 2, 11, 1};
constexpr std::uint32_t sysNameOid[] = {1, 3, 6, 1, 2, 1, 1, 5};

}  // namespace

AlertSenderCore::AlertSenderCore(Logger &callerLogger, std::string const &nameSpace_,
                                 std::string const &indicationClass, char const *creatingText)
    : nameSpace(nameSpace_), logger(callerLogger)
{
    // Appended before the database is made, so the logger handed to it already carries the
    // indication class.
    logger.appendLogSource(":" + indicationClass);
    logger.info("cxtor");
    logger.info("%s", creatingText);
    db = std::make_unique<IndicationDB>(logger, indicationClass);
}

AlertSenderCore::~AlertSenderCore()
{
    logger.info("dxtor");
    // The database was given this object's logger, so it is destroyed here, before the members
    // are, whatever their order.
    db.reset();
}

// Fills row for the caller, who passes it on to describe(). Null means that the event has no
// record, and row is then not to be used.
std::unique_ptr<QVAlertIndication> AlertSenderCore::start(unsigned int eventId, IndDBRec &row,
                                                          std::string const &indicationClass,
                                                          char const *sendText) const
{
    int const event = static_cast<int>(eventId);
    if (db->getRecord(event, row) != 0) {
        logger.info("No DB record for EventID: %d", event);
        return nullptr;
    }
    // Text and number are joined without a space, so sendText brings its own: "event " and 5 give
    // "event 5".
    logger.info("%s%d", sendText, event);
    // The indication logs under the sender's source.
    Logger indicationLogger = logger;
    return std::make_unique<QVAlertIndication>(indicationLogger, indicationClass, nameSpace,
                                               row.getPerceivedSeverity());
}

// Severity is not set here because start() already gave it to the constructor. The summary is the
// caller's; the other texts come from the record.
void AlertSenderCore::describe(QVAlertIndication &indication, IndDBRec const &row,
                               std::string const &summary) const
{
    indication.setDescription(row.getDescription());
    indication.setEventID(row.getEventIdText());
    indication.setAlertType(row.getAlertType());
    indication.setProviderName(row.getProviderName());
    indication.setRecommendedActions(row.getRecommendedActions());
    indication.setSystemCreationClassName(alertSystemCreationClassName);
    indication.setSummary(summary);
    indication.setEventCategory(static_cast<int>(row.getEventCategory()));
    indication.setProbableCause(row.getProbableCause());
    indication.setProbableCauseDescription(row.getProbableCauseDescription());
}

void AlertSenderCore::deliver(CmpiCpp::CmpiContext const &ctx,
                              CmpiCpp::CmpiInstance const &instance)
{
    try {
        CmpiCpp::CmpiMBService(NRXUtil::getBroker(), logger)
            .deliverIndication(ctx, CmpiCpp::CmpiName(nameSpace), instance);
    } catch (CmpiCpp::CmpiStatus const &s) {
        // The failure ends here: the caller gets no result and nothing is sent again.
        logger.error("indication send failure: %s", s.str().c_str());
    }
}

// The three arrays run in parallel: element i of each describes variable i, so two variables give
// three arrays of two elements.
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

varbind trapFlagsRecord(std::int32_t flags) { return integerVarbind(trapFlagsOid, flags); }

varbind sysNameRecord(std::string const &hostName) { return textVarbind(sysNameOid, hostName); }

std::string trapOidText(unsigned int number)
{
    // The enterprise, a 0 arc and the trap number, the SNMPv2 form of a specific trap: 3001 gives
    // 1.3.6.1.4.1.232.0.3001.
    return "1.3.6.1.4.1.232.0." + std::to_string(number);
}

// Needs elements to be at least 1, since element 0 is written. With 3, elements 1 and 2 stay as
// the array was created.
void addNoTrapOids(CmpiCpp::CmpiInstance &instance, unsigned int elements)
{
    CmpiCpp::CmpiArray oids =
        CmpiCpp::makeCmpiArray(CmpiCpp::CmpiBroker(NRXUtil::getBroker()), elements, CMPI_string);
    oids.setElementAt(0, CmpiCpp::CmpiData("-1"));
    instance.addProperty("IndicationOIDs", oids);
}

void passTrapThrough(Logger &logger, unsigned int number, std::vector<varbind> const &records)
{
    int const shown = static_cast<int>(number);
    MPMRASMIF mp(logger);
    logger.info("calling sentSnmpTrapPassThrough pass the trap %d to Lumo", shown);
    // Zero means sent. Either outcome is only logged, so the caller cannot tell them apart.
    if (mp.sentSnmpTrapPassThrough(number, records) == 0)
        logger.info("Sent snmp trap to Lumo %d", shown);
    else
        logger.info("Failed sending snmp trap to Lumo %d", shown);
}

}  // namespace NRX
