#include "scsi_info.h"

#include "kesta_fd.h"
#include "kesta_snmp.h"
#include "scsi_passthru.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>

namespace {

constexpr std::size_t kSenseLen = 32;
constexpr std::size_t kSector = 512;
constexpr std::size_t kLogSenseBuffer = 4096;
constexpr unsigned kAtaTimeoutMs = 60000;
constexpr unsigned kSmartTimeoutMs = 20000;
constexpr unsigned kScsiTimeoutMs = 60000;

// One request: command block, direction, transfer length and time-out are
// fixed together, so a request cannot be sent half described.
struct Command {
    std::array<std::uint8_t, 16> cdb;
    unsigned char cdb_len;
    int direction;
    unsigned transfer;
    unsigned timeout_ms;
};

// ATA PASS-THROUGH (16): byte 1 protocol and extend bit, byte 2 the
// check-condition, direction, byte/block and length fields, bytes 3-12
// features, count and LBA (high byte first in each pair), 13 device,
// 14 command, 15 control.
constexpr Command ata_in(std::array<std::uint8_t, 16> cdb, unsigned timeout_ms)
{
    return {cdb, 16, SG_DXFER_FROM_DEV, kSector, timeout_ms};
}

// READ LOG EXT of the device statistics log (04h), one sector of page P.
constexpr Command read_device_statistics(int page)
{
    return ata_in({0x85, 0x09, 0x0E, 0x00, 0x00, 0x00, 0x01, 0x00, 0x04, 0x00,
                   static_cast<std::uint8_t>(page & 0xFF), 0x00, 0x00, 0x00, 0x2F, 0x00},
                  kAtaTimeoutMs);
}
constexpr Command kIdentify = ata_in(
    {0x85, 0x08, 0x0E, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xEC, 0x00},
    kAtaTimeoutMs);
// No data; the reply buffer is given all the same.
constexpr Command kSmartReturnStatus = {
    {0x85, 0x06, 0x2C, 0x00, 0xDA, 0x00, 0x00, 0x00, 0x00, 0x00, 0x4F, 0x00, 0xC2, 0x00, 0xB0, 0x00},
    16, SG_DXFER_NONE, 4096, kSmartTimeoutMs};
constexpr Command kSctCommand = {
    {0x85, 0x0A, 0x06, 0x00, 0xD6, 0x00, 0x01, 0x00, 0xE0, 0x00, 0x4F, 0x00, 0xC2, 0x00, 0xB0, 0x00},
    16, SG_DXFER_TO_DEV, kSector, kSmartTimeoutMs};
constexpr Command kSctDataTransfer = ata_in(
    {0x85, 0x08, 0x0E, 0x00, 0xD5, 0x00, 0x01, 0x00, 0xE1, 0x00, 0x4F, 0x00, 0xC2, 0x00, 0xB0, 0x00},
    kSmartTimeoutMs);
constexpr Command kSctStatus = ata_in(
    {0x85, 0x08, 0x0E, 0x00, 0xD5, 0x00, 0x01, 0x00, 0xE0, 0x00, 0x4F, 0x00, 0xC2, 0x00, 0xB0, 0x00},
    kSmartTimeoutMs);

// INQUIRY of vital product data page 80h, allocation length 252.
constexpr std::size_t kInquiryLen = 252;
constexpr Command kInquirySerial = {{0x12, 0x01, 0x80, 0x00, 0xFC, 0x00}, 6, SG_DXFER_FROM_DEV,
                                    kInquiryLen, kScsiTimeoutMs};

// LOG SENSE of cumulative values (PC 01b) of one page.
constexpr Command log_sense(std::uint8_t page_control_code, std::uint8_t allocation)
{
    return {{0x4D, 0x00, page_control_code, 0x00, 0x00, 0x00, 0x00, 0x00, allocation, 0x00},
            10, SG_DXFER_FROM_DEV, allocation, kScsiTimeoutMs};
}
constexpr Command kInfoExceptions = log_sense(0x6F, 0x62);
constexpr Command kTemperature = log_sense(0x4D, 0x10);
constexpr Command kSolidStateMedia = log_sense(0x51, 0x10);
constexpr Command kBackgroundScan = log_sense(0x55, 0x20);

static_assert(kInquirySerial.cdb[4] == kInquiryLen);
static_assert(kInfoExceptions.transfer == 98 && kTemperature.transfer == 16 &&
              kBackgroundScan.transfer == 32);

// What came back from one request.
struct Outcome {
    std::size_t received = 0;  // data bytes the device reported
    std::array<std::uint8_t, kSenseLen> sense{};
    // Low 4 bits of sense byte 2.
    int sense_key() const { return sense[2] & 0x0F; }
};

// Sends `c` with `buf` (at least `c.transfer` bytes; for data in, zeroed by
// the caller). True when the device control succeeded. Afterwards every
// byte of `buf` beyond what the device reported, and of the sense data
// beyond what it wrote, is zero, so decoders at fixed positions read no
// stale or unreported byte.
bool run(int fd, const Command &c, std::uint8_t *buf, std::size_t buf_size, Outcome &o)
{
    std::array<std::uint8_t, 16> cdb = c.cdb;
    sg_io_hdr_t h;
    std::memset(&h, 0, sizeof h);
    h.interface_id = 'S';
    h.cmd_len = c.cdb_len;
    h.cmdp = cdb.data();
    h.mx_sb_len = kSenseLen;
    h.sbp = o.sense.data();
    h.dxfer_direction = c.direction;
    h.dxfer_len = std::min<std::size_t>(c.transfer, buf_size);
    h.dxferp = buf;
    h.timeout = c.timeout_ms;
    if (scsi_passthru().sg_io(fd, &h) != 0)
        return false;
    if (c.direction == SG_DXFER_FROM_DEV) {
        // Between the transfer asked for and the residue the device claims,
        // the smaller count of data wins.
        std::size_t resid = h.resid < 0 ? 0 : static_cast<std::size_t>(h.resid);
        o.received = h.dxfer_len - std::min<std::size_t>(resid, h.dxfer_len);
        std::memset(buf + o.received, 0, buf_size - o.received);
    }
    std::size_t sense = std::min<std::size_t>(h.sb_len_wr, kSenseLen);
    std::fill(o.sense.begin() + static_cast<std::ptrdiff_t>(sense), o.sense.end(), 0);
    DEBUGMSGTL(("scsi_info", "command %02x (%u bytes): %zu bytes back, sense %zu\n", cdb[0],
                c.cdb_len, o.received, sense));
    DEBUGIF("scsi_info")
    {
        DEBUGMSGHEX(("scsi_info", buf, o.received));
        DEBUGMSG(("scsi_info", "\n"));
    }
    return true;
}

unsigned char *copy_of(const std::uint8_t *p, std::size_t n)
{
    auto *c = static_cast<unsigned char *>(std::malloc(n));
    if (c != nullptr)
        std::memcpy(c, p, n);
    return c;
}

std::uint32_t le32(const std::uint8_t *p)
{
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

std::uint32_t be32(const std::uint8_t *p)
{
    return static_cast<std::uint32_t>(p[0]) << 24 | static_cast<std::uint32_t>(p[1]) << 16 |
           static_cast<std::uint32_t>(p[2]) << 8 | static_cast<std::uint32_t>(p[3]);
}

int temperature_byte(std::uint8_t v)
{
    return v == 0x80 ? 0 : v;
}

// One sector in; NULL unless the call succeeded (and, with `sense_checked`,
// the sense key is at most 1).
unsigned char *read_sector(int fd, const Command &c, bool sense_checked)
{
    std::array<std::uint8_t, kSector> buf{};
    Outcome o;
    if (!run(fd, c, buf.data(), buf.size(), o) || (sense_checked && o.sense_key() > 1))
        return nullptr;
    return copy_of(buf.data(), buf.size());
}

// A LOG SENSE page into the zeroed 4096-byte reply buffer.
bool read_log_page(int fd, const Command &c, std::array<std::uint8_t, kLogSenseBuffer> &buf,
                   Outcome &o)
{
    return run(fd, c, buf.data(), buf.size(), o);
}

}  // namespace

unsigned char *get_sata_log(int fd, int log)
{
    return read_sector(fd, read_device_statistics(log), false);
}

unsigned char *get_sata_temp(int fd) { return get_sata_log(fd, 5); }
unsigned char *get_sata_statlog(int fd) { return get_sata_log(fd, 1); }
unsigned char *get_sata_ssdlog(int fd) { return get_sata_log(fd, 7); }

int sata_parse_current(unsigned char *Temperature)
{
    return Temperature != nullptr ? temperature_byte(Temperature[8]) : 0;
}

int sata_parse_mcot(unsigned char *Temperature)
{
    return Temperature != nullptr ? temperature_byte(Temperature[88]) : 0;
}

int get_sata_pwron(int fd)
{
    unsigned char *page = get_sata_statlog(fd);
    if (page == nullptr)
        return -1;
    int hours = static_cast<std::int32_t>(le32(page + 16));
    std::free(page);
    return hours;
}

int get_sata_ssd_wear(int fd)
{
    unsigned char *page = get_sata_ssdlog(fd);
    if (page == nullptr)
        return 255;
    int used = page[8];
    std::free(page);
    return used;
}

int get_sata_health(int fd)
{
    std::array<std::uint8_t, 4096> buf{};
    Outcome o;
    if (!run(fd, kSmartReturnStatus, buf.data(), buf.size(), o) || o.sense_key() > 1)
        return -1;
    return o.sense[27] == 0x4F && o.sense[29] == 0xC2 ? 1 : 0;
}

unsigned char *get_sata_DiskRev(int fd)
{
    std::array<std::uint8_t, kSector> buf{};
    Outcome o;
    if (!run(fd, kIdentify, buf.data(), buf.size(), o))
        return nullptr;
    auto *rev = static_cast<unsigned char *>(std::malloc(9));
    if (rev == nullptr)
        return nullptr;
    // Words 23-26, each word's two bytes swapped.
    for (std::size_t i = 0; i < 8; ++i)
        rev[i] = buf[46 + (i ^ 1)];
    rev[8] = '\0';
    return rev;
}

void setup_sata_sct_data(int fd)
{
    // Action 5 (data table), function 1 (read table), table 2 (temperature
    // history), little-endian words.
    std::array<std::uint8_t, kSector> cmd{};
    cmd[0] = 5;
    cmd[2] = 1;
    cmd[4] = 2;
    Outcome o;
    run(fd, kSctCommand, cmd.data(), cmd.size(), o);
}

char *get_sata_sct_data(int fd)
{
    return reinterpret_cast<char *>(read_sector(fd, kSctDataTransfer, true));
}

char *get_sata_sct_stat(int fd)
{
    return reinterpret_cast<char *>(read_sector(fd, kSctStatus, false));
}

int get_unit_sn(const char *pOsName, char *pSerial, std::size_t serial_size)
{
    if (pOsName == nullptr || pSerial == nullptr || serial_size == 0)
        return 1;
    kesta::UniqueFd fd(scsi_passthru().open_node(pOsName, O_RDWR | O_NONBLOCK));
    if (!fd.valid())
        return 1;
    std::array<std::uint8_t, 256> buf{};
    Outcome o;
    if (!run(fd.get(), kInquirySerial, buf.data(), buf.size(), o) || o.received < 4 || buf[1] != 0x80)
        return 1;
    // The page's own length, but never past what the device sent.
    std::size_t len = static_cast<std::size_t>(buf[2]) << 8 | buf[3];
    len = std::min(len, o.received - 4);
    std::size_t start = 4;
    while (len > 0 && buf[start] == ' ') {
        ++start;
        --len;
    }
    if (len == 0)
        return 1;
    std::size_t n = std::min(len, serial_size - 1);
    std::memcpy(pSerial, buf.data() + start, n);
    pSerial[n] = '\0';
    return 0;
}

int get_unit_temp(int fd)
{
    std::array<std::uint8_t, kLogSenseBuffer> buf{};
    Outcome o;
    if (!read_log_page(fd, kInfoExceptions, buf, o) || o.received < 11 || buf[0] != 0x2F ||
        buf[6] == 0xFF)
        return -1;
    return buf[10];
}

unsigned char *get_sas_temp(int fd)
{
    std::array<std::uint8_t, kLogSenseBuffer> buf{};
    Outcome o;
    if (!read_log_page(fd, kTemperature, buf, o) || o.received < 4)
        return nullptr;
    // Only the low byte of the page length counts. The bytes beyond what
    // the device sent are zero in the reply buffer.
    return copy_of(buf.data(), static_cast<std::size_t>(buf[3]) + 4);
}

int sas_parse_current(unsigned char *Temperature)
{
    if (Temperature == nullptr || static_cast<std::size_t>(Temperature[3]) + 4 <= 9)
        return 0;
    return Temperature[4] == 0 && Temperature[5] == 0 ? Temperature[9] : 0;
}

int sas_parse_mcot(unsigned char *Temperature)
{
    if (Temperature == nullptr || static_cast<std::size_t>(Temperature[3]) + 4 <= 15)
        return 0;
    return Temperature[10] == 0 && Temperature[11] == 1 ? Temperature[15] : 0;
}

int get_sas_ssd_wear(int fd)
{
    std::array<std::uint8_t, kLogSenseBuffer> buf{};
    Outcome o;
    if (!read_log_page(fd, kSolidStateMedia, buf, o))
        return -1;
    return o.received >= 12 && buf[0] == 0x11 && buf[3] == 8 ? buf[11] : 255;
}

int get_sas_pwron(int fd)
{
    std::array<std::uint8_t, kLogSenseBuffer> buf{};
    Outcome o;
    if (!read_log_page(fd, kBackgroundScan, buf, o) || o.received < 12 || buf[0] != 0x15)
        return -1;
    return static_cast<std::int32_t>(be32(buf.data() + 8)) / 60;
}

int disk_wear_status(unsigned percent_used)
{
    if (percent_used < 95)
        return 2;
    if (percent_used <= 97)
        return 4;
    if (percent_used <= 99)
        return 5;
    return 6;
}
