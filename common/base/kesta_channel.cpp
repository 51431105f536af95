#include "kesta_channel.h"

#include "kesta_paths.h"
#include "kesta_seqpacket.h"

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
// as a read that fails with ENOTSOCK or ENOTTY, which looks again.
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

}  // namespace kesta
