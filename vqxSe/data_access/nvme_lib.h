// The NVMe driver's management interface as the agent reaches it through
// the kernel management library: the driver's global API ("nvmeMgmt") lists
// its adapters, and each adapter's own API carries NVMe admin commands.
//
// The records below are what the driver reads and writes, byte for byte
// (little-endian, as the host is). The driver's interface aligns its 64-bit
// members on 4 bytes, as the 32-bit user world does, so the adapter list
// keeps its entries from offset 4 on every build.
#pragma once

#include "vmkmgmt.h"

#include <cstddef>
#include <cstdint>

inline constexpr int NVME_MAX_ADAPTERS = 64;
inline constexpr int NVME_ADAPTER_NAME_LEN = 32;

// Callback numbers of the driver's APIs and the admin pass-through's
// command code.
inline constexpr std::uint64_t NVME_MGMT_CB_SMART = 16;
inline constexpr std::uint64_t NVME_MGMT_CB_IOCTL = 17;
inline constexpr int NVME_IOCTL_ADMIN_CMD = 1;

// The admin commands the agent sends (and no others).
inline constexpr std::uint8_t NVM_ADMIN_CMD_GET_LOG_PAGE = 0x02;
inline constexpr std::uint8_t NVM_ADMIN_CMD_IDENTIFY = 0x06;
inline constexpr std::uint8_t NVM_ADMIN_CMD_GET_FEATURES = 0x0A;

inline constexpr std::uint32_t NVME_IDENTIFY_DATA_LEN = 4096;
inline constexpr std::uint32_t NVME_SMART_LOG_LEN = 512;
inline constexpr std::uint64_t NVME_ADMIN_TIMEOUT_US = 2000000;

#pragma pack(push, 4)
struct nvmeAdapterInfo {
    char name[NVME_ADAPTER_NAME_LEN];       // the adapter name (vmhbaN)
    char signature[NVME_ADAPTER_NAME_LEN];  // the name of the adapter's own API
    std::uint64_t status;                   // adapter state: 1 is good
    std::uint64_t cookie;
};

struct nvme_adapter_list {
    std::uint32_t count;
    nvmeAdapterInfo adapters[NVME_MAX_ADAPTERS];
};
#pragma pack(pop)

static_assert(sizeof(nvmeAdapterInfo) == 80);
static_assert(offsetof(nvmeAdapterInfo, name) == 0 && offsetof(nvmeAdapterInfo, signature) == 32 &&
              offsetof(nvmeAdapterInfo, status) == 64 && offsetof(nvmeAdapterInfo, cookie) == 72);
static_assert(sizeof(nvme_adapter_list) == 5124);
static_assert(offsetof(nvme_adapter_list, count) == 0 && offsetof(nvme_adapter_list, adapters) == 4);

// One admin command and its result. `cmd` is the NVMe submission queue
// entry (byte 0 opcode, bytes 4-7 namespace identifier, bytes 40-63 command
// dwords 10 to 15), `comp` the completion queue entry (dword 0 first).
struct usr_io {
    std::uint8_t cmd[64];
    std::uint8_t comp[16];
    std::uint8_t namespace_;  // the driver's "namespace" byte
    std::uint8_t direction;   // 1: data from the device
    std::uint16_t reserved;
    std::uint32_t status;     // set by the driver: 0 success
    std::uint32_t length;     // bytes of the data buffer
    std::uint32_t meta_length;
    std::uint64_t timeoutUs;
    std::uint64_t addr;       // the caller's data buffer
    std::uint64_t meta_addr;
};
static_assert(sizeof(usr_io) == 120);
static_assert(offsetof(usr_io, comp) == 64 && offsetof(usr_io, namespace_) == 80 &&
              offsetof(usr_io, direction) == 81 && offsetof(usr_io, reserved) == 82 &&
              offsetof(usr_io, status) == 84 && offsetof(usr_io, length) == 88 &&
              offsetof(usr_io, meta_length) == 92 && offsetof(usr_io, timeoutUs) == 96 &&
              offsetof(usr_io, addr) == 104 && offsetof(usr_io, meta_addr) == 112);

inline constexpr std::size_t NVME_CMD_NSID = 4;   // in usr_io::cmd
inline constexpr std::size_t NVME_CMD_CDW10 = 40;

// An open adapter interface.
struct nvme_handle {
    char name[NVME_ADAPTER_NAME_LEN + 1];  // the adapter name, terminated
    vmk_MgmtUserHandle handle;
};

// The driver's adapter list into `list` (its count as the driver gives it;
// the caller takes at most NVME_MAX_ADAPTERS). 0, or the failing status of
// the interface.
int Nvme_GetAdapterList(nvme_adapter_list *list);
// Opens the interface of adapter `name` of the list; null when the list has
// no such adapter or the interface cannot be opened.
nvme_handle *Nvme_Open(nvme_adapter_list *list, const char *name);
void Nvme_Close(nvme_handle *h);
int Nvme_Ioctl(nvme_handle *h, int cmd, usr_io *uio);
// One admin command: the interface's status when it failed, else the
// command's own status.
int Nvme_AdminPassthru(nvme_handle *h, usr_io *uio);
// Identify into `buffer` (4096 bytes): the controller's data for a
// negative `ns`, else namespace `ns`'s.
int Nvme_Identify(nvme_handle *h, int ns, void *buffer);

// Helpers that fill and read the little-endian fields of the records.
namespace nvme {
void put_le32(std::uint8_t *at, std::uint32_t v);
std::uint32_t le32(const std::uint8_t *at);
std::uint64_t le64(const std::uint8_t *at);
// A command record with buffer, length, direction and time-out set together.
usr_io admin_command(std::uint8_t opcode, std::uint32_t nsid, std::uint32_t cdw10, void *buffer,
                     std::uint32_t length);
}  // namespace nvme
