// Low-level layer of the SAS discovery library: finding the HBAs'
// management devices, opening one handle per HBA, and sending a command to
// the controller behind a handle.
//
// The MPT drivers serve several controllers through one device node, so
// every command carries the controller number. The enumeration covers
// sasHostCount positions: first the controllers listed under "/proc/mpt"
// (on "/dev/mptctl_sas"), then further positions on the newer driver's
// "/dev/mpt2ctl", controllers 0, 1, ... At most kMaxSasHbas are opened.
// The enumeration's position, its count and the controller map are
// process-wide and never reset: the lists are built once per process.
#include "sas_internal.h"

#include "kesta_paths.h"
#include "sas_device.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <optional>
#include <string>

const char *const mpt_devname[2] = {"/dev/mptctl_sas", "/dev/mpt2ctl"};
HBA_INDEX_MAP mapper[kMaxSasHbas];
int mapper_array_cnt = 0;
LX_SAS_HANDLE iocNum;

namespace {

constexpr const char *kMptProcDir = "/proc/mpt";
constexpr ULONG kOpenConfigBytes = 16384;

// Position in the combined enumeration.
struct Enumeration {
    int cursor = -1;
    std::optional<int> count;  // fixed by the first enumeration
    int proc_entries = 0;
    struct dirent **listing = nullptr;  // held until the enumeration ends
    bool listed = false;

    void free_listing()
    {
        for (int i = 0; i < proc_entries && listing != nullptr; ++i)
            std::free(listing[i]);
        std::free(listing);
        listing = nullptr;
        proc_entries = 0;
        listed = false;
    }
};

Enumeration g_enum;

void list_proc_mpt()
{
    const std::string dir = kesta::path(kMptProcDir);
    struct dirent **names = nullptr;
    const int n = ::scandir(dir.c_str(), &names, file_select, alphasort);
    g_enum.listing = n > 0 ? names : nullptr;
    g_enum.proc_entries = n > 0 ? n : 0;
    if (n <= 0)
        std::free(names);
    g_enum.listed = true;
}

}  // namespace

int file_select(const struct dirent *entry)
{
    if (entry == nullptr)
        return 0;
    const char *name = entry->d_name;
    if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0)
        return 0;
    return std::strncmp(name, "ioc", 3) == 0 ? 1 : 0;
}

int SasControllerOfDescriptor(int fd)
{
    int controller = -1;
    for (int i = 0; i < mapper_array_cnt && i < kMaxSasHbas; ++i)
        if (mapper[i].fd == fd)
            controller = mapper[i].controller;
    return controller;
}

LONG SasDeviceIoControl(SAS_HANDLE Handle, unsigned int ControlCode, PIOCTL_HEADER pIoctlBuffer,
                        unsigned int ulIoctlBufferSize, PULONG pulReturnBytes)
{
    (void)pulReturnBytes;  // the driver reports no byte count
    if (Handle == nullptr || pIoctlBuffer == nullptr)
        return -1;
    const int fd = Handle->LxHandle;
    // A descriptor the map does not know goes to the controller last
    // addressed: during enumeration, the one just selected.
    const int controller = SasControllerOfDescriptor(fd);
    if (controller >= 0)
        iocNum.HbaIndex = controller;
    pIoctlBuffer->IOControllerNumber = static_cast<ULONG>(iocNum.HbaIndex);
    pIoctlBuffer->Direction = 0;
    if (kesta::sas::dev_control(fd, ControlCode, pIoctlBuffer, ulIoctlBufferSize) < 0)
        return -1;
    return pIoctlBuffer->ReturnCode == 0 ? 0 : -1;
}

LONG OpenSasHandle(unsigned int ulHbaNum, PSAS_HANDLE pSasHandle)
{
    *pSasHandle = nullptr;
    auto *handle = SasNew<LX_SAS_HANDLE>();
    if (handle == nullptr)
        return -1;
    void *config = nullptr;
    if (SasGetMemory(kOpenConfigBytes, &config) != 0) {
        SasFreeMemory(handle);
        return -1;
    }
    handle->LxHandle = ulHbaNum <= 1 ? kesta::sas::dev_open(mpt_devname[ulHbaNum]) : -1;
    bool answered = false;
    if (handle->LxHandle >= 0) {
        answered = CsmiSasGetControllerConfig(handle, static_cast<PCSMI_SAS_CNTLR_CONFIG_BUFFER>(config)) == 0;
        if (!answered) {
            kesta::sas::dev_close(handle->LxHandle);
            handle->LxHandle = -1;
        }
    }
    SasFreeMemory(config);
    if (!answered) {
        SasFreeMemory(handle);
        return -1;
    }
    *pSasHandle = handle;
    return 0;
}

LONG CloseSasHandle(SAS_HANDLE Handle)
{
    if (Handle == nullptr)
        return 0;
    if (Handle->LxHandle >= 0)
        kesta::sas::dev_close(Handle->LxHandle);
    SasFreeMemory(Handle);
    return 0;
}

LONG SasGetNextHba(SAS_HANDLE CurrentHandle, PSAS_HANDLE pNextHandle, PULONG pulHbaIndex, int sasHostCount)
{
    (void)CurrentHandle;  // the position is the layer's own
    if (!g_enum.count)
        g_enum.count = sasHostCount;
    *pulHbaIndex = 0;
    *pNextHandle = nullptr;
    if (sasHostCount <= 0)
        return 0;
    if (!g_enum.listed)
        list_proc_mpt();

    LONG result = 0;
    for (;;) {
        ++g_enum.cursor;
        if (g_enum.cursor >= *g_enum.count || mapper_array_cnt >= kMaxSasHbas) {
            g_enum.free_listing();
            return result;
        }
        unsigned int device;
        if (g_enum.cursor < g_enum.proc_entries) {
            int ioc = 0;
            if (std::sscanf(g_enum.listing[g_enum.cursor]->d_name, "ioc%d", &ioc) == 1)
                iocNum.HbaIndex = ioc;
            device = 0;
        } else {
            iocNum.HbaIndex = g_enum.cursor - g_enum.proc_entries;
            device = 1;
        }
        SAS_HANDLE handle = nullptr;
        result = OpenSasHandle(device, &handle);
        if (result != 0)
            continue;
        handle->HbaIndex = iocNum.HbaIndex;
        *pulHbaIndex = static_cast<ULONG>(g_enum.cursor);
        *pNextHandle = handle;
        mapper[mapper_array_cnt].fd = handle->LxHandle;
        mapper[mapper_array_cnt].controller = iocNum.HbaIndex;
        ++mapper_array_cnt;
        return 0;
    }
}

void SasResetProcessState()
{
    g_enum.free_listing();
    g_enum = Enumeration{};
    std::memset(mapper, 0, sizeof mapper);
    mapper_array_cnt = 0;
    iocNum = LX_SAS_HANDLE{};
    storage_boxes = STORAGE_LIST{};
}
