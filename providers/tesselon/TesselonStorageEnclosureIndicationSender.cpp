/*
 * Turns an enclosure's power supply or fan event into a CIM alert and, for events 1 to 6, a trap
 * carrying the same facts. sendIndication gets the event's row from the core, has the instance
 * filled from it, then builds the trap from the table. trapStep must run before deliver, because
 * it adds properties to the instance that is about to be sent. An event with a row but no table
 * entry still goes out, with the OIDs of no trap.
 */
#include "TesselonStorageEnclosureIndicationSender.h"

#include "TesselonTrap.h"

#include <optional>

namespace NRX {

namespace {

std::string const indicationClassName = "NRX_TesselonStorageEnclosureIndication";
// One element for the trap's own OID, two for the leading variables and eight for those added in
// sendIndication. A ninth variable would need 12, or addTo would leave its OID out.
unsigned int const oidElements = 11;

// Events 1 to 3 are the power supplies' (trap 8031, status in column 11),
// 4 to 6 the fans' (trap 8029, column 7).
struct EnclosureTrap {
    unsigned int trap;
    std::int32_t flags;
    std::int32_t status;
};
constexpr EnclosureTrap enclosureTraps[] = {
    {8031, 12, 3}, {8031, 8, 2}, {8031, 12, 3}, {8029, 8, 2}, {8029, 12, 5}, {8029, 16, 3},
};

}  // namespace

TesselonStorageEnclosureIndicationSender::TesselonStorageEnclosureIndicationSender(
    Logger &logger, std::string const &nameSpace)
    : core_(logger, nameSpace, indicationClassName, "Creating Tesselon Indication DB")
{
}

void TesselonStorageEnclosureIndicationSender::sendIndication(
    unsigned int eventId, std::string const &location, std::string const &controllerLocation,
    std::string const &serialNumber, std::string const &model, std::string const &manufacturer,
    int controllerIndex, int boxNumber, std::string const &alertingElementPath,
    CmpiCpp::CmpiContext const &ctx)
{
    IndDBRec row;
    auto indication = core_.start(eventId, row, indicationClassName, "Send Tesselon indication: ");
    if (!indication)
        return;
    CmpiCpp::CmpiInstance instance = tesselon::enclosureAlertInstance(
        core_, *indication, row, alertingElementPath, location, serialNumber, model, ctx);

    std::optional<tesselon::TesselonTrap> trap;
    // Event 4 reads index 3: trap 8029, flags 8, status 2. Event 0 has to be refused first, since
    // 0 - 1 wraps to a huge unsigned index.
    if (eventId >= 1 && eventId <= std::size(enclosureTraps)) {
        EnclosureTrap const &t = enclosureTraps[eventId - 1];
        auto const c = static_cast<std::uint32_t>(controllerIndex);
        // The OIDs count boxes from 1, so box 0 ends each OID in 1.
        auto const b = static_cast<std::uint32_t>(boxNumber) + 1u;
        std::uint32_t const column = t.trap == 8031 ? 11 : 7;
        trap.emplace(t.trap, t.flags);
        trap->text("vqxSsBoxCntlrHwLocation", {1, 3, 6, 1, 4, 1, 232, 8, 2, 1, 1, 18, c, b},
                   controllerLocation)
            .integer("vqxSsBoxCntlrIndex", {1, 3, 6, 1, 4, 1, 232, 8, 2, 1, 1, 1, c, b},
                     controllerIndex)
            .integer("vqxSsBoxBusIndex", {1, 3, 6, 1, 4, 1, 232, 8, 2, 1, 1, 2, c, b},
                     static_cast<std::int32_t>(b))
            .text("vqxSsBoxVendor", {1, 3, 6, 1, 4, 1, 232, 8, 2, 1, 1, 6, c, b}, manufacturer)
            .text("vqxSsBoxModel", {1, 3, 6, 1, 4, 1, 232, 8, 2, 1, 1, 4, c, b}, model)
            .text("vqxSsBoxSerialNumber", {1, 3, 6, 1, 4, 1, 232, 8, 2, 1, 1, 17, c, b},
                  serialNumber)
            .integer("vqxSsBoxFanorPowerSupplyStatus",
                     {1, 3, 6, 1, 4, 1, 232, 8, 2, 1, 1, column, c, b}, t.status)
            .text("vqxSsBoxLocationString", {1, 3, 6, 1, 4, 1, 232, 8, 2, 1, 1, 23, c, b},
                  location);
    }
    tesselon::trapStep(instance, trap, oidElements, core_.logger);
    core_.deliver(ctx, instance);
}

}  // namespace NRX
