// Every row of both row sets: which keys each class holds and in what
// order, that every row is well formed, the shared row families, and the
// rows whose exact wording others rely on.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "IndicationDB.h"
#include "LoggerCapture.h"
#include "indicationdb_uname.h"

namespace {

using indicationdb_test::HostMachine;

// Makes the row list of the base class public, so that tests can see order, duplicates and the
// placeholder row. A lookup through getRecord() would show none of these.
struct TableView : NRX::IndicationDB {
    using NRX::IndicationDB::IndicationDB;
    using NRX::IndicationDB::rows;
};

// Tests tell the two row sets apart by comparing these pointers, not the characters. Pass the
// constants themselves to code in this file; an equal string literal may have another address and
// select the wrong list.
constexpr char const* kOther = "x86_64";
constexpr char const* kIa64 = "ia64";

// The machine name has to be in force before the table is built, since the constructor fills the
// rows according to it; keep host declared first. The rows are returned as a copy because the
// table ends with this function.
std::vector<NRX::IndDBRec> rowsOf(char const* machine, std::string const& className) {
    HostMachine host(machine);
    Logger logger("RowsTest");
    TableView table(logger, className);
    return table.rows;
}

// Goes through the public lookup, unlike rowsOf(). Any result of getRecord() other than 0 counts
// as "no such key", and the record is handed out only after a hit.
std::optional<NRX::IndDBRec> find(char const* machine, std::string const& className, int key) {
    HostMachine host(machine);
    Logger logger("RowsTest");
    NRX::IndicationDB table(logger, className);
    NRX::IndDBRec out;
    if (table.getRecord(key, out) != 0) {
        return std::nullopt;
    }
    return out;
}

class RowsTest : public ::testing::Test {
protected:
    // Tables are built by the dozen here, so their log messages are swallowed. No test of this
    // class looks at them.
    void SetUp() override { nrxlog::setSink([](nrxlog::Record const&) {}); }
    void TearDown() override { nrxlog::clearSink(); }
};

using Keys = std::vector<int>;

// Keys of every class in the order they are appended; empty: the class is
// not in that row set.
struct ClassKeys {
    char const* className;
    // The order is part of the expectation, so do not sort these lists. The Ethernet rows, for
    // instance, begin 100, 2, 3, 1 in this set but 100, 1, 2, 3 in the "ia64" set.
    Keys other;
    Keys ia64;
};

// Drives several tests below. A row added to a table needs its key here at the position where it
// is appended, and the totals in EveryClassHoldsItsKeysInOrderInBothRowSets and
// EveryRowIsTheListedRowColumnForColumn change with it. Two of the 20 classes exist only for
// "ia64" and two only in the other set, which leaves 18 in each.
std::vector<ClassKeys> const kClasses = {
    {"NRX_FanIndication", {1, 2, 3, 4, 5, 6, 8, 9, 10, 100}, {100}},
    {"NRX_PowerSupplyIndication", {1, 2, 3, 4, 5, 6, 8, 9, 20, 21, 100, 201}, {100, 201}},
    {"NRX_BaseServerIndication",
     {1, 4, 100, 101, 102, 103, 200, 201, 202, 203, 204},
     {1, 100, 101, 102, 103}},
    {"NRX_CPUIndication", {1, 2, 3, 100}, {100}},
    {"NRX_MemoryIndication", {1, 2, 3, 4, 100}, {100}},
    {"NRX_TesselonIndication",
     {6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 100},
     {6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 100}},
    {"NRX_TesselonCntlrIndication", {1, 2}, {1, 2}},
    {"NRX_TesselonStorageVolumeIndication",
     {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13},
     {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13}},
    {"NRX_TesselonDiskDriveIndication",
     {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 13, 14},
     {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 13, 14}},
    {"NRX_TesselonStorageEnclosureIndication", {1, 2, 3, 4, 5, 6}, {1, 2, 3, 4, 5, 6}},
    {"NRX_TesselonStorageEnclosureTempIndication", {7, 8, 9}, {7, 8, 9}},
    {"NRX_MCARecordLogIndication", {}, {1}},
    {"NRX_SELRecordLogIndication", {}, {1}},
    {"NRX_SensorIndication", {1, 2, 100}, {100}},
    {"NRX_ConfigRecordLogIndication", {100, 201}, {100, 201}},
    {"NRX_EthernetIndication",
     {100, 2, 3, 1, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 201},
     {100, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 201}},
    {"NRX_FCHBAFCPortIndication", {100, 1, 2, 3, 4, 5, 6, 7, 8, 9}, {100, 1, 2, 3, 4, 5, 6, 7, 8, 9}},
    {"NRX_SASIndication",
     {1, 2, 101, 102, 103, 201, 202, 203, 204, 301, 302, 303, 304, 305, 306, 307, 308, 309, 401,
      402},
     {}},
    {"NRX_MPIndication", {100, 1, 2, 3, 4, 5, 6, 7}, {100, 1, 2, 3, 4, 5, 6, 7}},
    {"NRX_SCInstallerIndication", {100}, {}},
};

// Keeps order and duplicates, so a comparison with the expected list notices both a moved row and
// a doubled one.
Keys keysOf(std::vector<NRX::IndDBRec> const& rows) {
    Keys keys;
    for (auto const& r : rows) {
        keys.push_back(r.eventId);
    }
    return keys;
}

TEST_F(RowsTest, EveryClassHoldsItsKeysInOrderInBothRowSets) {
    std::size_t other = 0;
    std::size_t ia64 = 0;
    std::size_t otherClasses = 0;
    std::size_t ia64Classes = 0;
    for (ClassKeys const& c : kClasses) {
        SCOPED_TRACE(c.className);
        // Runs the same check for both row sets. The counters travel as pointers because the
        // tuples are copied into the loop variables; adding to a copied number would be lost.
        for (auto [machine, expected, total, classes] :
             {std::tuple{kOther, &c.other, &other, &otherClasses},
              std::tuple{kIa64, &c.ia64, &ia64, &ia64Classes}}) {
            SCOPED_TRACE(machine);
            auto rows = rowsOf(machine, c.className);
            // A class outside the row set does not give an empty table but one row with the class
            // name "NONE". That row is not counted in the totals. The size is asserted first
            // because rows[0] is read next.
            if (expected->empty()) {
                ASSERT_EQ(rows.size(), 1u);
                EXPECT_EQ(rows[0].className, "NONE");
                continue;
            }
            EXPECT_EQ(keysOf(rows), *expected);
            *total += rows.size();
            ++*classes;
        }
    }
    // The totals are written out by hand as a second check on kClasses: deleting a key both there
    // and in the table would pass the comparison above but not this one.
    EXPECT_EQ(other, 152u);
    EXPECT_EQ(otherClasses, 18u);
    EXPECT_EQ(ia64, 99u);
    EXPECT_EQ(ia64Classes, 18u);
}

// Every column of every row, as the row lists give it. The table is made by
// alert_rows_expected.py from the lists and was checked by hand; a text the
// lists leave to the implementer is nullptr and not compared here.
struct ExpectedRow {
    char const* machine;
    char const* className;
    int key;
    // The event id as text is a column of its own and often differs from the key: disk drive key
    // 13 has "212", and storage volume key 1 has "101".
    char const* idText;
    int severity;
    unsigned category;
    unsigned subCategory;
    unsigned short alertType;
    unsigned short cause;
    // This and the next two columns are compared for every row, so they need a real string, ""
    // where there is nothing. Only the three texts at the end may be nullptr.
    char const* provider;
    char const* summary;
    char const* otherCategory;
    char const* description;
    char const* causeDescription;
    char const* actions;
};

// The included list fills the struct by position. Moving or adding a field above means that the
// list has to be produced again, and its rows must keep the order in which the table appends them.
ExpectedRow const kExpectedRows[] = {
#include "indicationdb_expected_rows.inc"
};

TEST_F(RowsTest, EveryRowIsTheListedRowColumnForColumn) {
    // Remembers the sets in the order of their first appearance, which the map, being sorted,
    // would lose; failures are thus reported in the order of the list. The map holds pointers into
    // the static array, so they stay valid throughout.
    std::vector<std::pair<std::string, std::string>> sets;
    std::map<std::pair<std::string, std::string>, std::vector<ExpectedRow const*>> expected;
    for (ExpectedRow const& e : kExpectedRows) {
        auto set = std::pair<std::string, std::string>(e.machine, e.className);
        if (!expected.count(set)) {
            sets.push_back(set);
        }
        expected[set].push_back(&e);
    }
    std::size_t compared = 0;
    for (auto const& set : sets) {
        SCOPED_TRACE(set.first + " " + set.second);
        auto const rows = rowsOf(set.first.c_str(), set.second);
        auto const& want = expected[set];
        // The loop indexes both lists with the same i, so unequal sizes have to end the test here.
        ASSERT_EQ(rows.size(), want.size());
        for (std::size_t i = 0; i < rows.size(); ++i) {
            NRX::IndDBRec const& r = rows[i];
            ExpectedRow const& e = *want[i];
            SCOPED_TRACE("key " + std::to_string(e.key));
            EXPECT_EQ(r.className, set.second);
            EXPECT_EQ(r.eventId, e.key);
            EXPECT_EQ(r.eventIdText, e.idText);
            EXPECT_EQ(r.perceivedSeverity, e.severity);
            EXPECT_EQ(r.eventCategory, e.category);
            EXPECT_EQ(r.eventSubCategory, e.subCategory);
            EXPECT_EQ(r.alertType, e.alertType);
            EXPECT_EQ(r.probableCause, e.cause);
            EXPECT_EQ(r.providerName, e.provider);
            EXPECT_EQ(r.summary, e.summary);
            EXPECT_EQ(r.otherEventCategory, e.otherCategory);
            EXPECT_EQ(r.reservedText1, "");
            EXPECT_EQ(r.reservedText2, "");
            if (e.description) {
                EXPECT_EQ(r.description, e.description);
            }
            if (e.causeDescription) {
                EXPECT_EQ(r.probableCauseDescription, e.causeDescription);
            }
            if (e.actions) {
                EXPECT_EQ(r.recommendedActions, e.actions);
            }
            ++compared;
        }
    }
    // The loop above visits only sets that the included list names. If a whole class were absent
    // from that list nothing there would fail, but this count would fall short of 251.
    EXPECT_EQ(compared, 152u + 99u);
}

// The check for empty text is needed because all_of is true for an empty range. Signs and blanks
// are refused as well.
bool isDecimal(std::string const& text) {
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char ch) {
        return ch >= '0' && ch <= '9';
    });
}

