/*
 * Holds one snapshot of a storage controller's properties, derives health values from it, compares
 * it with an earlier snapshot and turns its enum values into text. An object starts with the
 * defaults from _initialize and is filled through setters that only store. The derive methods then
 * have to be called explicitly, after the cache, battery and encryption fields they read are in
 * place. compare works on the stored values and returns a bit mask of what differs, so it belongs
 * after the derivation. The text tables and the cache-state table at the top depend on the numeric
 * order of the enums.
 */
#include "TesselonControllerData.h"

#include "TesselonMRAInternal.h"

#include <cstring>

namespace {

// These tables are handed to tableText together with an enum value, so the position of a text has
// to match the number of its enumerator. Inserting or reordering an entry without the same change
// in the enum gives later values the wrong text.
const char *const controllerTypeTexts[] = {"Unknown", "Parallel SCSI", "Serial Attached SCSI",
                                           "Serial ATA"};
const char *const operationalStatusTexts[] = {"Unknown", "OK", "Degraded", "Error", "Removed"};
// OK stands at position 2 here but at position 1 in operationalStatusTexts, because Other comes
// before it. The two status enums therefore cannot share a table, and a number from one must not
// be read as the other.
const char *const controllerStatusTexts[] = {"Unknown", "Other", "OK", "Error"};
const char *const backupPowerSourceTexts[] = {"Unknown", "Accelerator Battery",
                                              "Accelerator Capacitor", "N/A"};
// Shared by the RDX support, cache board and cache battery conversions, so those three enums have
// to keep the same order: 0 unknown, 1 yes, 2 no, 3 not available.
const char *const yesNoNotAvailableTexts[] = {"Unknown", "Yes", "No", "Not Available"};
const char *const batteryStatusTexts[] = {"Unknown", "OK", "Failed", "Not Fully Charged",
                                          "Not Present"};
// Medium High stands last, after Not Available, so the numbers do not rank the priorities: 5 lies
// between 2 and 3 in meaning. Do not compare these values with less-than. The expand priority
// table has no such sixth entry.
const char *const rebuildPriorityTexts[] = {"Unknown", "Low",           "Medium",
                                            "High",    "Not Available", "Medium High"};
const char *const expandPriorityTexts[] = {"Unknown", "Low", "Medium", "High", "Not Available"};
const char *const cacheStatusTexts[] = {"Unknown", "OK", "Temporarily Disabled",
                                        "Permanently Disabled", "Not Configured"};
const char *const readCacheStatusTexts[] = {"UnKnown", "OK", "Read Allocation Error"};
const char *const cacheStateTexts[] = {
    "None",
    "OK",
    "Redundant Controller Size Mismatch",
    "Cache Disabled Expand In Progress",
    "Cache Disabled Low Batteries",
    "Cache Disabled Low Resources",
    "Error Reading Cache Board",
    "Requires Reboot To EnableCache",
    "Disabled Run KVT",
    "Disabled Snapshot In Progress",
    "Error Writing Cache Board",
    "Wrong Cache Board Attached",
    "Possible Data Loss From Low Battery",
    "Error Detected Run KVT",
    "Valid Data In Cache Board Found",
    "Cache Disabled Capacitor Charge Is Low",
    "Cache Disabled Capacitor Is Not Attached",
    "Capacitor-Based Cache Module Backup Operation Failed",
    "Capacitor-Based Cache Module Restore Operation Failed",
    "Capacitor-Based Cache Module Hardware Failure",
    "Capacitor-Based Cache Module Capacitor Failed To Charge",
    "Cache Disabled Array Accelerator Board Not Attached",
    "Cache Disabled Low Batteries On Redundant Controller",
    "Cache Disabled RDX Not Enabled But RDX Volumes Found",
    "Cache Disabled Flashlight Flash Memory Erased",
    "Cache Disabled ECC Errors",
    "Cache Disabled ECC Errors At Post",
    "Cache Disabled Batteries Hot Removed",
    "Cache Disabled Not Enough Batteries",
    "Cache Disabled Unsupported Batteries",
    "Cache Disabled Incompatible Cache Module",
    "Cache Disabled Due To Unsaved Cache In The Controller",
    "Cache Module Disabled And Running At Failsafe Speed",
    "Cache Disabled Cache Module Not Supported By Firmware",
    "Cache Disabled because the controller detected a cable error to the centralized backup "
    "power source",
};
// Guards against a lost comma, which would silently join two neighbouring literals and shift each
// later text by one. The last entry is deliberately written as two literals that join into one, so
// the count is 35 for states 0 to 34.
static_assert(sizeof cacheStateTexts / sizeof cacheStateTexts[0] == 35);
const char *const encryptionStatusTexts[] = {"UnKnown", "Other", "Not Enabled", "Enabled Local Key",
                                             "Enable Remote Key Manager Mode"};
const char *const selfTestStatusTexts[] = {"UnKnown", "Other", "Pass", "Failed"};
const char *const cspNvramStatusTexts[] = {"UnKnown", "OK", "Other", "Detective Failed"};
// Serves five encryption conversions: the two password-set states, the firmware lock and the two
// creation policies. A change of order or wording here shows up in all five.
const char *const trueFalseTexts[] = {"Unknown", "Other", "True", "False"};
const char *const pwdAvailTexts[] = {"Unknown", "Other", "Password Missing", "Password Active"};
const char *const cacheOperationalStatusTexts[] = {"Unknown", "Other", "OK", "Degraded", "Error"};

// Common fallback of the encryption conversions. It does not tell which encryption field held the
// bad value, so a caller that logs it should name the field itself.
const char *const illegalEncryptionState = "illegal encryption state value";

// Cache operational status of each cache state; any state past the table
// counts as Other.
const cacheOperationalStatusEnum cacheOperationalStatusOfState[] = {
    CACHE_OPSTATUS_OTHER,     // 0
    CACHE_OPSTATUS_OK,        // 1
    CACHE_OPSTATUS_DEGRADED,  // 2
    CACHE_OPSTATUS_OK,        // 3
    CACHE_OPSTATUS_OK,        // 4
    CACHE_OPSTATUS_OK,        // 5
    CACHE_OPSTATUS_ERROR,     // 6
    CACHE_OPSTATUS_OK,        // 7
    CACHE_OPSTATUS_DEGRADED,  // 8
    CACHE_OPSTATUS_OK,        // 9
    CACHE_OPSTATUS_ERROR,     // 10
    CACHE_OPSTATUS_DEGRADED,  // 11
    CACHE_OPSTATUS_ERROR,     // 12
    CACHE_OPSTATUS_OTHER,     // 13
    CACHE_OPSTATUS_DEGRADED,  // 14
    CACHE_OPSTATUS_OK,        // 15
    CACHE_OPSTATUS_DEGRADED,  // 16
    CACHE_OPSTATUS_ERROR,     // 17
    CACHE_OPSTATUS_ERROR,     // 18
    CACHE_OPSTATUS_ERROR,     // 19
    CACHE_OPSTATUS_ERROR,     // 20
    CACHE_OPSTATUS_OK,        // 21
    CACHE_OPSTATUS_OK,        // 22
    CACHE_OPSTATUS_DEGRADED,  // 23
    CACHE_OPSTATUS_OK,        // 24
    CACHE_OPSTATUS_ERROR,     // 25
    CACHE_OPSTATUS_ERROR,     // 26
    CACHE_OPSTATUS_DEGRADED,  // 27
    CACHE_OPSTATUS_DEGRADED,  // 28
    CACHE_OPSTATUS_ERROR,     // 29
    CACHE_OPSTATUS_ERROR,     // 30
    CACHE_OPSTATUS_DEGRADED,  // 31
    CACHE_OPSTATUS_DEGRADED,  // 32
    CACHE_OPSTATUS_ERROR,     // 33
    CACHE_OPSTATUS_ERROR,     // 34
};
// Keeps this table as long as cacheStateTexts. A new cache state needs an entry in both; with one
// only in the text table, the state would have a text but its operational status would fall back
// to Other.
static_assert(sizeof cacheOperationalStatusOfState / sizeof cacheOperationalStatusOfState[0] == 35);

// Cache states that make the whole controller Error, or Degraded. They are
// not the cache operational status's sets: state 12 does not count here,
// states 0 and 13 do.
bool cacheStateFailsController(cacheStateEnum state)
{
    // With the exception of state 12, these are the states the table above marks as Error. State
    // 12 therefore gives a cache status of Error while leaving the controller's status to the
    // other inputs.
    switch (state) {
    case CACHE_STATE_ERROR_READING_BOARD:
    case CACHE_STATE_ERROR_WRITING_BOARD:
    case CACHE_STATE_CAPACITOR_BACKUP_FAILED:
    case CACHE_STATE_CAPACITOR_RESTORE_FAILED:
    case CACHE_STATE_CAPACITOR_HARDWARE_FAILURE:
    case CACHE_STATE_CAPACITOR_CHARGE_FAILED:
    case CACHE_STATE_DISABLED_ECC_ERRORS:
    case CACHE_STATE_DISABLED_ECC_ERRORS_AT_POST:
    case CACHE_STATE_DISABLED_UNSUPPORTED_BATTERIES:
    case CACHE_STATE_DISABLED_INCOMPATIBLE_MODULE:
    case CACHE_STATE_DISABLED_MODULE_NOT_SUPPORTED:
    case CACHE_STATE_DISABLED_BACKUP_POWER_CABLE_ERROR: return true;
    default: return false;
    }
}

bool cacheStateDegradesController(cacheStateEnum state)
{
    // States 8, 11, 14 and 32 are Degraded in the cache table but are absent here, so on their own
    // they leave the controller OK. A new state falls to the default and has no effect on the
    // controller until it is listed in one of these two functions.
    switch (state) {
    case CACHE_STATE_NONE:
    case CACHE_STATE_REDUNDANT_SIZE_MISMATCH:
    case CACHE_STATE_ERROR_DETECTED_RUN_KVT:
    case CACHE_STATE_DISABLED_CAPACITOR_NOT_ATTACHED:
    case CACHE_STATE_DISABLED_RDX_VOLUMES_FOUND:
    case CACHE_STATE_DISABLED_BATTERIES_HOT_REMOVED:
    case CACHE_STATE_DISABLED_NOT_ENOUGH_BATTERIES:
    case CACHE_STATE_DISABLED_UNSAVED_CACHE: return true;
    default: return false;
    }
}

// Largest cache, in MiB, whose byte count fits the 32-bit fields.
constexpr unsigned int MAX_32BIT_CACHE_MIB = 4095;
// The limit of 4095 follows from this factor: 4095 * 1048576 is 4293918720, which fits in 32 bits,
// while 4096 * 1048576 is 4294967296, one more than the largest value, and would wrap to 0.
constexpr unsigned int BYTES_PER_MIB = 1048576;

}  // namespace

