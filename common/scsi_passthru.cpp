/*
 * Opens disk nodes and answers SG_IO requests, either by the real device control or, when the open
 * descriptor is a directory, from a text file in it. The kind of node is found anew from the
 * descriptor at each request, so opening leaves no state behind for sg_io. A folder request goes
 * from command block to file name, from file text to a FolderReply, and from there into the
 * caller's data buffer, sense buffer and status fields. Callers reach all this through one
 * replaceable backend pointer.
 */
#include "scsi_passthru.h"

#include "kesta_fd.h"
#include "kesta_paths.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <string_view>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// What one reply file says.
struct FolderReply {
    // Pieces are copied in file order, so where two overlap the later line wins.
    struct Piece {
        std::size_t offset;
        std::vector<std::uint8_t> bytes;
    };
    std::vector<Piece> pieces;
    std::vector<std::uint8_t> sense;
    // Keeps an explicit residue of 0 apart from no `resid` line at all.
    bool has_resid = false;
    long resid = 0;
    int fail_errno = 0;
};

// Tested before each read, so the text can pass it by less than one 4096-byte block; the rest of a
// longer file is ignored.
constexpr std::size_t kMaxReplyFile = 64 * 1024;
constexpr std::size_t kMaxOffset = 64 * 1024;

const struct {
    const char *name;
    int value;
} kErrnoNames[] = {
    {"EIO", EIO},         {"EINVAL", EINVAL}, {"ENOTTY", ENOTTY},   {"ENODEV", ENODEV},
    {"ENXIO", ENXIO},     {"EBUSY", EBUSY},   {"EPERM", EPERM},     {"EACCES", EACCES},
    {"ENOMEM", ENOMEM},   {"EINTR", EINTR},   {"EAGAIN", EAGAIN},   {"ETIMEDOUT", ETIMEDOUT},
    {"EFAULT", EFAULT},   {"ENOSYS", ENOSYS}, {"EOPNOTSUPP", EOPNOTSUPP},
};

std::string_view trim(std::string_view s)
{
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\r'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
        s.remove_suffix(1);
    return s;
}

std::string_view next_word(std::string_view &s)
{
    s = trim(s);
    std::size_t end = s.find_first_of(" \t");
    std::string_view w = s.substr(0, end);
    s.remove_prefix(w.size());
    return w;
}

// The whole word must be the number: "12x" returns false although `out` then holds 12, so callers
// test the result first.
bool number(std::string_view w, long &out)
{
    auto [p, ec] = std::from_chars(w.data(), w.data() + w.size(), out);
    return ec == std::errc() && p == w.data() + w.size();
}

// Bytes are appended as they parse, so a false result can leave some in `out`; callers pass a
// scratch vector and drop it. "100" fails as too large, "0x2d" because parsing stops at the x.
bool hex_bytes(std::string_view s, std::vector<std::uint8_t> &out)
{
    for (std::string_view w = next_word(s); !w.empty(); w = next_word(s)) {
        unsigned v = 0;
        auto [p, ec] = std::from_chars(w.data(), w.data() + w.size(), v, 16);
        if (ec != std::errc() || p != w.data() + w.size() || v > 0xFF)
            return false;
        out.push_back(static_cast<std::uint8_t>(v));
    }
    return true;
}

// Anything but a listed name or a number from 1 to 4095 becomes EIO, so a badly written `fail`
// line still fails the request.
int errno_value(std::string_view w)
{
    for (const auto &e : kErrnoNames)
        if (w == e.name)
            return e.value;
    long n = 0;
    return number(w, n) && n > 0 && n < 4096 ? static_cast<int>(n) : EIO;
}

// A line that cannot be read is ignored: the fixture then answers as if it
// were not there.
FolderReply parse_reply(std::string_view text)
{
    FolderReply r;
    std::size_t next = 0;
    while (!text.empty()) {
        std::size_t nl = text.find('\n');
        std::string_view line = text.substr(0, nl);
        text.remove_prefix(nl == std::string_view::npos ? text.size() : nl + 1);
        std::string_view key = line;
        std::string_view word = next_word(key);
        if (word == "text") {
            long off = 0;
            // The first and last quote delimit the text, so quotes inside it are kept. This runs
            // before the cut at '#', which may be part of the text too.
            std::size_t q1 = line.find('"'), q2 = line.rfind('"');
            if (!number(next_word(key), off) || off < 0 || static_cast<std::size_t>(off) > kMaxOffset ||
                q1 == std::string_view::npos || q2 <= q1)
                continue;
            std::string_view body = line.substr(q1 + 1, q2 - q1 - 1);
            r.pieces.push_back({static_cast<std::size_t>(off), {body.begin(), body.end()}});
            continue;
        }
        key = key.substr(0, key.find('#'));
        if (word == "data") {
            // Only `data` lines move `next`: after four `data` bytes and an `at 200` line, the
            // next `data` line continues at offset 4.
            FolderReply::Piece p{next, {}};
            if (hex_bytes(key, p.bytes)) {
                next += p.bytes.size();
                r.pieces.push_back(std::move(p));
            }
        } else if (word == "at") {
            long off = 0;
            FolderReply::Piece p{0, {}};
            if (number(next_word(key), off) && off >= 0 && static_cast<std::size_t>(off) <= kMaxOffset &&
                hex_bytes(key, p.bytes)) {
                p.offset = static_cast<std::size_t>(off);
                r.pieces.push_back(std::move(p));
            }
        } else if (word == "resid") {
            r.has_resid = number(next_word(key), r.resid);
        } else if (word == "sense") {
            std::vector<std::uint8_t> s;
            if (hex_bytes(key, s))
                r.sense = std::move(s);
        } else if (word == "fail") {
            r.fail_errno = errno_value(next_word(key));
        }
    }
    return r;
}

