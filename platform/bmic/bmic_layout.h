// Layouts of the BMIC replies and records that the BMIC command library
// exchanges with its callers: the controller simulator builds replies in
// them and the storage data library's decoders read them.
//
// Replies are wire formats of the controller: byte offsets from the start of
// each reply, multi-byte values little-endian (byte-array integers below, so
// a record has no padding and reads the same on any host). Every field the
// data library reads has a name at its offset, asserted below. Fields that
// only the library's own decoder helpers read (drive bitmaps, replaced
// drives, flags, erase status, stripe, mirror information, transfer speed)
// sit in bytes the readers never name, asserted not to overlap any named
// field. Everything else is reserved and zero in the simulator's replies.
#pragma once

#include <cstddef>
#include <cstdint>

// ---- byte-array little-endian integers ------------------------------------

struct bmic_le16 {
    std::uint8_t b[2];
    constexpr std::uint16_t value() const { return static_cast<std::uint16_t>(b[0] | (b[1] << 8)); }
    constexpr void set(std::uint16_t v)
    {
        b[0] = static_cast<std::uint8_t>(v);
        b[1] = static_cast<std::uint8_t>(v >> 8);
    }
};

struct bmic_le32 {
    std::uint8_t b[4];
    constexpr std::uint32_t value() const
    {
        return static_cast<std::uint32_t>(b[0]) | (static_cast<std::uint32_t>(b[1]) << 8) |
               (static_cast<std::uint32_t>(b[2]) << 16) | (static_cast<std::uint32_t>(b[3]) << 24);
    }
    constexpr void set(std::uint32_t v)
    {
        for (int i = 0; i < 4; ++i)
            b[i] = static_cast<std::uint8_t>(v >> (8 * i));
    }
};

struct bmic_le64 {
    std::uint8_t b[8];
    constexpr std::uint64_t value() const
    {
        std::uint64_t v = 0;
        for (int i = 7; i >= 0; --i)
            v = (v << 8) | b[i];
        return v;
    }
    constexpr void set(std::uint64_t v)
    {
        for (int i = 0; i < 8; ++i)
            b[i] = static_cast<std::uint8_t>(v >> (8 * i));
    }
};

static_assert(sizeof(bmic_le16) == 2 && alignof(bmic_le16) == 1);
static_assert(sizeof(bmic_le32) == 4 && alignof(bmic_le32) == 1);
static_assert(sizeof(bmic_le64) == 8 && alignof(bmic_le64) == 1);

// ---- shared records ---------------------------------------------------------

// One bit per drive number 0 to 1023, drive n in bit (n % 8) of byte n / 8.
struct bmic_drive_bitmap_t {
    std::uint8_t bits[128];
};
static_assert(sizeof(bmic_drive_bitmap_t) == 128);

// A command's error information; the status is 0 (success), 2 (success
// with a short answer) or anything else (failure).
struct tesselon_error_info_t {
    std::uint32_t status;
    std::uint32_t command;   // the BMIC command code sent
    std::uint32_t detail;    // controller-specific detail of a failure
    std::uint32_t reserved;
};
static_assert(sizeof(tesselon_error_info_t) == 16);
static_assert(offsetof(tesselon_error_info_t, status) == 0);

// The PCI information of a controller (bmic_get_pci_info).
struct bmic_pci_info_t {
    std::uint32_t word;     // driver-specific; the key of bmic_identify_driver_info
    std::uint32_t segment;
    std::uint8_t bus;
    std::uint8_t device;
    std::uint8_t function;
    std::uint8_t reserved;
};
static_assert(sizeof(bmic_pci_info_t) == 12);
static_assert(offsetof(bmic_pci_info_t, word) == 0 && offsetof(bmic_pci_info_t, segment) == 4);
static_assert(offsetof(bmic_pci_info_t, bus) == 8 && offsetof(bmic_pci_info_t, device) == 9 &&
              offsetof(bmic_pci_info_t, function) == 10);

// One entry of a discovery list; the list ends at a null link. The entries
// are the library's (bmic_free_controller_list releases them).
struct bmic_controller_list_t {
    char device_node[1024];         // zero-terminated
    std::uint8_t lun_address[8];
    std::uint16_t slot;
    bmic_controller_list_t *next;
};
static_assert(offsetof(bmic_controller_list_t, device_node) == 0);
static_assert(offsetof(bmic_controller_list_t, lun_address) == 1024);
static_assert(offsetof(bmic_controller_list_t, slot) == 1032);
static_assert(sizeof(void *) != 4 || offsetof(bmic_controller_list_t, next) == 1036);

