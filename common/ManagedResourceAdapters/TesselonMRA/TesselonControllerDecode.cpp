/*
 * Turns the raw replies of one storage controller into a filled TesselonControllerData record. The
 * main function works from top to bottom: it stores plain values directly, passes flag words and
 * codes to small helpers that each choose an enumeration value, and finally lets the record derive
 * its operational statuses from what was stored. Fields that depend on an optional feature are
 * written only when its flag is set, so otherwise the record keeps its earlier values. The battery
 * status may need more than the replies: for one kind of backup power it is read from the BMC,
 * with SMBIOS as the fallback.
 */
#include "TesselonControllerDecode.h"

#include "KraCli.h"
#include "NRXPhysloc.h"
#include "SmBios.h"
#include "TesselonBoardIDs.h"
#include "TesselonReplyDecode.h"

#include <bit>
#include <cstdio>
#include <vector>

namespace {

// Identify controller, flags at 184.
constexpr uint32_t kHBAModeSupported = 0x2000000;  // bit 25
// Not enough by itself to report a capacitor: backupPowerSource also wants kCapacitorAttached from
// the posted write status reply.
constexpr uint32_t kCapacitorBackupKind = 0x80000000u;  // bit 31
// Identify controller, flags at 268.
constexpr uint32_t kSplitCache = 0x2000;  // bit 13: split cache sizes and read cache status
constexpr uint32_t kReadAllocationError = 0x4000000;  // bit 26
constexpr uint32_t kFailsafeSpeed = 0x8000000;  // bit 27
// Selects the scale by which rebuildPriority reads the priority byte, because the same number can
// mean a different priority with and without this bit.
constexpr uint32_t kFineRebuildPriority = 0x20000000;  // bit 29
// Identify controller, others.
constexpr uint8_t kRdxSupported = 0x40;  // byte 117 bit 6
// Counts only together with kRdxSupported; rdxSupport ignores it when the support bit is clear.
constexpr uint8_t kRdxAvailable = 0x80;  // byte 117 bit 7
constexpr uint8_t kEncryptionSupported = 0x01;  // byte 126 bit 0
constexpr uint32_t kSanitizeErase = 0x800;  // flags at 286, bit 11
// Controller parameters, byte 123.
constexpr uint8_t kHBAModeEnabled = 0x08;

// Posted write status, cache flags at 32.
constexpr uint32_t kCacheEnabled = 0x1;
constexpr uint32_t kCacheTemporarilyDisabled = 0x2;
constexpr uint32_t kCachePermanentlyDisabled = 0x4;
constexpr uint32_t kCacheValidDataFound = 0x8;
constexpr uint32_t kCachePossibleDataLoss = 0x10;
constexpr uint32_t kCacheErrorDetected = 0x800;
constexpr uint32_t kCapacitorAttached = 0x10000;  // bit 16
// Posted write status, byte 8 besides "not configured".
constexpr uint8_t kUnsavedCache = 0x02;

// Backup power kinds (posted write status byte 256).
constexpr uint8_t kBackupPowerBattery = 1;
// With this kind the battery counts and masks of the reply are not consulted at all; the status
// comes from bmcBatteryStatus.
constexpr uint8_t kBackupPowerByBMC = 3;

// A byte that stands for "no percentage" rather than a share of the cache; it is stored as 0.
constexpr uint8_t kNoPercent = 255;

// The BMC's battery sensor.
constexpr int kBMCOpenFlags = 0x4002;
constexpr uint8_t kSensorTypeBattery = 0x29;
// For a sensor-specific reading the meaning of the state bits depends on the sensor type, so both
// types have to match before the three battery masks below may be applied.
constexpr uint8_t kReadingTypeSensorSpecific = 0x6F;
constexpr uint16_t kBatteryLow = 0x1;
constexpr uint16_t kBatteryFailed = 0x2;
constexpr uint16_t kBatteryPresent = 0x4;

// The SMBIOS device record that tells whether a battery is fitted.
constexpr std::size_t kDeviceKindByte = 16;
constexpr std::size_t kDeviceStateByte = 18;

// Cache state of each disable code the table names; any other code is 8.
struct DisableCode {
    uint16_t code;
    cacheStateEnum state;
};
// Codes are matched by value, so the order of rows does not matter. Code 0 is a real row, not "no
// reason". The numbers 9, 11, 14, 15, 16, 19 and 32 are absent and take the fallback, as does
// anything above 33.
constexpr DisableCode kDisableCodes[] = {
    {0, CACHE_STATE_WRONG_BOARD_ATTACHED},
    {1, CACHE_STATE_DISABLED_LOW_BATTERIES},
    {2, CACHE_STATE_REQUIRES_REBOOT},
    {3, CACHE_STATE_DISABLED_LOW_RESOURCES},
    {4, CACHE_STATE_DISABLED_ACCELERATOR_NOT_ATTACHED},
    {5, CACHE_STATE_DISABLED_EXPAND_IN_PROGRESS},
    {6, CACHE_STATE_DISABLED_SNAPSHOT_IN_PROGRESS},
    {7, CACHE_STATE_DISABLED_LOW_BATTERIES_REDUNDANT},
    {8, CACHE_STATE_REDUNDANT_SIZE_MISMATCH},
    {10, CACHE_STATE_DISABLED_RDX_VOLUMES_FOUND},
    {12, CACHE_STATE_DISABLED_CAPACITOR_CHARGE_LOW},
    {13, CACHE_STATE_DISABLED_FLASH_ERASED},
    {17, CACHE_STATE_ERROR_READING_BOARD},
    {18, CACHE_STATE_ERROR_WRITING_BOARD},
    {20, CACHE_STATE_DISABLED_ECC_ERRORS},
    {21, CACHE_STATE_DISABLED_ECC_ERRORS_AT_POST},
    {22, CACHE_STATE_DISABLED_BATTERIES_HOT_REMOVED},
    {23, CACHE_STATE_DISABLED_NOT_ENOUGH_BATTERIES},
    {24, CACHE_STATE_DISABLED_MODULE_NOT_SUPPORTED},
    {25, CACHE_STATE_DISABLED_UNSUPPORTED_BATTERIES},
    {26, CACHE_STATE_DISABLED_CAPACITOR_NOT_ATTACHED},
    {27, CACHE_STATE_CAPACITOR_BACKUP_FAILED},
    {28, CACHE_STATE_CAPACITOR_RESTORE_FAILED},
    {29, CACHE_STATE_CAPACITOR_HARDWARE_FAILURE},
    {30, CACHE_STATE_CAPACITOR_CHARGE_FAILED},
    {31, CACHE_STATE_DISABLED_INCOMPATIBLE_MODULE},
    {33, CACHE_STATE_DISABLED_BACKUP_POWER_CABLE_ERROR},
};

// Meaningful only for a cache that is disabled; tesselonCacheState checks that before it passes a
// code in.
cacheStateEnum cacheStateOfDisableCode(uint16_t code)
{
    for (const DisableCode &row : kDisableCodes)
        if (row.code == code)
            return row.state;
    return CACHE_STATE_DISABLED_RUN_KVT;
}

// Whether a battery is fitted, by the first SMBIOS device record of the
// kind the battery probe reads: a record too short to hold both bytes is
// not one of them.
batteryStatusEnum smbiosBatteryStatus()
{
    Logger logger;
    SmBios smbios(logger);
    // Without a complete scan there are no records to judge by, so the answer is unknown rather
    // than "not present".
    if (smbios.scan() != SmBios::scanPass)
        return BATTERY_UNKNOWN;
    std::vector<DmiQVQI2CDeviceInfo *> devices;
    smbios.getQVQI2CDeviceInfo(devices);
    for (const DmiQVQI2CDeviceInfo *device : devices) {
        // The length test has to come before the byte reads. Asking for byte 18 is enough, since a
        // record that reaches it also holds byte 16.
        if (device == nullptr || !device->has(kDeviceStateByte) || device->byte(kDeviceKindByte) != 0)
            continue;
        // The record tells whether a battery is fitted but nothing about its charge, so a fitted
        // one gives BATTERY_UNKNOWN, not BATTERY_OK. The first matching record decides and later
        // ones are not looked at.
        return (device->byte(kDeviceStateByte) & 0x1) ? BATTERY_UNKNOWN : BATTERY_NOT_PRESENT;
    }
    return BATTERY_UNKNOWN;
}

// The BMC's battery sensor, or the SMBIOS records when the BMC cannot be
// opened, lists no battery sensor or cannot read it.
batteryStatusEnum bmcBatteryStatus()
{
    BMC_RECORD bmc{};
    int opened = BMC_open(&bmc, nullptr, kBMCOpenFlags);
    if (opened != 0) {
        const char *reason = BMC_strerror(opened);
        // A null pointer for %s is undefined behaviour, so a missing reason is printed as an empty
        // text.
        std::fprintf(stderr, "BMC_open() failed: %s\n", reason ? reason : "");
        return smbiosBatteryStatus();
    }
    // Limits the loop to BMC_MAX_SENSORS entries even if the record reports a larger count.
    uint32_t count = bmc.sensorCount < BMC_MAX_SENSORS ? bmc.sensorCount : BMC_MAX_SENSORS;
    for (uint32_t i = 0; i < count; ++i) {
        const BMC_SENSOR &sensor = bmc.sensors[i];
        if (sensor.sensorType != kSensorTypeBattery || sensor.readingType != kReadingTypeSensorSpecific)
            continue;
        BMC_SENSOR_READING reading{};
        // The first battery sensor decides: if it cannot be read, the search does not go on to
        // another sensor but turns to SMBIOS. Once the BMC is open, each way out of this function
        // closes it exactly once.
        if (BMC_sensor_read(&bmc, &sensor, &reading) != 0) {
            BMC_close(&bmc);
            return smbiosBatteryStatus();
        }
        BMC_close(&bmc);
        // Presence is tested first because the other bits say nothing useful about a missing
        // battery, and low charge is tested before failure. States 0x3 give "not present", 0x7
        // "not fully charged", 0x6 "failed" and 0x4 "OK".
        if (!(reading.states & kBatteryPresent))
            return BATTERY_NOT_PRESENT;
        if (reading.states & kBatteryLow)
            return BATTERY_NOT_FULLY_CHARGED;
        if (reading.states & kBatteryFailed)
            return BATTERY_FAILED;
        return BATTERY_OK;
    }
    BMC_close(&bmc);
    return smbiosBatteryStatus();
}

// Batteries among bits 0 to 14 of a mask; bit 15 does not name one.
int batteries(uint16_t mask) { return std::popcount(static_cast<unsigned>(mask & 0x7FFF)); }

// The fine scale has four levels and the coarse one three. A value of 50 is low on the fine scale
// but medium on the coarse one, and 80 is medium-high against medium. From 118 upwards both give
// high.
rebuildPriorityEnum rebuildPriority(uint8_t value, bool fine)
{
    if (fine) {
        if (value <= 64)
            return REBUILD_PRIORITY_LOW;
        if (value <= 75)
            return REBUILD_PRIORITY_MEDIUM;
        if (value <= 117)
            return REBUILD_PRIORITY_MEDIUM_HIGH;
        return REBUILD_PRIORITY_HIGH;
    }
    if (value == 0)
        return REBUILD_PRIORITY_LOW;
    return value <= 117 ? REBUILD_PRIORITY_MEDIUM : REBUILD_PRIORITY_HIGH;
}

// Has one scale whatever the controller's flags say: 0 is low, 1 to 117 medium, and 118 to 255
// high.
expandPriorityEnum expandPriority(uint8_t value)
{
    if (value == 0)
        return EXPAND_PRIORITY_LOW;
    return value <= 117 ? EXPAND_PRIORITY_MEDIUM : EXPAND_PRIORITY_HIGH;
}

cacheStatusEnum cacheStatus(const bmic_posted_write_status_t &pws)
{
    uint32_t flags = pws.cache_flags.value();
    // A nonzero configuration status outweighs the flags, so even a set enabled bit then gives
    // "not configured". The same result covers a reply with none of the three state bits.
    if (pws.cache_config_status != 0 ||
        !(flags & (kCacheEnabled | kCacheTemporarilyDisabled | kCachePermanentlyDisabled)))
        return CACHE_STATUS_NOT_CONFIGURED;
    // Enabled wins over both disabled bits, and temporary over permanent: flags 0x7 give OK and
    // 0x6 temporarily disabled. Only the permanent bit can be left for the last return.
    if (flags & kCacheEnabled)
        return CACHE_STATUS_OK;
    if (flags & kCacheTemporarilyDisabled)
        return CACHE_STATUS_TEMPORARILY_DISABLED;
    return CACHE_STATUS_PERMANENTLY_DISABLED;
}

cacheBackupPowerSourceEnum backupPowerSource(const bmic_posted_write_status_t &pws,
                                             const bmic_identify_controller_t &ic)
{
    // Without batteries in the count no source is named, even if the capacitor bits are set.
    if (pws.battery_count.value() == 0)
        return BACKUP_POWER_NA;
    if (!(ic.controller_flags.value() & kCapacitorBackupKind))
        return BACKUP_POWER_BATTERY;
    // A controller of the capacitor kind with no capacitor attached is still reported as battery
    // backed.
    return (pws.cache_flags.value() & kCapacitorAttached) ? BACKUP_POWER_CAPACITOR : BACKUP_POWER_BATTERY;
}

RDXSupportedTypeEnum rdxSupport(uint8_t flags)
{
    // Flags 0x80 give RDX_NO because the support bit is clear, 0x40 gives RDX_NOT_AVAILABLE and
    // 0xC0 gives RDX_YES.
    if (!(flags & kRdxSupported))
        return RDX_NO;
    return (flags & kRdxAvailable) ? RDX_YES : RDX_NOT_AVAILABLE;
}

// One or two encryption states at the front of the list, then the
// self-checks and policies, each from one flag bit.
void decodeEncryption(uint32_t flags, TesselonControllerData &data)
{
    auto bit = [flags](int n) { return (flags >> n) & 1u; };
    // Starts zeroed because the whole list is copied into the record, including entries that get
    // no state below.
    EncryptionStatusEnum states[TESSELON_ENCRYPTION_STATES] = {};
    int next = 0;
    // Flags 0 give two entries, "not enabled" and then the remote key manager. Flags 0x5 give one,
    // the local key. The list therefore needs room for at least two.
    if (!bit(0))
        states[next++] = ENCRYPTION_STATUS_NOT_ENABLED;
    states[next] = bit(2) ? ENCRYPTION_STATUS_LOCAL_KEY : ENCRYPTION_STATUS_REMOTE_KEY_MANAGER;
    data.setEncryptionStatus(states);
    data.setEncryptionSelfTestStatus(bit(3) ? ENCRYPT_SELF_TEST_FAILED : ENCRYPT_SELF_TEST_PASS);
    data.setEncryptionCSPNvramStatus(bit(4) ? ENCRYPT_CSP_NVRAM_DETECTIVE_FAILED : ENCRYPT_CSP_NVRAM_OK);
    data.setEncryptCryptoOfficerPwdSetStatus(bit(11) ? ENCRYPT_CRYPTO_OFFICER_PWD_SET_TRUE
                                                     : ENCRYPT_CRYPTO_OFFICER_PWD_SET_FALSE);
    data.setEncryptFWLockStatus(bit(14) ? ENCRYPT_FW_LOCK_TRUE : ENCRYPT_FW_LOCK_FALSE);
    data.setEncryptedCntlrPwdAvailStatus(bit(18) ? ENCRYPTED_CNTLR_PWD_AVAIL_MISSING
                                                 : ENCRYPTED_CNTLR_PWD_AVAIL_ACTIVE);
    data.setUnencryptLDCreationPolicy(bit(19) ? UNENCRYPT_LD_POLICY_TRUE : UNENCRYPT_LD_POLICY_FALSE);
    // The sense is reversed compared with bit 19 above: here a set bit means the policy is false.
    data.setEncryptLDCreationPolicy(bit(24) ? ENCRYPT_LD_POLICY_FALSE : ENCRYPT_LD_POLICY_TRUE);
    data.setEncryptCntlrPwdSetStatus(bit(25) ? ENCRYPT_CNTLR_PWD_SET_TRUE : ENCRYPT_CNTLR_PWD_SET_FALSE);
}

std::vector<std::string> portNames(const TesselonBoardID &board)
{
    std::vector<std::string> ports;
    char name[16];
    // Ports are counted from 1. Two internal ports lettered A and one external port lettered B
    // give 1A, 2A, 1B. The buffer has room for the ten digits of the largest 32-bit number, the
    // letter and the terminating zero.
    for (uint32_t i = 1; i <= board.internalPorts; ++i) {
        std::snprintf(name, sizeof name, "%u%c", i, board.internalPortLetter);
        ports.push_back(name);
    }
    // Numbering starts again at 1, so the letter is what keeps an external name apart from an
    // internal one.
    for (uint32_t i = 1; i <= board.externalPorts; ++i) {
        std::snprintf(name, sizeof name, "%u%c", i, board.externalPortLetter);
        ports.push_back(name);
    }
    return ports;
}

}  // namespace