// Only adds bits and leaves those already set, so compare can call it repeatedly on one mask, even
// twice with the same bit. It stands outside the unnamed namespace and so can be linked from other
// sources.
void setBits(unsigned int &bits, unsigned int mask)
{
    bits |= mask;
}

TesselonControllerData::TesselonControllerData()
{
    _initialize();
}

// The defaults go in first, and the logger is attached separately because _initialize does not
// touch _logger.
TesselonControllerData::TesselonControllerData(Logger &logger)
{
    _initialize();
    adoptLogger(_logger, logger, "TesselonControllerData");
}

// Memberwise copying is enough because the members manage their own storage. The address member
// brings its own copy operations, which carry slot and type along although compare ignores them.
TesselonControllerData::TesselonControllerData(const TesselonControllerData &other) = default;
TesselonControllerData &
TesselonControllerData::operator=(const TesselonControllerData &other) = default;

TesselonControllerData::~TesselonControllerData()
{
    // Runs for temporaries and copies too, so the number of these messages is not the number of
    // controllers.
    _logger.info("dxtor()");
}

// Gives each data field a defined value, which both constructors rely on. A new field should be
// added here as well, or it may start out indeterminate and make compare report changes that did
// not happen.
void TesselonControllerData::_initialize()
{
    _instanceID = 0;
    _physloc = BMC_physloc_NULL;
    // Marks a value that has not been filled in yet. For the serial number the getter strips
    // blanks, so a caller sees "notset" rather than "not set" and must test for that spelling.
    _controllerSerialNumber = "not set";
    // Assigning a default-constructed address clears both byte buffers and puts slot and type back
    // to -1.
    _controllerAddress = TesselonControllerAddress();
    _controllerType = CONTROLLER_TYPE_UNKNOWN;
    _controllerOperationalStatus = CONTROLLER_OPSTATUS_UNKNOWN;
    _controllerStatus = CONTROLLER_STATUS_OK;
    _FWVersion = "not set";
    _manufacturer = "not set";
    _model = "not set";
    _RDXSupportedType = RDX_UNKNOWN;
    _batteryStatus = BATTERY_UNKNOWN;
    _cacheBackupPowerSource = BACKUP_POWER_UNKNOWN;
    _cacheBoardPresent = CACHE_BOARD_UNKNOWN;
    _cacheHasBattery = CACHE_BATTERY_UNKNOWN;
    _readCacheStatus = READ_CACHE_UNKNOWN;
    // This default is not neutral for the derived values. With the other defaults in place,
    // deriveControllerOperationalStatus yields Degraded because CACHE_STATE_NONE counts as
    // degrading, so the real cache state should be set before deriving.
    _cacheState = CACHE_STATE_NONE;
    _cacheParityReadErrors = 0;
    _cacheParityWriteErrors = 0;
    _cacheReadPercent = 0;
    _cacheWritePercent = 0;
    _cacheSerialNumber = "not set";
    _cacheSizeInBytes = 0;
    _rebuildPriority = REBUILD_PRIORITY_UNKNOWN;
    _expandPriority = EXPAND_PRIORITY_UNKNOWN;
    _numberOfSASInternalPorts = 0;
    _numberOfSASExternalPorts = 0;
    _numberOfSCSIBuses = 0;
    _cacheStatus = CACHE_STATUS_UNKNOWN;
    _splitReadSize = 0;
    _splitWriteSize = 0;
    _cacheModuleTemperature = 0;
    _superCapTemperature = 0;
    _controllerTemperature = 0;
    _splitCacheSupported = false;
    _cacheSizeTotal = 0;
    // The driver texts start out empty, unlike the other text fields, so a check for a missing
    // driver name has to look for an empty string and not for "not set".
    _driverName.clear();
    _driverVersion.clear();
    _controllerOperationalStatusDescr = "not set";
    _PCIInfo = TesselonControllerPCIInfo{};
    _ZKPorts.clear();
    for (EncryptionStatusEnum &state : _encryptionStatus)
        state = ENCRYPTION_STATUS_UNKNOWN;
    _encryptionSelfTestStatus = ENCRYPT_SELF_TEST_UNKNOWN;
    _encryptionCSPNvramStatus = ENCRYPT_CSP_NVRAM_UNKNOWN;
    _encryptCntlrPwdSetStatus = ENCRYPT_CNTLR_PWD_SET_UNKNOWN;
    _encryptCryptoOfficerPwdSetStatus = ENCRYPT_CRYPTO_OFFICER_PWD_SET_UNKNOWN;
    _encryptedCntlrPwdAvailStatus = ENCRYPTED_CNTLR_PWD_AVAIL_UNKNOWN;
    _encryptFWLockStatus = ENCRYPT_FW_LOCK_UNKNOWN;
    _unencryptLDCreationPolicy = UNENCRYPT_LD_POLICY_UNKNOWN;
    _encryptLDCreationPolicy = ENCRYPT_LD_POLICY_UNKNOWN;
    _cacheOperationalStatus = CACHE_OPSTATUS_UNKNOWN;
    _extendedCacheSizeTotal = 0;
    _HBAModeSupported = false;
    _HBAModeEnabled = false;
    _sanitizeEraseSupported = false;
}

