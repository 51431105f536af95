// One logical drive (volume) of a controller as the refresh decoded it:
// geometry, identity, RAID level, state, and the drive numbers of the
// physical drives that hold its data and its spares; with the matching and
// change comparison between a current and a last-seen vector of volumes.
#pragma once

#include "Logger.h"
#include "TesselonPhysicalDisk.h"

#include <pthread.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

enum TesselonLogicalDiskStatusEnum : int32_t {
    LD_STATUS_UNKNOWN = 0,
    LD_STATUS_OTHER = 1,
    LD_STATUS_OK = 2,
    LD_STATUS_FAILED = 3,
    LD_STATUS_FAILED_ALL_PATHS = 4,
    LD_STATUS_BAD_DRIVE_CONNECTION = 0x8000,
    LD_STATUS_EXPANDING = 0x8001,
    LD_STATUS_OVERHEATING = 0x8002,
    LD_STATUS_WAS_OVERHEATING = 0x8003,
    LD_STATUS_INTERIM_RECOVERY = 0x8004,
    LD_STATUS_NOT_CONFIGURED = 0x8005,
    LD_STATUS_NOT_YET_AVAILABLE = 0x8006,
    LD_STATUS_QUEUED_FOR_EXPANSION = 0x8007,
    LD_STATUS_READY_FOR_RECOVERY = 0x8008,
    LD_STATUS_RECOVERING = 0x8009,
    LD_STATUS_WRONG_DEVICE_REPLACED = 0x800A,
    LD_STATUS_ERASE_IN_PROGRESS = 0x800B,
    LD_STATUS_ERASE_COMPLETED = 0x800C,
    LD_STATUS_PATH_IN_ERROR = 0x800D,
    LD_STATUS_NO_ACCESS_NO_CONTROLLER_KEY = 0x800E,
    LD_STATUS_NO_ACCESS_ENCRYPTION_NOT_ENABLED = 0x8010,
    LD_STATUS_ENCRYPTING = 0x8011,
    LD_STATUS_REKEY_IN_PROGRESS = 0x8012,
    LD_STATUS_ENCRYPTION_NOT_STARTED = 0x8013,
    LD_STATUS_REKEY_REQUESTED = 0x8014,
    LD_STATUS_SCSI_ID_CONFLICT = 0x8015,
    LD_STATUS_EJECTED = 0x8016,
    LD_STATUS_RPI_IN_PROGRESS = 0x8017,
    LD_STATUS_RPI_PENDING = 0x8018,
};

// RAID level.
enum TesselonLogicalToleranceEnum : int32_t {
    TOLERANCE_UNKNOWN = 0,
    TOLERANCE_RAID_0 = 1,
    TOLERANCE_RAID_1 = 2,
    TOLERANCE_RAID_1_0 = 3,
    TOLERANCE_RAID_4 = 4,
    TOLERANCE_RAID_5 = 5,
    TOLERANCE_RAID_5_1 = 6,
    TOLERANCE_RAID_6 = 7,
    TOLERANCE_RAID_50 = 8,
    TOLERANCE_RAID_60 = 9,
    TOLERANCE_RAID_1_TRV = 10,
    TOLERANCE_RAID_10_TRV = 11,
    TOLERANCE_RAID_RAM = 12,
    TOLERANCE_NO_RAID = 13,
};

enum TesselonLogicalDiskVolumeTypeEnum : int32_t {
    LD_VOLUME_TYPE_UNKNOWN = 0,
    LD_VOLUME_TYPE_OTHER = 1,
    LD_VOLUME_TYPE_DATA = 2,
    LD_VOLUME_TYPE_CACHE = 3,
};

enum TesselonLogicalDiskVolCacheStateEnum : int32_t {
    VOL_CACHE_STATE_UNKNOWN = 0,
    VOL_CACHE_STATE_OTHER = 1,
    VOL_CACHE_STATE_FULLY_FUNCTIONAL = 2,
    VOL_CACHE_STATE_LIMITED = 3,
    VOL_CACHE_STATE_CACHE_LUN_OFFLINE = 4,
    VOL_CACHE_STATE_PRIMARY_LUN_OFFLINE = 5,
    VOL_CACHE_STATE_NOT_CONFIGURED = 6,
    VOL_CACHE_STATE_FLUSHED_FROM_DDR = 7,
};

