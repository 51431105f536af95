/*
 * Accepts AgentX clients on a local socket and relays between each of them and the processor, with
 * one child process per client. The parent listens, checks the peer and forks; the child opens its
 * own channel device, says hello, then polls both sides and passes PDUs through proxy_socket and
 * proxy_bmc. A -1 from either relay ends the child, which says goodbye before closing the device.
 * Nothing is relayed until a hello has succeeded, and the service number it used stays in force
 * afterwards.
 */
#include "brovad_forward.h"

#include "brovad_channel.h"
#include "brovad_socket.h"

#include "kesta_clock.h"
#include "kesta_paths.h"
#include "kesta_workfile.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <sys/un.h>
#include <syslog.h>
#include <unistd.h>

namespace {

constexpr int kHelloPolls = 3;
constexpr double kHelloPollSeconds = 10;
constexpr double kRelayPollSeconds = 10;
constexpr int kForwardService = 13;

enum class Greeting { hello, goodbye };

// Reads the global service at call time, so a retry after changing it greets under the new number.
// The sequence is 0, which is what wait_greeting_reply looks for in the reply.
void write_greeting(pkt_0093 &p, uint16_t op)
{
    p = {};
    p.hdr = {sizeof p, 0, LUMO_CMD_HELLO, static_cast<uint16_t>(service)};
    p.op = op;
    p.flags = LUMO_HELLO_FLAGS;
}

// Up to three polls of the channel for the reply to a hello or goodbye.
int wait_greeting_reply(int fd, Greeting kind)
{
    // An interrupted poll or an unrelated reply uses up a try too, which bounds the polling at
    // about 30 seconds.
    for (int poll_no = 1; poll_no <= kHelloPolls; ++poll_no) {
        struct pollfd p = {fd, POLLIN, 0};
        int rc = ::poll(&p, 1, kesta::clock_timeout_ms(kHelloPollSeconds));
        if (rc == 0) {
            if (poll_no == kHelloPolls) {
                brovalog(LOG_ERR, "Failed: Timed out waiting for SNMP_HELLO response\n");
                return -1;
            }
            continue;
        }
        if (rc < 0) {
            if (errno == EINTR)
                continue;
            brovalog(LOG_ERR, "Failed: poll() error=%d\n", errno);
            return -1;
        }
        if (!(p.revents & POLLIN))
            continue;
        pkt_8093 reply{};
        int n = qvlumo_read(fd, &reply, sizeof reply);
        if (n < 0) {
            int e = errno;
            brovalog(LOG_ERR, "Failed: read() error=%d\n", e);
            check_Lumo_reset(e);
            return -1;
        }
        // The sequence and error code are looked at only once the whole reply was read.
        if (n < static_cast<int>(sizeof reply)) {
            brovalog(LOG_ERR, "Failed: read() < len %d\n", n);
            return -1;
        }
        if (kind == Greeting::hello) {
            // The answer is the reply with sequence 0, whatever its error
            // code; a reply with another number counts only when it fails.
            if (reply.hdr.seq == 0)
                return 0;
            if (reply.errcode != 0) {
                brovalog(LOG_ERR, "Failed: read()<errcode error=%d\n", static_cast<int>(reply.errcode));
                return -1;
            }
        } else {
            // For a goodbye the error code decides first: a reply with sequence 0 and error 5
            // fails here, while a hello would accept it.
            bool answered = reply.hdr.seq == 0;
            if (reply.errcode != 0) {
                brovalog(LOG_ERR, "Failed: read() returned err=%d\n", static_cast<int>(reply.errcode));
                return -1;
            }
            if (answered)
                return 0;
        }
    }
    return 0;
}

[[noreturn]] void server_failed(const char *step)
{
    // Saved first, as perror may change errno before the log line uses it.
    int e = errno;
    std::perror(step);
    brovalog(LOG_ERR, "%s: %s\n", step, std::strerror(e));
    std::exit(1);
}

int listen_forward_socket()
{
    const char *step = "socket";
    int fd = listen_agentx_socket(BROVA_FORWARD_SOCKET, &step);
    if (fd < 0)
        server_failed(step);
    return fd;
}

// The goodbye needs the device open, so it comes before bmc_close. Callers pass false where no
// hello was accepted or poll itself failed. The exit status is 1 for an ordinary client close too.
[[noreturn]] void end_connection(int client, bool goodbye)
{
    if (goodbye)
        (void)go_bye_fwd(bmc_fd);
    ::close(client);
    bmc_close();
    std::exit(1);
}

[[noreturn]] void serve_client(int client)
{
    // Forgets any descriptor number inherited at fork; otherwise bmc_init would return without
    // opening a device for this child.
    bmc_fd = -1;
    bmc_init();
    if (bmc_fd < 0) {
        brovalog(LOG_INFO, "Failed bmc_init(). Exit brovad.\n");
        ::close(client);
        std::exit(1);
    }
    service = kForwardService;
    if (do_hello_fwd(bmc_fd) != 0) {
        // Second try under service number 0. If it succeeds, the 0 stays, so bmc_send and the
        // goodbye use it as well.
        service = 0;
        if (do_hello_fwd(bmc_fd) != 0) {
            debuglog("main forward mode:  no lumO hello.\n");
            brovalog(LOG_INFO, " no Lumo HELLO. Exit brovad.\n");
            service = kForwardService;
            end_connection(client, false);
        }
    }
    brovalog(LOG_INFO, "BMC Proxy Connected.\n");

    for (;;) {
        struct pollfd fds[2] = {{client, POLLIN, 0}, {bmc_fd, POLLIN, 0}};
        int rc = ::poll(fds, 2, kesta::clock_timeout_ms(kRelayPollSeconds));
        if (rc == 0)
            continue;
        if (rc < 0) {
            int e = errno;
            debuglog("brovad poll failed.  return status [%d] errno [0x%x]\n", rc, e);
            if (e == EINVAL) {
                debuglog("brovad poll failed with EINVAL. Exit brovad\n");
                end_connection(client, false);
            }
            continue;
        }
        for (int i = 0; i < 2; ++i) {
            // Tested before POLLIN, so a peer reported gone ends the connection even if it left
            // data to read.
            if (peer_gone(fds[i])) {
                debuglog(" poll got POLLHUP. Exit brovad.\n");
                end_connection(client, true);
            }
            if (!(fds[i].revents & POLLIN))
                continue;
            // Only -1 ends the relay; 0 and 1 both carry on.
            if (i == 1 && proxy_bmc(bmc_fd, client) == -1) {
                debuglog(" proxy_bmc Failed. Exit brovad.\n");
                end_connection(client, true);
            }
            if (i == 0 && proxy_socket(client, bmc_fd) == -1) {
                debuglog(" proxy_socket Failed. Exit brovad.\n");
                end_connection(client, true);
            }
        }
    }
}

}  // namespace

