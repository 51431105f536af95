/*
 * Builds one log line in memory and sends it as a single datagram on a socket opened and closed
 * within the call, so no descriptor is kept between messages.
 */
#include "kesta_syslog.h"

#include "kesta_paths.h"

#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace kesta {

void syslog_send(std::string_view ident, int facility, int priority, std::string_view text,
                 bool with_pid)
{
    std::string sock = path(kSyslogSocket);
    struct sockaddr_un sa {};
    // The copy includes the final NUL, so a path that exactly fills sun_path is too long and drops
    // the message.
    if (sock.size() >= sizeof sa.sun_path)
        return;
    sa.sun_family = AF_UNIX;
    std::memcpy(sa.sun_path, sock.c_str(), sock.size() + 1);

    char stamp[32];
    std::time_t now = std::time(nullptr);
    struct tm tmv {};
    ::localtime_r(&now, &tmv);
    std::strftime(stamp, sizeof stamp, "%b %e %T", &tmv);
    char head[96];
    // The low three bits carry the priority, the rest the facility: 24 and 6 give 30.
    int pri = (facility & ~7) | (priority & 7);
    std::snprintf(head, sizeof head, "<%d>%s ", pri, stamp);
    std::string msg = head;
    msg.append(ident);
    if (with_pid)
        msg += "[" + std::to_string(::getpid()) + "]";
    msg += ": ";
    msg.append(text);

    int fd = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return;
    (void)::sendto(fd, msg.data(), msg.size(), MSG_DONTWAIT | MSG_NOSIGNAL,
                   reinterpret_cast<struct sockaddr *>(&sa), sizeof sa);
    ::close(fd);
}

}  // namespace kesta
