#include "kesta_channel.h"

#include "kesta_paths.h"
#include "kesta_seqpacket.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kesta {
namespace {

// What each descriptor opened here is, the simulator's socket or the
// driver's device, so that a packet's read or write does not ask the
// kernel again every time: marked at open, cleared at close. A descriptor
// opened elsewhere (a test's socket pair) is looked at on each call. A mark
// left stale by a descriptor closed without channel_close and reused shows
// as a read or write that fails with ENOTSOCK or ENOTTY, which looks again.
enum Kind : std::uint8_t { kind_unknown, kind_device, kind_socket };
constexpr int kMarkedFds = 1024;
std::atomic<std::uint8_t> g_kind[kMarkedFds];

Kind look_at(int fd)
{
    struct stat st {};
    if (::fstat(fd, &st) != 0)
        return kind_unknown;
    return S_ISSOCK(st.st_mode) ? kind_socket : kind_device;
}

void mark(int fd, Kind k)
{
    if (fd >= 0 && fd < kMarkedFds)
        g_kind[fd].store(k, std::memory_order_relaxed);
}

Kind kind_of(int fd)
{
    Kind k = fd < kMarkedFds ? static_cast<Kind>(g_kind[fd].load(std::memory_order_relaxed)) : kind_unknown;
    return k != kind_unknown ? k : look_at(fd);
}

bool is_socket(int fd) { return kind_of(fd) == kind_socket; }

// A stand-in device whose peer has gone reads and writes as a driver does
// when the processor resets.
int socket_errno(int e)
{
    switch (e) {
    case EPIPE:
    case ECONNRESET:
    case ENOTCONN:
        return ENODEV;
    default:
        return e;
    }
}

int open_socket_device(const std::string &p)
{
    int fd = connect_seqpacket(p);
    // The simulator stops listening while a client holds the device.
    if (fd < 0 && (errno == ECONNREFUSED || errno == EAGAIN))
        errno = EBUSY;
    return fd;
}

}  // namespace

std::string channel_device_path(int n)
{
    return std::string(kChannelDevicePrefix) + std::to_string(n);
}

int channel_open(int n)
{
    if (n < 0 || n >= kChannelDeviceCount) {
        errno = ENODEV;
        return -1;
    }
    std::string p = path(channel_device_path(n));
    struct stat st {};
    if (::stat(p.c_str(), &st) == 0 && S_ISSOCK(st.st_mode)) {
        int fd = open_socket_device(p);
        mark(fd, kind_socket);
        return fd;
    }
    int fd = ::open(p.c_str(), O_RDWR | O_EXCL | O_CLOEXEC);
    mark(fd, kind_device);
    return fd;
}

ssize_t channel_write(int fd, const void *packet, std::size_t len)
{
    if (fd < 0 || packet == nullptr) {
        errno = EBADF;
        return -1;
    }
    if (is_socket(fd)) {
        ssize_t n = ::send(fd, packet, len, MSG_NOSIGNAL);
        if (n < 0 && errno == ENOTSOCK && look_at(fd) != kind_socket) {
            mark(fd, kind_unknown);
            return ::write(fd, packet, len);
        }
        if (n < 0)
            errno = socket_errno(errno);
        return n;
    }
    return ::write(fd, packet, len);
}

ssize_t channel_read(int fd, void *buf)
{
    if (fd < 0 || buf == nullptr) {
        errno = EBADF;
        return -1;
    }
    Kind k = kind_of(fd);
    if (k == kind_socket) {
        ssize_t n = ::recv(fd, buf, kChannelReadSize, MSG_DONTWAIT);
        if (n < 0 && errno == ENOTSOCK && look_at(fd) != kind_socket) {
            mark(fd, kind_unknown);
            return ::ioctl(fd, kChannelReadRequest, buf);
        }
        if (n == 0) {  // the peer closed: the device is gone
            errno = ENODEV;
            return -1;
        }
        if (n < 0) {
            if (errno == EWOULDBLOCK)
                errno = EAGAIN;
            errno = socket_errno(errno);
        }
        return n;
    }
    int rc = ::ioctl(fd, kChannelReadRequest, buf);
    if (rc < 0 && errno == ENOTTY && k == kind_device && look_at(fd) == kind_socket) {
        mark(fd, kind_unknown);
        return channel_read(fd, buf);
    }
    return rc;
}

int channel_close(int fd)
{
    if (fd < 0) {
        errno = EBADF;
        return -1;
    }
    mark(fd, kind_unknown);
    return ::close(fd);
}

int channel_open_first(bool lowest_first, int *which)
{
    for (int i = 0; i < kChannelDeviceCount; ++i) {
        int n = lowest_first ? i : kChannelDeviceCount - 1 - i;
        int fd = channel_open(n);
        if (fd >= 0) {
            if (which != nullptr)
                *which = n;
            return fd;
        }
    }
    return -1;
}

int channel_read_copy(int fd, void *buffer, int len)
{
    unsigned char area[kChannelReadSize];
    std::memset(area, 0, sizeof area);
    ssize_t n = channel_read(fd, area);
    int saved = errno;
    if (buffer != nullptr && len > 0)
        std::memcpy(buffer, area, std::min<std::size_t>(static_cast<std::size_t>(len), sizeof area));
    errno = saved;
    return static_cast<int>(n);
}

int ReplyBackoff::next()
{
    if (left_ms_ <= 0)
        return 0;
    int pause = std::min(pause_ms_, left_ms_);
    left_ms_ -= pause;
    pause_ms_ = std::min(pause_ms_ * 2, kLongestMs);
    return pause;
}

int channel_read_wait(int fd, void *buffer, int len, int bound_ms)
{
    ReplyBackoff backoff(bound_ms);
    int n = channel_read_copy(fd, buffer, len);
    while (n < 0 && errno == EAGAIN) {
        int pause = backoff.next();
        if (pause == 0)
            break;
        ::usleep(static_cast<useconds_t>(pause) * 1000);
        n = channel_read_copy(fd, buffer, len);
    }
    return n;
}

int channel_exchange(int fd, uint16_t cmd, void *in, int in_size, void *out, int out_size,
                     ExchangeStep *failed)
{
    ExchangeStep dummy;
    ExchangeStep &step = failed != nullptr ? *failed : dummy;
    step = ExchangeStep::none;
    if (in == nullptr || in_size < static_cast<int>(sizeof(pkt_hdr)) || in_size > 0xFFFF ||
        out == nullptr || out_size < 0 || out_size > static_cast<int>(kChannelReadSize)) {
        errno = EINVAL;
        return -1;
    }
    if (cmd != kChannelRawCommand) {
        pkt_hdr h{static_cast<uint16_t>(in_size), kChannelRequestSeq, cmd, 0};
        std::memcpy(in, &h, sizeof h);
    }
    step = ExchangeStep::write;
    if (channel_write(fd, in, static_cast<std::size_t>(in_size)) != in_size)
        return -1;
    ::usleep(100);
    // The reply is normally pending by now; one that is a little late is
    // waited for, a bounded while, rather than counted as lost.
    step = ExchangeStep::read;
    int n = channel_read_wait(fd, out, out_size, kChannelReplyWaitMs);
    if (n < 0)
        return -1;
    step = ExchangeStep::none;
    return n;
}

}  // namespace kesta
