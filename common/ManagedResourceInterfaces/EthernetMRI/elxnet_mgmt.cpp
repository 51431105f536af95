// The management-interface signature of a NIC driver's kernel module,
// exported for callers that talk to that driver; nothing in the library
// uses it.
#include "EthernetMRI.h"

const mgmt_callback_info_t elxnet_mgmtCallbacks[13] = {
    {1, 16, 2}, {1, 17, 2}, {1, 18, 2}, {1, 19, 2}, {1, 20, 2}, {1, 21, 2}, {1, 22, 2},
    {1, 23, 2}, {1, 24, 2}, {1, 25, 2}, {1, 26, 2}, {1, 27, 2}, {1, 28, 2},
};

const mgmt_api_signature_t mgmtSig = {
    0x01000000, "elxnetMgmtToKernel", "emulex", 13, elxnet_mgmtCallbacks,
};
