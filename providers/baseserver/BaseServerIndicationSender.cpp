/*
 * Builds one indication per event and sends it on to its receivers. AlertSenderCore finds the text
 * row and makes the indication; event-specific properties are then added to its CMPI instance, and
 * for an event in the trap table matching varbinds are gathered alongside. The order at the end is
 * fixed: mp_event_gen, then the trap if there is one, then delivery to the CIM server.
 */
#include "BaseServerIndicationSender.h"

#include "CIMIndication.h"
#include "NRXUtil.h"
#include "varbind.h"

#include <cstdint>

namespace NRX {

time_t hypervisorBootTime = 0;

namespace {

std::string const indicationClassName = "NRX_BaseServerIndication";
std::string const testTrapText = "QV Test Trap";
unsigned int const oidElements = 4;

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

constexpr std::uint32_t genericDataOid[] = {1, 3, 6, 1, 4, 1, 232, 11, 2, 8, 1, 0};

// Events without an entry, such as 203 and 204, give null and go out with no trap. The pointer
// refers to the static table, so it stays valid.
TrapOfEvent const *trapOf(int eventId)
{
    for (auto const &t : trapTable)
        if (t.eventId == eventId)
            return &t;
    return nullptr;
}

CmpiCpp::CmpiBroker broker() { return CmpiCpp::CmpiBroker(NRXUtil::getBroker()); }

}  // namespace

BaseServerIndicationSender::BaseServerIndicationSender(Logger &logger,
                                                       std::string const &nameSpace)
    : _core(logger, nameSpace, indicationClassName, "Creating BaseServer Indication DB")
{
}

void BaseServerIndicationSender::sendBaseServerIndication(
    int eventId, std::string const &alertingElement,
    std::vector<unsigned char> const &postErrorCodes,
    std::vector<std::string> const &postErrorMessages, CmpiCpp::CmpiContext const &ctx)
{
    IndDBRec row;
    auto indication = _core.start(static_cast<unsigned int>(eventId), row, indicationClassName,
                                  "Send base server indication: ");
    if (!indication)
        return;

    std::string summary = row.getSummary();
    // The id follows the row's text without a separator: a summary "Test" with id 7 becomes
    // "Test7".
    if (eventId >= 100 && eventId <= 103)
        summary += std::to_string(indication->getId());
    indication->setAlertingManagedElement(alertingElement);
    indication->setAlertingElementFormat(2);
    _core.describe(*indication, row, summary);
    indication->setNetworkIPAddress(ctx);

    CmpiCpp::CmpiInstance instance = indication->getInstance();

    if (eventId == 202 && !postErrorCodes.empty()) {
        // A code the data library gave no text for gets an empty one.
        std::vector<IndicationVariable> variables;
        // The codes set the number of pairs: codes 5 and 9 with one message give four variables,
        // the last an empty string. Surplus messages are ignored.
        for (size_t i = 0; i < postErrorCodes.size(); ++i) {
            variables.push_back({"POST Error Code", 3, std::to_string(postErrorCodes[i])});
            variables.push_back({"POST Error String", 1,
                                 i < postErrorMessages.size() ? postErrorMessages[i]
                                                              : std::string()});
        }
        addIndicationVariables(instance, variables);
    }

    if (eventId == 4)
        instance.addProperty(
            "EventTime", CmpiCpp::makeCmpiDateTime(
                             broker(), static_cast<unsigned long long>(hypervisorBootTime)));

    TrapOfEvent const *trap = trapOf(eventId);
    std::vector<varbind> records;
    // Host name, flags and test text are set twice, as an instance property and as a varbind, so
    // that both receivers get the same data; change the two together.
    if (trap) {
        std::string const host = NRXUtil::getHostName();
        instance.addProperty("TrapID", CmpiCpp::CmpiData(trap->trapId));
        instance.addProperty("sysName", CmpiCpp::CmpiData(host));
        records.push_back(sysNameRecord(host));
        instance.addProperty("vqxHoTrapFlags", CmpiCpp::CmpiData(trap->flags));
        records.push_back(trapFlagsRecord(trap->flags));
        if (trap->trapId == testTrap) {
            instance.addProperty("vqxHoGenericData", CmpiCpp::CmpiData(testTrapText));
            records.push_back(textVarbind(genericDataOid, testTrapText));
        }
        CmpiCpp::CmpiArray oids = CmpiCpp::makeCmpiArray(broker(), oidElements, CMPI_string);
        oids.setElementAt(0, CmpiCpp::CmpiData(
                                 trapOidText(static_cast<unsigned int>(trap->trapId))));
        // The array keeps its fixed length of four; slots 1 to 3 hold empty strings rather than
        // staying unset.
        for (unsigned int i = 1; i < oidElements; ++i)
            oids.setElementAt(i, CmpiCpp::CmpiData(""));
        instance.addProperty("IndicationOIDs", oids);
    } else {
        addNoTrapOids(instance, oidElements);
    }

    _core.logger.info("Sending indication %d", eventId);
    // The call to mp_event_gen sits inside the log statement, so removing the statement would also
    // drop the call.
    _core.logger.info("mp_event_gen return value = %d", indication->mp_event_gen());

    // The management processor hears of the event before the CIM server.
    if (trap)
        passTrapThrough(_core.logger, static_cast<unsigned int>(trap->trapId), records);

    _core.deliver(ctx, instance);
}

}  // namespace NRX
