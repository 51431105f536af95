// Scenario scripts, the builder's bookkeeping, a scenario file that changes
// under a running process, and the drive bitmap helpers.
#include "qvbmic.h"
#include "zksim.h"

#include "fixture_host.h"
#include "kesta_paths.h"
#include "vmkmgmt_standin.h"
#include "zksim_control.h"

#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <gtest/gtest.h>
#include <random>
#include <sstream>
#include <unistd.h>

namespace {

TEST(ZksimScript, BadStatementsNameTheirLineAndReason)
{
    // Each row gives a script and the beginning of its message. Numeric rows sit just past a
    // limit: 256 does not fit one byte, 0x100000000 does not fit four, and 1024 follows the
    // highest drive number, 1023. The last row shows that blank and comment lines count towards
    // the line number.
    struct Case {
        const char *script;
        const char *error;  // the start of the error
    } cases[] = {
        {"board 1", "line 1: board before any controller"},
        {"controller A", "line 1: a new controller needs its driver"},
        {"controller A raid", "line 1: a new controller needs its driver"},
        {"controller A swraid\ncontroller A swraid", "line 2: controller A exists already"},
        {"controller A swraid node dev/x", "line 1: a device node is an absolute path"},
        {"controller A swraid node /dev/../etc/x", "line 1: a device node is an absolute path"},
        {"controller A swraid lun 00", "line 1: a LUN address is 16 hexadecimal digits"},
        {"controller A swraid slot 70000", "line 1: bad slot"},
        {"controller A swraid\nset ipd.box 1", "line 2: ipd needs a selected pd"},
        {"controller A swraid\nset ic.nothing 1", "line 2: reply ic has no field nothing"},
        {"controller A swraid\nset xx.box 1", "line 2: unknown reply xx"},
        {"controller A swraid\nset ic.num_logical_drives 256", "line 2: not a number of 1 bytes"},
        {"controller A swraid\nset ic.board_id 0x100000000", "line 2: not a number of 4 bytes"},
        {"controller A swraid\nset ic.firmware_version 12345", "line 2: firmware_version holds at most 4"},
        {"controller A swraid\npd 1\nset ipd.path_boxes 010203040506070809", "line 3: path_boxes takes up to 8"},
        {"controller A swraid\nset ic.physical_drives 0,1024", "line 2: not a drive list"},
        {"controller A swraid\nraw ic 515 0102", "line 2: raw bytes pass the end of ic"},
        {"controller A swraid\nraw ic 2 0g", "line 2: expected: raw"},
        {"controller A swraid\nld 1024", "line 2: expected: ld <number up to 1023>"},
        {"controller A swraid\nld 1 raid raid7", "line 2: unknown level raid7"},
        {"controller A swraid\nld 1 data 0,1", "line 2: expected: ld <n> raid <level>"},
        {"controller A swraid\nld 1 raid raid5 data", "line 2: expected: ld <n> raid <level>"},
        {"controller A swraid\nparity 1:0", "line 2: parity needs a selected logical drive"},
        {"controller A swraid\nld 0\nparity 1-0", "line 3: expected: parity"},
        {"controller A swraid\nld 0\ncache maybe", "line 3: expected: cache on|off"},
        {"controller A swraid\nerase ld 1024 1", "line 2: expected: erase"},
        {"controller A swraid\ndriver-info averyveryverylongname 1", "line 2: expected: driver-info"},
        {"native-driver maybe", "line 1: expected: native-driver present|absent"},
        {"controller A swraid\n\n# comment\nfly away", "line 4: unknown statement fly"},
    };
    for (const auto &c : cases) {
        // A fresh scenario for each row, since a controller A left by an earlier row would turn
        // the next "controller A swraid" into a duplicate.
        zksim::Scenario s;
        std::string error;
        EXPECT_FALSE(s.apply(c.script, error)) << c.script;
        // rfind with position 0 can only match at the very start, so this is a prefix test. Text
        // after the expected part is free to change.
        EXPECT_EQ(error.rfind(c.error, 0), 0u) << c.script << "\n  gave: " << error;
    }
}

TEST(ZksimScript, ValuesLandAtTheirOffsets)
{
    zksim::Scenario s;
    std::string error;
    ASSERT_TRUE(s.apply(R"(controller A swraid   # trailing comment
set ic.board_id 0x0a011f5a
set ic.firmware_version "1.5"
raw ic 200 0102ff
set inq.vendor "QV #1"    # a quoted hash is no comment
pd 2
set ipd.total_blocks_64 0x200000000
set ipd.path_boxes 0102
ld 0
set status.blocks_remaining 0xffffffff
set sc.data_drives 0-2,5
erase pd 2 3
)",
                        error))
        << error;
    const zksim::Controller &a = *s.find("A");
    const auto *ic = reinterpret_cast<const std::uint8_t *>(&a.identify);
    // The board id 0x0a011f5a is stored little-endian from offset 26, so its lowest byte, 0x5a,
    // comes first and 0x0a last.
    EXPECT_EQ(ic[26], 0x5a);
    EXPECT_EQ(ic[27], 0x1f);
    EXPECT_EQ(ic[28], 0x01);
    EXPECT_EQ(ic[29], 0x0a);
    EXPECT_EQ(std::memcmp(ic + 5, "1.5\0", 4), 0);  // zero-filled
    EXPECT_EQ(ic[200], 0x01);
    EXPECT_EQ(ic[201], 0x02);
    EXPECT_EQ(ic[202], 0xff);
    // The vendor field is 8 bytes wide and a full one would have no terminator. The bounded copy
    // supplies one, and c_str then ends at the first zero after the five characters.
    EXPECT_STREQ(std::string(a.inquiry.vendor, 8).c_str(), "QV #1");
    const auto *ipd = reinterpret_cast<const std::uint8_t *>(&a.physical.at(2).identify);
    // The 64-bit block count starts at offset 122, lowest byte first. 0x200000000 has its only set
    // bit in byte 4, hence 0x02 there. A field cut to 32 bits would lose it.
    EXPECT_EQ(ipd[122 + 4], 0x02);  // 2^33
    EXPECT_EQ(ipd[1755], 1);
    EXPECT_EQ(ipd[1756], 2);
    EXPECT_EQ(ipd[1757], 0);
    const auto &ld = a.logical.at(0);
    EXPECT_EQ(ld.status.blocks_remaining.value(), 0xffffffffu);
    // The range 0-2 in the script comes back as single numbers, because the bitmap keeps no trace
    // of how it was written. The text is heap memory that the caller frees.
    char *text = bmic_drive_bitmap_to_str(&ld.configuration.data_drives);
    EXPECT_STREQ(text, "0,1,2,5");
    std::free(text);
    EXPECT_EQ(bmic_physical_drive_erase_status(&a.eraseProgress, 2), 3);
}

