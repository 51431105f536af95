/*
 * Turns an enclosure's temperature event into a CIM alert with a trap of a single variable, the
 * temperature status. The core supplies the event's row, the instance is filled from it, and
 * trapOf picks the trap by event number. trapStep then writes the trap's properties into the
 * instance, so it has to come before deliver.
 */
#include "TesselonStorageEnclosureTempIndicationSender.h"

#include "TesselonTrap.h"

#include <optional>

namespace NRX {

namespace {

std::string const indicationClassName = "NRX_TesselonStorageEnclosureTempIndication";
// The trap's OID, the two leading variables and the one status variable: 1 + 2 + 1.
unsigned int const oidElements = 4;

// Events 7 (normal), 8 (warm) and 9 (hot): their own trap each.
struct TemperatureTrap {
    unsigned int event;
    unsigned int trap;
    std::int32_t flags;
    std::int32_t status;
};
constexpr TemperatureTrap temperatureTraps[] = {
    {7, 8011, 8, 2}, {8, 8010, 12, 3}, {9, 8009, 16, 4},
};

std::optional<tesselon::TesselonTrap> trapOf(unsigned int eventId, std::uint32_t c,
                                             std::uint32_t b)
{
    // Searched by number because the events do not start at 1. Event 8 gives trap 8010, flags 12
    // and status 3; an unlisted event gives no trap, but its alert is still sent.
    for (TemperatureTrap const &t : temperatureTraps) {
        if (t.event != eventId)
            continue;
        tesselon::TesselonTrap trap(t.trap, t.flags);
        trap.integer("vqxZKEncTempTrapStatus", {1, 3, 6, 1, 4, 1, 232, 8, 2, 1, 1, 9, c, b},
                     t.status);
        return trap;
    }
    return std::nullopt;
}

}  // namespace

TesselonStorageEnclosureTempIndicationSender::TesselonStorageEnclosureTempIndicationSender(
    Logger &logger, std::string const &nameSpace)
    : core_(logger, nameSpace, indicationClassName, "Creating Tesselon Indication DB")
{
}

void TesselonStorageEnclosureTempIndicationSender::sendIndication(
    unsigned int eventId, std::string const &location, std::string const &serialNumber,
    std::string const &model, int controllerIndex, int boxNumber,
    std::string const &alertingElementPath, CmpiCpp::CmpiContext const &ctx)
{
    IndDBRec row;
    auto indication = core_.start(eventId, row, indicationClassName, "Send Tesselon indication: ");
    if (!indication)
        return;
    CmpiCpp::CmpiInstance instance = tesselon::enclosureAlertInstance(
        core_, *indication, row, alertingElementPath, location, serialNumber, model, ctx);

    tesselon::trapStep(instance,
                       trapOf(eventId, static_cast<std::uint32_t>(controllerIndex),
                              static_cast<std::uint32_t>(boxNumber) + 1u),
                       oidElements, core_.logger);
    core_.deliver(ctx, instance);
}

}  // namespace NRX
