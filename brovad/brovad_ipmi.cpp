/*
 * Reads and writes NVRAM variables by wrapping IPMI requests in channel packets and checking that
 * each reply belongs to its request. The reverse-mode functions open a device, hand it to OsSetEV
 * or OsGetEV, and close it again. Those two pass through nvram_access, which lays out the request
 * and sizes the reply, down to OsKcsExecCmd_TNIF, which numbers, sends and matches it. Success is
 * reported in layers: the return value says whether the command went through, and the processor's
 * own verdict on the variable comes back separately in the status.
 */
#include "brovad_ipmi.h"

#include "brovad_channel.h"

#include "kesta_clock.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

int msg_seqno = 0;

namespace {

constexpr int kSeqMax = 64;
constexpr char kRevModeVariable[] = "RXHVM6";
constexpr int kFlagReadAttempts = 3;
// 11 bytes: 8 of channel header, 2 of IPMI header and the completion code. A reply of exactly this
// length is valid and carries no data.
constexpr std::size_t kResponseHead = offsetof(IPMI_RESPONSE_PACKET, Data);

void put_le16(uint8_t out[2], uint16_t v)
{
    out[0] = static_cast<uint8_t>(v & 0xFF);
    out[1] = static_cast<uint8_t>(v >> 8);
}

uint16_t get_le16(const uint8_t in[2]) { return static_cast<uint16_t>(in[0] | in[1] << 8); }

int next_seqno()
{
    // Counting from the initial 0, the first request gets 1; after 64 comes 1 again, so a request
    // never carries the number 0.
    msg_seqno = msg_seqno + 1 > kSeqMax ? 1 : msg_seqno + 1;
    return msg_seqno;
}

// The request data of an NVRAM access: head, name, zero byte, value. The
// length, or 0 when it would not fit one request.
std::size_t build_nvram_request(uint8_t (&out)[IPMI_REQUEST_DATA_MAX], uint8_t subtype, const char *name,
                                uint16_t size, const uint8_t *value, uint16_t value_len)
{
    std::size_t name_len = std::strlen(name);
    // Writing one byte to "RXHVM6" takes 3 + 6 + 1 + 1 = 11 bytes; reading it takes 10, because a
    // read sends only the wanted length in usSize and no value.
    std::size_t total = sizeof(NVRAM_ACCESS_REQUEST) + name_len + 1 + value_len;
    // Checked before the first copy, since the copies below rely on the whole request fitting into
    // 502 bytes.
    if (total > sizeof out)
        return 0;
    NVRAM_ACCESS_REQUEST head{subtype, {}};
    put_le16(head.usSize, size);
    std::memcpy(out, &head, sizeof head);
    std::memcpy(out + sizeof head, name, name_len);
    out[sizeof head + name_len] = 0;
    if (value_len > 0)
        std::memcpy(out + sizeof head + name_len + 1, value, value_len);
    return total;
}

// One NVRAM access on a variable with a value of `value_len` bytes (written
// for a write, wanted for a read), its response of value_len + 5 bytes in
// `response`. false when the command did not go through.
bool nvram_access(int fd, uint8_t subtype, const char *name, const uint8_t *value, uint16_t value_len,
                  uint8_t (&response)[IPMI_RESPONSE_DATA_MAX], std::size_t &response_len)
{
    uint8_t request[IPMI_REQUEST_DATA_MAX];
    bool write = subtype == NVRAM_WRITE_VARIABLE;
    // A missing name gives length 0, the same as a request that is too long, so the one test below
    // refuses both.
    std::size_t len =
        name == nullptr ? 0 : build_nvram_request(request, subtype, name, value_len, value, write ? value_len : 0);
    // The 4-byte response head, the value and one byte more. This limits a value to 496 bytes,
    // because the reply data holds at most 501.
    response_len = static_cast<std::size_t>(value_len) + 5;
    if (len == 0 || response_len > sizeof response)
        return false;
    return OsExecuteOEMNVRAMAccessCommand(fd, request, static_cast<uint16_t>(len), response,
                                          static_cast<uint16_t>(response_len)) == 0;
}

}  // namespace

int openMP()
{
    return kesta::channel_open_first(true);
}

void closeMP(int fd)
{
    if (fd != -1)
        kesta::channel_close(fd);
}

