/*
 * Holds what a refresh learned about one physical drive, and finds that drive again in another set
 * of drives. Identity rests on one rule used throughout: a drive with a non-blank serial number is
 * matched by it, and a drive without one by enclosure box and bay, against other drives that lack
 * one too. compare turns a match into a mask of changes, while the find functions use the same
 * rule to list drives that came or went. Wear and remaining life are not stored but worked out
 * from the raw endurance value and the power-on hours. The drive's lock covers only the last-seen
 * paths; the other fields are read and written without it.
 */
#include "TesselonPhysicalDisk.h"

#include "AutoMutex.h"
#include "TesselonMRAInternal.h"
#include "TesselonSetBits.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <utility>

namespace {

// The controller's failure codes 0x00 to 0x42, each text carrying its code.
const char *const lastFailureReasonTexts[] = {
    "None(0x00)",
    "TooSmallInLoadConfig(0x01)",
    "ErrorErasingRIS(0x02)",
    "ErrorSavingRIS(0x03)",
    "FailDriveCommand(0x04)",
    "MarkBadFailed(0x05)",
    "MarkBadFailedInFinishRemap(0x06)",
    "Timeout(0x07)",
    "AutosenseFailed(0x08)",
    "Unrecognized(0x09)",
    "MediumError(0x0a)",
    "NotReadyBadSense(0x0b)",
    "NotReady(0x0c)",
    "HardwareError(0x0d)",
    "AbortedCommand(0x0e)",
    "WriteProtected(0x0f)",
    "SpinUpFailureInRecover(0x10)",
    "RebuildWriteError(0x11)",
    "ToSmallInHotPlug(0x12)",
    "BusResetRecoveryAborted(0x13)",
    "RemovedInHotPlug(0x14)",
    "InitRequestSenseFailed(0x15)",
    "InitStartUnitFailed(0x16)",
    "InquiryFailed(0x17)",
    "NonDiskDevice(0x18)",
    "ReadCapacityFailed(0x19)",
    "InvalidBlockSize(0x1a)",
    "HotPlugRequestSenseFailed(0x1b)",
    "HotPlugStartUnitFailed(0x1c)",
    "WriteErroAfterRemapFailed(0x1d)",
    "InitResetRecoveryAborted(0x1e)",
    "DeferredWriteError(0x1f)",
    "MissingInSaveRIS(0x20)",
    "WrongReplace(0x21)",
    "GDBVPDInquiryFailed(0x22)",
    "GPDModeSenseFailed(0x23)",
    "DriveNotIn48BitMode(0x24)",
    "DriveTypeMixInHotPlug(0x25)",
    "DriveTypeMixInLoadCfg(0x26)",
    "ProtoclAdapterFailed(0x27)",
    "FaultyIdBayEmpty(0x28)",
    "FaultyIdBayOccupied(0x29)",
    "FaultyIdInvalidBay(0x2a)",
    "WriteRetriesFailed(0x2b)",
    "Unrecognized(0x2c)",
    "Unrecognized(0x2d)",
    "Unrecognized(0x2e)",
    "Unrecognized(0x2f)",
    "InvalidTargetTsh(0x30)",
    "ChimHungBus(0x31)",
    "HotpDomainValidationFailed(0x32)",
    "InitDomainValidationFailed(0x33)",
    "InitHotpProbeFailed(0x34)",
    "ChimScanFailed(0x35)",
    "QueueFullOnZero(0x36)",
    "SmartErrorReported(0x37)",
    "PhyResetFailed(0x38)",
    "Unrecognized(0x39)",
    "Unrecognized(0x3a)",
    "Unrecognized(0x3b)",
    "Unrecognized(0x3c)",
    "Unrecognized(0x3d)",
    "Unrecognized(0x3e)",
    "Unrecognized(0x3f)",
    "OnlyOneCtrlCanSeeDrive(0x40)",
    "KcVolumeFailed(0x41)",
    "UnexpectedReplacement(0x42)",
};
// Codes 0x00 to 0x42 make 0x42 + 1 = 67 rows. The code is the index, so unnamed codes such as 0x2c
// need their filler rows: dropping one would shift the texts after it. The assertion catches a
// lost or extra row, but not two rows swapped.
static_assert(sizeof lastFailureReasonTexts / sizeof lastFailureReasonTexts[0] == 67);

// In this table and the ones below, the position of a text is the numeric value of its enumerator,
// because tableText indexes with the value directly. A new enumerator needs its text at the
// matching position.
const char *const diskConfigTexts[] = {"Unknown", "Unconfigured", "Data", "Spare", "Non RAID"};
const char *const diskInterfaceTexts[] = {"Unknown", "Parallel",    "SATA",
                                          "SAS",     "SATALogical", "SASLogical"};
const char *const diskPlacementTexts[] = {"Unknown", "Internal", "External"};
const char *const pdEncryptionTexts[] = {"Unknown", "Other", "Encrypted", "Not Encrypted"};
// Indexed by the wear classes that getSSDWearStatus hands out.
const char *const ssdWearTexts[] = {"Unknown",
                                    "OK",
                                    "56 day threshold reached",
                                    "5 percent threshold reached",
                                    "2 percent threshold reached",
                                    "SSD wear out"};

// The raw endurance value counts hundredths of a percent used.
constexpr int32_t ENDURANCE_ALL_USED = 10000;
constexpr int32_t ENDURANCE_PERCENT_MASK = 0x7FF;
constexpr int32_t ENDURANCE_WEAR_OUT_FLAG = 0x80;
// Inclusive: a forecast of exactly 56 days still raises the warning, 57 does not.
constexpr int SSD_WARNING_DAYS = 56;

// Uses the enclosure box number and not _box, which is a separate field that compare checks on its
// own for drives matched by serial number.
bool sameLocation(const TesselonPhysicalDisk &a, const TesselonPhysicalDisk &b)
{
    return a.getEnclosureBoxNumber() == b.getEnclosureBoxNumber() && a.getBay() == b.getBay();
}

// Whether the path lists differ in length, or this drive has a port the
// last one lacks; boxes and statuses do not count.
bool portsChanged(const std::vector<TesselonPhysicalPath> &current,
                  const std::vector<TesselonPhysicalPath> &last)
{
    // Checking the length first lets the loop below look in one direction only: with equal lengths
    // and no port repeated within a list, a port missing from one side means a foreign port on the
    // other.
    if (current.size() != last.size())
        return true;
    // Order does not matter: the same two ports listed the other way round count as unchanged.
    for (const TesselonPhysicalPath &path : current) {
        if (!isPortInPaths(path.getPort(), last))
            return true;
    }
    return false;
}

}  // namespace

