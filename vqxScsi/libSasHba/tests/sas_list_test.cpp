// List operations, the storage-box instance table, drive removal and
// conditions, location texts and the text helpers, on records built by
// hand.
#include "sas_internal.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// Fixture shared by the tests here: one HBA record held by value, with the drive, box, tape and
// expander lists hanging from it. The storage box table belongs to the process and not to the HBA,
// so process state is reset on both sides of a test; otherwise entries of one test would be
// counted by the next.
class SasRecords : public ::testing::Test {
protected:
    SasRecords() { SasResetProcessState(); }
    ~SasRecords() override
    {
        // The destructor frees whatever is still linked to hba_. A test that unlinks a record
        // therefore has to free it itself, and a record that was never linked is not reached from
        // here.
        FreePhysDrvList(hba_.pPhyDrvHead);
        FreeBoxList(hba_.pBoxHead);
        FreeTapeDrvList(hba_.pTapeDrvHead);
        FreeExpanderList(hba_.pExpanderHead);
        SasResetProcessState();
    }

    // Makes a drive and links it into hba_, which owns it from then on. The index has to be set
    // before the insert because it is the sort key, and the condition is derived from the status
    // rather than passed in.
    PSAS_LL_PHYDRV drive(ULONG index, BYTE status = kDrvStatusOk, BYTE member = kMemberNone)
    {
        auto *d = SasNew<SAS_LL_PHYDRV>();
        d->Data.Index = index;
        d->Data.Status = status;
        d->Data.MemberLogDrv = member;
        SetPhyDrvCondition(d);
        hba_.pPhyDrvHead = InsertPhyDrv(hba_.pPhyDrvHead, d);
        return d;
    }

    // Unlike drive(), this does not link the record: the caller either hands it to InsertBox or
    // frees it. The two numbers are the sort key of the instance table, HBA first and box number
    // second.
    PSAS_LL_BOX box(ULONG hba, BYTE number, const char *location = "")
    {
        auto *b = SasNew<SAS_LL_BOX>();
        b->SsBox.RegStorSys.vqxSSboxNewCntlrIndex = hba;
        b->SsBox.RegStorSys.vqxSSboxBusIndex = number;
        std::strcpy(b->SsBox.RegStorSys.vqxSSboxLocationString, location);
        return b;
    }

    std::vector<ULONG> drive_indexes() const
    {
        std::vector<ULONG> out;
        for (const SAS_LL_PHYDRV *d = hba_.pPhyDrvHead; d != nullptr; d = d->pNext)
            out.push_back(d->Data.Index);
        return out;
    }

    SAS_LL_HBA hba_{};
};

TEST_F(SasRecords, OrderedInsertsAndRemovals)
{
    PSAS_LL_PHYDRV d5 = drive(5);
    drive(2);
    PSAS_LL_PHYDRV d9 = drive(9);
    drive(1);
    EXPECT_EQ(drive_indexes(), (std::vector<ULONG>{1, 2, 5, 9}));
    // An equal index goes before the one already there.
    PSAS_LL_PHYDRV again = drive(5);
    EXPECT_EQ(hba_.pPhyDrvHead->pNext->pNext, again);
    EXPECT_EQ(FindPhyDrv(hba_.pPhyDrvHead, 5), again);

    EXPECT_EQ(RemovePhyDrv(&hba_.pPhyDrvHead, d5), d5);
    // The other drive with index 5 is still listed at this point, so the null result shows that
    // removal matches the record itself and not its index.
    EXPECT_EQ(RemovePhyDrv(&hba_.pPhyDrvHead, d5), nullptr);  // no longer listed
    SasFreeMemory(d5);
    EXPECT_EQ(RemovePhyDrv(&hba_.pPhyDrvHead, d9), d9);
    SasFreeMemory(d9);
    // The 5 left here is the second drive of that index.
    EXPECT_EQ(drive_indexes(), (std::vector<ULONG>{1, 2, 5}));
    EXPECT_EQ(FindPhyDrv(nullptr, 1), nullptr);
    EXPECT_EQ(InsertPhyDrv(nullptr, nullptr), nullptr);

    // HBAs by index, removed by index or slot.
    SAS_LL_HEAD head{};
    // Slots are 10 above the indexes (13, 10 and 12), so a lookup by slot cannot succeed by
    // mistaking one number for the other. Slot 12 is HBA 2.
    for (ULONG i : {3u, 0u, 2u}) {
        auto *h = SasNew<SAS_LL_HBA>();
        h->Data.Index = i;
        h->Data.Slot = static_cast<BYTE>(10 + i);
        head.pHead = InsertHba(head.pHead, h);
    }
    EXPECT_EQ(head.pHead->Data.Index, 0u);
    PSAS_LL_HBA by_slot = RemoveHbaBySlot(&head.pHead, 12);
    ASSERT_NE(by_slot, nullptr);
    EXPECT_EQ(by_slot->Data.Index, 2u);
    FreeHbaData(by_slot);
    // HBA 2 already left the list through its slot. HBA 3 is then freed by index, which leaves HBA
    // 0 for FreeSasList to release before it clears the head.
    EXPECT_EQ(RemoveHbaByIndex(&head.pHead, 2), nullptr);
    EXPECT_EQ(FreeHbaByIndex(&head, 7), -1);
    EXPECT_EQ(FreeHbaByIndex(&head, 3), 0);
    EXPECT_EQ(FreeHbaData(nullptr), -1);
    EXPECT_EQ(FreeSasList(&head), 0);
    EXPECT_EQ(head.pHead, nullptr);
}

