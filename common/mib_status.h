// The host MIB's status arrays: every MIB module writes its own entries,
// the host-OS group serves them.
#pragma once

#include <cstddef>
#include <cstdint>

// One per MIB number n (entry n for MIB 1.3.6.1.4.1.232.n).
struct MibStatusEntry {
    uint8_t stat;
    uint8_t cond;
    uint8_t major;
    uint8_t minor;
};
static_assert(sizeof(MibStatusEntry) == 4);

inline constexpr std::size_t VQX_HOST_MIB_STATUS_ENTRIES = 20;
// One health byte per MIB group: 64 in kestahelper, 256 in kestad. The
// storage holds the larger; vqx_host_mib_health_bytes is this daemon's
// length (set with its identity), the part that is served and indexed.
inline constexpr std::size_t VQX_HOST_MIB_HEALTH_CAPACITY = 256;
extern std::size_t vqx_host_mib_health_bytes;

extern MibStatusEntry vqxHostMibStatusArray[VQX_HOST_MIB_STATUS_ENTRIES];
extern uint8_t vqxHostMibHealthStatusArray[VQX_HOST_MIB_HEALTH_CAPACITY];

// Zeroes both arrays (agent start-up, before any module registers).
void clear_mib_status_arrays();
