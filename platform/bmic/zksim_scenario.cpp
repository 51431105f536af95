// The scenario model of the controller simulator: healthy defaults for what
// a scenario adds, and the script statements of zksim.h.
#include "zksim.h"

#include <algorithm>
#include <cstring>
#include <type_traits>

#include "standin_text.h"

namespace zksim {

namespace {

// ---- defaults ------------------------------------------------------------------

std::uint64_t fnv1a(std::string_view text)
{
    // FNV-1a in 64 bits: each byte is mixed in by exclusive or and then multiplied by the prime,
    // in that order. Reading the characters as unsigned char keeps bytes above 127 from being
    // sign-extended into the upper bits. An empty text yields the starting value. The result
    // depends on the text alone, so ids built from it repeat from run to run.
    std::uint64_t h = 0xcbf29ce484222325ULL;
    for (unsigned char c : text) {
        h ^= c;
        h *= 0x100000001b3ULL;
    }
    return h;
}

// Recomputes the count from the map instead of stepping it, so it can be called after any
// insertion or removal. Up to 254 drives the byte holds the count and the extended field is 0;
// from 255 on the byte stays at 255 and the extended field holds the number: 254 gives 254 and 0,
// 300 gives 255 and 300. A count written by a `set ic` statement lasts until the next drive is
// added or removed.
void count_logical_drives(Controller &c)
{
    std::size_t n = c.logical.size();
    if (n < 255) {
        c.identify.num_logical_drives = static_cast<std::uint8_t>(n);
        c.identify.extended_logical_drive_count.set(0);
    } else {
        c.identify.num_logical_drives = 255;
        c.identify.extended_logical_drive_count.set(static_cast<std::uint16_t>(n));
    }
}

// Drive n is bit n % 8, lowest first, of byte n / 8: drive 10 is mask 0x04 in byte 1. The caller
// must pass at least 128 bytes, enough for drives 0 to 1023.
void set_bit(std::uint8_t *bits, int n, bool on)
{
    // Physical drives may be numbered up to 65535 and reach this point through pd() and
    // remove_pd(), so larger numbers have to be dropped before they index past the bitmap.
    if (n < 0 || n > 1023)
        return;
    std::uint8_t mask = static_cast<std::uint8_t>(1u << (n % 8));
    if (on)
        bits[n / 8] |= mask;
    else
        bits[n / 8] &= static_cast<std::uint8_t>(~mask);
}

// Starts from an empty controller, so whatever is not assigned below is zero or empty: board id,
// LUN, slot and device node among them. A scenario has to give those itself if its commands are to
// be matched by them.
void init_controller(Controller &c, const std::string &name, Driver driver)
{
    c = Controller{};
    c.name = name;
    c.driver = driver;
    switch (driver) {
    case Driver::Legacy:
        c.driverName = "qvzk";
        // The word differs by driver (1, 2 or 3) and stays in force until a `pci` statement with a
        // `word` option replaces it.
        c.pci.word = 1;
        break;
    case Driver::SoftwareRaid:
        c.driverName = "qvdzk";
        c.pci.word = 2;
        break;
    case Driver::Native:
        c.driverName = "nqvzk";
        c.pci.word = 3;
        break;
    }
    c.driverVersion = "1.0.0-zksim";
    put(c.identify.firmware_version, "1.00");
    c.identify.hotplug_support = 1;
    put(c.inquiry.vendor, "QVQ     ");
    put(c.inquiry.product, "ZKSIM CONTROLLER");
    put(c.inquiry.revision, "1.00");
    // Including the name gives controllers different serial numbers; put() cuts the text if a long
    // name passes the end of the field.
    put(c.subsystemInfo.serial_number, "ZKSN" + name);
    c.subsystemInfo.internal_port_count = 2;
    c.postedWriteStatus.cache_flags.set(0x1);  // cache enabled
    c.postedWriteStatus.battery_count.set(1);
    c.postedWriteStatus.charged_battery_mask.set(1);
    c.postedWriteStatus.cache_board_present = 1;
    c.postedWriteStatus.cache_size_mib.set(1024);
    c.postedWriteStatus.total_cache_mib.set(1024);
    c.postedWriteStatus.backup_power_kind = 1;
    // The length covers the whole reply structure, whichever drives have an erase code. `set
    // erase.length` can replace it.
    c.eraseProgress.length.set(sizeof(bmic_sense_erase_progress_t));
}

// The controller is passed in only for its name, which goes into the serial number. The caller
// enters the drive in the controller's bitmap, not this function.
void init_physical(Controller &c, PhysicalDrive &d, std::uint16_t n)
{
    d = PhysicalDrive{};
    d.number = n;
    auto &r = d.identify;
    r.block_size.set(512);
    // 585937500 blocks of 512 bytes are exactly 300,000,000,000 bytes.
    r.total_blocks.set(585937500);  // 300 GB
    r.reserved_blocks.set(32768);
    put(r.vendor, "ZKSIM");
    put(r.model, "ZKSIM ZS300 SAS");
    // Drive 3 of controller A gets "ZKSAP3", so the same drive number on two controllers still has
    // two serial numbers.
    put(r.serial_number, "ZKS" + c.name + "P" + std::to_string(n));
    put(r.firmware_revision, "ZK01");
    r.status_flags = 0x01;  // in service
    put(r.port, "1I");
    r.box = 1;
    // Bays count from one while drive numbers count from zero: drive 0 sits in bay 1.
    r.bay = static_cast<std::uint8_t>(n + 1);
    r.rotational_speed.set(10000);
    r.interface_type = 2;  // SAS
    r.negotiated_speed_mbps.set(12000);
    r.enclosure_box = 1;
    // A single path by default: just the lowest bit is set, and just the first entry of path_boxes
    // is filled. A scenario that wants two paths sets the mask to 0x03 along with the ports and
    // boxes.
    r.path_present = 0x01;
    put(r.path_ports, "1I");
    r.path_boxes[0] = 1;
}

// Builds a drive with no level or members; those come from Controller::members(). The capacity and
// blocks per drive are fixed defaults and are not worked out from the member drives.
void init_logical(Controller &c, LogicalDrive &d, std::uint32_t n)
{
    d = LogicalDrive{};
    d.number = n;
    d.identify.block_size.set(512);
    d.identify.total_blocks.set(1000000);
    // The label is one above the number: logical drive 0 is "Logical Drive 1".
    put(d.identify.label, "Logical Drive " + std::to_string(n + 1));
    // The unique id has three parts: bytes 0 to 7 are the hash of the controller's name, 8 to 11 a
    // fixed tag, and 12 to 15 the drive number. Drives of one controller differ in the last part,
    // drives with the same number on different controllers in the first.
    std::uint64_t h = fnv1a(c.name);
    for (int i = 0; i < 8; ++i)
        d.identify.unique_id[i] = static_cast<std::uint8_t>(h >> (56 - 8 * i));
    // Four bytes are copied, leaving out the literal's terminating zero, because byte 12 already
    // belongs to the number.
    std::memcpy(d.identify.unique_id + 8, "ZKLD", 4);
    // Highest byte first: drive 258 ends in 00 00 01 02.
    for (int i = 0; i < 4; ++i)
        d.identify.unique_id[12 + i] = static_cast<std::uint8_t>(n >> (24 - 8 * i));
    d.configuration.blocks_per_drive.set(500000);
    d.configuration.stripe_size_blocks.set(512);
    d.configuration.volume_type = 2;  // data volume
    d.configuration.related_lun.set(0xFFFF);
}

// The index serves as the map key, the reported box number and the first path's box, so the three
// agree until a script sets one of them. Scripts accept indexes up to 255, which fit the byte
// fields.
void init_box(Controller &c, Box &b, std::uint32_t index)
{
    b = Box{};
    b.index = index;
    auto &r = b.busParameters;
    put(r.vendor, "QVQ");
    put(r.model, "ZKS DRIVE CAGE");
    put(r.firmware_version, "0100");
    r.box_number = static_cast<std::uint8_t>(index);
    r.present_flags = 0x0B;  // fan, temperature sensor, redundant power
    put(r.port, "1I");
    r.drive_bays = 8;
    put(r.serial_number, "ZKSB" + c.name + std::to_string(index));
    r.path_present = 0x01;
    put(r.path_ports, "1I");
    r.path_boxes[0] = static_cast<std::uint8_t>(index);
}

// What a level means in the sense-configuration reply: tolerance goes into fault_tolerance and
// variant into raid_variant. The name is the word a script uses.
struct Level {
    const char *name;
    Raid raid;
    std::uint16_t tolerance;
    std::uint8_t variant;
};

// Tolerance alone does not tell the levels apart: raid5 and raid50 are both 3 and differ in the
// variant, 2 against 4. raid1trv and raid10trv match in both columns; members() separates them by
// their mirror counts. Each Raid value needs a row here, or members() would leave the drive's
// former level in place.
constexpr Level kLevels[] = {
    {"raid0", Raid::Raid0, 0, 0},       {"raid1", Raid::Raid1, 2, 0},      {"raid10", Raid::Raid10, 2, 0},
    {"raid4", Raid::Raid4, 1, 2},       {"raid5", Raid::Raid5, 3, 2},      {"raid50", Raid::Raid50, 3, 4},
    {"raid51", Raid::Raid51, 4, 0},     {"raid6", Raid::Raid6, 5, 2},      {"raid60", Raid::Raid60, 5, 7},
    {"raid1trv", Raid::Raid1Trv, 6, 0}, {"raid10trv", Raid::Raid10Trv, 6, 0}, {"raidram", Raid::RaidRam, 128, 0},
};

// ---- fields by name ------------------------------------------------------------------

enum class Kind { Number, Text, Bytes, Bitmap };

// Locates one member inside a reply structure by byte offset and size, so that set_value() can
// write any reply through a plain byte pointer without knowing its type.
struct Field {
    const char *name;
    std::size_t offset;
    std::size_t size;
    Kind kind;
};

// Picks the value syntax from the member's C++ type, so the tables below need no column for it and
// follow a change of type in the layout header.
template <class M>
constexpr Kind kind_for()
{
    // The order of the tests matters. The bitmap is a structure and would otherwise end up as a
    // number, and character arrays have to be caught before the general array case. What remains,
    // plain integers and the integer wrappers with set(), counts as a number.
    if constexpr (std::is_same_v<M, bmic_drive_bitmap_t>)
        return Kind::Bitmap;
    else if constexpr (std::is_array_v<M> && std::is_same_v<std::remove_extent_t<M>, char>)
        return Kind::Text;
    else if constexpr (std::is_array_v<M>)
        return Kind::Bytes;
    else
        return Kind::Number;
}

// The member's own name becomes the name scripts use, so renaming a member in the layout header
// also changes which `set` statements are accepted.
#define F(T, f) Field{#f, offsetof(T, f), sizeof(T::f), kind_for<decltype(T::f)>()}

using IC = bmic_identify_controller_t;
// A member missing from its table cannot be set by name, though `raw` still reaches its bytes.
const Field kIcFields[] = {
    F(IC, num_logical_drives), F(IC, firmware_version), F(IC, board_id), F(IC, scsi_bus_count),
    F(IC, rdx_flags), F(IC, erase_flags), F(IC, volume_flags), F(IC, encryption_support),
    F(IC, extended_logical_drive_count), F(IC, enclosure_count), F(IC, controller_flags),
    F(IC, extended_flags), F(IC, encryption_flags), F(IC, capability_flags), F(IC, hotplug_support),
    F(IC, drive_number_offset), F(IC, physical_drives)};
using PWS = bmic_posted_write_status_t;
// cache_enabled_drives is a byte array here, not the bitmap type, so `set` takes hexadecimal
// digits for it and not a drive list: "03" enables drives 0 and 1 and clears the rest. The `cache`
// statement changes a single drive's bit instead.
const Field kPwsFields[] = {
    F(PWS, split_read_size), F(PWS, split_write_size), F(PWS, cache_config_status), F(PWS, cache_flags),
    F(PWS, disable_code), F(PWS, total_cache_mib), F(PWS, battery_count), F(PWS, charged_battery_mask),
    F(PWS, cache_parity_read_errors), F(PWS, cache_parity_write_errors), F(PWS, failed_battery_mask),
    F(PWS, cache_board_present), F(PWS, cache_size_mib), F(PWS, cache_read_percent),
    F(PWS, cache_write_percent), F(PWS, backup_power_kind), F(PWS, cache_enabled_drives)};
using SSI = bmic_sense_subsystem_info_t;
const Field kSsiFields[] = {
    F(SSI, serial_number), F(SSI, cache_serial_number), F(SSI, internal_port_count),
    F(SSI, external_port_count), F(SSI, controller_temperature), F(SSI, cache_module_temperature),
    F(SSI, supercap_temperature)};
using CP = bmic_controller_parameters_t;
const Field kCpFields[] = {F(CP, rebuild_priority), F(CP, expand_priority), F(CP, hba_mode_flags)};
using INQ = bmic_inquiry_t;
const Field kInqFields[] = {F(INQ, peripheral), F(INQ, vendor), F(INQ, product), F(INQ, revision)};
using EP = bmic_sense_erase_progress_t;
// Setting either drive array by name rewrites all of it, zeros after the given bytes; the `erase`
// statement changes one entry and keeps the others.
const Field kEraseFields[] = {F(EP, length), F(EP, logical_drive_count), F(EP, physical_drive_count),
                              F(EP, logical_drives), F(EP, physical_drives)};
using IPD = bmic_identify_physical_device_t;
// The 32-bit and 64-bit block counts are separate entries, and setting one does not adjust the
// other. config_flags also carries the data and spare bits that members() maintains, so a later
// `ld` statement with members may change what was set here.
const Field kIpdFields[] = {
    F(IPD, block_size), F(IPD, total_blocks), F(IPD, reserved_blocks), F(IPD, vendor), F(IPD, model),
    F(IPD, serial_number), F(IPD, firmware_revision), F(IPD, last_failure_reason), F(IPD, status_flags),
    F(IPD, config_flags), F(IPD, port), F(IPD, box), F(IPD, bay), F(IPD, rotational_speed),
    F(IPD, interface_type), F(IPD, total_blocks_64), F(IPD, negotiated_speed_mbps), F(IPD, enclosure_box),
    F(IPD, drive_flags), F(IPD, path_present), F(IPD, path_failed), F(IPD, active_path), F(IPD, path_ports),
    F(IPD, path_boxes), F(IPD, power_on_hours), F(IPD, percent_endurance_used), F(IPD, carrier_auth_marker),
    F(IPD, carrier_auth_result), F(IPD, carrier_app_fw_rev), F(IPD, carrier_boot_fw_rev),
    F(IPD, erase_capabilities), F(IPD, encryption_flags)};
using STATS = bmic_monitor_performance_statistics_t;
// These counters start at zero for a new drive, because init_physical() clears the whole
// PhysicalDrive and sets defaults in the identify reply alone.
const Field kStatsFields[] = {
    F(STATS, service_minutes), F(STATS, sectors_read), F(STATS, hard_read_errors),
    F(STATS, retry_recovered_read_errors), F(STATS, ecc_recovered_read_errors), F(STATS, sectors_written),
    F(STATS, hard_write_errors), F(STATS, retry_recovered_write_errors), F(STATS, seek_count),
    F(STATS, seek_errors), F(STATS, drq_timeouts), F(STATS, other_timeouts), F(STATS, spin_up_errors),
    F(STATS, failed_read_recovers), F(STATS, failed_write_recovers), F(STATS, format_errors),
    F(STATS, not_ready_errors), F(STATS, scsi_bus_faults), F(STATS, hot_plug_count), F(STATS, media_failures),
    F(STATS, hardware_errors), F(STATS, aborted_commands), F(STATS, bad_target_errors)};
using SC = bmic_sense_configuration_t;
// Setting data_drives or spare_drives here changes only the bitmap. The drives' own flags and the
// parity groups follow only when the members are given with an `ld` statement.
const Field kScFields[] = {
    F(SC, raid_variant), F(SC, mirror_count_a), F(SC, fault_tolerance), F(SC, mirror_count_b),
    F(SC, accel_flags), F(SC, first_block), F(SC, blocks_per_drive), F(SC, stripe_size_blocks),
    F(SC, mirror_info_flags), F(SC, first_block_64), F(SC, blocks_per_drive_64), F(SC, volume_type),
    F(SC, cache_state), F(SC, related_lun), F(SC, data_drives), F(SC, spare_drives)};
using ILD = bmic_identify_logical_drive_t;
const Field kIldFields[] = {F(ILD, block_size),       F(ILD, total_blocks),      F(ILD, label),
                            F(ILD, total_blocks_low), F(ILD, total_blocks_high), F(ILD, unique_id)};
using LDS = bmic_identify_logical_drive_status_t;
// The list of replaced drives is left out because it has a statement of its own, `replaced`, which
// also writes replaced_count. Setting the count by name does not touch the list.
const Field kStatusFields[] = {
    F(LDS, status), F(LDS, blocks_remaining), F(LDS, spare_flags), F(LDS, erase_flags),
    F(LDS, active_spares), F(LDS, rebuilding_drives), F(LDS, blocks_remaining_low),
    F(LDS, blocks_remaining_high), F(LDS, encryption_flags), F(LDS, replaced_count)};
using SBP = bmic_sense_bus_parameters_t;
const Field kSbpFields[] = {
    F(SBP, vendor), F(SBP, model), F(SBP, firmware_version), F(SBP, box_number), F(SBP, fault_flags),
    F(SBP, temperature_flags), F(SBP, present_flags), F(SBP, degraded_flags), F(SBP, port),
    F(SBP, drive_bays), F(SBP, serial_number), F(SBP, path_present), F(SBP, path_failed),
    F(SBP, active_path), F(SBP, path_ports), F(SBP, path_boxes)};

#undef F

// Ties a reply's script name to its field table. The table is held as a pointer, which loses the
// array's length, so the count is stored beside it.
struct Reply {
    const char *name;
    const Field *fields;
    std::size_t count;
    const char *item;  // "" controller, else the item kind it belongs to
};

// The compiler deduces N from the array, so the count cannot drift from the table when fields are
// added.
template <std::size_t N>
constexpr Reply reply(const char *name, const Field (&fields)[N], const char *item)
{
    return Reply{name, fields, N, item};
}

// A new reply needs a row here and a branch in Scenario::apply(), where the name is turned into
// the structure's address; the last branch there takes any name not handled before it as the box
// reply.
const Reply kReplies[] = {
    reply("ic", kIcFields, ""),       reply("pws", kPwsFields, ""),      reply("ssi", kSsiFields, ""),
    reply("cp", kCpFields, ""),       reply("inq", kInqFields, ""),      reply("erase", kEraseFields, ""),
    reply("ipd", kIpdFields, "pd"),   reply("stats", kStatsFields, "pd"), reply("sc", kScFields, "ld"),
    reply("ild", kIldFields, "ld"),   reply("status", kStatusFields, "ld"), reply("sbp", kSbpFields, "box"),
};

// Names are compared exactly, and an unknown one gives null, which apply() reports as an error.
const Reply *find_reply(const std::string &name)
{
    for (const Reply &r : kReplies)
        if (name == r.name)
            return &r;
    return nullptr;
}

// ---- value parsing -------------------------------------------------------------------------

bool parse_drives(const std::string &word, std::vector<int> &out)
{
    // Turns "0-2,5" into 0, 1, 2, 5, in the order written and with repeats kept. The order matters
    // to members(), which splits parity groups by position. After a failure the output may hold
    // the items read so far, so callers must not use it.
    out.clear();
    if (word == "none")
        return true;
    std::size_t pos = 0;
    // The comparison includes the end of the word, so the text after a last comma is handed to the
    // number parser even when it is empty, instead of being passed over.
    while (pos <= word.size()) {
        std::size_t comma = word.find(',', pos);
        std::string item = word.substr(pos, comma == std::string::npos ? std::string::npos : comma - pos);
        std::size_t dash = item.find('-');
        std::uint64_t a = 0, b = 0;
        // A single number is treated as a range of one. Both ends are limited to 1023, the last
        // drive a bitmap holds, and a descending range such as "5-3" is refused.
        if (dash == std::string::npos) {
            if (!standin_text::parse_u64(item, a, 1023))
                return false;
            b = a;
        } else if (!standin_text::parse_u64(item.substr(0, dash), a, 1023) ||
                   !standin_text::parse_u64(item.substr(dash + 1), b, 1023) || b < a) {
            return false;
        }
        for (std::uint64_t d = a; d <= b; ++d)
            out.push_back(static_cast<int>(d));
        if (comma == std::string::npos)
            break;
        pos = comma + 1;
    }
    return true;
}

// Joins the words from index `from` on into one byte sequence, two digits per byte: "0102" and
// "ff" give 01 02 FF. If there are no words left it succeeds with no bytes, so a caller that needs
// data checks the word count itself.
bool parse_hex_bytes(const std::vector<std::string> &words, std::size_t from, std::vector<std::uint8_t> &out)
{
    out.clear();
    for (std::size_t i = from; i < words.size(); ++i) {
        const std::string &w = words[i];
        // An odd number of digits would leave half a byte, so it is refused rather than padded.
        if (w.empty() || w.size() % 2 != 0)
            return false;
        for (std::size_t j = 0; j < w.size(); j += 2) {
            std::uint64_t b = 0;
            if (!standin_text::parse_hex(std::string_view(w).substr(j, 2), b, 255))
                return false;
            out.push_back(static_cast<std::uint8_t>(b));
        }
    }
    return true;
}

// Each kind checks its value completely before writing, so a failure leaves the reply as it was
// and only fills in the error text. The caller must pass the structure that the field's table was
// made for, since nothing here can check the offset against it.
bool set_value(std::uint8_t *base, const Field &f, const std::string &value, std::string &error)
{
    std::uint8_t *at = base + f.offset;
    switch (f.kind) {
    case Kind::Number: {
        // Eight bytes are handled apart because shifting a 64-bit value by 64 is undefined. For
        // two bytes the formula gives 65535.
        std::uint64_t max = f.size == 8 ? UINT64_MAX : (std::uint64_t(1) << (8 * f.size)) - 1;
        std::uint64_t v = 0;
        if (!standin_text::parse_u64(value, v, max)) {
            error = "not a number of " + std::to_string(f.size) + " bytes: " + value;
            return false;
        }
        // Bytes are stored lowest first, whatever the host's order or the field's alignment:
        // 0x1234 in a two-byte field becomes 34 12.
        for (std::size_t i = 0; i < f.size; ++i)
            at[i] = static_cast<std::uint8_t>(v >> (8 * i));
        return true;
    }
    case Kind::Text:
        // A text exactly as long as the field is accepted and then has no terminating zero, as
        // fixed-width reply fields allow.
        if (value.size() > f.size) {
            error = std::string(f.name) + " holds at most " + std::to_string(f.size) + " characters";
            return false;
        }
        std::memset(at, 0, f.size);
        std::memcpy(at, value.data(), value.size());
        return true;
    case Kind::Bytes: {
        std::vector<std::uint8_t> bytes;
        if (!parse_hex_bytes({value}, 0, bytes) || bytes.size() > f.size) {
            error = std::string(f.name) + " takes up to " + std::to_string(f.size) + " bytes in hexadecimal";
            return false;
        }
        // Clearing first makes the result depend on this statement alone: a short value does not
        // leave the tail of an earlier, longer one behind.
        std::memset(at, 0, f.size);
        std::memcpy(at, bytes.data(), bytes.size());
        return true;
    }
    case Kind::Bitmap: {
        std::vector<int> drives;
        if (!parse_drives(value, drives)) {
            error = "not a drive list: " + value;
            return false;
        }
        // Built from an empty bitmap, so the list replaces the former drives instead of adding to
        // them, and "none" clears them all.
        bmic_drive_bitmap_t bitmap{};
        put_drives(bitmap, drives);
        std::memcpy(at, &bitmap, sizeof bitmap);
        return true;
    }
    }
    return false;
}

// Reads words such as "3:7" into pairs of 16-bit numbers. No words at all is a success with an
// empty list, which is how a bare `parity` or `replaced` statement clears what was there.
bool parse_pairs(const std::vector<std::string> &words, std::size_t from,
                 std::vector<std::pair<std::uint16_t, std::uint16_t>> &out)
{
    out.clear();
    for (std::size_t i = from; i < words.size(); ++i) {
        std::size_t colon = words[i].find(':');
        std::uint64_t a = 0, b = 0;
        if (colon == std::string::npos || !standin_text::parse_u64(words[i].substr(0, colon), a, 0xFFFF) ||
            !standin_text::parse_u64(words[i].substr(colon + 1), b, 0xFFFF))
            return false;
        out.emplace_back(static_cast<std::uint16_t>(a), static_cast<std::uint16_t>(b));
    }
    return true;
}

// The digits are in the order of the address bytes: "0000000000004000" puts 0x40 in byte 6. All 16
// digits are required, so a shortened address is not filled up by guesswork.
bool parse_lun(const std::string &word, std::uint8_t (&lun)[8])
{
    if (word.size() != 16)
        return false;
    for (int i = 0; i < 8; ++i) {
        std::uint64_t b = 0;
        if (!standin_text::parse_hex(std::string_view(word).substr(i * 2, 2), b, 255))
            return false;
        lun[i] = static_cast<std::uint8_t>(b);
    }
    return true;
}

bool parse_pci(const std::string &word, bmic_pci_info_t &pci)
{
    // Each search starts behind the separator found before it, and a missing one carries npos
    // forward, so the single test of `dot` covers all three.
    std::size_t c1 = word.find(':');
    std::size_t c2 = c1 == std::string::npos ? c1 : word.find(':', c1 + 1);
    std::size_t dot = c2 == std::string::npos ? c2 : word.find('.', c2 + 1);
    if (dot == std::string::npos)
        return false;
    std::uint64_t seg = 0, bus = 0, dev = 0, fn = 0;
    std::string_view w(word);
    // The limits are those of PCI addressing: 5 bits of device and 3 of function. "0000:0a:1f.3"
    // is bus 10, device 31, function 3.
    if (!standin_text::parse_hex(w.substr(0, c1), seg, 0xFFFF) ||
        !standin_text::parse_hex(w.substr(c1 + 1, c2 - c1 - 1), bus, 0xFF) ||
        !standin_text::parse_hex(w.substr(c2 + 1, dot - c2 - 1), dev, 0x1F) ||
        !standin_text::parse_hex(w.substr(dot + 1), fn, 7))
        return false;
    // Assigned only after all four parts have parsed. The structure's word is not part of the
    // address and keeps its value.
    pci.segment = static_cast<std::uint32_t>(seg);
    pci.bus = static_cast<std::uint8_t>(bus);
    pci.device = static_cast<std::uint8_t>(dev);
    pci.function = static_cast<std::uint8_t>(fn);
    return true;
}

// Leaves the output alone when the word is no driver. That lets apply() try the word after a
// controller's name as a driver first and otherwise read it as an option.
bool parse_driver(const std::string &word, Driver &d)
{
    if (word == "legacy")
        d = Driver::Legacy;
    else if (word == "swraid")
        d = Driver::SoftwareRaid;
    else if (word == "native")
        d = Driver::Native;
    else
        return false;
    return true;
}

}  // namespace

// Only adds bits. Callers that mean to replace a list clear the bitmap first.
void put_drives(bmic_drive_bitmap_t &bitmap, const std::vector<int> &drives)
{
    for (int d : drives)
        set_bit(bitmap.bits, d, true);
}

// ---- controller items -------------------------------------------------------------------------

PhysicalDrive &Controller::pd(std::uint16_t number)
{
    // An existing drive comes back untouched, so a script can select it again without losing what
    // it has set. The reference stays valid while other drives are added, since a std::map does
    // not move its elements, and ends with remove_pd().
    auto it = physical.find(number);
    if (it != physical.end())
        return it->second;
    PhysicalDrive &d = physical[number];
    init_physical(*this, d, number);
    // The map takes any 16-bit number, but a drive above 1023 gets no bit and so does not show in
    // the controller's bitmap.
    set_bit(identify.physical_drives.bits, number, true);
    return d;
}

LogicalDrive &Controller::ld(std::uint32_t number)
{
    auto it = logical.find(number);
    if (it != logical.end())
        return it->second;
    LogicalDrive &d = logical[number];
    init_logical(*this, d, number);
    // A new logical drive starts with its accelerator on; `cache off` clears the bit again.
    set_bit(postedWriteStatus.cache_enabled_drives, static_cast<int>(number), true);
    // Has to follow the insertion, because the count is read from the map's size.
    count_logical_drives(*this);
    return d;
}

Box &Controller::box(std::uint32_t index)
{
    auto it = boxes.find(index);
    if (it != boxes.end())
        return it->second;
    Box &b = boxes[index];
    init_box(*this, b, index);
    // Indexes 0 to 255 allow 256 boxes, one more than the byte can express, so the count stops at
    // 255.
    identify.enclosure_count = static_cast<std::uint8_t>(std::min<std::size_t>(boxes.size(), 255));
    return b;
}

// Removing a drive that is not there changes nothing. Logical drives that list the number keep it
// in their member bitmaps, which lets a scenario show an array with a missing drive.
void Controller::remove_pd(std::uint16_t number)
{
    physical.erase(number);
    set_bit(identify.physical_drives.bits, number, false);
}

void Controller::remove_ld(std::uint32_t number)
{
    logical.erase(number);
    // Recounting handles the step back over the limit too: going from 255 drives to 254 moves the
    // count from the extended field into the byte.
    count_logical_drives(*this);
}

void Controller::remove_box(std::uint32_t index)
{
    boxes.erase(index);
    identify.enclosure_count = static_cast<std::uint8_t>(std::min<std::size_t>(boxes.size(), 255));
}

// Level, member bitmaps and parity groups are replaced as a whole at each call. The physical
// drives must exist beforehand for their own flags to follow: in a script, the `pd` statements
// come before the `ld` statement that names them, as a drive added later starts without a data or
// spare bit.
void Controller::members(LogicalDrive &drive, Raid level, const std::vector<int> &data,
                         const std::vector<int> &spares)
{
    auto &sc = drive.configuration;
    for (const Level &l : kLevels)
        if (l.raid == level) {
            sc.fault_tolerance.set(l.tolerance);
            sc.raid_variant = l.variant;
        }
    // Reset for every level, so a drive changed from a triple mirror to another level does not
    // keep its counts. The two triple-mirror levels have the same table values and are told apart
    // by 3 and 1 against 2 and 1.
    sc.mirror_count_a.set(0);
    sc.mirror_count_b.set(0);
    if (level == Raid::Raid10Trv) {
        sc.mirror_count_a.set(3);
        sc.mirror_count_b.set(1);
    } else if (level == Raid::Raid1Trv) {
        sc.mirror_count_a.set(2);
        sc.mirror_count_b.set(1);
    }
    // put_drives() only adds, so the old members must be cleared first.
    sc.data_drives = bmic_drive_bitmap_t{};
    sc.spare_drives = bmic_drive_bitmap_t{};
    put_drives(sc.data_drives, data);
    put_drives(sc.spare_drives, spares);
    drive.parityGroups.clear();
    sc.mirror_info_flags = 0;
    if (level == Raid::Raid50 || level == Raid::Raid60) {
        sc.mirror_info_flags = 1;
        for (std::size_t i = 0; i < data.size(); ++i) {
            bmic_parity_group_entry_t e{};
            e.drive.set(static_cast<std::uint16_t>(data[i]));
            // Rounding up gives the first group the extra drive: of five data drives, three go to
            // group 0 and two to group 1. The split follows the order of the list, not the drive
            // numbers.
            e.group.set(i < (data.size() + 1) / 2 ? 0 : 1);
            drive.parityGroups.push_back(e);
        }
    }
    // Combined with what is there, so flags a script has set in the same byte survive.
    if (!spares.empty())
        drive.status.spare_flags |= 0x20;
    // Clearing both bits before setting one keeps a drive from counting as data and spare at once.
    // The spares come second, so a drive named in both lists ends up as a spare. Numbers without a
    // physical drive are passed over.
    for (int d : data)
        if (auto it = physical.find(static_cast<std::uint16_t>(d)); it != physical.end())
            it->second.identify.config_flags = (it->second.identify.config_flags & ~0x60) | 0x20;
    for (int d : spares)
        if (auto it = physical.find(static_cast<std::uint16_t>(d)); it != physical.end())
            it->second.identify.config_flags = (it->second.identify.config_flags & ~0x60) | 0x40;
}

// ---- scenario ----------------------------------------------------------------------------------

Controller &Scenario::controller(const std::string &name, Driver driver)
{
    // For a known name the driver argument is ignored and the controller keeps its own. The
    // returned reference points into a vector, so adding another controller may invalidate it.
    if (Controller *c = find(name))
        return *c;
    controllers.emplace_back();
    init_controller(controllers.back(), name, driver);
    return controllers.back();
}

// Gives null for an unknown name. The pointer is good only until a controller is added or removed.
Controller *Scenario::find(const std::string &name)
{
    for (auto &c : controllers)
        if (c.name == name)
            return &c;
    return nullptr;
}

const Controller *Scenario::find(const std::string &name) const
{
    for (const auto &c : controllers)
        if (c.name == name)
            return &c;
    return nullptr;
}

bool Scenario::native_driver_present() const
{
    // An explicit statement outranks the rule based on the controllers' drivers.
    if (nativeDriver >= 0)
        return nativeDriver == 1;
    bool legacy = false, other = false;
    for (const auto &c : controllers)
        (c.driver == Driver::Legacy ? legacy : other) = true;
    // Legacy controllers alone mean absent. A mix of legacy and another kind means present, and so
    // does a scenario with no controllers.
    return !(legacy && !other);
}

// Works line by line: cut the comment, split into words, then act on the first word. The selected
// controller and item are members, so a second call carries on with the selection the first one
// left. The first error ends the call, and nothing is rolled back.
bool Scenario::apply(std::string_view script, std::string &error)
{
    int lineNumber = 0;
    std::size_t pos = 0;
    while (pos <= script.size()) {
        std::size_t nl = script.find('\n', pos);
        std::string_view raw = script.substr(pos, nl == std::string_view::npos ? std::string_view::npos : nl - pos);
        // Moving past the end stops the loop when no newline is left. A script that ends in a
        // newline yields one more, empty line, which is skipped below.
        pos = nl == std::string_view::npos ? script.size() + 1 : nl + 1;
        ++lineNumber;
        std::string text(raw);
        // Comments: a "#" outside quotes.
        bool quoted = false;
        // A backslash inside quotes hides the next character, so an escaped quote does not close
        // the text. In `"a#b" # note` the first mark belongs to the value and the second starts
        // the comment.
        for (std::size_t i = 0; i < text.size(); ++i) {
            if (text[i] == '\\' && quoted)
                ++i;
            else if (text[i] == '"')
                quoted = !quoted;
            else if (text[i] == '#' && !quoted) {
                text.resize(i);
                break;
            }
        }
        std::vector<std::string> w = standin_text::words(text);
        if (w.empty())
            continue;
        // Returns false itself, so a branch can report and leave in one statement. The line number
        // is counted before blank lines are skipped, so it matches the script as written.
        auto fail = [&](const std::string &why) {
            error = "line " + std::to_string(lineNumber) + ": " + why;
            return false;
        };
        const std::string &verb = w[0];
        // Looked up again for each line from the stored index, because a `controller` statement
        // may grow the vector and move its elements. The upper bound covers a vector shortened
        // from outside between two calls.
        Controller *c = current_ >= 0 && current_ < static_cast<int>(controllers.size()) ? &controllers[current_] : nullptr;
        auto needController = [&]() { return c != nullptr; };

        if (verb == "native-driver") {
            if (w.size() != 2 || (w[1] != "present" && w[1] != "absent"))
                return fail("expected: native-driver present|absent");
            nativeDriver = w[1] == "present" ? 1 : 0;
        } else if (verb == "controller") {
            if (w.size() < 2)
                return fail("expected: controller <name> [driver] [node <path>] [lun <hex>] [slot <n>] [nofile]");
            std::size_t i = 2;
            Controller *sel = find(w[1]);
            Driver driver{};
            // The driver word is what creates a controller, so it is refused for a name that
            // exists. For an existing controller any other word here falls through to the options.
            if (i < w.size() && parse_driver(w[i], driver)) {
                if (sel)
                    return fail("controller " + w[1] + " exists already");
                sel = &controller(w[1], driver);
                ++i;
            } else if (!sel) {
                return fail("a new controller needs its driver: legacy, swraid or native");
            }
            for (; i < w.size(); ++i) {
                // The one option without a value, so it is tested before the check for a missing
                // value.
                if (w[i] == "nofile") {
                    sel->createNode = false;
                } else if (i + 1 >= w.size()) {
                    return fail("missing value of " + w[i]);
                } else if (w[i] == "node") {
                    // The node becomes a file under KESTA_ROOT, and ".." could lead out of that
                    // folder. With at most 1023 characters, the overlong node that fills a
                    // discovery entry has to come from a scenario built in C++.
                    if (w[i + 1].empty() || w[i + 1][0] != '/' || w[i + 1].size() > 1023 ||
                        w[i + 1].find("..") != std::string::npos)
                        return fail("a device node is an absolute path without ..: " + w[i + 1]);
                    sel->node = w[++i];
                } else if (w[i] == "lun") {
                    if (!parse_lun(w[i + 1], sel->lun))
                        return fail("a LUN address is 16 hexadecimal digits: " + w[i + 1]);
                    ++i;
                } else if (w[i] == "slot") {
                    std::uint64_t s = 0;
                    if (!standin_text::parse_u64(w[i + 1], s, 0xFFFF))
                        return fail("bad slot " + w[i + 1]);
                    sel->slot = static_cast<std::uint16_t>(s);
                    ++i;
                } else {
                    return fail("unknown controller option " + w[i]);
                }
            }
            // Selected only once all options have passed, so a bad line leaves the earlier
            // selection in place. An index survives growth of the vector where a pointer would
            // not. The item is dropped because its number belonged to the controller selected
            // before.
            current_ = static_cast<int>(sel - controllers.data());
            currentItem_.clear();
        } else if (!needController()) {
            // The statements below all work on the selected controller. An unknown verb at this
            // stage gets this message too, as the verbs are compared later.
            return fail(verb + " before any controller");
        } else if (verb == "board") {
            std::uint64_t id = 0;
            if (w.size() != 2 || !standin_text::parse_u64(w[1], id, 0xFFFFFFFFu))
                return fail("expected: board <id>");
            c->identify.board_id.set(static_cast<std::uint32_t>(id));
        } else if (verb == "pci") {
            // Works on a copy, so a bad word does not leave a half-changed address. Without the
            // option the word stays what it was, by default the driver's.
            bmic_pci_info_t pci = c->pci;
            if (w.size() < 2 || !parse_pci(w[1], pci))
                return fail("expected: pci <seg>:<bus>:<dev>.<fn> [word <n>]");
            if (w.size() == 4 && w[2] == "word") {
                std::uint64_t word = 0;
                if (!standin_text::parse_u64(w[3], word, 0xFFFFFFFFu))
                    return fail("bad word " + w[3]);
                pci.word = static_cast<std::uint32_t>(word);
            } else if (w.size() != 2) {
                return fail("expected: pci <seg>:<bus>:<dev>.<fn> [word <n>]");
            }
            c->pci = pci;
        } else if (verb == "driver-info") {
            if (w.size() != 3 || w[1].size() > 15 || w[2].size() > 63)
                return fail("expected: driver-info <name (15)> <version (63)>");
            c->driverName = w[1];
            c->driverVersion = w[2];
        } else if (verb == "pd" || verb == "ld" || verb == "box") {
            std::uint64_t n = 0;
            // Logical drives stop at 1023, the last bit of the accelerator map, and boxes at 255
            // to fit the byte that holds their number. Physical drives may use all 16 bits.
            std::uint64_t max = verb == "pd" ? 0xFFFF : verb == "ld" ? 1023 : 255;
            if (w.size() < 2 || !standin_text::parse_u64(w[1], n, max))
                return fail("expected: " + verb + " <number up to " + std::to_string(max) + ">");
            if (verb == "pd") {
                if (w.size() != 2)
                    return fail("expected: pd <n>");
                c->pd(static_cast<std::uint16_t>(n));
            } else if (verb == "box") {
                if (w.size() != 2)
                    return fail("expected: box <n>");
                c->box(static_cast<std::uint32_t>(n));
            } else {
                LogicalDrive &d = c->ld(static_cast<std::uint32_t>(n));
                // A bare `ld 2` adds or selects the drive and leaves its level and members alone.
                if (w.size() > 2) {
                    const Level *level = nullptr;
                    std::vector<int> data, spares;
                    // Options come in pairs of word and value. The loop stops before a word left
                    // without a value, which the parity check after it then reports.
                    for (std::size_t i = 2; i + 1 < w.size(); i += 2) {
                        if (w[i] == "raid") {
                            for (const Level &l : kLevels)
                                if (w[i + 1] == l.name)
                                    level = &l;
                            if (!level)
                                return fail("unknown level " + w[i + 1]);
                        } else if (w[i] == "data" || w[i] == "spares") {
                            if (!parse_drives(w[i + 1], w[i] == "data" ? data : spares))
                                return fail("not a drive list: " + w[i + 1]);
                        } else {
                            return fail("unknown logical drive option " + w[i]);
                        }
                    }
                    // Verb, number and complete pairs always make an even count: `ld 0 raid raid5
                    // data` has five words and is refused. A level is required even when just the
                    // drives are to change, because members() sets everything together.
                    if (w.size() % 2 != 0 || !level)
                        return fail("expected: ld <n> raid <level> [data <drives>] [spares <drives>]");
                    c->members(d, level->raid, data, spares);
                }
            }
            // Both parts of the selection are stored together after the statement has succeeded.
            currentItem_ = verb;
            currentNumber_ = static_cast<std::uint32_t>(n);
        } else if (verb == "remove") {
            // One limit serves all three kinds. A number that names no item is not an error; there
            // is simply nothing to erase.
            std::uint64_t n = 0;
            if (w.size() != 3 || !standin_text::parse_u64(w[2], n, 0xFFFF))
                return fail("expected: remove pd|ld|box <n>");
            if (w[1] == "pd")
                c->remove_pd(static_cast<std::uint16_t>(n));
            else if (w[1] == "ld")
                c->remove_ld(static_cast<std::uint32_t>(n));
            else if (w[1] == "box")
                c->remove_box(static_cast<std::uint32_t>(n));
            else
                return fail("expected: remove pd|ld|box <n>");
            // Dropping the selection makes a following `set` or `raw` fail with a message instead
            // of looking up an item that is gone.
            if (currentItem_ == w[1] && currentNumber_ == n)
                currentItem_.clear();
        } else if (verb == "set" || verb == "raw") {
            if (w.size() < 3)
                return fail("expected: set <reply>.<field> <value> or raw <reply> <offset> <hex bytes>");
            std::string replyName = w[1];
            std::string fieldName;
            if (verb == "set") {
                // Splits at the first dot: "ic.board_id" is reply "ic" and field "board_id". `raw`
                // names the reply alone.
                std::size_t dot = w[1].find('.');
                if (dot == std::string::npos || w.size() != 3)
                    return fail("expected: set <reply>.<field> <value>");
                replyName = w[1].substr(0, dot);
                fieldName = w[1].substr(dot + 1);
            }
            const Reply *r = find_reply(replyName);
            if (!r)
                return fail("unknown reply " + replyName);
            std::uint8_t *base = nullptr;
            std::size_t size = 0;
            std::string item = r->item;
            // The at() lookups below rely on this test, as at() throws for a missing key: a
            // selected item was added by its own statement, and `remove` clears the selection with
            // it.
            if (!item.empty() && currentItem_ != item)
                return fail(replyName + " needs a selected " + item);
            // Finds the start and size of the live structure, which is then changed in place.
            // `set` needs the start alone, with offset and size from the field table; the size
            // here bounds `raw`.
            if (replyName == "ic") {
                base = reinterpret_cast<std::uint8_t *>(&c->identify);
                size = sizeof c->identify;
            } else if (replyName == "pws") {
                base = reinterpret_cast<std::uint8_t *>(&c->postedWriteStatus);
                size = sizeof c->postedWriteStatus;
            } else if (replyName == "ssi") {
                base = reinterpret_cast<std::uint8_t *>(&c->subsystemInfo);
                size = sizeof c->subsystemInfo;
            } else if (replyName == "cp") {
                base = reinterpret_cast<std::uint8_t *>(&c->parameters);
                size = sizeof c->parameters;
            } else if (replyName == "inq") {
                base = reinterpret_cast<std::uint8_t *>(&c->inquiry);
                size = sizeof c->inquiry;
            } else if (replyName == "erase") {
                base = reinterpret_cast<std::uint8_t *>(&c->eraseProgress);
                size = sizeof c->eraseProgress;
            } else if (replyName == "ipd" || replyName == "stats") {
                PhysicalDrive &d = c->physical.at(static_cast<std::uint16_t>(currentNumber_));
                base = replyName == "ipd" ? reinterpret_cast<std::uint8_t *>(&d.identify)
                                          : reinterpret_cast<std::uint8_t *>(&d.statistics);
                size = replyName == "ipd" ? sizeof d.identify : sizeof d.statistics;
            } else if (replyName == "sc" || replyName == "ild" || replyName == "status") {
                LogicalDrive &d = c->logical.at(currentNumber_);
                if (replyName == "sc") {
                    base = reinterpret_cast<std::uint8_t *>(&d.configuration);
                    size = sizeof d.configuration;
                } else if (replyName == "ild") {
                    base = reinterpret_cast<std::uint8_t *>(&d.identify);
                    size = sizeof d.identify;
                } else {
                    base = reinterpret_cast<std::uint8_t *>(&d.status);
                    size = sizeof d.status;
                }
            } else {
                Box &b = c->boxes.at(currentNumber_);
                base = reinterpret_cast<std::uint8_t *>(&b.busParameters);
                size = sizeof b.busParameters;
            }
            if (verb == "set") {
                const Field *f = nullptr;
                for (std::size_t i = 0; i < r->count; ++i)
                    if (fieldName == r->fields[i].name)
                        f = &r->fields[i];
                if (!f)
                    return fail("reply " + replyName + " has no field " + fieldName);
                std::string why;
                if (!set_value(base, *f, w[2], why))
                    return fail(why);
            } else {
                std::uint64_t offset = 0;
                std::vector<std::uint8_t> bytes;
                // Limiting the offset to the reply's size keeps the sum below from overflowing.
                if (w.size() < 4 || !standin_text::parse_u64(w[2], offset, size) || !parse_hex_bytes(w, 3, bytes))
                    return fail("expected: raw <reply> <offset> <hex bytes>...");
                // For a 16-byte reply, two bytes at offset 14 fit and three do not. An offset
                // equal to the size passes the parser but fails here, since at least one byte is
                // given.
                if (offset + bytes.size() > size)
                    return fail("raw bytes pass the end of " + replyName + " (" + std::to_string(size) + " bytes)");
                std::memcpy(base + offset, bytes.data(), bytes.size());
            }
        } else if (verb == "erase") {
            // Addressed by number, with no item selected and no check that the drive exists. The
            // drive counts in the same reply are not adjusted; a scenario sets those by name.
            std::uint64_t n = 0, code = 0;
            if (w.size() != 4 || (w[1] != "ld" && w[1] != "pd") || !standin_text::parse_u64(w[2], n, 1023) ||
                !standin_text::parse_u64(w[3], code, 255))
                return fail("expected: erase ld|pd <n> <code>");
            (w[1] == "ld" ? c->eraseProgress.logical_drives : c->eraseProgress.physical_drives)[n] =
                static_cast<std::uint8_t>(code);
        } else if (verb == "parity" || verb == "replaced" || verb == "active-spares" || verb == "rebuilding" ||
                   verb == "os-name" || verb == "cache") {
            // As with `set`, this guards the at() lookup that follows.
            if (currentItem_ != "ld")
                return fail(verb + " needs a selected logical drive");
            LogicalDrive &d = c->logical.at(currentNumber_);
            if (verb == "parity" || verb == "replaced") {
                std::vector<std::pair<std::uint16_t, std::uint16_t>> pairs;
                if (!parse_pairs(w, 1, pairs))
                    return fail("expected: " + verb + " <a>:<b>...");
                if (verb == "parity") {
                    // The pairs replace the groups that members() made, so this statement has to
                    // come after the `ld` line with the level. Group numbers are taken as given.
                    d.parityGroups.clear();
                    for (auto [drive, group] : pairs) {
                        bmic_parity_group_entry_t e{};
                        e.drive.set(drive);
                        e.group.set(group);
                        d.parityGroups.push_back(e);
                    }
                } else {
                    if (pairs.size() > 64)
                        return fail("at most 64 replaced drives");
                    // The whole list is zeroed, so a shorter one leaves no entries of the earlier
                    // one after its end. In each pair the spare comes first: "8:2" means spare 8
                    // stands in for drive 2.
                    std::memset(d.status.replaced, 0, sizeof d.status.replaced);
                    d.status.replaced_count = static_cast<std::uint8_t>(pairs.size());
                    for (std::size_t i = 0; i < pairs.size(); ++i) {
                        d.status.replaced[i].spare.set(pairs[i].first);
                        d.status.replaced[i].replaced.set(pairs[i].second);
                    }
                }
            } else if (verb == "active-spares" || verb == "rebuilding") {
                std::vector<int> drives;
                if (w.size() != 2 || !parse_drives(w[1], drives))
                    return fail("expected: " + verb + " <drives>");
                bmic_drive_bitmap_t &b = verb == "rebuilding" ? d.status.rebuilding_drives : d.status.active_spares;
                // Each statement gives the complete list; "none" leaves the bitmap empty.
                b = bmic_drive_bitmap_t{};
                put_drives(b, drives);
            } else if (verb == "os-name") {
                if (w.size() != 2 || w[1].size() > 4096)
                    return fail("expected: os-name <text>");
                d.osName = w[1];
            } else {
                if (w.size() != 2 || (w[1] != "on" && w[1] != "off"))
                    return fail("expected: cache on|off");
                // The accelerator state is kept per controller, in the posted-write reply, with
                // the logical drive's number as the bit. The drive's own replies do not change.
                set_bit(c->postedWriteStatus.cache_enabled_drives, static_cast<int>(d.number), w[1] == "on");
            }
        } else {
            return fail("unknown statement " + verb);
        }
    }
    return true;
}

}  // namespace zksim
