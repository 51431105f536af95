/*
 * Holds the decoded state of one enclosure and compares a current list of enclosures with a
 * last-seen one. The setters store plain fields without locking; the mutex covers the last-seen
 * paths and nothing else, so callers must keep writers of the other fields apart from readers. Two
 * different matchings are in use: compare() pairs enclosures by enclosure box number and reports
 * what changed as bits, while findNewZKEnclosures() and findRemovedZKEnclosures() decide presence
 * through _ZKEnclosureInVector(), which prefers the serial number.
 */
#include "TesselonEnclosure.h"

#include "AutoMutex.h"
#include "TesselonMRAInternal.h"
#include "TesselonSetBits.h"

#include <utility>

namespace {

// The states' texts, each table starting at its type's first value.
const char *const fanTexts[] = {"Not Detected", "OK", "Degraded", "Failed"};
const char *const powerSupplyTexts[] = {"Not Detected", "Non Redundant", "Redundant",
                                        "Redundant Degraded"};
const char *const tempSensorTexts[] = {"Not Detected", "OK", "Warning", "Critical"};
const char *const duplexTexts[] = {"None", "Duplex Top", "Duplex Bottom"};
const char *const backplaneTexts[] = {"Other", "Ultra2", "Ultra3", "Ultra320", "SAS1", "SAS2"};

// Compares position by position, so the same paths in another order count as different. The size
// test comes first because the loop indexes both lists with the length of `a`.
bool samePaths(const std::vector<TesselonPhysicalPath> &a,
               const std::vector<TesselonPhysicalPath> &b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (a[i] != b[i])
            return false;
    }
    return true;
}

}  // namespace

TesselonEnclosure::TesselonEnclosure()
{
    pthread_mutex_init(&_mutex, nullptr);
    _initialize();
}

// Delegating first means the mutex and all fields are ready before the logger is adopted. Should
// adoptLogger throw, the destructor still runs, because the delegated constructor has completed.
TesselonEnclosure::TesselonEnclosure(Logger &logger) : TesselonEnclosure()
{
    adoptLogger(_logger, logger, "TesselonEnclosure");
}

TesselonEnclosure::TesselonEnclosure(const TesselonEnclosure &other)
{
    // The mutex must exist before _copyFrom, which locks it to store the last-seen paths.
    pthread_mutex_init(&_mutex, nullptr);
    _copyFrom(other);
}

TesselonEnclosure &TesselonEnclosure::operator=(const TesselonEnclosure &other)
{
    if (this != &other)
        _copyFrom(other);
    return *this;
}

TesselonEnclosure::~TesselonEnclosure()
{
    _logger.info("dxtor()");
    pthread_mutex_destroy(&_mutex);
}

// Resets every field but the mutex and the logger. It writes _lastPhysicalPaths without the lock,
// which suits its one use in a constructor, before another thread can reach the object. With these
// starting states getOverallStatus() gives OK, since "not detected" does not count as a problem.
void TesselonEnclosure::_initialize()
{
    _ZKPorts.clear();
    _boxNumber = 0;
    _paths.clear();
    _enclosureBoxNumber = 0;
    _FWVersion.clear();
    _manufacturer.clear();
    _model.clear();
    _serialNumber.clear();
    _fanStatus = FAN_NOT_DETECTED;
    _powerSupplyStatus = POWER_SUPPLY_NOT_DETECTED;
    _tempSensorStatus = TEMP_SENSOR_NOT_DETECTED;
    _driveBays = 0;
    _duplexLocation = DUPLEX_NONE;
    _backplaneSpeed = BACKPLANE_OTHER;
    _lastPhysicalPaths.clear();
}

// Never holds both locks: the source's last paths are taken under its lock
// first, then stored under this enclosure's.
void TesselonEnclosure::_copyFrom(const TesselonEnclosure &other)
{
    // Taken as one copy and swapped in: no temporary list of paths.
    std::vector<TesselonPhysicalPath> lastPaths = other.getLastAllPhysicalPaths();
    // From here to the lock the source's fields are read without protection, so no other thread
    // may change `other` during a copy. A field added to the class needs a line here too, or
    // copies will lack it.
    _logger = other._logger;
    _ZKPorts = other._ZKPorts;
    _boxNumber = other._boxNumber;
    _paths = other._paths;
    _enclosureBoxNumber = other._enclosureBoxNumber;
    _FWVersion = other._FWVersion;
    _manufacturer = other._manufacturer;
    _model = other._model;
    _serialNumber = other._serialNumber;
    _fanStatus = other._fanStatus;
    _powerSupplyStatus = other._powerSupplyStatus;
    _tempSensorStatus = other._tempSensorStatus;
    _driveBays = other._driveBays;
    _duplexLocation = other._duplexLocation;
    _backplaneSpeed = other._backplaneSpeed;
    // Declared after lastPaths and therefore destroyed before it: the old paths, swapped into
    // lastPaths, are freed once the mutex is released.
    NRX::AutoMutex lock(&_mutex);
    _lastPhysicalPaths.swap(lastPaths);
}

