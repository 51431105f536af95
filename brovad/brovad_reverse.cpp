/*
 * Registers with the management processor and relays its notifications in one process, while a
 * forked process relays those of the agent; both hand them to send_trap_to_host. The first process
 * depends on the order bmc_init, hello, connect, relay, and on bmc_fd as the sign of a live link:
 * go_bye_rev closes the device and makes bmc_fd negative, which ends relay and sends
 * brovad_reverse back to the start. The second accepts one agent at a time and keeps its
 * incomplete PDUs in a stream of that connection. The relay and accept loops poll for one second
 * at most, so that they look at the stop file regularly.
 */
#include "brovad_reverse.h"

#include "brovad_channel.h"
#include "brovad_socket.h"
#include "brovad_start.h"
#include "brovad_trap.h"

#include "kesta_clock.h"
#include "kesta_workfile.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <syslog.h>
#include <unistd.h>

uint32_t rev_sess = 0;
int n_oids = 0;

namespace {

constexpr int kHelloTries = 3;
// Three polls of 10 seconds: a silent processor fails a hello, connect or goodbye after about 30
// seconds.
constexpr int kReplyPolls = 3;
constexpr double kReplyPollSeconds = 10;
constexpr double kRetryPause = 10;
constexpr double kRelayPollSeconds = 1;
constexpr double kAgentGonePause = 30;
constexpr uint16_t kOpHello = 1;
constexpr uint16_t kOpBye = 2;

bool stop_requested() { return kesta::file_exists(stop_brova_rev); }

// What tells a hello's wait from a connect's: its log lines, the reset
// check after a failed read, and the shortest reply it takes.
struct Exchange {
    const char *waiting;
    // `timeout`, `event` and `short_reply` are used as printf formats with one int argument, so
    // each needs exactly one %d. `waiting` and `timed_out` are printed through "%s" as plain text.
    const char *timeout;
    const char *timed_out;
    const char *event;
    const char *short_reply;
    bool reset_check;
    int shortest;  // fewer bytes than this fail
};

constexpr Exchange kHelloExchange = {
    "waiting on Lumo reverse mode response\n",
    "do_hello_rev: got timeout. retries = [%d]\n",
    "Failed: Timed out waiting for BROVA_HELLO response\n",
    "do_hello_rev: got an event. going to read = %d\n",
    "Failed: BROVA_HELLO_REV response read() < len %d\n",
    true,
    17,
};

constexpr Exchange kConnectExchange = {
    "do_connect_rev: waiting on Lumo BROVA_HELLO_CONNECT response\n",
    "do_connect_rev: got timeout. retries = [%d]\n",
    "Failed: Timed out waiting for BROVA_HELLO_CONNECT response\n",
    "do_connect_rev: Got an event. going to read = %d\n",
    "Failed: BROVA_HELLO_CONNECT response read() < len %d\n",
    false,
    16,
};

// Takes the service number at the moment of the call, so a packet must be built after `service`
// has its final value.
pkt_0193 registration_packet(uint16_t op, uint32_t session)
{
    pkt_0193 p{};
    p.hdr = {sizeof p, 0, BROVA_CMD_HELLO_REV, static_cast<uint16_t>(service)};
    p.op = op;
    p.rsvd = 0;
    p.sessionID = session;
    return p;
}

// Writes one registration packet; the bytes written, with errno kept.
ssize_t write_registration(int fd, const pkt_0193 &p)
{
    dump_tnif(&p, sizeof p);
    ssize_t w = kesta::channel_write(fd, &p, sizeof p);
    // The pause may overwrite errno, while the callers log the error of the write after this
    // function returns.
    int e = errno;
    ::usleep(1000);
    errno = e;
    return w;
}

// `timeout` means that the 10 seconds passed, `failed` that the exchange must end and the reason
// is already logged, `none` that the poll woke without a packet, and `read` that `reply` and `n`
// are filled.
enum class Reply { timeout, failed, none, read };

// One poll of 10 s for a reply and, on input, its read into `reply` (`n`
// the read's result). Failures are logged; `event` is the debug line of an
// event, if any.
Reply poll_reply(int fd, pkt_8193 &reply, int &n, const char *event, bool reset_check)
{
    struct pollfd p = {fd, POLLIN, 0};
    int rc = ::poll(&p, 1, kesta::clock_timeout_ms(kReplyPollSeconds));
    if (rc == 0)
        return Reply::timeout;
    if (rc < 0) {
        // A signal is no failure, but it uses up one of the caller's polls like any other wake-up
        // without a packet.
        if (errno == EINTR)
            return Reply::none;
        brovalog(LOG_ERR, "Failed: poll() error=%d\n", errno);
        return Reply::failed;
    }
    if (event != nullptr)
        debuglog(event, static_cast<int>(sizeof(pkt_8193)));
    // Input is looked at before a hang-up, so a packet that arrived just before the device went
    // away is still read.
    if (!(p.revents & POLLIN)) {
        // A device gone away has nothing more to say.
        if (p.revents & (POLLHUP | POLLERR | POLLNVAL)) {
            brovalog(LOG_ERR, "Failed: poll() error=%d\n", ENODEV);
            return Reply::failed;
        }
        return Reply::none;
    }
    // Cleared first, so that after a short packet the fields beyond its end read as 0.
    reply = {};
    n = qvlumo_read(fd, &reply, sizeof reply);
    if (n < 0) {
        // Saved because logging may change errno before the reset check gets it.
        int e = errno;
        brovalog(LOG_ERR, "Failed: read() error=%d\n", e);
        if (reset_check)
            check_Lumo_reset(e);
        return Reply::failed;
    }
    return Reply::read;
}

// The wait for the replies to a hello or connect: cycles of up to three
// polls. A reply numbered 2 or less ends its cycle; a cycle that ends with
// the reply's `more` set is followed by another.
int wait_registration(int fd, const Exchange &x)
{
    // Starts at 1 so that a cycle of polls that wake without a packet cannot pass for success. For
    // example, reply 5 with `more` 1 and no error uses one poll, then reply 2 with `more` 0 ends
    // the cycle and the exchange returns 0.
    int more = 1;
    for (;;) {
        bool ended = false;
        for (int left = kReplyPolls - 1; left >= 0 && !ended; --left) {
            debuglog("%s", x.waiting);
            pkt_8193 reply;
            int n = 0;
            Reply r = poll_reply(fd, reply, n, x.event, x.reset_check);
            if (r == Reply::timeout) {
                debuglog(x.timeout, left);
                // A timeout on the last poll of a cycle fails the whole exchange, even when an
                // earlier poll of that cycle brought a reply.
                if (left == 0) {
                    brovalog(LOG_ERR, "%s", x.timed_out);
                    return -1;
                }
                continue;
            }
            if (r == Reply::failed)
                return -1;
            if (r == Reply::none)
                continue;
            if (debug_tnif) {
                debuglog("read = %d idx=%d more =%d\n", n, reply.flags.idx, reply.flags.more);
                dump_tnif(&reply, sizeof reply);
            }
            // Checked before any field is used, as a shorter packet may not hold what is tested
            // below.
            if (n < x.shortest) {
                brovalog(LOG_ERR, x.short_reply, n);
                return -1;
            }
            if (reply.hdr.seq <= 2) {
                ended = true;
            } else if (reply.errcode != 0) {
                brovalog(LOG_ERR, "Failed: read()<errcode error=%d\n", static_cast<int>(reply.errcode));
                return -1;
            }
            // The latest reply decides. A 0 here does not cut the cycle short; it is looked at
            // once the cycle has ended.
            more = reply.flags.more;
        }
        if (more == 0)
            return 0;
    }
}

// The relay state: the processor's notifications until the link is closed
// (a reset notification or a hang-up) or the stop file ends the process.
void relay()
{
    debuglog("reverse mode: BMC Reverse Proxy Connected. Starting proxy loop\n");
    brovalog(LOG_INFO, "BMC Reverse Proxy Connected.\n");
    // The poll reports on this descriptor. Input is read only while bmc_fd still names the same
    // one.
    const int watched = bmc_fd;
    while (bmc_fd >= 0) {
        // The poll's result is not needed: after a timeout revents is 0, and only the stop file is
        // looked at.
        struct pollfd p = {watched, POLLIN, 0};
        (void)::poll(&p, 1, kesta::clock_timeout_ms(kRelayPollSeconds));
        if ((p.revents & POLLIN) && watched == bmc_fd) {
            int r = proxy_bmc_trap(bmc_fd);
            if (r == 1) {
                debuglog("reverse mode: proxy_bmc_trap returns recvd Lumo reset trap\n");
                debuglog("reverse mode: performing disconnect and reconnect to Lumo\n");
                (void)go_bye_rev(bmc_fd);
                // A negative value ends the loop, and brovad_reverse then opens and registers anew
                // after the pause.
                bmc_fd = -1;
                kesta::clock_sleep(kRetryPause);
            } else if (r == -1) {
                // A failed relay keeps the link; only a reset notification, a hang-up or the stop
                // file gives it up.
                debuglog("reverse mode: proxy_bmc_trap exit\n");
            }
        }
        // The test of bmc_fd keeps a reset and a hang-up in the same round from saying goodbye
        // twice on a descriptor already closed.
        if (bmc_fd >= 0 && (p.revents & (POLLHUP | POLLERR | POLLNVAL))) {
            debuglog("reverse mode: HUP exit index = %d fd = %d\n", 0, watched);
            debuglog("reverse mode: bmc_fd exit\n");
            (void)go_bye_rev(bmc_fd);
            bmc_fd = -1;
        }
        if (stop_requested()) {
            brovalog(LOG_INFO, "BROVA Reverse Proxy Service shutting down...\n");
            if (bmc_fd >= 0)
                (void)go_bye_rev(bmc_fd);
            std::exit(0);
        }
    }
}

// The next agent on the listening socket, or -1 when accepting failed. The
// stop file ends the process meanwhile: the wait looks at it every second.
int wait_for_agent(int listener)
{
    for (;;) {
        struct pollfd p = {listener, POLLIN, 0};
        int rc = ::poll(&p, 1, kesta::clock_timeout_ms(kRelayPollSeconds));
        if (rc > 0 && (p.revents & POLLIN)) {
            // Close-on-exec keeps the agent's connection from passing to a program this process
            // might start.
            int c = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
            // These three errors concern one attempt only, such as a client that left between the
            // poll and the accept, so the wait goes on. With any other error `c` is -1, and the
            // caller ends the process.
            if (c >= 0 || (errno != EINTR && errno != EAGAIN && errno != ECONNABORTED))
                return c;
        }
        if (rc < 0 && errno != EINTR)
            return -1;
        if (stop_requested())
            std::exit(0);
    }
}

// Serves one agent connection until it hangs up (then the marker is gone
// for 30 seconds) or the stop file ends the process.
void serve_agent(int conn)
{
    // Belongs to this one connection: a partial PDU left by an agent that hung up is dropped with
    // it and cannot be joined to the next agent's data.
    KestadStream stream;
    for (;;) {
        struct pollfd p = {conn, POLLIN, 0};
        (void)::poll(&p, 1, kesta::clock_timeout_ms(kRelayPollSeconds));
        if ((p.revents & POLLIN) && proxy_kestad_trap(conn, stream) == -1)
            debuglog("reverse mode: proxy_kestad_trap exit\n");
        // Comes after the read, so data that arrived together with the hang-up still gets one
        // read.
        if (p.revents != 0 && peer_gone(p)) {
            debuglog("reverse mode: HUP exit index = %d fd = %d\n", 0, conn);
            debuglog("reverse mode: socket exit\n");
            ::close(conn);
            // Removed before the pause, so that the marker does not invite an agent while nobody
            // accepts. The listener's main loop creates it again.
            kesta::remove_file(brova_rev_file);
            kesta::clock_sleep(kAgentGonePause);
            if (stop_requested())
                std::exit(0);
            return;
        }
        if (stop_requested())
            std::exit(0);
    }
}

// `step` must be one of the names that listen_agentx_socket reports; anything but "socket" and
// "bind" is logged as a failed listen.
[[noreturn]] void listener_failed(const char *step)
{
    if (std::strcmp(step, "socket") == 0)
        debuglog("reverse_mode open socket failed.\n");
    else if (std::strcmp(step, "bind") == 0)
        debuglog("reverse_mode socket bind failed.\n");
    else
        debuglog("reverse_mode socket listen failed.\n");
    std::exit(1);
}

}  // namespace

