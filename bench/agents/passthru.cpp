// agentbench passthru: a stock subagent's AgentX session carried over the
// channel, so that the same walk goes through the simulated processor once
// with it and once without, and the difference is the processor's relay.
// Per client of the listening socket: the first free channel device, a
// HELLO, then each AgentX PDU the client writes (cut from its stream by the
// header's length) in one packet (0x8094 for a Response, 0x0094 for the
// rest) and each AgentX payload the processor sends back written to the
// client; a GOODBYE when the client goes.
#include "agentbench.h"

#include "kesta_channel.h"
#include "snmpQVLUMODomain.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace agentbench {
namespace {

// The AgentX header has a fixed size and ends with the payload length, in bytes 16 to 19.
constexpr std::size_t kAgentxHeader = 20;
// A bit of the flags in header byte 2; the sender picks the byte order of each PDU, so it is
// tested per PDU.
constexpr std::uint8_t kNetworkByteOrder = 0x10;

volatile sig_atomic_t g_stop = 0;
void on_stop(int) { g_stop = 1; }

// With the flag set, bytes 00 00 00 2C give 44; with it clear, 2C 00 00 00 give the same 44. The
// header's own 20 bytes are not included. The caller must have a whole header in hand.
std::uint32_t payload_length(const std::uint8_t *h)
{
    if (h[2] & kNetworkByteOrder)
        return std::uint32_t(h[16]) << 24 | std::uint32_t(h[17]) << 16 | std::uint32_t(h[18]) << 8 | h[19];
    return std::uint32_t(h[19]) << 24 | std::uint32_t(h[18]) << 16 | std::uint32_t(h[17]) << 8 | h[16];
}

bool write_all(int fd, const void *p, std::size_t n)
{
    const auto *b = static_cast<const std::uint8_t *>(p);
    while (n > 0) {
        // A stream socket may take only part of the data, so the loop goes on from where the last
        // send stopped. MSG_NOSIGNAL turns a vanished client into an error return instead of a
        // SIGPIPE.
        ssize_t w = ::send(fd, b, n, MSG_NOSIGNAL);
        if (w < 0 && errno == EINTR)
            continue;
        if (w <= 0)
            return false;
        b += w;
        n -= static_cast<std::size_t>(w);
    }
    return true;
}

// Sends a HELLO or GOODBYE and waits up to five seconds for its reply.
bool hello(int ch, std::uint16_t op)
{
    pkt_0093 p{};
    p.hdr = {sizeof p, 0, LUMO_CMD_HELLO, 0};
    p.op = op;
    p.flags = LUMO_HELLO_FLAGS;
    if (kesta::channel_write(ch, &p, sizeof p) != static_cast<ssize_t>(sizeof p))
        return false;
    // Each pass waits at most 100 ms or consumes one packet, which bounds the wait at 50 passes.
    // Packets other than the reply with sequence number 0 are read and dropped.
    for (int i = 0; i < 50; ++i) {
        pollfd pf{ch, POLLIN, 0};
        if (::poll(&pf, 1, 100) <= 0)
            continue;
        std::uint8_t buf[kesta::kChannelReadSize];
        ssize_t n = kesta::channel_read(ch, buf);
        if (n < 0 && errno == EAGAIN)
            continue;
        if (n < static_cast<ssize_t>(sizeof(pkt_8093)))
            return false;
        pkt_8093 r;
        std::memcpy(&r, buf, sizeof r);
        if (r.hdr.cmd == LUMO_CMD_HELLO_REPLY && r.hdr.seq == 0)
            return r.errcode == 0;
    }
    return false;
}

// Relays one client until it or the processor goes.
void serve(int client)
{
    int ch = kesta::channel_open_first(true);
    if (ch < 0 || !hello(ch, LUMO_HELLO_OP_HELLO)) {
        std::fprintf(stderr, "agentbench passthru: no channel device answers\n");
        if (ch >= 0)
            kesta::channel_close(ch);
        return;
    }
    // Bytes received from the client that have not yet gone out as a whole PDU; a partial one
    // waits here for the next recv.
    std::string stream;
    // Raised before each use, so the first relayed packet carries 1, while hello() sends 0. Log
    // acknowledgements draw from the same counter.
    std::uint16_t seq = 0;
    bool up = true;
    while (up && !g_stop) {
        pollfd pf[2] = {{client, POLLIN, 0}, {ch, POLLIN, 0}};
        if (::poll(pf, 2, 200) < 0 && errno != EINTR)
            break;
        if (pf[0].revents) {
            std::uint8_t buf[8192];
            ssize_t n = ::recv(client, buf, sizeof buf, MSG_DONTWAIT);
            if (n == 0 || (n < 0 && errno != EAGAIN && errno != EINTR)) {
                up = false;
                break;
            }
            if (n > 0)
                stream.append(reinterpret_cast<char *>(buf), static_cast<std::size_t>(n));
            // One recv can bring several PDUs or a fragment. With 70 bytes buffered and a payload
            // length of 44, the first 64 bytes are sent and 6 remain, too few for a header, so the
            // loop ends.
            while (stream.size() >= kAgentxHeader) {
                const auto *h = reinterpret_cast<const std::uint8_t *>(stream.data());
                std::size_t total = kAgentxHeader + payload_length(h);
                // A PDU is never split over packets, so one above the limit cannot be relayed and
                // ends the session.
                if (total > LUMO_MAX_PAYLOAD) {
                    up = false;
                    break;
                }
                if (stream.size() < total)
                    break;
                pkt_0094 p;
                // The packet size covers only the part of p that is filled, and exactly that many
                // bytes are written.
                p.hdr = {static_cast<std::uint16_t>(LUMO_AGENTX_HDR + total), ++seq,
                         h[1] == AGENTX_PDU_RESPONSE ? LUMO_CMD_AGENTX_RESPONSE : LUMO_CMD_AGENTX, 0};
                p.rsvd_or_errcode = 0;
                p.agentx_len = static_cast<std::uint32_t>(total);
                std::memcpy(p.agentx, h, total);
                if (kesta::channel_write(ch, &p, p.hdr.pktsz) != p.hdr.pktsz)
                    up = false;
                stream.erase(0, total);
            }
        }
        if (pf[1].revents) {
            std::uint8_t buf[kesta::kChannelReadSize];
            ssize_t n;
            // Drains the channel until a read yields nothing, so EAGAIN is the normal way out of
            // this loop.
            while (up && (n = kesta::channel_read(ch, buf)) > 0) {
                pkt_hdr h;
                if (n < static_cast<ssize_t>(sizeof h))
                    continue;
                std::memcpy(&h, buf, sizeof h);
                if (h.cmd == LUMO_CMD_AGENTX || h.cmd == LUMO_CMD_AGENTX_RESPONSE) {
                    std::uint32_t len = 0;
                    // A packet shorter than the AgentX prefix leaves len at 0, and write_all then
                    // has nothing to send. For the others, len must fit in the bytes actually
                    // read.
                    if (n >= static_cast<ssize_t>(LUMO_AGENTX_HDR))
                        std::memcpy(&len, buf + 12, 4);
                    if (len > static_cast<std::size_t>(n) - LUMO_AGENTX_HDR || !write_all(client, buf + LUMO_AGENTX_HDR, len))
                        up = false;
                } else if (h.cmd == LUMO_CMD_LOG) {
                    pkt_8095 ack{};
                    ack.hdr = {sizeof ack, ++seq, LUMO_CMD_LOG_ACK, 0};
                    kesta::channel_write(ch, &ack, sizeof ack);
                } else if (h.cmd == LUMO_CMD_HELLO_REPLY) {
                    up = false;  // the processor closed the session
                }
            }
            // The test of up comes first because n is set only if the loop above read at least
            // once; with up still true, the loop ended on n <= 0.
            if (up && n < 0 && errno != EAGAIN)
                up = false;
        }
    }
    // Reached on every way out of the relay loop, including after the processor has closed the
    // session; the result does not matter by then.
    hello(ch, LUMO_HELLO_OP_BYE);
    kesta::channel_close(ch);
}

}  // namespace

