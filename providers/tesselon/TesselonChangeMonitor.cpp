// The change monitor's entry, the texts and tables its alerts share, and its
// first stage: the first-status check, which reports once, on the first
// call, every component found in bad state, from the snapshots primed at
// start.
#include "NRX_ZKArrayController.h"
#include "TesselonChangeMonitorParts.h"
#include "TesselonCntlrIndicationSender.h"
#include "TesselonHelpers.h"
#include "TesselonIndicationSender.h"
#include "TesselonNames.h"
#include "TesselonStorageEnclosureIndicationSender.h"
#include "TesselonStorageEnclosureTempIndicationSender.h"
#include "TesselonStorageVolumeIndicationSender.h"

namespace NRX {

// Empties more than the reset at the start of manageDynamic does: the two path-changed lists are
// cleared here as well. A list added to the structure has to be added here too, or its old entries
// survive.
void TesselonChangeLists::clear()
{
    enclosures.clear();
    newEnclosures.clear();
    removedEnclosures.clear();
    pathChangedEnclosures.clear();
    logicalDisks.clear();
    newLogicalDisks.clear();
    removedLogicalDisks.clear();
    physicalDisks.clear();
    newPhysicalDisks.clear();
    removedPhysicalDisks.clear();
    configChangedPhysicalDisks.clear();
    spareChangedPhysicalDisks.clear();
    pathChangedPhysicalDisks.clear();
    listedAfresh = false;
    lastPhysicalDisks.clear();
    lastLogicalDisks.clear();
}

// Runs one round of the monitor for this controller: it resets the change lists, runs the
// first-status check if that is still due, then the controller data pass and the disk vector pass.
// The caller owns the lists and reads the result from them; diskVectorPass is the one stage that
// receives them.
void NRX_ZKArrayController::manageDynamic(bool indicationsEnabled,
                                          CmpiCpp::CmpiContext const &context,
                                          TesselonChangeLists &lists)
{
    _logger.info("manageDynamic()");
    if (indicationsEnabled)
        _logger.info("indications enabled");
    // The two path-changed lists are left out of this reset, so they keep what they held when the
    // caller passed them in.
    lists.newEnclosures.clear();
    lists.removedEnclosures.clear();
    lists.enclosures.clear();
    lists.newLogicalDisks.clear();
    lists.removedLogicalDisks.clear();
    lists.logicalDisks.clear();
    lists.newPhysicalDisks.clear();
    lists.removedPhysicalDisks.clear();
    lists.physicalDisks.clear();
    lists.configChangedPhysicalDisks.clear();
    lists.spareChangedPhysicalDisks.clear();
    lists.listedAfresh = false;
    lists.lastPhysicalDisks.clear();
    lists.lastLogicalDisks.clear();

    // Bundles what the stages share, so that each takes one argument. It lives for this round, and
    // its controller data and string start out empty each time. The controller is held by
    // reference and must outlive the call.
    tesselon::MonitorCall call{_logger, getControllerIndex(), *getController(), indicationsEnabled,
                               context, TesselonControllerData(), std::string()};
    // The pending flag is used up even when indications are disabled. The check then just logs the
    // components' paths, and a bad state it passes over is not reported by it in a later round.
    if (firstStatusPending()) {
        // Cleared first: a check that fails midway is not run again.
        clearFirstStatusPending();
        tesselon::firstStatusCheck(call);
    }
    _logger.info("after first_status check");
    tesselon::controllerDataPass(call);
    tesselon::diskVectorPass(call, lists);
    _logger.info("return manageDynamic");
}

namespace tesselon {

// Reads the lists without changing them, so it can be called at any stage.
void logChangeListSizes(Logger const &logger, TesselonChangeLists const &lists)
{
    // Narrows to int because the formats below use %d.
    auto size = [](auto const &list) { return static_cast<int>(list.size()); };
    logger.info("number of current enclosures %d:", size(lists.enclosures));
    logger.info("number of new enclosures %d:", size(lists.newEnclosures));
    logger.info("number of removed enclosures %d:", size(lists.removedEnclosures));
    logger.info("number of path change enclosures %d:", size(lists.pathChangedEnclosures));
    logger.info("number of current logical disks %d:", size(lists.logicalDisks));
    logger.info("number of new logical disks %d:", size(lists.newLogicalDisks));
    logger.info("number of removed logical disks %d:", size(lists.removedLogicalDisks));
    logger.info("number of current physical disks %d:", size(lists.physicalDisks));
    logger.info("number of new physical disks %d:", size(lists.newPhysicalDisks));
    logger.info("number of removed physical disks %d:", size(lists.removedPhysicalDisks));
    logger.info("number of config changed physical disks %d:",
                size(lists.configChangedPhysicalDisks));
    logger.info("number of spare state change physical disks %d:",
                size(lists.spareChangedPhysicalDisks));
    logger.info("number of path change physical disks %d:", size(lists.pathChangedPhysicalDisks));
}

// Gathers the disks of one controller into a single array record, split into data and spare disks.
// A disk of another configuration is left out, and an empty input gives an array with two empty
// lists.
TesselonZCUArray arrayRecord(std::vector<TesselonPhysicalDisk> const &physicalDisks)
{
    std::vector<TesselonPhysicalDisk> data, spares;
    for (TesselonPhysicalDisk const &disk : physicalDisks) {
        if (disk.getConfiguration() == DISK_CONFIG_DATA)
            data.push_back(disk);
        else if (disk.getConfiguration() == DISK_CONFIG_SPARE)
            spares.push_back(disk);
    }
    TesselonZCUArray array;
    // The fixed id matches the one the instance builders look for in their pool records, so
    // changing it here alone would cut the link between pools and extents.
    array.setArrayID("1");
    array.setLastDataDisks(data);
    array.setLastSpareDisks(spares);
    return array;
}

// ---- alert texts

std::string controllerLocationText(TesselonControllerData const &data)
{
    // The getters return 0 on success, and each has its own fallback, so the text is complete even
    // when nothing can be read. A model "M1" in slot 3 gives "M1 in Slot 3"; with both reads
    // failing it is "Tesselon in Slot Unknown".
    std::string model;
    if (data.getModel(model) != 0)
        model = "Tesselon";
    int slot = 0;
    // The condition is evaluated before either branch, so slot has been filled by the time
    // to_string reads it.
    std::string const where = data.getPCISlotNumber(slot) == 0 ? std::to_string(slot) : "Unknown";
    return model + " in Slot " + where;
}

// Reads everything a controller or array alert quotes in one go, so that several alerts sent from
// the same snapshot agree with each other.
ControllerTexts controllerTexts(TesselonControllerData const &data)
{
    using D = TesselonControllerData;
    ControllerTexts t;
    t.serialNumber = value(data, &D::getControllerSerialNumber);
    t.firmwareVersion = value(data, &D::getFWVersion);
    t.manufacturer = value(data, &D::getManufacturer);
    t.model = value(data, &D::getModel);
    t.cacheSerialNumber = value(data, &D::getCacheSerialNumber);
    t.cacheSizeInBytes = value(data, &D::getCacheSizeInBytes);
    t.cacheState = static_cast<unsigned short>(value(data, &D::getCacheState));
    t.slot = value(data, &D::getPCISlotNumber);
    // The "Tesselon" and "Unknown" fallbacks apply to this text alone; the model and slot fields
    // above hold what value() returned.
    t.location = controllerLocationText(data);
    return t;
}

std::string controllerPathText(TesselonControllerData const &data, int controllerIndex)
{
    return getArrayControllerPath(data, controllerIndex).str();
}

std::string volumeLocationText(TesselonLogicalDisk const &disk)
{
    // The text counts from one while the volume number counts from zero: number 0 reads "Logical
    // Volume 1". The ull suffix does the sum in unsigned long long, so a 32-bit 4294967295 becomes
    // 4294967296 and does not wrap to 0.
    return "Logical Volume " + std::to_string(disk.getLogicalVolumeNumber() + 1ull) + " (" +
           TesselonLogicalDisk::toleranceToStr(disk.getTolerance()) + ")";
}

// Collects the texts and numbers of one disk for sendDiskAlert. The controller's location is
// passed in, so the caller can work it out once for a whole run of disks.
DiskTexts diskTexts(TesselonPhysicalDisk const &disk, std::string const &controllerLocation)
{
    DiskTexts t;
    t.firmware = disk.getFirmWareRevision();
    // The location names the paths and the bay, whereas physicalLocation below is the bay number
    // alone.
    t.location = "Physical Volume " + pathsToUserStr(disk.getLastAllPhysicalPaths(), disk.getBay());
    t.physicalLocation = std::to_string(disk.getBay());
    t.controllerLocation = controllerLocation;
    t.serialNumber = disk.getSerialNumber();
    t.model = disk.getModel();
    t.interfaceType = static_cast<unsigned short>(disk.getInterface());
    t.lastFailureReason = static_cast<unsigned short>(disk.getLastFailureReason());
    t.lastFailureReasonText =
        TesselonPhysicalDisk::diskLastFailureReasonToStr(disk.getLastFailureReason());
    t.boxNumber = disk.getEnclosureBoxNumber();
    // Packs the box number into the upper 16 bits and the bay into the lower: box 1, bay 5 gives
    // 65536 + 5 = 65541. Two disks keep distinct indexes as long as the bay fits in 16 bits. The
    // shift is done unsigned because shifting a negative int is undefined before C++20; a box
    // number of -1 with bay 5 comes out as -65531.
    t.driveIndex = static_cast<int>((static_cast<unsigned int>(t.boxNumber) << 16) +
                                    static_cast<unsigned int>(disk.getBay()));
    return t;
}

EnclosureTexts enclosureTexts(TesselonEnclosure const &enclosure, int controllerIndex,
                              std::string const &controllerLocation)
{
    EnclosureTexts t;
    // The -1 takes the place in which diskTexts passes a bay.
    t.location = pathsToUserStr(enclosure.getLastAllPhysicalPaths(), -1);
    t.controllerLocation = controllerLocation;
    t.serialNumber = enclosure.getSerialNumber();
    t.model = enclosure.getModel();
    t.manufacturer = enclosure.getManufacturer();
    t.boxNumber = static_cast<int>(enclosure.getEnclosureBoxNumber());
    // This is the path of the enclosure's processor, the element the alerts name. It differs from
    // the storage enclosure path that enclosureAlerts writes to the log.
    t.path = getStorageEnclosureProcessorPath(controllerIndex, enclosure).str();
    return t;
}

// ---- alert tables

VolumeAlert volumeAlert(TesselonLogicalDiskStatusEnum status)
{
    // Maps a status to the event to send and the list of current status values. In most rows the
    // list pairs a general value with the raw status: LD_STATUS_EXPANDING gives event 5 and {3,
    // s}. A plain failure and the OK group carry the general value alone.
    unsigned int const s = static_cast<unsigned int>(status);
    switch (status) {
    case LD_STATUS_FAILED_ALL_PATHS: return {2, {6, s}};
    case LD_STATUS_FAILED: return {2, {6}};
    case LD_STATUS_OK:
    case LD_STATUS_ENCRYPTION_NOT_STARTED:
    // These three share one event and one value, so the raw status does not appear in the list.
    case LD_STATUS_REKEY_REQUESTED: return {1, {2}};
    case LD_STATUS_BAD_DRIVE_CONNECTION:
    case LD_STATUS_OVERHEATING:
    case LD_STATUS_WAS_OVERHEATING:
    case LD_STATUS_INTERIM_RECOVERY:
    case LD_STATUS_NOT_CONFIGURED:
    case LD_STATUS_READY_FOR_RECOVERY:
    case LD_STATUS_RECOVERING:
    case LD_STATUS_WRONG_DEVICE_REPLACED:
    case LD_STATUS_ERASE_IN_PROGRESS:
    case LD_STATUS_ERASE_COMPLETED:
    case LD_STATUS_SCSI_ID_CONFLICT:
    case LD_STATUS_EJECTED: return {3, {3, s}};
    case LD_STATUS_PATH_IN_ERROR: return {4, {3, s}};
    case LD_STATUS_EXPANDING: return {5, {3, s}};
    case LD_STATUS_QUEUED_FOR_EXPANSION: return {6, {3, s}};
    case LD_STATUS_NOT_YET_AVAILABLE: return {7, {3, s}};
    case LD_STATUS_NO_ACCESS_NO_CONTROLLER_KEY: return {8, {6, s}};
    case LD_STATUS_ENCRYPTING: return {9, {3, s}};
    case LD_STATUS_NO_ACCESS_ENCRYPTION_NOT_ENABLED: return {10, {6, s}};
    case LD_STATUS_RPI_IN_PROGRESS: return {11, {3, s}};
    case LD_STATUS_RPI_PENDING: return {12, {3, s}};
    case LD_STATUS_REKEY_IN_PROGRESS: return {13, {3, s}};
    // An unlisted status yields event 0, which announce refuses, so nothing is sent for it.
    default: return {};
    }
}

// Gives the status list for the state a volume has left, to stand beside the current list from
// volumeAlert. The tests run in order and the first match wins, so a named status in the first
// group is settled before the numeric ranges are tried.
std::vector<unsigned int> previousVolumeStatus(TesselonLogicalDiskStatusEnum status)
{
    unsigned int const s = static_cast<unsigned int>(status);
    if (status == LD_STATUS_FAILED_ALL_PATHS || status == LD_STATUS_NO_ACCESS_NO_CONTROLLER_KEY ||
        status == LD_STATUS_NO_ACCESS_ENCRYPTION_NOT_ENABLED)
        return {6, static_cast<unsigned int>(LD_STATUS_PATH_IN_ERROR)};
    // Works on raw numbers, so statuses with no name in this function are covered too. Unless
    // taken by the test above, 0x8005 gives {3, 0x8005}. 0x8013 lies between the ranges and goes
    // on to the named tests below, ending at {0} if none of them fits.
    if ((s >= 0x8000 && s <= 0x800D) || s == 0x8011 || s == 0x8012 || (s >= 0x8015 && s <= 0x8018))
        return {3, s};
    if (status == LD_STATUS_OK || status == LD_STATUS_ENCRYPTION_NOT_STARTED ||
        status == LD_STATUS_REKEY_REQUESTED)
        return {2};
    if (status == LD_STATUS_FAILED)
        return {6};
    return {0};
}

// Picks the alert event for a disk status, with 0 for nothing to send. The flag separates a status
// found at start from one that has just changed: an OK disk is no news at start but gives event 1
// on return to OK, and a worn-out SSD gives 6 at start and 5 on a change.
unsigned int diskStatusEvent(TesselonPhysicalDiskStatusEnum status, bool firstSeen)
{
    unsigned int const s = static_cast<unsigned int>(status);
    // Switches on the number and not the enumeration, so that the bare value 0x8004 can stand
    // among the named cases.
    switch (s) {
    case DISK_STATUS_OK: return firstSeen ? 0 : 1;
    case DISK_STATUS_PREDICTIVE_FAILURE: return 4;
    case DISK_STATUS_ERROR:
    case DISK_STATUS_ERROR_ALL_PATHS: return 2;
    case DISK_STATUS_QUEUED_FOR_ERASE:
    case DISK_STATUS_PATH_IN_ERROR:
    case 0x8004: return 5;
    case DISK_STATUS_ERASE_IN_PROGRESS: return 13;
    case DISK_STATUS_ERASE_COMPLETED: return 14;
    case DISK_STATUS_REBUILDING: return 3;
    case DISK_STATUS_SSD_WEAR_OUT: return firstSeen ? 6 : 5;
    case DISK_STATUS_NOT_AUTHENTICATED: return firstSeen ? 7 : 5;
    // An unlisted 0x8020 gives 5 after a change and 0 at start; an unlisted value of 0x7FFF or
    // less gives 0 in both cases.
    default:
        // Any other extended status counts as degraded once it changes.
        return s > 0x7FFF && !firstSeen ? 5 : 0;
    }
}

// Maps the wear level to its event. SSD_WEAR_OUT shares event 6 with the worn-out status in
// diskStatusEvent, so the two alerts are told apart by their failure description and not by the
// event. An unlisted level gives 0 and sends nothing.
unsigned int ssdWearEvent(TesselonPhysicalDiskSSDWearStatusEnum status)
{
    switch (status) {
    case SSD_WEAR_UNKNOWN: return 12;
    case SSD_WEAR_OK: return 8;
    case SSD_WEAR_56_DAY_THRESHOLD: return 11;
    case SSD_WEAR_5_PERCENT_THRESHOLD: return 10;
    case SSD_WEAR_2_PERCENT_THRESHOLD: return 9;
    case SSD_WEAR_OUT: return 6;
    default: return 0;
    }
}

// ---- sends

bool announce(MonitorCall const &call, unsigned int event)
{
    // Event 0 is the tables' way of saying there is nothing to report. This test does not look at
    // indicationsEnabled, so a caller has to check that before it gets here.
    if (event == 0)
        return false;
    call.logger.info("Send Indication %d", static_cast<int>(event));
    return true;
}

namespace {

// The controller and the array sender take the same facts but the third:
// the slot for the one, the cache state for the other.
template <class Sender, class Third>
void sendControllerFacts(MonitorCall const &call, unsigned int event, Third third,
                         ControllerTexts const &t, char const *failureDescription,
                         std::string const &path)
{
    // Returns before a sender is built, which is why the result of announce below need not be
    // tested. Callers can therefore pass a table's result straight in, zero included.
    if (event == 0)
        return;
    Sender sender(call.logger, TesselonNameSpace);
    announce(call, event);
    sender.sendIndication(event, call.controllerIndex, third, t.firmwareVersion, t.location,
                          t.manufacturer, t.serialNumber, t.model, failureDescription,
                          t.cacheSizeInBytes, t.cacheSerialNumber, path, call.context);
}

}  // namespace

void sendControllerAlert(MonitorCall const &call, unsigned int event, ControllerTexts const &t,
                         char const *failureDescription, std::string const &path)
{
    sendControllerFacts<TesselonCntlrIndicationSender>(call, event, t.slot, t, failureDescription,
                                                       path);
}

void sendArrayAlert(MonitorCall const &call, unsigned int event, ControllerTexts const &t,
                    char const *failureDescription, std::string const &path)
{
    sendControllerFacts<TesselonIndicationSender>(call, event, t.cacheState, t,
                                                  failureDescription, path);
}

// Serves both the status and the wear alerts of a disk: previous and current are readings of
// whichever property the failure description names. The sender is the caller's, so it can be used
// for more than one disk.
void sendDiskAlert(MonitorCall const &call, TesselonDiskDriveIndicationSender &sender,
                   unsigned int event, unsigned short previous, unsigned short current,
                   DiskTexts const &t, char const *failureDescription, std::string const &path)
{
    if (!announce(call, event))
        return;
    sender.sendIndication(event, previous, current, t.firmware, t.location, t.physicalLocation,
                          t.controllerLocation, t.serialNumber, t.model, call.controllerIndex,
                          t.driveIndex, t.interfaceType, t.lastFailureReason, t.boxNumber,
                          t.lastFailureReasonText, failureDescription, path, call.context);
}

// ---- the first-status check

namespace {

// Checks the controller's status, cache, battery and two encryption results one after another. The
// tests are independent, so a controller with a failed battery and a temporarily disabled cache
// sends events 10 and 8. The caller has already made sure that indications are enabled.
void controllerAlerts(MonitorCall const &call, TesselonControllerData const &data,
                      std::string const &path)
{
    using D = TesselonControllerData;
    call.logger.info("send controller %s operational status not OK",
                     value(data, &D::getControllerSerialNumber).c_str());
    // Read once, so the alerts below all quote the same facts.
    ControllerTexts const texts = controllerTexts(data);

    if (value(data, &D::getControllerStatus) == CONTROLLER_STATUS_ERROR)
        sendControllerAlert(call, 2, texts, "ControllerStateChange", path);

    cacheStatusEnum const cache = value(data, &D::getCacheStatus);
    // A cache state not named here becomes event 0, which the send function drops; the battery
    // choice below works the same way.
    unsigned int const cacheEvent = cache == CACHE_STATUS_TEMPORARILY_DISABLED   ? 10
                                    : cache == CACHE_STATUS_PERMANENTLY_DISABLED ? 11
                                    : cache == CACHE_STATUS_NOT_CONFIGURED       ? 12
                                                                                 : 0;
    sendArrayAlert(call, cacheEvent, texts, "ControllerCacheStateChange", path);

    batteryStatusEnum const battery = value(data, &D::getBatteryStatus);
    unsigned int const batteryEvent = battery == BATTERY_FAILED               ? 8
                                      : battery == BATTERY_NOT_FULLY_CHARGED ? 7
                                                                             : 0;
    sendArrayAlert(call, batteryEvent, texts, "ControllerBatteryStateChange", path);

    if (value(data, &D::getEncryptionSelfTestStatus) == ENCRYPT_SELF_TEST_FAILED)
        sendArrayAlert(call, 14, texts, "ControllerEncryptionSelfTest", path);
    if (value(data, &D::getEncryptionCSPNvramStatus) == ENCRYPT_CSP_NVRAM_DETECTIVE_FAILED)
        sendArrayAlert(call, 16, texts, "ControllerEncryptionCSPNVRAM", path);
}

// Checks each enclosure in the snapshot and sends separate alerts for its fans, power supplies and
// temperature. The path is logged for each enclosure, healthy or not, and even with indications
// disabled.
void enclosureAlerts(MonitorCall const &call, std::string const &controllerLocation)
{
    call.logger.info("before enclosure check");
    std::vector<TesselonEnclosure> const enclosures = call.controller.getLastAllEnclosures();
    for (size_t i = 0; i < enclosures.size(); ++i) {
        TesselonEnclosure const &e = enclosures[i];
        call.logger.info("Enclosure %d path: %s", static_cast<int>(i),
                         getStorageEnclosurePath(call.controllerIndex, e).str().c_str());
        EnclosureStatusTypeEnum const status = e.getOverallStatus();
        // The overall status decides whether the parts are looked at. While it is OK, a degraded
        // fan or a temperature warning is not reported from here.
        if (status == ENCLOSURE_STATUS_OK || !call.indicationsEnabled)
            continue;
        call.logger.info("send ZK Enclosure %d Status bad indication %s (%d)", static_cast<int>(i),
                         TesselonEnclosure::OverallStatusToStr(status), static_cast<int>(status));
        TesselonStorageEnclosureIndicationSender sender(call.logger, TesselonNameSpace);
        TesselonStorageEnclosureTempIndicationSender tempSender(call.logger, TesselonNameSpace);
        EnclosureTexts const t = enclosureTexts(e, call.controllerIndex, controllerLocation);
        // Captures the sender and the texts by reference, so the lambda must not be kept beyond
        // this pass of the loop.
        auto send = [&](unsigned int event) {
            if (announce(call, event))
                sender.sendIndication(event, t.location, t.controllerLocation, t.serialNumber,
                                      t.model, t.manufacturer, call.controllerIndex, t.boxNumber,
                                      t.path, call.context);
        };
        // Temperature alerts go through their own sender, whose arguments leave out the
        // manufacturer and the controller's location.
        auto sendTemp = [&](unsigned int event) {
            if (announce(call, event))
                tempSender.sendIndication(event, t.location, t.serialNumber, t.model,
                                          call.controllerIndex, t.boxNumber, t.path, call.context);
        };
        // Each part is judged by itself: a failed fan together with a critical temperature sends
        // event 6 and then event 9. If the overall status is bad but none of these parts shows a
        // listed state, nothing is sent.
        EnclosureFanStatusTypeEnum const fan = e.getFanStatus();
        send(fan == FAN_DEGRADED ? 5 : fan == FAN_FAILED ? 6 : 0);
        send(e.getPowerSupplyStatus() == POWER_SUPPLY_REDUNDANT_DEGRADED ? 3 : 0);
        EnclosureTempSensorStatusTypeEnum const temp = e.getTempSensorStatus();
        sendTemp(temp == TEMP_SENSOR_WARNING ? 8 : temp == TEMP_SENSOR_CRITICAL ? 9 : 0);
    }
}

// Reports each logical disk whose status is not OK. The controller data is needed for building the
// volume's path, which is logged before the status is tested.
void logicalDiskAlerts(MonitorCall const &call, TesselonControllerData const &data)
{
    call.logger.info("before logical disk check");
    std::vector<TesselonLogicalDisk> disks;
    call.controller.getLastLogicalDisks(disks);
    for (size_t i = 0; i < disks.size(); ++i) {
        TesselonLogicalDisk const &disk = disks[i];
        std::string const path = getStorageVolumePath(data, call.controllerIndex, disk).str();
        call.logger.info("Logical disk %d path: %s", static_cast<int>(i), path.c_str());
        TesselonLogicalDiskStatusEnum const status = disk.getStatus();
        if (status == LD_STATUS_OK || !call.indicationsEnabled)
            continue;
        call.logger.info("send ZK Logical %s Disk Status bad indication %s (%d)",
                         disk.getSerialNumber().c_str(), TesselonLogicalDisk::statusToStr(status),
                         static_cast<int>(status));
        TesselonStorageVolumeIndicationSender sender(call.logger, TesselonNameSpace);
        VolumeAlert const alert = volumeAlert(status);
        // The empty braces are the previous status: at start there is no earlier reading to quote.
        // For LD_STATUS_FAILED this sends event 2 with a current list of {6}, along with the raw
        // status as a number. The volume number is passed counting from zero, one less than in the
        // location text.
        if (announce(call, alert.event))
            sender.sendIndication(alert.event, volumeLocationText(disk), call.controllerIndex,
                                  static_cast<int>(disk.getLogicalVolumeNumber()),
                                  static_cast<unsigned int>(status), {}, alert.current,
                                  "LogicalVolumeStateChange", path, call.context);
    }
}

// Makes two separate checks on each disk, first its status and then its SSD wear, so one disk can
// send two alerts in the same run.
void physicalDiskAlerts(MonitorCall const &call, TesselonControllerData const &data,
                        std::string const &controllerLocation)
{
    call.logger.info("before physical disk check");
    std::vector<TesselonPhysicalDisk> const disks = call.controller.getLastAllPhysicalDisks();
    for (size_t i = 0; i < disks.size(); ++i) {
        TesselonPhysicalDisk const &disk = disks[i];
        std::string const path = getDiskDrivePath(data, call.controllerIndex, disk).str();
        call.logger.info("Physical disk %d path: %s", static_cast<int>(i), path.c_str());
        TesselonPhysicalDiskStatusEnum const status = disk.getStatus();
        if (status != DISK_STATUS_OK && call.indicationsEnabled) {
            call.logger.info("ZK Physical Disk %s Status not OK: %s (%d)",
                             disk.getSerialNumber().c_str(),
                             TesselonPhysicalDisk::diskStatusToStr(status),
                             static_cast<int>(status));
            TesselonDiskDriveIndicationSender sender(call.logger, TesselonNameSpace);
            // The true asks for the events of a status found at start. The previous status is a
            // constant 1, as no earlier reading exists at this point.
            sendDiskAlert(call, sender, diskStatusEvent(status, true), 1,
                          static_cast<unsigned short>(status),
                          diskTexts(disk, controllerLocation), "DiskDriveStatusChange", path);
        }
        TesselonPhysicalDiskSSDWearStatusEnum const wear = disk.getSSDWearStatus();
        // A disk without gas gauge support is skipped whatever its wear level says. With support,
        // even SSD_WEAR_UNKNOWN is reported, as event 12.
        if (wear != SSD_WEAR_OK && call.indicationsEnabled && disk.getSupportsGasGauge()) {
            call.logger.info("ZK Physical Disk %s SSD Wearout Status not OK: %s (%d)",
                             disk.getSerialNumber().c_str(),
                             TesselonPhysicalDisk::SSDWearStatusToStr(wear),
                             static_cast<int>(wear));
            TesselonDiskDriveIndicationSender sender(call.logger, TesselonNameSpace);
            // A disk with a worn-out status and a worn-out wear level has by now sent event 6
            // once; this sends it again under the wear description.
            sendDiskAlert(call, sender, ssdWearEvent(wear), 1, static_cast<unsigned short>(wear),
                          diskTexts(disk, controllerLocation), "DiskDriveSSDWearOutStatusChange",
                          path);
        }
    }
}

}  // namespace

// Works from the controller's last stored data and goes through the controller, its enclosures,
// logical disks and physical disks in that order. It sends alerts but records nothing about them;
// running it just once is up to manageDynamic, which clears the pending flag beforehand.
void firstStatusCheck(MonitorCall &call)
{
    TesselonControllerData data;
    call.controller.getLastZKData(data);
    controllerOperationalStatusEnum const status =
        value(data, &TesselonControllerData::getControllerOperationalStatus);
    std::string const path = controllerPathText(data, call.controllerIndex);
    call.logger.info("ControllerPath: %s", path.c_str());
    // A removed controller sends no alerts of its own here. The checks below do not depend on this
    // test, so its enclosures and disks are still gone through.
    if (call.indicationsEnabled && status != CONTROLLER_OPSTATUS_OK &&
        status != CONTROLLER_OPSTATUS_REMOVED)
        controllerAlerts(call, data, path);
    // Worked out once and shared by the enclosure and physical disk alerts, so both name the
    // controller in the same words.
    std::string const controllerLocation = controllerLocationText(data);
    enclosureAlerts(call, controllerLocation);
    logicalDiskAlerts(call, data);
    physicalDiskAlerts(call, data, controllerLocation);
}

}  // namespace tesselon

}  // namespace NRX