TEST(ZksimScript, TheBuilderKeepsCountsAndMemberBitsInStep)
{
    zksim::Scenario s;
    zksim::Controller &c = s.controller("A", zksim::Driver::SoftwareRaid);
    for (std::uint16_t d = 0; d < 6; ++d)
        c.pd(d);
    c.box(1);
    c.box(2);
    EXPECT_EQ(c.identify.enclosure_count, 2);
    c.remove_box(1);
    EXPECT_EQ(c.identify.enclosure_count, 1);
    // Drives 0 to 3 hold data and 5 is the spare, so drive 4 belongs to nothing. Under the mask
    // 0x60, a data member shows 0x20, a spare 0x40 and an unused drive 0.
    c.members(c.ld(0), zksim::Raid::Raid50, {0, 1, 2, 3}, {5});
    EXPECT_EQ(c.physical.at(0).identify.config_flags & 0x60, 0x20);
    EXPECT_EQ(c.physical.at(5).identify.config_flags & 0x60, 0x40);
    EXPECT_EQ(c.physical.at(4).identify.config_flags & 0x60, 0);
    // One entry per data drive: 0 and 1 fall into group 0, 2 and 3 into group 1. Entries 1 and 2
    // are checked because the group changes between them.
    ASSERT_EQ(c.logical.at(0).parityGroups.size(), 4u);
    EXPECT_EQ(c.logical.at(0).parityGroups[1].group.value(), 0);
    EXPECT_EQ(c.logical.at(0).parityGroups[2].group.value(), 1);
    EXPECT_EQ(c.logical.at(0).configuration.raid_variant, 4);
    c.members(c.ld(1), zksim::Raid::Raid10Trv, {0, 1, 2}, {});
    EXPECT_EQ(c.logical.at(1).configuration.fault_tolerance.value(), 6);
    EXPECT_GT(c.logical.at(1).configuration.mirror_count_a.value() - c.logical.at(1).configuration.mirror_count_b.value(), 1);
    // 300 logical drives: the count moves to the extended field.
    for (std::uint32_t n = 0; n < 300; ++n)
        c.ld(n);
    // The one-byte count stops at 255 and the extended field carries the real 300. Drives 0 and 1
    // existed before the loop, so ld must return an existing drive rather than count it twice.
    EXPECT_EQ(c.identify.num_logical_drives, 255);
    EXPECT_EQ(c.identify.extended_logical_drive_count.value(), 300);
    for (std::uint32_t n = 0; n < 290; ++n)
        c.remove_ld(n);
    // Removing 0 to 289 leaves the ten drives 290 to 299, which fit the one-byte count again.
    EXPECT_EQ(c.identify.num_logical_drives, 10);
    c.remove_pd(3);
    bmic_drive_bitmap_t all{};
    // Built from the identify reply alone, so it shows that remove_pd also clears the drive's bit
    // there and not just its entry in the map.
    bmic_get_phy_disk_bitmap(&c.identify, &all);
    char *text = bmic_drive_bitmap_to_str(&all);
    EXPECT_STREQ(text, "0,1,2,4,5");
    std::free(text);
}

