/*
 * Carries AgentX PDUs to and from the management processor and writes the daemon's log. On the way
 * in, bmc_recv reads one packet, branches on its command, checks the lengths and hands out one
 * whole PDU; on the way out, bmc_send puts a head before the PDU, pads the packet and retries
 * while the device is busy. The receive step can also write: it acknowledges log messages and may
 * answer an oversized request itself. reverse_mode and service are read anew for each packet, so
 * both must be settled before PDUs flow.
 */
#include "brovad_channel.h"

#include "kesta_clock.h"
#include "kesta_syslog.h"
#include "kesta_workfile.h"
#include "lumo_agentx.h"

#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>
#include <syslog.h>
#include <unistd.h>

int reverse_mode = 0;
int bmc_fd = -1;
int service = 13;
int from_bmc_seq = 0;
int debug_mode = 0, debug_tnif = 0, debug_agentx = 0;

namespace {

constexpr char kDebugSwitch[] = "/tmp/brovad.text";
constexpr std::size_t kLogText = 512;
constexpr double kResetPause = 90;

// A device that stays busy is given this many 1 ms retries (ten seconds)
// before the write counts as failed: a packet is never worth a hung proxy.
constexpr int kBusyRetries = 10000;

// Looked up for each message, so lines logged before reverse_mode is set carry the forward name.
const char *log_ident() { return reverse_mode ? "brovad_rev" : "brovad"; }

void vlog(int priority, const char *format, va_list ap)
{
    char text[kLogText];
    // An overlong message is cut to 511 characters and a terminating zero.
    std::vsnprintf(text, sizeof text, format, ap);
    kesta::syslog_send(log_ident(), LOG_USER, priority, text);
}

// The packet header holds 16 bits of the counter, so the number sent wraps: 65535 is followed by
// 0.
uint16_t counter_low16(int v) { return static_cast<uint16_t>(v & 0xFFFF); }

ssize_t write_while_busy(int fd, const void *pkt, std::size_t len)
{
    ssize_t w = kesta::channel_write(fd, pkt, len);
    // Only EBUSY is retried; another error or a short write goes back at once. When the retries
    // run out, the result is still negative with errno EBUSY.
    for (int i = 0; w < 0 && errno == EBUSY && i < kBusyRetries; ++i) {
        ::usleep(1000);
        w = kesta::channel_write(fd, pkt, len);
    }
    return w;
}

uint32_t u32_at(const uint8_t *p, std::size_t len, std::size_t off)
{
    uint32_t v = 0;
    // A field not wholly inside the held bytes reads as 0: with 14 bytes held, offset 8 is read
    // but offset 12 is not.
    if (off + sizeof v <= len)
        std::memcpy(&v, p + off, sizeof v);
    return v;
}

// A log message of the processor: its text (at most `size` bytes, never past
// what was read, up to a zero byte) to the system log as plain text, under
// the process's own name as syslog names a process that opened no log.
void log_processor_message(const uint8_t *pkt, int n)
{
    pkt_0095 head;
    std::memcpy(&head, pkt, sizeof head);
    // n must be at least the size of the head, or this unsigned subtraction would wrap to a huge
    // length.
    std::size_t held = static_cast<std::size_t>(n) - sizeof head;
    // The size the packet claims is capped by what arrived: 200 claimed with 60 held gives 60.
    std::size_t len = std::min<std::size_t>(head.size, held);
    const char *text = reinterpret_cast<const char *>(pkt + sizeof head);
    len = static_cast<std::size_t>(std::find(text, text + len, '\0') - text);
    kesta::syslog_send(program_invocation_short_name, LOG_USER, LOG_ALERT, std::string_view(text, len));
}

void acknowledge_log(int fd)
{
    pkt_8095 ack{};
    // Carries the counter's value from before it is raised, whereas bmc_send raises it first.
    ack.hdr = {sizeof ack, counter_low16(from_bmc_seq), LUMO_CMD_LOG_ACK, static_cast<uint16_t>(service)};
    ++from_bmc_seq;
    (void)write_while_busy(fd, &ack, sizeof ack);
}

void log_dropped(const std::string &fault)
{
    brovalog(LOG_ERR, "bmc_recv: %s, packet dropped\n", fault.c_str());
}

// An AgentX packet whose lengths do not hold within the channel read, the
// bytes read and the largest payload: relayed cut short it would leave the
// client's stream inside a PDU for good. It is dropped with one line naming
// the limit crossed, and a Get, GetNext, GetBulk or TestSet whose header
// is in hand is answered tooBig, as the agent itself would answer it.
void drop_packet(int fd, const uint8_t *pkt, std::size_t held, const std::string &fault)
{
    log_dropped(fault);
    pkt_hdr h;
    std::memcpy(&h, pkt, sizeof h);
    const uint8_t *pdu = pkt + BROVA_AGENTX_HEAD;
    // bmc_recv lets only packets longer than the head get here, so this cannot wrap.
    std::size_t pdu_held = held - BROVA_AGENTX_HEAD;
    kesta::AgentxErrorResponse too_big;
    // A packet under any other command, a response among them, is logged and dropped without an
    // answer.
    bool request = h.cmd == LUMO_CMD_AGENTX || h.cmd == BROVA_CMD_AGENTX_REV;
    if (request && kesta::agentx_answers_toobig(pdu, pdu_held) &&
        kesta::agentx_toobig_response(pdu, pdu_held, too_big))
        (void)bmc_send(fd, too_big.data(), static_cast<int>(too_big.size()));
}

// What bmc_recv returns for a dropped AgentX packet.
int marked_dropped(uint8_t *buf)
{
    // The mark tells this 0 from that of an ignored packet. errno is cleared because the logging
    // and the tooBig answer may have changed it.
    buf[0] = BROVA_DROP_MARK;
    errno = 0;
    return 0;
}

}  // namespace

