// The disk log-page reads over scripted replies: a fixture disk node is a
// folder holding one reply file per command block, answered by the same
// pass-through layer the agent uses on a fixture host.
#include "scsi_info.h"

#include "fixture_host.h"
#include "scsi_passthru.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using kesta::testing::FixtureHost;

// On the fixture host this path is a folder, and the file names in it are the command blocks it
// answers.
constexpr char kDisk[] = "/vmfs/devices/disks/t10.ATA_____TESTDISK";

// Command blocks as the table of requests gives them.
constexpr char kPage1[] = "85 09 0E 00 00 00 01 00 04 00 01 00 00 00 2F 00";
// Byte 10 of the block is the statistics page; the requests for pages 1, 5 and 7 are otherwise the
// same.
constexpr char kPage5[] = "85 09 0E 00 00 00 01 00 04 00 05 00 00 00 2F 00";
constexpr char kPage7[] = "85 09 0E 00 00 00 01 00 04 00 07 00 00 00 2F 00";
constexpr char kIdentify[] = "85 08 0E 00 00 00 01 00 00 00 00 00 00 00 EC 00";
// Bit 0x20 in byte 2 asks the device to return its registers in the sense data. That is where the
// SMART verdict comes from, as this command transfers no data.
constexpr char kSmartStatus[] = "85 06 2C 00 DA 00 00 00 00 00 4F 00 C2 00 B0 00";
// The three SCT requests differ in bytes 4 and 8: D6 writes a log and D5 reads one, E0 is the
// command and status log, E1 the data log.
constexpr char kSctCommand[] = "85 0A 06 00 D6 00 01 00 E0 00 4F 00 C2 00 B0 00";
constexpr char kSctData[] = "85 08 0E 00 D5 00 01 00 E1 00 4F 00 C2 00 B0 00";
constexpr char kSctStatus[] = "85 08 0E 00 D5 00 01 00 E0 00 4F 00 C2 00 B0 00";
// Bytes 3 and 4 are the allocation length, 0x00FC, so a full reply is 252 bytes.
constexpr char kInquiry80[] = "12 01 80 00 FC 00";
// In the log requests the low six bits of byte 2 are the page and the 0x40 above them asks for
// current values: 6F is page 2F, 4D is page 0D. The length is in bytes 7 and 8, here 0x62 or 98.
constexpr char kLog2F[] = "4D 00 6F 00 00 00 00 00 62 00";
constexpr char kLog0D[] = "4D 00 4D 00 00 00 00 00 10 00";
constexpr char kLog11[] = "4D 00 51 00 00 00 00 00 10 00";
constexpr char kLog15[] = "4D 00 55 00 00 00 00 00 20 00";

// Drops the blanks and lowers the case to get the reply's file name: "12 01 80 00 FC 00" becomes
// 12018000fc00. The cast to unsigned char is there because tolower is undefined for negative
// values.
std::string file_name(const char *cdb)
{
    std::string n;
    for (const char *p = cdb; *p; ++p)
        if (*p != ' ')
            n += static_cast<char>(std::tolower(static_cast<unsigned char>(*p)));
    return n;
}

struct IntCase {
    const char *what;
    const char *cdb;
    const char *reply;
    int (*op)(int fd);
    int want;
};

// One descriptor serves a whole test while the reply files change under it. Tests write a reply
// before the first open_disk, because the disk's folder comes into being with its first reply.
struct Disk : ::testing::Test {
    FixtureHost host{""};
    int fd = -1;

    // Replaces an earlier reply to the same command; replies to other commands stay in place for
    // the rest of the test.
    void reply(const char *cdb, const std::string &text)
    {
        host.write(std::string(kDisk) + "/" + file_name(cdb), text);
    }
    int open_disk()
    {
        if (fd < 0)
            fd = scsi_passthru().open_node(kDisk, O_RDWR | O_NONBLOCK);
        return fd;
    }
    template <std::size_t N>
    void run(const IntCase (&cases)[N])
    {
        // The reply has to be written before the operation runs, since it is looked up when the
        // command is sent.
        for (const IntCase &c : cases) {
            SCOPED_TRACE(c.what);
            reply(c.cdb, c.reply);
            EXPECT_EQ(c.op(open_disk()), c.want);
        }
    }
    void TearDown() override
    {
        if (fd >= 0)
            ::close(fd);
    }
};

