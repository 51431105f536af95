#include "kesta_channel.h"

#include "kesta_paths.h"
#include "kesta_seqpacket.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kesta {
namespace {

bool is_socket(int fd)
{
    struct stat st {};
    return ::fstat(fd, &st) == 0 && S_ISSOCK(st.st_mode);
}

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
    if (::stat(p.c_str(), &st) == 0 && S_ISSOCK(st.st_mode))
        return open_socket_device(p);
    return ::open(p.c_str(), O_RDWR | O_EXCL | O_CLOEXEC);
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
    if (is_socket(fd)) {
        ssize_t n = ::recv(fd, buf, kChannelReadSize, MSG_DONTWAIT);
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
    return ::ioctl(fd, kChannelReadRequest, buf);
}

int channel_close(int fd)
{
    if (fd < 0) {
        errno = EBADF;
        return -1;
    }
    return ::close(fd);
}

}  // namespace kesta
