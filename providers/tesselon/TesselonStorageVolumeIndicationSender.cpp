/*
 * Turns a status change of a logical drive into a CIM alert, with a trap for events 1 to 13. All
 * these events share one trap number and differ in flags and in the drive status, which
 * driveStatusOf takes from a table or, for events 2 and 3, from the volume's raw status code.
 * sendIndication fills the instance from the event's row, adds the optional properties, and lets
 * trapStep add the trap's before the core delivers.
 */
#include "TesselonStorageVolumeIndicationSender.h"

#include "NRXUtil.h"
#include "TesselonTrap.h"

#include <optional>

namespace NRX {

namespace {

std::string const indicationClassName = "NRX_TesselonStorageVolumeIndication";
// The trap's OID, the two leading variables and the four added in trapOf: 1 + 2 + 4.
unsigned int const oidElements = 7;
unsigned int const volumeTrap = 3034;

// Trap flags and drive status of events 1 to 13; events 2 and 3 take the
// drive status from the volume's status code.
struct VolumeTrap {
    std::int32_t flags;
    std::int32_t driveStatus;
};
constexpr VolumeTrap volumeTraps[] = {
    {8, 2},  {16, 0}, {12, 0},  {12, 15}, {12, 12}, {12, 14}, {12, 13},
    {16, 20}, {12, 1}, {16, 24}, {12, 18}, {12, 19}, {12, 1},
};

// The drive status of event 3 for a status code; an unlisted code gives 1.
struct StatusOfCode {
    unsigned int code;
    std::int32_t driveStatus;
};
constexpr StatusOfCode event3Statuses[] = {
    {0x8000, 9}, {0x8002, 10}, {0x8003, 11}, {0x8004, 5},  {0x8005, 4},
    {0x8008, 6}, {0x8009, 7},  {0x800A, 8},  {0x800B, 16},
};

// The event must lie between 1 and 13, which trapOf checks before it calls; the last line indexes
// the table unchecked.
std::int32_t driveStatusOf(unsigned int eventId, unsigned int volumeStatus)
{
    // For event 2, code 4 gives drive status 3 and every other code gives 1. The 0 in the table's
    // rows for events 2 and 3 is therefore never reported.
    if (eventId == 2)
        return volumeStatus == 4 ? 3 : 1;
    if (eventId == 3) {
        // Code 0x8004 gives 5, for example, while 0x8001 is not listed and falls through to 1.
        for (StatusOfCode const &s : event3Statuses)
            if (s.code == volumeStatus)
                return s.driveStatus;
        return 1;
    }
    return volumeTraps[eventId - 1].driveStatus;
}

std::optional<tesselon::TesselonTrap> trapOf(unsigned int eventId, std::string const &location,
                                             std::uint32_t c, std::uint32_t l,
                                             unsigned int volumeStatus)
{
    // Events outside the table yield no trap, and the alert then carries the OIDs of no trap.
    if (eventId < 1 || eventId > std::size(volumeTraps))
        return std::nullopt;
    tesselon::TesselonTrap trap(volumeTrap, volumeTraps[eventId - 1].flags);
    trap.text("vqxDaCtrlrHwLocation", {1, 3, 6, 1, 4, 1, 232, 3, 2, 2, 1, 1, 20, c}, location)
        .integer("vqxDaLogDrvCtlrIndex", {1, 3, 6, 1, 4, 1, 232, 3, 2, 3, 1, 1, 1, c, l},
                 static_cast<std::int32_t>(c))
        .integer("vqzDaLogDrvIndex", {1, 3, 6, 1, 4, 1, 232, 3, 2, 3, 1, 1, 2, c, l},
                 static_cast<std::int32_t>(l))
        .integer("vqxDaLogDrvStatus", {1, 3, 6, 1, 4, 1, 232, 3, 2, 3, 1, 1, 4, c, l},
                 driveStatusOf(eventId, volumeStatus));
    return trap;
}

// A list of operational-status codes as a 16-bit array, each code cut to 16 bits.
CmpiCpp::CmpiArray statusArray(std::vector<unsigned int> const &codes)
{
    CmpiCpp::CmpiArray array =
        CmpiCpp::makeCmpiArray(CmpiCpp::CmpiBroker(NRXUtil::getBroker()),
                               static_cast<unsigned int>(codes.size()), CMPI_uint16);
    // The cast keeps the low 16 bits, so 0x10002 would be stored as 2.
    for (unsigned int i = 0; i < codes.size(); ++i)
        array.setElementAt(i, CmpiCpp::CmpiData(static_cast<unsigned short>(codes[i])));
    return array;
}

}  // namespace

TesselonStorageVolumeIndicationSender::TesselonStorageVolumeIndicationSender(
    Logger &logger, std::string const &nameSpace)
    : core_(logger, nameSpace, indicationClassName,
            "Creating Tesselon Indication Storage Volume DB")
{
}

void TesselonStorageVolumeIndicationSender::sendIndication(
    unsigned int eventId, std::string const &location, int controllerIndex,
    int logicalDriveNumber, unsigned int volumeStatus,
    std::vector<unsigned int> const &previousStatus,
    std::vector<unsigned int> const &currentStatus, std::string const &failureDescription,
    std::string const &alertingElementPath, CmpiCpp::CmpiContext const &ctx)
{
    IndDBRec row;
    auto indication =
        core_.start(eventId, row, indicationClassName, "Send Tesselon Storage Volume indication: ");
    if (!indication)
        return;
    tesselon::describe(core_, *indication, row, row.getSummary(), alertingElementPath);
    indication->setNetworkIPAddress(ctx);
    indication->setHWLogicalLocation(location);
    CmpiCpp::CmpiInstance instance = indication->getInstance();

    core_.logger.info("set variable names: %s", failureDescription.c_str());
    // Each of the three optional properties is left off the instance when its source is empty, so
    // a receiver finds no property rather than an empty value.
    if (!failureDescription.empty())
        addIndicationVariables(instance, {{"FailureDescription", 1, failureDescription}});
    if (!currentStatus.empty())
        instance.addProperty("DeviceOperationalStatus", statusArray(currentStatus));
    if (!previousStatus.empty())
        instance.addProperty("DeviceOperationalStatusPrevious", statusArray(previousStatus));

    core_.logger.info("Tesselon Storage Volume - populating SNMP trap info");
    // Drive numbers start at 0 but the trap's table at 1, so drive 0 is reported with index 1, in
    // the OIDs as well as in the index variable.
    tesselon::trapStep(instance,
                       trapOf(eventId, location, static_cast<std::uint32_t>(controllerIndex),
                              static_cast<std::uint32_t>(logicalDriveNumber) + 1u, volumeStatus),
                       oidElements, core_.logger);
    core_.logger.info("Tesselon Storage Volume sending SNMP trap info");
    core_.deliver(ctx, instance);
}

}  // namespace NRX
