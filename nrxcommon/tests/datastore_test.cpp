#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "DataStore.h"
#include "DataStoreTxt.h"
#include "LoggerCapture.h"
#include "fixture_host.h"

namespace {

namespace fs = std::filesystem;
using kesta::testing::FixtureHost;

constexpr char kFile[] = "/etc/cim/abc.txt";

class DataStoreTest : public ::testing::Test {
protected:
    DataStoreTest() : host("") { fs::create_directories(host.at("/etc/cim")); }

    std::unique_ptr<NRX::DataStore> open(std::string const& name = "abc")
    {
        return std::unique_ptr<NRX::DataStore>(NRX::makeDataStore(name));
    }
    std::string file() const { return host.read(kFile); }

    FixtureHost host;
};

TEST_F(DataStoreTest, NewStoreCreatesEmptyFileWithStickyOwnerMode)
{
    ASSERT_FALSE(host.exists(kFile));
    auto store = open();
    ASSERT_TRUE(host.exists(kFile));
    struct stat st {};
    ASSERT_EQ(0, ::stat(host.at(kFile).c_str(), &st));
    EXPECT_EQ(01600u, st.st_mode & 07777u);
    EXPECT_EQ(0, st.st_size);
}

TEST_F(DataStoreTest, OpeningFailsWithSystemErrorWhenDirectoryMissing)
{
    fs::remove_all(host.at("/etc/cim"));
    try {
        open();
        FAIL() << "no error";
    } catch (NRX::DataStoreError const& e) {
        EXPECT_EQ(std::string(std::strerror(ENOENT)), e.getMessage());
    }
}

TEST_F(DataStoreTest, RecordsAreCrlfLinesReplacedInPlaceOrRewritten)
{
    auto store = open();
    EXPECT_EQ(0, store->storeString("alpha", "one"));
    EXPECT_EQ(0, store->storeString("beta", "two"));
    EXPECT_EQ(0, store->storeString("gamma", "three"));
    EXPECT_EQ("alpha one\r\nbeta two\r\ngamma three\r\n", file());

    // Same length: the record is rewritten where it stands.
    EXPECT_EQ(0, store->storeString("beta", "TWO"));
    EXPECT_EQ("alpha one\r\nbeta TWO\r\ngamma three\r\n", file());

    // Longer and shorter values keep every other record and the order.
    EXPECT_EQ(0, store->storeString("alpha", "a-much-longer-value"));
    EXPECT_EQ("alpha a-much-longer-value\r\nbeta TWO\r\ngamma three\r\n", file());
    EXPECT_EQ(0, store->storeString("alpha", "1"));
    EXPECT_EQ("alpha 1\r\nbeta TWO\r\ngamma three\r\n", file());
    EXPECT_EQ("1", store->fetchString("alpha"));
    EXPECT_EQ("TWO", store->fetchString("beta"));
    EXPECT_EQ("three", store->fetchString("gamma"));
    EXPECT_TRUE(store->exists("gamma"));
    EXPECT_FALSE(store->exists("delta"));
    EXPECT_EQ("", store->fetchString("delta"));
}

TEST_F(DataStoreTest, LookupsLogUnderTheStoreSource)
{
    std::vector<nrxlog::Record> lines;
    nrxlog::setSink([&lines](nrxlog::Record const& r) { lines.push_back(r); });
    {
        auto store = open();
        store->storeString("k", "v");
        store->fetchString("k");
        store->fetchString("absent");
    }
    nrxlog::clearSink();
    std::vector<std::string> messages;
    for (auto const& r : lines) {
        EXPECT_EQ("DataStore", r.source);
        messages.push_back(r.message);
    }
    std::vector<std::string> const expected = {
        "cxtor()",
        "_filename is " + host.at(kFile),
        "fopen() success!",
        "storeString():",
        "storeString() appending new key in db!",
        "fetchString():",
        "private exists():",
        "fetchString() found key in db!",
        "fetchString():",
        "private exists():",
        "fetchString() did not find key in db!",
        "dxtor()",
    };
    EXPECT_EQ(expected, messages);
}

TEST_F(DataStoreTest, RemoveRewritesTheRemainingRecordsInOrder)
{
    auto store = open();
    store->storeString("a", "1");
    store->storeString("b", "2");
    store->storeString("c", "3");

    EXPECT_EQ(0, store->remove("b"));
    EXPECT_EQ("a 1\r\nc 3\r\n", file());
    EXPECT_EQ(0, store->remove("absent"));
    EXPECT_EQ("a 1\r\nc 3\r\n", file());
    EXPECT_FALSE(store->exists("b"));

    // The store keeps working on the reopened file.
    EXPECT_EQ(0, store->storeString("d", "4"));
    EXPECT_EQ("a 1\r\nc 3\r\nd 4\r\n", file());
    EXPECT_EQ(0, store->remove("a"));
    EXPECT_EQ(0, store->remove("c"));
    EXPECT_EQ(0, store->remove("d"));
    EXPECT_EQ("", file());
}

TEST_F(DataStoreTest, TypedValuesAndTheirDefaults)
{
    auto store = open();
    EXPECT_EQ(0u, store->fetchUint64("n"));
    EXPECT_EQ(-1, store->fetchTimeT("t"));
    EXPECT_FALSE(store->fetchBool("f"));

    EXPECT_EQ(0, store->storeUint64("n", 18446744073709551615ull));
    EXPECT_EQ(0, store->storeTimeT("t", -1234567890L));
    EXPECT_EQ(0, store->storeBool("f", true));
    EXPECT_EQ(0, store->storeBool("g", false));
    EXPECT_EQ("n 18446744073709551615\r\nt -1234567890\r\nf 1\r\ng 0\r\n", file());
    EXPECT_EQ(18446744073709551615ull, store->fetchUint64("n"));
    EXPECT_EQ(-1234567890L, store->fetchTimeT("t"));
    EXPECT_TRUE(store->fetchBool("f"));
    EXPECT_FALSE(store->fetchBool("g"));

    // A value that is not a number of the asked type gives the default.
    store->storeString("n", "12abc");
    store->storeString("t", "x");
    EXPECT_EQ(0u, store->fetchUint64("n"));
    EXPECT_EQ(-1, store->fetchTimeT("t"));
}

TEST_F(DataStoreTest, TwoStoresOnOneNameSeeEachOthersRecords)
{
    auto first = open();
    auto second = open();
    first->storeString("k", "v1");
    EXPECT_EQ("v1", second->fetchString("k"));
    second->storeString("k", "longer-v2");
    second->storeString("other", "x");
    EXPECT_EQ("longer-v2", first->fetchString("k"));
    first->remove("other");
    EXPECT_FALSE(second->exists("other"));
    EXPECT_EQ("longer-v2", second->fetchString("k"));

    first.reset();
    second.reset();
    auto again = open();
    EXPECT_EQ("longer-v2", again->fetchString("k"));
}

TEST_F(DataStoreTest, WordsTheFormatCannotCarryAreRefused)
{
    auto store = open();
    store->storeString("keep", "me");
    std::string const before = file();
    std::string const longest(NRX::DataStoreMaxWord, 'x');
    std::string const tooLong(NRX::DataStoreMaxWord + 1, 'x');
    struct Case {
        std::string key, value;
    } const cases[] = {
        {"", "v"}, {"k", ""}, {"a b", "v"}, {"k", "a b"}, {"a\tb", "v"}, {"k", "v\r\nx y"},
        {tooLong, "v"}, {"k", tooLong}, {std::string("a\0b", 3), "v"},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.key.substr(0, 8) + "|" + c.value.substr(0, 8));
        EXPECT_EQ(NRX::DataStoreRefused, store->storeString(c.key, c.value));
        EXPECT_FALSE(store->exists(c.key));
        EXPECT_EQ("", store->fetchString(c.key));
    }
    EXPECT_EQ(NRX::DataStoreRefused, store->remove("a b"));
    EXPECT_EQ(NRX::DataStoreRefused, store->remove(tooLong));
    EXPECT_EQ(before, file());