TesselonPhysicalDisk::TesselonPhysicalDisk()
{
    // The lock must exist before any path setter, getter or copy can run on this drive.
    pthread_mutex_init(&_mutex, nullptr);
    _initialize();
}

// Delegating sets up the lock and the defaults first; only then is the logger replaced by a copy
// of the creator's with this class's name appended.
TesselonPhysicalDisk::TesselonPhysicalDisk(Logger &logger) : TesselonPhysicalDisk()
{
    adoptLogger(_logger, logger, "TesselonPhysicalDisk");
}

TesselonPhysicalDisk::TesselonPhysicalDisk(const TesselonPhysicalDisk &other)
{
    // A lock is not copied. This drive needs one of its own before _copyFrom, which locks it to
    // store the last-seen paths.
    pthread_mutex_init(&_mutex, nullptr);
    // _initialize is not run here, so _copyFrom has to set each field itself. A field added to the
    // class belongs in both functions, or copies will not carry it.
    _copyFrom(other);
}

// The target keeps the lock it was constructed with; only the data changes hands.
TesselonPhysicalDisk &TesselonPhysicalDisk::operator=(const TesselonPhysicalDisk &other)
{
    if (this != &other)
        _copyFrom(other);
    return *this;
}

TesselonPhysicalDisk::~TesselonPhysicalDisk()
{
    // Copies and default-built drives log this line too, though only the constructor taking a
    // logger writes "cxtor()", so the two messages do not pair up in the log.
    _logger.info("dxtor()");
    // No thread may still hold or wait for the lock at this point; destroying a locked mutex is
    // undefined.
    pthread_mutex_destroy(&_mutex);
}