batteryStatusEnum tesselonBatteryStatus(const bmic_posted_write_status_t &pws)
{
    // Has to come before the count test, since a battery known to the BMC must not be reported as
    // missing because of a zero count in the reply.
    if (pws.backup_power_kind == kBackupPowerByBMC)
        return bmcBatteryStatus();
    unsigned n = pws.battery_count.value();
    // Leaving here for a zero count also protects the two divisions by n below.
    if (pws.cache_config_status != 0 || n == 0)
        return BATTERY_NOT_PRESENT;
    uint16_t charged = pws.charged_battery_mask.value();
    uint16_t failed = pws.failed_battery_mask.value();
    // Plain battery packs have two shortcuts: none charged means failed, and none failed means OK
    // even if only some are charged. Other cases go on to the percentages.
    if (pws.backup_power_kind == kBackupPowerBattery) {
        if (charged == 0)
            return BATTERY_FAILED;
        if (failed == 0)
            return BATTERY_OK;
    }
    // With four batteries, one failed is 25 percent and passes, while two are 50 percent and mean
    // failure.
    if (batteries(failed) * 100u / n > 25)
        return BATTERY_FAILED;
    // With four batteries, three charged are 75 percent and pass, while two are 50 percent and do
    // not.
    if (batteries(charged) * 100u / n <= 74)
        return BATTERY_NOT_FULLY_CHARGED;
    // Some failures within the 25 percent limit leave the status unknown: four batteries with one
    // failed and three charged end here.
    return batteries(failed) == 0 ? BATTERY_OK : BATTERY_UNKNOWN;
}