std::string reply_name(const sg_io_hdr_t &h)
{
    static const char kHex[] = "0123456789abcdef";
    std::string name;
    for (unsigned i = 0; h.cmdp != nullptr && i < h.cmd_len; ++i) {
        name += kHex[h.cmdp[i] >> 4];
        name += kHex[h.cmdp[i] & 0xF];
    }
    return name;
}

int answer_from_folder(int dirfd, sg_io_hdr_t *h)
{
    std::string name = reply_name(*h);
    kesta::UniqueFd f(name.empty() ? -1 : ::openat(dirfd, name.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    if (!f.valid()) {
        errno = EIO;
        return -1;
    }
    std::string text;
    char buf[4096];
    for (ssize_t n; text.size() < kMaxReplyFile && (n = ::read(f.get(), buf, sizeof buf)) != 0;) {
        if (n < 0) {
            if (errno == EINTR)
                continue;
            errno = EIO;
            return -1;
        }
        text.append(buf, static_cast<std::size_t>(n));
    }
    FolderReply r = parse_reply(text);
    if (r.fail_errno != 0) {
        errno = r.fail_errno;
        return -1;
    }
    const std::size_t len = h->dxferp != nullptr ? h->dxfer_len : 0;
    std::size_t extent = 0;
    if (h->dxfer_direction == SG_DXFER_FROM_DEV) {
        auto *out = static_cast<std::uint8_t *>(h->dxferp);
        for (const FolderReply::Piece &p : r.pieces) {
            // Must come before the subtraction below, which would wrap for an offset past the
            // buffer.
            if (p.offset >= len)
                continue;
            std::size_t n = std::min(p.bytes.size(), len - p.offset);
            std::memcpy(out + p.offset, p.bytes.data(), n);
            extent = std::max(extent, p.offset + n);
        }
        // Without a `resid` line, the bytes after the furthest one written count as not sent: 12
        // bytes for a transfer of 252 give 240. Gaps between pieces count as sent and keep what
        // the buffer held.
        h->resid = r.has_resid ? static_cast<int>(std::clamp<long>(r.resid, -1, static_cast<long>(len)))
                               : static_cast<int>(len - extent);
    } else {
        h->resid = 0;
    }
    std::size_t sn = h->sbp != nullptr ? std::min<std::size_t>(r.sense.size(), h->mx_sb_len) : 0;
    if (sn != 0)
        std::memcpy(h->sbp, r.sense.data(), sn);
    h->sb_len_wr = static_cast<unsigned char>(sn);
    // CHECK CONDITION with sense data, as a device reports it.
    h->status = sn != 0 ? 0x02 : 0;
    // The masked status is the status shifted right by one: 0x02 gives 0x01.
    h->masked_status = sn != 0 ? 0x01 : 0;
    h->driver_status = sn != 0 ? 0x08 : 0;
    h->host_status = 0;
    h->msg_status = 0;
    h->duration = 0;
    h->info = sn != 0 ? SG_INFO_CHECK : 0;
    // Success even with sense data: the device control itself worked, and the caller finds the
    // check condition in the header.
    return 0;
}

class HostPassThru final : public ScsiPassThru {
public:
    int open_node(const char *fixed_path, int flags) override
    {
        std::string p = kesta::path(fixed_path);
        int fd = ::open(p.c_str(), flags | O_CLOEXEC);
        // A folder of replies cannot be opened for writing.
        if (fd < 0 && errno == EISDIR)
            fd = ::open(p.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        return fd;
    }

    // No retry: an interrupted request may have reached the drive, and the
    // signal that interrupts it is usually the one that stops the agent.
    int sg_io(int fd, sg_io_hdr_t *hdr) override
    {
        // If fstat fails, the request goes on to ioctl, whose result the caller then gets.
        struct stat st {};
        if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode))
            return answer_from_folder(fd, hdr);
        return ::ioctl(fd, SG_IO, hdr);
    }
};

HostPassThru g_host;
ScsiPassThru *g_backend = &g_host;

}  // namespace

ScsiPassThru &scsi_passthru()
{
    return *g_backend;
}

void set_scsi_passthru(ScsiPassThru *backend)
{
    g_backend = backend != nullptr ? backend : &g_host;
}
