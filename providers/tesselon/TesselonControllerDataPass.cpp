// The monitor's second stage: when the library refreshed the controller's
// own data since the last pass, every changed value is logged, the
// controller's status, battery, cache and encryption changes are reported,
// and the fresh data becomes the last seen.
#include "TesselonChangeMonitorParts.h"

#include <utility>

namespace NRX::tesselon {

namespace {

template <class E>
int number(E value)
{
    return static_cast<int>(value);
}

// One row whose value is an enumeration, logged as its text and number, old
// first; the two values for the row's alert.
template <class E>
std::pair<E, E> enumRow(MonitorCall const &call, char const *what, TesselonControllerData const &last,
                        TesselonControllerData const &now,
                        int (TesselonControllerData::*getter)(E &) const,
                        char const *(*toStr)(E const &))
{
    E const o = value(last, getter), n = value(now, getter);
    call.logger.info("ZK %s Data %s Change Old: %s (%d), New: %s (%d)", call.serial.c_str(), what,
                     toStr(o), number(o), toStr(n), number(n));
    return {o, n};
}

// The rows of the change table, in its order. `last` is the record of the
// pass before, `now` the fresh one; alerts take their texts from `texts`
// and point to `path`.
void changedRows(MonitorCall const &call, unsigned int mask, TesselonControllerData const &last,
                 TesselonControllerData const &now, ControllerTexts const &texts,
                 std::string const &path)
{
    Logger &log = call.logger;
    char const *serial = call.serial.c_str();
    using D = TesselonControllerData;

    if (mask & ZK_DATA_CHANGED_INSTANCE_ID)
        log.info("Unexpected ZK %s Data Changed ChangeMask: 0x%x", serial, mask);

    if (mask & ZK_DATA_CHANGED_OPERATIONAL_STATUS) {
        auto [o, n] = enumRow(call, "Op Status", last, now, &D::getControllerOperationalStatus,
                              &D::operationalStatusToStr);
        if (o != n && call.indicationsEnabled) {
            log.info("send controller operational status changed indication");
            unsigned int const event = n == CONTROLLER_OPSTATUS_OK      ? 1
                                       : n == CONTROLLER_OPSTATUS_ERROR ? 2
                                                                        : 0;
            sendControllerAlert(call, event, texts, "ControllerStateChange", path);
        }
    }
    if (mask & ZK_DATA_CHANGED_FW_VERSION)
        log.info("ZK %s Data FW Change Old: %s, New: %s", serial,
                 value(last, &D::getFWVersion).c_str(), value(now, &D::getFWVersion).c_str());
    if (mask & ZK_DATA_CHANGED_MANUFACTURER)
        log.info("ZK %s Data Mfg Change Old: %s, New: %s", serial,
                 value(last, &D::getManufacturer).c_str(), value(now, &D::getManufacturer).c_str());
    if (mask & ZK_DATA_CHANGED_MODEL)
        log.info("ZK %s Data Model Change Old: %s, New: %s", serial,
                 value(last, &D::getModel).c_str(), value(now, &D::getModel).c_str());
    // The RDX row's line names the model, as the line before.
    if (mask & ZK_DATA_CHANGED_RDX_SUPPORT)
        enumRow(call, "Model", last, now, &D::getRDXSupportedType, &D::rdxToStr);
    if (mask & ZK_DATA_CHANGED_BATTERY_STATUS) {
        auto const n = enumRow(call, "Battery Status", last, now, &D::getBatteryStatus,
                               &D::batteryStatusToStr)
                           .second;
        unsigned int const event = n == BATTERY_OK                  ? 6
                                   : n == BATTERY_FAILED            ? 8
                                   : n == BATTERY_NOT_FULLY_CHARGED ? 7
                                                                    : 0;
        sendArrayAlert(call, event, texts, "ControllerBatteryStateChange", path);
    }
    if (mask & ZK_DATA_CHANGED_CACHE_BOARD_PRESENT)
        enumRow(call, "Cache Board Present", last, now, &D::getCacheBoardPresent,
                &D::cacheBoardPresentToStr);
    if (mask & ZK_DATA_CHANGED_CACHE_HAS_BATTERY)
        enumRow(call, "Cache Has Battery", last, now, &D::getCacheHasBattery,
                &D::cacheHasBatteryToStr);
    // One bit stands for the cache status and the SCSI bus count: both rows
    // run, and the cache row reports the cache status now, changed or not.
    if (mask & ZK_DATA_CHANGED_SCSI_BUSES_OR_CACHE_STATUS) {
        auto const n =
            enumRow(call, "Cache Status", last, now, &D::getCacheStatus, &D::cacheStatusToStr)
                .second;
        unsigned int const event = n == CACHE_STATUS_OK                     ? 9
                                   : n == CACHE_STATUS_TEMPORARILY_DISABLED ? 10
                                   : n == CACHE_STATUS_PERMANENTLY_DISABLED ? 11
                                   : n == CACHE_STATUS_NOT_CONFIGURED       ? 12
                                                                            : 0;
        sendArrayAlert(call, event, texts, "ControllerCacheStateChange", path);
    }
    if (mask & ZK_DATA_CHANGED_CACHE_PARITY_READ_ERRORS)
        log.info("ZK %s Data Parity Cache Read Errors Change Old: %u, New: %u", serial,
                 value(last, &D::getCacheParityReadErrors), value(now, &D::getCacheParityReadErrors));
    if (mask & ZK_DATA_CHANGED_CACHE_PARITY_WRITE_ERRORS)
        log.info("ZK %s Data Parity Cache Write Errors Change Old: %u, New: %u", serial,
                 value(last, &D::getCacheParityWriteErrors),
                 value(now, &D::getCacheParityWriteErrors));
    if (mask & ZK_DATA_CHANGED_REBUILD_PRIORITY)
        enumRow(call, "Rebuild Priority", last, now, &D::getRebuildPriority,
                &D::rebuildPriorityToStr);
    if (mask & ZK_DATA_CHANGED_EXPAND_PRIORITY)
        enumRow(call, "Expand Priority", last, now, &D::getExpandPriority,
                &D::expandPriorityToStr);
    if (mask & ZK_DATA_CHANGED_SAS_PORTS)
        log.info("ZK %s Data Number of SAS Ports Change Old: %d, New: %d", serial,
                 number(value(last, &D::getNumberOfSASPorts)),
                 number(value(now, &D::getNumberOfSASPorts)));
    if (mask & ZK_DATA_CHANGED_SCSI_BUSES_OR_CACHE_STATUS)
        log.info("ZK %s Data Number of SCSI Buses Change Old: %d, New: %d", serial,
                 number(value(last, &D::getNumberOfSCSIBuses)),
                 number(value(now, &D::getNumberOfSCSIBuses)));
    if (mask & ZK_DATA_CHANGED_CACHE_STATE)
        enumRow(call, "Cache State", last, now, &D::getCacheState, &D::cacheStateToStr);
    if (mask & ZK_DATA_CHANGED_ENCRYPTION_SELF_TEST) {
        auto o = value(last, &D::getEncryptionSelfTestStatus);
        auto n = value(now, &D::getEncryptionSelfTestStatus);
        log.info("ZK %s Data Encrypt Self Test Status Change Old: %d, New: %d", serial, number(o),
                 number(n));
        sendArrayAlert(call, n == ENCRYPT_SELF_TEST_FAILED ? 14 : 0, texts,
                       "ControllerEncryptionSelfTest", path);
    }
    if (mask & ZK_DATA_CHANGED_ENCRYPTION_CSP_NVRAM) {
        auto o = value(last, &D::getEncryptionCSPNvramStatus);
        auto n = value(now, &D::getEncryptionCSPNvramStatus);
        log.info("ZK %s Data Encrypt CSPNvram Status Change Old: %d, New: %d", serial, number(o),
                 number(n));
        unsigned int const event = n == ENCRYPT_CSP_NVRAM_OK                 ? 15
                                   : n == ENCRYPT_CSP_NVRAM_DETECTIVE_FAILED ? 16
                                                                             : 0;
        sendArrayAlert(call, event, texts, "ControllerEncryptionCSPNVRAM", path);
    }
}

}  // namespace

void controllerDataPass(MonitorCall &call)
{
    call.controller.getLastZKData(call.lastData);
    call.serial = value(call.lastData, &TesselonControllerData::getControllerSerialNumber);
    // The count first: a refresh landing after it leaves the count ahead
    // of what is stored as consumed, and the next pass sees it.
    uint32_t const count = call.controller.getControllerDataCount();
    uint32_t const consumed = call.controller.getConsumedControllerDataCount();
    if (consumed != count) {
        // As signed numbers: a count never consumed reads -1.
        call.logger.info("Controller Data count changed: Old: %d New: %d",
                         static_cast<int>(consumed), static_cast<int>(count));
        TesselonControllerData const now = call.controller.getZKData();
        unsigned int const mask = now.compare(call.lastData);
        if (mask != 0) {
            ControllerTexts texts = controllerTexts(now);
            texts.serialNumber = call.serial;
            call.logger.info("Controller data changed");
            changedRows(call, mask, call.lastData, now, texts,
                        controllerPathText(call.lastData, call.controllerIndex));
        }
        // Stored only after the alerts: an interrupted pass runs again.
        call.controller.setConsumedControllerDataCount(count);
        call.controller.setLastZKData(now);
    }
    call.logger.info("after controller check");
}

}  // namespace NRX::tesselon
