// logsink: stands in for the host's syslog daemon in tests and the demo.
//   logsink SOCKET FILE
// binds the datagram socket SOCKET (the host's /dev/log under a test root)
// and appends every message it receives, one line each, to FILE, until
// SIGTERM or SIGINT.
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {
volatile sig_atomic_t g_stop = 0;
void on_stop(int) { g_stop = 1; }
}  // namespace

int main(int argc, char **argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: logsink SOCKET FILE\n");
        return 2;
    }
    struct sigaction sa {};
    sa.sa_handler = on_stop;
    ::sigaction(SIGTERM, &sa, nullptr);
    ::sigaction(SIGINT, &sa, nullptr);

    sockaddr_un addr{};
    if (std::strlen(argv[1]) >= sizeof addr.sun_path)
        return 2;
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(argv[1]).parent_path(), ec);
    ::unlink(argv[1]);
    addr.sun_family = AF_UNIX;
    std::strcpy(addr.sun_path, argv[1]);
    int fd = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr) != 0) {
        std::fprintf(stderr, "logsink: cannot bind %s: %s\n", argv[1], std::strerror(errno));
        return 1;
    }
    int out = ::open(argv[2], O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (out < 0)
        return 1;
    char buf[8192];
    while (!g_stop) {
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