// A failed or short write is logged and checked for a reset, but it does not end the call: the
// result depends on the replies alone, so such a call can still take the full wait.
int do_hello_rev(int fd)
{
    debuglog(" do_hello_rev\n");
    ssize_t w = write_registration(fd, registration_packet(kOpHello, 0));
    if (w < static_cast<ssize_t>(sizeof(pkt_0193))) {
        int e = errno;
        brovalog(LOG_ERR, "Failed: Writing QVLUMO BROVA_HELLO errno =%d\n", e);
        check_Lumo_reset(e);
    }
    return wait_registration(fd, kHelloExchange);
}

// Sends rev_sess as it stands. Unlike the hello, it makes no reset check after a failed write or
// read.
int do_connect_rev(int fd)
{
    debuglog(" do_connect_rev\n");
    ssize_t w = write_registration(fd, registration_packet(BROVA_HELLO_OP_CONNECT, rev_sess));
    if (w < static_cast<ssize_t>(sizeof(pkt_0193)))
        brovalog(LOG_ERR, "Failed: Writing QVLUMO BROVA_HELLO_CONNECT errno =%d\n", errno);
    return wait_registration(fd, kConnectExchange);
}

int go_bye_rev(int fd)
{
    debuglog(" go_bye_rev\n");
    // Each return goes through here, so the device is closed exactly once. bmc_fd is cleared with
    // it, since the system may give the same number to the next file opened.
    auto done = [fd](int result) {
        kesta::channel_close(fd);
        if (fd == bmc_fd)
            bmc_fd = -1;
        return result;
    };
    ssize_t w = write_registration(fd, registration_packet(kOpBye, 0));
    if (w < static_cast<ssize_t>(sizeof(pkt_0193))) {
        int e = errno;
        brovalog(LOG_ERR, "Failed: Writing SNMP_HELLO_BYE send=%d errno =%d\n", static_cast<int>(w), e);
        check_Lumo_reset(e);
        // A short write returns its byte count, so a positive result is a failure too; only 0
        // means success.
        return done(static_cast<int>(w));
    }
    for (int poll_no = 1; poll_no <= kReplyPolls; ++poll_no) {
        pkt_8193 reply;
        int n = 0;
        Reply r = poll_reply(fd, reply, n, nullptr, true);
        if (r == Reply::timeout) {
            if (poll_no == kReplyPolls) {
                brovalog(LOG_ERR, "Failed: Timed out waiting for SNMP_HELLO response\n");
                return done(-1);
            }
            continue;
        }
        if (r == Reply::failed)
            return done(-1);
        if (r == Reply::none)
            continue;
        dump_tnif(&reply, sizeof reply);
        // The goodbye needs a full packet, where the hello and connect accept 17 and 16 bytes.
        if (n < static_cast<int>(sizeof reply)) {
            brovalog(LOG_ERR, "Failed: read() < len %d\n", n);
            return done(-1);
        }
        // Only a reply numbered 0 ends the wait early. One with another number and no error is
        // passed over and uses up a poll. An error code fails the goodbye whatever the number.
        bool answered = reply.hdr.seq == 0;
        if (reply.errcode != 0) {
            brovalog(LOG_ERR, "Failed: read() returned err=%d\n", static_cast<int>(reply.errcode));
            return done(-1);
        }
        if (answered)
            break;
    }
    return done(0);
}

