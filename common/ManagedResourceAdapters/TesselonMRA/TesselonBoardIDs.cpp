/*
 * Holds the fixed table of supported boards and turns a reported board id into a row index, then
 * that index into a display name or controller type. A caller looks the id up once and passes the
 * index to the two getters, which both go through one range-checked row access. The lookup has no
 * failure value: an unmatched id gives the index of the closing row, so the getters then answer
 * "Unknown Tesselon" and type 0. The table is constant, so no call order or locking is needed
 * beyond that.
 */
#include "TesselonBoardIDs.h"

// Boards by generation: T1 and T2 (3 and 6 Gb/s), T3 (flash-backed cache),
// T4 (12 Gb/s), T5 (tri-mode), the cacheless K entry boards and the
// chipset's host-based RAID, which is not whitelisted by model. The suffix
// tells the connectors: i internal, e external, m mezzanine, b blade,
// c compact, s SATA; none for boards with both kinds.
const TesselonBoardID TesselonBoardIDs[TESSELON_BOARD_ROWS] = {
    {0x7A01103C, "Tesselon T120i", "T120i          ", 2, 2, 0, 2, 'I', 'E'},
    {0x7A02103C, "Tesselon T121", "T121            ", 2, 1, 1, 2, 'I', 'E'},
    {0x7A03103C, "Tesselon T140i", "T140i            ", 2, 4, 0, 4, 'I', 'E'},
    {0x7A04103C, "Tesselon T141", "T141              ", 2, 2, 2, 4, 'I', 'E'},
    {0x7A05103C, "Tesselon T102e", "T102e              ", 2, 0, 2, 2, 'I', 'E'},
    {0x7A06103C, "Tesselon T104e", "T104e               ", 2, 0, 4, 4, 'I', 'E'},
    {0x7A07103C, "Tesselon T120m", "T120m                ", 2, 2, 0, 2, 'I', 'E'},
    {0x7A08103C, "Tesselon T102m", "T102m          ", 2, 0, 2, 2, 'I', 'E'},
    {0x7A09103C, "Tesselon T180i", "T180i           ", 2, 8, 0, 8, 'I', 'E'},
    {0x7A0A103C, "Tesselon T120s", "T120s            ", 3, 2, 0, 2, 'I', 'E'},
    {0x7A0B103C, "Tesselon T220i", "T220i             ", 2, 2, 0, 2, 'I', 'E'},
    {0x7A0C103C, "Tesselon T221", "T221               ", 2, 1, 1, 2, 'I', 'E'},
    {0x7A0D103C, "Tesselon T222", "T222                ", 2, 2, 2, 4, 'I', 'E'},
    {0x7A0E103C, "Tesselon T240i", "T240i                ", 2, 4, 0, 4, 'I', 'E'},
    {0x7A0F103C, "Tesselon T242", "T242           ", 2, 4, 2, 6, 'I', 'E'},
    {0x7A10103C, "Tesselon T202e", "T202e           ", 2, 0, 2, 2, 'I', 'E'},
    {0x7A11103C, "Tesselon T204e", "T204e            ", 2, 0, 4, 4, 'I', 'E'},
    {0x7A12103C, "Tesselon T220m", "T220m             ", 2, 2, 0, 2, 'I', 'E'},
    {0x7A13103C, "Tesselon T202m", "T202m              ", 2, 0, 2, 2, 'I', 'E'},
    {0x7A14103C, "Tesselon T280i", "T280i               ", 2, 8, 0, 8, 'I', 'E'},
    {0x7A15103C, "Tesselon T2120i", "T2120i               ", 2, 12, 0, 12, 'I', 'E'},
    {0x7A16103C, "Tesselon T220s", "T220s          ", 3, 2, 0, 2, 'I', 'E'},
    {0x7A17103C, "Tesselon T240s", "T240s           ", 3, 4, 0, 4, 'I', 'E'},
    {0x7A18103C, "Tesselon T320i", "T320i            ", 2, 2, 0, 2, 'I', 'E'},
    {0x7A19103C, "Tesselon T321", "T321              ", 2, 1, 1, 2, 'I', 'E'},
    {0x7A1A103C, "Tesselon T340i", "T340i              ", 2, 4, 0, 4, 'I', 'E'},
    {0x7A1B103C, "Tesselon T342", "T342                ", 2, 4, 2, 6, 'I', 'E'},
    {0x7A1C103C, "Tesselon T302e", "T302e                ", 2, 0, 2, 2, 'I', 'E'},
    {0x7A1D103C, "Tesselon T304e", "T304e          ", 2, 0, 4, 4, 'I', 'E'},
    {0x7A1E103C, "Tesselon T320m", "T320m           ", 2, 2, 0, 2, 'I', 'E'},
    {0x7A1F103C, "Tesselon T304m", "T304m            ", 2, 0, 4, 4, 'I', 'E'},
    {0x7A20103C, "Tesselon T380i", "T380i             ", 2, 8, 0, 8, 'I', 'E'},
    {0x7A21103C, "Tesselon T3160i", "T3160i             ", 2, 16, 0, 16, 'I', 'E'},
    {0x7A22103C, "Tesselon T320b", "T320b               ", 2, 2, 0, 4, 'I', 'E'},
    {0x7A23103C, "Tesselon T340b", "T340b                ", 2, 4, 0, 6, 'I', 'E'},
    {0x7A24103C, "Tesselon T420i", "T420i          ", 2, 2, 0, 2, 'I', 'E'},
    {0x7A25103C, "Tesselon T440i", "T440i           ", 2, 4, 0, 4, 'I', 'E'},
    {0x7A26103C, "Tesselon T441", "T441             ", 2, 2, 2, 4, 'I', 'E'},
    {0x7A27103C, "Tesselon T442", "T442              ", 2, 4, 2, 6, 'I', 'E'},
    {0x7A28103C, "Tesselon T404e", "T404e              ", 2, 0, 4, 4, 'I', 'E'},
    {0x7A29103C, "Tesselon T408e", "T408e               ", 2, 0, 8, 8, 'I', 'E'},
    {0x7A2A103C, "Tesselon T420m", "T420m                ", 2, 2, 0, 2, 'I', 'E'},
    {0x7A2B103C, "Tesselon T404m", "T404m          ", 2, 0, 4, 4, 'I', 'E'},
    {0x7A2C103C, "Tesselon T480i", "T480i           ", 2, 8, 0, 8, 'I', 'E'},
    {0x7A2D103C, "Tesselon T4160i", "T4160i           ", 2, 16, 0, 16, 'I', 'E'},
    {0x7A2E103C, "Tesselon T420b", "T420b             ", 2, 2, 0, 2, 'I', 'E'},
    {0x7A2F103C, "Tesselon T440b", "T440b              ", 2, 4, 0, 4, 'I', 'E'},
    {0x7A30103C, "Tesselon T420s", "T420s               ", 3, 2, 0, 2, 'I', 'E'},
    {0x7A31103C, "Tesselon T440s", "T440s                ", 3, 4, 0, 4, 'I', 'E'},
    {0x7A32103C, "Tesselon T520i", "T520i          ", 2, 2, 0, 2, 'I', 'E'},
    {0x7A33103C, "Tesselon T540i", "T540i           ", 2, 4, 0, 4, 'I', 'E'},
    {0x7A34103C, "Tesselon T580i", "T580i            ", 2, 8, 0, 8, 'I', 'E'},
    {0x7A35103C, "Tesselon T5120i", "T5120i            ", 2, 12, 0, 12, 'I', 'E'},
    {0x7A36103C, "Tesselon T5160i", "T5160i             ", 2, 16, 0, 16, 'I', 'E'},
    {0x7A37103C, "Tesselon T504e", "T504e               ", 2, 0, 4, 4, 'I', 'E'},
    {0x7A38103C, "Tesselon T508e", "T508e                ", 2, 0, 8, 8, 'I', 'E'},
    {0x7A39103C, "Tesselon T544", "T544           ", 2, 4, 4, 8, 'I', 'E'},
    {0x7A3A103C, "Tesselon T520m", "T520m           ", 2, 2, 0, 2, 'I', 'E'},
    {0x7A3B103C, "Tesselon T540m", "T540m            ", 2, 4, 0, 4, 'I', 'E'},
    {0x7A3C103C, "Tesselon T504m", "T504m             ", 2, 0, 4, 4, 'I', 'E'},
    {0x7A3D103C, "Tesselon T520c", "T520c              ", 2, 2, 0, 2, 'I', 'E'},
    {0x7A3E103C, "Tesselon T540c", "T540c               ", 2, 4, 0, 4, 'I', 'E'},
    {0x7A3F103C, "Tesselon T520s", "T520s                ", 3, 2, 0, 2, 'I', 'E'},
    {0x7A40103C, "Tesselon K20i", "K20i           ", 3, 2, 0, 2, 'I', 'E'},
    {0x7A41103C, "Tesselon K40i", "K40i            ", 3, 4, 0, 4, 'I', 'E'},
    {0x7A42103C, "Tesselon K22", "K22              ", 2, 2, 2, 4, 'I', 'E'},
    {0x7A43103C, "Tesselon K80i", "K80i              ", 2, 8, 0, 8, 'I', 'E'},
    {0x7A44103C, "Tesselon K04e", "K04e               ", 2, 0, 4, 4, 'I', 'E'},
    {0x7B01103C, "Dynamic Tesselon T88s", "", 3, 2, 0, 0, 'I', 'E'},
    {0x7B02103C, "Dynamic Tesselon T88e", "", 3, 0, 1, 0, 'I', 'E'},
    {0x7B03103C, "Dynamic Tesselon T99s", "", 3, 4, 0, 0, 'I', 'E'},
    {0, "Unknown Tesselon", "", 0, 0, 0, 0, 'I', 'E'},
};

