/*
 * Carries AgentX PDUs between the net-snmp library and a packet device, as a transport domain with
 * the prefix qvlumo. Once the domain is registered, the library asks it for a transport; that
 * opens a device, exchanges a HELLO and then moves one PDU per packet through the send and receive
 * callbacks. Receiving can also write: log packets are acknowledged, and some unusable requests
 * are answered tooBig. Both directions share the socket and the sequence counters kept in the
 * transport's data. Closing sends a GOODBYE and waits for its reply before the descriptor is
 * released.
 */
#include "snmpQVLUMODomain.h"

#include "kesta_channel.h"
#include "kesta_clock.h"
#include "kesta_syslog.h"
#include "lumo_agentx.h"
#include "utils.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <poll.h>
#include <syslog.h>
#include <unistd.h>

// The length 9 is repeated by hand in netsnmp_qvlumo_ctor and netsnmp_lumo_transport_on, so a
// change to the OID's length must be made there too.
extern "C" const oid netsnmp_snmpQVLUMODomain[9] = {1, 3, 6, 1, 2, 1, 100, 1, 232};

namespace {

// Ten seconds of the one clock (shorter when tests speed time up).
int hello_round_ms() { return std::max(1, static_cast<int>(10000 / kesta::clock_scale())); }
constexpr int kHelloRounds = 3;
// How long a write keeps being retried while the driver reports EBUSY.
constexpr auto kBusyRetryFor = std::chrono::seconds(3);

// Static because the library links this very object into its list of domains and goes on using it
// after registration.
netsnmp_tdomain lumoDomain;

// One packet out; while the driver is busy the write is tried again every
// 100 microseconds, for a few seconds at most, then fails as any error.
ssize_t write_packet(int fd, const void *pkt, std::size_t len)
{
    ssize_t n = kesta::channel_write(fd, pkt, len);
    if (n >= 0 || errno != EBUSY)
        return n;
    // The clock starts at the first EBUSY, so a write that succeeds at once never reads it. A
    // steady clock keeps the limit unaffected by changes to the system time.
    auto deadline = std::chrono::steady_clock::now() + kBusyRetryFor;
    while (true) {
        ::usleep(100);
        n = kesta::channel_write(fd, pkt, len);
        if (n >= 0 || errno != EBUSY)
            return n;
        // Tested after the retry, so a busy write gets at least one more attempt however late the
        // thread wakes.
        if (std::chrono::steady_clock::now() >= deadline)
            return -1;  // errno stays EBUSY
    }
}

// The log lines of one handshake. timed_out is printed as plain text and takes no argument; the
// other three are format strings that must each hold exactly one %d.
struct HelloTexts {
    const char *timed_out;
    const char *read_error;
    const char *short_read;
    const char *err_reply;
};
constexpr HelloTexts kHelloTexts = {
    "Failed: Timed outwaiting for SNMP_HELLO_HELLO response\n",
    "Failed: do_hello() read() error=%d\n",
    "Failed: do_hello() read() < len %d\n",
    "Failed: do_hello() read()<errcode error=%d\n",
};
constexpr HelloTexts kByeTexts = {
    "Failed: Timed outwaiting for SNMP_HELLO_BYE response\n",
    "Failed: go_bye() read() error=%d\n",
    "Failed: go_bye() read() < len %d\n",
    "Failed: go_bye() read() returned err=%d\n",
};

// Waits for the reply to a HELLO or GOODBYE: at most three rounds of up to
// ten seconds. Only a reply with sequence 0 and error code 0 completes the
// handshake; three rounds that end interrupted or empty count as failed.
bool wait_hello_reply(int fd, const HelloTexts &txt)
{
    // Each continue below uses up a round, so stale replies count against the limit as well: three
    // in a row fail the handshake even if a good reply would have been the fourth packet.
    for (int round = 1; round <= kHelloRounds; ++round) {
        struct pollfd p = {fd, POLLIN, 0};
        // hello_round_ms() is at least 1, because a poll timeout of 0 would return at once. At a
        // clock scale of 100 a round lasts 10000 / 100 = 100 ms; at 20000 the quotient 0.5
        // truncates to 0 and is raised to 1.
        int rc = ::poll(&p, 1, hello_round_ms());
        if (rc == 0) {
            if (round == kHelloRounds) {
                snmp_log(LOG_ERR, "%s", txt.timed_out);
                return false;
            }
            continue;
        }
        if (rc < 0) {
            if (errno == EINTR)
                continue;
            snmp_log(LOG_ERR, "Failed: poll() error=%d\n", errno);
            return false;
        }
        unsigned char buf[kesta::kChannelReadSize] = {};
        ssize_t n = kesta::channel_read(fd, buf);
        if (n < 0) {
            if (errno == EAGAIN)
                continue;  // ready without a packet
            // Saved first, since logging may change errno before check_Lumo_reset looks at it.
            int e = errno;
            snmp_log(LOG_ERR, txt.read_error, e);
            check_Lumo_reset(e);
            return false;
        }
        // A read of 0 bytes ends here too and fails the handshake, unlike EAGAIN, which just moves
        // on to the next round.
        if (n < static_cast<ssize_t>(sizeof(pkt_8093))) {
            snmp_log(LOG_ERR, txt.short_read, static_cast<int>(n));
            return false;
        }
        pkt_8093 reply;
        std::memcpy(&reply, buf, sizeof reply);
        if (reply.hdr.seq != 0)
            continue;  // a stale reply
        if (reply.errcode != 0) {
            snmp_log(LOG_ERR, txt.err_reply, static_cast<int>(reply.errcode));
            return false;
        }
        return true;
    }
    // Reached when the last round was interrupted, found no packet or read a stale reply; unlike a
    // timeout in that round, this leaves no log line.
    return false;
}

// Returns true only if the whole packet was written. The raw result goes out through written, so
// that the caller can log a short or failed write.
bool send_hello(int fd, uint16_t op, uint16_t flags, ssize_t &written)
{
    pkt_0093 p{};
    // Sent with sequence 0, the value wait_hello_reply requires in the answer; the transport's own
    // counters are not touched.
    p.hdr = {sizeof p, 0, LUMO_CMD_HELLO, 0};
    p.op = op;
    p.flags = flags;
    written = write_packet(fd, &p, sizeof p);
    ::usleep(1000);
    return written == static_cast<ssize_t>(sizeof p);
}

// Accepts a null transport, so callers can fetch the data first and test both pointers afterwards.
netsnmp_lumo_data_s *lumo_data(netsnmp_transport *t)
{
    return t != nullptr ? static_cast<netsnmp_lumo_data_s *>(t->data) : nullptr;
}

void dump(const char *label, const void *p, std::size_t n)
{
    DEBUGIF("domain:lumo")
    {
        DEBUGMSGTL(("domain:lumo", "%s (%zu bytes)\n", label, n));
        DEBUGMSGHEX(("domain:lumo", static_cast<const u_char *>(p), n));
        DEBUGMSG(("domain:lumo", "\n"));
    }
}

// Passes the text of a log packet to syslog and acknowledges it. The transport's data must be set,
// which netsnmp_lumo_recv has checked before calling.
int recv_log_message(netsnmp_transport *t, const unsigned char *buf, std::size_t avail)
{
    netsnmp_lumo_data_s *d = lumo_data(t);
    if (avail < sizeof(pkt_0095)) {
        snmp_log(LOG_ERR, "snmpLUMODomain: Unexpected rcv pktsz [%d] greater than bytes read [%d]...\n",
                 static_cast<int>(sizeof(pkt_0095)), static_cast<int>(avail));
        errno = EAGAIN;
        return -1;
    }
    pkt_0095 m;
    std::memcpy(&m, buf, sizeof m);
    // The declared size is only one of three limits, so a packet claiming 500 bytes of text with
    // 40 held after its header yields at most 40.
    std::size_t len = std::min<std::size_t>({m.size, LUMO_MAX_PAYLOAD - 1, avail - sizeof m});
    std::string text(reinterpret_cast<const char *>(buf + sizeof m), len);
    text = text.c_str();  // the text ends at its first NUL too
    kesta::syslog_send(kesta_syslog_ident, LOG_USER, LOG_ALERT, text);

    pkt_8095 ack{};
    // The same counter numbers acknowledgements and outgoing PDUs, so they form one sequence. It
    // wraps in 16 bits: 65535 is followed by 0.
    d->from_lumo_seq = static_cast<uint16_t>(d->from_lumo_seq + 1);
    ack.hdr = {sizeof ack, d->from_lumo_seq, LUMO_CMD_LOG_ACK, 0};
    write_packet(t->sock, &ack, sizeof ack);
    errno = 0;
    // On a stream transport the library takes a plain 0 for a closed connection. This flag tells
    // it that the packet was consumed with nothing to deliver, and the library clears it after
    // each use.
    t->flags |= NETSNMP_TRANSPORT_FLAG_EMPTY_PKT;
    return 0;
}

// One PDU of at most LUMO_MAX_PAYLOAD bytes in one packet: 0x8094 for a
// Response, 0x0094 for anything else. The bytes written, or -1.
int send_pdu(netsnmp_transport *t, const void *buf, std::size_t size)
{
    netsnmp_lumo_data_s *d = lumo_data(t);
    if (t == nullptr || t->sock < 0 || d == nullptr)
        return -1;
    // Only the header and the payload go out: the rest of the packet's
    // buffer is never written, so it is not cleared either.
    pkt_0094 p;
    p.rsvd_or_errcode = 0;
    // The copy relies on size being at most LUMO_MAX_PAYLOAD, which netsnmp_lumo_send enforces
    // before it passes on the library's buffer.
    std::memcpy(p.agentx, buf, size);
    p.agentx_len = static_cast<uint32_t>(size);
    d->to_lumo_seq = 0;
    d->from_lumo_seq = static_cast<uint16_t>(d->from_lumo_seq + 1);
    // The second byte of an AgentX header is the PDU type. The size test keeps a PDU of 0 or 1
    // bytes from being read past its end; such a PDU goes out as LUMO_CMD_AGENTX.
    bool response = size >= 2 && static_cast<const uint8_t *>(buf)[1] == AGENTX_PDU_RESPONSE;
    p.hdr = {static_cast<uint16_t>(size + LUMO_AGENTX_HDR), d->from_lumo_seq,
             response ? LUMO_CMD_AGENTX_RESPONSE : LUMO_CMD_AGENTX, 0};
    dump("Send Packet", &p, p.hdr.pktsz);
    ssize_t n = write_packet(t->sock, &p, p.hdr.pktsz);
    if (n < 0) {
        DEBUGMSGTL(("netsnmp_lumo", "netsnmp_lumo_send error %d\n", errno));
        return -1;
    }
    // A partial packet is a failure, not something to continue: the remainder would go out as a
    // separate packet without a header. errno is set here because a short write does not set it.
    if (n < p.hdr.pktsz) {
        DEBUGMSGTL(("netsnmp_lumo", "netsnmp_lumo_send short packet = %d\n", static_cast<int>(n)));
        errno = ECOMM;
        return -1;
    }
    // Counts the packet header too, so a successful result is larger than the PDU's size.
    return static_cast<int>(n);
}

// An AgentX packet whose lengths do not hold within the limits is dropped
// with one line naming the limit it crossed; a Get, GetNext, GetBulk or
// TestSet whose header is in hand is answered tooBig. The session goes on:
// nothing to deliver.
int drop_packet(netsnmp_transport *t, const unsigned char *pkt, std::size_t held, const std::string &fault)
{
    snmp_log(LOG_ERR, "snmpLUMODomain: %s, packet dropped\n", fault.c_str());
    pkt_hdr h;
    std::memcpy(&h, pkt, sizeof h);
    const unsigned char *pdu = pkt + LUMO_AGENTX_HDR;
    // held must be at least LUMO_AGENTX_HDR or this unsigned subtraction wraps; netsnmp_lumo_recv
    // has checked that before it looks at the payload.
    std::size_t pdu_held = held - LUMO_AGENTX_HDR;
    kesta::AgentxErrorResponse too_big;
    // The command is tested first so that a dropped LUMO_CMD_AGENTX_RESPONSE packet is never
    // itself answered.
    if (h.cmd == LUMO_CMD_AGENTX && kesta::agentx_answers_toobig(pdu, pdu_held) &&
        kesta::agentx_toobig_response(pdu, pdu_held, too_big))
        send_pdu(t, too_big.data(), too_big.size());
    errno = 0;
    t->flags |= NETSNMP_TRANSPORT_FLAG_EMPTY_PKT;
    return 0;
}

}  // namespace