using Owned = std::unique_ptr<unsigned char, decltype(&std::free)>;
// The operations return buffers to be released with free, or null on failure; a null owner calls
// no deleter.
Owned own(void *p) { return Owned(static_cast<unsigned char *>(p), &std::free); }

// The temporary owner lives until the end of the full expression, so the buffer is still there
// while it is parsed. A failed read passes null, which the parser turns into 0.
int current_of_page5(int fd) { return sata_parse_current(own(get_sata_temp(fd)).get()); }
int mcot_of_page5(int fd) { return sata_parse_mcot(own(get_sata_temp(fd)).get()); }
int current_of_page0d(int fd) { return sas_parse_current(own(get_sas_temp(fd)).get()); }
int reference_of_page0d(int fd) { return sas_parse_mcot(own(get_sas_temp(fd)).get()); }
// -99 stands for a failed read, as a byte of the reply can only be 0 to 255.
int sct_temperature(int fd)
{
    Owned s = own(get_sata_sct_stat(fd));
    return s ? s.get()[200] : -99;
}
int sct_data_read(int fd) { return own(get_sata_sct_data(fd)) ? 1 : 0; }

TEST_F(Disk, ValuesDecodedFromReplies)
{
    // In a reply, "at" places bytes at an offset, "data" fills from the start and "sense" sets the
    // sense bytes. The hours bytes 10 27 00 00 are 0x2710, or 10000. The minutes 1c 1f are 7199,
    // and the division by 60 drops the rest to give 119. SMART looks at sense bytes 27 and 29: 4f
    // and c2 are healthy, f4 and 2c exceeded. Sense key 5 rejects SCT data but not the SCT status.
    const IntCase cases[] = {
        {"SATA current temperature 0x80", kPage5, "at 8 80", current_of_page5, 0},
        {"SATA current temperature 45", kPage5, "at 8 2d", current_of_page5, 45},
        {"SATA maximum temperature 0x80", kPage5, "at 88 80", mcot_of_page5, 0},
        {"SATA maximum temperature 45", kPage5, "at 88 2d", mcot_of_page5, 45},
        {"SATA power-on hours, 32-bit little-endian", kPage1, "at 16 10 27 00 00", get_sata_pwron, 10000},
        {"SATA power-on hours, signed", kPage1, "at 16 ff ff ff ff", get_sata_pwron, -1},
        {"SATA percentage used", kPage7, "at 8 60", get_sata_ssd_wear, 96},
        {"SCT status byte 200", kSctStatus, "at 200 23\nsense 70 00 05", sct_temperature, 35},
        {"SCT data with sense key 1", kSctData, "sense 70 00 01", sct_data_read, 1},
        {"SCT data with sense key 5", kSctData, "sense 70 00 05", sct_data_read, 0},
        {"SMART healthy", kSmartStatus, "sense 72 01 00 1d 00 00 00 0e 09 0c 00 00 00 00 00 00 00 00 00 00 "
                                        "00 00 00 00 00 00 00 4f 00 c2",
         get_sata_health, 1},
        {"SMART threshold exceeded", kSmartStatus, "sense 72 01 00 1d 00 00 00 0e 09 0c 00 00 00 00 00 00 00 00 "
                                                   "00 00 00 00 00 00 00 00 00 f4 00 2c",
         get_sata_health, 0},
        {"SMART sense key 5", kSmartStatus, "sense 70 00 05 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 "
                                            "00 00 00 00 00 00 00 4f 00 c2",
         get_sata_health, -1},
        {"page 2Fh temperature", kLog2F, "data 2f 00 00 08 00 00 00 00 00 00 26", get_unit_temp, 38},
        {"page 2Fh with the subpage bit", kLog2F, "data 6f 00 00 08 00 00 00 00 00 00 26", get_unit_temp, -1},
        {"page 2Fh with byte 6 0xFF", kLog2F, "data 2f 00 00 08 00 00 ff 00 00 00 26", get_unit_temp, -1},
        {"page 0Dh current", kLog0D, "data 0d 00 00 0c 00 00 03 02 00 24 00 01 03 02 00 41",
         current_of_page0d, 36},
        {"page 0Dh reference", kLog0D, "data 0d 00 00 0c 00 00 03 02 00 24 00 01 03 02 00 41",
         reference_of_page0d, 65},
        {"page 0Dh first parameter 0001h", kLog0D, "data 0d 00 00 0c 00 01 03 02 00 24 00 01 03 02 00 41",
         current_of_page0d, 0},
        {"page 0Dh second parameter not 0001h", kLog0D,
         "data 0d 00 00 0c 00 00 03 02 00 24 00 02 03 02 00 41", reference_of_page0d, 0},
        {"page 0Dh shorter than its second parameter", kLog0D, "data 0d 00 00 08 00 00 03 02 00 24 00 01",
         reference_of_page0d, 0},
        {"page 11h percentage used", kLog11, "data 11 00 00 08 00 01 03 04 00 00 00 07", get_sas_ssd_wear, 7},
        {"page 11h with page length 12", kLog11, "data 11 00 00 0c 00 01 03 04 00 00 00 07",
         get_sas_ssd_wear, 255},
        {"page 11h of another page", kLog11, "data 12 00 00 08 00 01 03 04 00 00 00 07", get_sas_ssd_wear, 255},
        {"page 15h 7199 minutes", kLog15, "data 15 00 00 0c 00 00 03 08 00 00 1c 1f", get_sas_pwron, 119},
        {"page 15h of another page", kLog15, "data 16 00 00 0c 00 00 03 08 00 00 1c 1f", get_sas_pwron, -1},
    };
    run(cases);
}

