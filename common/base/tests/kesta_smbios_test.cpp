/*
 * Checks how SMBIOS tables are located, walked and read, on images generated from short text
 * descriptions. Most tests pass an image to locate_table, cut out the table by the offset and
 * length it returns, and step through the structures or read fields of one. Damage shows in three
 * places: a shorter list of structures, the walker's damaged flag and the log lines. The log sink
 * is shared by the whole process, so the fixture installs its own before each test and takes it
 * out afterwards.
 */
#include "kesta_smbios.h"

#include "fixture_host.h"
#include "smbiosgen.h"
#include "syslog_capture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using kesta::smbios::Structure;
using kesta::smbios::Walker;

// A plain function has no fixture to write to, so the lines gather here. They are cleared before
// each test and each damage case, or an old line could satisfy a later check.
std::vector<std::string> g_log;
void capture(const char *line) { g_log.emplace_back(line); }

class SmbiosWalker : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_log.clear();
        kesta::smbios::set_log_sink(capture);
    }
    void TearDown() override { kesta::smbios::set_log_sink(nullptr); }

    static std::vector<std::uint8_t> image(const std::string &text)
    {
        std::vector<std::uint8_t> out;
        std::string error;
        // EXPECT, not ASSERT: an ASSERT returns without a value, which a function returning a
        // vector cannot do.
        EXPECT_TRUE(kesta::smbiosgen::generate(text, out, error)) << error;
        return out;
    }

    // Type:handle of every structure the walk hands out.
    static std::vector<std::string> walk(const std::vector<std::uint8_t> &img, bool *damaged)
    {
        std::vector<std::string> seen;
        auto loc = kesta::smbios::locate_table(img);
        // A marker rather than an empty list, since an empty list is a valid result: a table whose
        // first structure is damaged. The damaged flag is left as the caller set it.
        if (!loc)
            return {"no table"};
        Walker w(std::span<const std::uint8_t>(img).subspan(loc->offset, loc->length));
        Structure s;
        while (w.next(s))
            seen.push_back(std::to_string(s.type()) + ":" + std::to_string(s.handle()));
        if (damaged)
            *damaged = w.damaged();
        return seen;
    }
};

TEST_F(SmbiosWalker, WalksEveryStructurePastTheEndOfTableRecord)
{
    auto img = image(R"(
record 0 1
  str "Vendor"
record 127 2
record 1 3
  str "QV"
)");
    // Starts as the opposite of what is expected, so the check also fails if the walk never sets
    // it.
    bool damaged = true;
    EXPECT_EQ(walk(img, &damaged), (std::vector<std::string>{"0:1", "127:2", "1:3"}));
    EXPECT_FALSE(damaged);
    EXPECT_TRUE(g_log.empty());
}

TEST_F(SmbiosWalker, FindsTheAnchorOnlyAtFourByteSteps)
{
    auto at8 = image("entry offset 8\nrecord 1 7\n");
    auto loc = kesta::smbios::locate_table(at8);
    ASSERT_TRUE(loc);
    EXPECT_EQ(loc->anchor, 8u);
    // The table follows the 31-byte entry directly, so an anchor at 8 puts it at 39.
    EXPECT_EQ(loc->offset, 8u + 31u);
    EXPECT_FALSE(kesta::smbios::locate_table(image("entry offset 6\nrecord 1 7\n")));
    EXPECT_FALSE(kesta::smbios::locate_table(std::vector<std::uint8_t>(64, 0)));
}

// Each damaged table keeps the structures before the damage, hands out
// none from the damage on, and says why in one line.
TEST_F(SmbiosWalker, DamagedTablesStopAtTheDamageWithOneLogLine)
{
    struct Case {
        const char *name;
        const char *text;
        std::vector<std::string> want;
        const char *log_part;
    };
    // The entry takes 31 bytes and a bare record 6: a 4-byte header and two NULs. Truncating to 39
    // thus leaves 2 bytes of the second header (31 + 6 + 2). With "abc" the record takes 10 bytes
    // and the image 41; cutting it to 40 loses the NUL that closes the string set, so not even
    // that record is handed out. A table length of 8 leaves 2 bytes after the first record.
    const Case cases[] = {
        {"length below header", "record 1 1\nrecord 2 2 length 3\nrecord 3 3\n", {"1:1"},
         "below its header"},
        {"length past the table", "record 1 1\nrecord 2 2 length 200\n  u8 1\n", {"1:1"},
         "runs past the table end"},
        {"unterminated strings", "record 1 1\nrecord 2 2\n  raw-strings 41 42 00\n", {"1:1"},
         "not terminated"},
        {"table cut in a header", "record 1 1\nrecord 2 2\ntruncate 39\n", {"1:1"},
         "runs past the"},
        {"claimed length past the bytes read", "record 1 1\n  str \"abc\"\ntruncate 40\n", {},
         "table cut to 9 bytes"},
        {"stray bytes at the end", "entry table-length 8\nrecord 1 1\nrecord 2 2\n", {"1:1"},
         "stray bytes"},
    };
    for (const Case &c : cases) {
        g_log.clear();
        bool damaged = false;
        auto got = walk(image(c.text), &damaged);
        EXPECT_EQ(got, c.want) << c.name;
        EXPECT_TRUE(damaged) << c.name;
        // Must stop here when nothing was logged, because the message below reads g_log.front().
        ASSERT_FALSE(g_log.empty()) << c.name;
        bool found = false;
        for (const auto &l : g_log)
            found = found || l.find(c.log_part) != std::string::npos;
        EXPECT_TRUE(found) << c.name << ": " << g_log.front();
    }
}