void TesselonPhysicalDisk::_initialize()
{
    _id = 0;
    _box = 0;
    // Starts at -1 while _box and _bay start at 0, so a drive whose enclosure was never set does
    // not share a location with one in enclosure box 0.
    _enclosureBoxNumber = -1;
    _bay = 0;
    _port.clear();
    _paths.clear();
    // This text is not blank, so isDriveSerialNumber accepts it as a serial number. For a drive to
    // be matched by location, its serial number has to be set to an empty or blank string.
    _serialNumber = "Undefined";
    _totalPowerOnHours = 0;
    _status = DISK_STATUS_UNKNOWN;
    _configuration = DISK_CONFIG_UNKNOWN;
    _hasMNPData = false;
    _interface = DISK_INTERFACE_UNKNOWN;
    _placement = DISK_PLACEMENT_UNKNOWN;
    _driveRotationalSpeed = 0;
    _negotiatedWidth = NEGOTIATED_WIDTH_UNKNOWN;
    _negotiatedSpeed = 0;
    _blockSize = 0;
    _totalBlocks = 0;
    _remainingBlocks = 0;
    _model = "Undefined";
    _firmWareRevision = "Undefined";
    _manufacturer = "Undefined";
    _isHotSwappable = true;
    _diskStatistics = TesselonDiskStats{};
    _isActiveSpare = false;
    // Reads as "Unknown(0xff)". Zero would not do as a default, since code 0x00 has the text
    // "None(0x00)" and would claim that the drive is known not to have failed.
    _lastFailureReason = LAST_FAILURE_UNKNOWN;
    _lastPhysicalPaths.clear();
    // Zero stands for no usable endurance figure: getLifeRemaining then gives -1 and
    // getSSDWearStatus gives SSD_WEAR_OK.
    _percentEnduranceUsed = 0;
    _cadrelAppFWRev = -1;
    _cadrelBootLoaderFWRev = -1;
    _supportsGasGauge = false;
    _encryptionStatus = PD_ENCRYPTION_UNKNOWN;
    _cadrelAuthStatus = CADREL_AUTH_NOT_SUPPORTED;
    _sanitizeEraseSupported = false;
    _cryptoScrambleEraseSupported = false;
    _blockEraseSupported = false;
    _overWriteEraseSupported = false;
}

// Never holds both locks: the source's last paths are taken under its lock
// first, then stored under this drive's.
void TesselonPhysicalDisk::_copyFrom(const TesselonPhysicalDisk &other)
{
    // Taken as one copy and swapped in: no temporary list of paths.
    std::vector<TesselonPhysicalPath> lastPaths = other.getLastAllPhysicalPaths();
    _id = other._id;
    // The logger is taken as it is, without adoptLogger, so the class name is not appended once
    // more with each copy.
    _logger = other._logger;
    _box = other._box;
    _enclosureBoxNumber = other._enclosureBoxNumber;
    _bay = other._bay;
    _port = other._port;
    _paths = other._paths;
    _serialNumber = other._serialNumber;
    _totalPowerOnHours = other._totalPowerOnHours;
    _status = other._status;
    _configuration = other._configuration;
    _hasMNPData = other._hasMNPData;
    _interface = other._interface;
    _placement = other._placement;
    _driveRotationalSpeed = other._driveRotationalSpeed;
    _negotiatedWidth = other._negotiatedWidth;
    _negotiatedSpeed = other._negotiatedSpeed;
    _blockSize = other._blockSize;
    _totalBlocks = other._totalBlocks;
    _remainingBlocks = other._remainingBlocks;
    _model = other._model;
    _firmWareRevision = other._firmWareRevision;
    _manufacturer = other._manufacturer;
    _isHotSwappable = other._isHotSwappable;
    _diskStatistics = other._diskStatistics;
    _isActiveSpare = other._isActiveSpare;
    _lastFailureReason = other._lastFailureReason;
    _percentEnduranceUsed = other._percentEnduranceUsed;
    _cadrelAppFWRev = other._cadrelAppFWRev;
    _cadrelBootLoaderFWRev = other._cadrelBootLoaderFWRev;
    _supportsGasGauge = other._supportsGasGauge;
    _encryptionStatus = other._encryptionStatus;
    _cadrelAuthStatus = other._cadrelAuthStatus;
    _sanitizeEraseSupported = other._sanitizeEraseSupported;
    _cryptoScrambleEraseSupported = other._cryptoScrambleEraseSupported;
    _blockEraseSupported = other._blockEraseSupported;
    _overWriteEraseSupported = other._overWriteEraseSupported;
    // Declared after lastPaths and therefore destroyed before it: the lock is released first, and
    // the old paths that the swap moved into lastPaths are freed outside it.
    NRX::AutoMutex lock(&_mutex);
    _lastPhysicalPaths.swap(lastPaths);
}

