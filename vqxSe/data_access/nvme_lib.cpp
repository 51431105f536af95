/*
 * Reaches NVMe adapters through the VMkernel management API. A global signature first fetches the
 * adapter list; each entry there names a further signature, with which Nvme_Open makes a handle
 * for that one adapter. So Nvme_GetAdapterList has to fill the list before Nvme_Open can search
 * it, and a handle ends with Nvme_Close. An Identify request is built as a usr_io, passes through
 * Nvme_AdminPassthru and Nvme_Ioctl to the kernel callback, and its status comes back in the same
 * structure.
 */
#include "nvme_lib.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string_view>

namespace {

constexpr std::uint32_t kApiVersion = 0x1000000;
constexpr char kGlobalApi[] = "nvmeMgmt";
constexpr char kVendor[] = "VMware";
constexpr std::uint32_t kAdapterArrayLen = sizeof(nvmeAdapterInfo) * NVME_MAX_ADAPTERS;
// The callback table declares this size to the kernel side, so a change in the layout of
// nvmeAdapterInfo or in the adapter limit should stop the build here.
static_assert(kAdapterArrayLen == 5120);
constexpr std::uint32_t kAdapterSmartLen = 208;

// Both parameters are outputs: the 4-byte count, then the whole adapter array. The callback id is
// also used in the adapter table below, where it takes other parameters.
vmk_MgmtCallbackInfo globalCallbacks[] = {
    {VMK_MGMT_CALLBACK_KERNEL, 1, NVME_MGMT_CB_SMART, 2, {4, kAdapterArrayLen},
     {VMK_MGMT_PARMTYPE_OUT, VMK_MGMT_PARMTYPE_OUT}},
};
// The ioctl takes a 4-byte command and a usr_io that travels both ways, which is how the status
// returns to the caller.
vmk_MgmtCallbackInfo nvmeCallbacks[] = {
    {VMK_MGMT_CALLBACK_KERNEL, 1, NVME_MGMT_CB_SMART, 2, {4, kAdapterSmartLen},
     {VMK_MGMT_PARMTYPE_IN, VMK_MGMT_PARMTYPE_OUT}},
    {VMK_MGMT_CALLBACK_KERNEL, 1, NVME_MGMT_CB_IOCTL, 2, {4, sizeof(usr_io)},
     {VMK_MGMT_PARMTYPE_IN, VMK_MGMT_PARMTYPE_INOUT}},
};

// A signature whose name is `api` (false when it does not fit with its
// terminator).
bool make_signature(vmk_MgmtApiSignature &sig, std::string_view api, vmk_MgmtCallbackInfo *callbacks,
                    std::uint32_t count)
{
    // A name as long as the field is refused as well, since the copy below adds no terminator and
    // relies on a zero byte left by memset.
    if (api.empty() || api.size() >= sizeof sig.name)
        return false;
    std::memset(&sig, 0, sizeof sig);
    sig.version = kApiVersion;
    std::memcpy(sig.name, api.data(), api.size());
    std::memcpy(sig.vendor, kVendor, sizeof kVendor);
    sig.numCallbacks = count;
    // Keeps a pointer to the table, so the table must outlive the signature; the two used here are
    // static.
    sig.callbacks = callbacks;
    return true;
}

// The length is bounded by the array because a name that fills it has no terminator.
std::string_view field(const char (&text)[NVME_ADAPTER_NAME_LEN])
{
    return std::string_view(text, strnlen(text, sizeof text));
}

}  // namespace

