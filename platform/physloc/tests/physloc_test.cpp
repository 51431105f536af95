/*
 * Checks the location library against small fixture files: PCI lookups, the texts of a record, the
 * location lists and the init/close counts. Each test gets a host root of its own from the fixture
 * class, and SetUp resets the counters because they belong to the process and would carry over
 * from one test to the next. Expected records are built with rec and mostly compared through their
 * text form, so a failure shows readable bytes.
 */
#include "NRXPhysloc.h"
#include "NRXPhyslocStandin.h"

#include "fixture_host.h"

#include <cstring>
#include <gtest/gtest.h>

namespace {

using NRX::NRXPhysloc;

// Bytes not given stay zero, so rec({5, 0, 3}) is the full record of slot 3. The list may hold at
// most eight values, as the index is not checked.
physloc_t rec(std::initializer_list<int> b)
{
    physloc_t l{};
    int i = 0;
    for (int v : b)
        l.bytes[i++] = static_cast<std::uint8_t>(v);
    return l;
}

bool same(const physloc_t &a, const physloc_t &b) { return std::memcmp(a.bytes, b.bytes, 8) == 0; }

std::string text(const physloc_t &l)
{
    // Exactly the 23 characters of the text form and its terminator.
    char buf[24];
    BMC_physloc_to_str(l, buf, sizeof buf);
    return buf;
}

class Physloc : public ::testing::Test {
protected:
    void SetUp() override { physloc_standin::reset(); }
    // Replaces the whole fixture; the library reads it at the next call, so a test may write it
    // several times.
    void fixture(const std::string &content) { host_.write("/fixture/physloc/physloc.conf", content); }

