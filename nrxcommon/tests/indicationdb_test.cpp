// The alert text table: choosing a class's rows by class name and machine
// type, the placeholder row, lookups and the table's log lines.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "IndicationDB.h"
#include "LoggerCapture.h"
#include "indicationdb_uname.h"

namespace {

using indicationdb_test::HostMachine;

// The table with its rows in view.
struct TableView : NRX::IndicationDB {
    using NRX::IndicationDB::IndicationDB;
    using NRX::IndicationDB::make;
    using NRX::IndicationDB::rows;
};

// Only the key and the summary vary, and the key is also written out as the event id text. Rows
// such as row(5, "first") and row(5, "second") therefore share a key and differ in the summary
// alone, which lets a lookup test tell which of the two was copied.
NRX::IndDBRec row(int key, std::string const& summary) {
    return NRX::IndDBRec("NRX_Test", key, "QV Test", std::to_string(key), 3, "d", summary, 1, 0, "",
                         5, "", "", 1, "p", "r");
}

// Compares all sixteen columns with EXPECT, so one mismatch does not hide the next. A column added
// to IndDBRec must be added here as well, or the lookup tests will not notice when it fails to be
// copied.
void expectSameRow(NRX::IndDBRec const& a, NRX::IndDBRec const& b) {
    EXPECT_EQ(a.className, b.className);
    EXPECT_EQ(a.eventId, b.eventId);
    EXPECT_EQ(a.providerName, b.providerName);
    EXPECT_EQ(a.eventIdText, b.eventIdText);
    EXPECT_EQ(a.perceivedSeverity, b.perceivedSeverity);
    EXPECT_EQ(a.description, b.description);
    EXPECT_EQ(a.summary, b.summary);
    EXPECT_EQ(a.eventCategory, b.eventCategory);
    EXPECT_EQ(a.eventSubCategory, b.eventSubCategory);
    EXPECT_EQ(a.otherEventCategory, b.otherEventCategory);
    EXPECT_EQ(a.alertType, b.alertType);
    EXPECT_EQ(a.reservedText1, b.reservedText1);
    EXPECT_EQ(a.reservedText2, b.reservedText2);
    EXPECT_EQ(a.probableCause, b.probableCause);
    EXPECT_EQ(a.probableCauseDescription, b.probableCauseDescription);
    EXPECT_EQ(a.recommendedActions, b.recommendedActions);
}

class IndicationDBTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The sink keeps a pointer to this fixture, so TearDown has to clear it while records
        // still exists; a line logged later would be pushed into a destroyed vector.
        nrxlog::setSink([this](nrxlog::Record const& r) { records.push_back(r); });
    }
    void TearDown() override { nrxlog::clearSink(); }

    std::vector<std::string> messages() const {
        std::vector<std::string> out;
        for (auto const& r : records) {
            out.push_back(r.message);
        }
        return out;
    }

    Logger creator{"NRXTest"};
    std::vector<nrxlog::Record> records;
};

TEST_F(IndicationDBTest, LogsUnderItsOwnSourceFromConstructionToDestruction) {
    {
        // The host is set before the table is built because the machine type is consulted during
        // construction. The block ends before the messages are compared so that the destructor's
        // "dxtor()" line is among them.
        HostMachine host("x86_64");
        TableView table(creator, "NRX_FanIndication");
        NRX::IndDBRec out;
        EXPECT_EQ(table.getRecord(3, out), 0);
        EXPECT_EQ(out.summary, "Fan failed");
        // A miss returns 4, not a negative value or a boolean, and still logs its own pair of
        // lines.
        EXPECT_EQ(table.getRecord(7, out), 4);
    }
    EXPECT_EQ(messages(), (std::vector<std::string>{
                              "cxtor()", "making DB for non-bastion", "getRecord for event 3",
                              "Found record", "getRecord for event 7", "No record found.",
                              "dxtor()"}));
    for (auto const& r : records) {
        EXPECT_EQ(r.source, "NRXTest:IndicationDB");
        EXPECT_EQ(r.level, nrxlog::Level::Info);
    }
    // The ":IndicationDB" suffix belongs to the table's own logger; the logger passed in keeps its
    // source.
    EXPECT_EQ(creator.getLogSource(), "NRXTest");
}