// Stores the identity and the address together. The id is narrowed to a signed 32-bit field, so
// values above 2147483647 do not keep their number. The address is replaced as a whole, slot and
// type included.
void TesselonControllerData::setInstanceID(unsigned long instance,
                                           TesselonControllerAddress address)
{
    _instanceID = static_cast<int32_t>(instance);
    _controllerAddress = address;
}

// Follows the convention of the accessors here: the value goes out through the reference and the
// return value is a status, 0 for success. Only the two array accessors for the encryption states
// can return -1.
int TesselonControllerData::getPhysloc(physloc_t &out) const
{
    out = _physloc;
    return 0;
}

int TesselonControllerData::setPhysloc(physloc_t physloc)
{
    _physloc = physloc;
    return 0;
}

// Derives the slot from the raw location bytes, with three outcomes: -1 if no location was set,
// the slot byte for a PCI slot location, and 0 for another kind of location. With byte 0 at 0x25
// and byte 2 at 7, the low four bits are 5 and the result is 7.
int TesselonControllerData::getPCISlotNumber(int &out) const
{
    constexpr uint8_t PHYSLOC_TYPE_MASK = 0x0F;
    constexpr uint8_t PHYSLOC_TYPE_PCI_SLOT = 5;
    // The null location has to be tested first; otherwise it would fall into one of the other
    // branches and could no longer be told from a location that was really set.
    if (std::memcmp(_physloc.bytes, BMC_physloc_NULL.bytes, sizeof _physloc.bytes) == 0)
        out = -1;
    else if ((_physloc.bytes[0] & PHYSLOC_TYPE_MASK) == PHYSLOC_TYPE_PCI_SLOT)
        out = _physloc.bytes[2];
    else
        out = 0;
    return 0;
}

