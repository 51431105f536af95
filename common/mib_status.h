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
inline constexpr std::size_t VQX_HOST_MIB_HEALTH_BYTES = 64;

extern MibStatusEntry vqxHostMibStatusArray[VQX_HOST_MIB_STATUS_ENTRIES];
extern uint8_t vqxHostMibHealthStatusArray[VQX_HOST_MIB_HEALTH_BYTES];

// Zeroes both arrays (agent start-up, before any module registers).
void clear_mib_status_arrays();