// `resp_len` is written only on success; after -1 it keeps what the caller had in it.
int getResponse2(int fd, uint16_t cmd, void *inBuf, int inSz, void *outBuf, int outSz, int *resp_len)
{
    int n = kesta::channel_exchange(fd, cmd, inBuf, inSz, outBuf, outSz);
    if (n < 0)
        return -1;
    if (resp_len != nullptr)
        *resp_len = n;
    return 0;
}

int getResponse(int fd, uint16_t cmd, void *inBuf, int inSz, void *outBuf, int outSz)
{
    kesta::ExchangeStep failed;
    if (kesta::channel_exchange(fd, cmd, inBuf, inSz, outBuf, outSz, &failed) >= 0)
        return 0;
    if (failed == kesta::ExchangeStep::write)
        debuglog("  getResponse() WRITE TO lumo FAILED!\n");
    else if (failed == kesta::ExchangeStep::read)
        debuglog("  getResponse() READ FROM Lumo FAILED!\n");
    return -1;
}

// A reply matches when it repeats the sequence number and command and its NetFn is one above the
// request's: 0x36 is answered by 0x37, so a NetFN_LUN byte of 0xDC fits, with the LUN bits
// ignored. A reply that does not match returns 1 without another try and leaves the caller's
// outputs untouched.
int OsKcsExecCmd_TNIF(int fd, KCS_REQPKT *req)
{
    // A longer request would overrun request.Data. The refusal comes before a sequence number is
    // taken, and EINVAL tells it from a channel failure, which also returns -1.
    if (req == nullptr || req->usReqDataLen > IPMI_REQUEST_DATA_MAX ||
        (req->usReqDataLen > 0 && req->pucReqData == nullptr)) {
        errno = EINVAL;
        return -1;
    }
    int seq = next_seqno();
    IPMI_REQUEST_PACKET request{};
    // PktLen is also the number of bytes sent: 11 bytes of data make a packet of 10 + 11 = 21
    // bytes, not the full 512.
    request.TNIFHeader = {static_cast<uint16_t>(req->usReqDataLen + offsetof(IPMI_REQUEST_PACKET, Data)),
                          static_cast<uint16_t>(seq), 0, IPMI_TNIF_SERVICE};
    request.IPMIHeader = {static_cast<uint8_t>(req->ucNetFN << 2), req->ucCommand};
    if (req->usReqDataLen > 0)
        std::memcpy(request.Data, req->pucReqData, req->usReqDataLen);

    // One more try when the exchange fails: after a failed write the request
    // goes out again; after a failed read only the reply is waited for once
    // more, so that a late reply and the answer to a second copy of the
    // request cannot both end up pending.
    IPMI_RESPONSE_PACKET reply{};
    kesta::ExchangeStep failed;
    int n = kesta::channel_exchange(fd, kesta::kChannelRawCommand, &request, request.TNIFHeader.PktLen, &reply,
                                    sizeof reply, &failed);
    if (n < 0 && failed == kesta::ExchangeStep::write)
        n = kesta::channel_exchange(fd, kesta::kChannelRawCommand, &request, request.TNIFHeader.PktLen, &reply,
                                    sizeof reply, &failed);
    else if (n < 0 && failed == kesta::ExchangeStep::read)
        n = kesta::channel_read_wait(fd, &reply, sizeof reply, kesta::kChannelReplyWaitMs);
    if (n < 0)
        return -1;

    // A reply too short to hold its completion code is no reply to this.
    if (n < static_cast<int>(kResponseHead) || reply.TNIFHeader.PktSeq != seq ||
        (reply.IPMIHeader.NetFN_LUN >> 2) != ((req->ucNetFN + 1) & 0x3F) ||
        reply.IPMIHeader.Command != req->ucCommand)
        return 1;

    // The reply's data as far as the reply holds it, never more than the
    // caller's buffer.
    std::size_t held = std::min<std::size_t>(static_cast<std::size_t>(n), sizeof reply) - kResponseHead;
    if (req->pucCCode != nullptr)
        *req->pucCCode = reply.CompletionCode;
    // This is the length the reply held, even when that is more than usRespDataLen and the copy
    // below is cut short.
    if (req->pusReplyLen != nullptr)
        *req->pusReplyLen = static_cast<uint16_t>(held);
    if (held > 0 && req->pucRespData != nullptr)
        std::memcpy(req->pucRespData, reply.Data, std::min<std::size_t>(held, req->usRespDataLen));
    return 0;
}

