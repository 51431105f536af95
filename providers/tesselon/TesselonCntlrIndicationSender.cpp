/*
 * Turns a controller status event into a CIM alert and, for some events, an SNMP trap too. One
 * send runs in fixed order: the core looks up the event's row, the alert instance is built from it
 * and the caller's texts, the trap step runs on that instance, and the core delivers it. No state
 * of a send is kept here between calls.
 */
#include "TesselonCntlrIndicationSender.h"

#include "TesselonTrap.h"

#include <optional>

namespace NRX {

namespace {

std::string const indicationClassName = "NRX_TesselonCntlrIndication";
unsigned int const oidElements = 5;

// Only events 1 and 2 have a trap; others yield nullopt, yet their alert is still delivered. The
// controller index ends both OIDs, so each controller has its own variables: event 2 for index 3
// in slot 1 puts 1 under ...5.3 and board status 3 under ...10.3.
std::optional<tesselon::TesselonTrap> trapOf(unsigned int eventId, std::uint32_t c, int slot)
{
    std::int32_t flags = 0;
    std::int32_t boardStatus = 0;
    if (eventId == 1) {
        flags = 8;
        boardStatus = 2;
    } else if (eventId == 2) {
        flags = 16;
        boardStatus = 3;
    } else {
        return std::nullopt;
    }
    tesselon::TesselonTrap trap(3015, flags);
    trap.integer("vqxDaCtrlrSlot", {1, 3, 6, 1, 4, 1, 232, 3, 2, 2, 1, 1, 5, c}, slot)
        .integer("vqxDaCtrlrBoardStatus", {1, 3, 6, 1, 4, 1, 232, 3, 2, 2, 1, 1, 10, c},
                 boardStatus);
    return trap;
}

}  // namespace

TesselonCntlrIndicationSender::TesselonCntlrIndicationSender(Logger &logger,
                                                             std::string const &nameSpace)
    : core_(logger, nameSpace, indicationClassName, "Creating Tesselon Indication DB")
{
}

void TesselonCntlrIndicationSender::sendIndication(
    unsigned int eventId, int controllerIndex, int slot, std::string const &firmwareVersion,
    std::string const &location, std::string const &manufacturer,
    std::string const &serialNumber, std::string const &model,
    std::string const &failureDescription, unsigned int cacheSizeTotal,
    std::string const &cacheSerialNumber, std::string const &alertingElementPath,
    CmpiCpp::CmpiContext const &ctx)
{
    IndDBRec row;
    auto indication = core_.start(eventId, row, indicationClassName, "Send Tesselon indication: ");
    // Without a started indication, neither trap nor alert goes out.
    if (!indication)
        return;
    CmpiCpp::CmpiInstance instance = tesselon::controllerAlertInstance(
        core_, *indication, row, row.getSummary(), alertingElementPath,
        {firmwareVersion, location, manufacturer, serialNumber, model, failureDescription,
         cacheSizeTotal, cacheSerialNumber},
        ctx);
    tesselon::trapStep(instance, trapOf(eventId, static_cast<std::uint32_t>(controllerIndex), slot),
                       oidElements, core_.logger);
    core_.deliver(ctx, instance);
}

}  // namespace NRX