cacheStateEnum tesselonCacheState(const bmic_posted_write_status_t &pws, const bmic_identify_controller_t &ic)
{
    uint32_t flags = pws.cache_flags.value();
    cacheStateEnum state = CACHE_STATE_OK;
    // The disable code is used only while the cache is off; with the enabled bit set, a code in
    // the reply is ignored and the state stays OK unless a later test changes it.
    if (!(flags & kCacheEnabled) && (flags & (kCacheTemporarilyDisabled | kCachePermanentlyDisabled)))
        state = cacheStateOfDisableCode(pws.disable_code.value());
    // Each of these outranks the ones before it.
    if (flags & kCacheValidDataFound)
        state = CACHE_STATE_VALID_DATA_FOUND;
    // Plain assignments without else make the last match win: flags 0x18 end as possible data
    // loss, and 0x818 as error detected.
    if (flags & kCachePossibleDataLoss)
        state = CACHE_STATE_POSSIBLE_DATA_LOSS_LOW_BATTERY;
    if (flags & kCacheErrorDetected)
        state = CACHE_STATE_ERROR_DETECTED_RUN_KVT;
    if (pws.cache_config_status & kUnsavedCache)
        state = CACHE_STATE_DISABLED_UNSAVED_CACHE;
    // Comes from the identify reply, not the cache flags, and being last it hides any cache state
    // found above.
    if (ic.extended_flags.value() & kFailsafeSpeed)
        state = CACHE_STATE_FAILSAFE_SPEED;
    return state;
}