TEST_F(RowsTest, EveryRowIsWellFormed) {
    // The values that occur in the tables at present. A row that brings a new value needs it added
    // here; otherwise the test takes it for a typing error.
    std::set<int> const severities = {2, 3, 4, 5, 6};
    std::set<unsigned> const categories = {1, 2, 3, 4, 6, 9, 11, 16, 17, 23, 24, 29};
    std::set<unsigned short> const alertTypes = {2, 5, 7};
    std::set<unsigned short> const causes = {1,  2,  5,  7,  8,  24, 35, 47, 51, 52,
                                             62, 86, 88, 89, 92, 94, 99, 111};
    for (ClassKeys const& c : kClasses) {
        for (char const* machine : {kOther, kIa64}) {
            // Classes outside the row set are skipped, since their placeholder row "NONE" would
            // fail the class name check.
            if ((machine == kOther ? c.other : c.ia64).empty()) {
                continue;
            }
            std::set<int> seen;
            for (auto const& r : rowsOf(machine, c.className)) {
                SCOPED_TRACE(std::string(machine) + " " + c.className + " key " +
                             std::to_string(r.eventId));
                EXPECT_EQ(r.className, c.className);
                // A lookup takes nothing but the key, so of two rows with the same key one could
                // not be asked for.
                EXPECT_TRUE(seen.insert(r.eventId).second) << "duplicate key";
                EXPECT_TRUE(isDecimal(r.eventIdText)) << r.eventIdText;
                EXPECT_FALSE(r.providerName.empty());
                EXPECT_FALSE(r.summary.empty());
                EXPECT_FALSE(r.description.empty());
                EXPECT_FALSE(r.probableCauseDescription.empty());
                EXPECT_FALSE(r.recommendedActions.empty());
                EXPECT_TRUE(severities.count(r.perceivedSeverity)) << r.perceivedSeverity;
                EXPECT_TRUE(categories.count(r.eventCategory)) << r.eventCategory;
                EXPECT_TRUE(alertTypes.count(r.alertType)) << r.alertType;
                EXPECT_TRUE(causes.count(r.probableCause)) << r.probableCause;
                EXPECT_TRUE(r.reservedText1.empty());
                EXPECT_TRUE(r.reservedText2.empty());
                // Ethernet rows are the only ones that may have a sub category; their exact values
                // are checked in EthernetSubCategories.
                if (std::string(c.className) != "NRX_EthernetIndication") {
                    EXPECT_EQ(r.eventSubCategory, 0u);
                }
                // Only the consolidated status rows may fill the other category; for every other
                // provider it has to be empty.
                if (r.providerName != "QV Consolidated Status") {
                    EXPECT_TRUE(r.otherEventCategory.empty());
                }
                // Blanks are allowed, even at the ends, but tabs and line breaks are not, so each
                // text stays on a single line.
                for (std::string const* text : {&r.summary, &r.description,
                                                &r.probableCauseDescription,
                                                &r.recommendedActions}) {
                    EXPECT_EQ(text->find_first_of("\t\r\n"), std::string::npos) << *text;
                }
            }
        }
    }
}

