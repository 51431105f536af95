// One page of a controller's raw BMIC replies: everything one refresh
// learned about the controller, its logical drives, physical drives and
// drive enclosures, kept as the controller answered. A controller owns two
// pages: a refresh fills the background page while readers use the
// foreground page, then the roles swap.
//
// A refresh that is not a rescan does not send again the commands whose
// answers rarely change; it copies those replies from the other page. Only
// a rescan reads everything and finds new logical drives and enclosures.
//
// A page has no lock: its controller serialises the refresh and guards the
// readers of its foreground page.
#pragma once

#include "TesselonControllerPCIInfo.h"
#include "TesselonEnclosure.h"
#include "TesselonLogicalDisk.h"
#include "TesselonMallocPtr.h"
#include "TesselonPhysicalDisk.h"
#include "TesselonZCUArray.h"
#include "ZK_enclosure.h"
#include "ZK_logical_disk.h"
#include "ZK_physical_disk.h"
#include "bmic_layout.h"
#include "vmkmgmt.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class TesselonBmicTransport;

inline constexpr int TESSELON_INQUIRY_BYTES = 64;
// One byte per drive number 0 to 255 in a blink command's drive set.
inline constexpr int TESSELON_BLINK_SET_BYTES = 256;

class TesselonControllerPrivateData {
public:
    TesselonControllerPrivateData();
    // Deep copies: replies, PCI information, erase progress, LUN address,
    // inquiry bytes, the flag and the records (bound to the new page). The
    // slot is not copied.
    TesselonControllerPrivateData(const TesselonControllerPrivateData &other);
    TesselonControllerPrivateData &operator=(const TesselonControllerPrivateData &other);
    virtual ~TesselonControllerPrivateData();

    // The transport address; set on the background page before a refresh.
    void set_controller_lunaddrbytes(const unsigned char *lun);
    void set_controller_slot(int slot);

    // Refreshes the page from the controller: 0, or -1 when a step fails
    // (the steps before it keep what they read). `other` (may be null) is
    // the controller's foreground page; it is only read.
    int update_controller(const char *deviceNode, int fd, bool rescan, const TesselonControllerPrivateData *other);
    int update_controller(vmk_MgmtUserHandle handle, bool rescan, const TesselonControllerPrivateData *other);

    // Copies of the controller-level replies: 0, or -1 when the page has no
    // such reply or `out` is null.
    int get_identify_controller_data(bmic_identify_controller_t *out) const;
    int get_posted_write_status_data(bmic_posted_write_status_t *out) const;
    int get_sense_subsystem_info_data(bmic_sense_subsystem_info_t *out) const;
    int get_sense_controller_parameters_data(bmic_controller_parameters_t *out) const;
    // The first min(n, 64) inquiry bytes.
    void get_inquiry_bytes(unsigned char *out, std::size_t n) const;
    // Left as it was when the page has no PCI information (before its first
    // refresh).
    void getPCIInfo(TesselonControllerPCIInfo &out) const;

    // Identify-controller facts; -1 or false before the first refresh.
    int number_of_configured_logical_drives() const;
    bool multiPathSupported() const;
    bool supports_gas_gauge() const;
    bool getSupportsCadrelAuthentication() const;

    TesselonAcceleratorStatusEnum getAcceleratorStatus(int number) const;
    // Erase status codes of a drive (low three bits: 1 queued, 2 running,
    // 3 done); 0 when the page holds no erase progress.
    int get_logical_drive_erase_status(int number) const;
    int get_physical_drive_erase_status(int number) const;

    // Whether a drive failed carrier authentication: a refresh clears it,
    // reading a drive's status sets it.
    bool getUnauthenticatedDisksDetected() const { return _unauthenticatedDisksDetected; }
    void setUnauthenticatedDisksDetected(bool detected) { _unauthenticatedDisksDetected = detected; }

    // Copies a stored record into `out`, bound to this page: 0, or -1 (and
    // `out` untouched) when the page holds none under the key.
    int get_ZK_physical_disk(uint16_t driveNumber, ZK_physical_disk *out);
    int get_ZK_logical_disk(int number, ZK_logical_disk *out);
    int get_ZK_enclosure(int box, ZK_enclosure *out);

    // Name and version of the controller's driver, after a refresh: through
    // the native handle, or by the first word of the PCI information.
    void updatedriverinfo(vmk_MgmtUserHandle handle, std::string &name, std::string &version);
    void updatedriverinfo(uint32_t pciWord, std::string &name, std::string &version);

    // The highest block any stored logical drive uses on `drive`; 0 when
    // none uses it.
    uint64_t find_highest_block_used(int drive) const;
    // The arrays: per array its data and spare drive bitmaps and its
    // representative, the logical drive placed last on its drives.
    void get_bmic_arrays(std::vector<bmic_drive_bitmap_t> &data, std::vector<bmic_drive_bitmap_t> &spares,
                         std::vector<int> &representatives) const;
    // Whether the logical drive is its array's representative (the only one
    // that can be deleted).
    bool getDeleteable(int number) const;