void TesselonPhysicalDisk::setId(int id)
{
    _id = id;
}

void TesselonPhysicalDisk::setBox(int box)
{
    _box = box;
}

void TesselonPhysicalDisk::setEnclosureBoxNumber(int enclosureBoxNumber)
{
    _enclosureBoxNumber = enclosureBoxNumber;
}

void TesselonPhysicalDisk::setBay(int bay)
{
    _bay = bay;
}

void TesselonPhysicalDisk::setPort(std::string port)
{
    _port = std::move(port);
}

void TesselonPhysicalDisk::setPaths(const std::vector<TesselonPhysicalPath> &paths)
{
    _paths = paths;
}

// Chosen when the caller gives up its list, which saves copying the paths. The caller's vector
// stays valid, but its content must not be relied on afterwards.
void TesselonPhysicalDisk::setPaths(std::vector<TesselonPhysicalPath> &&paths)
{
    _paths = std::move(paths);
}

void TesselonPhysicalDisk::setSerialNumber(std::string serialNumber)
{
    _serialNumber = std::move(serialNumber);
}

void TesselonPhysicalDisk::setTotalPowerOnHours(uint64_t hours)
{
    _totalPowerOnHours = hours;
}

void TesselonPhysicalDisk::setStatus(TesselonPhysicalDiskStatusEnum status)
{
    _status = status;
}

void TesselonPhysicalDisk::setLastFailureReason(TesselonPhysicalDiskLastFailureReasonEnum reason)
{
    _lastFailureReason = reason;
}

void TesselonPhysicalDisk::setConfiguration(TesselonPhysicalDiskConfigEnum configuration)
{
    _configuration = configuration;
}

void TesselonPhysicalDisk::setHasMNPData(bool hasMNPData)
{
    _hasMNPData = hasMNPData;
}

void TesselonPhysicalDisk::setIsHotSwappable(bool isHotSwappable)
{
    _isHotSwappable = isHotSwappable;
}

void TesselonPhysicalDisk::setInterface(TesselonPhysicalDiskInterfaceEnum interface)
{
    _interface = interface;
}

void TesselonPhysicalDisk::setPlacement(TesselonPhysicalDiskPlacementEnum placement)
{
    _placement = placement;
}

void TesselonPhysicalDisk::setDriveRotationalSpeed(uint32_t speed)
{
    _driveRotationalSpeed = speed;
}

void TesselonPhysicalDisk::setNegotiatedWidth(TesselonPhysicalDiskNegotiatedDataWidthEnum width)
{
    _negotiatedWidth = width;
}

void TesselonPhysicalDisk::setNegotiatedSpeed(uint64_t speed)
{
    _negotiatedSpeed = speed;
}

void TesselonPhysicalDisk::setBlockSize(uint32_t blockSize)
{
    _blockSize = blockSize;
}

void TesselonPhysicalDisk::setTotalBlocks(uint64_t totalBlocks)
{
    _totalBlocks = totalBlocks;
}

void TesselonPhysicalDisk::setRemainingBlocks(uint64_t remainingBlocks)
{
    _remainingBlocks = remainingBlocks;
}

void TesselonPhysicalDisk::setDiskStatistics(const TesselonDiskStats &statistics)
{
    _diskStatistics = statistics;
}

void TesselonPhysicalDisk::setModel(std::string model)
{
    _model = std::move(model);
}

void TesselonPhysicalDisk::setFirmWareRevision(std::string revision)
{
    _firmWareRevision = std::move(revision);
}