TEST_F(SasRecords, ExpandersAreListedOncePerAddress)
{
    const BYTE a[8] = {0x50, 0x03, 0x04, 0x80, 0, 0, 0, 1};
    const BYTE b[8] = {0x50, 0x03, 0x04, 0x80, 0, 0, 0, 2};
    // The third round repeats the first address. InsertExpander takes over the record in either
    // case, so the pointer must not be used after the call: it may already be freed.
    for (const BYTE *addr : {a, b, a}) {
        auto *e = SasNew<SAS_LL_EXPANDER>();
        std::memcpy(e->bSASAddress, addr, 8);
        // The second half of the position repeats the last address byte, so position {0, 2} and
        // address b lead to the same expander below.
        e->Position = {0, static_cast<ULONG>(addr[7])};
        InsertExpander(&hba_.pExpanderHead, e);  // the duplicate is freed
    }
    ASSERT_NE(hba_.pExpanderHead, nullptr);
    EXPECT_EQ(hba_.pExpanderHead->bSASAddress[7], 1);
    EXPECT_EQ(hba_.pExpanderHead->pNext->bSASAddress[7], 2);
    EXPECT_EQ(hba_.pExpanderHead->pNext->pNext, nullptr);
    EXPECT_EQ(FindExpanderBySasAddress(hba_.pExpanderHead, b), hba_.pExpanderHead->pNext);
    POSITION p{0, 2};
    EXPECT_EQ(FindExpanderByPosition(hba_.pExpanderHead, &p), hba_.pExpanderHead->pNext);
    PSAS_LL_EXPANDER second = hba_.pExpanderHead->pNext;
    EXPECT_EQ(RemoveExpander(&hba_.pExpanderHead, second), second);
    SasFreeMemory(second);
    EXPECT_EQ(hba_.pExpanderHead->pNext, nullptr);
}