void TesselonEnclosure::setEnclosureBoxNumber(unsigned int number)
{
    _enclosureBoxNumber = number;
}

void TesselonEnclosure::setBoxNumber(unsigned int number)
{
    _boxNumber = number;
}

void TesselonEnclosure::setZKPorts(const std::vector<std::string> &ports)
{
    _ZKPorts = ports;
}

void TesselonEnclosure::setPaths(const std::vector<TesselonPhysicalPath> &paths)
{
    _paths = paths;
}

void TesselonEnclosure::setPaths(std::vector<TesselonPhysicalPath> &&paths)
{
    _paths = std::move(paths);
}

void TesselonEnclosure::setFWVersion(const std::string &version)
{
    _FWVersion = version;
}

void TesselonEnclosure::setManufacturer(const std::string &manufacturer)
{
    _manufacturer = manufacturer;
}

void TesselonEnclosure::setModel(const std::string &model)
{
    _model = model;
}

void TesselonEnclosure::setSerialNumber(const std::string &serialNumber)
{
    _serialNumber = serialNumber;
}

void TesselonEnclosure::setFanStatus(EnclosureFanStatusTypeEnum status)
{
    _fanStatus = status;
}

void TesselonEnclosure::setPowerSupplyStatus(EnclosurePowerSupplyStatusTypeEnum status)
{
    _powerSupplyStatus = status;
}

void TesselonEnclosure::setTempSensorStatus(EnclosureTempSensorStatusTypeEnum status)
{
    _tempSensorStatus = status;
}

void TesselonEnclosure::setDriveBays(unsigned int bays)
{
    _driveBays = bays;
}

void TesselonEnclosure::setDuplexLocation(CageDuplexLocationTypeEnum location)
{
    _duplexLocation = location;
}

void TesselonEnclosure::setBackplaneSpeed(CageBackPlaneSpeedTypeEnum speed)
{
    _backplaneSpeed = speed;
}

// The worst state wins, so the error test must come first: a failed fan with a degraded power
// supply gives Error, not Degraded. The power supply alone can reach no more than Degraded, and a
// non-redundant one still counts as OK.
EnclosureStatusTypeEnum TesselonEnclosure::getOverallStatus() const
{
    if (_fanStatus == FAN_FAILED || _tempSensorStatus == TEMP_SENSOR_CRITICAL)
        return ENCLOSURE_STATUS_ERROR;
    if (_fanStatus == FAN_DEGRADED || _powerSupplyStatus == POWER_SUPPLY_REDUNDANT_DEGRADED ||
        _tempSensorStatus == TEMP_SENSOR_WARNING)
        return ENCLOSURE_STATUS_DEGRADED;
    return ENCLOSURE_STATUS_OK;
}

std::vector<TesselonPhysicalPath> TesselonEnclosure::getLastAllPhysicalPaths() const
{
    NRX::AutoMutex lock(&_mutex);
    // The returned copy is made before the lock is released, so the caller gets a consistent list
    // that later setters do not touch.
    return _lastPhysicalPaths;
}

void TesselonEnclosure::setLastAllPhysicalPaths(const std::vector<TesselonPhysicalPath> &paths)
{
    NRX::AutoMutex lock(&_mutex);
    _lastPhysicalPaths = paths;
}

void TesselonEnclosure::setLastAllPhysicalPaths(std::vector<TesselonPhysicalPath> &&paths)
{
    NRX::AutoMutex lock(&_mutex);
    _lastPhysicalPaths = std::move(paths);
}

// A result of 0 means a match was found and nothing compared here differs; ENCL_NOT_FOUND comes
// back alone, before any field is compared.
unsigned int TesselonEnclosure::compare(const std::vector<TesselonEnclosure> &last,
                                        unsigned int &index) const
{
    // When `last` holds several enclosures with this box number, the first one is the one
    // compared.
    const int found = findEnclosureInVector(_enclosureBoxNumber, last);
    if (found < 0)
        return ENCL_NOT_FOUND;
    const TesselonEnclosure &other = last[static_cast<size_t>(found)];
    unsigned int bits = 0;
    // The overall status is derived from the three states below, so its bit comes with at least
    // one of theirs: a fan going from OK to Failed with the rest fine gives 0x2 + 0x4 = 0x6. The
    // reverse does not hold: while the temperature stays critical, the same fan change gives 0x4
    // alone.
    if (getOverallStatus() != other.getOverallStatus())
        setBits(bits, ENCL_CHANGED_OVERALL_STATUS);
    if (_fanStatus != other._fanStatus)
        setBits(bits, ENCL_CHANGED_FAN);
    if (_powerSupplyStatus != other._powerSupplyStatus)
        setBits(bits, ENCL_CHANGED_POWER_SUPPLY);
    if (_tempSensorStatus != other._tempSensorStatus)
        setBits(bits, ENCL_CHANGED_TEMPERATURE);
    if (_boxNumber != other._boxNumber)
        setBits(bits, ENCL_CHANGED_BOX_NUMBER);
    if (_enclosureBoxNumber != other._enclosureBoxNumber)
        setBits(bits, ENCL_CHANGED_ENCLOSURE_BOX_NUMBER);
    // A mere reordering of the paths sets both bits, 0x140 together.
    if (!samePaths(_paths, other._paths))
        setBits(bits, ENCL_CHANGED_PATHS | ENCL_CHANGED_PATH_LIST);
    index = static_cast<unsigned int>(found);
    return bits;
}

