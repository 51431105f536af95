#include "bb_vmware.h"

#include "bb_kesta.h"
#include "kesta_globals.h"
#include "kesta_snmp.h"
#include "mp_request.h"

#include <cerrno>
#include <cstring>
#include <unistd.h>

int bb_fd = -1;

namespace {

// A reply normally is pending as soon as the request is written; one that
// is late is waited for a bounded while, then counted as lost.
constexpr int kReplyWaitMs = 2000;
constexpr double kNoChannelPauseSeconds = 30;

// One reply into `resp` (`size` bytes of the cleared 4096-byte buffer); the
// reply's length or -1 with errno set.
int read_reply(void *resp, int size)
{
    return qvlumo_read_wait(bb_fd, resp, size, kReplyWaitMs);
}

// Set when the channel does not answer (no device opens, a write or a read
// fails) while the feeder stops: the rest of the stop then waits for
// nothing, each further request fails at once.
bool g_silent_at_stop = false;

void no_answer()
{
    if (!kesta_keep_running())
        g_silent_at_stop = true;
}

bool given_up()
{
    if (kesta_keep_running())
        g_silent_at_stop = false;
    return g_silent_at_stop;
}

}  // namespace

int init_bb()
{
    if (bb_fd != -1)
        return bb_fd;
    if (given_up())
        return -1;
    for (int n = kesta::kChannelDeviceCount - 1; n >= 0; --n) {
        int fd = kesta::channel_open(n);
        if (fd >= 0) {
            bb_fd = fd;
            DEBUGMSGTL(("bb:arch", "Opened QV Lumo %s, fd = [%d].\n",
                        kesta::channel_device_path(n).c_str(), fd));
            return bb_fd;
        }
    }
    DEBUGMSGTL(("bb:arch", "Failed! No available QV Lumo channels\n"));
    no_answer();
    // Not while the feeder stops: its shutdown records are then given up
    // at once.
    kesta_sleep_running(kNoChannelPauseSeconds);
    return bb_fd;
}

void close_bb(int reset)
{
    DEBUGMSGTL(("bb:arch", "close_bb %d\n", reset));
    if (bb_fd != -1) {
        kesta::channel_close(bb_fd);
        bb_fd = -1;
    }
    if (reset == 1) {
        DEBUGMSGTL(("bb:arch", "close_bb::reinitializing %s\n", "feeder globals"));
        BB_INIT_DEBUG_GLOBALS(1);
    }
}

int doWrite(bb_tnif_req *req, int size)
{
    if (req == nullptr || size < static_cast<int>(sizeof(pkt_hdr)) ||
        size > static_cast<int>(sizeof *req)) {
        close_bb(1);
        return -1;
    }
    if (init_bb() == -1) {
        close_bb(1);
        return -1;
    }
    req->hdr.pktsz = static_cast<uint16_t>(size);
    ssize_t n = kesta::channel_write(bb_fd, req, static_cast<std::size_t>(size));
    if (n != size) {
        DEBUGMSGTL(("bb:arch", "doWrite error = %s\n", n < 0 ? std::strerror(errno) : "short write"));
        no_answer();
        close_bb(1);
        return -1;
    }
    return static_cast<int>(n);
}

int doRead(void *resp, int size)
{
    if (init_bb() == -1) {
        close_bb(1);
        return -1;
    }
    int n = read_reply(resp, size);
    if (n < 0) {
        DEBUGMSGTL(("bb:arch", "doRead error = %s\n", std::strerror(errno)));
        no_answer();
        close_bb(1);
        return -1;
    }
    return n;
}

int bb_write_read(void *req, int size, bb_tnif_resp *resp, std::size_t need)
{
    if (req == nullptr || resp == nullptr || size < static_cast<int>(sizeof(pkt_hdr)) ||
        size > static_cast<int>(BB_PACKET_SIZE)) {
        close_bb(1);
        return -1;
    }
    if (init_bb() == -1) {
        DEBUGMSGTL(("qv-kesta-bb:", "Call init_bb::fd = %d\n", bb_fd));
        close_bb(1);
        return -1;
    }
    ssize_t w = kesta::channel_write(bb_fd, req, static_cast<std::size_t>(size));
    if (w != size) {
        DEBUGMSGTL(("bb:arch", "doWrite error = %s\n", w < 0 ? std::strerror(errno) : "short write"));
        no_answer();
        close_bb(1);
        return -1;
    }
    std::memset(resp, 0, sizeof *resp);
    int n = read_reply(resp, static_cast<int>(sizeof *resp));
    if (n < 0) {
        DEBUGMSGTL(("bb:arch", "WriteRead read error = %s\n", std::strerror(errno)));
        no_answer();
        close_bb(1);
        return -1;
    }
    // A reply that ends before what we read from it carries no answer: the
    // zeroes behind it would read as success.
    if (static_cast<std::size_t>(n) < std::max(need, BB_REPLY_MIN)) {
        DEBUGMSGTL(("bb:arch", "WriteRead read error = %s\n", "short reply"));
        close_bb(1);
        return -1;
    }
    if (resp->msg.rcode != 0) {
        int rc = resp->msg.rcode;
        close_bb(1);
        return rc;
    }
    return 0;
}

int doWriteRead(void *req, int size, bb_tnif_resp *resp)
{
    return bb_write_read(req, size, resp, BB_REPLY_MIN);
}
