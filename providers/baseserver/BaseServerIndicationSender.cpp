#include "BaseServerIndicationSender.h"

#include "CIMIndication.h"
#include "MPMRA.h"
#include "NRXUtil.h"
#include "varbind.h"

#include <cstdint>

namespace NRX {

time_t hypervisorBootTime = 0;

namespace {

std::string const indicationClassName = "NRX_BaseServerIndication";
std::string const systemClassName = "NRX_ComputerSystem";
std::string const testTrapText = "QV Test Trap";

// The events mirrored as traps, with the trap's number and flags.
struct TrapOfEvent {
    int eventId;
    std::int32_t trapId;
    std::int32_t flags;
};
constexpr TrapOfEvent trapTable[] = {
    {101, 11003, 8}, {102, 11003, 12}, {103, 11003, 16},
    {200, 6025, 8},  {201, 6026, 8},   {202, 6027, 8},
};
constexpr std::int32_t testTrap = 11003;

constexpr std::uint32_t sysNameOid[] = {1, 3, 6, 1, 2, 1, 1, 5};
constexpr std::uint32_t trapFlagsOid[] = {1, 3, 6, 1, 4, 1, 232, 11, 2, 11, 1};
constexpr std::uint32_t genericDataOid[] = {1, 3, 6, 1, 4, 1, 232, 11, 2, 8, 1, 0};

TrapOfEvent const *trapOf(int eventId)
{
    for (auto const &t : trapTable)
        if (t.eventId == eventId)
            return &t;
    return nullptr;
}

CmpiCpp::CmpiBroker broker() { return CmpiCpp::CmpiBroker(NRXUtil::getBroker()); }

// Element 2i and 2i+1 of a POST variable array, for each code i.
template <class Element>
CmpiCpp::CmpiArray postArray(size_t codes, CMPIType type, Element element)
{
    CmpiCpp::CmpiArray array =
        CmpiCpp::makeCmpiArray(broker(), static_cast<unsigned int>(2 * codes), type);
    for (size_t i = 0; i < codes; ++i) {
        array.setElementAt(static_cast<unsigned int>(2 * i), element(i, 0));
        array.setElementAt(static_cast<unsigned int>(2 * i + 1), element(i, 1));
    }
    return array;
}

}  // namespace

BaseServerIndicationSender::BaseServerIndicationSender(Logger &logger,
                                                       std::string const &nameSpace)
    : _nameSpace(nameSpace), _logger(logger)
{
    _logger.appendLogSource(":" + indicationClassName);
    _logger.info("cxtor");
    _logger.info("Creating BaseServer Indication DB");
    _alertTable = std::make_unique<IndicationDB>(_logger, indicationClassName);
}

BaseServerIndicationSender::~BaseServerIndicationSender() { _logger.info("dxtor"); }

void BaseServerIndicationSender::sendBaseServerIndication(
    int eventId, std::string const &alertingElement,
    std::vector<unsigned char> const &postErrorCodes,
    std::vector<std::string> const &postErrorMessages, CmpiCpp::CmpiContext const &ctx)
{
    IndDBRec row;
    if (_alertTable->getRecord(eventId, row) != 0) {
        _logger.info("No DB record for EventID: %d", eventId);
        return;
    }
    _logger.info("Send base server indication: %d", eventId);

    QVAlertIndication indication(_logger, indicationClassName, _nameSpace,
                                 row.getPerceivedSeverity());
    std::string description = row.getDescription();
    std::string summary = row.getSummary();
    if (eventId >= 100 && eventId <= 103)
        summary += std::to_string(indication.getId());

    indication.setDescription(description);
    indication.setAlertingManagedElement(alertingElement);
    indication.setAlertingElementFormat(2);
    indication.setEventID(row.getEventIdText());
    indication.setAlertType(row.getAlertType());
    indication.setProviderName(row.getProviderName());
    indication.setRecommendedActions(row.getRecommendedActions());
    indication.setSystemCreationClassName(systemClassName);
    indication.setSummary(summary);
    indication.setEventCategory(static_cast<int>(row.getEventCategory()));
    indication.setProbableCause(row.getProbableCause());
    indication.setProbableCauseDescription(row.getProbableCauseDescription());
    indication.setNetworkIPAddress(ctx);

    CmpiCpp::CmpiInstance instance = indication.getInstance();

    if (eventId == 202 && !postErrorCodes.empty()) {
        size_t n = postErrorCodes.size();
        instance.addProperty("VariableNames",
                             postArray(n, CMPI_string, [](size_t, int half) {
                                 return CmpiCpp::CmpiData(half ? "POST Error String"
                                                               : "POST Error Code");
                             }));
        instance.addProperty("VariableTypes",
                             postArray(n, CMPI_uint16, [](size_t, int half) {
                                 return CmpiCpp::CmpiData(
                                     static_cast<unsigned short>(half ? 1 : 3));
                             }));
        // A code the data library gave no text for gets an empty one.
        instance.addProperty(
            "VariableValues", postArray(n, CMPI_string, [&](size_t i, int half) {
                if (!half)
                    return CmpiCpp::CmpiData(std::to_string(postErrorCodes[i]));
                return CmpiCpp::CmpiData(i < postErrorMessages.size() ? postErrorMessages[i]
                                                                      : std::string());
            }));
    }

    if (eventId == 4)
        instance.addProperty(
            "EventTime", CmpiCpp::makeCmpiDateTime(
                             broker(), static_cast<unsigned long long>(hypervisorBootTime)));

    TrapOfEvent const *trap = trapOf(eventId);
    std::vector<varbind> records;
    CmpiCpp::CmpiArray oids = CmpiCpp::makeCmpiArray(broker(), 4, CMPI_string);
    if (trap) {
        std::string const host = NRXUtil::getHostName();
        instance.addProperty("TrapID", CmpiCpp::CmpiData(trap->trapId));
        instance.addProperty("sysName", CmpiCpp::CmpiData(host));
        records.push_back(textVarbind(sysNameOid, host));
        instance.addProperty("vqxHoTrapFlags", CmpiCpp::CmpiData(trap->flags));
        records.push_back(integerVarbind(trapFlagsOid, trap->flags));
        if (trap->trapId == testTrap) {
            instance.addProperty("vqxHoGenericData", CmpiCpp::CmpiData(testTrapText));
            records.push_back(textVarbind(genericDataOid, testTrapText));
        }
        oids.setElementAt(0, CmpiCpp::CmpiData("1.3.6.1.4.1.232.0." +
                                               std::to_string(trap->trapId)));
        for (unsigned int i = 1; i < 4; ++i)
            oids.setElementAt(i, CmpiCpp::CmpiData(""));
    } else {
        oids.setElementAt(0, CmpiCpp::CmpiData("-1"));
    }
    instance.addProperty("IndicationOIDs", oids);

    _logger.info("Sending indication %d", eventId);
    _logger.info("mp_event_gen return value = %d", indication.mp_event_gen());

    // The management processor hears of the event before the CIM server.
    if (trap) {
        MPMRASMIF mp(_logger);
        unsigned int const number = static_cast<unsigned int>(trap->trapId);
        _logger.info("calling sentSnmpTrapPassThrough pass the trap %d to Lumo", trap->trapId);
        if (mp.sentSnmpTrapPassThrough(number, records) == 0)
            _logger.info("Sent snmp trap to Lumo %d", trap->trapId);
        else
            _logger.info("Failed sending snmp trap to Lumo %d", trap->trapId);
    }

    try {
        CmpiCpp::CmpiMBService(NRXUtil::getBroker(), _logger)
            .deliverIndication(ctx, _nameSpace, instance);
    } catch (CmpiCpp::CmpiStatus const &s) {
        _logger.error("indication send failure: %s", s.str().c_str());
    }
}

}  // namespace NRX