bool TesselonEnclosure::_ZKEnclosureInVector(const std::vector<TesselonEnclosure> &enclosures) const
{
    for (const TesselonEnclosure &other : enclosures) {
        // With a serial number, box number and ports play no part: an enclosure moved to another
        // box is still present, and entries without a serial number cannot match it.
        if (!_serialNumber.empty()) {
            if (other._serialNumber == _serialNumber)
                return true;
            continue;
        }
        // Without a serial number only the first enclosure of the same
        // enclosure box number is looked at.
        if (other._enclosureBoxNumber == _enclosureBoxNumber)
            return other._ZKPorts == _ZKPorts;
    }
    return false;
}

const char *TesselonEnclosure::OverallStatusToStr(const EnclosureStatusTypeEnum &status)
{
    // The values 0, 2, 3 and 6 leave gaps, so a switch is used here instead of a text table.
    switch (status) {
    case ENCLOSURE_STATUS_OK: return "OK";
    case ENCLOSURE_STATUS_DEGRADED: return "Degraded";
    case ENCLOSURE_STATUS_ERROR: return "Error";
    default: return "Unknown";
    }
}

const char *TesselonEnclosure::FanStatusToStr(const EnclosureFanStatusTypeEnum &status)
{
    // Subtracting the type's first value gives the table index: FAN_DEGRADED is 0x8002 - 0x8000 =
    // 2, "Degraded". The subtraction is done in 64 bits, so no 32-bit status can overflow it. The
    // table order must follow the enum.
    return tableText(fanTexts, int64_t{status} - FAN_NOT_DETECTED, "Unknown");
}

const char *
TesselonEnclosure::PowerSupplyStatusToStr(const EnclosurePowerSupplyStatusTypeEnum &status)
{
    // The numbering goes on from the fan states, hence another base: 0x8007 - 0x8004 = 3,
    // "Redundant Degraded".
    return tableText(powerSupplyTexts, int64_t{status} - POWER_SUPPLY_NOT_DETECTED, "Unknown");
}

const char *
TesselonEnclosure::TempSensorStatusToStr(const EnclosureTempSensorStatusTypeEnum &status)
{
    return tableText(tempSensorTexts, int64_t{status} - TEMP_SENSOR_NOT_DETECTED, "Unknown");
}

const char *TesselonEnclosure::DuplexLocationToStr(const CageDuplexLocationTypeEnum &location)
{
    // These values start at 0, so the value is itself the index: DUPLEX_TOP is 1, "Duplex Top".
    return tableText(duplexTexts, location, "Unknown");
}

const char *TesselonEnclosure::BackplaneSpeedToStr(const CageBackPlaneSpeedTypeEnum &speed)
{
    return tableText(backplaneTexts, speed, "Unknown");
}

int findEnclosureInVector(unsigned int enclosureBoxNumber,
                          const std::vector<TesselonEnclosure> &enclosures)
{
    for (size_t i = 0; i < enclosures.size(); ++i) {
        if (enclosures[i].getEnclosureBoxNumber() == enclosureBoxNumber)
            return static_cast<int>(i);
    }
    return -1;
}

// Each current enclosure is looked up in `last` on its own, so an empty `last` makes all of them
// new, and duplicates in `current` are each reported.
std::vector<TesselonEnclosure> findNewZKEnclosures(const std::vector<TesselonEnclosure> &last,
                                                   const std::vector<TesselonEnclosure> &current)
{
    std::vector<TesselonEnclosure> found;
    for (const TesselonEnclosure &enclosure : current) {
        if (!enclosure._ZKEnclosureInVector(last))
            found.push_back(enclosure);
    }
    return found;
}

// The same lookup with the lists swapped. An enclosure without a serial number whose ports changed
// can be in both results: if box 2 is alone under its number in each list and its ports differ,
// the old one is reported as removed and the current one as new.
std::vector<TesselonEnclosure>
findRemovedZKEnclosures(const std::vector<TesselonEnclosure> &last,
                        const std::vector<TesselonEnclosure> &current)
{
    std::vector<TesselonEnclosure> found;
    for (const TesselonEnclosure &enclosure : last) {
        if (!enclosure._ZKEnclosureInVector(current))
            found.push_back(enclosure);
    }
    return found;
}