// Which classes each kind of host knows, and what a table for an unknown
// class or an unidentified host holds.
TEST_F(IndicationDBTest, ChoosesRowsByMachineTypeAndClassName) {
    struct Case {
        char const* machine;  // null: identification fails
        char const* className;
        std::size_t rows;     // 0: the placeholder row alone
        char const* choiceLine;
    };
    // Both keys are compared exactly. "IA64" and "ia64x" are not "ia64", so they get the ten
    // non-bastion fan rows instead of the single bastion one, and a changed letter case or a
    // trailing space in the class name leads to the placeholder. A class may also be known to one
    // kind of host only: NRX_MCARecordLogIndication has one row on "ia64" and none on "x86_64".
    Case const cases[] = {
        {"x86_64", "NRX_FanIndication", 10, "making DB for non-bastion"},
        {"ia64", "NRX_FanIndication", 1, "making DB for bastion"},
        {"i686", "NRX_FanIndication", 10, "making DB for non-bastion"},
        {"IA64", "NRX_FanIndication", 10, "making DB for non-bastion"},
        {"ia64x", "NRX_FanIndication", 10, "making DB for non-bastion"},
        {"x86_64", "NRX_fanIndication", 0, "making DB for non-bastion"},
        {"x86_64", "NRX_FanIndication ", 0, "making DB for non-bastion"},
        {"x86_64", "", 0, "making DB for non-bastion"},
        {"x86_64", "NRX_MCARecordLogIndication", 0, "making DB for non-bastion"},
        {"x86_64", "NRX_SELRecordLogIndication", 0, "making DB for non-bastion"},
        {"ia64", "NRX_SASIndication", 0, "making DB for bastion"},
        {"ia64", "NRX_SCInstallerIndication", 0, "making DB for bastion"},
        {"ia64", "NRX_MCARecordLogIndication", 1, "making DB for bastion"},
        {nullptr, "NRX_FanIndication", 0, "making empty DB for failed uname"},
        {nullptr, "NRX_TesselonIndication", 0, "making empty DB for failed uname"},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(std::string(c.machine ? c.machine : "(fails)") + " " + c.className);
        // The previous pass's table logged "dxtor()" when its scope ended, after that pass had
        // compared its messages, so the records are emptied before the next table is built.
        records.clear();
        HostMachine host(c.machine);
        TableView table(creator, c.className);
        std::vector<std::string> expected{"cxtor()", c.choiceLine};
        // Only an identified host goes on to look at the class name. An unknown class there logs
        // three lines in all, while a failed uname stops after two, whatever the class is.
        if (c.rows == 0 && c.machine) {
            expected.push_back(std::string("making empty DB for unrecognized provider name ") +
                               c.className);
        }
        EXPECT_EQ(messages(), expected);
        if (c.rows == 0) {
            // ASSERT is needed here because the next lines index rows[0]. An unknown class never
            // leaves the table empty: it holds exactly one row with key 0.
            ASSERT_EQ(table.rows.size(), 1u);
            EXPECT_EQ(table.rows[0].className, "NONE");
            EXPECT_EQ(table.rows[0].eventId, 0);
        } else {
            EXPECT_EQ(table.rows.size(), c.rows);
            for (auto const& r : table.rows) {
                EXPECT_EQ(r.className, c.className);
            }
        }
    }
}

// The placeholder is found like any other row, so a return of 0 for key 0 does not mean that a
// real alert text exists; the class name "NONE" tells the two apart.
TEST_F(IndicationDBTest, PlaceholderTableAnswersKeyZeroOnly) {
    HostMachine host(nullptr);
    TableView table(creator, "NRX_FanIndication");
    NRX::IndDBRec out;
    ASSERT_EQ(table.getRecord(0, out), 0);
    // The placeholder is not all zeros: its severity is 2 and its alert type is 5, with the
    // remaining numbers 0 and the texts after the first three names empty.
    expectSameRow(out, NRX::IndDBRec("NONE", 0, "NONE", "NONE", 2, "", "", 0, 0, "", 5, "", "", 0,
                                     "", ""));
    EXPECT_EQ(table.getRecord(100, out), 4);
    EXPECT_EQ(table.getRecord(-1, out), 4);
}

