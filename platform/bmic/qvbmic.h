// The BMIC command library (libqvbmic) as the storage data library calls it:
// controller discovery, the board whitelist, one call per BMIC command and
// transport, and the decoder helpers of the replies. Declarations of our
// own; this tree's library is the controller simulator of zksim.h.
//
// Transports: a command reaches a controller either through the legacy or
// software-RAID driver's device node (an open descriptor of the node and the
// controller's 8-byte LUN address) or through the native driver's
// management handle (from init_nqvzk) and the controller's slot; the
// bmic_nqvzk_ calls take the handle form.
//
// Results: a command returns 0 when it was carried out and fills the error
// information, whose status is 0 (success), 2 (success with a short
// answer: only part of the reply holds data) or anything else (the
// controller refused it); a non-zero result means the command did not run.
// A command for a descriptor, LUN, handle or slot that reaches no
// controller returns -1.
#pragma once

#include <cstddef>
#include <cstdint>

#include "bmic_layout.h"
#include "vmkmgmt.h"

extern "C" {

// ---- native driver and discovery ------------------------------------------

// A management handle of the native driver, or null when it is not loaded;
// released with vmk_MgmtUserDestroy.
vmk_MgmtUserHandle init_nqvzk(void);

// Adds a board (id, model text of `length` characters) to the whitelist of
// supported boards; 0. The list filters nothing in this library.
int bmic_whitelist_add_board(std::uint32_t board_id, const char *model, int length);
void bmic_free_whitelist(void);

// The controllers of the legacy driver (found only without the native
// driver), of the software-RAID driver, and of the native driver. *head is
// set to the first entry or null; 0 when the scan ran, else a status.
int bmic_discover_controllers(bmic_controller_list_t **head);
int bmic_qvdzk_discover_controllers(bmic_controller_list_t **head);
int bmic_nqvzk_discover_controllers(vmk_MgmtUserHandle handle, bmic_controller_list_t **head,
                                    tesselon_error_info_t *error);
void bmic_free_controller_list(bmic_controller_list_t *head);

// ---- controller commands ------------------------------------------------------

// 0, or negative when the information cannot be read. The device-node form
// answers for the node's first controller.
int bmic_get_pci_info(int fd, bmic_pci_info_t *info);
int bmic_nqvzk_get_pci_info(vmk_MgmtUserHandle handle, int slot, bmic_pci_info_t *info);

int bmic_identify_controller(int fd, const std::uint8_t *lun, bmic_identify_controller_t *reply,
                             tesselon_error_info_t *error);
int bmic_nqvzk_identify_controller(vmk_MgmtUserHandle handle, int slot, bmic_identify_controller_t *reply,
                                   tesselon_error_info_t *error);
int bmic_posted_write_status(int fd, const std::uint8_t *lun, bmic_posted_write_status_t *reply,
                             tesselon_error_info_t *error);
int bmic_nqvzk_posted_write_status(vmk_MgmtUserHandle handle, int slot, bmic_posted_write_status_t *reply,
                                   tesselon_error_info_t *error);
int bmic_sense_subsystem_info(int fd, const std::uint8_t *lun, bmic_sense_subsystem_info_t *reply,
                              tesselon_error_info_t *error);
int bmic_nqvzk_sense_subsystem_info(vmk_MgmtUserHandle handle, int slot, bmic_sense_subsystem_info_t *reply,
                                    tesselon_error_info_t *error);
int bmic_sense_controller_parameters(int fd, const std::uint8_t *lun, bmic_controller_parameters_t *reply,
                                     tesselon_error_info_t *error);
int bmic_nqvzk_sense_controller_parameters(vmk_MgmtUserHandle handle, int slot,
                                           bmic_controller_parameters_t *reply, tesselon_error_info_t *error);
// `page` 0 is the standard inquiry; `length` bytes (at most 64) are written.
int bmic_inquiry(int fd, const std::uint8_t *lun, int page, void *reply, int length,
                 tesselon_error_info_t *error);
int bmic_nqvzk_inquiry(vmk_MgmtUserHandle handle, int slot, int page, void *reply, int length,
                       tesselon_error_info_t *error);

// The erase-progress reply: allocate with bmic_sense_erase_progress_allocate
// (zero-filled, released with free), bmic_sense_erase_progress_size bytes.
bmic_sense_erase_progress_t *bmic_sense_erase_progress_allocate(void);
std::size_t bmic_sense_erase_progress_size(void);
int bmic_sense_erase_progress(int fd, const std::uint8_t *lun, bmic_sense_erase_progress_t *reply,
                              tesselon_error_info_t *error);
int bmic_nqvzk_sense_erase_progress(vmk_MgmtUserHandle handle, int slot, bmic_sense_erase_progress_t *reply,
                                    tesselon_error_info_t *error);

// Name (16 bytes) and version (64 bytes) of the driver: the device-node form
// by the first word of the controller's PCI information. 0, or -1 when no
// driver answers (the buffers then hold empty texts).
int bmic_identify_driver_info(std::uint32_t pci_word, char *name, char *version);
int bmic_nqvzk_identify_driver_info(vmk_MgmtUserHandle handle, char *name, char *version);

// ---- logical drives -------------------------------------------------------------

int bmic_sense_configuration(int fd, const std::uint8_t *lun, int number, bmic_sense_configuration_t *reply,
                             tesselon_error_info_t *error);
int bmic_nqvzk_sense_configuration(vmk_MgmtUserHandle handle, int slot, int number,
                                   bmic_sense_configuration_t *reply, tesselon_error_info_t *error);
int bmic_identify_logical_drive(int fd, const std::uint8_t *lun, int number,
                                bmic_identify_logical_drive_t *reply, tesselon_error_info_t *error);
int bmic_nqvzk_identify_logical_drive(vmk_MgmtUserHandle handle, int slot, int number,
                                      bmic_identify_logical_drive_t *reply, tesselon_error_info_t *error);

// Allocating calls: when they return 0 they hand out a malloc buffer (the
// caller frees it, whatever the status) and its size in bytes; otherwise
// the pointer is set to null and the size to 0.
//
// The status reply has 1536 bytes or more, except when a controller answers
// shorter (a simulator fault); a logical drive that does not exist answers
// with status byte 0 = 2 (not configured).
int bmic_identify_logical_drive_status_alloc(int fd, const std::uint8_t *lun, int number,
                                             bmic_identify_logical_drive_status_t **reply, std::uint32_t *size,
                                             tesselon_error_info_t *error);
int bmic_nqvzk_identify_logical_drive_status_alloc(vmk_MgmtUserHandle handle, int slot, int number,
                                                   bmic_identify_logical_drive_status_t **reply,
                                                   std::uint32_t *size, tesselon_error_info_t *error);
// An array of bmic_parity_group_entry_t; a drive without such data answers
// with a null pointer and size 0.
int bmic_allocate_and_get_mirror_drive_pairs_and_parity_drive_groups(int fd, const std::uint8_t *lun,
                                                                     int number, void **data,
                                                                     std::uint16_t *size,
                                                                     tesselon_error_info_t *error);
int bmic_nqvzk_allocate_and_get_mirror_drive_pairs_and_parity_drive_groups(vmk_MgmtUserHandle handle,
                                                                           int slot, int number,
                                                                           void **data, std::uint16_t *size,
                                                                           tesselon_error_info_t *error);
// Writes the operating system's name of the logical drive into `name` (4097
// bytes, zero-terminated) when the driver knows one, else leaves it. 0, or
// -1 when the controller is not reached.
int bmic_logical_drive_os_name(int fd, const char *device_node, const std::uint8_t *lun, int number,
                               char *name);

// ---- physical drives and enclosures ---------------------------------------------

// `drive` is the drive number ORed with bmic_drive_number_offset of the
// controller's identify reply.
int bmic_identify_physical_device(int fd, const std::uint8_t *lun, int drive,
                                  bmic_identify_physical_device_t *reply, tesselon_error_info_t *error);
int bmic_nqvzk_identify_physical_device(vmk_MgmtUserHandle handle, int slot, int drive,
                                        bmic_identify_physical_device_t *reply, tesselon_error_info_t *error);
// `drive` is the plain drive number; `page` 0.
int bmic_sense_monitor_and_performance_statistics(int fd, const std::uint8_t *lun, int drive, int page,
                                                  bmic_monitor_performance_statistics_t *reply,
                                                  tesselon_error_info_t *error);
int bmic_nqvzk_sense_monitor_and_performance_statistics(vmk_MgmtUserHandle handle, int slot, int drive,
                                                        int page, bmic_monitor_performance_statistics_t *reply,
                                                        tesselon_error_info_t *error);

// The bus argument of a SAS box (0 to 255); 0, or -1 for another box.
int bmic_sense_bus_parameters_init_sas_box_index(std::uint32_t *word, int box);
// A box that holds no enclosure answers with drive_bays 0.
int bmic_sense_bus_parameters(int fd, const std::uint8_t *lun, std::uint32_t word,
                              bmic_sense_bus_parameters_t *reply, tesselon_error_info_t *error);
int bmic_nqvzk_sense_bus_parameters(vmk_MgmtUserHandle handle, int slot, std::uint32_t word,
                                    bmic_sense_bus_parameters_t *reply, tesselon_error_info_t *error);

// ---- drive LEDs -----------------------------------------------------------------------

int bmic_stop_blinking_drives(int fd, const std::uint8_t *lun);
// `set` holds one byte per drive number (non-zero: blink), `set_size` bytes
// (256); `duration` in the controller's unit.
int bmic_blink_physical_drive_set(int fd, const std::uint8_t *lun, const std::uint8_t *set, int set_size,
                                  unsigned duration);

// ---- values and decoder helpers ------------------------------------------------------

std::uint16_t bmic16_to_cpu(std::uint16_t little_endian);
std::uint32_t bmic32_to_cpu(std::uint32_t little_endian);
std::uint64_t bmic64_to_cpu(std::uint64_t little_endian);

int bmic_supports_phy_disk_hotplug(const bmic_identify_controller_t *ic);
void bmic_get_phy_disk_bitmap(const bmic_identify_controller_t *ic, bmic_drive_bitmap_t *out);
int bmic_drive_number_offset(const bmic_identify_controller_t *ic);
// 1 cache enabled, 0 disabled, -1 for a number outside 0 to 1023.
int bmic_logical_drive_cache_enabled(const bmic_posted_write_status_t *pws, int number);
// The drive's erase status byte (low three bits: 1 queued, 2 running, 3
// done); 0 for a number outside 0 to 1023.
int bmic_logical_drive_erase_status(const bmic_sense_erase_progress_t *progress, int number);
int bmic_physical_drive_erase_status(const bmic_sense_erase_progress_t *progress, int number);
void bmic_get_data_disk_bitmap(const bmic_sense_configuration_t *config, bmic_drive_bitmap_t *out);
void bmic_get_spare_disk_bitmap(const bmic_sense_configuration_t *config, bmic_drive_bitmap_t *out);
std::uint32_t bmic_compute_stripe_size_in_blocks(const bmic_sense_configuration_t *config);
int bmic_logical_drive_has_mirror_info(const bmic_sense_configuration_t *config);
// These read the first 1536 bytes of a status reply.
void bmic_get_active_spare_disk_bitmap(const bmic_identify_logical_drive_status_t *status,
                                       bmic_drive_bitmap_t *out);
void bmic_get_rebuilding_disk_bitmap(const bmic_identify_logical_drive_status_t *status,
                                     bmic_drive_bitmap_t *out);
// The drive the spare `drive` replaced, or -1 when it replaced none.
int bmic_replaced_phy_drive(const bmic_identify_logical_drive_status_t *status, int drive);
// A malloc copy of `size` bytes (the caller frees it); null for a null
// source or when memory runs out.
void *bmic_copy_var_struct_pointer(const void *source, std::uint32_t size);
// 0 and the group of `drive` when the data lists it, else -1.
int bmic_get_mirror_drive_pair_or_drive_group(const void *data, std::uint16_t size, int drive, int *group);
std::uint64_t bmic_xfer_speed_bits_per_sec(const bmic_identify_physical_device_t *ipd);

// Drive numbers outside 0 to 1023 are ignored (set) or absent (tests).
void bmic_bitmap_set_bit(bmic_drive_bitmap_t *bitmap, int drive);
int bmic_disk_in_bitmap(const bmic_drive_bitmap_t *bitmap, int drive);
void bmic_or_disk_bitmaps(bmic_drive_bitmap_t *into, const bmic_drive_bitmap_t *from);
// The lowest drive above `previous` (start with -1), or -1 at the end.
int bmic_next_disk(const bmic_drive_bitmap_t *bitmap, int previous);
// The drive numbers joined by ",", in a malloc buffer the caller frees;
// null when no drive is set.
char *bmic_drive_bitmap_to_str(const bmic_drive_bitmap_t *bitmap);
}