    kesta::testing::FixtureHost host_{""};
};

TEST_F(Physloc, NullRecordIsAllZero)
{
    EXPECT_TRUE(same(BMC_physloc_NULL, rec({0, 0, 0, 0, 0, 0, 0, 0})));
}

TEST_F(Physloc, LocationsOfPciTuplesComeFromTheFixture)
{
    // The comments after "#" belong to the fixture text and also check that comments at the end of
    // a line are dropped. The last two statements are malformed on purpose, and their tuples must
    // then behave like unlisted ones.
    fixture(R"(# controllers of the test host
pci 0000:0b:00.0 slot 3
pci 0000:0c:00.0 slot 0     # a slot numbered 0
pci 0001:1a:1f.7 embedded
pci 0000:0d:00.1 external
pci 0000:0e:00.0 null
pci 0000:0f:00.0 bytes 03 01 07 ff ff 00 00 02
pci 0000:10:00.0 slot 256   # out of range: skipped
pci 0000:11:00.0 sideways   # unknown kind: skipped
)");
    // The fixture writes the tuple in hexadecimal, hence the 0x values: "0001:1a:1f.7" is asked
    // for as 1, 0x1a, 0x1f, 7, the highest device and function numbers that parse.
    struct Case {
        int seg, bus, dev, fn;
        physloc_t want;
    } cases[] = {
        {0, 0x0b, 0, 0, rec({5, 0, 3, 0, 0, 0, 0, 0})},
        {0, 0x0c, 0, 0, rec({5, 0, 0, 0, 0, 0, 0, 0})},
        {1, 0x1a, 0x1f, 7, rec({8, 0, 0, 0, 0, 0, 0, 0})},
        {0, 0x0d, 0, 1, rec({0x10, 0, 0, 0, 0, 0, 0, 0})},
        {0, 0x0e, 0, 0, BMC_physloc_NULL},
        {0, 0x0f, 0, 0, rec({3, 1, 7, 0xff, 0xff, 0, 0, 2})},
        {0, 0x10, 0, 0, BMC_physloc_NULL},
        {0, 0x11, 0, 0, BMC_physloc_NULL},
        {0, 0x0b, 0, 1, BMC_physloc_NULL},  // another function of a listed device
        {0, 0x99, 0, 0, BMC_physloc_NULL},
    };
    for (const auto &c : cases) {
        // Nothing is cached, so each case parses the fixture anew and is independent of the order
        // of the table.
        physloc_t got = NRXPhysloc::getPhyslocFromPCITuple(c.seg, c.bus, c.dev, c.fn);
        EXPECT_EQ(text(got), text(c.want)) << c.seg << ":" << c.bus << ":" << c.dev << "." << c.fn;
    }
}

TEST_F(Physloc, NoFixtureGivesTheNullRecordAndNoStormkite)
{
    EXPECT_TRUE(same(NRXPhysloc::getPhyslocFromPCITuple(0, 0x0b, 0, 0), BMC_physloc_NULL));
    EXPECT_FALSE(NRXPhysloc::isStormkite());
}

TEST_F(Physloc, StormkiteFollowsTheFixtureOnEveryCall)
{
    // No reset stands between the two writes, so the second answer would be wrong if the first one
    // were kept.
    fixture("stormkite yes\n");
    EXPECT_TRUE(NRXPhysloc::isStormkite());
    fixture("stormkite no\n");
    EXPECT_FALSE(NRXPhysloc::isStormkite());
}

TEST_F(Physloc, TextsOfEachKindOfLocation)
{
    // The unique ID ends in the slot number for type 5 and in the index 4 for the other types. The
    // last row has 0xf3 in byte 0: its low half gives type 3, while the flags in the high half
    // show only in the hexadecimal forms.
    struct Case {
        physloc_t l;
        const char *hw;
        const char *str;
        const char *uid;  // prefix "bogus", index 4
    } cases[] = {
        {rec({5, 0, 3}), "Slot 3", "05:00:03:00:00:00:00:00", "bogus:0500030000000000:3"},
        {rec({5, 0, 0}), "Slot 0", "05:00:00:00:00:00:00:00", "bogus:0500000000000000:0"},
        {BMC_physloc_NULL, "Location Unknown", "00:00:00:00:00:00:00:00", "bogus:0000000000000000:4"},
        {rec({0x10, 0, 2}), "Port 2", "10:00:02:00:00:00:00:00", "bogus:1000020000000000:4"},
        {rec({8}), "Embedded", "08:00:00:00:00:00:00:00", "bogus:0800000000000000:4"},
        {rec({0xf3, 0xff, 9, 1, 2, 3, 4, 0xab}), "Location Type 3", "f3:ff:09:01:02:03:04:ab",
         "bogus:f3ff0901020304ab:4"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(NRXPhysloc::physlocToHWLocation(c.l), c.hw);
        EXPECT_EQ(text(c.l), c.str);
        EXPECT_EQ(NRXPhysloc::physlocToUniqueID("bogus", c.l, 4), c.uid);
    }
}

TEST_F(Physloc, TextFormNeverWritesPastTheRoomGiven)
{
    physloc_t l = rec({5, 0, 3});
    char buf[32];
    // The result is the length written without the terminator: size 10 leaves room for nine
    // characters, and size 1 for the terminator alone.
    struct Case {
        std::size_t size;
        int result;
        const char *text;
    } cases[] = {
        {32, 23, "05:00:03:00:00:00:00:00"},  // more room than 24: still 24 at most
        {24, 23, "05:00:03:00:00:00:00:00"},
        {10, 9, "05:00:03:"},
        {1, 0, ""},
    };
    for (const auto &c : cases) {
        // Filling the buffer with a marker lets the loop below prove that no byte after the
        // terminator was changed, even when the size allows 32.
        std::memset(buf, 'x', sizeof buf);
        EXPECT_EQ(BMC_physloc_to_str(l, buf, c.size), c.result);
        EXPECT_STREQ(buf, c.text);
        std::size_t written = std::strlen(c.text) + 1;
        for (std::size_t i = written; i < sizeof buf; ++i)
            ASSERT_EQ(buf[i], 'x') << "size " << c.size << " byte " << i;
    }
    // With no room even for a terminator the result is -1, which differs from the 0 of an empty
    // text.
    EXPECT_EQ(BMC_physloc_to_str(l, buf, 0), -1);
    EXPECT_EQ(BMC_physloc_to_str(l, nullptr, 24), -1);
}

TEST_F(Physloc, LocationListsOfBothForms)
{
    physloc_t slot = rec({5, 0, 3});
    std::vector<std::string> texts;
    std::vector<std::uint16_t> codes;
    EXPECT_EQ(NRXPhysloc::createLocationInfoVectors(slot, texts, codes, false), 0);
    EXPECT_EQ(texts, (std::vector<std::string>{"3", "Slot 3"}));
    EXPECT_EQ(codes, (std::vector<std::uint16_t>{2, 4}));

    // The lists must be emptied between calls because the library appends to them.
    texts.clear();
    codes.clear();
    EXPECT_EQ(NRXPhysloc::createLocationInfoVectors(slot, texts, codes, true), 0);
    EXPECT_EQ(texts, (std::vector<std::string>{"3", "Slot 3", "05:00:03:00:00:00:00:00"}));
    EXPECT_EQ(codes, (std::vector<std::uint16_t>{2, 4, 5}));

    texts.clear();
    codes.clear();
    // The text form has no flag for a third element, so it gives two entries even though the
    // record's text is at hand.
    EXPECT_EQ(NRXPhysloc::createLocationInfoVectors(std::string("08:00:00:00:00:00:00:00"), texts, codes), 0);
    EXPECT_EQ(texts, (std::vector<std::string>{"0", "Embedded"}));
    EXPECT_EQ(codes, (std::vector<std::uint16_t>{2, 4}));

    // A text that is no record's text form cannot give matching lists.
    for (const char *bad : {"", "05:00:03", "05-00-03-00-00-00-00-00", "0g:00:00:00:00:00:00:00",
                            "05:00:03:00:00:00:00:00:00"}) {
        texts.clear();
        codes.clear();
        // Each bad text fails for its own reason: empty, too short, wrong separators, a digit that
        // is not hexadecimal, and one byte too many. The text is appended without a code, which
        // leaves one text against no codes.
        EXPECT_NE(NRXPhysloc::createLocationInfoVectors(std::string(bad), texts, codes), 0) << bad;
        EXPECT_NE(texts.size(), codes.size()) << bad;
    }
}

TEST_F(Physloc, FixtureMakesOneFormReportAMismatch)
{
    // The two statements name different locations, so each form can be checked with its own entry
    // and with the other's: slot 3 fails as a record but passes as text, and embedded the other
    // way round.
    fixture("mismatch record slot 3\nmismatch text embedded\n");
    std::vector<std::string> texts;
    std::vector<std::uint16_t> codes;
    EXPECT_NE(NRXPhysloc::createLocationInfoVectors(rec({5, 0, 3}), texts, codes, false), 0);
    EXPECT_NE(texts.size(), codes.size());
    texts.clear();
    codes.clear();
    EXPECT_EQ(NRXPhysloc::createLocationInfoVectors(std::string("05:00:03:00:00:00:00:00"), texts, codes), 0);
    texts.clear();
    codes.clear();
    EXPECT_NE(NRXPhysloc::createLocationInfoVectors(std::string("08:00:00:00:00:00:00:00"), texts, codes), 0);
    EXPECT_NE(texts.size(), codes.size());
    texts.clear();
    codes.clear();
    EXPECT_EQ(NRXPhysloc::createLocationInfoVectors(rec({8}), texts, codes, false), 0);
}

TEST_F(Physloc, InitAndCloseAreCountedPerCallerAndRecorded)
{
    // The content does not matter here; writing the file creates the folder whose presence turns
    // the call log on.
    host_.write("/fixture/physloc/physloc.conf", "");
    EXPECT_EQ(NRXPhysloc::init(255), 0);
    EXPECT_EQ(NRXPhysloc::init(255), 0);
    EXPECT_EQ(NRXPhysloc::init(2), 0);
    EXPECT_EQ(NRXPhysloc::close(255), 0);
    EXPECT_EQ(NRXPhysloc::close(2), 0);
    // Caller 255 still has one init open at this point, which must not help caller 2.
    EXPECT_EQ(NRXPhysloc::close(2), -1);  // nothing left open for 2
    EXPECT_EQ(physloc_standin::init_count(255), 2);
    EXPECT_EQ(physloc_standin::close_count(255), 1);
    EXPECT_EQ(physloc_standin::init_count(2), 1);
    // The refused close is not counted for the caller; it shows only in the unbalanced total and
    // in the log.
    EXPECT_EQ(physloc_standin::close_count(2), 1);
    EXPECT_EQ(physloc_standin::unbalanced_closes(), 1);
    EXPECT_EQ(host_.read("/fixture/physloc/calls.log"),
              "init 255\ninit 255\ninit 2\nclose 255\nclose 2\nclose 2\n");
}

TEST_F(Physloc, CallsAreNotRecordedWithoutTheFixtureFolder)
{
    NRXPhysloc::init(255);
    NRXPhysloc::close(255);
    // No fixture was written, so the folder is missing and no log may appear, yet the close below
    // is still counted.
    EXPECT_FALSE(host_.exists("/fixture/physloc/calls.log"));
    EXPECT_EQ(physloc_standin::close_count(255), 1);
}

}  // namespace
