/*
 * Turns the raw bytes of the SMBIOS device into bounds-checked structures. The buffer filled by
 * read_image is searched by locate_table, and the part it describes goes to a Walker, whose next
 * calls structure_at at a moving offset. Structures and the strings taken from them are views into
 * the caller's buffer, so it must outlive them and stay unchanged. The log sink is the only state
 * shared between calls, and it is atomic.
 */
#include "kesta_smbios.h"

#include "kesta_paths.h"
#include "kesta_syslog.h"

#include <atomic>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <syslog.h>
#include <unistd.h>

namespace kesta::smbios {

namespace {

std::atomic<LogSink> g_sink{nullptr};

__attribute__((format(printf, 1, 2))) void log_line(const char *fmt, ...)
{
    char line[256];
    va_list ap;
    va_start(ap, fmt);
    std::vsnprintf(line, sizeof line, fmt, ap);
    va_end(ap);
    // Loaded once, so a set_log_sink(nullptr) from another thread cannot slip in between the test
    // and the call.
    if (LogSink sink = g_sink.load())
        sink(line);
    else
        // Through the system's one syslog writer, so that the line lands in
        // the log socket under KESTA_ROOT like every other, under the
        // program's own name.
        kesta::syslog_send(program_invocation_short_name, LOG_USER, LOG_WARNING, line, false);
}

std::uint16_t le16(const std::uint8_t *p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }

}  // namespace

void set_log_sink(LogSink sink) { g_sink.store(sink); }

bool read_image(std::vector<std::uint8_t> &image)
{
    image.clear();
    const std::string dev = kesta::path(kDevicePath);
    int fd;
    do
        fd = ::open(dev.c_str(), O_RDONLY | O_SYNC | O_CLOEXEC);
    while (fd < 0 && errno == EINTR);
    if (fd < 0)
        return false;
    // Sized to the maximum for the read, then cut to the bytes that came; a short read is accepted
    // as the whole image.
    image.resize(kMaxImage);
    ssize_t got;
    do
        got = ::read(fd, image.data(), image.size());
    while (got < 0 && errno == EINTR);
    ::close(fd);
    if (got <= 0) {
        image.clear();
        return false;
    }
    image.resize(static_cast<std::size_t>(got));
    image.shrink_to_fit();
    return true;
}

std::optional<TableLocation> locate_table(std::span<const std::uint8_t> image)
{
    static constexpr std::uint8_t anchor[4] = {'_', 'S', 'M', '_'};
    // Adding to the offset, rather than subtracting from size(), keeps an image shorter than the
    // anchor from wrapping around.
    for (std::size_t at = 0; at + sizeof anchor <= image.size(); at += 4) {
        if (std::memcmp(image.data() + at, anchor, sizeof anchor) != 0)
            continue;
        // Only the first 24 of the entry point's 31 bytes must be present, as nothing after
        // wSTLength is read.
        if (at + offsetof(EntryPoint, wSTLength) + 2 > image.size()) {
            log_line("smbios: entry point at offset %zu is cut off after %zu bytes; no table",
                     at, image.size() - at);
            return std::nullopt;
        }
        TableLocation loc;
        loc.anchor = at;
        // The table follows the entry point directly: an anchor at 0 with a length byte of 31 puts
        // it at offset 31.
        loc.offset = at + image[at + offsetof(EntryPoint, byEPSLength)];
        loc.claimed = le16(image.data() + at + offsetof(EntryPoint, wSTLength));
        // Zero when the table would start past the image, where the subtraction would wrap. With
        // 1000 bytes read and the table at 31, 969 are held, so a claim of 2000 is cut to 969.
        const std::size_t held = loc.offset < image.size() ? image.size() - loc.offset : 0;
        loc.length = loc.claimed;
        if (loc.claimed > held) {
            log_line("smbios: table length %zu runs past the %zu bytes read; table cut to %zu bytes",
                     loc.claimed, image.size(), held);
            loc.length = held;
        }
        // Length is already 0 here; the clamp keeps a subspan of the image at this offset valid.
        if (loc.offset > image.size())
            loc.offset = image.size();
        return loc;
    }
    return std::nullopt;
}

std::uint8_t Structure::u8(std::size_t off) const { return has(off, 1) ? bytes_[off] : 0; }

std::uint16_t Structure::u16(std::size_t off) const
{
    return has(off, 2) ? le16(bytes_.data() + off) : 0;
}

std::uint32_t Structure::u32(std::size_t off) const
{
    // The full width is checked first, so a field partly outside reads as zero and not as its
    // lower half.
    if (!has(off, 4))
        return 0;
    return static_cast<std::uint32_t>(u16(off)) | static_cast<std::uint32_t>(u16(off + 2)) << 16;
}

std::uint64_t Structure::u64(std::size_t off) const
{
    if (!has(off, 8))
        return 0;
    return static_cast<std::uint64_t>(u32(off)) | static_cast<std::uint64_t>(u32(off + 4)) << 32;
}

std::optional<std::span<const std::uint8_t>> Structure::string(unsigned n) const
{
    if (n == 0)
        return std::nullopt;
    std::size_t pos = 0;
    // Walks string by string, since the set has no index. For "A", NUL, "BC", NUL, number 2 starts
    // at position 2 and gives "BC"; number 3 starts at 5, the end of the set, and gives nullopt.
    for (unsigned i = 1;; ++i) {
        // The set ends where a string would be empty.
        if (pos >= strings_.size() || strings_[pos] == 0)
            return std::nullopt;
        std::size_t end = pos;
        while (end < strings_.size() && strings_[end] != 0)
            ++end;
        if (i == n)
            return strings_.subspan(pos, end - pos);
        pos = end + 1;
    }
}

std::optional<std::span<const std::uint8_t>> Structure::string_at(std::size_t off) const
{
    if (!has(off))
        return std::nullopt;
    return string(bytes_[off]);
}

namespace {
std::optional<std::string_view> as_text(std::optional<std::span<const std::uint8_t>> s)
{
    if (!s)
        return std::nullopt;
    return std::string_view(reinterpret_cast<const char *>(s->data()), s->size());
}
}  // namespace

std::optional<std::string_view> Structure::text(unsigned n) const { return as_text(string(n)); }
std::optional<std::string_view> Structure::text_at(std::size_t off) const
{
    return as_text(string_at(off));
}

std::optional<Structure> structure_at(std::span<const std::uint8_t> table, std::size_t offset,
                                      bool log)
{
    // Starting at or past the end is not damage, so nothing is logged.
    if (offset >= table.size())
        return std::nullopt;
    const std::size_t left = table.size() - offset;
    if (left < kHeaderSize) {
        if (log)
            log_line("smbios: %zu stray bytes at table offset %zu, too few for a structure header",
                     left, offset);
        return std::nullopt;
    }
    const std::uint8_t *p = table.data() + offset;
    const unsigned type = p[0], length = p[1], handle = le16(p + 2);
    if (length < kHeaderSize) {
        if (log)
            log_line("smbios: structure at table offset %zu (type %u, handle 0x%04x) states "
                     "length %u, below its header; walk stopped",
                     offset, type, handle, length);
        return std::nullopt;
    }
    if (length > left) {
        if (log)
            log_line("smbios: structure at table offset %zu (type %u, handle 0x%04x) of length "
                     "%u runs past the table end (%zu bytes left); walk stopped",
                     offset, type, handle, length, left);
        return std::nullopt;
    }
    // The string set ends at the first two NULs in a row after the
    // formatted area.
    std::size_t end = length;
    // Testing end + 1 keeps both bytes inside the table. For a 4-byte formatted area followed by
    // "A" and two NULs, end stops at 5: the structure takes 7 bytes and its string set is "A" with
    // one NUL.
    while (end + 1 < left && !(p[end] == 0 && p[end + 1] == 0))
        ++end;
    // True when the loop ran out of bytes without finding the pair, including when the formatted
    // area fills the table.
    if (end + 1 >= left) {
        if (log)
            log_line("smbios: strings of structure at table offset %zu (type %u, handle 0x%04x) "
                     "are not terminated within the table; walk stopped",
                     offset, type, handle);
        return std::nullopt;
    }
    Structure s;
    s.bytes_ = table.subspan(offset, end + 2);
    // Without the final NUL; the NUL of the last string stays, and an empty
    // set keeps its single NUL, so the set always reads as terminated.
    s.strings_ = s.bytes_.subspan(length, end + 1 - length);
    s.offset_ = offset;
    return s;
}

std::string printable_text(std::span<const std::uint8_t> s)
{
    std::string out;
    out.reserve(s.size());
    for (std::uint8_t b : s)
        out += printable(b) ? static_cast<char>(b) : '.';
    return out;
}

std::string uuid_text(const Structure &s, std::size_t off)
{
    if (!s.has(off, 16))
        return {};
    std::uint32_t time_low = s.u32(off);
    std::uint16_t time_mid = s.u16(off + 4);
    std::uint16_t time_hi = s.u16(off + 6);
    // Stored bytes 11 D0 read as 0xD011, which passes both mask tests and is swapped to 0x11D0. A
    // value holding the bits of both masks, such as 0xD1D1, stays as read.
    if (time_hi != 0 && (time_hi & 0x11D0) != 0x11D0 && (time_hi & 0xD011) == 0xD011) {
        time_low = __builtin_bswap32(time_low);
        time_mid = __builtin_bswap16(time_mid);
        time_hi = __builtin_bswap16(time_hi);
    }
    char text[40];
    // The last eight bytes are printed in stored order, whichever way the first three fields were
    // read.
    std::snprintf(text, sizeof text, "%08x-%04x-%04x-%02x%02x-%02x%02x%02x%02x%02x%02x",
                  time_low, time_mid, time_hi, s.u8(off + 8), s.u8(off + 9), s.u8(off + 10),
                  s.u8(off + 11), s.u8(off + 12), s.u8(off + 13), s.u8(off + 14),
                  s.u8(off + 15));
    return text;
}

bool Walker::next(Structure &out)
{
    // Once damaged_ is set, later calls end here, so the fault is not logged again.
    if (damaged_ || pos_ >= table_.size())
        return false;
    auto s = structure_at(table_, pos_);
    // An offset inside the table was ensured above, so nullopt here means damage and not the end.
    if (!s) {
        damaged_ = true;
        return false;
    }
    // A structure takes at least 6 bytes, its header and two NULs, so the walk always advances and
    // must end.
    pos_ += s->size();
    out = *s;
    return true;
}

}  // namespace kesta::smbios