// An entry of the mirror-pair and parity-group data
// (bmic_allocate_and_get_mirror_drive_pairs_and_parity_drive_groups): the
// data is an array of these, its size in bytes a multiple of 4.
struct bmic_parity_group_entry_t {
    bmic_le16 drive;
    bmic_le16 group;
};
static_assert(sizeof(bmic_parity_group_entry_t) == 4);

// A spare that took a failed drive's place (logical drive status reply).
struct bmic_replaced_drive_t {
    bmic_le16 spare;
    bmic_le16 replaced;
};
static_assert(sizeof(bmic_replaced_drive_t) == 4);

// ---- identify controller (516 bytes) ---------------------------------------

struct bmic_identify_controller_t {
    std::uint8_t num_logical_drives;  // 0: configured logical drives; 255: see extended count
    std::uint8_t reserved1[4];
    char firmware_version[4];         // 5
    std::uint8_t reserved2[17];
    bmic_le32 board_id;               // 26: subsystem device id << 16 | subsystem vendor id
    std::uint8_t reserved3[14];
    std::uint8_t scsi_bus_count;      // 44
    std::uint8_t reserved4[72];
    std::uint8_t rdx_flags;           // 117: bit 6 supported, bit 7 available
    std::uint8_t erase_flags;         // 118: bit 1 erase progress reported
    std::uint8_t reserved5[5];
    std::uint8_t volume_flags;        // 124: bit 7 logical-volume-type fallback
    std::uint8_t reserved6[1];
    std::uint8_t encryption_support;  // 126: bit 0
    std::uint8_t reserved7[27];
    bmic_le16 extended_logical_drive_count;  // 154
    std::uint8_t reserved8[4];
    std::uint8_t enclosure_count;     // 160
    std::uint8_t reserved9[23];
    bmic_le32 controller_flags;       // 184: bit 17 multipath, 25 HBA mode, 31 backup power kind
    std::uint8_t reserved10[80];
    bmic_le32 extended_flags;         // 268: bits 12 gas gauge, 13 split/read cache,
                                      // 14 carrier authentication, 17 Veloth,
                                      // 26 read allocation error, 27 cache state, 29 rebuild priority
    std::uint8_t reserved11[10];
    bmic_le32 encryption_flags;       // 282
    bmic_le32 capability_flags;       // 286: bit 11 sanitize erase
    std::uint8_t reserved12[10];
    // Read by the decoder helpers only:
    std::uint8_t hotplug_support;     // 300: bit 0 physical drives hot-pluggable
    std::uint8_t reserved13[1];
    std::uint8_t drive_number_offset; // 302: ORed into drive numbers of identify physical device
    std::uint8_t reserved14[17];
    bmic_drive_bitmap_t physical_drives;  // 320: drives the controller sees
    std::uint8_t reserved15[68];
};

// ---- posted write status (541 bytes) ----------------------------------------

struct bmic_posted_write_status_t {
    std::uint8_t reserved1[4];
    bmic_le16 split_read_size;        // 4
    bmic_le16 split_write_size;       // 6
    std::uint8_t cache_config_status; // 8: non-zero not configured; bit 1 cache state 31
    std::uint8_t reserved2[23];
    bmic_le32 cache_flags;            // 32
    bmic_le16 disable_code;           // 36
    bmic_le16 total_cache_mib;        // 38
    bmic_le16 battery_count;          // 40
    bmic_le16 charged_battery_mask;   // 42
    bmic_le16 cache_parity_read_errors;   // 44
    bmic_le16 cache_parity_write_errors;  // 46
    std::uint8_t reserved3[160];
    bmic_le16 failed_battery_mask;    // 208
    std::uint8_t cache_board_present; // 210
    std::uint8_t reserved4[11];
    bmic_le16 cache_size_mib;         // 222
    std::uint8_t cache_read_percent;  // 224
    std::uint8_t cache_write_percent; // 225
    std::uint8_t reserved5[30];
    std::uint8_t backup_power_kind;   // 256
    std::uint8_t reserved6[127];
    // Read by the decoder helpers only: bit n for logical drive n.
    std::uint8_t cache_enabled_drives[128];  // 384
    std::uint8_t reserved7[29];
};

// ---- sense subsystem information (1220 bytes) ------------------------------