// Except for the rows worded differently, a row of the "ia64" set is the
// other set's row of the same class and key, column for column.
TEST_F(RowsTest, Ia64RowsEqualTheOtherRowsButTheRewordedOnes) {
    // The list binds in both directions: a row named here must differ, and a row not named must be
    // equal. Base server key 101 differs, for example, because its description ends in ". " in the
    // other set and without either character for "ia64".
    std::set<std::pair<std::string, int>> const reworded = {
        {"NRX_BaseServerIndication", 101},        {"NRX_BaseServerIndication", 102},
        {"NRX_BaseServerIndication", 103},        {"NRX_EthernetIndication", 2},
        {"NRX_EthernetIndication", 3},            {"NRX_MPIndication", 2},
        {"NRX_MPIndication", 3},                  {"NRX_TesselonDiskDriveIndication", 6},
        {"NRX_TesselonDiskDriveIndication", 7},
    };
    std::size_t differing = 0;
    for (ClassKeys const& c : kClasses) {
        if (c.other.empty() || c.ia64.empty()) {
            continue;
        }
        auto const others = rowsOf(kOther, c.className);
        for (auto const& r : rowsOf(kIa64, c.className)) {
            SCOPED_TRACE(std::string(c.className) + " key " + std::to_string(r.eventId));
            // Rows are matched by key, not by position. The Ethernet rows stand in a different
            // order, and for fans "ia64" has just key 100, which is the tenth row of the other
            // set.
            auto same = std::find_if(others.begin(), others.end(),
                                     [&](auto const& o) { return o.eventId == r.eventId; });
            // Every "ia64" key of a class that both sets have must exist in the other set too; the
            // iterator is used right after this.
            ASSERT_NE(same, others.end());
            // The class name and key are left out because they already match by the way the row
            // was found. The two reserved texts are checked to be empty in EveryRowIsWellFormed.
            bool const equal =
                r.providerName == same->providerName && r.eventIdText == same->eventIdText &&
                r.perceivedSeverity == same->perceivedSeverity &&
                r.description == same->description && r.summary == same->summary &&
                r.eventCategory == same->eventCategory &&
                r.eventSubCategory == same->eventSubCategory &&
                r.otherEventCategory == same->otherEventCategory &&
                r.alertType == same->alertType && r.probableCause == same->probableCause &&
                r.probableCauseDescription == same->probableCauseDescription &&
                r.recommendedActions == same->recommendedActions;
            bool const expectReworded = reworded.count({c.className, r.eventId}) > 0;
            EXPECT_EQ(equal, !expectReworded);
            if (!equal) {
                ++differing;
                // Rewording touches texts only.
                EXPECT_EQ(r.eventIdText, same->eventIdText);
                EXPECT_EQ(r.perceivedSeverity, same->perceivedSeverity);
                EXPECT_EQ(r.eventCategory, same->eventCategory);
                EXPECT_EQ(r.probableCause, same->probableCause);
                EXPECT_EQ(r.alertType, same->alertType);
            }
        }
    }
    // Catches an entry in the list whose row no longer exists for "ia64": the loop would never
    // reach it, and the count would stay below nine.
    EXPECT_EQ(differing, reworded.size());
}

