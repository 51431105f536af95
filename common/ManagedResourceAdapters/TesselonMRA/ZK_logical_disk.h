// The replies of one logical drive exactly as the controller gave them: its
// status, sense configuration and identify replies, the parity groups of a
// RAID 50 or 60 drive and the operating system's name of it, refreshed by
// the drive's own commands and decoded on demand. A record lives in a
// private-data page (TesselonControllerPrivateData) and asks that page for
// controller-wide facts: identify-controller bits, erase progress, the
// physical drives and the arrays.
#pragma once

#include "TesselonLogicalDisk.h"
#include "TesselonMallocPtr.h"
#include "bmic_layout.h"
#include "vmkmgmt.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class TesselonBmicTransport;
class TesselonControllerPrivateData;

class ZK_logical_disk {
public:
    ZK_logical_disk();
    explicit ZK_logical_disk(TesselonControllerPrivateData *page);
    ZK_logical_disk(TesselonControllerPrivateData *page, int number);
    // Everything but the page binding.
    ZK_logical_disk(const ZK_logical_disk &other);
    ZK_logical_disk &operator=(const ZK_logical_disk &other);
    virtual ~ZK_logical_disk();

    void set_host_ctlrptr(TesselonControllerPrivateData *page) { _page = page; }

    // 0, or -1 when a command fails or the drive reads "not configured".
    // `previous` (may be null) is the drive's record of the last refresh:
    // its replies stand in for short answers and, without a rescan, for the
    // replies that rarely change (identify, parity groups, name).
    int update_all(const char *deviceNode, int fd, const unsigned char *lun, bool rescan,
                   const ZK_logical_disk *previous);
    int update_all(vmk_MgmtUserHandle handle, int slot, bool rescan, const ZK_logical_disk *previous);

    int getLogicalVolumeNumber() const { return _number; }
    std::string getOSName() const { return _osName; }
    void setPhysicalDiskBlockSize(uint32_t blockSize) { _physicalBlockSize = blockSize; }
    TesselonAcceleratorStatusEnum getAcceleratorStatus() const { return _acceleratorStatus; }
    void setAcceleratorStatus(TesselonAcceleratorStatusEnum status) { _acceleratorStatus = status; }

    // Copies the 541-byte reply: 0, or -1 without one.
    int getConfiguration(bmic_sense_configuration_t *out) const;
    // A copy of the status reply in a buffer the caller frees, and its size:
    // 0, or -1 without one (null and 0).
    int getLogicalDriveStatus(bmic_identify_logical_drive_status_t **out, uint32_t *size) const;
    void get_rebuilding_drive_bitmap(bmic_drive_bitmap_t *out) const;
    // The drive the spare `drive` replaced, -1 when none.
    int getReplacedDriveID(int drive) const;
    // The data or spare drive after `index` (start with -1); -1 at the end.
    int next_data_disk_index(int index) const;
    int next_spare_disk_index(int index) const;

    uint32_t getBlockSize() const;
    uint64_t getTotalBlocks() const;
    std::string getDriveLabel() const;
    std::string getSerialNumber() const;
    uint64_t getStripeSize() const;  // bytes
    TesselonLogicalToleranceEnum getTolerance() const;
    TesselonLogicalDiskStatusEnum getStatus() const;
    // -1 unless the drive is recovering, expanding or erasing; else 0 to 100.
    int getPercentComplete() const;
    float getRapidParityPercentComplete() const;
    uint64_t getConsumedPhysicalBytes() const;
    // The last block the drive uses on physical drive `drive`, 0 when it
    // does not use it.
    uint64_t find_highest_block_used(int drive) const;
    TesselonLogicalDiskVolCacheStateEnum getCacheVolumeCacheState() const;
    uint16_t getRelatedLUN() const;
    TesselonLogicalDiskVolumeTypeEnum getLogicalVolumeType() const;
    TesselonLogicalSSDVelothStatusEnum getSSDVelothStatus() const;
    bool getAtLeastOneSpareAvailable() const;
    EncryptionLDStatusEnum getEncryptionStatus() const;
    bool getDeleteable() const;
    std::vector<BMIC_drive_to_parity_group_tuple> getBMICDriveToParityGroupTuples() const;
    int physPathsInErrorCount() const;
    bool allPhysPathsFailed() const;
    TesselonLogicalDriveMultiPathAccess getMultiPathAccess() const;

private:
    friend class TesselonControllerPrivateData;

    int _update_all(const TesselonBmicTransport &transport, bool rescan, const ZK_logical_disk *previous);
    int do_identify_logical_drive_status(const TesselonBmicTransport &transport, const ZK_logical_disk *previous);
    int do_sense_configuration(const TesselonBmicTransport &transport, const ZK_logical_disk *previous);
    int do_identify_logical_drive(const TesselonBmicTransport &transport, bool rescan,
                                  const ZK_logical_disk *previous);
    int do_get_parity_group_data(const TesselonBmicTransport &transport, bool rescan,
                                 const ZK_logical_disk *previous);
    void copyFrom(const ZK_logical_disk &other);

    // The status reply when it holds the bytes its readers read, else null.
    const bmic_identify_logical_drive_status_t *status() const;
    const bmic_sense_configuration_t &configuration() const;
    const bmic_identify_logical_drive_t &identify() const;
    uint64_t blocksPerDrive() const;
    uint64_t firstBlock() const;
    uint64_t remainingBlocks() const;
    int countDrives(bool spares) const;
    // The data drives, then the spares, that the page holds, with their
    // paths: how many there are and how many of them failed.
    void memberPaths(int &all, int &failed, int &fewestPaths, int &fewestWorking) const;

    int32_t _number;
    std::unique_ptr<bmic_sense_configuration_t> _configuration;
    std::unique_ptr<bmic_identify_logical_drive_t> _identify;
    tesselon::MallocPtr<bmic_identify_logical_drive_status_t> _status;
    uint32_t _statusSize;
    std::string _osName;
    TesselonAcceleratorStatusEnum _acceleratorStatus;
    uint32_t _physicalBlockSize;
    uint16_t _parityDataSize;
    tesselon::MallocPtr<void> _parityData;
    TesselonControllerPrivateData *_page;
};