// Returns the serial number without blanks, wherever they stand, so "AB 12  " comes out as "AB12".
// The field itself keeps them, and compare looks at the field: a change in padding alone counts as
// a changed serial number although this getter returns the same text. Other white space is kept.
int TesselonControllerData::getControllerSerialNumber(std::string &out) const
{
    out.clear();
    for (char c : _controllerSerialNumber) {
        if (c != ' ')
            out += c;
    }
    return 0;
}

// The plain accessors: a getter copies its field out, a setter stores it.
#define ZK_ACCESSORS(Name, Type, field)                                                            \
    int TesselonControllerData::get##Name(Type &out) const                                         \
    {                                                                                              \
        out = field;                                                                               \
        return 0;                                                                                  \
    }                                                                                              \
    int TesselonControllerData::set##Name(const Type &value)                                       \
    {                                                                                              \
        field = value;                                                                             \
        return 0;                                                                                  \
    }
// Same pair of methods, but the setter takes its argument by value, which suits the plain numbers.
// The variant chosen has to match the declaration in the class, or the definition will not
// compile.
#define ZK_VALUE_ACCESSORS(Name, Type, field)                                                      \
    int TesselonControllerData::get##Name(Type &out) const                                         \
    {                                                                                              \
        out = field;                                                                               \
        return 0;                                                                                  \
    }                                                                                              \
    int TesselonControllerData::set##Name(Type value)                                              \
    {                                                                                              \
        field = value;                                                                             \
        return 0;                                                                                  \
    }

// Each line defines a getter and a setter, and needs no semicolon because the expansion ends with
// a function body. The setters have no side effects: setCacheState does not refresh the two
// operational statuses, and setCacheSizeInBytes leaves the 64-bit total alone. Callers must run
// the derive methods themselves.
ZK_ACCESSORS(ControllerType, controllerTypeEnum, _controllerType)
ZK_ACCESSORS(ControllerOperationalStatus, controllerOperationalStatusEnum,
             _controllerOperationalStatus)
