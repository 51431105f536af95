/*
 * Runs single commands against the management processor over a channel device and turns its two
 * network-settings replies into address text. Both address getters go through header_only_request,
 * which opens a device, makes one getResponse exchange and closes the device again, so no
 * descriptor outlives the call. A failure travels up as a non-zero code before any output is
 * touched, and an output whose pointer is null is skipped.
 */
#include "mp_request.h"

#include <net-snmp/net-snmp-config.h>
#include <net-snmp/net-snmp-includes.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <unistd.h>

int openMP()
{
    int n = -1;
    int fd = kesta::channel_open_first(true, &n);
    if (fd >= 0)
        DEBUGMSGTL(("utils", "Opened qvlumo_file [%s], got fd [%d]\n", kesta::channel_device_path(n).c_str(), fd));
    return fd;
}

void closeMP(int fd)
{
    // Accepts -1, so the result of a failed open can be passed in unchecked.
    if (fd != -1)
        kesta::channel_close(fd);
}

int qvlumo_read(int fd, void *buffer, int len)
{
    return kesta::channel_read_copy(fd, buffer, len);
}

int qvlumo_read_wait(int fd, void *buffer, int len, int bound_ms)
{
    return kesta::channel_read_wait(fd, buffer, len, bound_ms);
}

int getResponse(int fd, uint16_t cmd, void *inBuf, int inSz, void *outBuf, int outSz,
                int *resp_len)
{
    kesta::ExchangeStep failed;
    int n = kesta::channel_exchange(fd, cmd, inBuf, inSz, outBuf, outSz, &failed);
    // A length of 0 or more counts as success. On failure *resp_len is not written, so a caller
    // must test the return value before using it.
    if (n < 0) {
        if (failed == kesta::ExchangeStep::write)
            DEBUGMSGTL(("utils", "  getResponse() WRITE TO lumo FAILED!\n"));
        else if (failed == kesta::ExchangeStep::read)
            DEBUGMSGTL(("utils", "  getResponse() READ FROM Lumo FAILED!\n"));
        return -1;
    }
    if (resp_len != nullptr)
        *resp_len = n;
    return 0;
}

namespace {

// One header-only request on a device of its own: 1 when no device opens,
// the exchange's result otherwise; the device is closed either way.
int header_only_request(uint16_t cmd, void *reply, int reply_size, const char *no_device_msg)
{
    int fd = openMP();
    if (fd < 0) {
        DEBUGMSGTL(("utils", "%s", no_device_msg));
        return 1;
    }
    pkt_hdr req{};
    int rc = getResponse(fd, cmd, &req, sizeof req, reply, reply_size, nullptr);
    closeMP(fd);
    return rc;
}

}  // namespace

int get_Lumo_IPv4(char *pIPv4Addr)
{
    pkt_8032 reply{};
    int rc = header_only_request(MP_CMD_IPV4_SETTINGS, &reply, sizeof reply, "  get_Lumo_IPv4: openMP() FAILED!\n");
    if (rc != 0)
        return rc;
    char text[16];
    // The bytes arrive last octet first: 5, 0, 0, 10 prints as 10.0.0.5. The longest text is 15
    // characters, which with the terminator fills the 16 bytes.
    std::snprintf(text, sizeof text, "%d.%d.%d.%d", reply.ip_addr[3], reply.ip_addr[2],
                  reply.ip_addr[1], reply.ip_addr[0]);
    if (pIPv4Addr != nullptr)
        std::memcpy(pIPv4Addr, text, std::strlen(text) + 1);
    return 0;
}

void format_lumo_ipv6(const uint8_t addr[16], char out[40])
{
    uint16_t g[8];
    // High byte first: 0x20, 0x01 gives 0x2001.
    for (int i = 0; i < 8; ++i)
        g[i] = static_cast<uint16_t>(addr[2 * i] << 8 | addr[2 * i + 1]);
    // The longest run of zero groups, the first of equal runs; one zero
    // group is a run too.
    int best = -1, best_len = 0;
    for (int i = 0; i < 8;) {
        if (g[i] != 0) {
            ++i;
            continue;
        }
        int j = i;
        while (j < 8 && g[j] == 0)
            ++j;
        // Strictly longer, so an earlier run wins a tie: in 2001:db8:0:0:1:0:0:1 the runs at
        // groups 2 and 5 both have length 2 and best stays 2, giving
        // 2001:0db8::0001:0000:0000:0001.
        if (j - i > best_len) {
            best = i;
            best_len = j - i;
        }
        i = j;
    }
    char *p = out;
    for (int i = 0; i < 8; ++i) {
        if (i == best) {
            *p++ = ':';
            // The group before a run has already written its colon, so one more completes the
            // "::". A run at group 0 has no such group and writes both.
            if (i == 0)
                *p++ = ':';
            // The loop's own increment takes the last step past the run.
            i += best_len - 1;
            continue;
        }
        p += std::snprintf(p, 6, "%04x", g[i]);
        if (i < 7)
            *p++ = ':';
    }
    *p = '\0';
}

int get_Lumo_IPv6(char *pIPv6Addr, int *pipv6Enabled, int *pipv4Enabled)
{
    pkt_8120 reply{};
    int rc = header_only_request(MP_CMD_IPV6_SETTINGS, &reply, sizeof reply, "  get_Lumo_IPv6: openMP() FAILED!\n");
    if (rc != 0)
        return rc;
    // This case also returns 0, so a caller can recognise it only by giving the outputs known
    // values beforehand.
    if (reply.errcode != 0)
        return 0;
    if (pipv6Enabled != nullptr)
        *pipv6Enabled = (reply.ipv6_options & MP_IPV6_ENABLED) ? 1 : 0;
    if (pipv4Enabled != nullptr)
        *pipv4Enabled = (reply.ipv6_options & MP_IPV4_ENABLED) ? 1 : 0;
    char text[40] = "";
    if (reply.ipv6_options & MP_IPV6_ENABLED) {
        // Entries are tried in order and the first with state 0 is used.
        for (const v6addr &a : reply.address) {
            if (a.state == 0) {
                format_lumo_ipv6(a.addr, text);
                break;
            }
        }
    }
    if (pIPv6Addr != nullptr)
        std::memcpy(pIPv6Addr, text, std::strlen(text) + 1);
    return 0;
}
