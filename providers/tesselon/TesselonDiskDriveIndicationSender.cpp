/*
 * Turns one physical drive event into a filled indication, attaches the values of a matching SNMP
 * trap and hands the result to the shared core for delivery. A send starts the indication from the
 * event's database row, sets the fixed properties, then adds variable properties and trap data to
 * the instance taken from it. A small table picks the trap from the event and, for event 5, from
 * the reported status. Only the core lives on between sends; the row, indication and trap belong
 * to one call.
 */
#include "TesselonDiskDriveIndicationSender.h"

#include "TesselonTrap.h"

#include <optional>

namespace NRX {

namespace {

std::string const indicationClassName = "NRX_TesselonDiskDriveIndication";
// Passed on both the trap and the no-trap path, so the two must agree. The drive OIDs below have
// this length: thirteen fixed numbers, then controller and drive index. The controller location
// OID is one element shorter.
unsigned int const oidElements = 15;
unsigned int const statusTrap = 3046;
unsigned int const wearTrap = 3049;
// Compared with the drive state as well as with the reported status.
unsigned short const failedState = 0x8003;

// One row of the disk trap table.
struct DiskTrap {
    unsigned int trap;
    std::int32_t flags;
    // Sent unchanged as vqxDaPhyDrvStatus.
    std::int32_t driveStatus;
    bool failureCode;  // the last failure reason, else 0
};

// Gives the trap row for an event, or nothing for an event outside the table, such as 3. The
// reported status matters to event 5 alone: 0x8000 gives drive status 7, 0x8003 gives the same row
// as event 1, and other values give drive status 1.
std::optional<DiskTrap> diskTrapOf(unsigned int eventId, unsigned short reportedStatus)
{
    switch (eventId) {
    case 1: return DiskTrap{statusTrap, 8, 2, false};
    case 2: return DiskTrap{statusTrap, 16, 3, true};
    case 4: return DiskTrap{statusTrap, 12, 4, false};
    case 5:
        if (reportedStatus == 0x8000)
            return DiskTrap{statusTrap, 12, 7, true};
        if (reportedStatus == failedState)
            return DiskTrap{statusTrap, 8, 2, false};
        return DiskTrap{statusTrap, 12, 1, true};
    case 6: return DiskTrap{wearTrap, 12, 8, false};
    case 7: return DiskTrap{statusTrap, 16, 9, false};
    // These four events share one row, so the trap tells them apart only by the wear status that
    // sendIndication adds from the reported status.
    case 8:
    case 9:
    case 10:
    case 11: return DiskTrap{wearTrap, 16, 4, false};
    case 12: return DiskTrap{statusTrap, 8, 2, false};
    case 13: return DiskTrap{statusTrap, 12, 5, false};
    case 14: return DiskTrap{statusTrap, 12, 6, false};
    default: return std::nullopt;
    }
}

// Maps interface 2 to 3 and interface 3 to 4; every other value, 0 included, becomes 1.
std::int32_t driveTypeOf(unsigned short interfaceType)
{
    return interfaceType == 2 ? 3 : interfaceType == 3 ? 4 : 1;
}

}  // namespace

TesselonDiskDriveIndicationSender::TesselonDiskDriveIndicationSender(Logger &logger,
                                                                     std::string const &nameSpace)
    : core_(logger, nameSpace, indicationClassName, "Creating Tesselon Indication DB")
{
}

void TesselonDiskDriveIndicationSender::sendIndication(
    unsigned int eventId, unsigned short driveState, unsigned short reportedStatus,
    std::string const &firmwareVersion, std::string const &location,
    std::string const &physicalLocation, std::string const &controllerLocation,
    std::string const &serialNumber, std::string const &model, int controllerIndex,
    int driveIndex, unsigned short interfaceType, unsigned short lastFailureReason,
    int boxNumber, std::string const &lastFailureReasonText,
    std::string const &failureDescription, std::string const &alertingElementPath,
    CmpiCpp::CmpiContext const &ctx)
{
    // Handed to start first and read afterwards, because the description takes its summary from
    // this row.
    IndDBRec row;
    auto indication = core_.start(eventId, row, indicationClassName, "Send Tesselon indication: ");
    if (!indication)
        return;
    tesselon::describe(core_, *indication, row, row.getSummary(), alertingElementPath);
    indication->setHWFirmwareVersion(
        tesselon::prefixed("Tesselon Physical Drive:", firmwareVersion));
    indication->setHWLogicalLocation(location);
    indication->setHWPhysicalLocation(physicalLocation);
    indication->setDeviceControllerLogicalLocation(controllerLocation);
    // A drive that reports no serial number says so in its serial number.
    if (serialNumber.find("NoSerialNum") == std::string::npos)
        indication->setHWSerialNumber(tesselon::prefixed("Tesselon Physical Disk:", serialNumber));
    indication->setDeviceModel(model);
    indication->setNetworkIPAddress(ctx);
    CmpiCpp::CmpiInstance instance = indication->getInstance();

    core_.logger.info("set variable properties: Description: %s Drive Interface: %d",
                      failureDescription.c_str(), static_cast<int>(interfaceType));
    // The three properties are added together or not at all: an empty failure description also
    // leaves out the interface and the last failure text.
    if (!failureDescription.empty())
        addIndicationVariables(
            instance, {{"FailureDescription", 1, failureDescription},
                       {"DriveInterface", 4, std::to_string(interfaceType)},
                       {"LastFailureDescription", 1, lastFailureReasonText}});

    // Nothing has been delivered yet, so returning here drops the filled instance. Event 5 with
    // status 0x8003 and a drive state other than 1 goes on and is sent with drive status 2.
    if ((eventId == 1 && driveState == failedState) ||
        (eventId == 5 && reportedStatus == failedState && driveState == 1))
        return;

    core_.logger.info("Tesselon Disk Drive populating SNMP trap info");
    std::optional<DiskTrap> chosen = diskTrapOf(eventId, reportedStatus);
    // The trap table is separate from the event rows that start consults: an event can have a row
    // there and no trap here, and is then still delivered, with the no-trap values in place.
    if (!chosen) {
        addNoTrapOids(instance, oidElements);
        core_.deliver(ctx, instance);
        return;
    }
    auto const c = static_cast<std::uint32_t>(controllerIndex);
    // Ends each drive OID. Box 1, bay 5 gives 1 * 65536 + 5 = 65541.
    auto const d = static_cast<std::uint32_t>(driveIndex);
    tesselon::TesselonTrap trap(chosen->trap, chosen->flags);
    // The serial number goes in as received, even when the property above was left out for a drive
    // without one. The failure code is 0 unless the chosen row asks for the last failure reason.
    trap.text("vqxDaCntlrHwLocation", {1, 3, 6, 1, 4, 1, 232, 3, 2, 2, 1, 1, 20, c},
              controllerLocation)
        .integer("vqxDaPhyDrvCntlrIndex", {1, 3, 6, 1, 4, 1, 232, 3, 2, 5, 1, 1, 1, c, d},
                 controllerIndex)
        .integer("vqxDaPhyDrvIndex", {1, 3, 6, 1, 4, 1, 232, 3, 2, 5, 1, 1, 2, c, d}, driveIndex)
        .text("vqxDaPhyDrvLocationString", {1, 3, 6, 1, 4, 1, 232, 3, 2, 5, 1, 1, 64, c, d},
              location)
        .integer("vqxDaPhyDrvType", {1, 3, 6, 1, 4, 1, 232, 3, 2, 5, 1, 1, 60, c, d},
                 driveTypeOf(interfaceType))
        .text("vqxDaPhyDrvModel", {1, 3, 6, 1, 4, 1, 232, 3, 2, 5, 1, 1, 3, c, d}, model)
        .text("vqxDaPhyDrvFWRev", {1, 3, 6, 1, 4, 1, 232, 3, 2, 5, 1, 1, 4, c, d}, firmwareVersion)
        .text("vqxDaPhyDrvSerialNum", {1, 3, 6, 1, 4, 1, 232, 3, 2, 5, 1, 1, 51, c, d},
              serialNumber)
        .integer16("vqxDaPhyDrvFailureCode", {1, 3, 6, 1, 4, 1, 232, 3, 2, 5, 1, 1, 55, c, d},
                   chosen->failureCode ? lastFailureReason : 0)
        .integer("vqxDaPhyDrvStatus", {1, 3, 6, 1, 4, 1, 232, 3, 2, 5, 1, 1, 37, c, d},
                 chosen->driveStatus)
        .integer("vqxDaPhyDrvBusNumber", {1, 3, 6, 1, 4, 1, 232, 3, 2, 5, 1, 1, 50, c, d},
                 boxNumber);
    // Only wear events carry this variable; for them the reported status is the wear status.
    if (chosen->trap == wearTrap)
        trap.integer("vqxDaPhyDrvSSDWearStatus", {1, 3, 6, 1, 4, 1, 232, 3, 2, 5, 1, 1, 73, c, d},
                     reportedStatus);
    // Must come before deliver, so that the delivered instance carries the trap values.
    trap.addTo(instance, oidElements);
    core_.logger.info("Tesselon Disk Drive sending SNMP trap info");
    trap.passThrough(core_.logger);
    core_.deliver(ctx, instance);
}

}  // namespace NRX