    // What the rest of the library reads: values built from copies of the
    // stored records, in key order. The physical and logical views append
    // to what `out` holds; the enclosure and array views replace it.
    void get_physical_disks(std::vector<TesselonPhysicalDisk> &out);
    void get_logical_disks(std::vector<TesselonLogicalDisk> &out);
    void get_enclosures(std::vector<TesselonEnclosure> &out);
    // The one value at `position` of the physical or logical view, as the
    // whole view gives it; none past the view's end.
    std::optional<TesselonPhysicalDisk> physical_disk_at(std::size_t position);
    std::optional<TesselonLogicalDisk> logical_disk_at(std::size_t position);
    // The sum of remaining blocks times block size over the physical view,
    // read from the records without building the values.
    uint64_t remaining_bytes();
    // One value per array, with the data and spare drives the page holds
    // and the identifier "d<data drives> s<spare drives>".
    void get_zcu_arrays(std::vector<TesselonZCUArray> &out);

    // Lights the LEDs of a set of drives (drive numbers 0 to 255; others
    // are left out) through the device node `fd` and the page's LUN
    // address, after stopping any blinking: the blink command's result.
    int blink_all_physical_disks(int fd, unsigned duration);
    // The drives by their identifiers.
    int blink_physical_disks(int fd, const std::vector<TesselonPhysicalDisk> &disks, unsigned duration);
    // The data and spare drives of the stored logical drives whose serial
    // numbers the values carry.
    int blink_physical_disks(int fd, const std::vector<TesselonLogicalDisk> &disks, unsigned duration);

private:
    friend class ZK_physical_disk;
    friend class ZK_logical_disk;

    int _update_controller(const TesselonBmicTransport &transport, bool rescan,
                           const TesselonControllerPrivateData *other);
    int do_get_pci_info(const TesselonBmicTransport &transport);
    int do_identify_controller(const TesselonBmicTransport &transport, tesselon_error_info_t &error, bool rescan,
                               const TesselonControllerPrivateData *other);
    int do_posted_write_status(const TesselonBmicTransport &transport, tesselon_error_info_t &error, bool rescan,
                               const TesselonControllerPrivateData *other);
    int do_inquiry(const TesselonBmicTransport &transport, tesselon_error_info_t &error, bool rescan,
                   const TesselonControllerPrivateData *other);
    int do_sense_subsystem_info(const TesselonBmicTransport &transport, tesselon_error_info_t &error, bool rescan,
                                const TesselonControllerPrivateData *other);
    int do_sense_controller_parameters(const TesselonBmicTransport &transport, tesselon_error_info_t &error,
                                       bool rescan, const TesselonControllerPrivateData *other);
    int do_sense_erase_progress(const TesselonBmicTransport &transport, tesselon_error_info_t &error,
                                const TesselonControllerPrivateData *other);
    int update_logical_disks(const TesselonBmicTransport &transport, bool rescan,
                             const TesselonControllerPrivateData *other);
    int update_physical_disks(const TesselonBmicTransport &transport, bool rescan,
                              const TesselonControllerPrivateData *other);
    void update_physical_disk_rebuild_status();
    int update_enclosures(const TesselonBmicTransport &transport, bool rescan,
                          const TesselonControllerPrivateData *other);
    void copyFrom(const TesselonControllerPrivateData &other);
    // The value of the stored drive `drive`; false when the page holds none.
    bool physicalDiskValue(uint16_t drive, TesselonPhysicalDisk &value);
    // The value of the stored logical drive `number`.
    void logicalDiskValue(int number, TesselonLogicalDisk &value);
    int blinkSet(int fd, const uint8_t (&set)[TESSELON_BLINK_SET_BYTES], unsigned duration) const;

    // For the records: the identify-controller reply, or null.
    const bmic_identify_controller_t *identifyController() const { return _identifyController.get(); }
    bool hasIdentifyController() const { return _identifyController != nullptr; }

    unsigned char _lunaddress[8];
    int32_t _slot;
    std::unique_ptr<bmic_identify_controller_t> _identifyController;
    std::unique_ptr<bmic_posted_write_status_t> _postedWriteStatus;
    std::unique_ptr<bmic_sense_subsystem_info_t> _senseSubsystemInfo;
    std::unique_ptr<bmic_controller_parameters_t> _controllerParameters;
    std::map<uint16_t, ZK_physical_disk> _physicalDisks;
    std::map<int32_t, ZK_logical_disk> _logicalDisks;
    std::map<int32_t, ZK_enclosure> _enclosures;
    unsigned char _inquiry[TESSELON_INQUIRY_BYTES];
    std::unique_ptr<bmic_pci_info_t> _pciInfo;
    tesselon::MallocPtr<bmic_sense_erase_progress_t> _eraseProgress;
    bool _unauthenticatedDisksDetected;
};