// A name that only looks like a format is logged as text.
TEST_F(IndicationDBTest, ClassNameIsLoggedAsTextNotAsFormat) {
    HostMachine host("x86_64");
    TableView table(creator, "%s%n%d");
    // The table is still alive, so the last line is the one naming the class and not "dxtor()".
    // Were the name used as a format, %s and %n would read arguments that were never passed, and
    // %n would write through one.
    EXPECT_EQ(messages().back(), "making empty DB for unrecognized provider name %s%n%d");
}

TEST_F(IndicationDBTest, LookupCopiesTheFirstMatchAndLeavesTheTargetAloneOnMiss) {
    HostMachine host(nullptr);
    TableView table(creator, "any");
    // Removes even the placeholder, so that key 0 misses as well and the table holds only the rows
    // made below.
    table.rows.clear();

    NRX::IndDBRec out;
    EXPECT_EQ(table.getRecord(0, out), 4) << "an empty table answers nothing";
    EXPECT_EQ(out.className, "NONE");
    EXPECT_EQ(out.eventId, 0);

    // Two rows share key 5 with another between them. Lookup goes by insertion order, so "first"
    // hides "second"; the negative key shows that the sign takes part in the match.
    table.make(row(5, "first"));
    table.make(row(-5, "negative"));
    table.make(row(5, "second"));

    struct Case {
        int key;
        int rc;
        char const* summary;
    };
    Case const cases[] = {{5, 0, "first"}, {-5, 0, "negative"}, {0, 4, nullptr}, {6, 4, nullptr}};
    for (Case const& c : cases) {
        SCOPED_TRACE(c.key);
        // Each case starts from a fresh row with key 99, which is not in the table, so a row
        // copied by an earlier hit cannot pass for an untouched target.
        NRX::IndDBRec target = row(99, "untouched");
        EXPECT_EQ(table.getRecord(c.key, target), c.rc);
        if (c.rc == 0) {
            expectSameRow(target, c.key == 5 ? row(5, "first") : row(-5, "negative"));
        } else {
            expectSameRow(target, row(99, "untouched"));
        }
    }
    EXPECT_EQ(table.rows.size(), 3u) << "lookups never change the table";
}

// The default row has the same class name and key as the placeholder. After a lookup, a caller
// must go by the return code, because the target's contents alone cannot separate a miss from a
// placeholder hit.
TEST(IndDBRecTest, DefaultRowIsTheEmptyLookupTarget) {
    NRX::IndDBRec empty;
    EXPECT_EQ(empty.className, "NONE");
    EXPECT_EQ(empty.eventId, 0);
    EXPECT_TRUE(empty.providerName.empty());
    EXPECT_TRUE(empty.summary.empty());
    EXPECT_TRUE(empty.recommendedActions.empty());
}

// Every column gets a different value, so an accessor or constructor argument wired to the wrong
// column shows up. The event id 7 beside the text "107" shows that the text is stored as given and
// not derived from the id.
TEST(IndDBRecTest, AccessorsReturnTheirColumns) {
    NRX::IndDBRec r("C", 7, "prov", "107", 5, "desc", "sum", 6, 12, "other", 2, "r1", "r2", 86,
                    "cause", "act");
    EXPECT_EQ(r.getProviderName(), "prov");
    EXPECT_EQ(r.getEventIdText(), "107");
    EXPECT_EQ(r.getPerceivedSeverity(), 5);
    EXPECT_EQ(r.getDescription(), "desc");
    EXPECT_EQ(r.getSummary(), "sum");
    EXPECT_EQ(r.getEventCategory(), 6u);
    EXPECT_EQ(r.getAlertType(), 2);
    EXPECT_EQ(r.getProbableCause(), 86);
    EXPECT_EQ(r.getProbableCauseDescription(), "cause");
    EXPECT_EQ(r.getRecommendedActions(), "act");
    EXPECT_EQ(r.eventSubCategory, 12u);
    EXPECT_EQ(r.otherEventCategory, "other");
    EXPECT_EQ(r.reservedText1, "r1");
    EXPECT_EQ(r.reservedText2, "r2");
}

}  // namespace
