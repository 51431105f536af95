// The request parsers of the test CIM server read text typed or scripted by
// a user: bounded random mutations of good paths and arguments must be
// refused or parsed, never read out of bounds or crash.
#include "cimhost.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace {

std::vector<std::string> const kPaths = {
    "root/qvq:NRX_TestThing",
    "//host/root/qvq:NRX_TestThing.CreationClassName=\"NRX_TestThing\",Name=\"a\"",
    "root/qvq:NRX_TestLink.Antecedent=\"root/qvq:NRX_TestThing.Name=\\\"a\\\"\",Dependent=3",
    "interop:NRX_RegisteredProfile.InstanceID=\"QVQ:26\"",
};

std::vector<std::string> const kArgs = {
    "Level=uint16:7", "Name=string:abc", "Flag=boolean:true", "Big=sint64:-9223372036854775808",
    "Ref=ref:root/qvq:NRX_TestThing.Name=\"a\"", "Real=real64:1.5",
};

std::string mutate(std::string s, std::mt19937 &rng)
{
    std::uniform_int_distribution<int> op(0, 3);
    std::uniform_int_distribution<int> byte(0, 255);
    int edits = 1 + static_cast<int>(rng() % 4);
    for (int e = 0; e < edits; ++e) {
        size_t at = s.empty() ? 0 : rng() % (s.size() + 1);
        switch (op(rng)) {
        case 0:  // insert a byte, often one the grammar cares about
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
    std::mt19937 rng(20240611);
    for (auto const &good : kPaths) {
        CMPIObjectPath *p = cimhost::parsePath(good);
        ASSERT_NE(p, nullptr) << good;
        p->ft->release(p);
    }
    int parsed = 0;
    for (int i = 0; i < 20000; ++i) {
        std::string text = mutate(kPaths[rng() % kPaths.size()], rng);
        std::string error;
        if (CMPIObjectPath *p = cimhost::parsePath(text, &error)) {
            (void)cimhost::pathText(p);
            p->ft->release(p);
            ++parsed;
        } else {
            EXPECT_FALSE(error.empty()) << text;
        }
        CMPIArgs *args = cimhost::newArgs();
        std::string arg = mutate(kArgs[rng() % kArgs.size()], rng);
        if (cimhost::addArgText(args, arg, &error))
            (void)cimhost::argsText(args);
        args->ft->release(args);
    }
    EXPECT_GT(parsed, 0);
}

}  // namespace