int proxy_bmc_trap(int bmc)
{
    debuglog("rev mode: proxy_bmc_trap\n");
    uint8_t buf[BROVA_PACKET_MAX] = {};
    int n = bmc_recv(bmc, buf);
    if (n == 0) {
        debuglog(" proxy_bmc_trap bmc_recv() error: Received NULL from BMC.  Return -1.\n");
        return -1;
    }
    if (n < 0) {
        debuglog(" proxy_bmc_trap bmc_recv() error: Other. n [%d]  Return -1.\n", n);
        return -1;
    }
    // The second byte of an AgentX header is the PDU type, so at least two bytes must be there
    // before it is tested. Other types are dropped and count as success.
    if (n < 2 || buf[1] != AGENTX_NOTIFY_PDU)
        return 0;
    debuglog("sending %d bytes\n", n);
    int r = send_trap_to_host(buf, static_cast<std::size_t>(n));
    if (r < 0) {
        debuglog(" proxy_bmc_trap send trap() error.  Return -1.\n");
        return -1;
    }
    // Passed up because only relay can answer a reset, by dropping the link and registering again.
    if (r == 1) {
        debuglog(" proxy_bmc_trap send trap() returns Lumo reset trap recvd.\n");
        return 1;
    }
    return 0;
}

int proxy_kestad_trap(int sock, KestadStream &stream)
{
    debuglog(" proxy_kestad_trap\n");
    uint8_t buf[BROVA_PACKET_MAX] = {};
    ssize_t n = read_client(sock, buf, " proxy_kestad_trap socket recv() error.  Return -1.\n",
                            "proxy_kestad_trap: received %d bytes . . .\n", "BMC_RECV AgentX packet\n");
    // An end of the connection is not reported here; serve_agent learns of it from its poll.
    if (n <= 0)
        return static_cast<int>(n < 0 ? -1 : 0);
    // One read may end inside a PDU or hold several: every whole PDU is
    // relayed, the rest waits for the next read.
    std::vector<uint8_t> &in = stream.pending;
    in.insert(in.end(), buf, buf + n);
    int rc = 0;
    // With the 20-byte AgentX header and a payload of 40, a PDU takes 60 bytes: 50 pending bytes
    // wait for the next read, while 130 give two PDUs and leave 10.
    while (in.size() >= sizeof(pdu_hdr)) {
        pdu_hdr h;
        std::memcpy(&h, in.data(), sizeof h);
        std::size_t total = sizeof h + std::size_t{h.payload_length};
        // Tested before waiting for the rest, since a huge claimed length would otherwise let
        // `pending` grow with each read. Everything held is dropped, including whole PDUs behind
        // this one.
        if (total > BROVA_AGENTX_MAX) {
            brovalog(LOG_ERR, "proxy_kestad_trap: a PDU of %zu bytes cannot be relayed; %zu bytes dropped.\n",
                     total, in.size());
            in.clear();
            return -1;
        }
        if (in.size() < total)
            break;
        debuglog("sending %d bytes\n", static_cast<int>(total));
        if (send_trap_to_host(in.data(), total) < 0) {
            debuglog(" proxy_kestad_trap send trap() error.  Return -1.\n");
            // The loop goes on, so one failure does not hold up the PDUs behind it. The failed one
            // is removed below as well and is not sent again.
            rc = -1;
        }
        in.erase(in.begin(), in.begin() + static_cast<std::ptrdiff_t>(total));
    }
    return rc;
}