void brovalog(int priority, const char *format, ...)
{
    va_list ap;
    va_start(ap, format);
    vlog(priority, format, ap);
    va_end(ap);
}

void debuglog(const char *format, ...)
{
    if (!debug_mode)
        return;
    va_list ap;
    va_start(ap, format);
    vlog(LOG_INFO, format, ap);
    va_end(ap);
}

void init_debug_mode()
{
    if (kesta::work_file_trusted(kDebugSwitch)) {
        // The dump switches go on together with debug_mode, since the dumps print through
        // debuglog, which is silent without it.
        debug_mode = debug_tnif = debug_agentx = 1;
        return;
    }
    debug_mode = 0;
}

void dump_raw(const void *buf, std::size_t count)
{
    if (!debug_mode)
        return;
    const auto *b = static_cast<const uint8_t *>(buf);
    // Rounds down to full rows of 16: 40 bytes give 32, printed as two rows, and the last 8 go on
    // a shorter line.
    std::size_t whole = count / 16 * 16;
    debuglog("dump_raw(): size of buf is [%d], count1 [%d], count2 [%d]\n", static_cast<int>(count),
             static_cast<int>(whole), static_cast<int>(count - whole));
    for (std::size_t i = 0; i < whole; i += 16)
        debuglog("%02x %02x %02x %02x  %02x %02x %02x %02x  %02x %02x %02x %02x  %02x %02x %02x %02x\n", b[i],
                 b[i + 1], b[i + 2], b[i + 3], b[i + 4], b[i + 5], b[i + 6], b[i + 7], b[i + 8], b[i + 9],
                 b[i + 10], b[i + 11], b[i + 12], b[i + 13], b[i + 14], b[i + 15]);
    if (whole == count)
        return;
    std::string rest;
    for (std::size_t i = whole; i < count; ++i) {
        char hex[4];
        std::snprintf(hex, sizeof hex, "%02x ", b[i]);
        rest += hex;
    }
    debuglog("%s\n", rest.c_str());
}

void dump_tnif(const void *pkt, std::size_t len)
{
    if (!debug_tnif)
        return;
    const auto *p = static_cast<const uint8_t *>(pkt);
    pkt_hdr h{};
    std::memcpy(&h, p, std::min(len, sizeof h));
    debuglog("TNIF:\n");
    debuglog(" pktsize = %d, seqno = %d, cmdno = %x, svc = %x\n", h.pktsz, h.seq, h.cmd, h.svc);
    // The names fit a response; in a request the word at offset 8 is reserved and the one at 12 is
    // the request's length.
    debuglog(" errcode = %d, pktsize = %d, agentx_resp_len = %d\n", static_cast<int>(u32_at(p, len, 8)), h.pktsz,
             static_cast<int>(u32_at(p, len, 12)));
}