enum TesselonAcceleratorStatusEnum : int32_t {
    ACCELERATOR_UNKNOWN = 0,
    ACCELERATOR_ENABLED = 1,
    ACCELERATOR_DISABLED = 2,
};

enum TesselonLogicalDriveMultiPathAccess : int32_t {
    MULTIPATH_UNKNOWN = 0,
    MULTIPATH_NOT_SUPPORTED = 1,
    MULTIPATH_NOT_CONFIGURED = 2,
    MULTIPATH_REDUNDANT = 3,
    MULTIPATH_NON_REDUNDANT = 4,
};

enum EncryptionLDStatusEnum : int32_t {
    LD_ENCRYPTION_UNKNOWN = 0,
    LD_ENCRYPTION_OTHER = 1,
    LD_ENCRYPTION_ENCRYPTED = 2,
    LD_ENCRYPTION_NOT_ENCRYPTED = 3,
};

enum TesselonLogicalSSDVelothStatusEnum : int32_t {
    VELOTH_UNKNOWN = 0,
    VELOTH_OTHER = 1,
    VELOTH_ENABLED = 2,
    VELOTH_DISABLED = 3,
    VELOTH_UPDATE_DRIVER = 4,
};

// One data drive of a volume and the parity group it belongs to.
struct BMIC_drive_to_parity_group_tuple {
    uint16_t drive;
    uint16_t parity_group;
};
static_assert(sizeof(BMIC_drive_to_parity_group_tuple) == 4);

// Bits of TesselonLogicalDisk::compare.
inline constexpr unsigned int LD_NOT_FOUND = 0x1;
inline constexpr unsigned int LD_CHANGED_SIZE = 0x2;
inline constexpr unsigned int LD_CHANGED_LABEL = 0x4;
inline constexpr unsigned int LD_CHANGED_TOLERANCE = 0x8;
inline constexpr unsigned int LD_CHANGED_STATUS = 0x10;

inline constexpr uint16_t LD_NO_RELATED_LUN = 0xFFFF;

class TesselonLogicalDisk {
public:
    TesselonLogicalDisk();
    explicit TesselonLogicalDisk(Logger &logger);
    // Every field but the lock: a copy has a lock of its own.
    TesselonLogicalDisk(const TesselonLogicalDisk &other);
    TesselonLogicalDisk &operator=(const TesselonLogicalDisk &other);
    virtual ~TesselonLogicalDisk();