// The drive type selects the key. For the type 2 drive a nonzero address decides alone, and the
// serial number is used only when the address is all zero. The type 3 drives go by serial number:
// looking for the SATA drive's own address with serial "NOPE" finds nothing.
TEST_F(SasRecords, FindingADriveByName)
{
    const BYTE sas[8] = {0x50, 0, 0xc5, 0, 0x56, 0x6e, 0x18, 0xfd};
    const BYTE other[8] = {0x50, 0, 0xc5, 0, 0x56, 0x6e, 0x18, 0x01};
    const BYTE zero[8] = {};
    PSAS_LL_PHYDRV sas_drive = drive(1);
    sas_drive->Data.bDrvType = 2;
    std::memcpy(sas_drive->bSASAddress, sas, 8);
    std::strcpy(sas_drive->Data.SerialNumber, "SASSERIAL1");
    PSAS_LL_PHYDRV sata = drive(2);
    sata->Data.bDrvType = 3;
    std::memcpy(sata->bSASAddress, other, 8);
    std::strcpy(sata->Data.SerialNumber, "WD-ABCDEF1234567");
    // This drive has no serial number. A search text of blanks is empty once the blanks are
    // removed, and without a rule against it would match this record.
    PSAS_LL_PHYDRV unnamed = drive(3);
    unnamed->Data.bDrvType = 3;

    struct Case {
        const char *name;
        const BYTE *address;
        const char *serial;
        PSAS_LL_PHYDRV want;
    } const cases[] = {
        {"the SAS drive's address", sas, "ANYTHING", sas_drive},
        {"a SAS drive's serial number does not decide when the addresses differ", other, "SASSERIAL1", nullptr},
        {"no address: the serial number decides", zero, "sasserial1", sas_drive},
        {"a SATA drive by serial number, blanks and case aside", other, " wd-abcdef 1234567 ", sata},
        {"only the first 16 characters count", zero, "WD-ABCDEF1234567XYZ", sata},
        {"nothing matches", other, "NOPE", nullptr},
        {"no serial number matches no drive without one", zero, "   ", nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(FindPhyDrvByName(hba_.pPhyDrvHead, c.address, reinterpret_cast<const BYTE *>(c.serial),
                                   static_cast<ULONG>(std::strlen(c.serial))),
                  c.want);
    }
    CSMI_SAS_RAID_DRIVES entry{};
    // The configuration entry holds its serial number padded with blanks and without a terminator,
    // hence the memset and the copy of exactly 16 bytes. The address in the entry stays zero.
    std::memset(entry.bSerialNumber, ' ', sizeof entry.bSerialNumber);
    std::memcpy(entry.bSerialNumber, "WD-ABCDEF1234567", 16);
    EXPECT_EQ(FindPhyDrvByConfig(hba_.pPhyDrvHead, &entry), sata);
}

// The next number is counted per connector, ignoring case: "1E" and "1e" hold 1 and 2 together, so
// 3 follows. An empty connector name is a group of its own, where box 3 holds 1 and 2 follows. A
// connector without boxes starts at 1.
TEST_F(SasRecords, BoxNumbersOnAConnector)
{
    auto add = [&](BYTE number, const char *connector, BYTE on_connector) {
        PSAS_LL_BOX b = box(0, number);
        std::strcpy(b->SsBox.RegStorSys.vqxSSboxHostConnector, connector);
        b->SsBox.RegStorSys.vqxSSboxBoxOnConnector = on_connector;
        hba_.pBoxHead = InsertBox(hba_.pBoxHead, b);
    };
    EXPECT_EQ(FindNextBoxNumber(hba_.pBoxHead, "1E"), 1);
    add(2, "1E", 1);
    add(1, "1e", 2);
    add(3, "", 1);
    EXPECT_EQ(hba_.pBoxHead->SsBox.RegStorSys.vqxSSboxBusIndex, 1);
    EXPECT_EQ(FindNextBoxNumber(hba_.pBoxHead, "1E"), 3);
    EXPECT_EQ(FindNextBoxNumber(hba_.pBoxHead, ""), 2);
    EXPECT_EQ(FindNextBoxNumber(hba_.pBoxHead, "2E"), 1);
    // Boxes are looked up by kPositionInBox plus the box number, the same form a drive's position
    // takes. The list is sorted by number, so box 3 is third although box 2 was added first.
    EXPECT_EQ(FindBoxByIndex(hba_.pBoxHead, kPositionInBox + 3), hba_.pBoxHead->pNext->pNext);
    // InsertBox also enters the box in the process-wide instance table.
    EXPECT_EQ(storage_boxes.bNumInstance, 3);
}

// The table stores pointers into the box records, so a box must outlive its entry. These boxes are
// never linked to hba_, which is why the test frees them at its end.
TEST_F(SasRecords, StorageBoxInstanceTable)
{
    std::vector<PSAS_LL_BOX> boxes = {box(1, 2), box(0, 5), box(1, 1), box(0, 2)};
    for (PSAS_LL_BOX b : boxes)
        EXPECT_EQ(BoxInsertInstance(&b->SsBox), 0);
    // Sorted by HBA, then box number; each knows its place.
    const std::pair<ULONG, BYTE> order[] = {{0, 2}, {0, 5}, {1, 1}, {1, 2}};
    for (int i = 0; i < 4; ++i) {
        const STOR_BOX_INSTANCE *s = storage_boxes.stor_boxes[i];
        EXPECT_EQ(s->RegStorSys.vqxSSboxNewCntlrIndex, order[i].first);
        EXPECT_EQ(s->RegStorSys.vqxSSboxBusIndex, order[i].second);
        EXPECT_EQ(s->bStorageInstance, i);
    }
    // Both the flag and the counter are set by hand so that the removal has something to undo: it
    // must clear the flag and lower bNumInited along with bNumInstance.
    boxes[1]->SsBox.bIsInited = 1;
    storage_boxes.bNumInited = 1;
    EXPECT_EQ(BoxRemoveInstance(&boxes[1]->SsBox), 0);  // (0, 5)
    EXPECT_EQ(storage_boxes.bNumInstance, 3);
    EXPECT_EQ(storage_boxes.bNumInited, 0);
    EXPECT_EQ(boxes[1]->SsBox.bIsInited, 0);
    // Removal closes the gap. Box (1, 1) moves from place 2 to place 1 and its bStorageInstance is
    // renumbered to match.
    EXPECT_EQ(storage_boxes.stor_boxes[1], &boxes[2]->SsBox);
    EXPECT_EQ(boxes[2]->SsBox.bStorageInstance, 1);

    testing::internal::CaptureStderr();
    EXPECT_EQ(BoxRemoveInstance(&boxes[1]->SsBox), -1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "tavrod:Error Deleting storbox entry\n");

    // 128 entries at most; the 129th is refused and reported.
    std::vector<PSAS_LL_BOX> more;
    // Three entries remain, so the loop adds 125 boxes numbered 0 to 124, which still fit in a
    // BYTE.
    for (int i = 0; storage_boxes.bNumInstance < kMaxStorageBoxes; ++i) {
        more.push_back(box(2, static_cast<BYTE>(i)));
        ASSERT_EQ(BoxInsertInstance(&more.back()->SsBox), 0);
    }
    // The refused box is kept in the vector too, because the table does not take it and it still
    // has to be freed.
    more.push_back(box(3, 1));
    testing::internal::CaptureStderr();
    EXPECT_EQ(BoxInsertInstance(&more.back()->SsBox), -1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "tavrod: Storage Box Array Full\n");
    EXPECT_EQ(storage_boxes.bNumInstance, 128);

    // Emptying the table first drops its pointers before the boxes are freed, and sets up the
    // check on an empty table.
    storage_boxes = STORAGE_LIST{};
    testing::internal::CaptureStderr();
    EXPECT_EQ(BoxRemoveInstance(&boxes[0]->SsBox), -1);  // empty table
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "tavrod:Error Deleting storbox entry\n");
    for (PSAS_LL_BOX b : boxes)
        SasFreeMemory(b);
    for (PSAS_LL_BOX b : more)
        SasFreeMemory(b);
}