TEST(ZksimScript, TheNativeDriverIsAbsentOnALegacyOnlyHost)
{
    // This test has no fixture class, so it makes its own host root and calls reset at both ends
    // to keep its scenario from reaching other tests.
    kesta::testing::FixtureHost host{""};
    zksim::reset();
    zksim::Scenario s;
    std::string error;
    ASSERT_TRUE(s.apply("controller L legacy node /dev/qvzk0\n", error));
    // Nothing in the script mentions the native driver. Its absence follows from the legacy
    // controller being the only one, until a native-driver statement overrides it.
    EXPECT_FALSE(s.native_driver_present());
    zksim::install(s);
    EXPECT_EQ(init_nqvzk(), nullptr);
    bmic_controller_list_t *list = nullptr;
    ASSERT_EQ(bmic_discover_controllers(&list), 0);
    ASSERT_NE(list, nullptr);
    EXPECT_STREQ(list->device_node, "/dev/qvzk0");
    bmic_free_controller_list(list);
    // A second apply adds to the scenario, so controller L is kept. The change reaches init_nqvzk
    // only after the install that follows.
    ASSERT_TRUE(s.apply("native-driver present\n", error));
    zksim::install(s);
    vmk_MgmtUserHandle h = init_nqvzk();
    EXPECT_NE(h, nullptr);
    vmk_MgmtUserDestroy(h);
    zksim::reset();
}

