// The replies of one physical drive exactly as the controller gave them:
// its identify-physical-device reply and its monitor-and-performance
// statistics, refreshed by the drive's own commands and decoded on demand.
// A record lives in a private-data page (TesselonControllerPrivateData) and
// asks that page for controller-wide facts: identify-controller bits, erase
// progress, the logical drives that use the drive.
#pragma once

#include "TesselonDiskStats.h"
#include "TesselonPhysicalDisk.h"
#include "TesselonPhysicalPath.h"
#include "bmic_layout.h"
#include "vmkmgmt.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class TesselonBmicTransport;
class TesselonControllerPrivateData;

inline constexpr uint16_t ZK_DRIVE_NUMBER_NOT_SET = 0xFFFF;

class ZK_physical_disk {
public:
    ZK_physical_disk();
    explicit ZK_physical_disk(TesselonControllerPrivateData *page);
    ZK_physical_disk(TesselonControllerPrivateData *page, uint16_t driveNumber, uint16_t driveNumberOffset);
    // Everything but the page binding and the hot-swappable flag, which a
    // copy-constructed record has at their defaults (the page sets them).
    ZK_physical_disk(const ZK_physical_disk &other);
    ZK_physical_disk &operator=(const ZK_physical_disk &other);
    virtual ~ZK_physical_disk();

    void set_host_ctlrptr(TesselonControllerPrivateData *page) { _page = page; }

    // Identifies the drive and, on a rescan, reads its statistics: 0, or -1
    // when the identify command fails. `previous` (may be null) is the
    // drive's record of the last refresh, whose replies stand in for short
    // answers and, without a rescan, for the statistics.
    int update_all(int fd, const unsigned char *lun, bool rescan, const ZK_physical_disk *previous);
    int update_all(vmk_MgmtUserHandle handle, int slot, bool rescan, const ZK_physical_disk *previous);

    uint16_t GetBMICDriveNumber() const { return _driveNumber; }
    bool getIsActiveSpare() const { return _isActiveSpare; }
    void setIsActiveSpare(bool isActiveSpare) { _isActiveSpare = isActiveSpare; }
    bool getRebuilding() const { return _rebuilding; }
    void setRebuilding(bool rebuilding) { _rebuilding = rebuilding; }
    bool getIsHotSwappable() const { return _isHotSwappable; }
    void setIsHotSwappable(bool isHotSwappable) { _isHotSwappable = isHotSwappable; }
    // Whether the statistics reply holds data from the drive.
    bool hasMNPData() const { return _hasStatistics != 0; }
    TesselonDiskStats getDiskStatistics() const { return _diskStatistics; }

    // Decoded from the identify reply; a record without one answers with
    // empty or zero values (a block size of 512).
    int getBox() const;
    int getBay() const;
    int getEnclosureBoxNumber() const;
    std::string getPort() const;
    std::string getSerialNumber() const;
    std::string getModel() const;
    std::string getManufacturer() const;
    std::string getFirmWareRevision() const;
    uint32_t getBlockSize() const;
    uint64_t getTotalBlocks() const;
    // Blocks above the highest one a logical drive uses, less the reserved
    // ones; 0 when those exceed the drive.
    uint64_t getRemainingBlocks() const;
    TesselonPhysicalDiskInterfaceEnum getInterface() const;
    TesselonPhysicalDiskNegotiatedDataWidthEnum getNegotiatedWidth() const;
    uint64_t getNegotiatedSpeed() const;  // bits per second
    uint32_t getDriveRotationalSpeed() const;
    TesselonPhysicalDiskPlacementEnum getPlacement() const;
    TesselonPhysicalDiskConfigEnum getConfiguration() const;
    TesselonPhysicalDiskLastFailureReasonEnum getLastFailureReason() const;
    bool getSupportsGasGauge() const;
    uint64_t getTotalPowerOnHours() const;
    // Hundredths of a percent as the drive reports them; -1 without a gauge.
    int getPercentEnduranceUsed() const;
    EncryptionPDStatusEnum getEncryptionStatus() const;
    bool getSanitizeEraseSupported() const;
    bool getCryptoScrambleEraseSupported() const;
    bool getBlockEraseSupported() const;
    bool getOverWriteEraseSupported() const;
    bool passedAllAuthentication() const;
    int getCadrelAppFWRev() const;
    int getCadrelBootLoaderFWRev() const;
    TesselonPhysicalDiskAuthStatusEnum getCadrelAuthStatus() const;
    std::vector<TesselonPhysicalPath> getPaths() const;
    // Of the paths getPaths gives: how many, how many failed, how many
    // work (active or passive); counted without making them.
    void countPaths(int &all, int &failed, int &working) const;
    // A drive that fails carrier authentication also marks its page.
    TesselonPhysicalDiskStatusEnum getStatus() const;

private:
    friend class TesselonControllerPrivateData;

    int _update_all(const TesselonBmicTransport &transport, bool rescan, const ZK_physical_disk *previous);
    int identify_physical_device(const TesselonBmicTransport &transport, const ZK_physical_disk *previous);
    void decodeStatistics();
    const bmic_identify_physical_device_t &identify() const;

    uint16_t _driveNumber;
    uint16_t _driveNumberOffset;  // ORed into the drive number the identify command names
    std::unique_ptr<bmic_identify_physical_device_t> _identify;
    bmic_monitor_performance_statistics_t _statistics;
    uint32_t _hasStatistics;
    bool _isActiveSpare;
    TesselonControllerPrivateData *_page;
    TesselonDiskStats _diskStatistics;
    bool _rebuilding;
    bool _isHotSwappable;
};