ZK_ACCESSORS(ControllerStatus, controllerStatusEnum, _controllerStatus)
ZK_ACCESSORS(FWVersion, std::string, _FWVersion)
ZK_ACCESSORS(Manufacturer, std::string, _manufacturer)
ZK_ACCESSORS(Model, std::string, _model)
ZK_ACCESSORS(RDXSupportedType, RDXSupportedTypeEnum, _RDXSupportedType)
ZK_ACCESSORS(BatteryStatus, batteryStatusEnum, _batteryStatus)
ZK_ACCESSORS(CacheBackupPowerSource, cacheBackupPowerSourceEnum, _cacheBackupPowerSource)
ZK_ACCESSORS(CacheBoardPresent, cacheBoardPresentEnum, _cacheBoardPresent)
ZK_ACCESSORS(CacheHasBattery, cacheHasBatteryEnum, _cacheHasBattery)
ZK_VALUE_ACCESSORS(CacheParityReadErrors, unsigned int, _cacheParityReadErrors)
ZK_VALUE_ACCESSORS(CacheParityWriteErrors, unsigned int, _cacheParityWriteErrors)
ZK_VALUE_ACCESSORS(CacheReadPercent, unsigned short, _cacheReadPercent)
ZK_VALUE_ACCESSORS(CacheWritePercent, unsigned short, _cacheWritePercent)
ZK_ACCESSORS(CacheSerialNumber, std::string, _cacheSerialNumber)
ZK_VALUE_ACCESSORS(CacheSizeInBytes, unsigned int, _cacheSizeInBytes)
ZK_ACCESSORS(RebuildPriority, rebuildPriorityEnum, _rebuildPriority)
ZK_ACCESSORS(ExpandPriority, expandPriorityEnum, _expandPriority)
ZK_ACCESSORS(CacheStatus, cacheStatusEnum, _cacheStatus)
ZK_ACCESSORS(ReadCacheStatus, readCacheStatusEnum, _readCacheStatus)
ZK_ACCESSORS(CacheState, cacheStateEnum, _cacheState)
ZK_ACCESSORS(PCIInfo, TesselonControllerPCIInfo, _PCIInfo)
ZK_ACCESSORS(ZKPorts, std::vector<std::string>, _ZKPorts)
ZK_VALUE_ACCESSORS(SplitWriteSize, unsigned int, _splitWriteSize)
ZK_VALUE_ACCESSORS(SplitReadSize, unsigned int, _splitReadSize)
ZK_VALUE_ACCESSORS(ControllerTemperature, int, _controllerTemperature)
ZK_VALUE_ACCESSORS(CacheSizeTotal, unsigned int, _cacheSizeTotal)
ZK_VALUE_ACCESSORS(SuperCapTemperature, int, _superCapTemperature)
ZK_VALUE_ACCESSORS(CacheModuleTemperature, int, _cacheModuleTemperature)
ZK_ACCESSORS(DriverName, std::string, _driverName)
ZK_ACCESSORS(DriverVersion, std::string, _driverVersion)
ZK_ACCESSORS(EncryptionSelfTestStatus, EncryptSelfTestStatusEnum, _encryptionSelfTestStatus)
ZK_ACCESSORS(EncryptionCSPNvramStatus, EncryptCSPNvramStatusEnum, _encryptionCSPNvramStatus)
ZK_ACCESSORS(EncryptCntlrPwdSetStatus, EncryptCntlrPwdSetStatusEnum, _encryptCntlrPwdSetStatus)
ZK_ACCESSORS(EncryptCryptoOfficerPwdSetStatus, EncryptCryptoOfficerPwdSetStatusEnum,
             _encryptCryptoOfficerPwdSetStatus)
ZK_ACCESSORS(EncryptedCntlrPwdAvailStatus, EncryptedCntlrPwdAvailStatusEnum,
             _encryptedCntlrPwdAvailStatus)
ZK_ACCESSORS(EncryptFWLockStatus, EncryptFWLockStatusEnum, _encryptFWLockStatus)
ZK_ACCESSORS(UnencryptLDCreationPolicy, UnencryptLDCreationPolicyEnum, _unencryptLDCreationPolicy)
ZK_ACCESSORS(EncryptLDCreationPolicy, EncryptLDCreationPolicyEnum, _encryptLDCreationPolicy)
ZK_ACCESSORS(CacheOperationalStatus, cacheOperationalStatusEnum, _cacheOperationalStatus)

#undef ZK_ACCESSORS
#undef ZK_VALUE_ACCESSORS

int TesselonControllerData::setControllerSerialNumber(const std::string &value)
{
    // Stored exactly as given, padding included. The pair is written out by hand because the
    // getter filters the text, which the accessor macros cannot do.
    _controllerSerialNumber = value;
    return 0;
}

int TesselonControllerData::getControllerOperationalStatusDescr(std::string &out) const
{
    out = _controllerOperationalStatusDescr;
    return 0;
}

// Computed on each call from the two port counts, so there is no stored total to keep in step.
// With 4 internal and 2 external ports it returns 6. A sum above 65535 would wrap in the 16-bit
// result.
int TesselonControllerData::getNumberOfSASPorts(unsigned short &out) const
{
    out = static_cast<unsigned short>(_numberOfSASInternalPorts + _numberOfSASExternalPorts);
    return 0;
}

int TesselonControllerData::getNumberOfSASInternalPorts(unsigned short &out) const
{
    // The cast loses nothing here, since the field is filled from an unsigned short or with 0. A
    // new writer that stores larger or negative numbers would break that.
    out = static_cast<unsigned short>(_numberOfSASInternalPorts);
    return 0;
}

int TesselonControllerData::setNumberOfSASInternalPorts(unsigned short value)
{
    _numberOfSASInternalPorts = value;
    return 0;
}

int TesselonControllerData::getNumberOfSASExternalPorts(unsigned short &out) const
{
    out = static_cast<unsigned short>(_numberOfSASExternalPorts);
    return 0;
}

int TesselonControllerData::setNumberOfSASExternalPorts(unsigned short value)
{
    _numberOfSASExternalPorts = value;
    return 0;
}

int TesselonControllerData::getNumberOfSCSIBuses(unsigned short &out) const
{
    out = static_cast<unsigned short>(_numberOfSCSIBuses);
    return 0;
}

int TesselonControllerData::setNumberOfSCSIBuses(unsigned short value)
{
    _numberOfSCSIBuses = value;
    return 0;
}