void tesselonDecodeControllerReplies(const TesselonControllerReplies &replies, const std::string &driverName,
                                     const std::string &driverVersion, TesselonControllerData &data)
{
    const bmic_identify_controller_t &ic = replies.identify;
    const bmic_posted_write_status_t &pws = replies.postedWriteStatus;
    const bmic_sense_subsystem_info_t &ssi = replies.subsystemInfo;
    const bmic_controller_parameters_t &cp = replies.parameters;
    const TesselonControllerPCIInfo &pci = replies.pci;
    uint32_t extendedFlags = ic.extended_flags.value();
    uint32_t controllerFlags = ic.controller_flags.value();

    data.setPCIInfo(pci);
    // There is no else branch: without a split cache the flag, the total and both split sizes stay
    // as the record had them.
    if (extendedFlags & kSplitCache) {
        data.setSplitCacheSupported(true);
        data.setSplitCacheSizeTotalFromMiB(pws.total_cache_mib.value());
        data.setSplitWriteSize(pws.split_write_size.value());
        data.setSplitReadSize(pws.split_read_size.value());
    }
    data.setPhysloc(
        NRX::NRXPhysloc::getPhyslocFromPCITuple(static_cast<int>(pci.segment), pci.bus, pci.device, pci.function));

    // Type, model name and port names are all taken from this one row, so they agree with each
    // other. The row is used directly as an index into TesselonBoardIDs, so the lookup has to
    // yield a valid index for unknown boards too.
    int row = tesselonBoardIDsLookupBoardID(ic.board_id.value());
    controllerTypeEnum type = tesselonBoardIDsGetControllerType(row);
    data.setControllerType(type);
    data.setModel(tesselonBoardIDsGetControllerName(row));
    data.setZKPorts(portNames(TesselonBoardIDs[row]));

    // As a C text: a zero byte ends the version early.
    char firmware[8];
    // The four version bytes carry no terminating zero of their own, so they are printed one by
    // one into a buffer that adds it.
    std::snprintf(firmware, sizeof firmware, "%c%c%c%c", ic.firmware_version[0], ic.firmware_version[1],
                  ic.firmware_version[2], ic.firmware_version[3]);
    data.setFWVersion(firmware);
    // Standard SCSI inquiry data holds the vendor name in bytes 8 to 15. The field is not
    // zero-terminated, hence the explicit length.
    data.setManufacturer(fieldText(reinterpret_cast<const char *>(replies.inquiry) + 8, 8));
    data.setDriverName(driverName);
    data.setDriverVersion(driverVersion);

    // Both branches write all three counts, so zeros replace whatever the record held for the kind
    // of connection this controller does not have.
    if (type == CONTROLLER_TYPE_PARALLEL_SCSI) {
        data.setNumberOfSCSIBuses(ic.scsi_bus_count);
        data.setNumberOfSASExternalPorts(0);
        data.setNumberOfSASInternalPorts(0);
    } else {
        data.setNumberOfSCSIBuses(0);
        data.setNumberOfSASExternalPorts(ssi.external_port_count);
        data.setNumberOfSASInternalPorts(ssi.internal_port_count);
    }
    data.setControllerTemperature(ssi.controller_temperature);
    data.setCacheModuleTemperature(ssi.cache_module_temperature);
    data.setSuperCapTemperature(ssi.supercap_temperature);
    data.setRDXSupportedType(rdxSupport(ic.rdx_flags));

    data.setCacheParityReadErrors(pws.cache_parity_read_errors.value());
    data.setCacheParityWriteErrors(pws.cache_parity_write_errors.value());
    data.setCacheReadPercent(pws.cache_read_percent == kNoPercent ? 0 : pws.cache_read_percent);
    data.setCacheWritePercent(pws.cache_write_percent == kNoPercent ? 0 : pws.cache_write_percent);
    data.setCacheSizeFromMiB(pws.cache_size_mib.value());
    data.setCacheBoardPresent(pws.cache_board_present != 0 ? CACHE_BOARD_YES : CACHE_BOARD_NO);
    data.setCacheStatus(cacheStatus(pws));
    // A nonzero configuration status makes this unknown, although tesselonBatteryStatus reports
    // "not present" for the same reply unless the BMC supplies the status.
    data.setCacheHasBattery(pws.cache_config_status != 0        ? CACHE_BATTERY_UNKNOWN
                            : pws.battery_count.value() != 0 ? CACHE_BATTERY_YES
                                                               : CACHE_BATTERY_NO);
    // May open the BMC and scan SMBIOS, so decoding is not always a pure calculation on the
    // replies.
    data.setBatteryStatus(tesselonBatteryStatus(pws));
    data.setCacheBackupPowerSource(backupPowerSource(pws, ic));
    data.setCacheState(tesselonCacheState(pws, ic));
    data.setReadCacheStatus(!(extendedFlags & kSplitCache)            ? READ_CACHE_UNKNOWN
                            : (extendedFlags & kReadAllocationError) ? READ_CACHE_ALLOCATION_ERROR
                                                                      : READ_CACHE_OK);

    std::string serial = fieldText(ssi.serial_number);
    if (serial.empty()) {
        char substitute[48];
        // Gives a controller without a serial number a name tied to its PCI address. Segment 0,
        // bus 3, device 0, function 0 becomes NoSerialNum0000030000. The name changes if the
        // controller moves to another address.
        std::snprintf(substitute, sizeof substitute, "NoSerialNum%04hx%02hhx%02hhx%02hhx",
                      static_cast<unsigned short>(pci.segment), pci.bus, pci.device, pci.function);
        serial = substitute;
    }
    data.setControllerSerialNumber(serial);
    data.setCacheSerialNumber(fieldText(ssi.cache_serial_number));
    // The masked flag becomes a bool, so the high bit 29 arrives as true and is not cut off.
    data.setRebuildPriority(rebuildPriority(cp.rebuild_priority, extendedFlags & kFineRebuildPriority));
    data.setExpandPriority(expandPriority(cp.expand_priority));
    // Without encryption support the encryption fields are not touched, and the self-check values
    // already in the record are the ones the derivation below works with.
    if (ic.encryption_support & kEncryptionSupported)
        decodeEncryption(ic.encryption_flags.value(), data);

    // Once seen, HBA mode stays on for the controller's later refreshes.
    if (controllerFlags & kHBAModeSupported) {
        data.setHBAModeSupported(true);
        // The enabled bit is looked at only for a controller that supports HBA mode; a set bit
        // without support has no effect.
        if (cp.hba_mode_flags & kHBAModeEnabled)
            data.setHBAModeEnabled(true);
    }
    if (ic.capability_flags.value() & kSanitizeErase)
        data.setSanitizeEraseSupported(true);

    // The derivations come last because they read the cache, battery and encryption values stored
    // above. Run earlier, they would judge the controller by what the record held before this
    // decoding.
    data.deriveCacheOperationalStatus();
    data.deriveControllerOperationalStatus();
}