// The device writes more than it reports: only dxfer_len - resid bytes count.
TEST_F(Disk, ShortTransfersAreNeverReadPast)
{
    // The residue is taken from the requested length. 512 - 504 leaves 8 bytes, so the temperature
    // at offset 8 is missing and reads as 0, while 503 leaves 9 and it counts. With 17 bytes of
    // page 01h just the lowest byte of the hours arrives, and 0x10 is the result with the others
    // as zero.
    const IntCase cases[] = {
        {"page 05h of 8 bytes", kPage5, "at 8 2d\nresid 504", current_of_page5, 0},
        {"page 05h of 9 bytes", kPage5, "at 8 2d\nresid 503", current_of_page5, 45},
        {"page 01h of 17 bytes", kPage1, "at 16 10 27 00 00\nresid 495", get_sata_pwron, 0x10},
        {"page 2Fh of 10 bytes", kLog2F, "data 2f 00 00 08 00 00 00 00 00 00 26\nresid 88", get_unit_temp, -1},
        {"page 0Dh of 9 bytes", kLog0D, "data 0d 00 00 0c 00 00 03 02 00 24\nresid 7", current_of_page0d, 0},
        {"page 0Dh of 3 bytes", kLog0D, "data 0d 00 00 0c 00 00 03 02 00 24\nresid 13", current_of_page0d, 0},
        {"page 11h of 11 bytes", kLog11, "data 11 00 00 08 00 01 03 04 00 00 00 07\nresid 5", get_sas_ssd_wear, 255},
        {"page 15h of 11 bytes", kLog15, "data 15 00 00 0c 00 00 03 08 00 00 1c 1f\nresid 21", get_sas_pwron, -1},
        {"a negative residue counts as nothing missing", kPage5, "at 8 2d\nresid -1", current_of_page5, 45},
    };
    run(cases);
}

TEST_F(Disk, FailedCallsGiveEachOperationsInvalidValue)
{
    // The failure value depends on the operation: SATA wear gives 255 but SAS wear gives -1. For
    // SAS wear, 255 instead means that a page came and did not fit, as in the decoding cases.
    const IntCase cases[] = {
        {"page 01h", kPage1, "fail EIO", get_sata_pwron, -1},
        {"page 07h", kPage7, "fail EIO", get_sata_ssd_wear, 255},
        {"SMART", kSmartStatus, "fail ENOTTY", get_sata_health, -1},
        {"page 2Fh", kLog2F, "fail EIO", get_unit_temp, -1},
        {"page 11h", kLog11, "fail EIO", get_sas_ssd_wear, -1},
        {"page 15h", kLog15, "fail EIO", get_sas_pwron, -1},
    };
    run(cases);
    // No reply for a command block at all is a failed call too.
    int fd = open_disk();
    // The cases above wrote no file for these commands, so the lookup itself fails.
    EXPECT_EQ(get_sata_temp(fd), nullptr);
    EXPECT_EQ(get_sata_DiskRev(fd), nullptr);
    EXPECT_EQ(get_sata_sct_stat(fd), nullptr);
    EXPECT_EQ(get_sata_sct_data(fd), nullptr);
    EXPECT_EQ(get_sas_temp(fd), nullptr);
    EXPECT_EQ(sata_parse_current(nullptr), 0);
    EXPECT_EQ(sas_parse_mcot(nullptr), 0);
}

