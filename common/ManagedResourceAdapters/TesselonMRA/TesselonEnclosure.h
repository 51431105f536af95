// One drive enclosure (drive cage or storage box) behind a controller, as
// the refresh decoded it, with the matching and change comparison between
// a current and a last-seen vector of enclosures. A plain value except for
// its last-seen paths, kept under the enclosure's own lock.
#pragma once

#include "Logger.h"
#include "TesselonPhysicalPath.h"

#include <pthread.h>

#include <cstdint>
#include <string>
#include <vector>

enum EnclosureStatusTypeEnum : int32_t {
    ENCLOSURE_STATUS_UNKNOWN = 0,
    ENCLOSURE_STATUS_OK = 2,
    ENCLOSURE_STATUS_DEGRADED = 3,
    ENCLOSURE_STATUS_ERROR = 6,
};

// Fan, power-supply and temperature states share one numbering.
enum EnclosureFanStatusTypeEnum : int32_t {
    FAN_NOT_DETECTED = 0x8000,
    FAN_OK = 0x8001,
    FAN_DEGRADED = 0x8002,
    FAN_FAILED = 0x8003,
};

enum EnclosurePowerSupplyStatusTypeEnum : int32_t {
    POWER_SUPPLY_NOT_DETECTED = 0x8004,
    POWER_SUPPLY_NON_REDUNDANT = 0x8005,
    POWER_SUPPLY_REDUNDANT = 0x8006,
    POWER_SUPPLY_REDUNDANT_DEGRADED = 0x8007,
};

enum EnclosureTempSensorStatusTypeEnum : int32_t {
    TEMP_SENSOR_NOT_DETECTED = 0x8008,
    TEMP_SENSOR_OK = 0x8009,
    TEMP_SENSOR_WARNING = 0x800A,
    TEMP_SENSOR_CRITICAL = 0x800B,
};

enum CageDuplexLocationTypeEnum : int32_t {
    DUPLEX_NONE = 0,
    DUPLEX_TOP = 1,
    DUPLEX_BOTTOM = 2,
};

enum CageBackPlaneSpeedTypeEnum : int32_t {
    BACKPLANE_OTHER = 0,
    BACKPLANE_ULTRA2 = 1,
    BACKPLANE_ULTRA3 = 2,
    BACKPLANE_ULTRA320 = 3,
    BACKPLANE_SAS1 = 4,
    BACKPLANE_SAS2 = 5,
};

// Bits of TesselonEnclosure::compare; the path bits come together.
inline constexpr unsigned int ENCL_NOT_FOUND = 0x1;
inline constexpr unsigned int ENCL_CHANGED_OVERALL_STATUS = 0x2;
inline constexpr unsigned int ENCL_CHANGED_FAN = 0x4;
inline constexpr unsigned int ENCL_CHANGED_POWER_SUPPLY = 0x8;
inline constexpr unsigned int ENCL_CHANGED_TEMPERATURE = 0x10;
inline constexpr unsigned int ENCL_CHANGED_BOX_NUMBER = 0x20;
inline constexpr unsigned int ENCL_CHANGED_PATHS = 0x40;
inline constexpr unsigned int ENCL_CHANGED_ENCLOSURE_BOX_NUMBER = 0x80;
inline constexpr unsigned int ENCL_CHANGED_PATH_LIST = 0x100;

class TesselonEnclosure {
public:
    TesselonEnclosure();
    explicit TesselonEnclosure(Logger &logger);
    // Every field but the lock: a copy has a lock of its own.
    TesselonEnclosure(const TesselonEnclosure &other);
    TesselonEnclosure &operator=(const TesselonEnclosure &other);
    virtual ~TesselonEnclosure();

