// The maker's extra vendor call: the PCI identity of an adapter, which the
// standard's attributes do not carry. A vendor library may export it; the
// others are told apart by the missing entry.
#include "FcHbaApi.h"

#include <dlfcn.h>

#include <cstdio>

int getRubahPCIInfo(void *libraryHandle, HBA_HANDLE vendorHandle, HBA_UINT32 *subsystemId,
                    HBA_UINT8 *bus, HBA_UINT8 *devFunc, HBA_UINT8 *domain, char *status)
{
    auto say = [status](const char *fmt, auto... args) {
        if (status)
            std::snprintf(status, 256, fmt, args...);
    };
    say("%s", "pass");
    // No library handle is no library: never a lookup in the agent itself.
    auto entry = libraryHandle == nullptr
                     ? nullptr
                     : reinterpret_cast<VQXFCGetAdapterAttributes2Func>(
                           ::dlsym(libraryHandle, VQXFC_GET_ADAPTER_ATTRIBUTES2_SYMBOL));
    if (entry == nullptr) {
        say("%s", "unable to dlsym for VQXFC_GetAdapterAttributes2");
        return -2;
    }
    VQXFC_ADAPTERATTRIBUTES attributes{};
    HBA_STATUS rc = entry(vendorHandle, &attributes);
    if (rc != HBA_STATUS_OK) {
        say("fail to read adapter attribs, adapterHandle 0x%x, retStatus 0x%x", vendorHandle, rc);
        return -3;
    }
    if (subsystemId)
        *subsystemId = attributes.SubsystemID;
    if (bus)
        *bus = attributes.BusID;
    if (devFunc)
        *devFunc = attributes.DevFuncID;
    if (domain)
        *domain = attributes.DomainID;
    return 0;
}
