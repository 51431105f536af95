/*
 * Checks the board table, the controller address and the driver description against fixed values.
 * The table tests hold the rules a lookup depends on: ids that are unique and not zero, and a
 * closing row that answers for an id or index the table does not have. The address tests build
 * their records with address() and show which parts count in a comparison, what a comparison
 * changes, and how node texts and raw LUN bytes are stored and copied. Each test makes its own
 * records, so the tests can run in any order.
 */
#include "Driverinfo.h"
#include "TesselonBoardIDs.h"
#include "TesselonControllerAddress.h"
#include "mra_test_support.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

namespace {

TEST(BoardTable, RowsAreSupportedBoardsClosedByTheUnknownRow)
{
    std::set<uint32_t> ids;
    // Stops one row short: the closing row has board id 0 and would fail the checks for a real
    // board.
    for (int i = 0; i < TESSELON_BOARD_ROWS - 1; ++i) {
        const TesselonBoardID &row = TesselonBoardIDs[i];
        SCOPED_TRACE(row.name);
        EXPECT_NE(row.boardID, 0u);
        // insert() reports false for an id already in the set. Of two rows with one id, a lookup
        // could give only one index, so the round trip below would fail for the other.
        EXPECT_TRUE(ids.insert(row.boardID).second) << "duplicate board id";
        EXPECT_TRUE(row.controllerType == CONTROLLER_TYPE_SAS ||
                    row.controllerType == CONTROLLER_TYPE_SATA);
        EXPECT_LE(row.internalPorts, 16u);
        EXPECT_LE(row.externalPorts, 8u);
        const size_t whitelist = std::strlen(row.whitelistModel);
        EXPECT_TRUE(whitelist == 0 || (whitelist >= 15 && whitelist <= 21)) << whitelist;
        EXPECT_EQ(row.internalPortLetter, 'I');
        EXPECT_EQ(row.externalPortLetter, 'E');
        // The board id is found at its own row.
        EXPECT_EQ(tesselonBoardIDsLookupBoardID(row.boardID), i);
    }
    const TesselonBoardID &last = TesselonBoardIDs[TESSELON_BOARD_ROWS - 1];
    EXPECT_EQ(last.boardID, 0u);
    EXPECT_STREQ(last.name, "Unknown Tesselon");
    EXPECT_STREQ(last.whitelistModel, "");
    EXPECT_EQ(last.controllerType, 0u);
    EXPECT_EQ(last.internalPorts + last.externalPorts + last.totalPorts, 0u);
}

TEST(BoardTable, LookupsOfKnownAndUnknownBoards)
{
    // Row 5 stands for a known board. The expected name and type come from the table itself, so a
    // changed row does not break the test.
    const int known = tesselonBoardIDsLookupBoardID(TesselonBoardIDs[5].boardID);
    EXPECT_EQ(known, 5);
    EXPECT_STREQ(tesselonBoardIDsGetControllerName(known), TesselonBoardIDs[5].name);
    EXPECT_EQ(tesselonBoardIDsGetControllerType(known),
              static_cast<controllerTypeEnum>(TesselonBoardIDs[5].controllerType));

    struct Case {
        const char *what;
        uint32_t boardID;
    };
    // Id zero is the closing row's own id, so it gives that row whether it is matched or merely
    // not found.
    for (const Case &c :
         {Case{"missing id", 0x1234103Cu}, Case{"id zero", 0u}, Case{"all ones", 0xFFFFFFFFu}}) {
        SCOPED_TRACE(c.what);
        const int row = tesselonBoardIDsLookupBoardID(c.boardID);
        EXPECT_EQ(row, TESSELON_BOARD_ROWS - 1);
        EXPECT_STREQ(tesselonBoardIDsGetControllerName(row), "Unknown Tesselon");
        EXPECT_EQ(tesselonBoardIDsGetControllerType(row), CONTROLLER_TYPE_UNKNOWN);
        EXPECT_EQ(TesselonBoardIDs[row].internalPorts, 0u);
        EXPECT_EQ(TesselonBoardIDs[row].externalPorts, 0u);
    }
    // A row index outside the table reads as the closing row.
    for (int index : {-1, TESSELON_BOARD_ROWS, 1000}) {
        // -1 and TESSELON_BOARD_ROWS are the nearest indexes on either side of the table, so a
        // bound that is off by one shows here.
        EXPECT_STREQ(tesselonBoardIDsGetControllerName(index), "Unknown Tesselon") << index;
        EXPECT_EQ(tesselonBoardIDsGetControllerType(index), CONTROLLER_TYPE_UNKNOWN) << index;
    }
}

// The LUN is passed without a length, so `lun` must point to at least eight bytes; the callers'
// literals have exactly eight characters before their terminator.
TesselonControllerAddress address(const char *lun, const char *node, int slot, int type)
{
    TesselonControllerAddress a;
    a.set_lunaddress(reinterpret_cast<const unsigned char *>(lun));
    a.set_device_node(node);
    a.set_slot(slot);
    a.set_type(type);
    return a;
}

TEST(ControllerAddress, NewAddressIsEmptyAndUnset)
{
    TesselonControllerAddress a;
    const unsigned char zero[8] = {};
    EXPECT_EQ(std::memcmp(a.get_lunaddress(), zero, 8), 0);
    EXPECT_STREQ(a.get_device_node(), "");
    // Unset is -1 because 0 is a slot number that can be set.
    EXPECT_EQ(a.get_slot(), -1);
    EXPECT_EQ(a.get_type(), -1);
}

// Only the LUN and the node decide equality. When they match, == also writes the right side's slot
// and type into the left operand, so the order of the operands matters: 3 and 1 on the left become
// 7 and 2.
TEST(ControllerAddress, EqualityTakesOverTheRightSidesSlotAndType)
{
    TesselonControllerAddress left = address("ABCDEFGH", "/dev/zk0", 3, 1);
    TesselonControllerAddress right = address("ABCDEFGH", "/dev/zk0", 7, 2);
    EXPECT_TRUE(left == right);
    EXPECT_EQ(left.get_slot(), 7);
    EXPECT_EQ(left.get_type(), 2);
    EXPECT_EQ(right.get_slot(), 7);
    EXPECT_FALSE(left != right);

    struct Case {
        const char *what;
        TesselonControllerAddress other;
    };
    const Case unequal[] = {
        {"other LUN", address("ABCDEFGX", "/dev/zk0", 9, 2)},
        {"other node", address("ABCDEFGH", "/dev/zk1", 9, 2)},
    };
    for (const Case &c : unequal) {
        SCOPED_TRACE(c.what);
        // A fresh left side for each case: its 3 and 1 must survive, as an unequal comparison may
        // not take over the other's 9 and 2.
        TesselonControllerAddress a = address("ABCDEFGH", "/dev/zk0", 3, 1);
        EXPECT_FALSE(a == c.other);
        EXPECT_TRUE(a != c.other);
        EXPECT_FALSE(a.sameController(c.other));
        EXPECT_EQ(a.get_slot(), 3);
        EXPECT_EQ(a.get_type(), 1);
    }
}

TEST(ControllerAddress, DeviceNodeKeepsAtMost1023CharactersZeroFilled)
{
    const std::string longNode(1500, 'n');
    TesselonControllerAddress a = address("12345678", longNode.c_str(), 0, 1);
    EXPECT_EQ(std::strlen(a.get_device_node()), 1023u);
    a.set_device_node("/dev/zk2");
    EXPECT_STREQ(a.get_device_node(), "/dev/zk2");
    // The tail of the longer node is gone, so it compares equal to a fresh one.
    TesselonControllerAddress b = address("12345678", "/dev/zk2", 4, 2);
    // Slot and type differ here, 0 and 1 against 4 and 2, and do not count.
    EXPECT_TRUE(a == b);
    // A null node is accepted and empties the field.
    a.set_device_node(nullptr);
    EXPECT_STREQ(a.get_device_node(), "");
}

TEST(ControllerAddress, CopiesCarryEveryByteAndToStringWritesCharacters)
{
    // The zero in the fifth byte would end a copy made as text, and the bytes after it would be
    // lost.
    const unsigned char lun[8] = {'Z', 'K', 0x01, '0', 0x00, 'a', 'b', 'c'};
    TesselonControllerAddress a;
    a.set_lunaddress(lun);
    a.set_device_node("/dev/zk5");
    a.set_slot(12);
    a.set_type(2);

    TesselonControllerAddress copy(a);
    TesselonControllerAddress assigned;
    assigned = a;
    for (const TesselonControllerAddress *c : {&copy, &assigned}) {
        EXPECT_EQ(std::memcmp(c->get_lunaddress(), lun, 8), 0);
        EXPECT_STREQ(c->get_device_node(), "/dev/zk5");
        EXPECT_EQ(c->get_slot(), 12);
        EXPECT_EQ(c->get_type(), 2);
    }
    // Eight characters and seven colons make 15. The length is given because the text holds a zero
    // byte; without it the expected string would end after eight characters.
    EXPECT_EQ(a.toString(), std::string("Z:K:\x01:0:\0:a:b:c", 15));
}

TEST(Driverinfo, CopiesItsThreeTexts)
{
    Driverinfo info("QV Tesselon T540i", "nqvzk", "1.2.3");
    Driverinfo copy(info);
    Driverinfo assigned;
    assigned = info;
    for (const Driverinfo *d : {&copy, &assigned}) {
        EXPECT_EQ(d->description, "QV Tesselon T540i");
        EXPECT_EQ(d->driverName, "nqvzk");
        EXPECT_EQ(d->driverVersion, "1.2.3");
    }
}

}  // namespace