void TesselonPhysicalDisk::setManufacturer(std::string manufacturer)
{
    _manufacturer = std::move(manufacturer);
}

void TesselonPhysicalDisk::setIsActiveSpare(bool isActiveSpare)
{
    _isActiveSpare = isActiveSpare;
}

// Takes hundredths of a percent, so 9500 means 95 percent used, whereas getPercentEnduranceUsed
// answers in whole percent. Nothing is checked here; getLifeRemaining and getSSDWearStatus deal
// with zero and with values at or past the maximum.
void TesselonPhysicalDisk::setPercentEnduranceUsed(int rawHundredths)
{
    _percentEnduranceUsed = rawHundredths;
}

void TesselonPhysicalDisk::setCadrelAppFWRev(int revision)
{
    _cadrelAppFWRev = revision;
}

void TesselonPhysicalDisk::setCadrelBootLoaderFWRev(int revision)
{
    _cadrelBootLoaderFWRev = revision;
}

void TesselonPhysicalDisk::setSupportsGasGauge(bool supportsGasGauge)
{
    _supportsGasGauge = supportsGasGauge;
}

void TesselonPhysicalDisk::setCadrelAuthStatus(TesselonPhysicalDiskAuthStatusEnum status)
{
    _cadrelAuthStatus = status;
}

void TesselonPhysicalDisk::setEncryptionStatus(const EncryptionPDStatusEnum &status)
{
    _encryptionStatus = status;
}

void TesselonPhysicalDisk::getEncryptionStatus(EncryptionPDStatusEnum &out) const
{
    out = _encryptionStatus;
}

// This and the three erase setters below return 0 whatever they are given, so the result carries
// no information.
int TesselonPhysicalDisk::setSanitizeEraseSupported(bool supported)
{
    _sanitizeEraseSupported = supported;
    return 0;
}

int TesselonPhysicalDisk::setCryptoScrambleEraseSupported(bool supported)
{
    _cryptoScrambleEraseSupported = supported;
    return 0;
}

int TesselonPhysicalDisk::setBlockEraseSupported(bool supported)
{
    _blockEraseSupported = supported;
    return 0;
}

int TesselonPhysicalDisk::setOverWriteEraseSupported(bool supported)
{
    _overWriteEraseSupported = supported;
    return 0;
}

int TesselonPhysicalDisk::getPercentEnduranceUsed() const
{
    return (_percentEnduranceUsed & ENDURANCE_PERCENT_MASK) / 100;
}

// Life left = hours so far times the share of the endurance still unused
// over the share used. Neither an unknown (zero or negative) nor a fully
// used endurance may reach the unsigned arithmetic, where both would wrap.
int TesselonPhysicalDisk::getLifeRemaining() const
{
    // -1 means unknown and has to stay distinct from 0, which means that no life is left.
    if (_percentEnduranceUsed <= 0)
        return -1;
    if (_percentEnduranceUsed >= ENDURANCE_ALL_USED)
        return 0;
    const uint64_t hours = _totalPowerOnHours;
    // Above this bound hours * 10000 would wrap around in 64 bits. So large a count is reported as
    // the longest life an int can hold.
    if (hours > UINT64_MAX / ENDURANCE_ALL_USED)
        return INT_MAX;
    const uint64_t used = static_cast<uint64_t>(_percentEnduranceUsed);
    // With 2400 hours at 2500 (25 percent used), 2400 * 10000 / 2500 = 9600 hours in total, less
    // the 2400 gone leaves 7200, which is 300 days. As used is below 10000 here, the total is
    // never less than hours and the subtraction cannot go below zero. Parts of a day are dropped.
    const uint64_t days = (hours * ENDURANCE_ALL_USED / used - hours) / 24;
    // A low used value can give more days than an int holds, so the result is capped before the
    // cast.
    return days > INT_MAX ? INT_MAX : static_cast<int>(days);
}