int do_hello_fwd(int fd)
{
    debuglog("brovad do_hello_fwd\n");
    pkt_0093 p;
    write_greeting(p, LUMO_HELLO_OP_HELLO);
    dump_tnif(&p, sizeof p);
    ssize_t w = kesta::channel_write(fd, &p, sizeof p);
    // Saved before usleep, which may change errno.
    int e = errno;
    ::usleep(1000);
    if (w < static_cast<ssize_t>(sizeof p)) {
        brovalog(LOG_ERR, "Failed: Writing QVLUMO SNMP_HELLO errno =%d\n", e);
        check_Lumo_reset(e);
    }
    return wait_greeting_reply(fd, Greeting::hello);
}

int go_bye_fwd(int fd)
{
    debuglog(" go_bye_fwd\n");
    pkt_0093 p;
    write_greeting(p, LUMO_HELLO_OP_BYE);
    ssize_t w = kesta::channel_write(fd, &p, sizeof p);
    int e = errno;
    ::usleep(1000);
    if (w < static_cast<ssize_t>(sizeof p)) {
        brovalog(LOG_ERR, "Failed: Writing SNMP_HELLO_BYE send=%d errno =%d\n", static_cast<int>(w), e);
        check_Lumo_reset(e);
        // No reply is awaited for a goodbye that was not fully written.
        return static_cast<int>(w);
    }
    return wait_greeting_reply(fd, Greeting::goodbye);
}