int passthru_main(const Args &a)
{
    std::string path = a.get("listen");
    sockaddr_un sa{};
    // The size test keeps one byte of sun_path for the terminating NUL that the memcpy below
    // copies along.
    if (path.empty() || path.size() >= sizeof sa.sun_path) {
        std::fprintf(stderr, "usage: agentbench passthru --listen=PATH\n");
        return 2;
    }
    struct sigaction act {};
    act.sa_handler = on_stop;
    ::sigaction(SIGTERM, &act, nullptr);
    ::sigaction(SIGINT, &act, nullptr);
    ::signal(SIGPIPE, SIG_IGN);
    sa.sun_family = AF_UNIX;
    std::memcpy(sa.sun_path, path.c_str(), path.size() + 1);
    ::unlink(path.c_str());
    // The unlink before this removes a socket file left at the path, which would otherwise make
    // bind fail.
    int ls = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (ls < 0 || ::bind(ls, reinterpret_cast<sockaddr *>(&sa), sizeof sa) != 0 || ::listen(ls, 4) != 0) {
        std::perror("agentbench passthru: listen");
        return 1;
    }
    while (!g_stop) {
        // The timeout lets the loop see g_stop even when the signal arrives just before poll
        // begins to wait.
        pollfd pf{ls, POLLIN, 0};
        if (::poll(&pf, 1, 200) <= 0)
            continue;
        int c = ::accept4(ls, nullptr, nullptr, SOCK_CLOEXEC);
        if (c < 0)
            continue;
        // Runs to its end before the next accept, so clients are served one at a time and later
        // ones wait in the listen queue.
        serve(c);
        ::close(c);
    }
    ::close(ls);
    ::unlink(path.c_str());
    return 0;
}

}  // namespace agentbench
