// The system-firmware data stand-in: records in file order, each getter
// present or absent, and no library without the file.
#include "SFWMRA.h"
#include "fixture_host.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// Relative to the root of the test host, which must exist before the factory is called.
char const *const fixture = "/var/lib/nrx-standin/sfw.txt";

// Walks one library through two records, the end of the list and a restart. The second record
// holds values that cannot be converted, to show that they count as absent.
TEST(SFWMRAStandin, RecordsInOrderWithTheirValues)
{
    kesta::testing::FixtureHost host{""};
    Logger logger("test");
    host.write(fixture,
               "[rom 1]\n"
               "SFWBootIndicator = 2\nSFWCaption = System ROM\nSFWElementName = PRODX ROM\n"
               "SFWVersion = U99 v2.30 (01/05/2024)\nSFWMajminVersion = 2.30\n"
               "SFWIdentityInfo = U99\nSFWReleaseDate = 1704412800\nSFWActive = 1\n"
               "[rom 2]\n"
               "SFWBootIndicator = two\nSFWActive = maybe\nSFWReleaseDate = 12x\n");
    // The factory passes ownership to the caller, so the pointer goes straight into a unique_ptr.
    std::unique_ptr<SFWMRA> library(sfwMRAFactory(logger));
    ASSERT_NE(library, nullptr);
    SFWMRADataObject data(logger);
    ASSERT_EQ(library->getFirstData(data), 0);
    // These variables keep the first record's values and are passed again to the second record's
    // getters, which must leave them alone when they fail.
    int boot = 0;
    std::string text;
    long released = 0;
    bool active = false;
    EXPECT_EQ(data.getSFWBootIndicator(boot), 0);
    EXPECT_EQ(boot, 2);
    EXPECT_EQ(data.getSFWCaption(text), 0);
    EXPECT_EQ(text, "System ROM");
    EXPECT_EQ(data.getSFWElementName(text), 0);
    EXPECT_EQ(text, "PRODX ROM");
    EXPECT_EQ(data.getSFWVersion(text), 0);
    EXPECT_EQ(text, "U99 v2.30 (01/05/2024)");
    EXPECT_EQ(data.getSFWMajminVersion(text), 0);
    EXPECT_EQ(text, "2.30");
    EXPECT_EQ(data.getSFWIdentityInfo(text), 0);
    EXPECT_EQ(text, "U99");
    EXPECT_EQ(data.getSFWReleaseDate(released), 0);
    EXPECT_EQ(released, 1704412800L);
    EXPECT_EQ(data.getSFWActive(active), 0);
    EXPECT_TRUE(active);

    // The second record replaces the first; what it lacks or cannot be
    // read is absent and leaves the argument alone.
    SFWMRADataObject first = data;
    // The record is delivered with 0 although none of its values can be converted; the failures
    // appear one by one in the getters.
    ASSERT_EQ(library->getNextData(data), 0);
    // A marker different from the first caption, so that a caption left over from record one would
    // be noticed.
    text = "kept";
    EXPECT_NE(data.getSFWBootIndicator(boot), 0);
    EXPECT_NE(data.getSFWActive(active), 0);
    EXPECT_NE(data.getSFWReleaseDate(released), 0);
    EXPECT_NE(data.getSFWCaption(text), 0);
    // Still the values of the first record: "two" and "maybe" did not overwrite them.
    EXPECT_EQ(boot, 2);
    EXPECT_TRUE(active);
    EXPECT_EQ(text, "kept");
    EXPECT_EQ(first.getSFWCaption(text), 0);  // a copy keeps its record
    EXPECT_EQ(text, "System ROM");
    // Both records have been given, so the list is at its end.
    EXPECT_NE(library->getNextData(data), 0);

    // The first call reads the file again.
    host.write(fixture, "[rom]\nSFWCaption = Backup ROM\n");
    // The same library object picks up the rewritten file, with no new call to the factory.
    ASSERT_EQ(library->getFirstData(data), 0);
    EXPECT_EQ(data.getSFWCaption(text), 0);
    EXPECT_EQ(text, "Backup ROM");
}

// Tells two cases apart: a missing file gives no library at all, while a file with only a comment
// gives a library whose first call finds nothing.
TEST(SFWMRAStandin, NoFileNoLibraryAndNoRecordNoFirst)
{
    kesta::testing::FixtureHost host{""};
    Logger logger("test");
    EXPECT_EQ(sfwMRAFactory(logger), nullptr);
    host.write(fixture, "# no image\n");
    std::unique_ptr<SFWMRA> library(sfwMRAFactory(logger));
    ASSERT_NE(library, nullptr);
    SFWMRADataObject data(logger);
    EXPECT_NE(library->getFirstData(data), 0);
}

}  // namespace