// The checks run from the worst class to the mildest and the first hit decides. A drive past the 2
// percent mark is thus reported as such even when its forecast is also under 56 days.
TesselonPhysicalDiskSSDWearStatusEnum TesselonPhysicalDisk::getSSDWearStatus() const
{
    const int32_t raw = _percentEnduranceUsed;
    // An endurance of zero gives no basis for a forecast and counts as healthy.
    if (raw == 0)
        return SSD_WEAR_OK;
    if (raw > ENDURANCE_ALL_USED - 1 || (raw & ENDURANCE_WEAR_OUT_FLAG) != 0)
        return SSD_WEAR_OUT;
    // The limits are in hundredths of a percent used: from 9800 on at most 2 percent is left, and
    // from 9500 to 9799 at most 5 percent.
    if (raw > 9799)
        return SSD_WEAR_2_PERCENT_THRESHOLD;
    if (raw > 9499)
        return SSD_WEAR_5_PERCENT_THRESHOLD;
    const int days = getLifeRemaining();
    // The test against 0 keeps the -1 for an unknown endurance from passing as a very short life.
    // For example, 4800 hours at 8000 give a total of 6000, so 1200 hours or 50 days remain and
    // the warning is raised.
    if (days >= 0 && days <= SSD_WARNING_DAYS)
        return SSD_WEAR_56_DAY_THRESHOLD;
    return SSD_WEAR_OK;
}

// The text is fixed and does not depend on _cadrelAuthStatus.
std::string TesselonPhysicalDisk::getCadrelOtherAuthStatus() const
{
    return "Internal Command Failure";
}

std::vector<TesselonPhysicalPath> TesselonPhysicalDisk::getLastAllPhysicalPaths() const
{
    // The copy is complete before the lock is released, so the caller can work on it without
    // locking. The mutex is of the default kind and must not be locked twice by one thread: code
    // that already holds it cannot call this.
    NRX::AutoMutex lock(&_mutex);
    return _lastPhysicalPaths;
}

void TesselonPhysicalDisk::setLastAllPhysicalPaths(const std::vector<TesselonPhysicalPath> &paths)
{
    NRX::AutoMutex lock(&_mutex);
    _lastPhysicalPaths = paths;
}

void TesselonPhysicalDisk::setLastAllPhysicalPaths(std::vector<TesselonPhysicalPath> &&paths)
{
    NRX::AutoMutex lock(&_mutex);
    _lastPhysicalPaths = std::move(paths);
}

// Walks the last-seen drives and stops at the first that is the same drive by the identity rule.
// `index` is written only on a match, so the caller must look for PD_NOT_FOUND before using it; an
// empty `last` gives that result too.
unsigned int TesselonPhysicalDisk::compare(const std::vector<TesselonPhysicalDisk> &last,
                                           unsigned int &index) const
{
    // Bits are set only once a candidate has passed every identity check, so nothing from a
    // rejected candidate leaks into the result. Zero means found and unchanged.
    unsigned int bits = 0;
    for (size_t i = 0; i < last.size(); ++i) {
        const TesselonPhysicalDisk &other = last[i];
        // A drive without a serial number is known only by where it sits. A
        // serial number that went blank, or came in place of none, tells
        // another drive: the one that was there was taken out.
        const bool serial = isDriveSerialNumber(_serialNumber);
        if (serial != isDriveSerialNumber(other._serialNumber))
            continue;
        if (!serial) {
            if (!sameLocation(*this, other))
                continue;
        } else {
            if (_serialNumber != other._serialNumber)
                continue;
            // Only a drive matched by serial number can be seen to have moved. One matched by
            // location has the same enclosure box and bay by definition.
            if (_box != other._box)
                setBits(bits, PD_CHANGED_BOX);
            if (_bay != other._bay)
                setBits(bits, PD_CHANGED_BAY);
        }
        // Both bits go up together, so a caller cannot tell a changed path count from a changed
        // port by the mask.
        if (portsChanged(_paths, other._paths))
            setBits(bits, PD_CHANGED_PATHS | PD_CHANGED_PORTS);
        if (_status != other._status)
            setBits(bits, PD_CHANGED_STATUS);
        if (_configuration != other._configuration)
            setBits(bits, PD_CHANGED_CONFIGURATION);
        if (_hasMNPData != other._hasMNPData)
            setBits(bits, PD_CHANGED_MNP_DATA);
        if (_isActiveSpare != other._isActiveSpare)
            setBits(bits, PD_CHANGED_ACTIVE_SPARE);
        // Compares the wear classes and not the raw values, so ordinary wear does not report a
        // change at each refresh: going from 9500 to 9510 stays in the 5 percent class, while
        // reaching 9800 moves to the 2 percent class and sets the bit.
        if (getSSDWearStatus() != other.getSSDWearStatus())
            setBits(bits, PD_CHANGED_SSD_WEAR);
        index = static_cast<unsigned int>(i);
        return bits;
    }
    return PD_NOT_FOUND;
}

