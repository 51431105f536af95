// The ESXi kernel management interface of the user world, as our code
// calls it: a user program opens a driver's management API by its
// signature, invokes the API's callbacks with pointers to its parameters,
// and destroys the handle again. Declarations of our own; the stand-in
// behind them is described in vmkmgmt_standin.h.
#pragma once

#include <cstddef>
#include <cstdint>

extern "C" {

// Results: 0 success, anything else a failure code.
enum {
    VMK_MGMT_OK = 0,
    VMK_MGMT_NOT_FOUND = 0x0BAD1001,      // no driver offers the API
    VMK_MGMT_BAD_PARAM = 0x0BAD1002,      // a malformed signature or argument
    VMK_MGMT_BAD_HANDLE = 0x0BAD1003,     // not a live handle
    VMK_MGMT_NOT_SUPPORTED = 0x0BAD1004,  // the API has no such callback
};

enum { VMK_MGMT_NAME_LEN = 32, VMK_MGMT_MAX_PARMS = 8 };

enum vmk_MgmtCallbackLocation { VMK_MGMT_CALLBACK_KERNEL = 1, VMK_MGMT_CALLBACK_USER = 2 };
enum vmk_MgmtParmType { VMK_MGMT_PARMTYPE_IN = 1, VMK_MGMT_PARMTYPE_OUT = 2, VMK_MGMT_PARMTYPE_INOUT = 3 };

// One callback of an API: where it runs, its number and its parameters
// (each passed to the invoke call as a pointer to parmSizes[i] bytes).
struct vmk_MgmtCallbackInfo {
    std::uint32_t location;     // vmk_MgmtCallbackLocation
    std::uint32_t synchronous;  // 1: the invoke returns when the callback has run
    std::uint64_t callbackId;
    std::uint32_t numParms;     // at most VMK_MGMT_MAX_PARMS
    std::uint32_t parmSizes[VMK_MGMT_MAX_PARMS];
    std::uint32_t parmTypes[VMK_MGMT_MAX_PARMS];  // vmk_MgmtParmType
};

// A management API as the driver publishes it: its name (the key both
// sides agree on), version, vendor and callbacks.
struct vmk_MgmtApiSignature {
    std::uint32_t version;
    char name[VMK_MGMT_NAME_LEN];    // zero-terminated
    char vendor[VMK_MGMT_NAME_LEN];  // zero-terminated
    std::uint32_t numCallbacks;
    vmk_MgmtCallbackInfo *callbacks;
};

struct vmk_MgmtUserHandleInstance;
typedef vmk_MgmtUserHandleInstance *vmk_MgmtUserHandle;

// Opens the API of the signature; the handle is set on success only.
int vmk_MgmtUserInit(vmk_MgmtApiSignature *signature, std::uint64_t cookie, vmk_MgmtUserHandle *handle);
// Runs callback `callbackId` of the handle's API for one instance; after
// the id comes one pointer per parameter of that callback.
int vmk_MgmtUserCallbackInvokeInt(vmk_MgmtUserHandle handle, std::uint64_t instanceId,
                                  std::uint64_t callbackId, ...);
// Releases the handle; a handle that is not live is refused (not freed).
int vmk_MgmtUserDestroy(vmk_MgmtUserHandle handle);
}