TEST_F(RowsTest, HeartbeatRowsFollowTheClassWord) {
    struct Case {
        char const* className;
        std::string word;
        char const* provider;
        unsigned short alertType;
    };
    // The word cannot be derived from the class name by a rule: "Power Supply" is split,
    // "FCHBAFCPort" is not. From the word come three texts, for instance "CPU Heart Beat test
    // indication", "CPU Heart Beat indication Id:" and "CPU Heart Beat". The alert type is 5
    // except for Ethernet with 2 and MP with 7.
    Case const cases[] = {
        {"NRX_FanIndication", "Fan", "QV Cooling", 5},
        {"NRX_PowerSupplyIndication", "Power Supply", "QV Power", 5},
        {"NRX_BaseServerIndication", "Base Server", "QV Server", 5},
        {"NRX_CPUIndication", "CPU", "QV Processor", 5},
        {"NRX_MemoryIndication", "Memory", "QV Memory", 5},
        {"NRX_TesselonIndication", "Tesselon", "QV Tesselon", 5},
        {"NRX_SensorIndication", "Sensor", "QV Sensor", 5},
        {"NRX_ConfigRecordLogIndication", "Config Record Log", "QV Configuration Record Log", 5},
        {"NRX_EthernetIndication", "Ethernet", "QV Ethernet", 2},
        {"NRX_FCHBAFCPortIndication", "FCHBAFCPort", "QV FCHBA", 5},
        {"NRX_MPIndication", "MP", "QV MP", 7},
        {"NRX_SCInstallerIndication", "SC Installer", "QV SC Installer", 5},
    };
    for (Case const& c : cases) {
        for (char const* machine : {kOther, kIa64}) {
            // This class has no rows for "ia64", so the lookup would find nothing and the
            // assertion below would end the test.
            if (machine == kIa64 && std::string(c.className) == "NRX_SCInstallerIndication") {
                continue;
            }
            SCOPED_TRACE(std::string(machine) + " " + c.className);
            auto r = find(machine, c.className, 100);
            ASSERT_TRUE(r);
            EXPECT_EQ(r->providerName, c.provider);
            EXPECT_EQ(r->eventIdText, "100");
            EXPECT_EQ(r->perceivedSeverity, 2);
            EXPECT_EQ(r->description, c.word + " Heart Beat test indication");
            EXPECT_EQ(r->summary, c.word + " Heart Beat indication Id:");
            EXPECT_EQ(r->eventCategory, 1u);
            EXPECT_EQ(r->eventSubCategory, 0u);
            EXPECT_EQ(r->otherEventCategory, "");
            EXPECT_EQ(r->alertType, c.alertType);
            EXPECT_EQ(r->probableCause, 1);
            EXPECT_EQ(r->probableCauseDescription, c.word + " Heart Beat");
            EXPECT_EQ(r->recommendedActions, "No action is recommended");
        }
    }
}