    uint32_t getBlockSize() const { return _blockSize; }
    void setBlockSize(uint32_t blockSize);
    uint64_t getTotalBlocks() const { return _totalBlocks; }
    void setTotalBlocks(uint64_t totalBlocks);
    std::string getDriveLabel() const { return _driveLabel; }
    void setDriveLabel(std::string label);
    // The volume's unique id: the key that matches it across refreshes.
    std::string getSerialNumber() const { return _serialNumber; }
    void setSerialNumber(std::string serialNumber);
    std::string getOSName() const { return _OSName; }
    void setOSName(std::string name);
    uint32_t getLogicalVolumeNumber() const { return _logicalVolumeNumber; }
    void setLogicalVolumeNumber(uint32_t number);
    uint64_t getStripeSize() const { return _stripeSize; }
    void setStripeSize(uint64_t stripeSize);
    int getPercentComplete() const { return _percentComplete; }
    void setPercentComplete(int percent);
    bool getDeleteable() const { return _deleteable; }
    void setDeleteable(bool deleteable);
    // 65535 when there is no related volume.
    int getRelatedLUN() const { return _relatedLUN; }
    void setRelatedLUN(unsigned short lun);
    TesselonLogicalDiskVolumeTypeEnum getLogicalVolumeType() const { return _logicalVolumeType; }
    void setLogicalVolumeType(TesselonLogicalDiskVolumeTypeEnum type);
    TesselonLogicalDiskVolCacheStateEnum getCacheVolumeCacheState() const
    {
        return _cacheVolumeCacheState;
    }
    void setCacheVolumeCacheState(TesselonLogicalDiskVolCacheStateEnum state);
    TesselonLogicalToleranceEnum getTolerance() const { return _tolerance; }
    void setTolerance(TesselonLogicalToleranceEnum tolerance);
    TesselonLogicalDiskStatusEnum getStatus() const { return _status; }
    void setStatus(TesselonLogicalDiskStatusEnum status);
    uint64_t getConsumedPhysicalBytes() const { return _consumedPhysicalBytes; }
    void setConsumedPhysicalBytes(uint64_t bytes);
    TesselonAcceleratorStatusEnum getAcceleratorStatus() const { return _acceleratorStatus; }
    void setAcceleratorStatus(TesselonAcceleratorStatusEnum status);
    bool getAtLeastOneSpareAvailable() const { return _atLeastOneSpareAvailable; }
    void setAtLeastOneSpareAvailable(bool available);
    TesselonLogicalDriveMultiPathAccess getMultiPathAccess() const { return _multiPathAccess; }
    void setMultiPathAccess(TesselonLogicalDriveMultiPathAccess access);
    void getEncryptionStatus(EncryptionLDStatusEnum &out) const;
    void setEncryptionStatus(const EncryptionLDStatusEnum &status);
    float getRapidParityPercentComplete() const { return _rapidParityPercentComplete; }
    void setRapidParityPercentComplete(float percent);
    TesselonLogicalSSDVelothStatusEnum getSSDVelothStatus() const { return _SSDVelothStatus; }
    void setSSDVelothStatus(TesselonLogicalSSDVelothStatusEnum status);

    // Drive numbers of the data drives, of the spares, and for the spare
    // at the same position the drive it replaced.
    std::vector<uint32_t> getDataDiskIDs() const { return _dataDiskIDs; }
    void setDataDiskIDs(const std::vector<uint32_t> &ids);
    std::vector<uint32_t> getSpareDiskIDs() const { return _spareDiskIDs; }
    void setSpareDiskIDs(const std::vector<uint32_t> &ids);
    std::vector<uint32_t> getReplacedDiskIDs() const { return _replacedDiskIDs; }
    void setReplacedDiskIDs(const std::vector<uint32_t> &ids);

    // The last-seen physical drives of the volume, under its lock.
    std::vector<TesselonPhysicalDisk> getLastAllPhysicalDisks() const;
    // How many disks getLastAllPhysicalDisks gives, without the copy.
    std::size_t getLastAllPhysicalDiskCount() const;
    void setLastAllPhysicalDisks(const std::vector<TesselonPhysicalDisk> &disks);
    // Lends the last-seen drives to `read` under the volume's lock instead
    // of copying them; `read` must not call back into this volume.
    void readLastAllPhysicalDisks(
        const std::function<void(const std::vector<TesselonPhysicalDisk> &)> &read) const;
    void
    setBMICDriveToParityGroupTuples(const std::vector<BMIC_drive_to_parity_group_tuple> &tuples);

    // Copies of the drives of `disks` that hold the volume's data, in the
    // order of the volume's drive numbers; its spares; both, data first.
    std::vector<TesselonPhysicalDisk>
    logicalToDatas(const std::vector<TesselonPhysicalDisk> &disks) const;
    std::vector<TesselonPhysicalDisk>
    logicalToSpares(const std::vector<TesselonPhysicalDisk> &disks) const;
    std::vector<TesselonPhysicalDisk>
    logicalToAllPhysicals(const std::vector<TesselonPhysicalDisk> &disks) const;
    // The drives of `disks` that logicalToAllPhysicals copies, in its
    // order, left where they are.
    std::vector<const TesselonPhysicalDisk *>
    findAllPhysicals(const std::vector<TesselonPhysicalDisk> &disks) const;
    // The drive the spare `id` replaced, -1 when `id` is no spare of the
    // volume or replaced nothing.
    int getReplacedDiskID(unsigned int id) const;
    // The spare that replaced drive `id`, -1 when none did.
    int getSpareDiskID(unsigned int id) const;
    // Each parity group id once, in order of first appearance.
    std::vector<unsigned short> getParityGroupIDs() const;
    std::vector<TesselonPhysicalDisk>
    getPhysicalDisksInParityGroup(unsigned short group,
                                  const std::vector<TesselonPhysicalDisk> &disks) const;