// Drives the simulator through its scenario file instead of through install. The control folder is
// made first, then each command works from what the file says at that moment.
class ScenarioFile : public ::testing::Test {
protected:
    void SetUp() override
    {
        zksim::reset();
        host_.write(std::string(zksim::kControlFolder) + "/.keep", "");
        write("controller A swraid node /dev/zk0\npd 0\n");
    }
    void TearDown() override { zksim::reset(); }
    void write(const std::string &text)
    {
        // The tool replaces the file whole (a new file renamed over it).
        host_.write(std::string(zksim::kScenarioFile) + ".new", text);
        // A rename within one file system swaps the file in one step, so a command reads either
        // the old text or the new one, never a partly written file.
        std::rename(host_.at(std::string(zksim::kScenarioFile) + ".new").c_str(),
                    host_.at(zksim::kScenarioFile).c_str());
    }
    // Opens the node anew on each call, after the scenario has been loaded. Opening first would
    // fail on the first call, when the node file does not exist yet.
    std::uint8_t status_flags()
    {
        zksim::current_scenario();  // makes the node file
        int fd = ::open64(kesta::path("/dev/zk0").c_str(), O_RDWR);
        bmic_identify_physical_device_t r{};
        tesselon_error_info_t err{};
        const std::uint8_t lun[8] = {};
        bmic_identify_physical_device(fd, lun, 0, &r, &err);
        ::close(fd);
        return r.status_flags;
    }

    kesta::testing::FixtureHost host_{""};
};

TEST_F(ScenarioFile, ARewrittenFileIsReadOnTheNextCommand)
{
    EXPECT_EQ(status_flags(), 0x01);
    // Naming controller A again without a driver selects the existing one, and the second pd 0
    // likewise selects the drive already there. The later set therefore changes that drive, and
    // its flags go from 0x01 to 0.
    write("controller A swraid node /dev/zk0\npd 0\n# an edit appended by the tool\ncontroller A\npd 0\n"
          "set ipd.status_flags 0\n");
    EXPECT_EQ(status_flags(), 0x00);
}

TEST_F(ScenarioFile, ABrokenFileKeepsTheLastGoodScenarioAndSaysWhy)
{
    EXPECT_EQ(status_flags(), 0x01);
    write("controller A swraid node /dev/zk0\npd 0\nset ipd.status_flags 0\nset ipd.bogus 1\n");
    EXPECT_EQ(status_flags(), 0x01);
    EXPECT_EQ(zksim::log(), (std::vector<std::string>{"identify_physical_device node A:0",
                                                      "scenario error line 4: reply ipd has no field bogus",
                                                      "identify_physical_device node A:0"}));
}

TEST(ZksimBitmaps, HelpersRoundTrip)
{
    bmic_drive_bitmap_t b{};
    // An empty bitmap gives a null pointer, not an empty string, so callers have to check before
    // they print.
    EXPECT_EQ(bmic_drive_bitmap_to_str(&b), nullptr);
    EXPECT_EQ(bmic_next_disk(&b, -1), -1);
    // Covers both sides of a byte boundary (7 and 8) and both ends of the range. -1 and 1024 lie
    // outside 0 to 1023 and are ignored, as the text below shows.
    for (int d : {0, 7, 8, 255, 1023, -1, 1024})
        bmic_bitmap_set_bit(&b, d);
    char *text = bmic_drive_bitmap_to_str(&b);
    EXPECT_STREQ(text, "0,7,8,255,1023");
    std::free(text);
    std::vector<int> walked;
    // bmic_next_disk returns the first set drive after the one given. Starting from -1 includes
    // drive 0, and -1 as a result ends the walk.
    for (int d = bmic_next_disk(&b, -1); d != -1; d = bmic_next_disk(&b, d))
        walked.push_back(d);
    EXPECT_EQ(walked, (std::vector<int>{0, 7, 8, 255, 1023}));
    EXPECT_TRUE(bmic_disk_in_bitmap(&b, 255));
    EXPECT_FALSE(bmic_disk_in_bitmap(&b, 254));
    EXPECT_FALSE(bmic_disk_in_bitmap(&b, 1024));
    EXPECT_FALSE(bmic_disk_in_bitmap(&b, -1));
    bmic_drive_bitmap_t other{};
    bmic_bitmap_set_bit(&other, 3);
    // The result goes into the first argument, and the second is only read: b still ends at 1023
    // in the check further down.
    bmic_or_disk_bitmaps(&other, &b);
    text = bmic_drive_bitmap_to_str(&other);
    EXPECT_STREQ(text, "0,3,7,8,255,1023");
    std::free(text);
    EXPECT_EQ(bmic_next_disk(&b, 1023), -1);
    // A start below -1 counts as the beginning, so drive 0 is found instead of an index before the
    // bitmap being read.
    EXPECT_EQ(bmic_next_disk(&b, -5), 0);
}