TEST_F(Disk, FirmwareRevisionSwapsTheBytesOfEachWord)
{
    // The revision is the eight bytes from offset 46, sent with each pair swapped: BA becomes AB.
    // The text at 54 belongs to the next field and must not show up, so the result has to end
    // after eight characters.
    reply(kIdentify, "text 46 \"BADCFEHG\"\ntext 54 \"XY\"");
    Owned rev = own(get_sata_DiskRev(open_disk()));
    ASSERT_TRUE(rev);
    EXPECT_STREQ(reinterpret_cast<const char *>(rev.get()), "ABCDEFGH");
}

TEST_F(Disk, SerialNumberCases)
{
    // want is 0 for a serial and 1 for none. Where the page claims 0xf0 bytes, 252 - 245 leaves 7;
    // less the 4 of the header, that is "ABC". A buffer of 4 also gives "ABC", as the last place
    // is for the terminator. A residue of 249 leaves 3 bytes, less than a header.
    struct Case {
        const char *what;
        const char *reply;
        std::size_t buffer;
        int want;
        const char *serial;
    } cases[] = {
        {"three blanks, then ABCDE", "data 00 80 00 08\ntext 4 \"   ABCDE\"", 64, 0, "ABCDE"},
        {"trailing blanks kept", "data 00 80 00 08\ntext 4 \"AB  \"", 64, 0, "AB  "},
        {"eight blanks", "data 00 80 00 08\ntext 4 \"        \"", 64, 1, ""},
        {"empty page", "data 00 80 00 00\ntext 4 \"ABCD\"", 64, 1, ""},
        {"page 83h", "data 00 83 00 08\ntext 4 \"ABCDEFGH\"", 64, 1, ""},
        {"cut to the caller's buffer", "data 00 80 00 08\ntext 4 \"ABCDEFGH\"", 4, 0, "ABC"},
        {"the page claims more than came", "data 00 80 00 f0\ntext 4 \"ABCDEFGH\"\nresid 245", 64, 0, "ABC"},
        {"a header cut short", "data 00 80 00 08\nresid 249", 64, 1, ""},
        {"the call fails", "fail EIO", 64, 1, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        reply(kInquiry80, c.reply);
        // Sized exactly to the case so that a write past the end leaves the allocation, and zeroed
        // so that a failed call compares equal to an empty serial.
        std::vector<char> buf(c.buffer, '\0');
        EXPECT_EQ(get_unit_sn(kDisk, buf.data(), buf.size()), c.want);
        EXPECT_STREQ(buf.data(), c.serial);
    }
    char buf[64] = {};
    EXPECT_EQ(get_unit_sn("/vmfs/devices/disks/none", buf, sizeof buf), 1);
    EXPECT_EQ(get_unit_sn(kDisk, nullptr, 64), 1);
}

// What goes to the device: command block, direction, transfer length, sense
// buffer and time-out of every operation.
class Recorder final : public ScsiPassThru {
public:
    // Holds copies, because the request header and its data belong to the operation and may be
    // gone once it returns.
    struct Seen {
        std::string cdb;
        int direction;
        unsigned len;
        unsigned timeout;
        unsigned sense_len;
        int interface_id;
        std::vector<unsigned char> out;
    };
    std::vector<Seen> seen;
    int open_node(const char *, int) override { return ::open("/dev/null", O_RDONLY | O_CLOEXEC); }
    int sg_io(int, sg_io_hdr_t *h) override
    {
        static const char kHex[] = "0123456789ABCDEF";
        Seen s{"", h->dxfer_direction, h->dxfer_len, h->timeout, h->mx_sb_len, h->interface_id, {}};
        for (unsigned i = 0; i < h->cmd_len; ++i) {
            if (i)
                s.cdb += ' ';
            s.cdb += kHex[h->cmdp[i] >> 4];
            s.cdb += kHex[h->cmdp[i] & 0xF];
        }
        // Data is kept for writes alone; on a read the buffer holds nothing yet that the operation
        // meant to send.
        if (h->dxfer_direction == SG_DXFER_TO_DEV) {
            auto *p = static_cast<unsigned char *>(h->dxferp);
            s.out.assign(p, p + h->dxfer_len);
        }
        seen.push_back(s);
        // No residue and no sense bytes: the operation sees a complete transfer and goes on as
        // after a success.
        h->resid = 0;
        h->sb_len_wr = 0;
        return 0;
    }
};

TEST(ScsiRequests, EachOperationSendsItsCommand)
{
    Recorder rec;
    // The pass-through is process-wide and rec is a local object, so the reset at the end of the
    // test must stay; a later test would otherwise call into a destroyed object.
    set_scsi_passthru(&rec);
    const int kIn = SG_DXFER_FROM_DEV, kOut = SG_DXFER_TO_DEV, kNone = SG_DXFER_NONE;
    // The operations differ in arguments and results, so each is wrapped in a function without
    // either, which also frees a returned buffer. The descriptor 3 is just a number here, as
    // Recorder ignores it.
    struct Case {
        std::function<void()> op;
        const char *cdb;
        int direction;
        unsigned len, timeout;
    } cases[] = {
        {[] { std::free(get_sata_statlog(3)); }, kPage1, kIn, 512, 60000},
        {[] { std::free(get_sata_temp(3)); }, kPage5, kIn, 512, 60000},
        {[] { std::free(get_sata_ssdlog(3)); }, kPage7, kIn, 512, 60000},
        {[] { std::free(get_sata_DiskRev(3)); }, kIdentify, kIn, 512, 60000},
        {[] { get_sata_health(3); }, kSmartStatus, kNone, 4096, 20000},
        {[] { setup_sata_sct_data(3); }, kSctCommand, kOut, 512, 20000},
        {[] { std::free(get_sata_sct_data(3)); }, kSctData, kIn, 512, 20000},
        {[] { std::free(get_sata_sct_stat(3)); }, kSctStatus, kIn, 512, 20000},
        {[] { char b[8]; get_unit_sn("/x", b, sizeof b); }, kInquiry80, kIn, 252, 60000},
        {[] { get_unit_temp(3); }, kLog2F, kIn, 98, 60000},
        {[] { std::free(get_sas_temp(3)); }, kLog0D, kIn, 16, 60000},
        {[] { get_sas_ssd_wear(3); }, kLog11, kIn, 16, 60000},
        {[] { get_sas_pwron(3); }, kLog15, kIn, 32, 60000},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.cdb);
        rec.seen.clear();
        c.op();
        // One command per operation is part of the check: setup_sata_sct_data and
        // get_sata_sct_data each send their own and not the other's. It is fatal because the next
        // line needs the entry.
        ASSERT_EQ(rec.seen.size(), 1u);
        const Recorder::Seen &s = rec.seen[0];
        EXPECT_EQ(s.cdb, c.cdb);
        EXPECT_EQ(s.direction, c.direction);
        EXPECT_EQ(s.len, c.len);
        EXPECT_EQ(s.timeout, c.timeout);
        EXPECT_EQ(s.sense_len, 32u);
        EXPECT_EQ(s.interface_id, 'S');
    }
    // The SCT command asks for the temperature history table: action 5,
    // function 1, table 2, little-endian words, the rest zero.
    rec.seen.clear();
    setup_sata_sct_data(3);
    ASSERT_EQ(rec.seen.size(), 1u);
    // Compares all 512 bytes, so a stray value anywhere in the block fails the test. Each word has
    // its low byte first, which leaves the odd offsets zero.
    std::vector<unsigned char> want(512, 0);
    want[0] = 5;
    want[2] = 1;
    want[4] = 2;
    EXPECT_EQ(rec.seen[0].out, want);
    set_scsi_passthru(nullptr);
}

}  // namespace
