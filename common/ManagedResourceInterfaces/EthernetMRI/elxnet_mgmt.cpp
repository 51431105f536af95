// The management-interface signature of a NIC driver's kernel module,
// exported for callers that talk to that driver; nothing in the library
// uses it.
#include "EthernetMRI.h"

namespace {

constexpr vmk_MgmtCallbackInfo kernel_callback(std::uint64_t id)
{
    vmk_MgmtCallbackInfo c{};
    c.location = VMK_MGMT_CALLBACK_KERNEL;
    c.synchronous = 1;
    c.callbackId = id;
    c.numParms = 2;
    return c;
}

}  // namespace

vmk_MgmtCallbackInfo elxnet_mgmtCallbacks[13] = {
    kernel_callback(16), kernel_callback(17), kernel_callback(18), kernel_callback(19), kernel_callback(20),
    kernel_callback(21), kernel_callback(22), kernel_callback(23), kernel_callback(24), kernel_callback(25),
    kernel_callback(26), kernel_callback(27), kernel_callback(28),
};

vmk_MgmtApiSignature mgmtSig = {0x01000000, "elxnetMgmtToKernel", "emulex", 13, elxnet_mgmtCallbacks};