// The two error statuses share one text, so a failure on all paths cannot be told from a plain
// error by the string. Statuses without a case read "Unknown".
const char *TesselonPhysicalDisk::diskStatusToStr(const TesselonPhysicalDiskStatusEnum &status)
{
    switch (status) {
    case DISK_STATUS_OK: return "OK";
    case DISK_STATUS_PREDICTIVE_FAILURE: return "Predictive Failure";
    case DISK_STATUS_ERROR:
    case DISK_STATUS_ERROR_ALL_PATHS: return "Error";
    case DISK_STATUS_QUEUED_FOR_ERASE: return "Queued For Secure Erase";
    case DISK_STATUS_ERASE_IN_PROGRESS: return "Erase In Progress";
    case DISK_STATUS_ERASE_COMPLETED: return "Erase Completed";
    case DISK_STATUS_PATH_IN_ERROR: return "Path In Error";
    case DISK_STATUS_REBUILDING: return "Rebuilding";
    case DISK_STATUS_SSD_WEAR_OUT: return "SSD Wear Out";
    case DISK_STATUS_NOT_AUTHENTICATED: return "Not Authenticated";
    default: return "Unknown";
    }
}

const char *
TesselonPhysicalDisk::SSDWearStatusToStr(const TesselonPhysicalDiskSSDWearStatusEnum &status)
{
    // A value outside the table reads the same as the table's own first entry, unlike the
    // converters below, which answer with an "illegal" text.
    return tableText(ssdWearTexts, status, "Unknown");
}

const char *
TesselonPhysicalDisk::diskConfigToStr(const TesselonPhysicalDiskConfigEnum &configuration)
{
    return tableText(diskConfigTexts, configuration, "illegal config  value");
}

const char *
TesselonPhysicalDisk::diskInterfaceToStr(const TesselonPhysicalDiskInterfaceEnum &interface)
{
    return tableText(diskInterfaceTexts, interface, "illegal interface value");
}

const char *
TesselonPhysicalDisk::diskPlacementToStr(const TesselonPhysicalDiskPlacementEnum &placement)
{
    return tableText(diskPlacementTexts, placement, "illegal placement value");
}

const char *TesselonPhysicalDisk::EncryptionStatusToStr(const EncryptionPDStatusEnum &status)
{
    return tableText(pdEncryptionTexts, status, "illegal encryption state value");
}

const char *TesselonPhysicalDisk::diskLastFailureReasonToStr(
    const TesselonPhysicalDiskLastFailureReasonEnum &reason)
{
    // These codes lie far above the table's last index of 0x42, so they are handled here instead
    // of padding the table up to 0xff.
    switch (reason) {
    case LAST_FAILURE_OFFLINE_ERASE: return "OfflineErase(0x80)";
    case LAST_FAILURE_OFFLINE_TOO_SMALL: return "OfflineTooSmall(0x81)";
    case LAST_FAILURE_OFFLINE_DRIVE_TYPE_MIX: return "OfflineDriveTypeMix(0x82)";
    case LAST_FAILURE_OFFLINE_ERASE_COMPLETE: return "OfflineEraseComplete(0x83)";
    case LAST_FAILURE_UNKNOWN: return "Unknown(0xff)";
    default: break;
    }
    // The null fallback marks a code outside the table and leads on to the built text.
    const char *known = tableText(lastFailureReasonTexts, reason, nullptr);
    if (known)
        return known;
    // Each thread builds into its own buffer, so one thread's text is never
    // overwritten by another's.
    thread_local char built[sizeof "Unrecognized(0xffffffff)"];
    // A code such as 0x50 gives "Unrecognized(0x50)". The buffer is sized for eight hex digits,
    // the most a 32-bit value needs. The returned text lasts until the same thread converts
    // another unlisted code, so a caller that needs it longer must copy it.
    std::snprintf(built, sizeof built, "Unrecognized(0x%x)", static_cast<unsigned int>(reason));
    return built;
}

