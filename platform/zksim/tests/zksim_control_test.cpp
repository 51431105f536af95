/*
 * Checks how fault lines become faults and when those faults fire. A line is parsed into a Fault,
 * which a FaultSet hands out through take() when the command and key match. Faults reach the set
 * either through add() or from the faults file, whose later edits the same set must pick up. The
 * last test covers the log and id helpers, which work only once the control folder exists.
 */
#include "zksim_control.h"

#include "fixture_host.h"

#include <gtest/gtest.h>

namespace {

TEST(ZksimControl, FaultLinesParseAndPrintBack)
{
    // Each accepted line is printed back in full form, so a line without a closing word gains
    // "always", the default. Rejected lines leave back empty, and it is not compared.
    struct Case {
        const char *line;
        bool ok;
        const char *back;  // the line printed back, when it parses
    } cases[] = {
        {"fault 1 identify_controller A status=1", true, "fault 1 identify_controller A status=1 always"},
        {"fault 7 get_pci_info B result=-1 once", true, "fault 7 get_pci_info B result=-1 once"},
        {"fault 2 identify_logical_drive_status A:0 short=1024", true,
         "fault 2 identify_logical_drive_status A:0 short=1024 always"},
        {"fault 3 init_nqvzk native null always", true, "fault 3 init_nqvzk native null always"},
        {"fault 4 discover swraid result=5", true, "fault 4 discover swraid result=5 always"},
        {"fault 0 identify_controller A status=1", false, ""},   // ids start at 1
        {"fault 5 identify_controller A result=0", false, ""},   // result 0 is no fault
        {"fault 5 identify_controller A short=-1", false, ""},
        {"fault 5 identify_controller A status=x", false, ""},
        {"fault 5 identify_controller A sideways", false, ""},
        {"fault 5 identify_controller A status=1 twice", false, ""},
        {"fault 5 identify_controller A", false, ""},
        {"error 5 identify_controller A status=1", false, ""},
    };
    for (const auto &c : cases) {
        zksim::Fault f;
        std::string error;
        EXPECT_EQ(zksim::parse_fault(c.line, f, error), c.ok) << c.line;
        if (c.ok) {
            EXPECT_EQ(f.line(), c.back);
        } else {
            // A refused line must also say why.
            EXPECT_FALSE(error.empty()) << c.line;
        }
    }
}

TEST(ZksimControl, KeysCoverTheirItemsOnly)
{
    EXPECT_TRUE(zksim::key_matches("*", "B:3"));
    EXPECT_TRUE(zksim::key_matches("A", "A"));
    EXPECT_TRUE(zksim::key_matches("A", "A:3"));
    EXPECT_TRUE(zksim::key_matches("A:3", "A:3"));
    // A key covers itself and whatever follows it after a colon. A bare prefix is not enough, or a
    // fault on item 3 would also hit item 30.
    EXPECT_FALSE(zksim::key_matches("A:3", "A:30"));
    EXPECT_FALSE(zksim::key_matches("A:3", "A"));
    EXPECT_FALSE(zksim::key_matches("A", "AB"));
    EXPECT_FALSE(zksim::key_matches("A", "AB:1"));
}

TEST(ZksimControl, OnceFaultsFireOnceAlwaysFaultsEveryTime)
{
    kesta::testing::FixtureHost host{""};
    zksim::FaultSet faults;
    zksim::Fault once, always;
    std::string error;
    ASSERT_TRUE(zksim::parse_fault("fault 1 identify_controller A status=1 once", once, error));
    // Both faults carry id 1 but differ in command key and lifetime, so using up the first must
    // not silence this one.
    ASSERT_TRUE(zksim::parse_fault("fault 1 identify_controller B:2 status=2", always, error));
    faults.add(once);
    faults.add(always);
    EXPECT_TRUE(faults.take("identify_controller", "A"));
    EXPECT_FALSE(faults.take("identify_controller", "A"));
    // The key matches here but the command does not, so nothing fires.
    EXPECT_FALSE(faults.take("posted_write_status", "B:2"));
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(faults.take("identify_controller", "B:2"));
    faults.clear();
    EXPECT_FALSE(faults.take("identify_controller", "B:2"));
}

TEST(ZksimControl, FileFaultsFollowTheFileAndKeepWhatFired)
{
    kesta::testing::FixtureHost host{""};
    host.write(zksim::kFaultsFile, "fault 10 identify_controller A status=1 once\n");
    zksim::FaultSet faults;
    EXPECT_TRUE(faults.take("identify_controller", "A"));
    // The line is still in the file, so the set has to remember that fault 10 has fired.
    EXPECT_FALSE(faults.take("identify_controller", "A"));
    // The tool adds a line: the fired one stays fired, the new one fires.
    host.write(zksim::kFaultsFile,
               "fault 10 identify_controller A status=1 once\nfault 11 identify_controller A result=3 once\n"
               "not a fault line\n");
    // The rewritten file is picked up by the same set: 10 stays spent, 11 is taken, and the
    // malformed third line does not stop either.
    std::optional<zksim::Fault> f = faults.take("identify_controller", "A");
    ASSERT_TRUE(f);
    EXPECT_EQ(f->id, 11u);
    EXPECT_EQ(f->effect_text(), "result=3");
    host.write(zksim::kFaultsFile, "");
    EXPECT_FALSE(faults.take("identify_controller", "A"));
}

TEST(ZksimControl, LogAndIdsNeedTheControlFolder)
{
    kesta::testing::FixtureHost host{""};
    // Without the folder the line is dropped silently, and next_id() gives 0, which is no valid
    // fault id as those start at 1.
    zksim::append_log_file("lost");
    EXPECT_EQ(zksim::next_id(), 0u);
    // Writing any file below the control folder brings the folder into being.
    host.write(std::string(zksim::kControlFolder) + "/.keep", "");
    zksim::append_log_file("one");
    zksim::append_log_file("two");
    EXPECT_EQ(zksim::read_log_file(), (std::vector<std::string>{"one", "two"}));
    // The earlier failed call used up no id, so counting starts at 1.
    EXPECT_EQ(zksim::next_id(), 1u);
    EXPECT_EQ(zksim::next_id(), 2u);
}

}  // namespace
