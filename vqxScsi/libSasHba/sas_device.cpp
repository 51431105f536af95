/*
 * Opens, controls and closes devices that are either kernel nodes or Unix sockets, telling them
 * apart by file type. The type is looked up again from the descriptor at each control, so nothing
 * is remembered between calls and callers hold a plain descriptor. A socket control is one request
 * followed by one reply, so controls on the same descriptor must not overlap.
 */
#include "sas_device.h"

#include "kesta_paths.h"
#include "kesta_seqpacket.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <string>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>
#include <vector>

namespace kesta::sas {
namespace {

// A failed fstat counts as not a socket, so the ioctl path then reports the bad descriptor.
bool is_socket(int fd)
{
    struct stat st {};
    return ::fstat(fd, &st) == 0 && S_ISSOCK(st.st_mode);
}

int connect_socket(const std::string &p)
{
    int fd = kesta::connect_seqpacket(p);
    // Nobody serving the node is, to the caller, no device there.
    if (fd < 0 && errno == ECONNREFUSED)
        errno = ENODEV;
    return fd;
}

// A served device that went away reads as a driver that is gone.
int gone(int e)
{
    return e == EPIPE || e == ECONNRESET || e == ENOTCONN ? ENODEV : e;
}

int socket_control(int fd, unsigned long request, void *buf, std::size_t size)
{
    if (size > kMaxDevBuffer || (size != 0 && buf == nullptr)) {
        errno = EINVAL;
        return -1;
    }
    DevRequest rq{static_cast<uint32_t>(request), static_cast<uint32_t>(size)};
    struct iovec out[2] = {{&rq, sizeof rq}, {buf, size}};
    struct msghdr mo {};
    mo.msg_iov = out;
    mo.msg_iovlen = 2;
    ssize_t n;
    do {
        // MSG_NOSIGNAL turns a vanished peer into EPIPE, which gone() maps, instead of a SIGPIPE
        // that could end the process.
        n = ::sendmsg(fd, &mo, MSG_NOSIGNAL);
    } while (n < 0 && errno == EINTR);
    if (n < 0) {
        errno = gone(errno);
        return -1;
    }

    struct pollfd pfd {fd, POLLIN, 0};
    int ready;
    do {
        // A signal restarts the wait with the full time-out.
        ready = ::poll(&pfd, 1, kDevReplyTimeoutMs);
    } while (ready < 0 && errno == EINTR);
    if (ready == 0) {
        // A late answer must not be taken for the next control's: the
        // device is given up instead.
        ::shutdown(fd, SHUT_RDWR);
        // The descriptor stays open and the caller must still close it; later controls on it fail
        // with ENODEV.
        errno = ETIMEDOUT;
        return -1;
    }
    if (ready < 0)
        return -1;
    // The reply lands apart first: only a well-formed one touches the
    // caller's buffer.
    DevReply rp{};
    // The spare byte keeps the vector non-empty when size is 0.
    std::vector<unsigned char> data(size + 1);
    struct iovec in[2] = {{&rp, sizeof rp}, {data.data(), data.size()}};
    struct msghdr mi {};
    mi.msg_iov = in;
    mi.msg_iovlen = 2;
    do {
        n = ::recvmsg(fd, &mi, MSG_DONTWAIT);
    } while (n < 0 && errno == EINTR);
    if (n < 0) {
        errno = gone(errno);
        return -1;
    }
    if (n == 0) {
        errno = ENODEV;
        return -1;
    }
    const std::size_t got = static_cast<std::size_t>(n);
    // With size 100, only replies of 12 bytes (buffer untouched) or 112 bytes pass.
    if ((mi.msg_flags & MSG_TRUNC) != 0 || got < sizeof rp || (rp.size != 0 && rp.size != size) ||
        got != sizeof rp + rp.size) {
        errno = EIO;
        return -1;
    }
    // The buffer is copied back even when the result is negative.
    if (rp.size != 0)
        std::memcpy(buf, data.data(), size);
    if (rp.result < 0)
        errno = rp.error != 0 ? rp.error : EIO;
    return rp.result;
}

}  // namespace

int dev_open(std::string_view fixed_path)
{
    std::string p = kesta::path(fixed_path);
    struct stat st {};
    if (::stat(p.c_str(), &st) == 0 && S_ISSOCK(st.st_mode))
        return connect_socket(p);
    int fd;
    do {
        fd = ::open(p.c_str(), O_RDONLY | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

int dev_control(int fd, unsigned long request, void *buf, std::size_t size)
{
    if (fd < 0) {
        errno = EBADF;
        return -1;
    }
    if (is_socket(fd))
        return socket_control(fd, request, buf, size);
    return ::ioctl(fd, request, buf);
}

int dev_close(int fd)
{
    if (fd < 0) {
        errno = EBADF;
        return -1;
    }
    return ::close(fd);
}

}  // namespace kesta::sas