struct bmic_sense_subsystem_info_t {
    std::uint8_t reserved1[44];
    char serial_number[32];           // 44
    char cache_serial_number[32];     // 76
    std::uint8_t reserved2[384];
    std::uint8_t internal_port_count; // 492
    std::uint8_t external_port_count; // 493
    std::uint8_t reserved3[690];
    std::uint8_t controller_temperature;    // 1184
    std::uint8_t cache_module_temperature;  // 1185
    std::uint8_t supercap_temperature;      // 1186
    std::uint8_t reserved4[33];
};

// ---- sense controller parameters (512 bytes) -------------------------------

struct bmic_controller_parameters_t {
    std::uint8_t reserved1[14];
    std::uint8_t rebuild_priority;    // 14
    std::uint8_t expand_priority;     // 15
    std::uint8_t reserved2[107];
    std::uint8_t hba_mode_flags;      // 123: bit 3 HBA mode enabled
    std::uint8_t reserved3[388];
};

// ---- inquiry (64 bytes) -----------------------------------------------------

struct bmic_inquiry_t {
    std::uint8_t peripheral;          // 0
    std::uint8_t reserved1[7];
    char vendor[8];                   // 8
    char product[16];                 // 16
    char revision[4];                 // 32
    std::uint8_t reserved2[28];
};

// ---- sense erase progress (bmic_sense_erase_progress_size() bytes) ---------

struct bmic_sense_erase_progress_t {
    bmic_le32 length;                 // 0: bytes of the reply
    bmic_le16 logical_drive_count;    // 4: entries in use
    bmic_le16 physical_drive_count;   // 6
    std::uint8_t reserved[16];
    // Read by the decoder helpers only: one status per drive, low three bits
    // 1 queued, 2 running, 3 done.
    std::uint8_t logical_drives[1024];   // 24
    std::uint8_t physical_drives[1024];  // 1048
};

// ---- identify physical device (2048 bytes) ---------------------------------

struct bmic_identify_physical_device_t {
    std::uint8_t reserved1[2];
    bmic_le16 block_size;             // 2
    bmic_le32 total_blocks;           // 4: all ones: see total_blocks_64
    bmic_le32 reserved_blocks;        // 8
    char vendor[8];                   // 12
    char model[32];                   // 20
    char serial_number[40];           // 52
    char firmware_revision[8];        // 92
    std::uint8_t reserved2[2];
    std::uint8_t last_failure_reason; // 102
    std::uint8_t status_flags;        // 103: bit 0 in service, bit 2 wide parallel bus
    std::uint8_t config_flags;        // 104: bits 0-2 predictive failure, 5 data, 6 spare
    std::uint8_t reserved3[7];
    char port[2];                     // 112
    std::uint8_t box;                 // 114
    std::uint8_t bay;                 // 115
    bmic_le32 rotational_speed;       // 116
    std::uint8_t interface_type;      // 120: 0 parallel, 1 SATA, 2 SAS
    std::uint8_t reserved4[1];
    bmic_le64 total_blocks_64;        // 122
    std::uint8_t reserved5[2];
    // Read by the decoder helpers only:
    bmic_le32 negotiated_speed_mbps;  // 132: megabits per second
    std::uint8_t reserved6[1084];
    std::uint8_t enclosure_box;       // 1220
    std::uint8_t reserved7[1];
    bmic_le16 drive_flags;            // 1222: bits 3+4 erase applies, bit 10 gas gauge
    std::uint8_t reserved8[512];
    std::uint8_t path_present;        // 1736
    std::uint8_t path_failed;         // 1737
    std::uint8_t active_path;         // 1738
    char path_ports[16];              // 1739: two characters per path
    std::uint8_t path_boxes[8];       // 1755
    std::uint8_t reserved9[95];
    bmic_le16 power_on_hours;         // 1858
    bmic_le16 percent_endurance_used; // 1860
    std::uint8_t carrier_auth_marker; // 1862: 0x80 authentic
    std::uint8_t carrier_auth_result; // 1863: 1 passed
    std::uint8_t carrier_app_fw_rev;  // 1864
    std::uint8_t carrier_boot_fw_rev; // 1865
    std::uint8_t erase_capabilities;  // 1866
    std::uint8_t reserved10[65];
    bmic_le32 encryption_flags;       // 1932: bit 1 encrypted
    std::uint8_t reserved11[112];
};

// ---- sense monitor and performance statistics (256 bytes) ------------------

