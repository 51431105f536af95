// agentxlisten: a listener that records the AgentX PDUs it is sent, standing
// in for brovad's reverse proxy in tests.
//   agentxlisten SOCKET FILE [--stuck]
// listens on the Unix stream socket SOCKET and writes one line per event to
// FILE until SIGTERM or SIGINT:
//   connect conn=N
//   pdu conn=N type=T len=L hex=<every byte of the PDU, header first>
//   close conn=N
//   bad conn=N <what>        (the connection is dropped)
// PDUs are cut by the 20-byte header's payload length (RFC 2741), read in
// the byte order its flags announce. With --stuck it listens but never
// accepts or reads, like a proxy that hangs, and fills its own backlog, so
// that a further blocking connect would wait for ever. It never writes to a
// client.
#include "unix_server.h"

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr std::size_t kHeader = 20;
constexpr std::uint8_t kNetworkByteOrder = 0x10;
constexpr std::uint32_t kMaxPayload = 1 << 20;

struct Client {
    int fd;
    int id;
    std::vector<std::uint8_t> buf;
};

int g_out = -1;

void record(const std::string &line)
{
    std::string l = line + "\n";
    (void)!::write(g_out, l.data(), l.size());
}

std::uint32_t payload_length(const std::uint8_t *h)
{
    const std::uint8_t *p = h + 16;
    if (h[2] & kNetworkByteOrder)
        return std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 | p[3];
    return std::uint32_t(p[3]) << 24 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[1]) << 8 | p[0];
}

// Records every whole PDU in the client's buffer; false when the stream
// cannot be AgentX.
bool drain(Client &c)
{
    while (c.buf.size() >= kHeader) {
        std::uint32_t len = payload_length(c.buf.data());
        if (len > kMaxPayload) {
            record("bad conn=" + std::to_string(c.id) + " payload length " + std::to_string(len));
            return false;
        }
        std::size_t total = kHeader + len;
        if (c.buf.size() < total)
            return true;
        std::string line = "pdu conn=" + std::to_string(c.id) + " type=" + std::to_string(c.buf[1]) +
                           " len=" + std::to_string(total) + " hex=";
        char hx[3];
        for (std::size_t i = 0; i < total; ++i) {
            std::snprintf(hx, sizeof hx, "%02x", c.buf[i]);
            line += hx;
        }
        record(line);
        c.buf.erase(c.buf.begin(), c.buf.begin() + static_cast<std::ptrdiff_t>(total));
    }
    return true;
}

}  // namespace

int main(int argc, char **argv)
{
    if (argc < 3 || argc > 4 || (argc == 4 && std::strcmp(argv[3], "--stuck") != 0)) {
        std::fprintf(stderr, "usage: agentxlisten SOCKET FILE [--stuck]\n");
        return 2;
    }
    bool stuck = argc == 4;
    kesta_tools::stop_on_signals();
    ::signal(SIGPIPE, SIG_IGN);

    sockaddr_un addr;
    int lfd = kesta_tools::bind_unix(argv[1], SOCK_STREAM, addr);
    if (lfd < 0 || ::listen(lfd, stuck ? 0 : 8) != 0) {
        std::fprintf(stderr, "agentxlisten: cannot listen on %s: %s\n", argv[1], std::strerror(errno));
        return 1;
    }
    std::vector<int> queued;
    while (stuck && queued.size() < 64) {
        int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        if (fd < 0)
            break;
        if (::connect(fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr) != 0) {
            ::close(fd);
            break;
        }
        queued.push_back(fd);
    }
    g_out = ::open(argv[2], O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (g_out < 0)
        return 1;
    record(stuck ? "listening stuck" : "listening");

    std::vector<Client> clients;
    int next_id = 1;
    while (!kesta_tools::stop_requested) {
        std::vector<pollfd> fds;
        fds.push_back({lfd, static_cast<short>(stuck ? 0 : POLLIN), 0});
        for (const Client &c : clients)
            fds.push_back({c.fd, POLLIN, 0});
        if (::poll(fds.data(), fds.size(), 200) <= 0)
            continue;
        if (fds[0].revents & POLLIN) {
            int fd = ::accept4(lfd, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd >= 0) {
                clients.push_back({fd, next_id++, {}});
                record("connect conn=" + std::to_string(clients.back().id));
            }
        }
        for (std::size_t i = 1; i < fds.size(); ++i) {
            if (!(fds[i].revents & (POLLIN | POLLHUP | POLLERR)))
                continue;
            Client &c = clients[i - 1];
            std::uint8_t chunk[4096];
            ssize_t n = ::read(c.fd, chunk, sizeof chunk);
            bool keep = n > 0;
            if (keep) {
                c.buf.insert(c.buf.end(), chunk, chunk + n);
                keep = drain(c);
            } else {
                record("close conn=" + std::to_string(c.id) +
                       (c.buf.empty() ? "" : " partial=" + std::to_string(c.buf.size())));
            }
            if (!keep) {
                ::close(c.fd);
                c.fd = -1;
            }
        }
        std::erase_if(clients, [](const Client &c) { return c.fd < 0; });
    }
    for (const Client &c : clients)
        ::close(c.fd);
    for (int fd : queued)
        ::close(fd);
    ::close(lfd);
    ::unlink(argv[1]);
    return 0;
}