int TesselonControllerData::setSplitCacheSupported(bool value)
{
    _splitCacheSupported = value;
    return 0;
}

// Copies the whole array of states. The caller must provide room for TESSELON_ENCRYPTION_STATES
// entries, because a bare pointer carries no length to check. A null pointer gives -1 and nothing
// is written.
int TesselonControllerData::getEncryptionStatus(EncryptionStatusEnum *out) const
{
    if (!out)
        return -1;
    for (int i = 0; i < TESSELON_ENCRYPTION_STATES; ++i)
        out[i] = _encryptionStatus[i];
    return 0;
}

// Replaces all states at once, so the source must hold TESSELON_ENCRYPTION_STATES entries. With a
// null pointer it returns -1 and the earlier states stay as they were; it does not reset them to
// unknown.
int TesselonControllerData::setEncryptionStatus(const EncryptionStatusEnum *value)
{
    if (!value)
        return -1;
    for (int i = 0; i < TESSELON_ENCRYPTION_STATES; ++i)
        _encryptionStatus[i] = value[i];
    return 0;
}

int TesselonControllerData::getExtendedCacheSizeTotal(unsigned long long &out) const
{
    out = _extendedCacheSizeTotal;
    return 0;
}

int TesselonControllerData::setExtendedCacheSizeTotal(const unsigned long long &value)
{
    _extendedCacheSizeTotal = value;
    return 0;
}

int TesselonControllerData::setHBAModeSupported(bool value)
{
    _HBAModeSupported = value;
    return 0;
}

// Stored independently of _HBAModeSupported: enabling the mode does not check or change whether it
// is marked as supported.
int TesselonControllerData::setHBAModeEnabled(bool value)
{
    _HBAModeEnabled = value;
    return 0;
}

int TesselonControllerData::setSanitizeEraseSupported(bool value)
{
    _sanitizeEraseSupported = value;
    return 0;
}

// Looks up the status by the number of the cache state. State 17 gives Error and state 3 gives OK,
// while numbers outside 0 to 34, such as -1 or 35, give Other without reading past the table. The
// result is a stored copy, so call this again after each change of _cacheState.
void TesselonControllerData::deriveCacheOperationalStatus()
{
    // Kept signed so that the range check compares signed numbers, and computed from the table so
    // that it follows when the table grows.
    constexpr int32_t states =
        sizeof cacheOperationalStatusOfState / sizeof cacheOperationalStatusOfState[0];
    _cacheOperationalStatus = _cacheState >= 0 && _cacheState < states
                                  ? cacheOperationalStatusOfState[_cacheState]
                                  : CACHE_OPSTATUS_OTHER;
}

// Reduces cache, battery and encryption findings to one status, with the worst finding winning. It
// reads _cacheState directly and not the cache operational status, so the two derive methods can
// run in either order. It overwrites a value stored earlier through
// setControllerOperationalStatus.
void TesselonControllerData::deriveControllerOperationalStatus()
{
    // Errors are tested before degradations: a permanently disabled cache together with a battery
    // that is not fully charged must end as Error, not Degraded. A missing or unknown battery
    // matches neither test and does not lower the status by itself.
    if (_cacheStatus == CACHE_STATUS_PERMANENTLY_DISABLED ||
        cacheStateFailsController(_cacheState) || _batteryStatus == BATTERY_FAILED ||
        _encryptionSelfTestStatus == ENCRYPT_SELF_TEST_FAILED ||
        _encryptionCSPNvramStatus == ENCRYPT_CSP_NVRAM_DETECTIVE_FAILED)
        _controllerOperationalStatus = CONTROLLER_OPSTATUS_ERROR;
    else if (_cacheStatus == CACHE_STATUS_TEMPORARILY_DISABLED ||
             cacheStateDegradesController(_cacheState) ||
             _batteryStatus == BATTERY_NOT_FULLY_CHARGED)
        _controllerOperationalStatus = CONTROLLER_OPSTATUS_DEGRADED;
    else
        _controllerOperationalStatus = CONTROLLER_OPSTATUS_OK;
}

// Fills the 32-bit and the 64-bit byte count from one size. For 2048 MiB both become 2147483648.
// For 4096 MiB only the 64-bit field is written, with 4294967296, and the 32-bit field keeps what
// it held before, so large caches have to be read through getExtendedCacheSizeTotal.
void TesselonControllerData::setCacheSizeFromMiB(unsigned short mebibytes)
{
    if (mebibytes <= MAX_32BIT_CACHE_MIB)
        _cacheSizeInBytes = mebibytes * BYTES_PER_MIB;
    // The cast has to come before the multiplication. Multiplying first would be done in 32 bits
    // and wrap, giving 0 for 4096 MiB, before the result is widened.
    _extendedCacheSizeTotal = static_cast<uint64_t>(mebibytes) * BYTES_PER_MIB;
}

// Turns 1024 MiB into 1073741824 bytes. This total has no 64-bit counterpart: above 4095 MiB the
// field is left untouched, so it still shows its default of 0 or an earlier size.
void TesselonControllerData::setSplitCacheSizeTotalFromMiB(unsigned short mebibytes)
{
    if (mebibytes <= MAX_32BIT_CACHE_MIB)
        _cacheSizeTotal = mebibytes * BYTES_PER_MIB;
}