    // The longest word allowed round-trips, as key and as value.
    EXPECT_EQ(0, store->storeString(longest, longest));
    EXPECT_EQ(longest, store->fetchString(longest));
    EXPECT_EQ("me", store->fetchString("keep"));
}

TEST_F(DataStoreTest, FailedReopenAfterRemoveClosesTheStore)
{
    auto store = open();
    store->storeString("a", "1");
    store->storeString("b", "2");
    // The file is replaced by a folder: neither reopen can succeed.
    fs::remove(host.at(kFile));
    fs::create_directory(host.at(kFile));
    EXPECT_THROW(store->remove("a"), NRX::DataStoreError);

    EXPECT_EQ(NRX::DataStoreNotOpen, store->storeString("a", "1"));
    EXPECT_EQ(NRX::DataStoreNotOpen, store->storeUint64("n", 1));
    EXPECT_EQ(NRX::DataStoreNotOpen, store->remove("a"));
    EXPECT_EQ("", store->fetchString("b"));
    EXPECT_FALSE(store->exists("b"));
    EXPECT_EQ(-1, store->fetchTimeT("b"));
}

TEST_F(DataStoreTest, FailedRewriteOnReplaceClosesTheStore)
{
    auto store = open();
    store->storeString("a", "1");
    fs::remove(host.at(kFile));
    fs::create_directory(host.at(kFile));
    EXPECT_EQ(NRX::DataStoreNotOpen, store->storeString("a", "longer"));
    EXPECT_EQ(NRX::DataStoreNotOpen, store->storeString("a", "1"));
    EXPECT_EQ("", store->fetchString("a"));
}

