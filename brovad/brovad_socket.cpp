/*
 * Opens the local agent's Unix stream sockets and handles the clients that connect to them. The
 * functions keep no state between calls, and none closes a descriptor handed to it. Whether a
 * client may stay is judged by the user id the kernel reports for the peer, not by anything the
 * client sends.
 */
#include "brovad_socket.h"

#include "brovad_channel.h"

#include "kesta_paths.h"
#include "kesta_workfile.h"

#include <cerrno>
#include <cstring>
#include <string>
#include <sys/socket.h>
#include <sys/un.h>
#include <syslog.h>
#include <unistd.h>

namespace {

constexpr int kBacklog = 5;

}  // namespace

int listen_agentx_socket(const char *fixed, const char **step)
{
    *step = "socket";
    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    std::string p = kesta::path(fixed);
    struct sockaddr_un sa {};
    sa.sun_family = AF_UNIX;
    *step = "bind";
    if (p.size() >= sizeof sa.sun_path) {
        ::close(fd);
        errno = ENAMETOOLONG;
        return -1;
    }
    std::memcpy(sa.sun_path, p.c_str(), p.size() + 1);
    ::unlink(p.c_str());
    // The 2 stands for the family field ahead of sun_path; the ending zero byte is copied but not
    // counted, so an 18-character path gives 20.
    socklen_t len = static_cast<socklen_t>(p.size() + 2);
    if (::bind(fd, reinterpret_cast<struct sockaddr *>(&sa), len) != 0) {
        // close() may change errno, so the error of bind() is carried across it for the caller.
        int e = errno;
        ::close(fd);
        errno = e;
        return -1;
    }
    *step = "listen";
    if (::listen(fd, kBacklog) != 0) {
        int e = errno;
        ::close(fd);
        errno = e;
        return -1;
    }
    return fd;
}

bool peer_allowed(int fd, const char *fixed)
{
    struct ucred cred {};
    socklen_t len = sizeof cred;
    if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0)
        return false;
    if (cred.uid == kesta::work_file_owner())
        return true;
    brovalog(LOG_ERR, "Refused a client of user %u on %s.\n", static_cast<unsigned>(cred.uid), fixed);
    return false;
}

bool peer_gone(const struct pollfd &p)
{
    if (p.revents & POLLNVAL)
        return true;
    bool hangup = p.revents & (POLLHUP | POLLERR);
    if (!hangup && !(p.revents & POLLIN))
        return false;
    char c;
    // Peeking leaves the byte queued for the real read. A result of 1 means unread data, so the
    // peer does not count as gone yet, even after a hang-up; 0 is the end of its stream.
    ssize_t n = ::recv(p.fd, &c, 1, MSG_PEEK | MSG_DONTWAIT);
    if (n >= 0)
        return n == 0;
    return hangup;  // the device itself is no socket: its hang-up counts
}

ssize_t read_client(int sock, uint8_t *buf, const char *failed, const char *received, const char *title)
{
    ssize_t n = ::recv(sock, buf, BROVA_AGENTX_MAX, 0);
    if (n < 0) {
        debuglog("%s", failed);
        return n;
    }
    if (n == 0)
        return 0;
    debuglog(received, static_cast<int>(n));
    if (debug_agentx) {
        debuglog("%s", title);
        dump_agentx(buf, static_cast<std::size_t>(n));
    }
    return n;
}