// Collects one mask of differences between this snapshot and an earlier one; 0 means that none of
// the compared fields differs. It changes neither object. Temperatures, driver texts, PCI details,
// split sizes, and the encryption password and policy fields are not compared, so a change in
// those alone returns 0. A new field is reported only if a test is added here.
unsigned int TesselonControllerData::compare(const TesselonControllerData &last) const
{
    unsigned int bits = 0;
    if (_instanceID != last._instanceID)
        setBits(bits, ZK_DATA_CHANGED_INSTANCE_ID);
    // Only byte 2 counts, the one getPCISlotNumber returns as the slot. Two locations that differ
    // in other bytes are not reported as a slot change.
    if (_physloc.bytes[2] != last._physloc.bytes[2])
        setBits(bits, ZK_DATA_CHANGED_SLOT);
    if (_controllerSerialNumber != last._controllerSerialNumber)
        setBits(bits, ZK_DATA_CHANGED_SERIAL_NUMBER);
    // Uses sameController because operator== would copy slot and type from the other side, and as
    // a non-const operator it cannot be called on a member of a const object. A change of slot or
    // type alone is therefore not reported.
    if (!_controllerAddress.sameController(last._controllerAddress))
        setBits(bits, ZK_DATA_CHANGED_ADDRESS);
    if (_controllerType != last._controllerType)
        setBits(bits, ZK_DATA_CHANGED_CONTROLLER_TYPE);
    // Compares the stored status, so deriveControllerOperationalStatus must have run on the new
    // data first; otherwise a changed cause shows up here late or not at all.
    if (_controllerOperationalStatus != last._controllerOperationalStatus)
        setBits(bits, ZK_DATA_CHANGED_OPERATIONAL_STATUS);
    if (_FWVersion != last._FWVersion)
        setBits(bits, ZK_DATA_CHANGED_FW_VERSION);
    if (_manufacturer != last._manufacturer)
        setBits(bits, ZK_DATA_CHANGED_MANUFACTURER);
    if (_model != last._model)
        setBits(bits, ZK_DATA_CHANGED_MODEL);
    if (_RDXSupportedType != last._RDXSupportedType)
        setBits(bits, ZK_DATA_CHANGED_RDX_SUPPORT);
    if (_batteryStatus != last._batteryStatus)
        setBits(bits, ZK_DATA_CHANGED_BATTERY_STATUS);
    if (_cacheBoardPresent != last._cacheBoardPresent)
        setBits(bits, ZK_DATA_CHANGED_CACHE_BOARD_PRESENT);
    if (_cacheHasBattery != last._cacheHasBattery)
        setBits(bits, ZK_DATA_CHANGED_CACHE_HAS_BATTERY);
    if (_cacheState != last._cacheState)
        setBits(bits, ZK_DATA_CHANGED_CACHE_STATE);
    if (_cacheParityReadErrors != last._cacheParityReadErrors)
        setBits(bits, ZK_DATA_CHANGED_CACHE_PARITY_READ_ERRORS);
    if (_cacheParityWriteErrors != last._cacheParityWriteErrors)
        setBits(bits, ZK_DATA_CHANGED_CACHE_PARITY_WRITE_ERRORS);
    if (_cacheReadPercent != last._cacheReadPercent)
        setBits(bits, ZK_DATA_CHANGED_CACHE_READ_PERCENT);
    if (_cacheWritePercent != last._cacheWritePercent)
        setBits(bits, ZK_DATA_CHANGED_CACHE_WRITE_PERCENT);
    if (_cacheSerialNumber != last._cacheSerialNumber)
        setBits(bits, ZK_DATA_CHANGED_CACHE_SERIAL_NUMBER);
    if (_cacheSizeInBytes != last._cacheSizeInBytes)
        setBits(bits, ZK_DATA_CHANGED_CACHE_SIZE);
    if (_rebuildPriority != last._rebuildPriority)
        setBits(bits, ZK_DATA_CHANGED_REBUILD_PRIORITY);
    if (_expandPriority != last._expandPriority)
        setBits(bits, ZK_DATA_CHANGED_EXPAND_PRIORITY);
    // The two counts are compared separately and not as a sum: going from 4 internal and 0
    // external ports to 2 and 2 leaves the total at 4 but still sets the bit.
    if (_numberOfSASExternalPorts != last._numberOfSASExternalPorts ||
        _numberOfSASInternalPorts != last._numberOfSASInternalPorts)
        setBits(bits, ZK_DATA_CHANGED_SAS_PORTS);
    if (_numberOfSCSIBuses != last._numberOfSCSIBuses)
        setBits(bits, ZK_DATA_CHANGED_SCSI_BUSES_OR_CACHE_STATUS);
    // Sets the same bit as the SCSI bus count above. A receiver of the mask cannot tell from the
    // bit which of the two changed and has to compare the fields to find out.
    if (_cacheStatus != last._cacheStatus)
        setBits(bits, ZK_DATA_CHANGED_SCSI_BUSES_OR_CACHE_STATUS);
    if (_encryptionSelfTestStatus != last._encryptionSelfTestStatus)
        setBits(bits, ZK_DATA_CHANGED_ENCRYPTION_SELF_TEST);
    if (_encryptionCSPNvramStatus != last._encryptionCSPNvramStatus)
        setBits(bits, ZK_DATA_CHANGED_ENCRYPTION_CSP_NVRAM);
    return bits;
}