int OsExecuteOEMNVRAMAccessCommand(int fd, const uint8_t *request, uint16_t requestLen, uint8_t *response,
                                   uint16_t responseLen)
{
    uint16_t reply_len = 0;
    // Starts as a failure code, so that only a completion code of 0 taken from a matching reply
    // counts as success.
    uint8_t ccode = 0xFF;
    KCS_REQPKT req{IPMI_NETFN_OEM_NVRAM, IPMI_CMD_NVRAM_ACCESS, request, requestLen, response, responseLen,
                   &reply_len, &ccode};
    return OsKcsExecCmd_TNIF(fd, &req) == 0 && ccode == 0 ? 0 : 1;
}

// A return of 0 does not mean that the value was stored: a refusal by the processor shows only in
// `status`. `freeSpace` is 0 unless the write succeeded and the reply had room for the field.
int OsSetEV(int fd, const char *name, const uint8_t *value, uint16_t valueLen, uint8_t *status,
            uint16_t *freeSpace)
{
    if (freeSpace != nullptr)
        *freeSpace = 0;
    uint8_t response[IPMI_RESPONSE_DATA_MAX] = {};
    std::size_t response_len = 0;
    if (!nvram_access(fd, NVRAM_WRITE_VARIABLE, name, value, valueLen, response, response_len))
        return 1;
    NVRAM_ACCESS_RESPONSE head;
    std::memcpy(&head, response, sizeof head);
    if (status != nullptr)
        *status = head.ucStatus;
    // The field ends at byte 6. A one-byte value asks for 1 + 5 = 6 bytes and gets it; an empty
    // value asks for 5 and leaves the free space at 0.
    if (head.ucStatus == 0 && freeSpace != nullptr && response_len >= sizeof head + 2)
        *freeSpace = get_le16(response + sizeof head);
    return 0;
}

int OsGetEV(int fd, const char *name, uint8_t *value, uint16_t valueLen, uint8_t *status, uint16_t *valueLenOut)
{
    if (valueLenOut != nullptr)
        *valueLenOut = 0;
    uint8_t response[IPMI_RESPONSE_DATA_MAX] = {};
    std::size_t response_len = 0;
    if (!nvram_access(fd, NVRAM_READ_VARIABLE, name, nullptr, valueLen, response, response_len))
        return 1;
    NVRAM_ACCESS_RESPONSE head;
    std::memcpy(&head, response, sizeof head);
    if (status != nullptr)
        *status = head.ucStatus;
    uint16_t size = get_le16(head.usSize);
    // The size comes from the reply and is held against the caller's buffer before the copy. A
    // larger value is not cut: the call still returns 0, with nothing copied and `valueLenOut`
    // left at 0.
    if (head.ucStatus == 0 && size <= valueLen) {
        if (size > 0 && value != nullptr)
            std::memcpy(value, response + sizeof head, size);
        if (valueLenOut != nullptr)
            *valueLenOut = size;
    }
    return 0;
}

int setRevModeConfig(int enable)
{
    int fd = openMP();
    if (fd < 0)
        return 1;
    uint8_t byte = static_cast<uint8_t>(enable);
    uint8_t status = 0;
    uint16_t free_space = 0;
    int rc = OsSetEV(fd, kRevModeVariable, &byte, 1, &status, &free_space);
    closeMP(fd);
    if (rc != 0)
        return rc;
    return status != 0 ? 1 : 0;
}

int getRevModeConfig()
{
    int fd = openMP();
    if (fd < 0)
        return 0;
    uint8_t value = 0;
    uint8_t status = 0;
    uint16_t len = 0;
    int rc = 1;
    // Only a command that did not go through is tried again, a second later. A status other than 0
    // is an answer and ends the loop.
    for (int attempt = 0; attempt < kFlagReadAttempts; ++attempt) {
        if (attempt > 0)
            kesta::clock_sleep(1);
        rc = OsGetEV(fd, kRevModeVariable, &value, 1, &status, &len);
        if (rc == 0)
            break;
    }
    // Stays 0 for a failed read, a reset status, any other non-zero status or a length other than
    // 1, so the caller cannot tell these from a stored 0.
    int flag = 0;
    if (rc == 0 && status == NVRAM_STATUS_RESET_FLAG)
        setRevModeConfig(0);  // on a device of its own, this one still held
    else if (rc == 0 && status == 0 && len == 1)
        flag = value;
    closeMP(fd);
    return flag;
}