// Empty and all-whitespace strings count as no serial number, while " A1 " counts as one. The
// lambda takes an unsigned char because isspace is undefined for negative char values.
bool isDriveSerialNumber(const std::string &serialNumber)
{
    return std::any_of(serialNumber.begin(), serialNumber.end(),
                       [](unsigned char c) { return !std::isspace(c); });
}

namespace {

// These two overloads let findDisk read a vector of drives and a vector of pointers to drives with
// the same code. The pointers must not be null.
const TesselonPhysicalDisk &held(const TesselonPhysicalDisk &disk) { return disk; }
const TesselonPhysicalDisk &held(const TesselonPhysicalDisk *disk) { return *disk; }

// Returns the position of the first match, or -1, following the same identity rule as compare so
// that the two agree on which drive is which.
template <class Disks>
int findDisk(const std::string &serialNumber, int enclosureBoxNumber, int bay, const Disks &disks)
{
    const bool bySerial = isDriveSerialNumber(serialNumber);
    for (size_t i = 0; i < disks.size(); ++i) {
        const TesselonPhysicalDisk &disk = held(disks[i]);
        // Serial numbers are compared exactly, padding included. Without one, the candidate must
        // lack one as well: a drive with a serial number in the same bay is a different drive.
        const bool match = bySerial ? disk.getSerialNumber() == serialNumber
                                    : !isDriveSerialNumber(disk.getSerialNumber()) &&
                                          disk.getEnclosureBoxNumber() == enclosureBoxNumber &&
                                          disk.getBay() == bay;
        if (match)
            return static_cast<int>(i);
    }
    return -1;
}

}  // namespace

int findPhysicalDiskInVector(std::string serialNumber, int enclosureBoxNumber, int bay,
                             const std::vector<TesselonPhysicalDisk> &disks)
{
    return findDisk(serialNumber, enclosureBoxNumber, bay, disks);
}

// The result is a position in the vector of pointers, not in the vector that holds the drives.
int findPhysicalDiskInPlace(std::string serialNumber, int enclosureBoxNumber, int bay,
                            const std::vector<const TesselonPhysicalDisk *> &disks)
{
    return findDisk(serialNumber, enclosureBoxNumber, bay, disks);
}

bool physicalZKdiskInVector(const TesselonPhysicalDisk &disk,
                            const std::vector<TesselonPhysicalDisk> &disks)
{
    return findPhysicalDiskInVector(disk.getSerialNumber(), disk.getEnclosureBoxNumber(),
                                    disk.getBay(), disks) != -1;
}

// A drive whose serial number went blank between refreshes fails the match in both directions, so
// it appears here as new and in findRemovedZKPhysicalDisks as removed, even though its bay is the
// same.
void findNewZKPhysicalDisks(const std::vector<TesselonPhysicalDisk> &last,
                            const std::vector<TesselonPhysicalDisk> &current,
                            std::vector<TesselonPhysicalDisk> &out)
{
    std::vector<TesselonPhysicalDisk> found;
    for (const TesselonPhysicalDisk &disk : current) {
        if (!physicalZKdiskInVector(disk, last))
            found.push_back(disk);
    }
    // Whatever `out` held is replaced, not added to. Collecting in a separate vector first means
    // `out` may even be one of the input vectors, since it changes only after both have been read.
    out.swap(found);
}

// The mirror of findNewZKPhysicalDisks: it walks the last-seen drives, so the copies carry the
// last-seen data of drives that are gone, in their earlier order.
void findRemovedZKPhysicalDisks(const std::vector<TesselonPhysicalDisk> &last,
                                const std::vector<TesselonPhysicalDisk> &current,
                                std::vector<TesselonPhysicalDisk> &out)
{
    std::vector<TesselonPhysicalDisk> found;
    for (const TesselonPhysicalDisk &disk : last) {
        if (!physicalZKdiskInVector(disk, current))
            found.push_back(disk);
    }
    out.swap(found);
}