TEST_F(SasRecords, DriveConditionFromStatus)
{
    // Pairs of status and expected condition. Only 2 is good; 3, 10 and 12 are degraded; 4 to 9,
    // 11 and 13 are failed. Codes past 13 get condition 1, as 0 and 1 do.
    const std::pair<BYTE, BYTE> cases[] = {
        {0, 1}, {1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 4}, {6, 4}, {7, 4}, {8, 4},
        {9, 4}, {10, 3}, {11, 4}, {12, 3}, {13, 4}, {14, 1}, {255, 1},
    };
    SAS_LL_PHYDRV d{};
    for (auto [status, condition] : cases) {
        d.Data.Status = status;
        SetPhyDrvCondition(&d);
        EXPECT_EQ(d.Data.Condition, condition) << int{status};
    }
}

// A present status moves to its missing counterpart: 2 to 5 become 6 to 9, 10 becomes 11 and 12
// becomes 13, while 0 and 1 stay. A drive that is already missing is dropped if it belongs to no
// logical drive, and kept if it is a data member or spare.
TEST_F(SasRecords, AMissingDriveIsDemotedThenDropped)
{
    struct Case {
        BYTE status, member;
        int after;  // -1: dropped
        BYTE condition;
    } const cases[] = {
        {0, kMemberNone, 0, 1},  {1, kMemberNone, 1, 1},  {2, kMemberNone, 6, 4},  {3, kMemberNone, 7, 4},
        {4, kMemberNone, 8, 4},  {5, kMemberNone, 9, 4},  {10, kMemberNone, 11, 4}, {12, kMemberNone, 13, 4},
        {6, kMemberNone, -1, 0}, {13, kMemberNone, -1, 0}, {6, kMemberData, 6, 4},  {9, kMemberSpare, 9, 4},
        {2, kMemberData, 6, 4},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.status) + "/" + std::to_string(c.member));
        PSAS_LL_PHYDRV d = drive(1, c.status, c.member);
        // This Status is the record's mark for having been seen in the pass, separate from the
        // drive's own Data.Status. Zero makes the drive count as not seen.
        d->Status = 0;
        TestAndRemoveDrive(&hba_, d);
        if (c.after < 0) {
            EXPECT_EQ(hba_.pPhyDrvHead, nullptr);
            continue;
        }
        ASSERT_EQ(hba_.pPhyDrvHead, d);
        EXPECT_EQ(d->Data.Status, c.after);
        EXPECT_EQ(d->Data.Condition, c.condition);
        // A drive already missing and kept by its logical drive is left as it is.
        EXPECT_EQ(d->Status, c.status >= 6 && c.status != 10 && c.status != 12 ? 0 : 1);
        // Unlinking the survivor gives the next case an empty list, on which the checks of the
        // head depend.
        RemovePhyDrv(&hba_.pPhyDrvHead, d);
        SasFreeMemory(d);
    }
}