int proxy_bmc(int bmc, int sock)
{
    // Cleared so that a mark in the first byte can only come from this call of bmc_recv.
    uint8_t buf[BROVA_PACKET_MAX] = {};
    int n = bmc_recv(bmc, buf);
    if (n > 0) {
        if (debug_agentx) {
            debuglog("proxy_bmc: after bmc_recv \n");
            dump_agentx(buf, static_cast<std::size_t>(n));
        }
        debuglog("sending %d bytes\n", n);
        // Without MSG_NOSIGNAL a client that has gone would raise SIGPIPE, which by default ends
        // the process before the goodbye.
        if (::send(sock, buf, static_cast<std::size_t>(n), MSG_NOSIGNAL) < 0) {
            debuglog(" proxy_bmc socket send() error.  Return -1.\n");
            return -1;
        }
        return 1;
    }
    if (n == 0 && buf[0] == BROVA_LOG_MARK) {
        debuglog(" proxy_bmc bmc_recv(): Received XEL event from BMC.  Return Success.\n");
        return 0;
    }
    if (n == 0 && buf[0] == BROVA_DROP_MARK) {
        debuglog(" proxy_bmc bmc_recv(): dropped an AgentX packet.  Return Success.\n");
        return 0;
    }
    // An unmarked 0, as for a packet with no payload or an accepted hello reply, ends the
    // connection just like an error.
    if (n == 0)
        debuglog(" proxy_bmc bmc_recv() error: Received NULL from BMC.  Return -1.\n");
    return -1;
}

int proxy_socket(int sock, int bmc)
{
    uint8_t buf[BROVA_PACKET_MAX] = {};
    ssize_t n = read_client(sock, buf, " proxy_socket socket recv() error.  Return -1.\n", "received %d bytes . . .\n",
                            "proxy_socket: after recv \n");
    // Nothing to relay, but the connection is kept.
    if (n == 0)
        return 1;
    if (n < 0)
        return -1;
    if (bmc_send(bmc, buf, static_cast<int>(n)) < 0) {
        debuglog(" proxy_socket bmc_send() error.  Return -1.\n");
        return -1;
    }
    // The Close has already been passed on above; the -1 now makes serve_client say goodbye and
    // exit.
    if (n >= 2 && buf[1] == AGENTX_CLOSE_PDU) {
        debuglog("proxy_socket: Received AgentX close from socket.  Return -1.\n");
        return -1;
    }
    return 1;
}

void brovad_forward()
{
    debuglog(" main forward mode: brova proxy server\n");
    int listener = listen_forward_socket();
    ::signal(SIGCHLD, SIG_IGN);
    // With SIGCHLD ignored the kernel discards finished children, so this loop need not wait for
    // them.
    for (;;) {
        debuglog("BROVA main forward mode:  Waiting for a connection...\n");
        int client = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0) {
            if (errno == EINTR)
                continue;
            server_failed("accept");
        }
        if (!peer_allowed(client, BROVA_FORWARD_SOCKET)) {
            ::close(client);
            continue;
        }
        pid_t pid = ::fork();
        // True in the parent and also when fork fails with -1. A forked child keeps its own copy
        // of the client descriptor; after a failed fork the client is dropped and listening goes
        // on.
        if (pid != 0) {
            ::close(client);
            continue;
        }
        ::setsid();
        ::setpgrp();
        ::close(listener);
        // Does not return, so a child never falls back into the accept loop.
        serve_client(client);
    }
}