struct bmic_monitor_performance_statistics_t {
    std::uint8_t reserved1[68];
    bmic_le32 service_minutes;        // 68
    bmic_le64 sectors_read;           // 72
    bmic_le32 hard_read_errors;       // 80
    bmic_le32 retry_recovered_read_errors;   // 84
    bmic_le64 ecc_recovered_read_errors;     // 88
    bmic_le64 sectors_written;        // 96
    bmic_le32 hard_write_errors;      // 104
    bmic_le32 retry_recovered_write_errors;  // 108
    bmic_le64 seek_count;             // 112
    bmic_le64 seek_errors;            // 120
    std::uint8_t reserved2[22];
    bmic_le16 drq_timeouts;           // 150
    bmic_le16 other_timeouts;         // 152
    std::uint8_t reserved3[2];
    bmic_le16 spin_up_errors;         // 156
    bmic_le16 failed_read_recovers;   // 158
    bmic_le16 failed_write_recovers;  // 160
    bmic_le16 format_errors;          // 162
    std::uint8_t reserved4[2];
    bmic_le32 not_ready_errors;       // 166
    std::uint8_t reserved5[8];
    bmic_le32 scsi_bus_faults;        // 178
    bmic_le32 hot_plug_count;         // 182
    std::uint8_t reserved6[12];
    bmic_le16 media_failures;         // 198
    bmic_le16 hardware_errors;        // 200
    bmic_le16 aborted_commands;       // 202
    std::uint8_t reserved7[2];
    bmic_le16 bad_target_errors;      // 206
    std::uint8_t reserved8[48];
};

// ---- sense configuration (541 bytes) ----------------------------------------

struct bmic_sense_configuration_t {
    std::uint8_t reserved1[6];
    std::uint8_t raid_variant;        // 6
    std::uint8_t reserved2[3];
    bmic_le16 mirror_count_a;         // 10: first count of the advanced-mirroring test
    bmic_le16 fault_tolerance;        // 12
    bmic_le16 mirror_count_b;         // 14: second count
    std::uint8_t reserved3[10];
    std::uint8_t accel_flags;         // 26: bit 3 Veloth enabled
    std::uint8_t reserved4[39];
    bmic_le32 first_block;            // 66: all ones in blocks_per_drive: see the 64-bit forms
    std::uint8_t reserved5[8];
    bmic_le32 blocks_per_drive;       // 78
    std::uint8_t reserved6[6];
    // Read by the decoder helpers only:
    bmic_le16 stripe_size_blocks;     // 88
    std::uint8_t mirror_info_flags;   // 90: bit 0 mirror pairs and parity groups reported
    std::uint8_t reserved7[143];
    bmic_le64 first_block_64;         // 234
    bmic_le64 blocks_per_drive_64;    // 242
    std::uint8_t reserved8[18];
    std::uint8_t volume_type;         // 268: 1 cache volume, 2 data volume
    std::uint8_t cache_state;         // 269
    std::uint8_t reserved9[1];
    bmic_le16 related_lun;            // 271
    std::uint8_t reserved10[7];
    // Read by the decoder helpers only:
    bmic_drive_bitmap_t data_drives;  // 280
    bmic_drive_bitmap_t spare_drives; // 408
    std::uint8_t reserved11[5];
};

// ---- identify logical drive (512 bytes) ------------------------------------

struct bmic_identify_logical_drive_t {
    bmic_le16 block_size;             // 0
    bmic_le32 total_blocks;           // 2: all ones: see low and high halves
    std::uint8_t reserved1[24];
    char label[64];                   // 30: zero-terminated when shorter
    bmic_le32 total_blocks_low;       // 94
    bmic_le32 total_blocks_high;      // 98
    std::uint8_t unique_id[16];       // 102
    std::uint8_t reserved2[394];
};

// ---- identify logical drive status (1536 bytes used) ------------------------

struct bmic_identify_logical_drive_status_t {
    std::uint8_t status;              // 0: 2 not configured
    std::uint8_t reserved1[420];
    bmic_le32 blocks_remaining;       // 421: all ones: see low and high halves
    std::uint8_t reserved2[73];
    std::uint8_t spare_flags;         // 498: bit 5 a spare is available
    std::uint8_t reserved3[39];
    std::uint8_t erase_flags;         // 538: bit 7 erase involved
    std::uint8_t reserved4[61];
    // Read by the decoder helpers only:
    bmic_drive_bitmap_t active_spares;      // 600
    bmic_drive_bitmap_t rebuilding_drives;  // 728: drives being rebuilt onto
    std::uint8_t reserved5[132];
    bmic_le32 blocks_remaining_low;   // 988
    bmic_le32 blocks_remaining_high;  // 992
    std::uint8_t reserved6[30];
    std::uint8_t encryption_flags;    // 1026: bit 0 encrypted
    std::uint8_t reserved7[13];
    // Read by the decoder helpers only:
    std::uint8_t replaced_count;      // 1040: entries in use of `replaced`
    std::uint8_t reserved8[1];
    bmic_replaced_drive_t replaced[64];  // 1042
    std::uint8_t reserved9[238];
};