// The result is the highest condition among the HBA, its tapes and the drives that count. A failed
// spare (4) is lowered to 3, and a failed data member is passed over, so an HBA at 2 with only
// such a member stays at 2.
TEST_F(SasRecords, OverallConditionOfAnHba)
{
    struct Drive {
        BYTE member, condition;
    };
    struct Case {
        const char *name;
        std::vector<Drive> drives;
        std::vector<BYTE> tapes;
        BYTE hba, want;
    } const cases[] = {
        {"a good HBA alone", {}, {}, 2, 2},
        {"an HBA of unknown state", {}, {}, 1, 1},
        {"a failed spare counts as degraded", {{kMemberSpare, 4}}, {}, 2, 3},
        {"a degraded spare counts as it is", {{kMemberSpare, 3}}, {}, 2, 3},
        {"a failed drive outside any logical drive", {{kMemberNone, 4}}, {}, 2, 4},
        {"a failed data member alone does not count", {{kMemberData, 4}}, {}, 2, 2},
        {"a degraded data member counts", {{kMemberData, 3}}, {}, 2, 3},
        {"a tape drive that disappeared", {{kMemberNone, 2}}, {2, 4}, 2, 4},
        {"a failed HBA", {{kMemberNone, 2}}, {2}, 3, 3},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The lists hang from a local HBA that the fixture does not know, so each case frees them
        // itself.
        SAS_LL_HBA h{};
        h.Data.Condition = c.hba;
        for (const Drive &d : c.drives) {
            auto *n = SasNew<SAS_LL_PHYDRV>();
            n->Data.MemberLogDrv = d.member;
            n->Data.Condition = d.condition;
            h.pPhyDrvHead = InsertPhyDrv(h.pPhyDrvHead, n);
        }
        for (BYTE t : c.tapes) {
            auto *n = SasNew<SAS_LL_TAPE_DRV>();
            n->Data.Condition = t;
            h.pTapeDrvHead = InsertTapeDrv(h.pTapeDrvHead, n);
        }
        RollUpOverallCondition(&h);
        EXPECT_EQ(h.Data.OverallCondition, c.want);
        FreePhysDrvList(h.pPhyDrvHead);
        FreeTapeDrvList(h.pTapeDrvHead);
    }
}

