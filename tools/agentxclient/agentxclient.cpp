// agentxclient: a client of a Unix stream socket that only holds its
// connection, standing in for a second local agent in tests.
//   agentxclient SOCKET
// Connects, prints "connected", then keeps the connection, discarding what
// it is sent, until SIGTERM or SIGINT or until the peer closes ("closed").
// Exits 1 when it cannot connect.
#include "unix_server.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: agentxclient SOCKET\n");
        return 2;
    }
    kesta_tools::stop_on_signals();
    sockaddr_un sa{};
    if (std::strlen(argv[1]) >= sizeof sa.sun_path)
        return 1;
    sa.sun_family = AF_UNIX;
    std::strcpy(sa.sun_path, argv[1]);
    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0 || ::connect(fd, reinterpret_cast<sockaddr *>(&sa), sizeof sa) != 0) {
        std::fprintf(stderr, "agentxclient: cannot connect to %s: %s\n", argv[1], std::strerror(errno));
        return 1;
    }
    std::printf("connected\n");
    std::fflush(stdout);
    while (!kesta_tools::stop_requested) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 200) <= 0)
            continue;
        char buf[4096];
        if (::recv(fd, buf, sizeof buf, 0) <= 0) {
            std::printf("closed\n");
            break;
        }
    }
    ::close(fd);
    return 0;
}