TEST_F(RowsTest, ConsolidatedStatusPolicyRowsAreOneRow) {
    std::string const cause =
        "This group status policy change is caused by activation or deactivation of State "
        "Propagation Filtering for existing managed elements in QV_GroupSystemSpecificCollection";
    // Differs from the text above by a single word, "one activation" instead of "activation". The
    // power supply row really has this wording, so the two strings must not be merged.
    std::string const powerCause =
        "This group status policy change is caused by one activation or deactivation of State "
        "Propagation Filtering for existing managed elements in QV_GroupSystemSpecificCollection";
    // Only these columns vary between the four classes. The key and its text are independent:
    // power supply has key 201 with text "1", while the FC port row has 9 for both.
    struct Case {
        char const* className;
        int key;
        char const* idText;
        std::string const* cause;
    };
    Case const cases[] = {
        {"NRX_PowerSupplyIndication", 201, "1", &powerCause},
        {"NRX_EthernetIndication", 201, "1", &cause},
        {"NRX_FCHBAFCPortIndication", 9, "9", &cause},
        {"NRX_MPIndication", 1, "1", &cause},
    };
    for (Case const& c : cases) {
        for (char const* machine : {kOther, kIa64}) {
            SCOPED_TRACE(std::string(machine) + " " + c.className);
            auto r = find(machine, c.className, c.key);
            ASSERT_TRUE(r);
            EXPECT_EQ(r->providerName, "QV Consolidated Status");
            EXPECT_EQ(r->eventIdText, c.idText);
            EXPECT_EQ(r->perceivedSeverity, 2);
            EXPECT_EQ(r->description,
                      "QV_GroupSystemSpecificCollection operational status policy has been "
                      "modified to monitor operational status from a different set of managed "
                      "elements.");
            EXPECT_EQ(r->summary,
                      "Consolidated Status Collection operational status policy has changed.");
            EXPECT_EQ(r->eventCategory, 1u);
            EXPECT_EQ(r->eventSubCategory, 0u);
            EXPECT_EQ(r->otherEventCategory, "Consolidated Status Policy Changed");
            EXPECT_EQ(r->alertType, 7);
            EXPECT_EQ(r->probableCause, 1);
            EXPECT_EQ(r->probableCauseDescription, *c.cause);
            EXPECT_EQ(r->recommendedActions,
                      "Inspect members of collection to discover whether each managed element "
                      "status is included in collection operational status.");
        }
    }
}

