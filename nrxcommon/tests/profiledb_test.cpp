/*
 * Checks the table of registered profiles: its contents and cross-references, the search that
 * turns an organisation, name and version into an object path, and the fixed paths to the two
 * computer systems. The fixture gives NRXUtil a broker and fills the table before each test, so
 * the tests start from the 49 built-in rows. Records are fetched by position, starting at 0, while
 * profiles refer to each other by id, starting at 1. Searches run in row order, which makes the
 * order of the rows part of the behaviour.
 */
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "CmpiCpp.h"
#include "Logger.h"
#include "LoggerCapture.h"
#include "NRXUtil.h"
#include "ProfileDB.h"
#include "cimhost.h"

namespace {

using NRX::PRPDBRec;

class ProfileDBTest : public ::testing::Test {
protected:
    ProfileDBTest() : logger("test"), table(logger)
    {
        NRX::NRXUtil::setBroker(CmpiCpp::CmpiBroker(server.broker()));
        table.initialize();
    }

    std::string keyText(CmpiCpp::CmpiObjectPath const& path, char const* key)
    {
        return path.getKey(key).str();
    }

    // Members are built in this order, whatever the initialiser list says, and table needs logger
    // to exist already. The table is also destroyed first, while the logger and the server are
    // still alive.
    cimhost::Server server;
    Logger logger;
    NRX::ProfileDB table;
};

TEST_F(ProfileDBTest, FortyNineRowsWithConsistentLists)
{
    ASSERT_EQ(49u, table.getNumRecords());
    std::set<int> ids;
    for (unsigned i = 0; i < table.getNumRecords(); ++i) {
        PRPDBRec r;
        ASSERT_EQ(0, table.getRecord(i, r));
        SCOPED_TRACE(r.name);
        // Record i holds id i + 1, so the ids run from 1 to 49 without gaps or repeats. A row
        // inserted in the middle would shift the ids that other rows refer to.
        EXPECT_EQ(static_cast<int>(i) + 1, r.id);
        // Only organisation 1 needs the extra text that names it; every other row must leave it
        // empty, because the path search compares it too.
        EXPECT_EQ(r.organisation == 1 ? "QV DUZU RI" : "", r.otherOrganisation);
        EXPECT_EQ(r.classNames.size(), r.nameSpaces.size());
        for (auto const& ns : r.nameSpaces)
            EXPECT_EQ("root/qvq", ns);
        // Every referenced or extended profile is a row of the table.
        for (int ref : r.referencedProfiles)
            EXPECT_TRUE(ref >= 1 && ref <= 49) << ref;
        for (int ext : r.extendedProfiles)
            EXPECT_TRUE(ext >= 1 && ext <= 49) << ext;
        ids.insert(r.id);
    }
    EXPECT_EQ(49u, ids.size());

    // Positions are one less than ids: record 13 is id 14 and refers to all the rows before it, 1
    // to 13, while record 48 is id 49 and refers to 48.
    PRPDBRec first, base, hhrc, last;
    table.getRecord(0, first);
    table.getRecord(13, base);
    table.getRecord(21, hhrc);
    table.getRecord(48, last);
    EXPECT_EQ(10u, first.classNames.size());
    EXPECT_EQ("NRX_FCHBAFirmwareIdentitiBIOS", first.classNames[3]);
    EXPECT_EQ((std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13}), base.referencedProfiles);
    EXPECT_EQ((std::vector<int>{2, 15, 16, 1, 17, 18, 19, 20, 21}), hhrc.referencedProfiles);
    EXPECT_EQ(49, last.id);
    EXPECT_EQ("QV Configuration Data Collection", last.name);
    EXPECT_EQ(std::vector<std::string>{"QV Configuration Data Collection"}, last.profileNames);
    EXPECT_EQ(std::vector<int>{48}, last.referencedProfiles);
    EXPECT_EQ(std::vector<std::string>{"NRX_SIDataCollection"}, last.classNames);

    // Position 49 is one past the last record. The call returns 4 and leaves the target as it was,
    // shown by the id 77 surviving.
    PRPDBRec untouched;
    untouched.id = 77;
    EXPECT_EQ(4, table.getRecord(49, untouched));
    EXPECT_EQ(77, untouched.id);
}

