// The one SMBIOS table walker of the tree.
//
// The platform's SMBIOS device returns the 32-bit entry point followed by the
// structure table. Everything that reads SMBIOS (the agents' record
// decoders, the SmBios class of the CIM side and the tools) reads the image
// with read_image(), finds the table with locate_table() and walks it with a
// Walker. Every read is bounded twice: by the record's own formatted length
// and by the bytes the table really holds. A structure whose formatted area
// or string set runs past the table, or whose length byte is below the
// 4-byte header, is never handed out: the walk stops there and says why in
// one log line.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kesta::smbios {

// Where the host exposes its SMBIOS image (placed under KESTA_ROOT).
inline constexpr const char *kDevicePath = "/vmfs/devices/char/mem/smbios";
// The device is read once, at most this many bytes.
inline constexpr std::size_t kMaxImage = 65536;

// The 32-bit entry point structure as the device returns it. Multi-byte
// fields are little-endian byte arrays so the layout is the same on every
// host; only byEPSLength and wSTLength are used to find the table.
struct EntryPoint {
    std::uint8_t anchor[4];  // "_SM_"
    std::uint8_t checksum;
    std::uint8_t byEPSLength;
    std::uint8_t majorVersion;
    std::uint8_t minorVersion;
    std::uint8_t maxStructureSize[2];
    std::uint8_t revision;
    std::uint8_t formattedArea[5];
    std::uint8_t intermediateAnchor[5];  // "_DMI_"
    std::uint8_t intermediateChecksum;
    std::uint8_t wSTLength[2];
    std::uint8_t tableAddress[4];
    std::uint8_t structureCount[2];
    std::uint8_t bcdRevision;
};
static_assert(sizeof(EntryPoint) == 31);
static_assert(offsetof(EntryPoint, byEPSLength) == 5);
static_assert(offsetof(EntryPoint, majorVersion) == 6);
static_assert(offsetof(EntryPoint, maxStructureSize) == 8);
static_assert(offsetof(EntryPoint, intermediateAnchor) == 16);
static_assert(offsetof(EntryPoint, intermediateChecksum) == 21);
static_assert(offsetof(EntryPoint, wSTLength) == 22);
static_assert(offsetof(EntryPoint, tableAddress) == 24);
static_assert(offsetof(EntryPoint, structureCount) == 28);
static_assert(offsetof(EntryPoint, bcdRevision) == 30);

// Size of the structure header: type, length, handle.
inline constexpr std::size_t kHeaderSize = 4;

// Problems with the table are reported through this sink (one line each,
// no trailing newline). nullptr, the default, sends them to syslog (the
// system's one writer, kesta_syslog.h; ident the program's name) at
// warning level.
using LogSink = void (*)(const char *line);
void set_log_sink(LogSink sink);

// Reads the image from kDevicePath in one read of at most kMaxImage bytes.
// False (image empty) when the device does not open or nothing is read.
bool read_image(std::vector<std::uint8_t> &image);

// Where the structure table lies in an image.
struct TableLocation {
    std::size_t anchor = 0;  // offset of "_SM_"
    std::size_t offset = 0;  // offset of the first structure
    std::size_t length = 0;  // bytes of table actually held in the image
    std::size_t claimed = 0;  // wSTLength as the entry point states it
};

// Searches the image for "_SM_" at offsets 0, 4, 8, ... and returns the
// table the first hit describes. A table that the entry point claims to run
// past the bytes held is cut to what is held (and logged). nullopt when no
// anchor is found or the entry point itself is cut off.
std::optional<TableLocation> locate_table(std::span<const std::uint8_t> image);

// One structure of the table, wholly inside it.
class Structure {
public:
    Structure() = default;

    std::uint8_t type() const { return bytes_.empty() ? 0 : bytes_[0]; }
    std::uint8_t length() const { return bytes_.size() < kHeaderSize ? 0 : bytes_[1]; }
    std::uint16_t handle() const { return u16(2); }
    // Offset of the structure within the table it was found in.
    std::size_t offset() const { return offset_; }
    // The formatted area (header included, `length()` bytes).
    std::span<const std::uint8_t> formatted() const { return bytes_.first(length()); }
    // The string set without its final terminating NUL.
    std::span<const std::uint8_t> strings() const { return strings_; }
    // Everything the structure occupies, string set and terminator included.
    std::size_t size() const { return bytes_.size(); }

    // True when `n` bytes at `off` lie inside the formatted area.
    bool has(std::size_t off, std::size_t n = 1) const { return off + n <= length(); }
    // Little-endian fields of the formatted area; zero for a field that
    // lies (even partly) beyond the record's length.
    std::uint8_t u8(std::size_t off) const;
    std::uint16_t u16(std::size_t off) const;
    std::uint32_t u32(std::size_t off) const;
    std::uint64_t u64(std::size_t off) const;

    // String number `n` of the set (1 for the first), without its NUL.
    // nullopt for 0 or for a number beyond the strings the set holds.
    std::optional<std::span<const std::uint8_t>> string(unsigned n) const;
    // The string that the one-byte string-number field at `off` names;
    // nullopt when the field is beyond the record or names no string.
    std::optional<std::span<const std::uint8_t>> string_at(std::size_t off) const;
    // Same as string(), as text.
    std::optional<std::string_view> text(unsigned n) const;
    std::optional<std::string_view> text_at(std::size_t off) const;

private:
    friend std::optional<Structure> structure_at(std::span<const std::uint8_t>, std::size_t,
                                                 bool);
    std::span<const std::uint8_t> bytes_;
    std::span<const std::uint8_t> strings_;
    std::size_t offset_ = 0;
};

// The structure that starts at `offset` of `table`, or nullopt when its
// header, formatted area or string set does not fit inside the table (or
// its length byte is below the header size). With `log` set the reason is
// logged.
std::optional<Structure> structure_at(std::span<const std::uint8_t> table, std::size_t offset,
                                      bool log = true);

// Walks every structure from the start of the table to its end; an
// end-of-table structure (type 127) does not stop the walk.
class Walker {
public:
    explicit Walker(std::span<const std::uint8_t> table) : table_(table) {}

    // The next structure; false at the end of the table or where the table
    // is damaged (then damaged() is true and the reason has been logged).
    bool next(Structure &out);
    bool damaged() const { return damaged_; }

private:
    std::span<const std::uint8_t> table_;
    std::size_t pos_ = 0;
    bool damaged_ = false;
};

// Firmware text is shown only as printable ASCII: every byte outside
// 0x20-0x7E reads as '.'.
inline bool printable(std::uint8_t b) { return b >= 0x20 && b <= 0x7E; }
std::string printable_text(std::span<const std::uint8_t> s);

// The 16 UUID bytes at `off` of a record as 36 lower-case characters.
// time_low, time_mid and time_hi_and_version are stored little-endian,
// except where time_hi_and_version shows the old network-order layout
// (non-zero, not all bits of 0x11D0 set, all bits of 0xD011 set): then all
// three are byte-swapped. Empty when the record is too short.
std::string uuid_text(const Structure &s, std::size_t off);

}  // namespace kesta::smbios