// Single rows whose numbers or exact wording callers and peers rely on.
TEST_F(RowsTest, RowsLookedUpByKey) {
    struct Case {
        char const* machine;
        char const* className;
        int key;
        bool found;
        // The defaults let a row stop early. A summary, provider or description left at nullptr is
        // not compared, but the id text and severity are compared for every row that is found, so
        // such a row has to give both.
        char const* idText = nullptr;
        int severity = 0;
        char const* summary = nullptr;
        char const* provider = nullptr;
        char const* description = nullptr;
    };
    // The rows that must not be found matter as much as the others. MCA key 1 has the id text
    // "201", and asking for key 201 finds nothing, which shows that the lookup goes by key and not
    // by text. Unusual spacing, such as the two blanks in "Failure  state", is part of the
    // expected wording.
    Case const cases[] = {
        {kOther, "NRX_FanIndication", 3, true, "3", 5, "Fan failed"},
        {kOther, "NRX_FanIndication", 7, false},
        {kOther, "NRX_FanIndication", 20, false},
        {kOther, "NRX_PowerSupplyIndication", 7, false},
        {kOther, "NRX_PowerSupplyIndication", 20, true, "20", 4, "Power supply degraded."},
        {kIa64, "NRX_FanIndication", 3, false},
        {kOther, "NRX_BaseServerIndication", 1, true, "1", 2, "WBEM Providers started ", "QV WBEM"},
        {kOther, "NRX_BaseServerIndication", 101, true, "1", 2, "Test Event Id: ", "QV Test",
         "This is an Informational Test Event. "},
        {kOther, "NRX_BaseServerIndication", 102, true, "2", 3, "Test Event Id: ", "QV Test",
         "This is a Warning Test Event. "},
        {kOther, "NRX_BaseServerIndication", 103, true, "3", 6, "Test Event Id: ", "QV Test",
         "This is a Critical Test Event. "},
        {kIa64, "NRX_BaseServerIndication", 101, true, "1", 2, "Test Event Id: ", "QV Test",
         "This is an Informational Test Event"},
        {kIa64, "NRX_BaseServerIndication", 102, true, "2", 3, nullptr, nullptr,
         "This is a Warning Test Event"},
        {kIa64, "NRX_BaseServerIndication", 103, true, "3", 6, nullptr, nullptr,
         "This is a Critical Test Event"},
        {kOther, "NRX_BaseServerIndication", 200, true, "1", 5, "OSL reboot occurred",
         "QV Recovery"},
        {kOther, "NRX_BaseServerIndication", 202, true, "1", 5, "POST errors occurred", "QV POST"},
        {kIa64, "NRX_BaseServerIndication", 4, false},
        {kIa64, "NRX_BaseServerIndication", 200, false},
        {kOther, "NRX_ConfigRecordLogIndication", 201, true, "20", 2,
         "Record added to the Configuration Record Log."},
        {kOther, "NRX_TesselonStorageVolumeIndication", 1, true, "101", 2},
        {kOther, "NRX_TesselonStorageVolumeIndication", 13, true, "113", 3},
        {kOther, "NRX_TesselonDiskDriveIndication", 12, false},
        {kOther, "NRX_TesselonDiskDriveIndication", 13, true, "212", 3,
         "Physical drive status Secure Erase."},
        {kOther, "NRX_TesselonDiskDriveIndication", 14, true, "213", 2},
        {kOther, "NRX_TesselonDiskDriveIndication", 6, true, "206", 5,
         "Physical drive in Predictive Failure  state"},
        {kOther, "NRX_TesselonDiskDriveIndication", 9, true, "209", 2,
         "Physical drive in Predictive Failure  state"},
        {kOther, "NRX_TesselonDiskDriveIndication", 10, true, "210", 2,
         "Physical drive in Predictive Failure  state"},
        {kOther, "NRX_TesselonDiskDriveIndication", 11, true, "211", 2,
         "Physical drive in Predictive Failure  state"},
        {kOther, "NRX_TesselonStorageEnclosureTempIndication", 1, false},
        {kOther, "NRX_TesselonStorageEnclosureTempIndication", 9, true, "309", 5},
        {kOther, "NRX_SASIndication", 3, false},
        {kOther, "NRX_SASIndication", 2, true, "2", 5, "HBA status Error", "QV SAS HBA"},
        {kOther, "NRX_SASIndication", 1, true, "1", 2, "HBA status OK", "QV SAS"},
        {kOther, "NRX_FCHBAFCPortIndication", 9, true, "9", 2},
        {kOther, "NRX_EthernetIndication", 201, true, "1", 2},
        {kOther, "NRX_EthernetIndication", 2, true, "2", 6,
         "The Network interface has lost connectivity."},
        {kIa64, "NRX_EthernetIndication", 2, true, "2", 6, "Network interface lost connectivity"},
        {kOther, "NRX_MPIndication", 2, true, "2", 2,
         "Consolidated Status Collection operational status has transitioned to OK."},
        {kOther, "NRX_MPIndication", 3, true, "3", 3,
         "Consolidated Status Collection operational status has transitioned to Degraded."},
        {kOther, "NRX_MPIndication", 4, true, "4", 5,
         "Consolidated Status Collection operational status has transitioned to Error"},
        {kIa64, "NRX_MCARecordLogIndication", 1, true, "201", 2, "<Summary>", "QV MCA Record Log",
         "<Description>"},
        {kIa64, "NRX_SELRecordLogIndication", 1, true, "201", 2, "<Summary>", "QV SEL Record Log",
         "<Description>"},
        {kIa64, "NRX_MCARecordLogIndication", 201, false},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(std::string(c.machine) + " " + c.className + " key " + std::to_string(c.key));
        auto r = find(c.machine, c.className, c.key);
        // For an expected miss this is the whole check. A mismatch ends the test, because the
        // columns below could not be read from an empty result.
        ASSERT_EQ(r.has_value(), c.found);
        if (!r) {
            continue;
        }
        EXPECT_EQ(r->eventId, c.key);
        EXPECT_EQ(r->eventIdText, c.idText);
        EXPECT_EQ(r->perceivedSeverity, c.severity);
        if (c.summary) {
            EXPECT_EQ(r->summary, c.summary);
        }
        if (c.provider) {
            EXPECT_EQ(r->providerName, c.provider);
        }
        if (c.description) {
            EXPECT_EQ(r->description, c.description);
        }
    }
}