TEST_F(SasRecords, BoxesNotSeenInAPass)
{
    PSAS_LL_BOX plain = box(0, 1);
    PSAS_LL_BOX array = box(0, 2);
    array->SsBox.RegStorSys.vqxSSboxTargetBasedManagement = kBoxTargetManaged;
    array->SsBox.RegStorSys.vqxSSboxConnectionStatus = kBoxConnected;
    array->SsBox.RegStorSys.vqxSSboxCondition = kCondOk;
    PSAS_LL_BOX seen = box(0, 3);
    for (PSAS_LL_BOX b : {plain, array, seen})
        hba_.pBoxHead = InsertBox(hba_.pBoxHead, b);
    // Only this box is marked as seen; the other two keep a zero mark and are treated as absent by
    // the pass.
    seen->Status = 1;

    CreateSasLogDrvList(&hba_);
    // The plain box is gone at once; the array is held as lost.
    ASSERT_EQ(hba_.pBoxHead, array);
    EXPECT_EQ(array->SsBox.RegStorSys.vqxSSboxConnectionStatus, kBoxLost);
    EXPECT_EQ(array->SsBox.RegStorSys.vqxSSboxCondition, kCondFailed);
    EXPECT_EQ(array->isTrapPending, 1);
    EXPECT_EQ(array->pNext, seen);
    EXPECT_EQ(storage_boxes.bNumInstance, 2);

    // The second pass starts from cleared marks, so the seen box has to be marked again. The
    // array, already lost and still absent, is now dropped together with its table entry.
    ClearBoxExplored(&hba_);
    seen->Status = 1;
    CreateSasLogDrvList(&hba_);
    EXPECT_EQ(hba_.pBoxHead, seen);
    EXPECT_EQ(seen->pNext, nullptr);
    EXPECT_EQ(storage_boxes.bNumInstance, 1);
    EXPECT_EQ(storage_boxes.stor_boxes[0], &seen->SsBox);
}

TEST_F(SasRecords, LocationTexts)
{
    // On model 3, phys 0 to 3 belong to port 2I and phys 4 and up to port 1I. That is why phy 5
    // reads "Port 1I Device 5" while bay 7 on phy 2 reads "Port 2I Bay 7".
    hba_.Data.Model = 3;
    PSAS_LL_PHYDRV ghost = drive(7);
    ghost->bGhost = 1;
    std::strcpy(ghost->Data.LocationString, "Port 1I Device 2");
    PSAS_LL_PHYDRV direct = drive(1);
    direct->Position = {0, 5};
    PSAS_LL_PHYDRV bayed = drive(2);
    bayed->Position = {0, 2};
    bayed->BayId = 7;
    PSAS_LL_PHYDRV in_box = drive(3);
    in_box->Position = {kPositionInBox + 1, 3};
    PSAS_LL_PHYDRV box_bay0 = drive(4);
    // Bay 0 in a listed box yields no place: the earlier text stays and no box details are copied
    // to the drive.
    box_bay0->Position = {kPositionInBox + 1, 0};
    std::strcpy(box_bay0->Data.LocationString, "earlier");
    PSAS_LL_PHYDRV no_box = drive(5);
    no_box->Position = {kPositionInBox + 9, 6};  // its box is not listed: a port place
    PSAS_LL_PHYDRV behind = drive(6);
    behind->Position = {4, 1};  // on phy 1 of expander 4

    PSAS_LL_BOX b = box(0, 1, "Port 1E Box 1");
    VQX_STORAGE_SYSTEM &s = b->SsBox.RegStorSys;
    std::strcpy(s.vqxSSboxModel, "JBOD-24-BAYX");
    std::strcpy(s.vqxSSboxFWRev, "0105");
    std::strcpy(s.vqxSSboxVendor, "QV");
    std::strcpy(s.vqxSSboxSerialNumber, "BOXSN001");
    hba_.pBoxHead = InsertBox(hba_.pBoxHead, b);

    UpdatePhyDrvLocationInfo(&hba_);
    // A ghost's text is built from its index and replaces what was there.
    EXPECT_STREQ(ghost->Data.LocationString, "Unknown (7)");
    EXPECT_STREQ(direct->Data.LocationString, "Port 1I Device 5");
    EXPECT_STREQ(bayed->Data.LocationString, "Port 2I Bay 7");
    EXPECT_STREQ(in_box->Data.LocationString, "Port 1E Box 1 Bay 3");
    EXPECT_EQ(in_box->BayId, 3);
    EXPECT_STREQ(in_box->Data.vqxSSboxModel, "JBOD-24-BAYX");
    EXPECT_STREQ(in_box->Data.vqxSSboxFWRev, "0105");
    EXPECT_STREQ(in_box->Data.vqxSSboxVendor, "QV");
    EXPECT_STREQ(in_box->Data.vqxSSboxSerialNumber, "BOXSN001");
    EXPECT_STREQ(box_bay0->Data.LocationString, "earlier");
    EXPECT_STREQ(box_bay0->Data.vqxSSboxModel, "");
    EXPECT_STREQ(no_box->Data.LocationString, "Port 1I Device 6");
    EXPECT_STREQ(behind->Data.LocationString, "Port 2I Device 1");

    // A text written for a drive without a bay stays; a bay replaces it.
    direct->Position = {0, 1};
    ClearPhyDrvStatus(&hba_);
    bayed->BayId = 4;
    UpdatePhyDrvLocationInfo(&hba_);
    // Phy 1 would read "Port 2I Device 1", so the old text shows that it was not written again.
    EXPECT_STREQ(direct->Data.LocationString, "Port 1I Device 5");
    EXPECT_STREQ(bayed->Data.LocationString, "Port 2I Bay 4");

    // A model without port labels; one whose connector cannot be read.
    const std::pair<BYTE, const char *> models[] = {{2, " Device 5"}, {10, "Port ?? Device 5"}};
    for (auto [model, text] : models) {
        hba_.Data.Model = model;
        direct->Position = {0, 5};
        // The text must be emptied for each model, since an existing one would be kept for this
        // drive without a bay.
        direct->Data.LocationString[0] = '\0';
        UpdatePhyDrvLocationInfo(&hba_);
        EXPECT_STREQ(direct->Data.LocationString, text);
    }
}

