// What the test tools that stand in for a host's socket servers (the syslog
// daemon, brovad's reverse proxy) share: a stop on SIGTERM or SIGINT, and
// their socket bound at its path.
#pragma once

#include <csignal>
#include <cstring>
#include <filesystem>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace kesta_tools {

inline volatile sig_atomic_t stop_requested = 0;

inline void stop_on_signals()
{
    struct sigaction sa {};
    sa.sa_handler = [](int) { stop_requested = 1; };
    ::sigaction(SIGTERM, &sa, nullptr);
    ::sigaction(SIGINT, &sa, nullptr);
}

// A Unix socket of `type` bound at `path`, its folder made and an old socket
// there replaced; -1 when the path is too long or the bind fails. `addr`
// receives the address.
inline int bind_unix(const char *path, int type, sockaddr_un &addr)
{
    addr = {};
    if (std::strlen(path) >= sizeof addr.sun_path)
        return -1;
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
    ::unlink(path);
    addr.sun_family = AF_UNIX;
    std::strcpy(addr.sun_path, path);
    int fd = ::socket(AF_UNIX, type | SOCK_CLOEXEC, 0);
    if (fd >= 0 && ::bind(fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr) != 0) {
        ::close(fd);
        fd = -1;
    }
    return fd;
}

}  // namespace kesta_tools
