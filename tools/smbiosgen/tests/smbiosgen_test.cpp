/*
 * Checks the generator through generate alone, on descriptions held in memory. The tests compare
 * exact bytes for a plain description, fields that deliberately disagree with the data, full error
 * messages, and the fixture images stored with the hosts. Expected offsets are written out by hand
 * from the 31-byte entry point, so a change of layout shows up here.
 */
#include "smbiosgen.h"

#include "kesta_smbios.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>

namespace {

// Uses EXPECT because ASSERT cannot be used in a function that returns a value. After a failure
// the caller gets an empty vector.
std::vector<std::uint8_t> gen(const std::string &text)
{
    std::vector<std::uint8_t> out;
    std::string error;
    EXPECT_TRUE(kesta::smbiosgen::generate(text, out, error)) << error;
    return out;
}

TEST(SmbiosGen, LaysOutEntryPointAndStructuresAsTheDeviceDoes)
{
    auto img = gen(R"(
record 1 0x0102       # a system record
  str "QV"
  u16 0xBEEF
  str ""
  str "tab\there"
record 127 0xFFFF
)");
    // The length byte 9 is the 4-byte header plus 1 + 2 + 1 + 1 bytes of fields. The empty str
    // gives 0 and uses up no number, so the tab text is string 2.
    const std::vector<std::uint8_t> table = {
        1, 9, 0x02, 0x01, 1, 0xEF, 0xBE, 0, 2, 'Q', 'V', 0, 't', 'a', 'b', '\t', 'h', 'e', 'r',
        'e', 0, 0, 127, 4, 0xFF, 0xFF, 0, 0};
    ASSERT_EQ(img.size(), 31 + table.size());
    EXPECT_EQ(std::string(img.begin(), img.begin() + 4), "_SM_");
    EXPECT_EQ(img[5], 31);                       // entry point length
    EXPECT_EQ(img[22] | img[23] << 8, static_cast<int>(table.size()));
    EXPECT_EQ(img[28] | img[29] << 8, 2);        // structure count
    EXPECT_EQ(std::string(img.begin() + 16, img.begin() + 21), "_DMI_");
    unsigned sum = 0, mid = 0;
    for (int i = 0; i < 31; ++i)
        sum += img[i];
    for (int i = 16; i < 31; ++i)
        mid += img[i];
    EXPECT_EQ(sum % 256, 0u);
    EXPECT_EQ(mid % 256, 0u);
    EXPECT_EQ(std::vector<std::uint8_t>(img.begin() + 31, img.end()), table);
}

TEST(SmbiosGen, OverridesMakeTablesLie)
{
    auto img = gen("entry eps-length 0x20 table-length 500 offset 4\n"
                   "record 9 1 length 40\n  bytes 01 02\n  raw-strings 41\n"
                   "truncate 41\n");
    // 4 offset bytes, 31 of entry point, 4 of header and 2 of fields make 41, so the raw-strings
    // byte is cut off. That byte is hexadecimal 41, while the truncate count is decimal.
    ASSERT_EQ(img.size(), 41u);  // cut after the formatted bytes
    EXPECT_EQ(img[4 + 5], 0x20);
    EXPECT_EQ(img[4 + 22] | img[4 + 23] << 8, 500);
    // The record starts at 4 + 31 = 35.
    EXPECT_EQ(img[35], 9);
    EXPECT_EQ(img[36], 40);
    EXPECT_EQ(img[40], 2);
    auto whole = gen("record 9 1\n  raw-strings 41\n");
    EXPECT_EQ(whole.back(), 'A');  // the set exactly as given, no terminator
}

TEST(SmbiosGen, BadDescriptionsNameTheLine)
{
    struct Case {
        const char *text;
        const char *error;
    };
    const Case cases[] = {
        {"u8 1\n", "line 1: 'u8' outside a record"},
        {"record 1 1\n  u8 256\n", "line 2: u8: 256 is too large"},
        {"record 1 1\n  str \"open\n", "line 2: unterminated quoted text"},
        {"record 1 1\n  bytes 1\n", "line 2: '1' is not a hexadecimal byte"},
        {"record x 1\n", "line 1: type: 'x' is not a number"},
        {"record 1 1\n  frob 2\n", "line 2: unknown keyword 'frob'"},
        {"record 1 1\nentry offset 4\n", "line 2: entry: only once, before the first record"},
        {"record 1 1\n  str \"\\q\"\n", "line 2: unknown escape \\q"},
    };
    // Messages are compared whole, so rewording one in the generator or the tokenizer means
    // changing the table above.
    for (const Case &c : cases) {
        std::vector<std::uint8_t> out;
        std::string error;
        EXPECT_FALSE(kesta::smbiosgen::generate(c.text, out, error)) << c.text;
        EXPECT_EQ(error, c.error);
    }
}

// The committed fixture images are what their descriptions generate.
TEST(SmbiosGen, FixtureHostImagesMatchTheirDescriptions)
{
    for (const char *host : {"default", "unsupported"}) {
        const std::string base = std::string(KESTA_FIXTURE_HOSTS) + "/" + host;
        std::ifstream desc(base + "/fixture/smbios.txt", std::ios::binary);
        std::ifstream committed(base + std::string(kesta::smbios::kDevicePath),
                                std::ios::binary);
        // Stops on a missing file, which would otherwise be read as empty and reported as a
        // mismatch.
        ASSERT_TRUE(desc && committed) << host;
        std::string text(std::istreambuf_iterator<char>(desc), {});
        std::vector<std::uint8_t> want(std::istreambuf_iterator<char>(committed), {});
        EXPECT_EQ(gen(text), want) << host << ": regenerate with tools/smbiosgen/regenerate-fixtures";
    }
}

}  // namespace