TEST_F(RowsTest, EthernetSubCategories) {
    // Together with the loop below this covers all 17 Ethernet keys: 1 and 14 have sub category 1,
    // eleven keys have 12, and the remaining four have 0.
    std::map<int, unsigned> expected = {{1, 1}, {14, 1}, {2, 0}, {3, 0}, {100, 0}, {201, 0}};
    for (int key : {4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 15}) {
        expected[key] = 12;
    }
    for (char const* machine : {kOther, kIa64}) {
        for (auto const& r : rowsOf(machine, "NRX_EthernetIndication")) {
            SCOPED_TRACE(std::string(machine) + " key " + std::to_string(r.eventId));
            // Asserted before the map is indexed, because operator[] would insert 0 for an unknown
            // key and a new row with sub category 0 would slip through.
            ASSERT_TRUE(expected.count(r.eventId));
            EXPECT_EQ(r.eventSubCategory, expected[r.eventId]);
        }
    }
}

// Blanks at the start or end of a text are part of it: the alert shows the
// text with the element's name appended or as the continuation of another.
TEST_F(RowsTest, LeadingAndTrailingBlanksStandWhereTheyBelong) {
    enum Column { Description, Actions };
    struct Case {
        char const* className;
        Column column;
        // Checked both ways: a key listed here must begin with a blank, and any other key of the
        // class must not.
        std::set<int> leading;   // keys whose text begins with a blank
        // The blank at the end belongs to the expected ending, as in "Fan ". Keys not listed must
        // not end in a blank; fan key 100, "Fan Heart Beat test indication", is such a case.
        std::map<int, std::string> endings;  // keys whose text ends like this
    };
    Case const cases[] = {
        {"NRX_TesselonStorageVolumeIndication", Description, {4, 5, 6, 7, 9, 11, 12, 13}, {}},
        {"NRX_TesselonStorageVolumeIndication", Actions, {4, 5, 6, 7, 9, 11, 12, 13}, {}},
        {"NRX_FCHBAFCPortIndication", Description, {1, 2, 3, 4, 5, 7}, {}},
        {"NRX_FCHBAFCPortIndication", Actions, {5, 8}, {}},
        {"NRX_FanIndication",
         Description,
         {},
         {{1, "Fan "}, {2, "Fan "}, {3, "Fan "}, {4, "Fan "}, {9, "Fan "},
          {5, "Cooling Redundancy Set "}, {6, "Cooling Redundancy Set "},
          {8, "Cooling Redundancy Set "}, {10, "Cooling Redundancy Set "}}},
        {"NRX_PowerSupplyIndication",
         Description,
         {},
         {{1, "Power Supply "}, {2, "Power Supply "}, {3, "Power Supply "}, {4, "Power Supply "},
          {9, "Power Supply "}, {20, "Power Supply "}, {5, "Power Redundancy Set "},
          {6, "Power Redundancy Set "}, {8, "Power Redundancy Set "},
          {21, "Power Redundancy Set "}}},
        {"NRX_SensorIndication", Description, {}, {{1, "Temperature Sensor "},
                                                   {2, "Temperature Sensor "}}},
        {"NRX_MemoryIndication", Description, {}, {{2, "error. "}}},
        {"NRX_MemoryIndication", Actions, {}, {{2, "necessary. "}}},
    };
    for (Case const& c : cases) {
        // Only the larger row set is examined. For "ia64" the fan, sensor and memory classes have
        // nothing but their heartbeat row, so most of the keys above do not exist there.
        for (auto const& r : rowsOf(kOther, c.className)) {
            std::string const& text = c.column == Description ? r.description
                                                              : r.recommendedActions;
            SCOPED_TRACE(std::string(c.className) + " key " + std::to_string(r.eventId) + ": \"" +
                         text + "\"");
            // front() here and back() below need a text that is not empty, which
            // EveryRowIsWellFormed requires of both columns.
            EXPECT_EQ(text.front() == ' ', c.leading.count(r.eventId) > 0);
            auto ending = c.endings.find(r.eventId);
            if (ending != c.endings.end()) {
                EXPECT_TRUE(text.ends_with(ending->second));
            } else {
                EXPECT_NE(text.back(), ' ');
            }
        }
    }
}

}  // namespace
