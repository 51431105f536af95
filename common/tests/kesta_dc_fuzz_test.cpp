// Bounded fuzzing of the collector's esxtop parser: mutated copies of the
// fixture host's esxtop sample (fixed seed, fixed number of rounds) go
// through the usage source. It must never crash or write outside its CPU
// arrays, and a sample it takes keeps the usage file's shape whatever esxtop
// printed.
#include "kesta_dc.h"

#include "kesta_globals.h"

#include "fixture_host.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <sstream>
#include <string>

namespace {

using kesta::testing::FixtureHost;
namespace fs = std::filesystem;

const char kEsxtopKey[] = "-c_%opt%kesta%esxtoprc_-b_-n_1";

std::string mutate(std::string s, std::mt19937 &rng)
{
    static const char kPieces[] = "\",\n.0123456789-% Processor Util Core Time MBytes";
    int edits = 1 + static_cast<int>(rng() % 6);
    for (int i = 0; i < edits; ++i) {
        std::size_t at = s.empty() ? 0 : rng() % (s.size() + 1);
        switch (rng() % 5) {
        case 0:
            if (!s.empty())
                s[at % s.size()] = static_cast<char>(rng());
            break;
        case 1:
            s.insert(at, 1, kPieces[rng() % (sizeof kPieces - 1)]);
            break;
        case 2:
            s.resize(at);
            break;
        case 3:  // many more columns of one counter than the arrays hold
            for (int k = static_cast<int>(rng() % 1500); k > 0; --k)
                s.insert(at, rng() % 2 ? "\"\\\\h\\Physical Cpu(9)\\% Util Time\"," : "\"12.34\",");
            break;
        default:
            s.insert(at, s.substr(rng() % (s.size() + 1), rng() % 300));
            break;
        }
    }
    return s;
}

// The usage file holds the fixed lines, then "cpus C", C cpuUsed lines,
// "cpus C", C cpuUtil lines, "cores K" and K coreUtil lines.
void expect_usage_shape(const std::string &u, const std::string &input)
{
    std::istringstream in(u);
    std::string line;
    int lines = 0;
    while (std::getline(in, line)) {
        ASSERT_TRUE(!line.empty() && line.back() == '\r') << input;
        ++lines;
    }
    ASSERT_GE(lines, 15) << input;
    std::size_t p = u.find("\r\ncpus ");
    ASSERT_NE(p, std::string::npos) << input;
    int c = std::stoi(u.substr(p + 7));
    ASSERT_GE(c, 0);
    ASSERT_LE(c, 1024);
    std::size_t k = u.find("\r\ncores ");
    ASSERT_NE(k, std::string::npos) << input;
    int cores = std::stoi(u.substr(k + 8));
    ASSERT_GE(cores, 0);
    ASSERT_LE(cores, 1024);
    ASSERT_EQ(lines, 12 + 1 + c + 1 + c + 1 + cores) << input;
}

TEST(CollectorFuzz, MutatedEsxtopSamplesKeepTheUsageFileShape)
{
    FixtureHost host;
    kesta_running = 1;
    isVMwareESXi_5 = 4;
    isVMwareClassic = 0;
    const std::string sample =
        host.read("/fixture/cmd/esxtop/" + std::string(kEsxtopKey) + ".out");
    ASSERT_FALSE(sample.empty());
    std::mt19937 rng(60000);
    // Every round runs the fixture commands, so the count stays small.
    int taken = 0;
    for (int round = 0; round < 60; ++round) {
        std::string input = mutate(sample, rng);
        host.answer("esxtop", kEsxtopKey, input);
        fs::remove(host.at(bbUsageFile));
        fs::remove(host.at(BBdone));
        get_usage();
        // A sample that does not read is none; one that does has the shape.
        ASSERT_EQ(host.exists(BBdone), host.exists(bbUsageFile)) << input.substr(0, 400);
        if (host.exists(BBdone)) {
            ++taken;
            expect_usage_shape(host.read(bbUsageFile), input.substr(0, 400));
        }
        if (::testing::Test::HasFatalFailure())
            return;
    }
    EXPECT_GT(taken, 5) << "mutated samples that still read as samples";
}

}  // namespace
