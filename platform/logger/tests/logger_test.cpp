/*
 * Checks Logger by what a capturing sink receives for each line. Lines are formatted in a buffer
 * that the thread reuses, and the tests probe what such reuse could spoil: text cut short, a
 * nested line overwriting the outer one, or remains of a long line in the next. The sink is shared
 * by the whole process, so each test installs its own and removes it again.
 */
#include "Logger.h"
#include "LoggerCapture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct Captured {
    std::vector<nrxlog::Record> lines;
    Captured()
    {
        // The sink holds `this`, so the object must stay where it is until the destructor clears
        // the sink. The record is reused for later lines, hence the copy into `lines`.
        nrxlog::setSink([this](nrxlog::Record const &r) { lines.push_back(r); });
    }
    ~Captured() { nrxlog::clearSink(); }
};

TEST(Logger, CopiesKeepTheirOwnSourceAndLevels)
{
    Captured cap;
    Logger provider("NRXTesselon");
    Logger component;
    component = provider;
    component.appendLogSource(":");
    component.appendLogSource("CmpiManagedInstanceCollection");
    Logger copy(component);

    provider.info("cxtor()");
    component.warn("n=%d %s %02d", 7, "x", 3);
    copy.error("%llu|%lli|%u|%i|%.1f", 18446744073709551615ULL, -5LL, 4u, -2, 1.5);

    ASSERT_EQ(cap.lines.size(), 3u);
    EXPECT_EQ(cap.lines[0].source, "NRXTesselon");
    EXPECT_EQ(cap.lines[0].level, nrxlog::Level::Info);
    EXPECT_EQ(cap.lines[1].source, "NRXTesselon:CmpiManagedInstanceCollection");
    EXPECT_EQ(cap.lines[1].message, "n=7 x 03");
    EXPECT_EQ(cap.lines[1].level, nrxlog::Level::Warn);
    EXPECT_EQ(cap.lines[2].message, "18446744073709551615|-5|4|-2|1.5");
    EXPECT_EQ(cap.lines[2].level, nrxlog::Level::Error);
    EXPECT_EQ(provider.getLogSource(), "NRXTesselon");
}

TEST(Logger, LongMessagesAreNotCut)
{
    Captured cap;
    std::string big(5000, 'a');
    // The first formatting pass into the initial 512 bytes reports 5001 characters; the buffer
    // then grows to 5002, and a second pass writes the whole text.
    Logger("x").info("%s!", big.c_str());
    ASSERT_EQ(cap.lines.size(), 1u);
    EXPECT_EQ(cap.lines[0].message, big + "!");
}

TEST(Logger, ASinkLoggingFromInsideKeepsTheRecordItIsGiven)
{
    std::vector<std::string> seen;
    Logger inner("inner");
    // Only "outer" lines log again, which ends the recursion after one level. `r` is read after
    // the nested call, so an overwritten record would show in `seen`.
    nrxlog::setSink([&](nrxlog::Record const &r) {
        if (r.source == "outer")
            inner.warn("nested %d", 2);
        seen.push_back(r.source + "|" + r.message);
    });
    Logger("outer").info("first %s", "line");
    Logger("outer").error("%s", std::string(3000, 'b').c_str());
    nrxlog::clearSink();

    ASSERT_EQ(seen.size(), 4u);
    EXPECT_EQ(seen[0], "inner|nested 2");
    EXPECT_EQ(seen[1], "outer|first line");
    EXPECT_EQ(seen[2], "inner|nested 2");
    EXPECT_EQ(seen[3], "outer|" + std::string(3000, 'b'));
}

TEST(Logger, ALongLineLeavesTheNextOnesWhole)
{
    Captured cap;
    Logger log("src");
    // 40000 characters exceed the 16384 bytes a thread keeps, so the buffers are replaced after
    // this line and the next one starts small.
    log.info("%s", std::string(40000, 'x').c_str());
    log.info("short %d", 1);
    log.info("%s", "");
    ASSERT_EQ(cap.lines.size(), 3u);
    EXPECT_EQ(cap.lines[0].message.size(), 40000u);
    EXPECT_EQ(cap.lines[1].message, "short 1");
    EXPECT_EQ(cap.lines[2].message, "");
    EXPECT_EQ(cap.lines[2].source, "src");
}

}  // namespace