    // Change mask of this (current) volume against the last-seen ones;
    // `index` receives the position of the match and is left alone when
    // none matches (LD_NOT_FOUND).
    unsigned int compare(const std::vector<TesselonLogicalDisk> &last, unsigned int &index) const;
    // Whether some volume of `disks` has this one's serial number.
    bool _logicalZKdiskInVector(const std::vector<TesselonLogicalDisk> &disks) const;

    static const char *statusToStr(const TesselonLogicalDiskStatusEnum &status);
    static const char *toleranceToStr(const TesselonLogicalToleranceEnum &tolerance);
    static std::string logicalVolumeTypeToStr(TesselonLogicalDiskVolumeTypeEnum type);
    static std::string cacheVolumeCacheStateToStr(TesselonLogicalDiskVolCacheStateEnum state);
    static std::string acceleratorStatusToStr(TesselonAcceleratorStatusEnum status);
    static const char *multiPathAccessToStr(TesselonLogicalDriveMultiPathAccess access);
    static const char *EncryptionStatusToStr(const EncryptionLDStatusEnum &status);
    static const char *SSDVelothStatusToStr(const TesselonLogicalSSDVelothStatusEnum &status);

private:
    void _initialize();
    void _copyFrom(const TesselonLogicalDisk &other);

    std::vector<uint32_t> _dataDiskIDs;
    std::vector<uint32_t> _spareDiskIDs;
    std::vector<uint32_t> _replacedDiskIDs;
    mutable pthread_mutex_t _mutex;  // guards _lastPhysicalDisks and _driveToParityGroupTuples
    Logger _logger;
    uint32_t _blockSize;
    uint64_t _totalBlocks;
    std::string _driveLabel;
    std::string _serialNumber;
    std::string _OSName;
    bool _atLeastOneSpareAvailable;
    uint32_t _logicalVolumeNumber;
    uint64_t _stripeSize;
    int32_t _percentComplete;
    bool _deleteable;
    uint16_t _relatedLUN;
    TesselonLogicalDiskVolumeTypeEnum _logicalVolumeType;
    TesselonLogicalDiskVolCacheStateEnum _cacheVolumeCacheState;
    TesselonLogicalToleranceEnum _tolerance;
    TesselonLogicalDiskStatusEnum _status;
    uint64_t _consumedPhysicalBytes;
    std::vector<TesselonPhysicalDisk> _lastPhysicalDisks;
    TesselonAcceleratorStatusEnum _acceleratorStatus;
    TesselonLogicalDriveMultiPathAccess _multiPathAccess;
    std::vector<BMIC_drive_to_parity_group_tuple> _driveToParityGroupTuples;
    EncryptionLDStatusEnum _encryptionStatus;
    float _rapidParityPercentComplete;
    TesselonLogicalSSDVelothStatusEnum _SSDVelothStatus;
};

// Copies of the current volumes that `last` lacks, in order.
std::vector<TesselonLogicalDisk>
findNewZKLogicalDisks(const std::vector<TesselonLogicalDisk> &last,
                      const std::vector<TesselonLogicalDisk> &current);
// The last volumes that `current` lacks, in order.
std::vector<TesselonLogicalDisk>
findRemovedZKLogicalDisks(const std::vector<TesselonLogicalDisk> &last,
                          const std::vector<TesselonLogicalDisk> &current);
// Index of the first volume with the serial number, -1 if none.
int findLogicalDiskInVector(std::string serialNumber,
                            const std::vector<TesselonLogicalDisk> &disks);
