// How the data library reaches one controller for one refresh: through the
// legacy or software-RAID driver's device node (an open descriptor, the
// node's path and the controller's 8-byte LUN address) or through the
// native driver's management handle and the controller's slot. Every BMIC
// command the library sends goes through here, written once for both
// transports; the callers' command logic never asks which one it has.
// Not part of the library's interface.
#pragma once

#include "bmic_layout.h"
#include "vmkmgmt.h"

#include <cstdint>
#include <string>

class TesselonBmicTransport {
public:
    static TesselonBmicTransport deviceNode(const char *node, int fd, const uint8_t *lun);
    static TesselonBmicTransport native(vmk_MgmtUserHandle handle, int slot);

    bool isNative() const { return _native; }

    // Results as the BMIC library gives them: 0 when the command ran (the
    // status in `error` tells how it went), anything else when it did not.
    int getPciInfo(bmic_pci_info_t *info) const;
    int identifyController(bmic_identify_controller_t *reply, tesselon_error_info_t *error) const;
    int postedWriteStatus(bmic_posted_write_status_t *reply, tesselon_error_info_t *error) const;
    int senseSubsystemInfo(bmic_sense_subsystem_info_t *reply, tesselon_error_info_t *error) const;
    int senseControllerParameters(bmic_controller_parameters_t *reply, tesselon_error_info_t *error) const;
    int inquiry(void *reply, int length, tesselon_error_info_t *error) const;
    int senseEraseProgress(bmic_sense_erase_progress_t *reply, tesselon_error_info_t *error) const;

    int senseConfiguration(int number, bmic_sense_configuration_t *reply, tesselon_error_info_t *error) const;
    int identifyLogicalDrive(int number, bmic_identify_logical_drive_t *reply,
                             tesselon_error_info_t *error) const;
    // Hands out a malloc buffer exactly when it returns 0.
    int logicalDriveStatus(int number, bmic_identify_logical_drive_status_t **reply, uint32_t *size,
                           tesselon_error_info_t *error) const;
    // Hands out a malloc buffer (or null, size 0, for a drive without such
    // data) exactly when it returns 0.
    int parityGroups(int number, void **data, uint16_t *size, tesselon_error_info_t *error) const;
    // The operating system's name of a logical drive, known only to the
    // device-node drivers: `name` (4097 bytes) is left as it was otherwise.
    void logicalDriveOsName(int number, char *name) const;

    // `drive` as the controller numbers it (with its drive-number offset).
    int identifyPhysicalDevice(int drive, bmic_identify_physical_device_t *reply,
                               tesselon_error_info_t *error) const;
    int senseStatistics(int drive, bmic_monitor_performance_statistics_t *reply,
                        tesselon_error_info_t *error) const;
    // Box 0 to 255; -1 for another box without a command.
    int senseBusParameters(int box, bmic_sense_bus_parameters_t *reply, tesselon_error_info_t *error) const;

    // Drive LEDs, through the device node only (-1 on the native
    // transport): `set` holds one byte per drive number, non-zero to blink.
    int stopBlinking() const;
    int blinkDriveSet(const uint8_t *set, int setSize, unsigned duration) const;

private:
    TesselonBmicTransport() = default;

    bool _native = false;
    const char *_node = nullptr;
    int _fd = -1;
    const uint8_t *_lun = nullptr;
    vmk_MgmtUserHandle _handle = nullptr;
    int _slot = -1;
};

// The native driver's management handle, held for one refresh: null when
// the driver is not loaded.
class TesselonNativeHandle {
public:
    TesselonNativeHandle();
    ~TesselonNativeHandle();
    TesselonNativeHandle(const TesselonNativeHandle &) = delete;
    TesselonNativeHandle &operator=(const TesselonNativeHandle &) = delete;

    vmk_MgmtUserHandle get() const { return _handle; }

private:
    vmk_MgmtUserHandle _handle;
};

// Name (at most 15 characters) and version (at most 63) of a controller's
// driver: the native driver through its handle, the device-node drivers by
// the first word of the controller's PCI information. The library's result
// is not examined: a driver that does not answer gives empty texts.
void tesselonIdentifyDriverInfo(vmk_MgmtUserHandle handle, std::string &name, std::string &version);
void tesselonIdentifyDriverInfo(uint32_t pciWord, std::string &name, std::string &version);

// ---- discovery ------------------------------------------------------------------

// The boards the library supports, made known to the command library; the
// whitelist lives until tesselonFreeWhitelist.
void tesselonWhitelistBoard(uint32_t boardID, const char *model, int length);
void tesselonFreeWhitelist();

// A discovery list of the command library, owned until destruction.
class TesselonControllerList {
public:
    TesselonControllerList() = default;
    ~TesselonControllerList();
    TesselonControllerList(const TesselonControllerList &) = delete;
    TesselonControllerList &operator=(const TesselonControllerList &) = delete;

    const bmic_controller_list_t *head() const { return _head; }
    bool empty() const { return _head == nullptr; }

private:
    friend int tesselonDiscoverLegacyControllers(TesselonControllerList &list);
    friend int tesselonDiscoverSoftwareRaidControllers(TesselonControllerList &list);
    friend int tesselonDiscoverNativeControllers(vmk_MgmtUserHandle handle, TesselonControllerList &list);

    bmic_controller_list_t *_head = nullptr;
};

// The controllers of the legacy driver (looked for only without the native
// driver), of the software-RAID driver and of the native driver: 0 when
// the scan ran, else the command library's status. The list must be empty.
int tesselonDiscoverLegacyControllers(TesselonControllerList &list);
int tesselonDiscoverSoftwareRaidControllers(TesselonControllerList &list);
int tesselonDiscoverNativeControllers(vmk_MgmtUserHandle handle, TesselonControllerList &list);
