// The one place the SAS discovery library reaches its devices: the MPT
// drivers' management devices ("/dev/mptctl_sas", "/dev/mpt2ctl") and the
// SCSI generic devices ("/dev/sg0" to "/dev/sg255"), opened read-only
// through the path helper, and their device controls (the CSMI commands,
// the MPT host-information request, the SCSI generic address query).
//
// On a host the node is a character device and a control is the real
// ioctl. Where the node (under KESTA_ROOT) is a Unix socket instead, the
// same calls speak SOCK_SEQPACKET to whatever serves it (the simulated HBA,
// tools/sashbasim): one DevRequest message carrying the control's code and
// its buffer, answered by one DevReply message carrying the call's result,
// its errno and the buffer as the device left it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace kesta::sas {

// Opens the device at a fixed host path read-only. The descriptor, or -1
// with errno set.
int dev_open(std::string_view fixed_path);

// One device control on an open device: `buf` holds `size` bytes, which the
// device reads and fills in place. The control's own result (0 on success,
// -1 with errno set on failure).
int dev_control(int fd, unsigned long request, void *buf, std::size_t size);

// Closes the descriptor; the close result.
int dev_close(int fd);

// The socket form's messages.
struct DevRequest {
    uint32_t request;  // the device-control code
    uint32_t size;  // bytes of the buffer that follow
};
struct DevReply {
    int32_t result;  // what the control returned
    int32_t error;  // its errno when it failed
    uint32_t size;  // bytes of the buffer that follow: the request's size, or 0 when untouched
};
static_assert(sizeof(DevRequest) == 8 && offsetof(DevRequest, size) == 4);
static_assert(sizeof(DevReply) == 12 && offsetof(DevReply, error) == 4 && offsetof(DevReply, size) == 8);

// The largest buffer one control carries over a socket (the location
// command's is the largest the library sends, 24508 bytes).
inline constexpr std::size_t kMaxDevBuffer = 65536;
// How long a socket device may take to answer: the driver's own 60-second
// command time-out and a little more.
inline constexpr int kDevReplyTimeoutMs = 65000;

}  // namespace kesta::sas