// Like the conversions below, needs no object state and passes a text for values the table does
// not cover. The texts are string literals, so a caller must not free or modify them.
const char *TesselonControllerData::controllerTypeToStr(const controllerTypeEnum &value)
{
    return tableText(controllerTypeTexts, value, "illegal controllerType value");
}

const char *
TesselonControllerData::operationalStatusToStr(const controllerOperationalStatusEnum &value)
{
    return tableText(operationalStatusTexts, value, "illegal operational status value");
}

const char *TesselonControllerData::controllerStatusToStr(const controllerStatusEnum &value)
{
    return tableText(controllerStatusTexts, value, "illegal controller status value");
}

const char *
TesselonControllerData::cacheBackupPowerSourceToStr(const cacheBackupPowerSourceEnum &value)
{
    return tableText(backupPowerSourceTexts, value, "illegal cache backup power source value");
}

const char *TesselonControllerData::rdxToStr(const RDXSupportedTypeEnum &value)
{
    return tableText(yesNoNotAvailableTexts, value, "illegal RDX value");
}

const char *TesselonControllerData::batteryStatusToStr(const batteryStatusEnum &value)
{
    return tableText(batteryStatusTexts, value, "illegal battery status value");
}

// Uses the same table as rdxToStr and cacheHasBatteryToStr. Only the fallback text differs, which
// lets a log reader see which of the three fields held an illegal value.
const char *TesselonControllerData::cacheBoardPresentToStr(const cacheBoardPresentEnum &value)
{
    return tableText(yesNoNotAvailableTexts, value, "illegal cache board present value");
}

const char *TesselonControllerData::cacheHasBatteryToStr(const cacheHasBatteryEnum &value)
{
    return tableText(yesNoNotAvailableTexts, value, "illegal cache has battery value");
}

const char *TesselonControllerData::rebuildPriorityToStr(const rebuildPriorityEnum &value)
{
    return tableText(rebuildPriorityTexts, value, "illegal rebuild priority value");
}

const char *TesselonControllerData::expandPriorityToStr(const expandPriorityEnum &value)
{
    return tableText(expandPriorityTexts, value, "illegal expand priority value");
}

const char *TesselonControllerData::cacheStatusToStr(const cacheStatusEnum &value)
{
    return tableText(cacheStatusTexts, value, "illegal cache status value");
}

const char *TesselonControllerData::readCacheStatusToStr(const readCacheStatusEnum &value)
{
    return tableText(readCacheStatusTexts, value, "illegal read cache status value");
}

// Describes the raw cache state, which is more detailed than the derived status: states 3 and 4
// have different texts here, yet both come out as OK in cacheOperationalStatusToStr.
const char *TesselonControllerData::cacheStateToStr(const cacheStateEnum &value)
{
    return tableText(cacheStateTexts, value, "illegal cache state value");
}

const char *TesselonControllerData::EncryptionStatusToStr(const EncryptionStatusEnum &value)
{
    return tableText(encryptionStatusTexts, value, illegalEncryptionState);
}

const char *
TesselonControllerData::EncryptionSelfTestStatusToStr(const EncryptSelfTestStatusEnum &value)
{
    return tableText(selfTestStatusTexts, value, illegalEncryptionState);
}

const char *
TesselonControllerData::EncryptionCSPNvramStatusToStr(const EncryptCSPNvramStatusEnum &value)
{
    return tableText(cspNvramStatusTexts, value, illegalEncryptionState);
}

const char *
TesselonControllerData::EncryptCntlrPwdSetStatusToStr(const EncryptCntlrPwdSetStatusEnum &value)
{
    return tableText(trueFalseTexts, value, illegalEncryptionState);
}

const char *TesselonControllerData::EncryptCryptoOfficerPwdSetStatusToStr(
    const EncryptCryptoOfficerPwdSetStatusEnum &value)
{
    return tableText(trueFalseTexts, value, illegalEncryptionState);
}

// Has its own table because the answer is whether a password is active or missing, not true or
// false. The positions still follow the same pattern, with Unknown at 0 and Other at 1.
const char *TesselonControllerData::EncryptedCntlrPwdAvailStatusToStr(
    const EncryptedCntlrPwdAvailStatusEnum &value)
{
    return tableText(pwdAvailTexts, value, illegalEncryptionState);
}

const char *TesselonControllerData::EncryptFWLockStatusToStr(const EncryptFWLockStatusEnum &value)
{
    return tableText(trueFalseTexts, value, illegalEncryptionState);
}

const char *
TesselonControllerData::UnencryptLDCreationPolicyToStr(const UnencryptLDCreationPolicyEnum &value)
{
    return tableText(trueFalseTexts, value, illegalEncryptionState);
}

const char *
TesselonControllerData::EncryptLDCreationPolicyToStr(const EncryptLDCreationPolicyEnum &value)
{
    return tableText(trueFalseTexts, value, illegalEncryptionState);
}

// Takes the derived status, not the cache state, and the two number their values differently: OK
// is position 2 in this table but state 1 in cacheStateTexts.
const char *
TesselonControllerData::cacheOperationalStatusToStr(const cacheOperationalStatusEnum &value)
{
    return tableText(cacheOperationalStatusTexts, value, "illegal cache state value");
}