TEST(ZksimBitmaps, ReplacedDrivesAndCopies)
{
    zksim::Scenario s;
    std::string error;
    ASSERT_TRUE(s.apply("controller A swraid\nld 0\nreplaced 5:1 6:2\n", error)) << error;
    const auto &status = s.find("A")->logical.at(0).status;
    EXPECT_EQ(bmic_replaced_phy_drive(&status, 5), 1);
    EXPECT_EQ(bmic_replaced_phy_drive(&status, 6), 2);
    // The lookup goes one way only. 1 appears in the script as the second half of 5:1, not as a
    // first half, so it has no entry.
    EXPECT_EQ(bmic_replaced_phy_drive(&status, 1), -1);
    // The copy is a separate heap block that the caller frees. A null source gives null, as
    // checked below.
    void *copy = bmic_copy_var_struct_pointer(&status, sizeof status);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(std::memcmp(copy, &status, sizeof status), 0);
    std::free(copy);
    EXPECT_EQ(bmic_copy_var_struct_pointer(nullptr, 4), nullptr);
    EXPECT_EQ(bmic16_to_cpu(0x1234), 0x1234);  // the build host is little-endian
}

// Scenario text comes from files other processes write: a mutated script is
// refused or applied, never a crash. Bounded: a few thousand mutations.
TEST(ZksimScript, FuzzedScriptsNeverCrash)
{
    std::ifstream in(std::string(KESTA_FIXTURE_HOSTS) + "/default/fixture/zksim/scenario");
    std::stringstream ss;
    ss << in.rdbuf();
    const std::string base = ss.str();
    // A fixture that cannot be opened also yields empty text. Stopping here matters because the
    // edit position is taken modulo the text's size, which must not be 0.
    ASSERT_FALSE(base.empty());
    // A fixed seed makes each run produce the same mutations, so a failing round can be repeated.
    std::mt19937 rng(2811);
    // Mostly characters that mean something to the parser, such as quotes, line ends, separators
    // and digits, so that edits reach its deeper checks more often.
    const std::string alphabet = " \t\n\"#:.,-0123456789abcdefxXzZ";
    int accepted = 0;
    for (int round = 0; round < 3000; ++round) {
        std::string text = base;
        int edits = 1 + static_cast<int>(rng() % 8);
        for (int e = 0; e < edits; ++e) {
            std::size_t at = rng() % text.size();
            switch (rng() % 3) {
            case 0: text[at] = alphabet[rng() % alphabet.size()]; break;
            // Removes 1 to 12 characters. The position is within the text, and erase stops at the
            // end when fewer remain.
            case 1: text.erase(at, 1 + rng() % 12); break;
            default: text.insert(at, 1, alphabet[rng() % alphabet.size()]); break;
            }
            // Erasing can remove everything, and the next edit would then take a remainder by
            // zero.
            if (text.empty())
                text = "x";
        }
        zksim::Scenario s;
        std::string error;
        // Either outcome is fine, but a refusal must name a line. Messages without that prefix
        // fail the test even when nothing crashes.
        if (s.apply(text, error))
            ++accepted;
        else
            ASSERT_EQ(error.rfind("line ", 0), 0u) << error;
    }
    // Guards the test itself: if every mutation were refused, the path that applies a whole script
    // would never have been exercised.
    EXPECT_GT(accepted, 0);
}

}  // namespace