void dump_agentx(const void *pdu, std::size_t len)
{
    if (!debug_agentx)
        return;
    pdu_hdr h{};
    std::memcpy(&h, pdu, std::min(len, sizeof h));
    debuglog("dump_agentx()\n");
    debuglog("AgentX: version = %d type = %d flags = %d payload_length = %d\nsessionID=%8x transactionID = %8x "
             "packetID = %8x\n",
             h.version, h.type, h.flags, static_cast<int>(h.payload_length), h.sessionID, h.transactionID,
             h.packetID);
    std::size_t whole = sizeof h + static_cast<std::size_t>(h.payload_length);
    // The PDU's own length may not have been checked yet, as bmc_recv dumps before its single-PDU
    // test, so the dump is held to the bytes in hand.
    dump_raw(pdu, std::min(whole, len));
}

void bmc_init()
{
    if (bmc_fd >= 0)
        return;
    debuglog(" bmc_init \n");
    int n = -1;
    bmc_fd = kesta::channel_open_first(false, &n);
    if (bmc_fd >= 0)
        debuglog("Opened Lumo [%s] fd [%d]\n", kesta::channel_device_path(n).c_str(), bmc_fd);
    else
        brovalog(LOG_ERR, "Failed: no available QV Lumo channels\n");
    ::usleep(1000);
}

int bmc_close()
{
    if (bmc_fd < 0)
        return -1;
    int rc = kesta::channel_close(bmc_fd);
    // Lets bmc_init open a device again, and keeps a second bmc_close from closing a descriptor
    // number that may have been reused.
    bmc_fd = -1;
    return rc;
}

int qvlumo_read(int fd, void *buffer, int len)
{
    return kesta::channel_read_copy(fd, buffer, len);
}

void check_Lumo_reset(int err)
{
    debuglog("check_Lumo_reset\n");
    if (err != ENODEV)
        return;
    brovalog(LOG_INFO, "Detected Lumo Reset.\n");
    // The whole process sleeps here, so nothing is relayed meanwhile.
    kesta::clock_sleep(kResetPause);
}

// Tests the size, then the command, the payload bounds, the error code and the single-PDU form.
// errno is set after the last log call on each path, because logging may change it. Callers must
// clear the first byte of buf beforehand: an unmarked 0 leaves it untouched.
int bmc_recv(int fd, uint8_t *buf)
{
    errno = 0;
    if (fd < 0)
        return 0;
    uint8_t pkt[BROVA_PACKET_MAX];
    int n = qvlumo_read(fd, pkt, sizeof pkt);
    if (n <= 0) {
        int e = errno;
        debuglog("bmc_recv ERROR: qvlumo_read() returns rc [%d]", n);
        errno = e;
        return -1;
    }
    pkt_hdr h;
    std::memcpy(&h, pkt, sizeof h);
    debuglog("bmc_recv: Received %d bytes . . .\n", n);
    // A head alone, 16 bytes, carries no PDU. Past this test the read at offset 8 and the
    // subtraction of the head size stay in range.
    if (n <= static_cast<int>(BROVA_AGENTX_HEAD) || n > static_cast<int>(BROVA_PACKET_MAX)) {
        debuglog("qvlumo return rc <= 16 [%d]. pktcmdno [0x%x].  Setting rc to 0...", n, h.cmd);
        dump_tnif(pkt, static_cast<std::size_t>(std::min<int>(n, sizeof pkt)));
        errno = 0;
        return 0;
    }
    std::size_t held = static_cast<std::size_t>(n);
    if (debug_tnif) {
        debuglog("BMC_RECV TNIF:  ");
        dump_tnif(pkt, held);
    }
    int err = 0;
    switch (h.cmd) {
    case LUMO_CMD_LOG:
        debuglog("Received log packet [0x%04x].\n", h.cmd);
        log_processor_message(pkt, n);
        acknowledge_log(fd);
        buf[0] = BROVA_LOG_MARK;
        errno = 0;
        return 0;
    case LUMO_CMD_HELLO_REPLY:
    case BROVA_CMD_HELLO_REV_REPLY:
        debuglog("Received HELLO_RESPONSE [0x%04x].\n", h.cmd);
        err = static_cast<int>(u32_at(pkt, held, 8));
        if (err == 0) {
            errno = 0;
            return 0;
        }
        brovalog(LOG_ERR, "bmc_recv ERROR: errno is [0x%x]", err);
        errno = err;
        return -1;
    case LUMO_CMD_AGENTX_RESPONSE:
    case BROVA_CMD_AGENTX_REV_RESPONSE:
        // Kept but not acted on yet: the payload is checked first, so a malformed response counts
        // as dropped even when it also carries an error.
        err = static_cast<int>(u32_at(pkt, held, 8));
        break;
    default:
        break;
    }
    debuglog("Received packet [0x%04x].\n", h.cmd);
    kesta::AgentxPayload payload = kesta::agentx_payload(pkt, held, held, BROVA_AGENTX_MAX);
    if (!payload.whole) {
        drop_packet(fd, pkt, held, payload.fault);
        return marked_dropped(buf);
    }
    std::size_t len = payload.len;
    std::memcpy(buf, pkt + BROVA_AGENTX_HEAD, len);
    if (debug_agentx) {
        debuglog("BMC_RECV AgentX packet\n");
        dump_agentx(buf, len);
    }
    // The payload is already in buf, but the -1 tells the caller not to relay it.
    if (err != 0) {
        brovalog(LOG_ERR, "bmc_recv ERROR: errno is [0x%x]", err);
        errno = err;
        return -1;
    }
    // A payload is relayed as one PDU, never split nor joined: one whose
    // header gives another length would leave the client reading the next
    // PDUs as part of it, or this one's tail as a PDU. Not being too big,
    // it is answered nothing.
    std::string pdu_fault = kesta::agentx_single_pdu_fault(buf, len);
    if (!pdu_fault.empty()) {
        log_dropped(pdu_fault);
        return marked_dropped(buf);
    }
    errno = 0;
    return static_cast<int>(len);
}

