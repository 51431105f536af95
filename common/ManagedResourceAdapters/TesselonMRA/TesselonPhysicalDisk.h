// One physical drive behind a controller, as the refresh decoded it, with
// the matching and change comparison between a current and a last-seen
// vector of drives. A plain value except for its last-seen paths, which
// the storage provider reads and writes under the drive's own lock.
#pragma once

#include "Logger.h"
#include "TesselonDiskStats.h"
#include "TesselonPhysicalPath.h"

#include <pthread.h>

#include <cstdint>
#include <string>
#include <vector>

enum TesselonPhysicalDiskStatusEnum : int32_t {
    DISK_STATUS_UNKNOWN = 0,
    DISK_STATUS_OK = 1,
    DISK_STATUS_PREDICTIVE_FAILURE = 2,
    DISK_STATUS_ERROR = 3,
    DISK_STATUS_ERROR_ALL_PATHS = 4,  // failed on every path it has
    DISK_STATUS_QUEUED_FOR_ERASE = 0x8000,
    DISK_STATUS_ERASE_IN_PROGRESS = 0x8001,
    DISK_STATUS_ERASE_COMPLETED = 0x8002,
    DISK_STATUS_PATH_IN_ERROR = 0x8003,
    DISK_STATUS_REBUILDING = 0x8005,
    DISK_STATUS_SSD_WEAR_OUT = 0x8006,
    DISK_STATUS_NOT_AUTHENTICATED = 0x8007,
};

enum TesselonPhysicalDiskSSDWearStatusEnum : int32_t {
    SSD_WEAR_UNKNOWN = 0,
    SSD_WEAR_OK = 1,
    SSD_WEAR_56_DAY_THRESHOLD = 2,
    SSD_WEAR_5_PERCENT_THRESHOLD = 3,
    SSD_WEAR_2_PERCENT_THRESHOLD = 4,
    SSD_WEAR_OUT = 5,
};

enum TesselonPhysicalDiskConfigEnum : int32_t {
    DISK_CONFIG_UNKNOWN = 0,
    DISK_CONFIG_UNCONFIGURED = 1,
    DISK_CONFIG_DATA = 2,
    DISK_CONFIG_SPARE = 3,
    DISK_CONFIG_NON_RAID = 4,
};

enum TesselonPhysicalDiskInterfaceEnum : int32_t {
    DISK_INTERFACE_UNKNOWN = 0,
    DISK_INTERFACE_PARALLEL = 1,
    DISK_INTERFACE_SATA = 2,
    DISK_INTERFACE_SAS = 3,
    DISK_INTERFACE_SATA_LOGICAL = 4,
    DISK_INTERFACE_SAS_LOGICAL = 5,
};

enum TesselonPhysicalDiskPlacementEnum : int32_t {
    DISK_PLACEMENT_UNKNOWN = 0,
    DISK_PLACEMENT_INTERNAL = 1,
    DISK_PLACEMENT_EXTERNAL = 2,
};

// Link width in bits for a parallel bus, 1 for a serial link.
enum TesselonPhysicalDiskNegotiatedDataWidthEnum : int32_t {
    NEGOTIATED_WIDTH_UNKNOWN = 0,
    NEGOTIATED_WIDTH_SERIAL = 1,
    NEGOTIATED_WIDTH_NARROW = 8,
    NEGOTIATED_WIDTH_WIDE = 16,
};

enum EncryptionPDStatusEnum : int32_t {
    PD_ENCRYPTION_UNKNOWN = 0,
    PD_ENCRYPTION_OTHER = 1,
    PD_ENCRYPTION_ENCRYPTED = 2,
    PD_ENCRYPTION_NOT_ENCRYPTED = 3,
};

// Drive-carrier authentication.
enum TesselonPhysicalDiskAuthStatusEnum : int32_t {
    CADREL_AUTH_NOT_SUPPORTED = 0,  // the controller does not authenticate carriers
    CADREL_AUTH_NOT_AUTHENTIC = 1,
    CADREL_AUTH_PASSED = 2,
    CADREL_AUTH_OTHER = 3,  // the controller's command failed
};

