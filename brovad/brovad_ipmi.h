// IPMI over the channel, and the reverse-mode switch kept in the
// management processor's NVRAM as the one-byte variable "RXHVM6" (1
// enabled, 0 disabled). Used by the short -C, -D and -E commands, each on a
// channel device of its own (the lowest free one), never by the daemon.
#pragma once

#include "kesta_channel.h"

#include <cstddef>
#include <cstdint>

// The channel header under the names of the IPMI code (the layout of
// pkt_hdr).
struct TNIFHDR {
    uint16_t PktLen;
    uint16_t PktSeq;
    uint16_t PktCmd;
    uint16_t PktSrvID;
};
static_assert(sizeof(TNIFHDR) == 8 && offsetof(TNIFHDR, PktSeq) == 2 && offsetof(TNIFHDR, PktCmd) == 4 &&
              offsetof(TNIFHDR, PktSrvID) == 6);

struct IPMIHDR {
    uint8_t NetFN_LUN;  // NetFn in bits 7..2, LUN in bits 1..0
    uint8_t Command;
};
static_assert(sizeof(IPMIHDR) == 2 && offsetof(IPMIHDR, Command) == 1);

struct IPMI_REQUEST_PACKET {
    TNIFHDR TNIFHeader;
    IPMIHDR IPMIHeader;
    uint8_t Data[502];
};
static_assert(sizeof(IPMI_REQUEST_PACKET) == 512 && offsetof(IPMI_REQUEST_PACKET, IPMIHeader) == 8 &&
              offsetof(IPMI_REQUEST_PACKET, Data) == 10);

struct IPMI_RESPONSE_PACKET {
    TNIFHDR TNIFHeader;
    IPMIHDR IPMIHeader;
    uint8_t CompletionCode;
    uint8_t Data[501];
};
static_assert(sizeof(IPMI_RESPONSE_PACKET) == 512 && offsetof(IPMI_RESPONSE_PACKET, IPMIHeader) == 8 &&
              offsetof(IPMI_RESPONSE_PACKET, CompletionCode) == 10 && offsetof(IPMI_RESPONSE_PACKET, Data) == 11);

inline constexpr uint16_t IPMI_TNIF_SERVICE = 1;
inline constexpr std::size_t IPMI_REQUEST_DATA_MAX = sizeof(IPMI_REQUEST_PACKET::Data);
inline constexpr std::size_t IPMI_RESPONSE_DATA_MAX = sizeof(IPMI_RESPONSE_PACKET::Data);

// The OEM NVRAM access command and its subtypes.
inline constexpr uint8_t IPMI_NETFN_OEM_NVRAM = 0x36;
inline constexpr uint8_t IPMI_CMD_NVRAM_ACCESS = 2;
inline constexpr uint8_t NVRAM_READ_VARIABLE = 4;
inline constexpr uint8_t NVRAM_WRITE_VARIABLE = 5;
// The flag read's status that makes it clear the flag.
inline constexpr uint8_t NVRAM_STATUS_RESET_FLAG = 0x88;

// Head of the NVRAM access request data: subtype, then the value's length
// (little-endian, unaligned), then the variable's name, a zero byte and,
// for a write, the value.
struct NVRAM_ACCESS_REQUEST {
    uint8_t ucSubType;
    uint8_t usSize[2];
};
static_assert(sizeof(NVRAM_ACCESS_REQUEST) == 3 && offsetof(NVRAM_ACCESS_REQUEST, usSize) == 1);

// Head of the response data: the subtype echoed, the status, the value's
// length (read) followed by the value; for a write the free space in the
// 16-bit field at offset 4.
struct NVRAM_ACCESS_RESPONSE {
    uint8_t ucSubType;
    uint8_t ucStatus;
    uint8_t usSize[2];
};
static_assert(sizeof(NVRAM_ACCESS_RESPONSE) == 4 && offsetof(NVRAM_ACCESS_RESPONSE, ucStatus) == 1 &&
              offsetof(NVRAM_ACCESS_RESPONSE, usSize) == 2);

// One IPMI request (in memory only).
struct KCS_REQPKT {
    uint8_t ucNetFN;
    uint8_t ucCommand;
    const uint8_t *pucReqData;
    uint16_t usReqDataLen;
    uint8_t *pucRespData;   // the caller's response buffer
    uint16_t usRespDataLen; // its size
    uint16_t *pusReplyLen;  // out: the reply's data length
    uint8_t *pucCCode;      // out: the completion code
};

// The last request sequence number this process used (1 to 64).
extern int msg_seqno;

// The first channel device that opens, trying 0 up to 15; -1 when none.
int openMP();
void closeMP(int fd);

// One request/reply exchange. Unless `cmd` is 0xFF the request's header is
// filled in (size, sequence 0xDEAD, command, service 0). 0 with the reply's
// length in `resp_len` (when given), -1 when the write or the read failed.
int getResponse2(int fd, uint16_t cmd, void *inBuf, int inSz, void *outBuf, int outSz, int *resp_len);
// The same without the reply's length, with a debug line on failure.
int getResponse(int fd, uint16_t cmd, void *inBuf, int inSz, void *outBuf, int outSz);

// One IPMI exchange: 0 with the outputs filled, 1 when the reply does not
// belong to the request, -1 when the channel failed.
int OsKcsExecCmd_TNIF(int fd, KCS_REQPKT *req);
// The OEM NVRAM access command: 0 when it went through with completion code
// 0, else 1.
int OsExecuteOEMNVRAMAccessCommand(int fd, const uint8_t *request, uint16_t requestLen, uint8_t *response,
                                   uint16_t responseLen);
// Write and read an NVRAM variable: 0 when the command went through (then
// `status` holds the processor's status), 1 otherwise.
int OsSetEV(int fd, const char *name, const uint8_t *value, uint16_t valueLen, uint8_t *status,
            uint16_t *freeSpace);
int OsGetEV(int fd, const char *name, uint8_t *value, uint16_t valueLen, uint8_t *status, uint16_t *valueLenOut);

// The reverse-mode flag: 0 when the processor stored the byte, non-zero
// otherwise; the flag byte, 0 when it cannot be read.
int setRevModeConfig(int enable);
int getRevModeConfig();