int bmc_send(int fd, const uint8_t *pdu, int len)
{
    if (len > static_cast<int>(BROVA_AGENTX_MAX)) {
        debuglog("bmc_send ERROR: input size [%d] is grtr agentx pkt sz [%d]", len,
                 static_cast<int>(BROVA_AGENTX_MAX));
        errno = EMSGSIZE;
        return -1;
    }
    if (fd < 0 || len < 0 || (len > 0 && pdu == nullptr)) {
        errno = fd < 0 ? EBADF : EINVAL;
        return -1;
    }
    // Head plus PDU, rounded up to a multiple of 16: a 20-byte PDU gives 51 / 16 * 16 = 48, and
    // the largest, 4080, gives exactly 4096, so the size never exceeds pkt. The padding is zero
    // because pkt is cleared.
    std::size_t size = (static_cast<std::size_t>(len) + BROVA_AGENTX_HEAD + 15) / 16 * 16;
    pkt_agentx_req pkt{};
    if (len > 0)
        std::memcpy(pkt.agentx_req, pdu, static_cast<std::size_t>(len));
    pkt.agentx_req_len = static_cast<uint32_t>(len);
    ++from_bmc_seq;
    // The second byte is the PDU type; anything shorter than two bytes is sent as a request.
    bool response = len >= 2 && pdu[1] == AGENTX_RESPONSE_PDU;
    uint16_t cmd = reverse_mode ? (response ? BROVA_CMD_AGENTX_REV_RESPONSE : BROVA_CMD_AGENTX_REV)
                                : (response ? LUMO_CMD_AGENTX_RESPONSE : LUMO_CMD_AGENTX);
    pkt.hdr = {static_cast<uint16_t>(size), counter_low16(from_bmc_seq), cmd, static_cast<uint16_t>(service)};
    if (debug_tnif) {
        debuglog("BMC_SEND TNIF:  ");
        dump_tnif(&pkt, size);
    }
    debuglog("Sending %d bytes\n", static_cast<int>(size));
    ssize_t w = write_while_busy(fd, &pkt, size);
    if (w < 0) {
        int e = errno;
        debuglog("bmc_send: errno = [0x%x] ", e);
        errno = e;
        return -1;
    }
    // A partly written packet counts as a failure, and errno is set by hand because a short write
    // does not set it.
    if (static_cast<std::size_t>(w) < size) {
        debuglog("bmc_send ERROR: rc [%d] gtr-eq 0 and less len [%d]", static_cast<int>(w), static_cast<int>(size));
        debuglog("bmc_send: errno = [0x%x] ", ECOMM);
        errno = ECOMM;
        return -1;
    }
    return static_cast<int>(w);
}