// Why the controller failed the drive: the controller's own codes 0x00 to
// 0x42 and 0x80 to 0x83, and 0xFF when it gave none.
enum TesselonPhysicalDiskLastFailureReasonEnum : int32_t {
    LAST_FAILURE_NONE = 0x00,
    LAST_FAILURE_OFFLINE_ERASE = 0x80,
    LAST_FAILURE_OFFLINE_TOO_SMALL = 0x81,
    LAST_FAILURE_OFFLINE_DRIVE_TYPE_MIX = 0x82,
    LAST_FAILURE_OFFLINE_ERASE_COMPLETE = 0x83,
    LAST_FAILURE_UNKNOWN = 0xFF,
};

// Bits of TesselonPhysicalDisk::compare; the path bits come together.
inline constexpr unsigned int PD_NOT_FOUND = 0x1;
inline constexpr unsigned int PD_CHANGED_BOX = 0x2;
inline constexpr unsigned int PD_CHANGED_BAY = 0x4;
inline constexpr unsigned int PD_CHANGED_PATHS = 0x8;
inline constexpr unsigned int PD_CHANGED_STATUS = 0x10;
inline constexpr unsigned int PD_CHANGED_CONFIGURATION = 0x20;
inline constexpr unsigned int PD_CHANGED_MNP_DATA = 0x40;
inline constexpr unsigned int PD_CHANGED_ACTIVE_SPARE = 0x100;
inline constexpr unsigned int PD_CHANGED_PORTS = 0x200;
inline constexpr unsigned int PD_CHANGED_SSD_WEAR = 0x400;

class TesselonPhysicalDisk {
public:
    TesselonPhysicalDisk();
    explicit TesselonPhysicalDisk(Logger &logger);
    // Every field but the lock: a copy has a lock of its own.
    TesselonPhysicalDisk(const TesselonPhysicalDisk &other);
    TesselonPhysicalDisk &operator=(const TesselonPhysicalDisk &other);
    virtual ~TesselonPhysicalDisk();

