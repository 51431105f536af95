// logsink: stands in for the host's syslog daemon in tests and the demo.
//   logsink SOCKET FILE
// binds the datagram socket SOCKET (the host's /dev/log under a test root)
// and appends every message it receives, one line each, to FILE, until
// SIGTERM or SIGINT.
#include "unix_server.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

int main(int argc, char **argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: logsink SOCKET FILE\n");
        return 2;
    }
    kesta_tools::stop_on_signals();

    sockaddr_un addr;
    int fd = kesta_tools::bind_unix(argv[1], SOCK_DGRAM, addr);
    if (fd < 0) {
        std::fprintf(stderr, "logsink: cannot bind %s: %s\n", argv[1], std::strerror(errno));
        return 1;
    }
    int out = ::open(argv[2], O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (out < 0)
        return 1;
    char buf[8192];
    while (!kesta_tools::stop_requested) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 200) <= 0)
            continue;
        ssize_t n = ::recv(fd, buf, sizeof buf - 1, 0);
        if (n <= 0)
            continue;
        while (n > 0 && buf[n - 1] == '\n')
            --n;
        buf[n++] = '\n';
        (void)!::write(out, buf, static_cast<std::size_t>(n));
    }
    ::close(fd);
    ::unlink(argv[1]);
    return 0;
}