TEST_F(DataStoreTest, HandEditedFilesAreReadAndKeptSound)
{
    std::string const big(3000, 'z');
    host.write(kFile, "  a 1\n\n\tb   22\r\n" + big + " huge\r\nc 3");
    auto store = open();
    EXPECT_EQ("1", store->fetchString("a"));
    EXPECT_EQ("22", store->fetchString("b"));
    EXPECT_EQ("3", store->fetchString("c"));
    EXPECT_FALSE(store->exists(big.substr(0, NRX::DataStoreMaxWord)));

    // A new key after a last record without line end starts its own line.
    EXPECT_EQ(0, store->storeString("d", "4"));
    EXPECT_EQ("3", store->fetchString("c"));
    EXPECT_EQ("4", store->fetchString("d"));
    // A same-length value in a record not laid out plainly: the file is
    // written again rather than patched over its neighbours.
    EXPECT_EQ(0, store->storeString("b", "99"));
    EXPECT_EQ("a 1\r\nb 99\r\n" + big + " huge\r\nc 3\r\nd 4\r\n", file());
}

TEST_F(DataStoreTest, LastWordWithoutValueDoesNotSwallowNewRecords)
{
    host.write(kFile, "a 1\r\norphan");
    auto store = open();
    EXPECT_EQ(0, store->storeString("b", "2"));
    EXPECT_EQ("1", store->fetchString("a"));
    EXPECT_EQ("2", store->fetchString("b"));
    EXPECT_EQ(0, store->storeString("c", "3"));
    EXPECT_EQ("a 1\r\nb 2\r\nc 3\r\n", file());
}

// Random file contents and operations: no crash or overread, and a stored
// key never disturbs the values of the other keys.
TEST_F(DataStoreTest, FuzzedFilesKeepOtherRecordsIntact)
{
    std::mt19937 rng(1234);
    char const alphabet[] = "ab01 \r\n\t\v\f-xyz";
    auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
    auto word = [&] {
        std::string w(1 + pick(6), 'a');
        for (auto& c : w)
            c = "abkey0123"[pick(9)];
        return w;
    };
    for (int round = 0; round < 300; ++round) {
        std::string content;
        int const len = pick(200);
        for (int i = 0; i < len; ++i)
            content += alphabet[pick(sizeof alphabet - 1)];
        if (pick(10) == 0)
            content += std::string(1500 + pick(1000), 'q');
        host.write(kFile, content);
        auto store = open();

        std::map<std::string, std::string> seen;
        for (char const* k : {"a", "b", "ab", "key", "k0", "y", "0"})
            if (store->exists(k))
                seen[k] = store->fetchString(k);
        for (int op = 0; op < 6; ++op) {
            std::string const k = word();
            if (pick(4) == 0) {
                ASSERT_EQ(0, store->remove(k));
                seen.erase(k);
                ASSERT_FALSE(store->exists(k));
            } else {
                std::string const v = word() + std::string(pick(3), 'v');
                ASSERT_EQ(0, store->storeString(k, v));
                seen[k] = v;
            }
            for (auto const& [key, value] : seen)
                ASSERT_EQ(value, store->fetchString(key)) << "round " << round << " key " << key;
        }
    }
}

}  // namespace
