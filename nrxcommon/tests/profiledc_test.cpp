/*
 * Checks the table that lists, for each profile, its classes with their kinds and codes. A table
 * starts empty; initialize() appends the built-in rows and make() appends one more, so positions
 * depend on the order of those calls. Class names, types and codes sit in parallel lists, where
 * one index describes one class. The tests check row order and list lengths, the expansion of
 * paired names, copying, the separate name arrays and the log source.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Logger.h"
#include "LoggerCapture.h"
#include "ProfileDC.h"

namespace {

using NRX::PRPDCRec;

// Copies the rows out in table order. It uses EXPECT because gtest's ASSERT macros return without
// a value and do not compile in a function that returns one.
std::vector<PRPDCRec> allRows(NRX::ProfileDC const& table)
{
    std::vector<PRPDCRec> rows;
    for (unsigned i = 0; i < table.getNumRecords(); ++i) {
        PRPDCRec r;
        EXPECT_EQ(0, table.getRecord(i, r));
        rows.push_back(r);
    }
    return rows;
}

TEST(ProfileDC, RowsInOrderWithTheirClassCounts)
{
    Logger logger("test");
    NRX::ProfileDC table(logger);
    EXPECT_EQ(0u, table.getNumRecords());
    ASSERT_EQ(0, table.initialize());
    // Has to be an ASSERT: the loop below indexes expected, which has 18 entries, by row number,
    // and more rows would read past its end.
    ASSERT_EQ(18u, table.getNumRecords());

    // The rows are not sorted by id, and the ids have gaps, so a row's position says nothing about
    // its id. The counts are taken after expansion: a bare name that stands for a legacy and a
    // current class adds two entries.
    struct Expected {
        int id;
        char const* name;
        std::size_t entries;
    } const expected[] = {
        {105, "QV Base Server", 14},
        {110, "QV Memory", 4},
        {106, "QV CPU", 21},
        {108, "QV CPU Physical Asset", 6},
        {111, "QV Memory Physical Asset", 37},
        {114, "QV Base Server Physical Asset", 4},
        {109, "QV Record Log", 7},
        {127, "QV Software Inventory and Update", 11},
        {100, "QV Profile Registration", 6},
        {125, "QV Rackmere Lite", 20},
        {101, "QV Management Processor Lite", 18},
        {119, "QV FC HBA", 71},
        {121, "QV Tesselon", 186},
        {117, "QV Ethernet Teaming", 61},
        {124, "QV Location", 12},
        {113, "QV Consolidated Status", 9},
        {122, "QV SAS HBA", 140},
        {199, "QV PCI", 16},
    };
    auto const rows = allRows(table);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        auto const& r = rows[i];
        SCOPED_TRACE(r.name);
        EXPECT_EQ(expected[i].id, r.id);
        EXPECT_EQ(expected[i].name, r.name);
        EXPECT_EQ(expected[i].entries, r.classNames.size());
        EXPECT_EQ(expected[i].entries, r.classTypes.size());
        EXPECT_EQ(expected[i].entries, r.classCodes.size());
        // Only profile 100 lives in the interop namespace.
        EXPECT_EQ(r.id == 100 ? "root/interop" : "root/qvq", r.nameSpace);
        for (std::size_t c = 0; c < r.classTypes.size(); ++c) {
            EXPECT_TRUE(r.classTypes[c] == "Instance" || r.classTypes[c] == "Association") << r.classTypes[c];
            // The accepted codes are 0, 1, 2 and 4; 3 does not occur.
            int const code = r.classCodes[c];
            EXPECT_TRUE(code == 0 || code == 1 || code == 2 || code == 4) << code;
        }
        EXPECT_TRUE(r.extraNames.empty() && r.extraTypes.empty() && r.extraCodes.empty());
    }

    // Null is accepted for the lists when a row is built by hand. Position 18 is one past the end,
    // so the call returns 4 and the row keeps its id and name.
    PRPDCRec untouched(7, "x", "y", nullptr, nullptr, nullptr);
    EXPECT_EQ(4, table.getRecord(18, untouched));
    EXPECT_EQ(7, untouched.id);
    EXPECT_EQ("x", untouched.name);
}

// A bare class name stands for its legacy and its current name, one after
// the other, with the same kind and code.
TEST(ProfileDC, PairedNamesExpandWithTheRowsPrefixes)
{
    Logger logger("test");
    NRX::ProfileDC table(logger);
    table.initialize();
    PRPDCRec tesselon, baseServer, recordLog;
    // Positions 12, 0 and 6 are the Tesselon, base server and record log rows in the order checked
    // by the test above.
    ASSERT_EQ(0, table.getRecord(12, tesselon));
    ASSERT_EQ(0, table.getRecord(0, baseServer));
    ASSERT_EQ(0, table.getRecord(6, recordLog));

    // The prefixes depend on the row: one bare name becomes QVZK_ and NRX_ZK here, but QV_ and
    // NRX_ in the base server row. The twins are neighbours, so a pair takes up two indexes in all
    // three lists.
    EXPECT_EQ("QVZK_ArrayController", tesselon.classNames[0]);
    EXPECT_EQ("NRX_ZKArrayController", tesselon.classNames[1]);
    EXPECT_EQ("Instance", tesselon.classTypes[1]);
    EXPECT_EQ(2, tesselon.classCodes[1]);
    EXPECT_EQ("NRX_ZKDriveCageLocation", tesselon.classNames.back());

    // The first two entries are one expanded pair; the next two have no legacy twin. The codes 2,
    // 2, 2, 0 line up with them, and the entry with code 0 is the association.
    std::vector<std::string> const baseNames(baseServer.classNames.begin(), baseServer.classNames.begin() + 4);
    EXPECT_EQ((std::vector<std::string>{"QV_ComputerSystem", "NRX_ComputerSystem", "NRX_OperatingSystem",
                                        "NRX_RunningOS"}),
              baseNames);
    EXPECT_EQ((std::vector<int>{2, 2, 2, 0}), std::vector<int>(baseServer.classCodes.begin(),
                                                               baseServer.classCodes.begin() + 4));
    EXPECT_EQ("Association", baseServer.classTypes[3]);
    // QV_ServerProduct and its current twin carry code 1.
    EXPECT_EQ("QV_ServerProduct", baseServer.classNames[10]);
    EXPECT_EQ(1, baseServer.classCodes[11]);

    EXPECT_EQ((std::vector<int>{4, 4, 4, 0, 0, 0, 4}), recordLog.classCodes);
}

TEST(ProfileDC, CopiesAndRepeatedInitialisation)
{
    Logger logger("test");
    NRX::ProfileDC table(logger);
    table.initialize();
    PRPDCRec source;
    table.getRecord(17, source);
    // The copy constructor takes over everything checked below except the extra lists, which start
    // empty in the copy. Code that needs them must fill them again after copying.
    source.extraNames.push_back("set by hand");
    PRPDCRec const copy(source);
    EXPECT_EQ(source.id, copy.id);
    EXPECT_EQ("QV PCI", copy.name);
    EXPECT_EQ(source.nameSpace, copy.nameSpace);
    EXPECT_EQ(source.classNames, copy.classNames);
    EXPECT_EQ(source.classTypes, copy.classTypes);
    EXPECT_EQ(source.classCodes, copy.classCodes);
    EXPECT_TRUE(copy.extraNames.empty());

    // The hand-made row follows the 18 built-in ones, at position 18, for 19 in all. The second
    // initialize() appends instead of replacing, giving 37, and its first row, id 105, lands at
    // position 19.
    table.make(copy);
    EXPECT_EQ(19u, table.getNumRecords());
    table.initialize();
    EXPECT_EQ(37u, table.getNumRecords());
    PRPDCRec again;
    EXPECT_EQ(0, table.getRecord(19, again));
    EXPECT_EQ(105, again.id);
}

TEST(ProfileDC, TablesOutsideTheRows)
{
    // Counts up to the null that ends each array, so an array without one would be read past its
    // end.
    auto count = [](char const** list) {
        std::size_t n = 0;
        while (list[n] != nullptr)
            ++n;
        return n;
    };
    EXPECT_EQ(5u, count(NRX::LocalFileClassNames));
    EXPECT_EQ(2u, count(NRX::ConfigurationDataClassNames));
    EXPECT_EQ(2u, count(NRX::ConfigurationDataClassTypes));
    // 186 is also the entry count of the Tesselon row, and names and types must stay equally long,
    // since they are paired by index.
    EXPECT_EQ(186u, count(NRX::TesselonClassNames));
    EXPECT_EQ(186u, count(NRX::TesselonClassTypes));
}

TEST(ProfileDC, LogsUnderItsOwnSource)
{
    std::vector<nrxlog::Record> lines;
    nrxlog::setSink([&lines](nrxlog::Record const& r) { lines.push_back(r); });
    {
        Logger logger("provider");
        NRX::ProfileDC table(logger);
        table.initialize();
        // The table logs under a source of its own; the caller's logger keeps its name even while
        // the table is alive.
        EXPECT_EQ("provider", logger.getLogSource());
    }
    nrxlog::clearSink();
    ASSERT_EQ(1u, lines.size());
    EXPECT_EQ("provider:ProfileDC", lines[0].source);
    EXPECT_EQ("dxtor()", lines[0].message);
}

}  // namespace
