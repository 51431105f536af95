// Our declaration of the ESXi NIC management library's one entry point and
// the records of the three commands the agent uses. On a host the library
// answers from the NIC drivers; here the stand-in of this folder answers from
// the fixture host.
#pragma once

#include <cstddef>
#include <cstdint>

enum NicMgmtCommandCode {
    NICMGMT_GET_PROPERTIES = 1,
    NICMGMT_GET_STATS = 6,
    NICMGMT_GET_DRIVER_INFO = 10,
};

inline constexpr std::size_t NICMGMT_TEXT_LEN = 256;
inline constexpr std::size_t NICMGMT_ELEM_LEN = 64;
inline constexpr std::size_t NICMGMT_DRV_TEXT_LEN = 128;

// A caller-owned array: numFilled is the capacity on the way in and the
// number of elements the driver has on the way out. A call that finds the
// array too small fails and reports the count it needs.
struct NicMgmtPortsInfo {
    std::size_t numFilled;
    char (*ports)[NICMGMT_ELEM_LEN];
};
struct NicMgmtLinkModesInfo {
    std::size_t numFilled;
    char (*advModes)[NICMGMT_ELEM_LEN];
};
struct NicMgmtWakeOnInfo {
    std::size_t numFilled;
    char (*option)[NICMGMT_ELEM_LEN];
};

struct NicMgmtProperties {
    char linkStatus[NICMGMT_TEXT_LEN];
    char duplexSetting[NICMGMT_TEXT_LEN];
    char macAddress[NICMGMT_TEXT_LEN];
    char description[NICMGMT_TEXT_LEN];
    int64_t linkSpeed;
    NicMgmtPortsInfo supportedPortsInfo;
    NicMgmtLinkModesInfo advLinkModesInfo;
    NicMgmtWakeOnInfo wakeOnOptionsInfo;
};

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

struct NicMgmtDriverInfo {
    char driverName[NICMGMT_DRV_TEXT_LEN];
    char fwVersion[NICMGMT_DRV_TEXT_LEN];
    char version[NICMGMT_DRV_TEXT_LEN];
    char busInfo[NICMGMT_DRV_TEXT_LEN];
};

// 0 when the record is filled; any other value is the library's error code.
extern "C" int NicMgmtCall(NicMgmtCommandCode command, const char *nicName, void *record);
