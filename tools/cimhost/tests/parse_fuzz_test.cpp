// The request parsers of the test CIM server read text typed or scripted by
// a user: bounded random mutations of good paths and arguments must be
// refused or parsed, never read out of bounds or crash.
#include "cimhost.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace {

// The third path nests a path in a key with escaped quotes, so edits also hit the handling of
// backslashes.
std::vector<std::string> const kPaths = {
    "root/qvq:NRX_TestThing",
    "//host/root/qvq:NRX_TestThing.CreationClassName=\"NRX_TestThing\",Name=\"a\"",
    "root/qvq:NRX_TestLink.Antecedent=\"root/qvq:NRX_TestThing.Name=\\\"a\\\"\",Dependent=3",
    "interop:NRX_RegisteredProfile.InstanceID=\"QVQ:26\"",
};

// Big is the lowest 64-bit signed number. Its magnitude is one more than the highest positive
// value, so it cannot be read as a positive sint64 and then negated.
std::vector<std::string> const kArgs = {
    "Level=uint16:7", "Name=string:abc", "Flag=boolean:true", "Big=sint64:-9223372036854775808",
    "Ref=ref:root/qvq:NRX_TestThing.Name=\"a\"", "Real=real64:1.5",
    "When=datetime:20240229235959.123456+060",
};

// The last text is an interval, marked by a colon where the others have the sign of an offset.
std::vector<std::string> const kDateTimes = {
    "20240229235959.123456+060",
    "19700101000000.000000+000",
    "00000012010203.000004:000",
};

// Makes one to four random edits on its own copy of the text. The generator is passed by
// reference, so each call continues the sequence instead of repeating the same edits.
std::string mutate(std::string s, std::mt19937 &rng)
{
    std::uniform_int_distribution<int> op(0, 3);
    std::uniform_int_distribution<int> byte(0, 255);
    int edits = 1 + static_cast<int>(rng() % 4);
    for (int e = 0; e < edits; ++e) {
        // The position may equal the size, which is valid for inserting at the end. Deleting and
        // replacing need an existing byte and check for it; cutting can never lengthen the text.
        size_t at = s.empty() ? 0 : rng() % (s.size() + 1);
        switch (op(rng)) {
        case 0:  // insert a byte, often one the grammar cares about
            // The literal holds seven characters, so the index 0 to 6 never reaches its closing
            // null. The other half of the inserts takes any byte, zero included.
            s.insert(at, 1, rng() % 2 ? "\"\\.,=:/"[rng() % 7] : static_cast<char>(byte(rng)));
            break;
        case 1:  // delete
            if (at < s.size())
                s.erase(at, 1);
            break;
        case 2:  // cut
            s.resize(at);
            break;
        default:  // replace
            if (at < s.size())
                s[at] = static_cast<char>(byte(rng));
        }
    }
    return s;
}

TEST(CimhostParsers, MutatedPathsAndArgumentsNeverCrash)
{
    // A fixed seed repeats the same texts from run to run with one standard library; the
    // distributions used in mutate may give other numbers with another.
    std::mt19937 rng(20240611);
    // The unedited paths have to parse first, or the loop below might be testing nothing but
    // refusals.
    for (auto const &good : kPaths) {
        CMPIObjectPath *p = cimhost::parsePath(good);
        ASSERT_NE(p, nullptr) << good;
        p->ft->release(p);
    }
    int parsed = 0;
    for (int i = 0; i < 20000; ++i) {
        std::string text = mutate(kPaths[rng() % kPaths.size()], rng);
        std::string error;
        // A path that was accepted is also printed, since odd but valid content could upset the
        // printing as well as the parsing.
        if (CMPIObjectPath *p = cimhost::parsePath(text, &error)) {
            (void)cimhost::pathText(p);
            p->ft->release(p);
            ++parsed;
        } else {
            // A refusal must say why. The error text is new in each round, so an old message
            // cannot satisfy this.
            EXPECT_FALSE(error.empty()) << text;
        }
        CMPIArgs *args = cimhost::newArgs();
        std::string arg = mutate(kArgs[rng() % kArgs.size()], rng);
        if (cimhost::addArgText(args, arg, &error))
            (void)cimhost::argsText(args);
        // The arguments are released whether or not the text was added to them.
        args->ft->release(args);
    }
    // Guards the loop against passing merely because every edited text was refused.
    EXPECT_GT(parsed, 0);
}

// A datetime text that parses prints back as a text that parses to the
// same value.
TEST(CimhostParsers, MutatedDateTimesParseThenRebuild)
{
    std::mt19937 rng(20240612);
    int parsed = 0;
    for (int i = 0; i < 20000; ++i) {
        std::string text = mutate(kDateTimes[rng() % kDateTimes.size()], rng);
        unsigned long long usec = 0;
        bool interval = false;
        if (!cimhost::parseDateTime(text, usec, interval))
            continue;
        ++parsed;
        CMPIDateTime *dt = cimhost::newDateTime(usec, interval);
        std::string again = cimhost::dateTimeText(dt);
        dt->ft->release(dt);
        unsigned long long usec2 = 0;
        // Starts as the opposite of the expected value, so the check below also shows that
        // parseDateTime wrote it.
        bool interval2 = !interval;
        ASSERT_TRUE(cimhost::parseDateTime(again, usec2, interval2)) << text << " -> " << again;
        EXPECT_EQ(usec2, usec) << text;
        EXPECT_EQ(interval2, interval) << text;
    }
    EXPECT_GT(parsed, 0);
}

// Hand-worked values: the offset is subtracted, leap days count, and texts
// of the wrong shape or an impossible date are refused.
TEST(CimhostParsers, DateTimeTexts)
{
    // The value counts microseconds, since the start of 1970 or as the length of an interval. One
    // o'clock at +060 is midnight UTC, so the extra .000001 gives 1. The first of March 2024 lies
    // 86400000000 above the 29th of February. One day and 1.5 seconds make 86401500000.
    struct Case {
        char const *text;
        bool ok;
        unsigned long long usec;
        bool interval;
    } const cases[] = {
        {"19700101000000.000000+000", true, 0, false},
        {"19700101010000.000001+060", true, 1, false},
        {"19691231230000.000000-060", true, 0, false},
        {"20240301000000.000000+000", true, 1709251200000000ULL, false},
        {"20240229000000.000000+000", true, 1709164800000000ULL, false},
        {"00000001000001.500000:000", true, 86401500000ULL, true},
        {"20230229000000.000000+000", false, 0, false},
        {"20241301000000.000000+000", false, 0, false},
        {"20240101240000.000000+000", false, 0, false},
        {"19691231235959.000000+000", false, 0, false},
        {"00000001000001.500000:001", false, 0, false},
        {"2024010100000.000000+000", false, 0, false},
        {"20240101000000,000000+000", false, 0, false},
        {"2024010100000*.000000+000", false, 0, false},
        {"", false, 0, false},
    };
    for (auto const &c : cases) {
        unsigned long long usec = 0;
        bool interval = false;
        EXPECT_EQ(cimhost::parseDateTime(c.text, usec, interval), c.ok) << c.text;
        // The outputs are compared only for accepted texts; nothing is expected of them after a
        // refusal.
        if (c.ok) {
            EXPECT_EQ(usec, c.usec) << c.text;
            EXPECT_EQ(interval, c.interval) << c.text;
        }
    }
}

}  // namespace