namespace {

// Finds the closing row by scanning for board id 0 instead of assuming it is the last row. With
// the present 71 boards it returns 71. If a board were removed but the row count left at 72, the
// language would fill the tail with zero rows that have a null name; the scan would still stop at
// the named closing row before them.
int terminatorIndex()
{
    int i = 0;
    // Stopping one short of the row count keeps the result a valid index even if no row had id 0;
    // the last row would then serve as the closing one.
    while (i < TESSELON_BOARD_ROWS - 1 && TesselonBoardIDs[i].boardID != 0)
        ++i;
    return i;
}

// Gives both getters the same treatment of a bad index. The reference points into the static
// table, so it stays valid for the life of the program.
const TesselonBoardID &row(int index)
{
    // Both ends need the test because the index is signed: -1 and 72 are answered with the closing
    // row, while 0 to 71 are used as they stand.
    if (index < 0 || index >= TESSELON_BOARD_ROWS)
        return TesselonBoardIDs[terminatorIndex()];
    return TesselonBoardIDs[index];
}

}  // namespace

// Compares ids in table order and returns the first match, so if an id were entered twice the
// later row would never be found. For example, 0x7A03103C gives 2 and 0x7B02103C gives 69. The
// index is a position, not a stable identifier: inserting a row shifts every index after it.
int tesselonBoardIDsLookupBoardID(uint32_t boardID)
{
    int i = 0;
    // The id is tested against 0 before the comparison in the body, so looking up board id 0 does
    // not match the closing row but ends the loop there, with the same index as an unknown board.
    for (; i < TESSELON_BOARD_ROWS - 1 && TesselonBoardIDs[i].boardID != 0; ++i) {
        if (TesselonBoardIDs[i].boardID == boardID)
            return i;
    }
    // Reached only without a match, when i already stands on the closing row; this is why i is
    // declared outside the loop.
    return i;
}

// Returns a string literal from the table, so the caller must not free it and may keep the
// pointer. A result of the lookup can be passed in without a check.
const char *tesselonBoardIDsGetControllerName(int index)
{
    return row(index).name;
}

controllerTypeEnum tesselonBoardIDsGetControllerType(int index)
{
    // The cast checks nothing: the number in the row must be a controllerTypeEnum value. The board
    // rows hold 2 or 3, so 0x7A0A103C, at index 9, gives 3, and the closing row gives 0.
    return static_cast<controllerTypeEnum>(row(index).controllerType);
}