TEST_F(ProfileDBTest, RegisteredProfilePaths)
{
    // Organisation, its extra text and the name must all match exactly, including letter case. An
    // empty version accepts any and takes the first row: "QV Profile Registration" alone gives id
    // 39, while version 2.1.0 passes over it to id 48. "Fan" belongs to organisation 2 with no
    // extra text, so giving it one finds nothing.
    struct Case {
        int organisation;
        char const* other;
        char const* name;
        char const* version;
        char const* instanceId;  // null: no match
    } const cases[] = {
        {1, "QV DUZU RI", "QV Base Server", "", "QVQ:26"},
        {1, "QV DUZU RI", "QV Base Server", "3.2.0", "QVQ:26"},
        {1, "QV DUZU RI", "QV Base Server", "3.1.0", nullptr},
        {2, "", "Fan", "", "QVQ:3"},
        {1, "QV DUZU RI", "Fan", "", nullptr},
        {2, "QV DUZU RI", "Fan", "", nullptr},
        {1, "QV DUZU RI", "QV Profile Registration", "", "QVQ:39"},
        {1, "QV DUZU RI", "QV Profile Registration", "2.1.0", "QVQ:48"},
        {11, "", "FC HBA", "1.3.0", "QVQ:24"},
        {1, "QV DUZU RI", "qv base server", "", nullptr},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + c.version);
        auto const path = table.getECTPpath(c.organisation, c.other, c.name, c.version);
        if (c.instanceId == nullptr) {
            // No match is reported as an empty path and not as an exception, so callers have to
            // test for it before reading keys.
            EXPECT_TRUE(path.empty());
            continue;
        }
        ASSERT_FALSE(path.empty());
        EXPECT_EQ("interop", path.getNameSpace().str());
        EXPECT_EQ("NRX_RegisteredProfile", path.getClassName().str());
        EXPECT_EQ(NRX::NRXUtil::getHostName(), path.getHost().str());
        EXPECT_EQ(1u, path.getKeyCount());
        EXPECT_EQ(c.instanceId, keyText(path, "InstanceID"));
    }
}

TEST_F(ProfileDBTest, RepeatedInitialisationAppendsButMatchesFirstSet)
{
    // A hand-made row ahead of a second set: the first match wins.
    char const* none[] = {nullptr};
    // Lists are passed without a length: a null pointer ends the names and 0 ends the ids, which
    // works because real ids start at 1. These are therefore empty lists.
    int const noIds[] = {0};
    table.make(PRPDBRec(900, 2, "", "Fan", "9.9.9", none, none, none, noIds, noIds));
    table.initialize();
    // 49 built-in rows, one made by hand and 49 more give 99. Without a version the search stops
    // at id 3 in the first set; with 9.9.9 it passes that row and reaches id 900, whose InstanceID
    // comes from the id and not from the position.
    EXPECT_EQ(99u, table.getNumRecords());
    EXPECT_EQ("QVQ:3", keyText(table.getECTPpath(2, "", "Fan", ""), "InstanceID"));
    EXPECT_EQ("QVQ:900", keyText(table.getECTPpath(2, "", "Fan", "9.9.9"), "InstanceID"));
}

TEST_F(ProfileDBTest, ScopedComputerSystemPaths)
{
    std::string const host = NRX::NRXUtil::getHostName();
    auto const cs = table.getScopedPathToComputerSystem();
    EXPECT_EQ("root/qvq", cs.getNameSpace().str());
    EXPECT_EQ("NRX_ComputerSystem", cs.getClassName().str());
    EXPECT_EQ(host, cs.getHost().str());
    EXPECT_EQ("NRX_ComputerSystem", keyText(cs, "CreationClassName"));
    EXPECT_EQ(host, keyText(cs, "Name"));

    // Both paths carry the same host, but this one's Name key is the system UUID, where the path
    // above uses the host name. The two keys are not interchangeable.
    auto const fc = table.getScopedPathToFCHBAComputerSystem();
    EXPECT_EQ("root/qvq", fc.getNameSpace().str());
    EXPECT_EQ("NRX_FCHBAComputerSystem", fc.getClassName().str());
    EXPECT_EQ(host, fc.getHost().str());
    EXPECT_EQ("NRX_FCHBAComputerSystem", keyText(fc, "CreationClassName"));
    EXPECT_EQ(NRX::NRXUtil::getSystemUUID(logger), keyText(fc, "Name"));
}

TEST(ProfileDB, LogsUnderItsOwnSource)
{
    std::vector<nrxlog::Record> lines;
    nrxlog::setSink([&lines](nrxlog::Record const& r) { lines.push_back(r); });
    {
        // The inner block destroys the table while the sink is still set, so its "dxtor()" line is
        // captured. It is the only line: construction and filling the table log nothing.
        Logger logger("provider");
        NRX::ProfileDB table(logger);
        table.initialize();
    }
    nrxlog::clearSink();
    ASSERT_EQ(1u, lines.size());
    EXPECT_EQ("provider:ProfileDB", lines[0].source);
    EXPECT_EQ("dxtor()", lines[0].message);
}

}  // namespace
