// The one raw layer over the management-processor channel devices.
//
// The channel is a set of character devices, numbered 0 to 15, each owned
// by one user at a time (opened O_RDWR | O_EXCL). A packet goes out with one
// plain write; the next pending reply comes in with device control 0x100
// into a 4096-byte buffer. The request channel, the AgentX transport, the
// health-log client and the proxy daemon all go through here; none of them
// touches the device itself.
//
// Where the device path (under KESTA_ROOT) is a Unix socket rather than a
// character device, the same calls speak SOCK_SEQPACKET to it: open
// connects (a device held by another client refuses, reported as EBUSY),
// write sends one packet, read takes the next pending packet without
// waiting (EAGAIN when none), and a peer that went away reads and writes
// as ENODEV, as the driver reports a processor reset.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <string>
#include <sys/types.h>

static_assert(std::endian::native == std::endian::little,
              "channel packets are little-endian and laid out in host order");

// Header of every channel packet.
struct pkt_hdr {
    uint16_t pktsz;  // size of the whole packet, header included
    uint16_t seq;
    uint16_t cmd;    // a reply carries the request's command with bit 15 set
    uint16_t svc;
};
static_assert(sizeof(pkt_hdr) == 8);
static_assert(offsetof(pkt_hdr, pktsz) == 0 && offsetof(pkt_hdr, seq) == 2 &&
              offsetof(pkt_hdr, cmd) == 4 && offsetof(pkt_hdr, svc) == 6);

namespace kesta {

inline constexpr const char *kChannelDevicePrefix = "/vmfs/devices/char/vmkdriver/qvlumo-d0ccb";
inline constexpr int kChannelDeviceCount = 16;
inline constexpr unsigned long kChannelReadRequest = 0x100;
inline constexpr std::size_t kChannelReadSize = 4096;
inline constexpr uint16_t kReplyBit = 0x8000;

// The host path of device n ("%s%d"), not yet placed under the root.
std::string channel_device_path(int n);

// Opens device n. Returns the descriptor, or -1 with errno set (EBUSY when
// another user holds it).
int channel_open(int n);

// Writes one packet. Returns the bytes written or -1 with errno set.
ssize_t channel_write(int fd, const void *packet, std::size_t len);

// Reads the next pending packet into `buf`, which must hold
// kChannelReadSize bytes. Returns the packet's length, or -1 with errno set
// (EAGAIN: nothing pending).
ssize_t channel_read(int fd, void *buf);

// Closes the descriptor; the close result.
int channel_close(int fd);

// Opens the first device that is free, trying 0 up to 15 (`lowest_first`)
// or 15 down to 0. The descriptor, or -1 when none opens; `which` (when
// given) receives the device's number.
int channel_open_first(bool lowest_first, int *which = nullptr);

// Reads the next pending packet into a cleared kChannelReadSize area and
// copies its first `len` bytes (at most kChannelReadSize) to `buffer`,
// whatever the read returned. The read's result: the packet's length, or
// negative with errno set (EAGAIN: nothing pending).
int channel_read_copy(int fd, void *buffer, int len);

// The pauses of a bounded wait for a reply that is normally pending as soon
// as the request is written: 1 ms, then twice the last, at most 100 ms each,
// the last one cut so that the pauses add up to `bound_ms`. A prompt reply
// is still read within a millisecond or two, while a processor that never
// answers costs a few dozen reads per wait instead of one a millisecond.
class ReplyBackoff {
public:
    static constexpr int kFirstMs = 1;
    static constexpr int kLongestMs = 100;

    explicit ReplyBackoff(int bound_ms) : left_ms_(bound_ms > 0 ? bound_ms : 0) {}
    // The next pause in milliseconds; 0 once the bound is spent.
    int next();

private:
    int left_ms_;
    int pause_ms_ = kFirstMs;
};

// channel_read_copy, read again after each pause of a ReplyBackoff of
// `bound_ms` while nothing is pending: the first result that is not EAGAIN,
// or the last one's when the bound is spent.
int channel_read_wait(int fd, void *buffer, int len, int bound_ms);

// A request whose header the caller built itself.
inline constexpr uint16_t kChannelRawCommand = 0x00FF;
// The sequence number of a request whose header is filled in here.
inline constexpr uint16_t kChannelRequestSeq = 0xDEAD;
// How long a request's reply is waited for once the request is written.
inline constexpr int kChannelReplyWaitMs = 1000;

enum class ExchangeStep { none, write, read };

// One request/reply exchange on an open device. Unless `cmd` is
// kChannelRawCommand, the request's header is filled in first (size
// `in_size`, sequence kChannelRequestSeq, command `cmd`, service 0). The
// request is written, and after a pause of 100 us the reply is read into
// `out` (its first `out_size` bytes, at most kChannelReadSize), waiting
// kChannelReplyWaitMs for one that is late. The reply's length, or -1 with
// errno set and `failed` (when given) naming the step that failed (none:
// arguments out of range).
int channel_exchange(int fd, uint16_t cmd, void *in, int in_size, void *out, int out_size,
                     ExchangeStep *failed = nullptr);

}  // namespace kesta
