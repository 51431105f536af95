// The agent's common library over the SNIA HBA-API vendor libraries: the
// hba.conf reader and loader, one adapter list merged over every loaded
// library, and the standard calls (declared in hbaapi.h) forwarded by
// handle to the library that owns the adapter. The only code that calls
// the dynamic loader.
//
// A handle given to callers carries the owning library's position in bits
// 31-16 and the low 16 bits of the vendor's handle; calls through it reach
// that library with the full vendor handle of the adapter it opened last,
// so one adapter per library is open at a time (open, read, close).
//
// Single-threaded use; the FC module calls in only under its table mutex.
#pragma once

#include "hbaapi.h"

#include <cstdint>

enum HBA_LIBRARY_STATUS {
    HBA_LIBRARY_UNKNOWN = 0,
    HBA_LIBRARY_LOADED = 1,
    HBA_LIBRARY_NOT_LOADED = 2,
};

struct hba_library_info {
    char LibraryName[64];
    char LibraryPath[256];
    void *hLibrary;  // the dynamic loader's handle while the library is loaded
    HBA_ENTRYPOINTS functionTable;
    HBA_LIBRARY_STATUS status;
    HBA_HANDLE trueVendorHandle;  // of the adapter this library opened last
};
using HBA_LIBRARY_INFO = hba_library_info;

struct HBA_ADAPTER_INFO {
    char name[256];
    HBA_UINT32 libraryindex;
};

inline constexpr int HBA_MAX_LIBRARIES = 32;
inline constexpr int HBA_MAX_ADAPTERS = 64;

// The configuration files, tried in this order; the first usable one is
// the only one read.
inline constexpr const char *kHbaConfFiles[] = {
    "/opt/qv/qv-fc/qv-hba.conf",
    "/opt/qve/qve-fc/qve-hba.conf",
    "/opt/zezo/hba.conf",
};

extern HBA_LIBRARY_INFO librarytable[HBA_MAX_LIBRARIES];
extern HBA_ADAPTER_INFO adaptertable[HBA_MAX_ADAPTERS];
extern HBA_UINT32 number_of_total_adapters;

// Library index := handle >> 16: 3 when 32 or more, 1 when that library is
// not loaded, else 0 with its vendor handle.
HBA_STATUS HBA_CheckLibrary(HBA_HANDLE handle, HBA_UINT32 *libraryIndex,
                            HBA_HANDLE *vendorHandle);

// The owning library of listed adapter `adapterIndex`: its path (256
// characters), the vendor handle of its last open and its loader handle;
// null when the index is not below the adapter count.
void *HBA_GetLibraryPath(HBA_UINT32 adapterIndex, char *libraryPath, HBA_HANDLE *vendorHandle);

// The maker's extra vendor call over a library handle from
// HBA_GetLibraryPath: 0 with the adapter's PCI identity, -2 when the
// library lacks the entry, -3 when the call failed; `status` (256
// characters) says which.
int getRubahPCIInfo(void *libraryHandle, HBA_HANDLE vendorHandle, HBA_UINT32 *subsystemId,
                    HBA_UINT8 *bus, HBA_UINT8 *devFunc, HBA_UINT8 *domain, char *status);

namespace kesta::hba {

// One hba.conf line as the loader reads it: false for a line it skips,
// else the library name and the path it loads.
bool parse_conf_line(const char *line, char (&name)[64], char (&path)[256]);

}  // namespace kesta::hba