    // The drive number on the controller; set by the view that builds the
    // value from the controller's replies.
    int getId() const { return _id; }
    void setId(int id);
    int getBox() const { return _box; }
    void setBox(int box);
    int getEnclosureBoxNumber() const { return _enclosureBoxNumber; }
    void setEnclosureBoxNumber(int enclosureBoxNumber);
    int getBay() const { return _bay; }
    void setBay(int bay);
    std::string getPort() const { return _port; }
    void setPort(std::string port);
    const std::vector<TesselonPhysicalPath> &getPaths() const { return _paths; }
    void setPaths(const std::vector<TesselonPhysicalPath> &paths);
    // Takes the list itself: no path copied, none more destroyed.
    void setPaths(std::vector<TesselonPhysicalPath> &&paths);
    std::string getSerialNumber() const { return _serialNumber; }
    void setSerialNumber(std::string serialNumber);
    uint64_t getTotalPowerOnHours() const { return _totalPowerOnHours; }
    void setTotalPowerOnHours(uint64_t hours);
    TesselonPhysicalDiskStatusEnum getStatus() const { return _status; }
    void setStatus(TesselonPhysicalDiskStatusEnum status);
    TesselonPhysicalDiskLastFailureReasonEnum getLastFailureReason() const
    {
        return _lastFailureReason;
    }
    void setLastFailureReason(TesselonPhysicalDiskLastFailureReasonEnum reason);
    TesselonPhysicalDiskConfigEnum getConfiguration() const { return _configuration; }
    void setConfiguration(TesselonPhysicalDiskConfigEnum configuration);
    bool hasMNPData() const { return _hasMNPData; }
    void setHasMNPData(bool hasMNPData);
    bool getIsHotSwappable() const { return _isHotSwappable; }
    void setIsHotSwappable(bool isHotSwappable);
    TesselonPhysicalDiskInterfaceEnum getInterface() const { return _interface; }
    void setInterface(TesselonPhysicalDiskInterfaceEnum interface);
    TesselonPhysicalDiskPlacementEnum getPlacement() const { return _placement; }
    void setPlacement(TesselonPhysicalDiskPlacementEnum placement);
    uint32_t getDriveRotationalSpeed() const { return _driveRotationalSpeed; }
    void setDriveRotationalSpeed(uint32_t speed);
    TesselonPhysicalDiskNegotiatedDataWidthEnum getNegotiatedWidth() const
    {
        return _negotiatedWidth;
    }
    void setNegotiatedWidth(TesselonPhysicalDiskNegotiatedDataWidthEnum width);
    uint64_t getNegotiatedSpeed() const { return _negotiatedSpeed; }
    void setNegotiatedSpeed(uint64_t speed);
    uint32_t getBlockSize() const { return _blockSize; }
    void setBlockSize(uint32_t blockSize);
    uint64_t getTotalBlocks() const { return _totalBlocks; }
    void setTotalBlocks(uint64_t totalBlocks);
    uint64_t getRemainingBlocks() const { return _remainingBlocks; }
    void setRemainingBlocks(uint64_t remainingBlocks);
    TesselonDiskStats getDiskStatistics() const { return _diskStatistics; }
    void setDiskStatistics(const TesselonDiskStats &statistics);
    std::string getModel() const { return _model; }
    void setModel(std::string model);
    std::string getFirmWareRevision() const { return _firmWareRevision; }
    void setFirmWareRevision(std::string revision);
    std::string getManufacturer() const { return _manufacturer; }
    void setManufacturer(std::string manufacturer);
    bool getIsActiveSpare() const { return _isActiveSpare; }
    void setIsActiveSpare(bool isActiveSpare);
    // Percent of the endurance used, from the raw value in hundredths.
    int getPercentEnduranceUsed() const;
    void setPercentEnduranceUsed(int rawHundredths);
    int getCadrelAppFWRev() const { return _cadrelAppFWRev; }
    void setCadrelAppFWRev(int revision);
    int getCadrelBootLoaderFWRev() const { return _cadrelBootLoaderFWRev; }
    void setCadrelBootLoaderFWRev(int revision);
    bool getSupportsGasGauge() const { return _supportsGasGauge; }
    void setSupportsGasGauge(bool supportsGasGauge);
    TesselonPhysicalDiskAuthStatusEnum getCadrelAuthStatus() const { return _cadrelAuthStatus; }
    void setCadrelAuthStatus(TesselonPhysicalDiskAuthStatusEnum status);
    void getEncryptionStatus(EncryptionPDStatusEnum &out) const;
    void setEncryptionStatus(const EncryptionPDStatusEnum &status);
    bool checkSanitizeEraseSupported() const { return _sanitizeEraseSupported; }
    int setSanitizeEraseSupported(bool supported);
    bool checkCryptoScrambleEraseSupported() const { return _cryptoScrambleEraseSupported; }
    int setCryptoScrambleEraseSupported(bool supported);
    bool checkBlockEraseSupported() const { return _blockEraseSupported; }
    int setBlockEraseSupported(bool supported);
    bool checkOverWriteEraseSupported() const { return _overWriteEraseSupported; }
    int setOverWriteEraseSupported(bool supported);

    // Estimated days of SSD life left; -1 when the drive reports no
    // endurance used (0 or negative), 0 once it has used it all.
    int getLifeRemaining() const;
    TesselonPhysicalDiskSSDWearStatusEnum getSSDWearStatus() const;
    std::string getCadrelOtherAuthStatus() const;

    // The last-seen paths, under the drive's lock.
    std::vector<TesselonPhysicalPath> getLastAllPhysicalPaths() const;
    void setLastAllPhysicalPaths(const std::vector<TesselonPhysicalPath> &paths);
    void setLastAllPhysicalPaths(std::vector<TesselonPhysicalPath> &&paths);

    // Change mask of this (current) drive against the last-seen drives;
    // `index` receives the position of the matching last drive and is left
    // alone when none matches (PD_NOT_FOUND). Drives match by serial number,
    // or, when neither has one, by enclosure box and bay.
    unsigned int compare(const std::vector<TesselonPhysicalDisk> &last, unsigned int &index) const;

