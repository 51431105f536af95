// The monitor's third stage: when the library refreshed the controller's
// drive lists since the last pass, the enclosures, then the physical disks,
// then the logical disks (whose members come from the fresh physical disks)
// are listed afresh, compared with the last seen, their changes reported,
// and each kind stored as last seen as soon as it is done; the consumed
// count goes last. Without a refresh the current lists are the snapshots.
#include "TesselonChangeMonitorParts.h"
#include "TesselonHelpers.h"
#include "TesselonNames.h"
#include "TesselonStorageEnclosureIndicationSender.h"
#include "TesselonStorageEnclosureTempIndicationSender.h"
#include "TesselonStorageVolumeIndicationSender.h"

#include <cinttypes>

namespace NRX::tesselon {

namespace {

// Works on two snapshots, the last seen and the current one, so a fan that failed and recovered
// between two passes goes unreported. Additions and removals are collected and logged here; alerts
// are sent only for changes of an enclosure found in both snapshots.
void enclosures(MonitorCall const &call, TesselonChangeLists &lists,
                std::string const &controllerLocation)
{
    Logger &log = call.logger;
    char const *serial = call.serial.c_str();
    // Read before the end of this function replaces the stored snapshot. The references named old
    // point into this vector, so it has to stay unchanged for the whole loop.
    std::vector<TesselonEnclosure> const last = call.controller.getLastAllEnclosures();
    lists.enclosures = call.controller.getAllEnclosures();
    // Each record carries its own path list along when it is stored. The next pass reads it as the
    // old side of a path change, and the log below reads it as the new side.
    for (TesselonEnclosure &e : lists.enclosures)
        e.setLastAllPhysicalPaths(e.getPaths());
    lists.newEnclosures = findNewZKEnclosures(last, lists.enclosures);
    lists.removedEnclosures = findRemovedZKEnclosures(last, lists.enclosures);
    for (TesselonEnclosure const &e : lists.removedEnclosures)
        log.info("ZK %s Removed Enclosure : %s", serial, e.getSerialNumber().c_str());
    for (TesselonEnclosure const &e : lists.newEnclosures)
        log.info("ZK %s Added Enclosure: %s", serial, e.getSerialNumber().c_str());

    for (TesselonEnclosure const &e : lists.enclosures) {
        unsigned int index = 0;
        // Set by compare and used only after the not-found test. With an empty last snapshot,
        // indexing before that test would read past the end of the vector.
        unsigned int const mask = e.compare(last, index);
        if (mask == 0 || (mask & ENCL_NOT_FOUND))
            continue;
        TesselonEnclosure const &old = last[index];
        TesselonStorageEnclosureIndicationSender sender(log, TesselonNameSpace);
        TesselonStorageEnclosureTempIndicationSender tempSender(log, TesselonNameSpace);
        EnclosureTexts const t = enclosureTexts(e, call.controllerIndex, controllerLocation);
        // Shared by the fan and power supply branches, which differ only in the event number. The
        // order of the test matters: announce is not called at all while indications are off.
        auto send = [&](unsigned int event) {
            if (call.indicationsEnabled && announce(call, event))
                sender.sendIndication(event, t.location, t.controllerLocation, t.serialNumber,
                                      t.model, t.manufacturer, call.controllerIndex, t.boxNumber,
                                      t.path, call.context);
        };
        // From here each bit is handled on its own, so one enclosure with a fan change and a power
        // supply change goes through send twice, once for each event.
        log.info("ZK %s Changed Enclosure : %s", serial, e.getSerialNumber().c_str());
        if (mask & ENCL_CHANGED_BOX_NUMBER)
            log.info("ZK Enclosure Box Change Old: %u, New: %u", old.getBoxNumber(),
                     e.getBoxNumber());
        if (mask & ENCL_CHANGED_ENCLOSURE_BOX_NUMBER)
            log.info("ZK Enclosure Box Index Change Old: %u, New: %u",
                     old.getEnclosureBoxNumber(), e.getEnclosureBoxNumber());
        // Path changes raise no alert here; the enclosure is put on a list for later steps
        // instead. Box number changes are only logged.
        if (mask & ENCL_CHANGED_PATH_LIST) {
            log.info("ZK Enclosure Path Change Old: %s, New: %s",
                     pathsToUserStr(old.getLastAllPhysicalPaths(), -1).c_str(),
                     pathsToUserStr(e.getLastAllPhysicalPaths(), -1).c_str());
            lists.pathChangedEnclosures.push_back(e);
        }
        if (mask & ENCL_CHANGED_FAN) {
            auto o = old.getFanStatus(), n = e.getFanStatus();
            log.info("ZK Enclosure Fan Status Change Old: %s (%d), New: %s (%d)",
                     TesselonEnclosure::FanStatusToStr(o), static_cast<int>(o),
                     TesselonEnclosure::FanStatusToStr(n), static_cast<int>(n));
            // The event follows the new status alone: a change from FAN_OK to FAN_FAILED gives 6,
            // and the way back gives 4. A status outside these three gives 0, which still goes
            // through announce.
            send(n == FAN_OK ? 4 : n == FAN_DEGRADED ? 5 : n == FAN_FAILED ? 6 : 0);
        }
        if (mask & ENCL_CHANGED_POWER_SUPPLY) {
            auto o = old.getPowerSupplyStatus(), n = e.getPowerSupplyStatus();
            log.info("ZK Enclosure Power Supply Status Change Old: %s (%d), New: %s (%d)",
                     TesselonEnclosure::PowerSupplyStatusToStr(o), static_cast<int>(o),
                     TesselonEnclosure::PowerSupplyStatusToStr(n), static_cast<int>(n));
            // The same scheme as for the fan, with events 1 to 3 chosen by the new redundancy
            // state and 0 for any other state.
            send(n == POWER_SUPPLY_NON_REDUNDANT        ? 1
                 : n == POWER_SUPPLY_REDUNDANT          ? 2
                 : n == POWER_SUPPLY_REDUNDANT_DEGRADED ? 3
                                                        : 0);
        }
        // Temperature has its own sender with a shorter argument list, so it cannot use send and
        // repeats the enabled and announce tests in the same order.
        if (mask & ENCL_CHANGED_TEMPERATURE) {
            auto o = old.getTempSensorStatus(), n = e.getTempSensorStatus();
            log.info("ZK Enclosure Temp Sensor Status Change Old: %s (%d), New: %s (%d)",
                     TesselonEnclosure::TempSensorStatusToStr(o), static_cast<int>(o),
                     TesselonEnclosure::TempSensorStatusToStr(n), static_cast<int>(n));
            unsigned int const event = n == TEMP_SENSOR_OK         ? 7
                                       : n == TEMP_SENSOR_WARNING  ? 8
                                       : n == TEMP_SENSOR_CRITICAL ? 9
                                                                   : 0;
            if (call.indicationsEnabled && announce(call, event))
                tempSender.sendIndication(event, t.location, t.serialNumber, t.model,
                                          call.controllerIndex, t.boxNumber, t.path, call.context);
        }
    }
    // Reached once every enclosure has been compared and reported. If an exception leaves the
    // function earlier, the old snapshot stays and a later pass can find the same changes again.
    call.controller.setLastAllEnclosures(lists.enclosures);
    log.info("after enclosure check");
}

// Follows the same steps as the enclosures, but keeps the last seen disks in the lists instead of
// a local vector. Status and wear changes go out as alerts, path, configuration and spare changes
// are collected in lists, and box, bay and MNP changes are only logged.
void physicalDisks(MonitorCall const &call, TesselonChangeLists &lists,
                   std::string const &controllerLocation)
{
    Logger &log = call.logger;
    char const *serial = call.serial.c_str();
    // Kept in the lists: the worker looks up the disks' paths as they were.
    lists.lastPhysicalDisks = call.controller.getLastAllPhysicalDisks();
    // Another name for the list just filled, not a second snapshot; changing
    // lists.lastPhysicalDisks during the loop would pull the old records from under it.
    std::vector<TesselonPhysicalDisk> const &last = lists.lastPhysicalDisks;
    lists.physicalDisks = call.controller.getAllPhysicalDisks();
    // Saves the paths inside each disk record before the comparison, since the path log below and
    // isDiskAtPortBoxBay read this saved list and not the current paths.
    for (TesselonPhysicalDisk &d : lists.physicalDisks)
        d.setLastAllPhysicalPaths(d.getPaths());
    findNewZKPhysicalDisks(last, lists.physicalDisks, lists.newPhysicalDisks);
    findRemovedZKPhysicalDisks(last, lists.physicalDisks, lists.removedPhysicalDisks);
    for (TesselonPhysicalDisk const &d : lists.removedPhysicalDisks)
        log.info("ZK %s Removed Physical Disk: %s", serial, d.getSerialNumber().c_str());
    for (TesselonPhysicalDisk const &d : lists.newPhysicalDisks)
        log.info("ZK %s Added Physical Disk: %s", serial, d.getSerialNumber().c_str());

    for (TesselonPhysicalDisk const &d : lists.physicalDisks) {
        unsigned int index = 0;
        unsigned int const mask = d.compare(last, index);
        // A disk that is not in the last snapshot is skipped, because it has no old record to
        // compare with and the index would mean nothing.
        if (mask == 0 || (mask & PD_NOT_FOUND))
            continue;
        TesselonPhysicalDisk const &old = last[index];
        // Builds a sender only when indications are on. The texts and the object path come from
        // the current disk record, so an alert for a drive without a serial number names the box
        // and bay where it is now.
        auto alert = [&](unsigned int event, unsigned short previous, unsigned short current,
                         char const *failureDescription) {
            if (!call.indicationsEnabled)
                return;
            TesselonDiskDriveIndicationSender sender(log, TesselonNameSpace);
            sendDiskAlert(call, sender, event, previous, current,
                          diskTexts(d, controllerLocation), failureDescription,
                          getDiskDrivePath(call.lastData, call.controllerIndex, d).str());
        };
        log.info("ZK %s Changed Physical Disk: %s", serial, d.getSerialNumber().c_str());
        if (mask & PD_CHANGED_BOX)
            log.info("ZK Physical Disk Box Change Old: %d, New: %d", old.getBox(), d.getBox());
        if (mask & PD_CHANGED_BAY)
            log.info("ZK Physical Disk Bay Change Old: %d, New: %d", old.getBay(), d.getBay());
        // Both sides print the saved path lists: the old one was saved by the pass that stored the
        // last snapshot, the new one at the top of this function.
        if (mask & PD_CHANGED_PORTS) {
            log.info("ZK Physical Disk Path Change Old: %s, New: %s",
                     pathsToUserStr(old.getLastAllPhysicalPaths(), -1).c_str(),
                     pathsToUserStr(d.getLastAllPhysicalPaths(), -1).c_str());
            lists.pathChangedPhysicalDisks.push_back(d);
        }
        if (mask & PD_CHANGED_STATUS) {
            auto o = old.getStatus(), n = d.getStatus();
            log.info("ZK Physical Disk Status Change Old: %s (%d), New: %s (%d)",
                     TesselonPhysicalDisk::diskStatusToStr(o), static_cast<int>(o),
                     TesselonPhysicalDisk::diskStatusToStr(n), static_cast<int>(n));
            // The event is derived from the new status; the old one goes along only as the
            // previous value.
            alert(diskStatusEvent(n, false), static_cast<unsigned short>(o),
                  static_cast<unsigned short>(n), "DiskDriveStatusChange");
        }
        // Independent of the status bit, so a disk whose status and wear both changed causes two
        // alerts, status first.
        if (mask & PD_CHANGED_SSD_WEAR) {
            auto o = old.getSSDWearStatus(), n = d.getSSDWearStatus();
            log.info("ZK Physical Disk SSD Status Change Old: %s (%d), New: %s (%d)",
                     TesselonPhysicalDisk::SSDWearStatusToStr(o), static_cast<int>(o),
                     TesselonPhysicalDisk::SSDWearStatusToStr(n), static_cast<int>(n));
            alert(ssdWearEvent(n), static_cast<unsigned short>(o), static_cast<unsigned short>(n),
                  "DiskDriveSSDStatusChange");
        }
        // No alert is sent for this; the disk is only collected for later steps, as it is for an
        // active spare change below.
        if (mask & PD_CHANGED_CONFIGURATION) {
            log.info("ZK Physical Disk Config Change Old: %d, New: %d",
                     static_cast<int>(old.getConfiguration()),
                     static_cast<int>(d.getConfiguration()));
            lists.configChangedPhysicalDisks.push_back(d);
        }
        if (mask & PD_CHANGED_MNP_DATA)
            log.info("ZK Physical Disk Has MNP Change Old: %d, New: %d", old.hasMNPData() ? 1 : 0,
                     d.hasMNPData() ? 1 : 0);
        if (mask & PD_CHANGED_ACTIVE_SPARE) {
            log.info("ZK Physical Disk Active Spare Change Old: %d, New: %d",
                     old.getIsActiveSpare() ? 1 : 0, d.getIsActiveSpare() ? 1 : 0);
            lists.spareChangedPhysicalDisks.push_back(d);
        }
    }
    // Replaces the stored snapshot only after all comparisons. The last seen disks stay available
    // in the lists after this call.
    call.controller.setLastAllPhysicalDisks(lists.physicalDisks);
    log.info("after physical disk check");
}

// Needs lists.physicalDisks to be filled already, so it has to run after physicalDisks in the same
// pass. Of the changes found here only a status change can send an alert; size, label and
// tolerance changes are logged.
void logicalDisks(MonitorCall const &call, TesselonChangeLists &lists)
{
    Logger &log = call.logger;
    char const *serial = call.serial.c_str();
    // Kept in the lists: the worker looks up the members as they were.
    std::vector<TesselonLogicalDisk> &last = lists.lastLogicalDisks;
    // Emptied before the getter fills it, so that no entry from an earlier use of the lists can
    // count as last seen.
    last.clear();
    call.controller.getLastLogicalDisks(last);
    lists.logicalDisks = call.controller.getAllLogicalDisks();
    // Fixes the members of each logical disk as of this pass. Once stored, they are the only
    // record of which physical disks belonged to it before a later change.
    for (TesselonLogicalDisk &l : lists.logicalDisks)
        l.setLastAllPhysicalDisks(l.logicalToAllPhysicals(lists.physicalDisks));
    lists.newLogicalDisks = findNewZKLogicalDisks(last, lists.logicalDisks);
    lists.removedLogicalDisks = findRemovedZKLogicalDisks(last, lists.logicalDisks);
    for (TesselonLogicalDisk const &l : lists.removedLogicalDisks)
        log.info("ZK %s Removed Logical Disk: %s", serial, l.getSerialNumber().c_str());
    for (TesselonLogicalDisk const &l : lists.newLogicalDisks)
        log.info("ZK %s Added Logical Disk: %s", serial, l.getSerialNumber().c_str());

    // Counts by index because the log line names the position. That line comes before the skip, so
    // unchanged and new disks are logged too, and each start line has an end line in
    // diskVectorPass.
    for (size_t i = 0; i < lists.logicalDisks.size(); ++i) {
        TesselonLogicalDisk const &l = lists.logicalDisks[i];
        unsigned int index = 0;
        unsigned int const mask = l.compare(last, index);
        log.info("ZK %s Logical Disk %d last physicals start: %d", serial, static_cast<int>(i),
                 static_cast<int>(l.getLastAllPhysicalDisks().size()));
        if (mask == 0 || (mask & LD_NOT_FOUND))
            continue;
        TesselonLogicalDisk const &old = last[index];
        log.info("ZK %s Changed Logical Disk: %s", serial, l.getSerialNumber().c_str());
        if (mask & LD_CHANGED_SIZE)
            log.info("ZK Logical Disk Total Blocks Change Old: %" PRIu64 ", New: %" PRIu64,
                     old.getTotalBlocks(), l.getTotalBlocks());
        if (mask & LD_CHANGED_LABEL)
            log.info("ZK Logical Disk Drive Label Change Old: %s, New: %s",
                     old.getDriveLabel().c_str(), l.getDriveLabel().c_str());
        if (mask & LD_CHANGED_TOLERANCE) {
            auto o = old.getTolerance(), n = l.getTolerance();
            log.info("ZK Logical Disk Tolerance Change Old: %s (%d), New: %s (%d)",
                     TesselonLogicalDisk::toleranceToStr(o), static_cast<int>(o),
                     TesselonLogicalDisk::toleranceToStr(n), static_cast<int>(n));
        }
        // The alert carries three views of the change: the new status as it is, the old one
        // converted by previousVolumeStatus, and the current value that volumeAlert chose along
        // with the event. The object path is built from the last seen record.
        if (mask & LD_CHANGED_STATUS) {
            auto o = old.getStatus(), n = l.getStatus();
            log.info("ZK Logical Disk Status Change Old: %s (%d), New: %s (%d)",
                     TesselonLogicalDisk::statusToStr(o), static_cast<int>(o),
                     TesselonLogicalDisk::statusToStr(n), static_cast<int>(n));
            if (call.indicationsEnabled) {
                TesselonStorageVolumeIndicationSender sender(log, TesselonNameSpace);
                VolumeAlert const alert = volumeAlert(n);
                if (announce(call, alert.event))
                    sender.sendIndication(
                        alert.event, volumeLocationText(l), call.controllerIndex,
                        static_cast<int>(l.getLogicalVolumeNumber()), static_cast<unsigned int>(n),
                        previousVolumeStatus(o), alert.current, "StorageVolumeStateChange",
                        getStorageVolumePath(call.lastData, call.controllerIndex, old).str(),
                        call.context);
            }
        }
    }
    // The stored disks include the member lists set above, which the next pass gets back as its
    // last seen members.
    call.controller.setLastLogicalDisks(lists.logicalDisks);
}

}  // namespace

void diskVectorPass(MonitorCall &call, TesselonChangeLists &lists)
{
    // The count before any list: a refresh landing during the pass leaves
    // it ahead of what is stored as consumed, and the next pass runs again.
    uint32_t const count = call.controller.getDiskVectorCount();
    uint32_t const consumed = call.controller.getConsumedDiskVectorCount();
    // Tests for a difference, not for a larger count, so a counter that wrapped round or started
    // again from a lower value still causes a pass.
    if (consumed == count) {
        // Only the three current lists are filled on this path. The new, removed and changed lists
        // and listedAfresh are left as the caller passed them.
        lists.enclosures = call.controller.getLastAllEnclosures();
        lists.physicalDisks = call.controller.getLastAllPhysicalDisks();
        call.controller.getLastLogicalDisks(lists.logicalDisks);
        return;
    }
    lists.listedAfresh = true;
    call.logger.info("Disk vector count changed: Old: %d New: %d", static_cast<int>(consumed),
                     static_cast<int>(count));
    // Read once and shared, so the enclosure and disk alerts of one pass name the same controller
    // location.
    std::string const controllerLocation = controllerLocationText(call.lastData);
    enclosures(call, lists, controllerLocation);
    physicalDisks(call, lists, controllerLocation);
    logicalDisks(call, lists);
    // Stores the count read at the start and not a fresh one, which could hide a refresh that came
    // during the pass. An exception in one of the three steps skips this line, so the next pass
    // lists everything again.
    call.controller.setConsumedDiskVectorCount(count);
    for (size_t i = 0; i < lists.logicalDisks.size(); ++i)
        call.logger.info("ZK %s Logical Disk %d last physicals end: %d", call.serial.c_str(),
                         static_cast<int>(i),
                         static_cast<int>(lists.logicalDisks[i].getLastAllPhysicalDisks().size()));
}

}  // namespace NRX::tesselon
