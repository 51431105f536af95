/*
 * Holds the status storage that the MIB modules share; clearing covers the full health capacity,
 * not just this daemon's served length.
 */
#include "mib_status.h"

#include <cstring>

MibStatusEntry vqxHostMibStatusArray[VQX_HOST_MIB_STATUS_ENTRIES];
uint8_t vqxHostMibHealthStatusArray[VQX_HOST_MIB_HEALTH_CAPACITY];
std::size_t vqx_host_mib_health_bytes = 64;

void clear_mib_status_arrays()
{
    std::memset(vqxHostMibStatusArray, 0, sizeof vqxHostMibStatusArray);
    std::memset(vqxHostMibHealthStatusArray, 0, sizeof vqxHostMibHealthStatusArray);
}
