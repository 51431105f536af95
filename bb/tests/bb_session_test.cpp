// The session layer: class and feeders registered on the first record,
// every descriptor in its order, the blob limits, and re-registration on
// an invalid handle.
#include "bb_test_util.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using bbtest::SimHost;

namespace {

// Code descriptors and how many field descriptors follow each, in order.
const std::vector<std::pair<int, int>> kDescriptorOrder = {
    {1, 0}, {2, 0}, {3, 10}, {5, 6}, {16, 6}, {6, 6}, {7, 5}, {18, 5}, {19, 4},
    {20, 4}, {8, 6}, {9, 6}, {10, 4}, {11, 5}, {12, 4}, {13, 2}, {15, 2},
};

// Turns the uploaded descriptors into pairs of code and field count. Selection 2 opens a new pair
// and every other record adds one to the latest, so code 3 followed by ten fields gives {3, 10}; a
// field before the first code is dropped.
std::vector<std::pair<int, int>> descriptor_order(const std::vector<bbtest::Rec> &descs)
{
    std::vector<std::pair<int, int>> got;
    for (const auto &d : descs) {
        if (d.num("selection") == 2)
            got.push_back({static_cast<int>(d.num("code")), 0});
        else if (!got.empty())
            ++got.back().second;
    }
    return got;
}

TEST(BbSession, FirstRecordRegistersAndUploadsEveryDescriptorInOrder)
{
    SimHost s("");
    // Set before the first record, because registration takes the array feeder's element count
    // from it.
    totalCPUs = 4;
    ASSERT_TRUE(LogRecord(BB_CODE_KESTA_OS_BOOT, nullptr, 0, nullptr));

    auto alloc = s.records("alloc");
    ASSERT_EQ(alloc.size(), 1u);
    EXPECT_EQ(alloc[0].raw("name"), "KESTA");
    auto reg = s.records("register");
    ASSERT_EQ(reg.size(), 2u);
    // The main feeder registers first with room for the largest blob, 962 bytes; the array feeder
    // follows with 8-byte elements.
    EXPECT_EQ(reg[0].num("size"), 962);
    EXPECT_EQ(reg[0].num("flags"), 0);
    EXPECT_EQ(reg[1].num("size"), 8);
    EXPECT_EQ(reg[1].num("flags"), 0x0C000000);
    EXPECT_EQ(reg[1].num("count"), 4);  // one element per known CPU

    auto descs = s.records("descriptor");
    EXPECT_EQ(descriptor_order(descs), kDescriptorOrder);
    for (const auto &d : descs) {
        EXPECT_EQ(d.num("class"), 33);
        EXPECT_EQ(d.num("size"), 96);
        EXPECT_EQ(d.num("visibility"), 1);
        EXPECT_EQ(d.num("flags"), d.num("selection") == 2 ? 0x84 : 0x8C);
        // code 13 is described through the array feeder
        EXPECT_EQ(d.num("handle"), d.num("code") == 13 ? 257 : 256) << d.line;
    }
    // A field keeps the code's severity under its own data type.
    auto find = [&](int code, int field) {
        for (const auto &d : descs)
            if (d.num("selection") == 3 && d.num("code") == code && d.num("field") == field)
                return d;
        // An empty record makes num() return -999999 and raw() an empty string, so a missing
        // descriptor fails the checks below rather than crashing.
        return bbtest::Rec{};
    };
    EXPECT_EQ(find(11, 2).num("sevtype"), 0x24);
    EXPECT_EQ(find(11, 2).raw("text"), "CPU Load Avg (1 min)");
    EXPECT_EQ(find(5, 0).num("sevtype"), 0x65);  // signal bits, configuration
    EXPECT_EQ(find(3, 8).num("sevtype"), 0x15);  // text
    EXPECT_EQ(find(13, 0).raw("text"), "PCPU 0 USED %");
    EXPECT_EQ(find(13, 1).raw("text"), "PCPU 0 UTIL %");
    EXPECT_EQ(find(12, 0).num("format"), 8);

    // Later records only set the code and log.
    ASSERT_TRUE(LogRecord(BB_CODE_KESTA_OS_SHUTDOWN, nullptr, 0, nullptr));
    EXPECT_EQ(s.records("descriptor").size(), descs.size());
    EXPECT_EQ(s.records("register").size(), 2u);
    ASSERT_EQ(s.logged(2).size(), 1u);
    EXPECT_EQ(s.logged(2)[0].num("subtype"), 6);
}

TEST(BbSession, ArrayFeederRegistersForAllCpusWhenTheCountIsNotKnown)
{
    SimHost s("");
    ASSERT_TRUE(_BB_INIT());
    EXPECT_EQ(s.records("register")[1].num("count"), 1024);
}

// The binary part, each string with its NUL and one closing NUL must fit in 962 bytes together.
// Without strings no closing NUL is added, so 962 binary bytes still pass.
TEST(BbSession, BlobLimits)
{
    SimHost s("");
    std::string bin(962, '\x01');
    const std::string ten(10, 'a'), nine(9, 'a');
    const struct {
        int size;
        const char *str;  // one string, or none
        bool sent;
        long blob;
    } cases[] = {
        {962, nullptr, true, 962},
        {963, nullptr, false, 0},
        {950, ten.c_str(), false, 0},    // 950 + 11 + 1 > 962
        {950, nine.c_str(), true, 961},  // 950 + 10 + 1
        {0, "", true, 2},                // an empty string and the closing NUL
    };
    for (const auto &c : cases) {
        std::size_t before = s.logged(7).size();
        const char *strings[] = {c.str, nullptr};
        // The 963-byte case still points at readable memory, as the string's own terminating NUL
        // is byte 963.
        bool ok = _LogRecord(BB_CODE_KESTA_SOFTWARE, bin.data(), c.size, c.str ? strings : nullptr);
        EXPECT_EQ(ok, c.sent) << c.size;
        auto logs = s.logged(7);
        if (c.sent) {
            ASSERT_EQ(logs.size(), before + 1);
            EXPECT_EQ(logs.back().num("size"), c.blob);
        } else {
            EXPECT_EQ(logs.size(), before);
        }
    }
    EXPECT_FALSE(_LogRecord(BB_CODE_KESTA_SOFTWARE, nullptr, 4, nullptr));
    EXPECT_FALSE(_LogRecord(BB_CODE_KESTA_SOFTWARE, bin.data(), -1, nullptr));
}

TEST(BbSession, StringsFollowTheBinaryPartEachWithItsNul)
{
    SimHost s("");
    BB_KESTA_SoftwareData d{3};
    const char *strings[] = {"VMW", "ntg3", nullptr};
    ASSERT_TRUE(LogRecord(BB_CODE_KESTA_SOFTWARE, &d, sizeof d, strings));
    auto r = s.logged(7);
    ASSERT_EQ(r.size(), 1u);
    // The value 3 takes two bytes, low byte first; then come VMW and ntg3, each with its NUL, and
    // the closing NUL.
    EXPECT_EQ(r[0].raw("data"), "0300" "564d5700" "6e74673300" "00");
    EXPECT_EQ(r[0].strings(), (std::vector<std::string>{"VMW", "ntg3"}));
}

TEST(BbSession, InvalidHandleOnCodeSetRegistersOnceAndRetries)
{
    SimHost s("");
    ASSERT_TRUE(LogRecord(BB_CODE_KESTA_OS_BOOT, nullptr, 0, nullptr));
    // After this the next code set is answered with an invalid handle; the call registers both
    // feeders again, 2 + 2 = 4, and still logs its record.
    ASSERT_EQ(s.ctl("dhx invalidate"), "ok");
    ASSERT_TRUE(LogRecord(BB_CODE_KESTA_OS_USAGE, nullptr, 0, nullptr));
    EXPECT_EQ(s.records("register").size(), 4u);  // both feeders, once more
    EXPECT_EQ(s.logged(11).size(), 1u);

    // A second 5 ends the call.
    s.ctl("dhx fail details 5 2");
    // Two failures in a row use up the single retry: one more registration round takes the count
    // from 4 to 6, and nothing further is logged.
    EXPECT_FALSE(LogRecord(BB_CODE_KESTA_OS_USAGE, nullptr, 0, nullptr));
    EXPECT_EQ(s.records("register").size(), 6u);
    EXPECT_EQ(s.logged(11).size(), 1u);
}

TEST(BbSession, InvalidHandleOnLogForgetsThatFeeder)
{
    SimHost s("");
    ASSERT_TRUE(LogRecord(BB_CODE_KESTA_OS_BOOT, nullptr, 0, nullptr));
    // Here the code is set but the data is refused. That call is not retried: it returns false and
    // leaves the handle at -1, so the next record registers both feeders again before it logs.
    s.ctl("dhx fail log 5");
    EXPECT_FALSE(LogRecord(BB_CODE_KESTA_OS_USAGE, nullptr, 0, nullptr));
    EXPECT_EQ(s_MainFeeder.Handle, -1);
    EXPECT_TRUE(LogRecord(BB_CODE_KESTA_OS_USAGE, nullptr, 0, nullptr));
    EXPECT_EQ(s.records("register").size(), 4u);
}

TEST(BbSession, InvalidHandleDuringUploadRetriesTheDescriptorOnce)
{
    SimHost s("");
    // After one failure the feeders register again and the same descriptor is repeated, so the
    // order still starts with code 1.
    s.ctl("dhx fail descriptor 5");
    ASSERT_TRUE(LogRecord(BB_CODE_KESTA_OS_BOOT, nullptr, 0, nullptr));
    EXPECT_EQ(descriptor_order(s.records("descriptor")).front(), (std::pair<int, int>{1, 0}));
    EXPECT_EQ(s.records("register").size(), 4u);

    // The first half left the descriptors marked as uploaded; without clearing that mark none
    // would be sent, and the failures set up next would not be met.
    bbtest::fresh_session();
    s.ctl("dhx fail descriptor 5 2");
    EXPECT_FALSE(LogRecord(BB_CODE_KESTA_OS_BOOT, nullptr, 0, nullptr));
    EXPECT_FALSE(s_DescriptorsUploaded);
}

TEST(BbSession, ResetFlagUploadsTheDescriptorsAgain)
{
    SimHost s("");
    ASSERT_TRUE(LogRecord(BB_CODE_KESTA_OS_BOOT, nullptr, 0, nullptr));
    std::size_t once = s.records("descriptor").size();
    setLumoReset(1);
    ASSERT_TRUE(LogRecord(BB_CODE_KESTA_OS_USAGE, nullptr, 0, nullptr));
    // The log holds both uploads, hence twice the first count. The flag is back at 0 afterwards,
    // so one request brings one further upload.
    EXPECT_EQ(s.records("descriptor").size(), 2 * once);
    EXPECT_EQ(Lumo_RESET, 0);
}

TEST(BbSession, ShutdownUnregistersBothFeeders)
{
    SimHost s("");
    _BB_SHUTDOWN();
    EXPECT_TRUE(s.records().empty());  // nothing registered: nothing to do
    ASSERT_TRUE(_BB_INIT());
    s.ctl("dhx fail unregister 3");  // the first failing does not lose the second
    _BB_SHUTDOWN();
    auto u = s.records("unregister");
    // The refused unregister is logged too, so two records show that the array feeder was still
    // unregistered after the main one failed.
    ASSERT_EQ(u.size(), 2u);
    EXPECT_EQ(u[0].num("handle"), 256);
    EXPECT_EQ(u[1].num("handle"), 257);
}

TEST(BbSession, StatusAndDisabledQueries)
{
    SimHost s("");
    EXPECT_EQ(BB_GET_DHX_STATUS(), 0);  // not registered: not asked
    EXPECT_TRUE(s.records("status").empty());
    ASSERT_TRUE(_BB_INIT());
    s.ctl("dhx cleared");
    // The cleared state is reported once: the first query gives 1 and the next 0.
    EXPECT_EQ(BB_GET_DHX_STATUS(), 1);
    EXPECT_EQ(BB_GET_DHX_STATUS(), 0);
    s.ctl("dhx disabled hw");
    EXPECT_EQ(BB_GET_DHX_DISABLED(), 9);
}

}  // namespace