TEST_F(SmbiosWalker, FieldsBeyondTheRecordLengthReadAsZero)
{
    // The length byte says 6 although 12 bytes follow: only the first two
    // formatted bytes belong to the record.
    auto img = image("record 9 0x20 length 6\n  u16 0x1234\n  u32 0xAABBCCDD\n");
    auto loc = kesta::smbios::locate_table(img);
    ASSERT_TRUE(loc);
    auto s = kesta::smbios::structure_at(std::span<const std::uint8_t>(img).subspan(loc->offset, loc->length), 0);
    ASSERT_TRUE(s);
    EXPECT_EQ(s->length(), 6);
    EXPECT_EQ(s->u16(4), 0x1234);
    EXPECT_EQ(s->u8(5), 0x12);
    EXPECT_EQ(s->u8(6), 0);
    // Byte 5 is in the record but byte 6 is not: a field that is partly outside reads as zero as a
    // whole, not as its inner bytes.
    EXPECT_EQ(s->u16(5), 0);
    EXPECT_EQ(s->u32(4), 0u);
    EXPECT_EQ(s->handle(), 0x20);
}

TEST_F(SmbiosWalker, StringNumbersResolveOnlyInsideTheSet)
{
    // The empty string takes no place in the set and is stored as number 0, so "second" is number
    // 2. Four header bytes and four number bytes make the record 8 long, which puts offset 8
    // outside it.
    auto img = image(R"(
record 1 1
  str "first"
  str ""
  strnum 9
  str "second"
record 2 2
  strnum 1
)");
    auto loc = kesta::smbios::locate_table(img);
    ASSERT_TRUE(loc);
    Walker w(std::span<const std::uint8_t>(img).subspan(loc->offset, loc->length));
    Structure s;
    ASSERT_TRUE(w.next(s));
    EXPECT_EQ(s.text_at(4), "first");
    EXPECT_FALSE(s.text_at(5));  // number 0
    EXPECT_FALSE(s.text_at(6));  // number 9 of 2
    EXPECT_EQ(s.text_at(7), "second");
    EXPECT_FALSE(s.text_at(8));  // beyond the record
    EXPECT_EQ(s.text(2), "second");
    ASSERT_TRUE(w.next(s));
    EXPECT_FALSE(s.text_at(4));  // empty set
    EXPECT_FALSE(w.next(s));
}

TEST_F(SmbiosWalker, ReadsTheImageFromTheDeviceUnderTheRoot)
{
    kesta::testing::FixtureHost host("");
    std::vector<std::uint8_t> img;
    // Nothing has been written under the fresh root yet, so this is the case of a missing device.
    EXPECT_FALSE(kesta::smbios::read_image(img));
    auto want = image("record 1 1\n  str \"QV\"\n");
    host.write(kesta::smbios::kDevicePath, std::string(want.begin(), want.end()));
    ASSERT_TRUE(kesta::smbios::read_image(img));
    EXPECT_EQ(img, want);
    host.write(kesta::smbios::kDevicePath, "");
    EXPECT_FALSE(kesta::smbios::read_image(img));
    // img still held the image read before; a failed read must not leave those old bytes to be
    // taken for new ones.
    EXPECT_TRUE(img.empty());
}

// Without a sink of the caller's, the damage line goes to the log socket
// under the root, not to the host's own log.
TEST_F(SmbiosWalker, DamageLineGoesToTheLogSocketUnderTheRoot)
{
    kesta::testing::FixtureHost host("");
    kesta::testing::SyslogCapture log(host);
    // Takes out the sink SetUp installed; the empty g_log at the end confirms that the line did
    // not go there.
    kesta::smbios::set_log_sink(nullptr);
    walk(image("entry table-length 200\nrecord 1 1\n  str \"QV\"\n"), nullptr);
    const std::string line = log.next();
    // The priority is facility 1 times 8 plus severity 4.
    EXPECT_NE(line.find("<12>"), std::string::npos) << line;  // user facility, warning
    EXPECT_NE(line.find(": smbios: table length 200 runs past"), std::string::npos) << line;
    EXPECT_TRUE(g_log.empty());
}

}  // namespace