void make_brova_rev_file()
{
    if (!brova_rev_running())
        brovad_create_file(brova_rev_file);
}

void brova_rev_proxy_kesta()
{
    // The parent leaves here, and so does a caller whose fork failed, without any report. The
    // child never returns to the caller: it loops or exits.
    pid_t pid = ::fork();
    if (pid != 0)
        return;
    ::setsid();
    ::close(0);
    ::close(1);
    ::close(2);
    (void)::open("/dev/null", O_RDWR);
    // Tested in the child, so a disabled host SNMP ends only this process, before a socket or
    // marker exists.
    if (host_snmp_enabled() != 1) {
        brovalog(LOG_INFO, "ESXi Host SNMP disabled. Cannot run BROVA Reverse Proxy.\n");
        std::exit(0);
    }
    const char *step = "socket";
    int listener = listen_agentx_socket(BROVA_REVERSE_SOCKET, &step);
    if (listener < 0)
        listener_failed(step);
    for (;;) {
        debuglog(" main BROVAD reverse_mode loop\n");
        // Made only once the socket listens, so that an agent that sees the marker finds something
        // to connect to. Each round repeats it because serve_agent removes the marker after a
        // hang-up.
        make_brova_rev_file();
        debuglog(" reverse mode:  Waiting for a connection with forward mode KESTA...\n");
        int conn = wait_for_agent(listener);
        if (conn < 0) {
            debuglog("reverse_mode socket accept failed.\n");
            std::exit(1);
        }
        // A refused peer costs no pause and leaves the marker in place, so the next agent can
        // connect at once.
        if (!peer_allowed(conn, BROVA_REVERSE_SOCKET)) {
            ::close(conn);
            continue;
        }
        brovalog(LOG_INFO, "BROVAD Reverse Proxy Connected.\n");
        // Returns only after a hang-up and its pause; until then no other agent is accepted.
        serve_agent(conn);
    }
}

