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

}  // namespace kesta