extern "C" {

// Returns at once for any code but ENODEV. On ENODEV it blocks the caller in clock_sleep, so
// whatever the caller does next, such as closing the descriptor, comes after the wait.
void check_Lumo_reset(int errcode)
{
    if (errcode == ENODEV) {
        snmp_log(LOG_INFO, "kesta-snmp detected Lumo reset.\n");
        kesta::clock_sleep(90);
    }
}

int netsnmp_lumo_accept(netsnmp_transport *) { return 0; }

// The string is allocated with strdup on both paths, and the caller frees it.
char *netsnmp_lumo_fmtaddr(netsnmp_transport *t, const void *, int)
{
    netsnmp_lumo_data_s *d = lumo_data(t);
    if (d == nullptr)
        return strdup("QVLUMO");
    std::string s = "QVLUMO:" + kesta::channel_device_path(d->idx);
    return strdup(s.c_str());
}

int netsnmp_lumo_close(netsnmp_transport *t)
{
    if (t == nullptr || t->sock < 0)
        return -1;
    ssize_t written = 0;
    if (!send_hello(t->sock, LUMO_HELLO_OP_BYE, LUMO_HELLO_FLAGS, written)) {
        int e = errno;
        snmp_log(LOG_ERR, "Failed: Writing SNMP_HELLO_BYE send=%d errno =%d\n", static_cast<int>(written), e);
        check_Lumo_reset(e);
    } else {
        // The outcome does not matter to the close below, but with a silent driver this wait can
        // hold the call for all three rounds.
        wait_hello_reply(t->sock, kByeTexts);
    }
    int rc = kesta::channel_close(t->sock);
    // Marks the transport closed: a second close, a send or a receive then returns -1 without
    // touching a descriptor number that may have been reused.
    t->sock = -1;
    return rc;
}

int netsnmp_lumo_send(netsnmp_transport *t, const void *buf, int size, void **, int *)
{
    if (size > static_cast<int>(LUMO_MAX_PAYLOAD)) {
        // An answer that one packet cannot carry is answered tooBig at
        // once: silence would leave the master retrying until it gives the
        // session up, and the manager can split its request.
        kesta::AgentxErrorResponse too_big;
        const auto *pdu = static_cast<const uint8_t *>(buf);
        // The null test is needed because buf is otherwise checked only after this branch. Reading
        // pdu[1] is in range, as size is above LUMO_MAX_PAYLOAD. Other PDU types are not replaced
        // and fail with EMSGSIZE.
        if (pdu != nullptr && pdu[1] == AGENTX_PDU_RESPONSE && kesta::agentx_toobig_response(pdu, size, too_big)) {
            snmp_log(LOG_WARNING, "snmpLUMODomain: Response of [%d] bytes beyond the largest payload [%d], sent as tooBig\n",
                     size, static_cast<int>(LUMO_MAX_PAYLOAD));
            return send_pdu(t, too_big.data(), too_big.size());
        }
        errno = EMSGSIZE;
        return -1;
    }
    if (buf == nullptr) {
        errno = EFAULT;
        return -1;
    }
    if (size < 0)
        return -1;
    return send_pdu(t, buf, static_cast<std::size_t>(size));
}

int netsnmp_lumo_recv(netsnmp_transport *t, void *buf, int size, void **, int *)
{
    // Cleared because errno is also examined after a read of 0 bytes, where an EAGAIN left by an
    // earlier call could pass for an empty packet.
    errno = 0;
    netsnmp_lumo_data_s *d = lumo_data(t);
    if (t == nullptr || t->sock < 0 || d == nullptr)
        return -1;
    // Nothing past the bytes read is looked at, so the buffer is not
    // cleared first.
    unsigned char pkt[kesta::kChannelReadSize];
    ssize_t n = kesta::channel_read(t->sock, pkt);
    if (n <= 0) {
        if (errno == EAGAIN) {
            t->flags |= NETSNMP_TRANSPORT_FLAG_EMPTY_PKT;
            return 0;
        }
        return static_cast<int>(n);
    }
    // What we hold of the packet: what was read, at most one packet.
    std::size_t avail = std::min<std::size_t>(static_cast<std::size_t>(n), LUMO_MAX_PACKET);
    dump("Recv Packet", pkt, avail);
    if (avail < sizeof(pkt_hdr)) {
        snmp_log(LOG_ERR, "snmpLUMODomain: Unexpected rcv pktsz [%d] greater than bytes read [%d]...\n",
                 static_cast<int>(sizeof(pkt_hdr)), static_cast<int>(n));
        errno = EAGAIN;
        return -1;
    }
    pkt_hdr h;
    std::memcpy(&h, pkt, sizeof h);
    switch (h.cmd) {
    case LUMO_CMD_LOG:
        return recv_log_message(t, pkt, avail);
    case LUMO_CMD_HELLO_REPLY: {
        if (avail < sizeof(pkt_8093)) {
            errno = EAGAIN;
            return -1;
        }
        pkt_8093 r;
        std::memcpy(&r, pkt, sizeof r);
        errno = static_cast<int>(r.errcode);
        if (r.errcode == 0)
            return 0;
        DEBUGMSGTL(("netsnmp_lumo", "QVLUMO Response Packet returned: %d\n", static_cast<int>(r.errcode)));
        return -1;
    }
    case LUMO_CMD_AGENTX:
    case LUMO_CMD_AGENTX_RESPONSE: {
        if (avail < LUMO_AGENTX_HDR) {
            snmp_log(LOG_ERR, "snmpLUMODomain: Unexpected rcv pktsz [%d] greater than bytes read [%d]...\n",
                     h.pktsz, static_cast<int>(n));
            errno = EAGAIN;
            return -1;
        }
        kesta::AgentxPayload payload = kesta::agentx_payload(pkt, static_cast<std::size_t>(n), avail, LUMO_MAX_PAYLOAD);
        // Must come before the copy, which takes its length from payload.len.
        if (!payload.whole)
            return drop_packet(t, pkt, avail, payload.fault);
        uint32_t code;
        std::memcpy(&code, pkt + 8, 4);
        // The four bytes at offset 8 count as an error code only in a response packet; in a
        // LUMO_CMD_AGENTX packet they are ignored. A nonzero code replaces the payload: it goes to
        // errno and nothing is delivered.
        if (h.cmd == LUMO_CMD_AGENTX_RESPONSE && code != 0) {
            errno = static_cast<int>(code);
            return -1;
        }
        if (buf == nullptr || size < 0)
            return -1;
        // Bounded by the caller's buffer: a payload of 300 bytes with room for 200 copies and
        // returns 200.
        std::size_t copy = std::min<std::size_t>(payload.len, static_cast<std::size_t>(size));
        std::memcpy(buf, pkt + LUMO_AGENTX_HDR, copy);
        // Holds the sequence of the last PDU delivered until the next send_pdu sets it back to 0.
        d->to_lumo_seq = h.seq;
        errno = 0;
        return static_cast<int>(copy);
    }
    default:
        snmp_log(LOG_ERR, "snmpLUMODomain: Unexpected pkt recvd (cmd = 0x%04x)\n", h.cmd);
        errno = EAGAIN;
        return -1;
    }
}

netsnmp_transport *netsnmp_lumo_transport(void)
{
    int fd = -1, idx = -1;
    // Tries the highest device number first and keeps the first that opens; with four devices the
    // order is 3, 2, 1, 0.
    for (int n = kesta::kChannelDeviceCount - 1; n >= 0; --n) {
        fd = kesta::channel_open(n);
        if (fd >= 0) {
            idx = n;
            break;
        }
    }
    if (fd < 0) {
        snmp_log(LOG_ERR, "Failed: no available Lumo devicess\n");
        return nullptr;
    }
    snmp_log(LOG_INFO, "kesta-snmp: Opened Lumo %s, fd = [%d].\n", kesta::channel_device_path(idx).c_str(), fd);
    netsnmp_transport *t = netsnmp_lumo_transport_on(fd, idx);
    if (t == nullptr) {
        // No transport took over the descriptor, so it is closed directly, without a GOODBYE, as
        // no HELLO has been sent yet.
        kesta::channel_close(fd);
        return nullptr;
    }
    ssize_t written = 0;
    if (!send_hello(fd, LUMO_HELLO_OP_HELLO, LUMO_HELLO_FLAGS, written)) {
        int e = errno;
        snmp_log(LOG_ERR, "Failed: Writing LUMO SNMP_HELLO_HELLO errno =%d\n", e);
        check_Lumo_reset(e);
    }
    // The reply alone decides whether the transport is returned. On failure the close must precede
    // the free, since it needs the socket and data held in the transport.
    if (!wait_hello_reply(fd, kHelloTexts)) {
        netsnmp_lumo_close(t);
        netsnmp_lumo_free(t);
        return nullptr;
    }
    return t;
}

// The address and port are ignored: whatever follows the prefix, the device is chosen by
// netsnmp_lumo_transport.
netsnmp_transport *netsnmp_lumo_create_tstring(const char *, int, const char *)
{
    return netsnmp_lumo_transport();
}

netsnmp_transport *netsnmp_lumo_create_ostring(const void *, size_t, int)
{
    return netsnmp_lumo_transport();
}

void netsnmp_qvlumo_ctor(void)
{
    lumoDomain.name = netsnmp_snmpQVLUMODomain;
    lumoDomain.name_length = 9;
    // The library frees the prefix array when it clears its domains.
    lumoDomain.prefix = static_cast<const char **>(std::calloc(2, sizeof(char *)));
    if (lumoDomain.prefix == nullptr)
        return;
    lumoDomain.prefix[0] = "qvlumo";
    lumoDomain.f_create_from_tstring_new = netsnmp_lumo_create_tstring;
    lumoDomain.f_create_from_ostring = netsnmp_lumo_create_ostring;
    netsnmp_tdomain_register(&lumoDomain);
}

}  // extern "C"

