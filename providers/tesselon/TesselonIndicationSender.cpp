/*
 * Turns a numbered controller event into a CIM indication and hands it to the delivery core. A
 * send first asks the core for the event's row; without one it ends there, before any instance is
 * built. Otherwise the row's summary and the caller's controller details become the alert
 * instance, `trapOf` supplies an SNMP trap for the cache events 8 to 12, and the instance is
 * delivered last. The trap step works on the instance, so it has to come before delivery. Two
 * constant tables drive the trap: one maps events to trap numbers, the other cache states to error
 * codes.
 */
#include "TesselonIndicationSender.h"

#include "TesselonTrap.h"

#include <optional>

namespace NRX {

namespace {

std::string const indicationClassName = "NRX_TesselonIndication";
unsigned int const heartbeatEvent = 100;
unsigned int const oidElements = 10;

// The accelerator error code of cache states 0 to 20; any later state gives 1.
constexpr std::int32_t errorCodeOfCacheState[] = {2, 2,  15, 12, 4,  6,  9,  5,  5,  13, 10,
                                                  3, 8,  17, 2,  21, 25, 26, 27, 28, 29};

// The bound check keeps the index inside the 21 entries: state 3 gives 12 and state 20 gives 29,
// while state 21 is past the end and gives 1.
std::int32_t acceleratorErrorCode(unsigned short cacheState)
{
    return cacheState < std::size(errorCodeOfCacheState) ? errorCodeOfCacheState[cacheState] : 1;
}

// Trap 3040 (event 8) names the accelerator; trap 3038 (events 9 to 12)
// adds its status and error code.
struct CacheTrap {
    unsigned int event;
    unsigned int trap;
    std::int32_t flags;
    std::int32_t status;     // trap 3038 only
    std::int32_t errorCode;  // 0: from the cache state
};
// Events 9 and 12 carry a fixed error code of 2; events 10 and 11 hold 0 and so take theirs from
// the cache state. The zeros of event 8 are never read, as trap 3040 sends neither field.
constexpr CacheTrap cacheTraps[] = {
    {8, 3040, 16, 0, 0}, {9, 3038, 8, 3, 2}, {10, 3038, 8, 4, 0},
    {11, 3038, 12, 5, 0}, {12, 3038, 16, 9, 2},
};

// Gives no trap for an event outside the table, such as the heartbeat. `c` is the controller index
// and ends every OID, so each variable names that controller's table row.
std::optional<tesselon::TesselonTrap> trapOf(unsigned int eventId, std::uint32_t c,
                                             unsigned short cacheState,
                                             std::string const &location,
                                             unsigned int cacheSizeTotal,
                                             std::string const &cacheSerialNumber)
{
    for (CacheTrap const &t : cacheTraps) {
        if (t.event != eventId)
            continue;
        tesselon::TesselonTrap trap(t.trap, t.flags);
        // The memory size goes from bytes to whole KB, rounding down: 1536 becomes 1. Even
        // 4294967295 bytes gives 4194303, so the cast to a signed 32-bit value cannot overflow.
        trap.text("vqxDaCtrlrHwLocation", {1, 3, 6, 1, 4, 1, 232, 3, 2, 2, 1, 1, 20, c}, location)
            .text("vqxDaCtrlrModel", {1, 3, 6, 1, 4, 1, 232, 3, 2, 2, 1, 1, 2, c}, "27")
            .integer("vqzDaAccelCtrlrIndex", {1, 3, 6, 1, 4, 1, 232, 3, 2, 2, 2, 1, 1, c},
                     static_cast<std::int32_t>(c))
            .text("vqxDaAccelSerialNumber", {1, 3, 6, 1, 4, 1, 232, 3, 2, 2, 2, 1, 11, c},
                  cacheSerialNumber)
            .integer("vqxDaAccelTotalMemory", {1, 3, 6, 1, 4, 1, 232, 3, 2, 2, 2, 1, 12, c},
                     static_cast<std::int32_t>(cacheSizeTotal / 1024));
        if (t.trap == 3038)
            trap.integer("vqwDaAccelStatus", {1, 3, 6, 1, 4, 1, 232, 3, 2, 2, 2, 1, 2, c},
                         t.status)
                .integer("vqxDaAccelErrCode", {1, 3, 6, 1, 4, 1, 232, 3, 2, 2, 2, 1, 5, c},
                         t.errorCode ? t.errorCode : acceleratorErrorCode(cacheState));
        return trap;
    }
    return std::nullopt;
}

}  // namespace

TesselonIndicationSender::TesselonIndicationSender(Logger &logger, std::string const &nameSpace)
    : core_(logger, nameSpace, indicationClassName, "Creating Tesselon Indication DB")
{
}

void TesselonIndicationSender::sendIndication(
    unsigned int eventId, int controllerIndex, unsigned short cacheState,
    std::string const &firmwareVersion, std::string const &location,
    std::string const &manufacturer, std::string const &serialNumber, std::string const &model,
    std::string const &failureDescription, unsigned int cacheSizeTotal,
    std::string const &cacheSerialNumber, std::string const &alertingElementPath,
    CmpiCpp::CmpiContext const &ctx)
{
    // `start` fills the row, so the summary can be read only after it has succeeded.
    IndDBRec row;
    auto indication = core_.start(eventId, row, indicationClassName, "Send Tesselon indication: ");
    if (!indication)
        return;
    bool const heartbeat = eventId == heartbeatEvent;
    std::string summary = row.getSummary();
    if (heartbeat)
        summary += std::to_string(indication->getId());
    // A heartbeat concerns no element, so its path is left empty whatever the caller passed.
    CmpiCpp::CmpiInstance instance = tesselon::controllerAlertInstance(
        core_, *indication, row, summary, heartbeat ? std::string() : alertingElementPath,
        {firmwareVersion, location, manufacturer, serialNumber, model, failureDescription,
         cacheSizeTotal, cacheSerialNumber},
        ctx);

    tesselon::trapStep(instance,
                       trapOf(eventId, static_cast<std::uint32_t>(controllerIndex), cacheState,
                              location, cacheSizeTotal, cacheSerialNumber),
                       oidElements, core_.logger);
    core_.deliver(ctx, instance);
}

}  // namespace NRX
