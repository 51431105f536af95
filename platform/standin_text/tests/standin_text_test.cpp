/*
 * Pins down the text format and the file helpers of standin_text. The first tests call the word,
 * quote and number functions directly; the later ones put a file on a FixtureHost and read it back
 * through the same fixed path. Each file test builds its own host, so no test depends on files
 * left by another.
 */
#include "standin_text.h"

#include "fixture_host.h"

#include <gtest/gtest.h>

namespace {

using standin_text::words;

TEST(StandinText, WordsSplitOnBlanksAndKeepQuotedBlanks)
{
    EXPECT_EQ(words("  a\tb  c "), (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(words(R"(name "Model 1 " x)"), (std::vector<std::string>{"name", "Model 1 ", "x"}));
    // An escaped quote does not end the word, and "" counts as a word of its own, though an empty
    // one.
    EXPECT_EQ(words(R"("a \"q\" \\ b" "")"), (std::vector<std::string>{R"(a "q" \ b)", ""}));
    // A missing closing quote is tolerated: the word runs to the end of the line.
    EXPECT_EQ(words(R"("unterminated)"), (std::vector<std::string>{"unterminated"}));
    EXPECT_TRUE(words("   ").empty());
}

TEST(StandinText, QuotedWordsReadBackUnchanged)
{
    // The neighbours x and y expose a word that falls apart or swallows what follows, since the
    // count would no longer be 3.
    for (std::string w : {"plain", "", "two words", "hash#mark", R"(quote"in)", R"(back\slash)", " "}) {
        std::vector<std::string> back = words("x " + standin_text::quote(w) + " y");
        ASSERT_EQ(back.size(), 3u) << w;
        EXPECT_EQ(back[1], w);
    }
}

TEST(StandinText, NumbersParseWholeWordsWithinTheirRange)
{
    struct Case {
        const char *word;
        std::uint64_t max;
        bool ok;
        std::uint64_t value;
    } cases[] = {
        {"0", 10, true, 0},          {"255", 255, true, 255},  {"256", 255, false, 0},
        {"0x1F", 255, true, 31},     {"0x", 255, false, 0},    {"12a", 1000, false, 0},
        {"-1", 1000, false, 0},      {"", 10, false, 0},       {"18446744073709551616", UINT64_MAX, false, 0},
        {"0xffffffffffffffff", UINT64_MAX, true, UINT64_MAX},
    };
    for (const auto &c : cases) {
        // Starts at a value that no case expects, so the case "0" proves that the result was
        // really written.
        std::uint64_t v = 7;
        EXPECT_EQ(standin_text::parse_u64(c.word, v, c.max), c.ok) << c.word;
        if (c.ok) {
            EXPECT_EQ(v, c.value) << c.word;
        }
    }
    std::int64_t s = 0;
    EXPECT_TRUE(standin_text::parse_i64("-5", s));
    EXPECT_EQ(s, -5);
    // The lowest value has no positive counterpart in 64 bits; the same digits without the sign
    // have to fail.
    EXPECT_TRUE(standin_text::parse_i64("-9223372036854775808", s));
    EXPECT_EQ(s, INT64_MIN);
    EXPECT_FALSE(standin_text::parse_i64("9223372036854775808", s));
    std::uint64_t h = 0;
    EXPECT_TRUE(standin_text::parse_hex("0b", h, 255));
    EXPECT_EQ(h, 11u);
    // parse_hex() takes bare digits only, unlike parse_u64(), which needs the prefix for
    // hexadecimal.
    EXPECT_FALSE(standin_text::parse_hex("0x0b", h, 255));
    bool f = false;
    EXPECT_TRUE(standin_text::parse_flag("true", f));
    EXPECT_TRUE(f);
    EXPECT_TRUE(standin_text::parse_flag("0", f));
    EXPECT_FALSE(f);
    EXPECT_FALSE(standin_text::parse_flag("yes", f));
}

TEST(StandinText, LinesDropCommentsButNotQuotedHashes)
{
    kesta::testing::FixtureHost host{""};
    host.write("/fixture/t.conf", "# heading\n\n  a 1   # trailing\nname \"#1 model\"\n");
    std::vector<standin_text::Line> lines;
    ASSERT_TRUE(standin_text::read_lines("/fixture/t.conf", lines));
    ASSERT_EQ(lines.size(), 2u);
    // The heading and the empty line are dropped but still counted, which makes the first kept
    // line number 3.
    EXPECT_EQ(lines[0].number, 3);
    EXPECT_EQ(lines[0].text, "a 1");
    EXPECT_EQ(lines[1].text, "name \"#1 model\"");
    EXPECT_FALSE(standin_text::read_lines("/fixture/none.conf", lines));
}

TEST(StandinText, KeyValuesAreTrimmed)
{
    kesta::testing::FixtureHost host{""};
    host.write("/fixture/kv.conf", "kind = disk  # family\nfail.init=0x0bad\nno equals sign\nkind= tape\n");
    std::map<std::string, std::string> kv;
    ASSERT_TRUE(standin_text::read_key_values("/fixture/kv.conf", kv));
    // The second "kind" wins, the comment after "disk" is gone, and "no equals sign" leaves no
    // entry. The value "0x0bad" stays text.
    EXPECT_EQ(kv, (std::map<std::string, std::string>{{"kind", "tape"}, {"fail.init", "0x0bad"}}));
}

TEST(StandinText, RecordsStartAtTheirHeadings)
{
    kesta::testing::FixtureHost host{""};
    host.write("/fixture/r.conf",
               "before = ignored\n[one]\nkind = disk\nbay=\n[]\n[two] # note\nkind = tape\n"
               "kind = cart\n");
    std::vector<standin_text::Record> records;
    ASSERT_TRUE(standin_text::read_records("/fixture/r.conf", records));
    // Three headings give three records. The line before the first is dropped, "bay=" keeps an
    // empty value, "[]" yields an empty record, and "cart" replaces "tape" within the last one
    // only.
    EXPECT_EQ(records, (std::vector<standin_text::Record>{
                           {{"kind", "disk"}, {"bay", ""}}, {}, {{"kind", "cart"}}}));
    EXPECT_FALSE(standin_text::read_records("/fixture/none.conf", records));
}

TEST(StandinText, WriteFileReplacesWholeAndMakesFolders)
{
    kesta::testing::FixtureHost host{""};
    ASSERT_TRUE(standin_text::write_file("/fixture/deep/er/f", "one"));
    // The second write meets an existing file and existing folders, and neither may make it fail.
    ASSERT_TRUE(standin_text::write_file("/fixture/deep/er/f", "two"));
    EXPECT_EQ(host.read("/fixture/deep/er/f"), "two");
}

TEST(StandinText, AppendFileKeepsWhatIsThereAndMakesFolders)
{
    kesta::testing::FixtureHost host{""};
    ASSERT_TRUE(standin_text::append_file("/fixture/log/a", "one\n"));
    ASSERT_TRUE(standin_text::append_file("/fixture/log/a", "two\n"));
    EXPECT_EQ(host.read("/fixture/log/a"), "one\ntwo\n");
}

}  // namespace