// ---- sense bus parameters (512 bytes) ---------------------------------------

struct bmic_sense_bus_parameters_t {
    std::uint8_t reserved1[8];
    char vendor[8];                   // 8
    char model[16];                   // 16
    char firmware_version[4];         // 32
    std::uint8_t reserved2[69];
    std::uint8_t box_number;          // 105
    std::uint8_t reserved3[1];
    std::uint8_t fault_flags;         // 107: bit 0 fan failed, bit 3 power degraded
    std::uint8_t temperature_flags;   // 108: bit 0 warning, bit 1 critical
    std::uint8_t present_flags;       // 109: bit 0 fan, bit 1 temperature sensor, bit 3 redundant power
    std::uint8_t reserved4[21];
    std::uint8_t degraded_flags;      // 131: bit 0 fan degraded
    std::uint8_t reserved5[82];
    char port[2];                     // 214
    std::uint8_t reserved6[50];
    std::uint8_t drive_bays;          // 266
    std::uint8_t reserved7[1];
    char serial_number[40];           // 268
    std::uint8_t reserved8[115];
    std::uint8_t path_present;        // 423
    std::uint8_t path_failed;         // 424
    std::uint8_t active_path;         // 425
    char path_ports[16];              // 426
    std::uint8_t path_boxes[8];       // 442
    std::uint8_t reserved9[62];
};

// ---- asserted layout ----------------------------------------------------------

