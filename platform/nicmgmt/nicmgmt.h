// Our declaration of the ESXi NIC management library's one entry point and
// the records of the operations the agent and the NIC inventory library
// use. On a host the library answers from the NIC drivers; here the
// stand-in of this folder answers from the fixture host.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

enum NicMgmtCommandCode {
    NICMGMT_GET_NIC_LIST = 0,
    NICMGMT_GET_PROPERTIES = 1,
    NICMGMT_GET_NORMAL_COALESCE_PARAMS = 2,
    NICMGMT_GET_STATS = 6,
    NICMGMT_GET_DRIVER_INFO = 10,
};

inline constexpr std::size_t NICMGMT_NAME_LEN = 16;
inline constexpr std::size_t NICMGMT_TEXT_LEN = 256;
inline constexpr std::size_t NICMGMT_ELEM_LEN = 64;
inline constexpr std::size_t NICMGMT_DRV_TEXT_LEN = 128;

// One NIC name: the argument of every per-NIC operation (NUL-terminated) and
// one entry of the NIC list (a 16-character name fills it, with no NUL).
struct NicMgmtNicName {
    char name[NICMGMT_NAME_LEN];
};
static_assert(sizeof(NicMgmtNicName) == 16);

// A caller-owned array: numFilled is the capacity on the way in and the
// number of elements the driver has on the way out. A call that finds the
// array too small fails and reports the count it needs.
struct NicMgmtPortsInfo {
    uint32_t numFilled;
    char (*ports)[NICMGMT_ELEM_LEN];
};
struct NicMgmtLinkModesInfo {
    uint32_t numFilled;
    char (*advModes)[NICMGMT_ELEM_LEN];
};
struct NicMgmtWakeOnInfo {
    uint32_t numFilled;
    char (*option)[NICMGMT_ELEM_LEN];
};

// Texts are NUL-terminated within their fields. The three arrays are the
// only members a caller sets before the call.
struct NicMgmtProperties {
    char description[NICMGMT_TEXT_LEN];
    char mediaType[NICMGMT_TEXT_LEN];
    char linkStatus[NICMGMT_TEXT_LEN];
    char duplexSetting[NICMGMT_TEXT_LEN];
    char macAddress[NICMGMT_TEXT_LEN];
    char reserved1[1032];
    int64_t linkSpeed;  // Mb/s
    uint32_t mtu;
    uint8_t reserved2[5];
    uint8_t autoNegotiation;  // non-zero: on
    uint8_t wakeOnLan;        // non-zero: supported
    uint8_t reserved3[9];
    NicMgmtPortsInfo supportedPortsInfo;
    NicMgmtLinkModesInfo advLinkModesInfo;
    NicMgmtWakeOnInfo wakeOnOptionsInfo;
};
static_assert(offsetof(NicMgmtProperties, mediaType) == 256);
static_assert(offsetof(NicMgmtProperties, linkStatus) == 512);
static_assert(offsetof(NicMgmtProperties, duplexSetting) == 768);
static_assert(offsetof(NicMgmtProperties, macAddress) == 1024);
static_assert(offsetof(NicMgmtProperties, linkSpeed) == 2312);
static_assert(offsetof(NicMgmtProperties, mtu) == 2320);
static_assert(offsetof(NicMgmtProperties, autoNegotiation) == 2329);
static_assert(offsetof(NicMgmtProperties, wakeOnLan) == 2330);
// The three count/address pairs follow at byte 2340 where pointers are 4
// bytes; with 8-byte pointers they align to 2344.
static_assert(offsetof(NicMgmtProperties, supportedPortsInfo) == (sizeof(void *) == 4 ? 2340 : 2344));
static_assert(sizeof(void *) != 4 || sizeof(NicMgmtProperties) == 2364);

// 23 counters, in this order.
struct NicMgmtStats {
    uint64_t packetsRx;
    uint64_t packetsTx;
    uint64_t bytesRx;
    uint64_t bytesTx;
    uint64_t droppedRx;
    uint64_t droppedTx;
    uint64_t multicastPktsRx;
    uint64_t broadcastPktsRx;
    uint64_t multicastPktsTx;
    uint64_t broadcastPktsTx;
    uint64_t errorsRx;
    uint64_t rxLengthErrors;
    uint64_t rxOverErrors;
    uint64_t rxCrcErrors;
    uint64_t rxFrameErrors;
    uint64_t rxFifoErrors;
    uint64_t rxMissedErrors;
    uint64_t errorsTx;
    uint64_t txAbortedErrors;
    uint64_t txCarrierErrors;
    uint64_t txFifoErrors;
    uint64_t txHeartbeatErrors;
    uint64_t txWindowErrors;
};
static_assert(sizeof(NicMgmtStats) == 184);
static_assert(offsetof(NicMgmtStats, errorsRx) == 10 * 8);
static_assert(offsetof(NicMgmtStats, rxCrcErrors) == 13 * 8);
static_assert(offsetof(NicMgmtStats, rxFrameErrors) == 14 * 8);
static_assert(offsetof(NicMgmtStats, errorsTx) == 17 * 8);

struct NicMgmtDriverInfo {
    char driverName[NICMGMT_DRV_TEXT_LEN];
    char fwVersion[NICMGMT_DRV_TEXT_LEN];
    char version[NICMGMT_DRV_TEXT_LEN];
    char busInfo[NICMGMT_DRV_TEXT_LEN];
};
static_assert(sizeof(NicMgmtDriverInfo) == 512);
static_assert(offsetof(NicMgmtDriverInfo, fwVersion) == 128);
static_assert(offsetof(NicMgmtDriverInfo, version) == 256);
static_assert(offsetof(NicMgmtDriverInfo, busInfo) == 384);

// Interrupt coalescing of normal (non-adaptive) operation.
struct NicMgmtCoalesceParams {
    uint32_t rxUsecs;
    uint32_t rxMaxFrames;
    uint32_t txUsecs;
    uint32_t txMaxFrames;
    uint32_t adaptiveRx;
    uint32_t rateSampleInterval;
};
static_assert(sizeof(NicMgmtCoalesceParams) == 24);
static_assert(offsetof(NicMgmtCoalesceParams, rateSampleInterval) == 20);

// 0 when the result is filled; any other value is the library's error code.
//   NICMGMT_GET_NIC_LIST: argument is an int32_t count (in: the entries the
//     result array of NicMgmtNicName holds; out: the number of NICs, which
//     may exceed the capacity; only that many entries are written).
//   the others: argument is a NicMgmtNicName; result is the operation's record.
extern "C" int NicMgmtCall(NicMgmtCommandCode command, void *argument, void *result);

// The per-NIC operations for a caller holding the name as a C string: a
// name that does not fit the 16-byte argument is refused with this code
// instead of being cut to another NIC's name.
inline constexpr int NICMGMT_NAME_TOO_LONG = 0x0BAD0004;
inline int NicMgmtCall(NicMgmtCommandCode command, const char *nicName, void *result)
{
    NicMgmtNicName arg{};
    if (nicName == nullptr || std::strlen(nicName) >= sizeof arg.name)
        return NICMGMT_NAME_TOO_LONG;
    std::memcpy(arg.name, nicName, std::strlen(nicName));
    return NicMgmtCall(command, static_cast<void *>(&arg), result);
}
