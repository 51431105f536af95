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
    Logger("x").info("%s!", big.c_str());
    ASSERT_EQ(cap.lines.size(), 1u);
    EXPECT_EQ(cap.lines[0].message, big + "!");
}

}  // namespace