namespace bmic_layout_check {

struct Range {
    std::size_t offset;
    std::size_t size;
};

// True when [offset, offset + size) meets none of the named ranges.
template <std::size_t N>
constexpr bool clear_of(std::size_t offset, std::size_t size, const Range (&named)[N])
{
    for (const Range &r : named)
        if (offset < r.offset + r.size && r.offset < offset + size)
            return false;
    return true;
}

#define BMIC_AT(T, field, off) static_assert(offsetof(T, field) == (off), #T "." #field)
#define BMIC_RANGE(T, field) Range{offsetof(T, field), sizeof(T::field)}

using IC = bmic_identify_controller_t;
static_assert(sizeof(IC) == 516);
BMIC_AT(IC, num_logical_drives, 0);
BMIC_AT(IC, firmware_version, 5);
BMIC_AT(IC, board_id, 26);
BMIC_AT(IC, scsi_bus_count, 44);
BMIC_AT(IC, rdx_flags, 117);
BMIC_AT(IC, erase_flags, 118);
BMIC_AT(IC, volume_flags, 124);
BMIC_AT(IC, encryption_support, 126);
BMIC_AT(IC, extended_logical_drive_count, 154);
BMIC_AT(IC, enclosure_count, 160);
BMIC_AT(IC, controller_flags, 184);
BMIC_AT(IC, extended_flags, 268);
BMIC_AT(IC, encryption_flags, 282);
BMIC_AT(IC, capability_flags, 286);
inline constexpr Range kIcNamed[] = {
    BMIC_RANGE(IC, num_logical_drives), BMIC_RANGE(IC, firmware_version), BMIC_RANGE(IC, board_id),
    BMIC_RANGE(IC, scsi_bus_count), BMIC_RANGE(IC, rdx_flags), BMIC_RANGE(IC, erase_flags),
    BMIC_RANGE(IC, volume_flags), BMIC_RANGE(IC, encryption_support),
    BMIC_RANGE(IC, extended_logical_drive_count), BMIC_RANGE(IC, enclosure_count),
    BMIC_RANGE(IC, controller_flags), BMIC_RANGE(IC, extended_flags), BMIC_RANGE(IC, encryption_flags),
    BMIC_RANGE(IC, capability_flags)};
static_assert(clear_of(offsetof(IC, hotplug_support), 1, kIcNamed));
static_assert(clear_of(offsetof(IC, drive_number_offset), 1, kIcNamed));
static_assert(clear_of(offsetof(IC, physical_drives), 128, kIcNamed));

using PWS = bmic_posted_write_status_t;
static_assert(sizeof(PWS) == 541);
BMIC_AT(PWS, split_read_size, 4);
BMIC_AT(PWS, split_write_size, 6);
BMIC_AT(PWS, cache_config_status, 8);
BMIC_AT(PWS, cache_flags, 32);
BMIC_AT(PWS, disable_code, 36);
BMIC_AT(PWS, total_cache_mib, 38);
BMIC_AT(PWS, battery_count, 40);
BMIC_AT(PWS, charged_battery_mask, 42);
BMIC_AT(PWS, cache_parity_read_errors, 44);
BMIC_AT(PWS, cache_parity_write_errors, 46);
BMIC_AT(PWS, failed_battery_mask, 208);
BMIC_AT(PWS, cache_board_present, 210);
BMIC_AT(PWS, cache_size_mib, 222);
BMIC_AT(PWS, cache_read_percent, 224);
BMIC_AT(PWS, cache_write_percent, 225);
BMIC_AT(PWS, backup_power_kind, 256);
inline constexpr Range kPwsNamed[] = {
    BMIC_RANGE(PWS, split_read_size), BMIC_RANGE(PWS, split_write_size),
    BMIC_RANGE(PWS, cache_config_status), BMIC_RANGE(PWS, cache_flags), BMIC_RANGE(PWS, disable_code),
    BMIC_RANGE(PWS, total_cache_mib), BMIC_RANGE(PWS, battery_count),
    BMIC_RANGE(PWS, charged_battery_mask), BMIC_RANGE(PWS, cache_parity_read_errors),
    BMIC_RANGE(PWS, cache_parity_write_errors), BMIC_RANGE(PWS, failed_battery_mask),
    BMIC_RANGE(PWS, cache_board_present), BMIC_RANGE(PWS, cache_size_mib),
    BMIC_RANGE(PWS, cache_read_percent), BMIC_RANGE(PWS, cache_write_percent),
    BMIC_RANGE(PWS, backup_power_kind)};
static_assert(clear_of(offsetof(PWS, cache_enabled_drives), 128, kPwsNamed));

using SSI = bmic_sense_subsystem_info_t;
static_assert(sizeof(SSI) == 1220);
BMIC_AT(SSI, serial_number, 44);
BMIC_AT(SSI, cache_serial_number, 76);
BMIC_AT(SSI, internal_port_count, 492);
BMIC_AT(SSI, external_port_count, 493);
BMIC_AT(SSI, controller_temperature, 1184);
BMIC_AT(SSI, cache_module_temperature, 1185);
BMIC_AT(SSI, supercap_temperature, 1186);

using CP = bmic_controller_parameters_t;
static_assert(sizeof(CP) == 512);
BMIC_AT(CP, rebuild_priority, 14);
BMIC_AT(CP, expand_priority, 15);
BMIC_AT(CP, hba_mode_flags, 123);

using INQ = bmic_inquiry_t;
static_assert(sizeof(INQ) == 64);
BMIC_AT(INQ, vendor, 8);
BMIC_AT(INQ, product, 16);
BMIC_AT(INQ, revision, 32);

using EP = bmic_sense_erase_progress_t;
static_assert(sizeof(EP) == 2072);
BMIC_AT(EP, logical_drives, 24);
BMIC_AT(EP, physical_drives, 1048);

using IPD = bmic_identify_physical_device_t;
static_assert(sizeof(IPD) == 2048);
BMIC_AT(IPD, block_size, 2);
BMIC_AT(IPD, total_blocks, 4);
BMIC_AT(IPD, reserved_blocks, 8);
BMIC_AT(IPD, vendor, 12);
BMIC_AT(IPD, model, 20);
BMIC_AT(IPD, serial_number, 52);
BMIC_AT(IPD, firmware_revision, 92);
BMIC_AT(IPD, last_failure_reason, 102);
BMIC_AT(IPD, status_flags, 103);
BMIC_AT(IPD, config_flags, 104);
BMIC_AT(IPD, port, 112);
BMIC_AT(IPD, box, 114);
BMIC_AT(IPD, bay, 115);
BMIC_AT(IPD, rotational_speed, 116);
BMIC_AT(IPD, interface_type, 120);
BMIC_AT(IPD, total_blocks_64, 122);
BMIC_AT(IPD, enclosure_box, 1220);
BMIC_AT(IPD, drive_flags, 1222);
BMIC_AT(IPD, path_present, 1736);
BMIC_AT(IPD, path_failed, 1737);
BMIC_AT(IPD, active_path, 1738);
BMIC_AT(IPD, path_ports, 1739);
BMIC_AT(IPD, path_boxes, 1755);
BMIC_AT(IPD, power_on_hours, 1858);
BMIC_AT(IPD, percent_endurance_used, 1860);
BMIC_AT(IPD, carrier_auth_marker, 1862);
BMIC_AT(IPD, carrier_auth_result, 1863);
BMIC_AT(IPD, carrier_app_fw_rev, 1864);
BMIC_AT(IPD, carrier_boot_fw_rev, 1865);
BMIC_AT(IPD, erase_capabilities, 1866);
BMIC_AT(IPD, encryption_flags, 1932);
static_assert(sizeof(IPD::path_ports) == 16 && offsetof(IPD, path_boxes) + 8 == 1763);
inline constexpr Range kIpdNamed[] = {
    BMIC_RANGE(IPD, block_size), BMIC_RANGE(IPD, total_blocks), BMIC_RANGE(IPD, reserved_blocks),
    BMIC_RANGE(IPD, vendor), BMIC_RANGE(IPD, model), BMIC_RANGE(IPD, serial_number),
    BMIC_RANGE(IPD, firmware_revision), BMIC_RANGE(IPD, last_failure_reason),
    BMIC_RANGE(IPD, status_flags), BMIC_RANGE(IPD, config_flags), BMIC_RANGE(IPD, port),
    BMIC_RANGE(IPD, box), BMIC_RANGE(IPD, bay), BMIC_RANGE(IPD, rotational_speed),
    BMIC_RANGE(IPD, interface_type), BMIC_RANGE(IPD, total_blocks_64), BMIC_RANGE(IPD, enclosure_box),
    BMIC_RANGE(IPD, drive_flags), BMIC_RANGE(IPD, path_present), BMIC_RANGE(IPD, path_failed),
    BMIC_RANGE(IPD, active_path), BMIC_RANGE(IPD, path_ports), BMIC_RANGE(IPD, path_boxes),
    BMIC_RANGE(IPD, power_on_hours), BMIC_RANGE(IPD, percent_endurance_used),
    BMIC_RANGE(IPD, carrier_auth_marker), BMIC_RANGE(IPD, carrier_auth_result),
    BMIC_RANGE(IPD, carrier_app_fw_rev), BMIC_RANGE(IPD, carrier_boot_fw_rev),
    BMIC_RANGE(IPD, erase_capabilities), BMIC_RANGE(IPD, encryption_flags)};
static_assert(clear_of(offsetof(IPD, negotiated_speed_mbps), 4, kIpdNamed));

using STATS = bmic_monitor_performance_statistics_t;
static_assert(sizeof(STATS) == 256);
BMIC_AT(STATS, aborted_commands, 202);
BMIC_AT(STATS, bad_target_errors, 206);
BMIC_AT(STATS, ecc_recovered_read_errors, 88);
BMIC_AT(STATS, format_errors, 162);
BMIC_AT(STATS, hard_read_errors, 80);
BMIC_AT(STATS, hard_write_errors, 104);
BMIC_AT(STATS, hardware_errors, 200);
BMIC_AT(STATS, hot_plug_count, 182);
BMIC_AT(STATS, media_failures, 198);
BMIC_AT(STATS, not_ready_errors, 166);
BMIC_AT(STATS, other_timeouts, 152);
BMIC_AT(STATS, scsi_bus_faults, 178);
BMIC_AT(STATS, sectors_read, 72);
BMIC_AT(STATS, sectors_written, 96);
BMIC_AT(STATS, seek_count, 112);
BMIC_AT(STATS, seek_errors, 120);
BMIC_AT(STATS, spin_up_errors, 156);
BMIC_AT(STATS, drq_timeouts, 150);
BMIC_AT(STATS, retry_recovered_read_errors, 84);
BMIC_AT(STATS, retry_recovered_write_errors, 108);
BMIC_AT(STATS, failed_read_recovers, 158);
BMIC_AT(STATS, failed_write_recovers, 160);
BMIC_AT(STATS, service_minutes, 68);

using SC = bmic_sense_configuration_t;
static_assert(sizeof(SC) == 541);
BMIC_AT(SC, raid_variant, 6);
BMIC_AT(SC, mirror_count_a, 10);
BMIC_AT(SC, fault_tolerance, 12);
BMIC_AT(SC, mirror_count_b, 14);
BMIC_AT(SC, accel_flags, 26);
BMIC_AT(SC, first_block, 66);
BMIC_AT(SC, blocks_per_drive, 78);
BMIC_AT(SC, first_block_64, 234);
BMIC_AT(SC, blocks_per_drive_64, 242);
BMIC_AT(SC, volume_type, 268);
BMIC_AT(SC, cache_state, 269);
BMIC_AT(SC, related_lun, 271);
inline constexpr Range kScNamed[] = {
    BMIC_RANGE(SC, raid_variant), BMIC_RANGE(SC, mirror_count_a), BMIC_RANGE(SC, fault_tolerance),
    BMIC_RANGE(SC, mirror_count_b), BMIC_RANGE(SC, accel_flags), BMIC_RANGE(SC, first_block),
    BMIC_RANGE(SC, blocks_per_drive), BMIC_RANGE(SC, first_block_64),
    BMIC_RANGE(SC, blocks_per_drive_64), BMIC_RANGE(SC, volume_type), BMIC_RANGE(SC, cache_state),
    BMIC_RANGE(SC, related_lun)};
static_assert(clear_of(offsetof(SC, stripe_size_blocks), 2, kScNamed));
static_assert(clear_of(offsetof(SC, mirror_info_flags), 1, kScNamed));
static_assert(clear_of(offsetof(SC, data_drives), 128, kScNamed));
static_assert(clear_of(offsetof(SC, spare_drives), 128, kScNamed));

using ILD = bmic_identify_logical_drive_t;
static_assert(sizeof(ILD) == 512);
BMIC_AT(ILD, block_size, 0);
BMIC_AT(ILD, total_blocks, 2);
BMIC_AT(ILD, label, 30);
BMIC_AT(ILD, total_blocks_low, 94);
BMIC_AT(ILD, total_blocks_high, 98);
BMIC_AT(ILD, unique_id, 102);

using LDS = bmic_identify_logical_drive_status_t;
static_assert(sizeof(LDS) == 1536);
BMIC_AT(LDS, status, 0);
BMIC_AT(LDS, blocks_remaining, 421);
BMIC_AT(LDS, spare_flags, 498);
BMIC_AT(LDS, erase_flags, 538);
BMIC_AT(LDS, blocks_remaining_low, 988);
BMIC_AT(LDS, blocks_remaining_high, 992);
BMIC_AT(LDS, encryption_flags, 1026);
inline constexpr Range kLdsNamed[] = {
    BMIC_RANGE(LDS, status), BMIC_RANGE(LDS, blocks_remaining), BMIC_RANGE(LDS, spare_flags),
    BMIC_RANGE(LDS, erase_flags), BMIC_RANGE(LDS, blocks_remaining_low),
    BMIC_RANGE(LDS, blocks_remaining_high), BMIC_RANGE(LDS, encryption_flags)};
static_assert(clear_of(offsetof(LDS, active_spares), 128, kLdsNamed));
static_assert(clear_of(offsetof(LDS, rebuilding_drives), 128, kLdsNamed));
static_assert(clear_of(offsetof(LDS, replaced_count), 1, kLdsNamed));
static_assert(clear_of(offsetof(LDS, replaced), sizeof(LDS::replaced), kLdsNamed));

using SBP = bmic_sense_bus_parameters_t;
static_assert(sizeof(SBP) == 512);
BMIC_AT(SBP, vendor, 8);
BMIC_AT(SBP, model, 16);
BMIC_AT(SBP, firmware_version, 32);
BMIC_AT(SBP, box_number, 105);
BMIC_AT(SBP, fault_flags, 107);
BMIC_AT(SBP, temperature_flags, 108);
BMIC_AT(SBP, present_flags, 109);
BMIC_AT(SBP, degraded_flags, 131);
BMIC_AT(SBP, port, 214);
BMIC_AT(SBP, drive_bays, 266);
BMIC_AT(SBP, serial_number, 268);
BMIC_AT(SBP, path_present, 423);
BMIC_AT(SBP, path_failed, 424);
BMIC_AT(SBP, active_path, 425);
BMIC_AT(SBP, path_ports, 426);
BMIC_AT(SBP, path_boxes, 442);

#undef BMIC_AT
#undef BMIC_RANGE

}  // namespace bmic_layout_check