void brovad_reverse()
{
    for (;;) {
        debuglog(" main BMC reverse proxy loop\n");
        // Registration can fail for good (no device, no answer): the stop
        // file still ends the process between the tries.
        if (stop_requested()) {
            brovalog(LOG_INFO, "BROVA Reverse Proxy Service shutting down...\n");
            std::exit(0);
        }
        debuglog("reverse mode: call bmc_init()\n");
        // bmc_init returns its result through bmc_fd, so an old descriptor left here would pass
        // for a newly opened device.
        bmc_fd = -1;
        bmc_init();
        rev_sess = 0;
        if (bmc_fd < 0) {
            debuglog("reverse mode: bmc_init() Failed. Sleeping then retrying...\n");
            kesta::clock_sleep(kRetryPause);
            continue;
        }
        bool greeted = false;
        for (int i = 0; i < kHelloTries && !greeted; ++i) {
            // Cleared for each try, so that entries counted in a failed hello do not add to the
            // next.
            n_oids = 0;
            if (do_hello_rev(bmc_fd) == 0) {
                greeted = true;
                break;
            }
            debuglog("no Reverse mode Lumo hello,  retries [%d]\n", i);
            if (i == kHelloTries - 1) {
                // After the third failure the device is released before the pause instead of being
                // held through it.
                bmc_close();
                debuglog("Max hello_rev retries. Close BMC.\n");
            }
            kesta::clock_sleep(kRetryPause);
            if (stop_requested())
                break;
        }
        if (!greeted) {
            // Also reached when the stop file breaks off the tries early, with the device still
            // open; the top of the loop then ends the process.
            bmc_close();
            continue;
        }
        debuglog("reverse mode: Successful with reverse Lumo Hello.\n");
        // The connect has a count of its own. Its result decides nothing: the relay starts either
        // way, and when it returns the whole registration begins again with a new device.
        n_oids = 0;
        (void)do_connect_rev(bmc_fd);
        relay();
    }
}