namespace nvme {

// Stores the low byte first whatever the host's byte order: 0x01020304 becomes 04 03 02 01.
void put_le32(std::uint8_t *at, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        at[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

std::uint32_t le32(const std::uint8_t *at)
{
    // Each byte is widened before the shift; as a plain int, a top byte of 0x80 or more would run
    // into the sign bit.
    return static_cast<std::uint32_t>(at[0]) | (static_cast<std::uint32_t>(at[1]) << 8) |
           (static_cast<std::uint32_t>(at[2]) << 16) | (static_cast<std::uint32_t>(at[3]) << 24);
}

std::uint64_t le64(const std::uint8_t *at)
{
    return static_cast<std::uint64_t>(le32(at)) | (static_cast<std::uint64_t>(le32(at + 4)) << 32);
}

// Builds a command whose other fields are zero. The buffer is recorded by address, so it must stay
// valid until the command has run.
usr_io admin_command(std::uint8_t opcode, std::uint32_t nsid, std::uint32_t cdw10, void *buffer,
                     std::uint32_t length)
{
    usr_io uio;
    std::memset(&uio, 0, sizeof uio);
    uio.cmd[0] = opcode;
    put_le32(uio.cmd + NVME_CMD_NSID, nsid);
    put_le32(uio.cmd + NVME_CMD_CDW10, cdw10);
    uio.direction = 1;
    uio.timeoutUs = NVME_ADMIN_TIMEOUT_US;
    uio.addr = buffer != nullptr ? reinterpret_cast<std::uintptr_t>(buffer) : 0;
    // Without a buffer the length is forced to 0, so no transfer is announced for a null address.
    uio.length = buffer != nullptr ? length : 0;
    return uio;
}

}  // namespace nvme

int Nvme_GetAdapterList(nvme_adapter_list *list)
{
    if (list == nullptr)
        return VMK_MGMT_BAD_PARAM;
    vmk_MgmtApiSignature globalSignature;
    make_signature(globalSignature, kGlobalApi, globalCallbacks, 1);
    vmk_MgmtUserHandle handle = nullptr;
    int rc = vmk_MgmtUserInit(&globalSignature, 0, &handle);
    if (rc != 0)
        return rc;
    rc = vmk_MgmtUserCallbackInvokeInt(handle, 0, NVME_MGMT_CB_SMART, &list->count, &list->adapters);
    // The handle is released whether or not the call worked, and the call's own result is
    // returned.
    vmk_MgmtUserDestroy(handle);
    return rc;
}

nvme_handle *Nvme_Open(nvme_adapter_list *list, const char *name)
{
    if (list == nullptr || name == nullptr || list->count == 0)
        return nullptr;
    const std::string_view wanted(name);
    // The count was filled in by the driver, so it is capped at the array's size before it is used
    // as a loop limit.
    const std::uint32_t count = list->count < NVME_MAX_ADAPTERS ? list->count : NVME_MAX_ADAPTERS;
    const nvmeAdapterInfo *adapter = nullptr;
    for (std::uint32_t i = 0; i < count && adapter == nullptr; ++i)
        if (field(list->adapters[i].name) == wanted)
            adapter = &list->adapters[i];
    if (adapter == nullptr)
        return nullptr;
    vmk_MgmtApiSignature sig;
    if (!make_signature(sig, field(adapter->signature), nvmeCallbacks, 2))
        return nullptr;
    auto *h = static_cast<nvme_handle *>(std::calloc(1, sizeof(nvme_handle)));
    if (h == nullptr)
        return nullptr;
    // A matched name has at most NVME_ADAPTER_NAME_LEN characters, and the zeros from calloc
    // follow a shorter one.
    std::memcpy(h->name, wanted.data(), std::min<std::size_t>(wanted.size(), NVME_ADAPTER_NAME_LEN));
    if (vmk_MgmtUserInit(&sig, 0, &h->handle) != 0) {
        std::free(h);
        return nullptr;
    }
    return h;
}

// Accepts null. The management handle goes first, as it is read from the memory freed after it.
void Nvme_Close(nvme_handle *h)
{
    if (h == nullptr)
        return;
    if (h->handle != nullptr)
        vmk_MgmtUserDestroy(h->handle);
    std::free(h);
}

int Nvme_Ioctl(nvme_handle *h, int cmd, usr_io *uio)
{
    if (h == nullptr || uio == nullptr)
        return VMK_MGMT_BAD_PARAM;
    return vmk_MgmtUserCallbackInvokeInt(h->handle, 0, NVME_MGMT_CB_IOCTL, &cmd, uio);
}

int Nvme_AdminPassthru(nvme_handle *h, usr_io *uio)
{
    int rc = Nvme_Ioctl(h, NVME_IOCTL_ADMIN_CMD, uio);
    // A failed call is reported first, as the status means something only once the command has
    // run. Otherwise the command's status is the result, so 0 means that both steps worked.
    return rc != 0 ? rc : static_cast<int>(uio->status);
}

// A negative ns asks for the controller: -1 gives identifier 0 and dword 1, while 1 gives
// identifier 1 and dword 0. The buffer must hold NVME_IDENTIFY_DATA_LEN bytes.
int Nvme_Identify(nvme_handle *h, int ns, void *buffer)
{
    // Controller data: CNS 1 in command dword 10; a namespace's: CNS 0 with
    // its identifier.
    usr_io uio = nvme::admin_command(NVM_ADMIN_CMD_IDENTIFY, ns >= 0 ? static_cast<std::uint32_t>(ns) : 0,
                                     ns >= 0 ? 0 : 1, buffer, NVME_IDENTIFY_DATA_LEN);
    uio.namespace_ = 0xFF;
    return Nvme_AdminPassthru(h, &uio);
}