    static const char *diskStatusToStr(const TesselonPhysicalDiskStatusEnum &status);
    static const char *SSDWearStatusToStr(const TesselonPhysicalDiskSSDWearStatusEnum &status);
    static const char *diskConfigToStr(const TesselonPhysicalDiskConfigEnum &configuration);
    static const char *diskInterfaceToStr(const TesselonPhysicalDiskInterfaceEnum &interface);
    static const char *diskPlacementToStr(const TesselonPhysicalDiskPlacementEnum &placement);
    static const char *EncryptionStatusToStr(const EncryptionPDStatusEnum &status);
    // A code outside the controller's table gives "Unrecognized(0x..)",
    // built in a buffer of the calling thread that stays valid until that
    // thread's next call.
    static const char *
    diskLastFailureReasonToStr(const TesselonPhysicalDiskLastFailureReasonEnum &reason);

private:
    void _initialize();
    void _copyFrom(const TesselonPhysicalDisk &other);

    int32_t _id;
    mutable pthread_mutex_t _mutex;  // guards _lastPhysicalPaths
    Logger _logger;
    int32_t _box;
    int32_t _enclosureBoxNumber;
    int32_t _bay;
    std::string _port;
    std::vector<TesselonPhysicalPath> _paths;
    std::string _serialNumber;
    uint64_t _totalPowerOnHours;
    TesselonPhysicalDiskStatusEnum _status;
    TesselonPhysicalDiskConfigEnum _configuration;
    bool _hasMNPData;
    TesselonPhysicalDiskInterfaceEnum _interface;
    TesselonPhysicalDiskPlacementEnum _placement;
    uint32_t _driveRotationalSpeed;
    TesselonPhysicalDiskNegotiatedDataWidthEnum _negotiatedWidth;
    uint64_t _negotiatedSpeed;
    uint32_t _blockSize;
    uint64_t _totalBlocks;
    uint64_t _remainingBlocks;
    std::string _model;
    std::string _firmWareRevision;
    std::string _manufacturer;
    bool _isHotSwappable;
    TesselonDiskStats _diskStatistics;
    bool _isActiveSpare;
    TesselonPhysicalDiskLastFailureReasonEnum _lastFailureReason;
    std::vector<TesselonPhysicalPath> _lastPhysicalPaths;
    int32_t _percentEnduranceUsed;
    int32_t _cadrelAppFWRev;
    int32_t _cadrelBootLoaderFWRev;
    bool _supportsGasGauge;
    EncryptionPDStatusEnum _encryptionStatus;
    TesselonPhysicalDiskAuthStatusEnum _cadrelAuthStatus;
    bool _sanitizeEraseSupported;
    bool _cryptoScrambleEraseSupported;
    bool _blockEraseSupported;
    bool _overWriteEraseSupported;
};

// Whether a drive's serial number tells the drive apart: an empty one, or
// one of white space alone, does not, and such a drive is known by its
// enclosure box and bay instead. Every rule that finds or names a drive by
// its serial number asks this first.
bool isDriveSerialNumber(const std::string &serialNumber);
// Whether findPhysicalDiskInVector finds `disk` by its serial number, or by
// enclosure box and bay when it has none.
bool physicalZKdiskInVector(const TesselonPhysicalDisk &disk,
                            const std::vector<TesselonPhysicalDisk> &disks);
// Empty `out`, then append the current drives `last` lacks, in order.
void findNewZKPhysicalDisks(const std::vector<TesselonPhysicalDisk> &last,
                            const std::vector<TesselonPhysicalDisk> &current,
                            std::vector<TesselonPhysicalDisk> &out);
// Empty `out`, then append the last drives `current` lacks, in order.
void findRemovedZKPhysicalDisks(const std::vector<TesselonPhysicalDisk> &last,
                                const std::vector<TesselonPhysicalDisk> &current,
                                std::vector<TesselonPhysicalDisk> &out);
// Index of the first drive with the serial number, or, for a serial number
// that tells no drive apart, of the first drive without one in that
// enclosure box and bay; -1 if none. A drive whose serial number went blank,
// or came, is not the drive that was there.
int findPhysicalDiskInVector(std::string serialNumber, int enclosureBoxNumber, int bay,
                             const std::vector<TesselonPhysicalDisk> &disks);
// The same over drives held elsewhere (TesselonLogicalDisk::findAllPhysicals).
int findPhysicalDiskInPlace(std::string serialNumber, int enclosureBoxNumber, int bay,
                            const std::vector<const TesselonPhysicalDisk *> &disks);