    unsigned int getEnclosureBoxNumber() const { return _enclosureBoxNumber; }
    void setEnclosureBoxNumber(unsigned int number);
    unsigned int getBoxNumber() const { return _boxNumber; }
    void setBoxNumber(unsigned int number);
    std::vector<std::string> getZKPorts() const { return _ZKPorts; }
    void setZKPorts(const std::vector<std::string> &ports);
    const std::vector<TesselonPhysicalPath> &getPaths() const { return _paths; }
    void setPaths(const std::vector<TesselonPhysicalPath> &paths);
    // Takes the list itself: no path copied, none more destroyed.
    void setPaths(std::vector<TesselonPhysicalPath> &&paths);
    std::string getFWVersion() const { return _FWVersion; }
    void setFWVersion(const std::string &version);
    std::string getManufacturer() const { return _manufacturer; }
    void setManufacturer(const std::string &manufacturer);
    std::string getModel() const { return _model; }
    void setModel(const std::string &model);
    // Empty when the enclosure reports none.
    std::string getSerialNumber() const { return _serialNumber; }
    void setSerialNumber(const std::string &serialNumber);
    EnclosureFanStatusTypeEnum getFanStatus() const { return _fanStatus; }
    void setFanStatus(EnclosureFanStatusTypeEnum status);
    EnclosurePowerSupplyStatusTypeEnum getPowerSupplyStatus() const { return _powerSupplyStatus; }
    void setPowerSupplyStatus(EnclosurePowerSupplyStatusTypeEnum status);
    EnclosureTempSensorStatusTypeEnum getTempSensorStatus() const { return _tempSensorStatus; }
    void setTempSensorStatus(EnclosureTempSensorStatusTypeEnum status);
    unsigned int getDriveBays() const { return _driveBays; }
    void setDriveBays(unsigned int bays);
    CageDuplexLocationTypeEnum getDuplexLocation() const { return _duplexLocation; }
    void setDuplexLocation(CageDuplexLocationTypeEnum location);
    CageBackPlaneSpeedTypeEnum getBackplaneSpeed() const { return _backplaneSpeed; }
    void setBackplaneSpeed(CageBackPlaneSpeedTypeEnum speed);

    // Error, Degraded or OK from the fan, power-supply and temperature
    // states; never Unknown.
    EnclosureStatusTypeEnum getOverallStatus() const;

    // The last-seen paths, under the enclosure's lock.
    std::vector<TesselonPhysicalPath> getLastAllPhysicalPaths() const;
    void setLastAllPhysicalPaths(const std::vector<TesselonPhysicalPath> &paths);
    void setLastAllPhysicalPaths(std::vector<TesselonPhysicalPath> &&paths);

    // Change mask of this (current) enclosure against the last-seen ones,
    // matched by enclosure box number; `index` receives the position of the
    // match and is left alone when none matches (ENCL_NOT_FOUND).
    unsigned int compare(const std::vector<TesselonEnclosure> &last, unsigned int &index) const;
    // Presence by serial number; an enclosure without one is present when
    // the first enclosure of its enclosure box number has the same ports.
    bool _ZKEnclosureInVector(const std::vector<TesselonEnclosure> &enclosures) const;

    static const char *OverallStatusToStr(const EnclosureStatusTypeEnum &status);
    static const char *FanStatusToStr(const EnclosureFanStatusTypeEnum &status);
    static const char *PowerSupplyStatusToStr(const EnclosurePowerSupplyStatusTypeEnum &status);
    static const char *TempSensorStatusToStr(const EnclosureTempSensorStatusTypeEnum &status);
    static const char *DuplexLocationToStr(const CageDuplexLocationTypeEnum &location);
    static const char *BackplaneSpeedToStr(const CageBackPlaneSpeedTypeEnum &speed);

private:
    void _initialize();
    void _copyFrom(const TesselonEnclosure &other);

    mutable pthread_mutex_t _mutex;  // guards _lastPhysicalPaths
    Logger _logger;
    std::vector<std::string> _ZKPorts;
    uint32_t _boxNumber;
    std::vector<TesselonPhysicalPath> _paths;
    uint32_t _enclosureBoxNumber;
    std::string _FWVersion;
    std::string _manufacturer;
    std::string _model;
    std::string _serialNumber;
    EnclosureFanStatusTypeEnum _fanStatus;
    EnclosurePowerSupplyStatusTypeEnum _powerSupplyStatus;
    EnclosureTempSensorStatusTypeEnum _tempSensorStatus;
    uint32_t _driveBays;
    CageDuplexLocationTypeEnum _duplexLocation;
    CageBackPlaneSpeedTypeEnum _backplaneSpeed;
    std::vector<TesselonPhysicalPath> _lastPhysicalPaths;
};

// Copies of the current enclosures that `last` lacks, in order.
std::vector<TesselonEnclosure> findNewZKEnclosures(const std::vector<TesselonEnclosure> &last,
                                                   const std::vector<TesselonEnclosure> &current);
// The last enclosures that `current` lacks, in order.
std::vector<TesselonEnclosure>
findRemovedZKEnclosures(const std::vector<TesselonEnclosure> &last,
                        const std::vector<TesselonEnclosure> &current);
// Index of the first enclosure with the enclosure box number, -1 if none.
int findEnclosureInVector(unsigned int enclosureBoxNumber,
                          const std::vector<TesselonEnclosure> &enclosures);