TEST_F(SasRecords, PortLabelsAndPlacement)
{
    // Phys 3 and 4 are tested because the port changes between them. A port can be internal
    // although its label is unknown, as on models 9, 11 and 12.
    struct Case {
        unsigned model;
        const char *low, *high;  // phys 0-3, phys 4 and up
        unsigned internal_low, internal_high;
    } const cases[] = {
        {2, "??", "??", 0, 0}, {3, "2I", "1I", 1, 1}, {4, "1I", "??", 1, 1}, {5, "2I", "1E", 1, 0},
        {6, "1I", "??", 1, 1}, {7, "1E", "2E", 0, 0}, {8, "2E", "1E", 0, 0}, {9, "??", "??", 1, 1},
        {10, "??", "??", 0, 0}, {11, "??", "??", 1, 1}, {12, "??", "??", 1, 1}, {13, "??", "??", 1, 0},
        {14, "??", "??", 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.model);
        // Room for two label characters and the terminator. Each result is compared before the
        // next call reuses the buffer.
        char id[3];
        EXPECT_STREQ(GetPortId(c.model, 3, id), c.low);
        EXPECT_STREQ(GetPortId(c.model, 4, id), c.high);
        EXPECT_EQ(IsInternalPort(c.model, 0), c.internal_low);
        EXPECT_EQ(IsInternalPort(c.model, 3), c.internal_low);
        EXPECT_EQ(IsInternalPort(c.model, 4), c.internal_high);
    }
}

TEST_F(SasRecords, TextHelpers)
{
    const BYTE addr[8] = {0x50, 0x00, 0xc5, 0x00, 0x56, 0x6e, 0x18, 0xfd};
    char hex[17];
    HexArrayToString(hex, addr, 8);
    EXPECT_STREQ(hex, "5000C500566E18FD");

    char t[16] = "AB C  ";
    RemoveTrailingBlanks(t);
    EXPECT_STREQ(t, "AB C");
    char blanks[4] = "   ";
    RemoveTrailingBlanks(blanks);
    EXPECT_STREQ(blanks, "");

    struct Case {
        const char *in;
        // array limits how many input characters are read and size is the room in the output,
        // terminator included. With array 5, "  AB C D  " is read as "  AB " and gives "AB".
        ULONG array, size;
        const char *want;
    } const cases[] = {
        {"  AB C D  ", 10, 16, "ABCD"},  // every blank, not only the leading ones
        {"  AB C D  ", 5, 16, "AB"},     // only the first 5 characters of the array
        {"ABCDEFGH", 8, 5, "ABCD"},      // at most size - 1 characters
        {"AB\0CD", 5, 16, "AB"},
    };
    for (const Case &c : cases) {
        char out[16];
        // The filler makes a missing terminator show up as trailing x characters instead of
        // passing by luck on zeroed memory.
        std::memset(out, 'x', sizeof out);
        RemoveLeadingBlanks(out, c.size, c.in, c.array);
        EXPECT_STREQ(out, c.want) << c.in;
    }
    EXPECT_EQ(ReorderDword(0x11223344u), 0x44332211u);
    EXPECT_EQ(ReorderUlongLong(0x1122334455667788ull), 0x8877665544332211ull);
}

}  // namespace