// Wraps a descriptor that is already open and does no handshake. On failure it returns null and
// leaves fd open, still the caller's to close; on success netsnmp_lumo_close closes it.
netsnmp_transport *netsnmp_lumo_transport_on(int fd, int idx)
{
    auto *t = static_cast<netsnmp_transport *>(std::calloc(1, sizeof(netsnmp_transport)));
    if (t == nullptr) {
        snmp_log(LOG_ERR, "snmpLUMODomain: malloc netsnmp_transport failed");
        return nullptr;
    }
    auto *d = static_cast<netsnmp_lumo_data_s *>(std::calloc(1, sizeof(netsnmp_lumo_data_s)));
    if (d == nullptr) {
        snmp_log(LOG_ERR, "snmpLUMODomain: malloc netsnmp_lumo_data failed");
        std::free(t);
        return nullptr;
    }
    d->idx = idx;
    t->domain = netsnmp_snmpQVLUMODomain;
    t->domain_length = 9;
    t->sock = fd;
    t->flags = NETSNMP_TRANSPORT_FLAG_STREAM;
    // Allocated with calloc because netsnmp_transport_free releases the data together with the
    // transport.
    t->data = d;
    t->data_length = sizeof *d;
    t->msgMaxSize = LUMO_MAX_PAYLOAD;
    t->f_recv = netsnmp_lumo_recv;
    t->f_send = netsnmp_lumo_send;
    t->f_close = netsnmp_lumo_close;
    t->f_accept = netsnmp_lumo_accept;
    t->f_fmtaddr = netsnmp_lumo_fmtaddr;
    return t;
}

// Releases memory only. The descriptor must already have been closed with netsnmp_lumo_close, or
// it stays open with nothing left that refers to it.
void netsnmp_lumo_free(netsnmp_transport *t)
{
    netsnmp_transport_free(t);
}
