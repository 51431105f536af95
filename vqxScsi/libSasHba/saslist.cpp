// List operations of the SAS discovery library, its memory and text
// helpers, and the process-wide storage-box instance table. Every list is
// singly linked through pNext; heads may be null; nothing here allocates
// except SasGetMemory.
#include "sas_internal.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>

// The first bNumInstance slots are in use, sorted by controller index and then by bus index. The
// entries point at the SsBox inside a list node and don't own it, so a box has to leave this table
// before its node is freed.
STORAGE_LIST storage_boxes;

// Hands out zeroed memory, so a node allocated here starts with null links and empty texts. A size
// of 0 is raised to 1, since calloc may answer a request for 0 bytes with null, which would look
// like a failure.
LONG SasGetMemory(ULONG ulSize, void **ppBuffer)
{
    if (ppBuffer == nullptr)
        return -1;
    *ppBuffer = std::calloc(1, ulSize != 0 ? ulSize : 1);
    return *ppBuffer != nullptr ? 0 : -1;
}

// Null is accepted, as it is by free.
void SasFreeMemory(void *pBuffer)
{
    std::free(pBuffer);
}

// ---------------------------------------------------------------------------
// Storage-box instance table.

namespace {

// Boxes on different controllers are ordered by controller alone; the bus index decides only
// within one controller. Two boxes with equal indexes don't sort before each other in either
// direction.
bool box_sorts_before(const STOR_BOX_INSTANCE *a, const STOR_BOX_INSTANCE *b)
{
    if (a->RegStorSys.vqxSSboxNewCntlrIndex != b->RegStorSys.vqxSSboxNewCntlrIndex)
        return a->RegStorSys.vqxSSboxNewCntlrIndex < b->RegStorSys.vqxSSboxNewCntlrIndex;
    return a->RegStorSys.vqxSSboxBusIndex < b->RegStorSys.vqxSSboxBusIndex;
}

// Keeps bStorageInstance equal to the slot number. Slots below from have not moved and keep their
// numbers.
void renumber_boxes(int from)
{
    for (int i = from; i < storage_boxes.bNumInstance; ++i)
        storage_boxes.stor_boxes[i]->bStorageInstance = static_cast<BYTE>(i);
}

}  // namespace

LONG BoxInsertInstance(PSTOR_BOX_INSTANCE pStorageBox)
{
    if (pStorageBox == nullptr)
        return -1;
    const int n = storage_boxes.bNumInstance;
    // Checked before anything is moved, because the shift below writes to slot n.
    if (n >= kMaxStorageBoxes) {
        std::fputs("tavrod: Storage Box Array Full\n", stderr);
        return -1;
    }
    int at = 0;
    // Stops at the first entry that the new box sorts before, so a box with equal indexes lands
    // behind the existing one. With bus indexes 1 and 3 on one controller, a new 2 stops at slot
    // 1.
    while (at < n && !box_sorts_before(pStorageBox, storage_boxes.stor_boxes[at]))
        ++at;
    // Runs from the end down, so each pointer is copied before its slot is overwritten.
    for (int i = n; i > at; --i)
        storage_boxes.stor_boxes[i] = storage_boxes.stor_boxes[i - 1];
    storage_boxes.stor_boxes[at] = pStorageBox;
    storage_boxes.bNumInstance = static_cast<BYTE>(n + 1);
    // The count must be raised first, as renumbering runs up to bNumInstance and would miss the
    // last box.
    renumber_boxes(at);
    return 0;
}

// The entry is found by its controller and bus index, not by its pointer, so neither index may
// change while the box is in the table.
LONG BoxRemoveInstance(PSTOR_BOX_INSTANCE pStorageBox)
{
    const int n = storage_boxes.bNumInstance;
    int at = -1;
    // A null box skips the loop and ends in the same error as one that isn't found.
    for (int i = 0; pStorageBox != nullptr && i < n; ++i) {
        const auto &s = storage_boxes.stor_boxes[i]->RegStorSys;
        if (s.vqxSSboxNewCntlrIndex == pStorageBox->RegStorSys.vqxSSboxNewCntlrIndex &&
            s.vqxSSboxBusIndex == pStorageBox->RegStorSys.vqxSSboxBusIndex) {
            at = i;
            break;
        }
    }
    if (at < 0) {
        std::fputs("tavrod:Error Deleting storbox entry\n", stderr);
        return -1;
    }
    for (int i = at; i + 1 < n; ++i)
        storage_boxes.stor_boxes[i] = storage_boxes.stor_boxes[i + 1];
    // After the shift the last slot still repeats its neighbour's pointer, so it is cleared to
    // leave nothing behind the used range.
    storage_boxes.stor_boxes[n - 1] = nullptr;
    storage_boxes.bNumInstance = static_cast<BYTE>(n - 1);
    renumber_boxes(at);
    // The flag is cleared along with the count, so that one box lowers bNumInited only once. The
    // test below keeps the counter from stepping under 0.
    if (pStorageBox->bIsInited) {
        pStorageBox->bIsInited = 0;
        if (storage_boxes.bNumInited > 0)
            --storage_boxes.bNumInited;
    }
    return 0;
}

// ---------------------------------------------------------------------------
// Ordered inserts.

namespace {

// Inserts before the first node whose key is not smaller; the new head.
template <typename Node, typename Key>
Node *insert_ordered(Node *pHead, Node *pNew, Key key)
{
    if (pNew == nullptr)
        return pHead;
    // link holds the address of the pointer to be changed, which is the local pHead or some node's
    // pNext. Inserting at the front therefore needs no case of its own, but the caller must store
    // the returned head.
    Node **link = &pHead;
    // Because the comparison is strict, a new node goes in front of those with an equal key. Into
    // 1, 3, 5 a new 3 goes between the 1 and the old 3.
    while (*link != nullptr && key(*link) < key(pNew))
        link = &(*link)->pNext;
    pNew->pNext = *link;
    *link = pNew;
    return pHead;
}

// Takes out exactly this node, compared by address, and frees nothing: the node belongs to the
// caller afterwards. Null means that it wasn't in the list.
template <typename Node>
Node *unlink(Node **ppHead, Node *pNode)
{
    if (ppHead == nullptr || pNode == nullptr)
        return nullptr;
    for (Node **link = ppHead; *link != nullptr; link = &(*link)->pNext)
        if (*link == pNode) {
            *link = pNode->pNext;
            // Cuts the tie to the old list, so freeing the removed node as a list of its own can't
            // run on into nodes that are still linked.
            pNode->pNext = nullptr;
            return pNode;
        }
    return nullptr;
}

template <typename Node, typename Match>
Node *find_first(Node *pHead, Match match)
{
    for (Node *n = pHead; n != nullptr; n = n->pNext)
        if (match(n))
            return n;
    return nullptr;
}

// Searches for the node and then walks again to unlink it. If nothing matches, unlink gets null
// and returns null.
template <typename Node, typename Match>
Node *unlink_first(Node **ppHead, Match match)
{
    if (ppHead == nullptr)
        return nullptr;
    return unlink(ppHead, find_first(*ppHead, match));
}

// The successor is read before the node is freed. The callback runs while the node is still valid,
// which lets it undo references to the node.
template <typename Node, typename Each>
void free_all(Node *pFirst, Each each)
{
    while (pFirst != nullptr) {
        Node *next = pFirst->pNext;
        each(pFirst);
        SasFreeMemory(pFirst);
        pFirst = next;
    }
}

// Reads pNext after the callback, so the callback must not free or unlink its node; free_all is
// the one for that.
template <typename Node, typename Each>
void for_each(Node *pHead, Each each)
{
    for (Node *n = pHead; n != nullptr; n = n->pNext)
        each(n);
}

}  // namespace

PSAS_LL_HBA InsertHba(PSAS_LL_HBA pHead, PSAS_LL_HBA pNewCntlr)
{
    return insert_ordered(pHead, pNewCntlr, [](const SAS_LL_HBA *n) { return n->Data.Index; });
}

PSAS_LL_LOGDRV InsertLogDrv(PSAS_LL_LOGDRV pHead, PSAS_LL_LOGDRV pNewLogDrv)
{
    return insert_ordered(pHead, pNewLogDrv, [](const SAS_LL_LOGDRV *n) { return n->Data.Index; });
}

PSAS_LL_PHYDRV InsertPhyDrv(PSAS_LL_PHYDRV pHead, PSAS_LL_PHYDRV pNewPhyDrv)
{
    return insert_ordered(pHead, pNewPhyDrv, [](const SAS_LL_PHYDRV *n) { return n->Data.Index; });
}

PSAS_LL_TAPE_DRV InsertTapeDrv(PSAS_LL_TAPE_DRV pHead, PSAS_LL_TAPE_DRV pNewTapeDrv)
{
    return insert_ordered(pHead, pNewTapeDrv, [](const SAS_LL_TAPE_DRV *n) { return n->Data.Index; });
}

// The bus index must be set before the call, and the controller index too, because the list and
// the instance table are sorted by them. The table keeps a pointer into the node, so the node must
// stay where it is until FreeBoxList or BoxRemoveInstance drops the entry.
PSAS_LL_BOX InsertBox(PSAS_LL_BOX pHead, PSAS_LL_BOX pNewBox)
{
    if (pNewBox == nullptr)
        return pHead;
    pHead = insert_ordered(pHead, pNewBox, [](const SAS_LL_BOX *n) { return n->SsBox.RegStorSys.vqxSSboxBusIndex; });
    // A full instance table is reported there; the box is walked all the same.
    BoxInsertInstance(&pNewBox->SsBox);
    return pHead;
}

// Takes over pItem. If an expander with the same SAS address is already listed, pItem is freed, so
// the caller must not touch it after the call unless it looks it up again. New expanders go to the
// end, which keeps the list in order of insertion.
void InsertExpander(PSAS_LL_EXPANDER *ppHead, PSAS_LL_EXPANDER pItem)
{
    if (ppHead == nullptr || pItem == nullptr)
        return;
    PSAS_LL_EXPANDER *link = ppHead;
    for (; *link != nullptr; link = &(*link)->pNext)
        if (sas_same_address((*link)->bSASAddress, pItem->bSASAddress)) {
            SasFreeMemory(pItem);
            return;
        }
    // The loop has left link at the null that ends the list, or at the head pointer if the list is
    // empty.
    pItem->pNext = nullptr;
    *link = pItem;
}

// ---------------------------------------------------------------------------
// Removal.

PSAS_LL_HBA RemoveHbaByIndex(PSAS_LL_HBA *ppHead, ULONG ulIndex)
{
    return unlink_first(ppHead, [ulIndex](const SAS_LL_HBA *n) { return n->Data.Index == ulIndex; });
}

PSAS_LL_HBA RemoveHbaBySlot(PSAS_LL_HBA *ppHead, BYTE bSlot)
{
    return unlink_first(ppHead, [bSlot](const SAS_LL_HBA *n) { return n->Data.Slot == bSlot; });
}

PSAS_LL_LOGDRV RemoveLogDrv(PSAS_LL_LOGDRV *ppHead, PSAS_LL_LOGDRV pLogDrv)
{
    return unlink(ppHead, pLogDrv);
}

PSAS_LL_PHYDRV RemovePhyDrv(PSAS_LL_PHYDRV *ppHead, PSAS_LL_PHYDRV pPhyDrv)
{
    return unlink(ppHead, pPhyDrv);
}

PSAS_LL_BOX RemoveBox(PSAS_LL_BOX *ppHead, PSAS_LL_BOX pBox)
{
    return unlink(ppHead, pBox);
}

// Returns pItem whether or not it was in the list, so unlike with the other removals the result
// doesn't tell if anything was unlinked.
PSAS_LL_EXPANDER RemoveExpander(PSAS_LL_EXPANDER *ppHead, PSAS_LL_EXPANDER pItem)
{
    unlink(ppHead, pItem);
    return pItem;
}

// ---------------------------------------------------------------------------
// Look-ups.

PSAS_LL_LOGDRV FindLogDrv(PSAS_LL_LOGDRV pHead, BYTE bLogDrv)
{
    return find_first(pHead, [bLogDrv](const SAS_LL_LOGDRV *n) { return n->Data.Index == bLogDrv; });
}

PSAS_LL_PHYDRV FindPhyDrv(PSAS_LL_PHYDRV pHead, ULONG ulPhyDrv)
{
    return find_first(pHead, [ulPhyDrv](const SAS_LL_PHYDRV *n) { return n->Data.Index == ulPhyDrv; });
}

PSAS_LL_TAPE_DRV FindTapeDrvByIndex(PSAS_LL_TAPE_DRV pHead, ULONG ulIndex)
{
    return find_first(pHead, [ulIndex](const SAS_LL_TAPE_DRV *n) { return n->Data.Index == ulIndex; });
}

PSAS_LL_BOX FindBoxByIndex(PSAS_LL_BOX pHead, ULONG Index)
{
    // Only the low byte counts, as the bus index is compared as a BYTE: 0x0102 finds box 2.
    const BYTE box = static_cast<BYTE>(Index & 0xFF);
    return find_first(pHead, [box](const SAS_LL_BOX *n) { return n->SsBox.RegStorSys.vqxSSboxBusIndex == box; });
}

PSAS_LL_PHYDRV FindPhyDrvByPosition(PSAS_LL_PHYDRV pHead, PPOSITION pPosition)
{
    if (pPosition == nullptr)
        return nullptr;
    const POSITION at = *pPosition;
    return find_first(pHead, [at](const SAS_LL_PHYDRV *n) {
        return n->Position.Index == at.Index && n->Position.PhyId == at.PhyId;
    });
}

PSAS_LL_EXPANDER FindExpanderByPosition(PSAS_LL_EXPANDER pHead, PPOSITION pPosition)
{
    if (pPosition == nullptr)
        return nullptr;
    const POSITION at = *pPosition;
    return find_first(pHead, [at](const SAS_LL_EXPANDER *n) {
        return n->Position.Index == at.Index && n->Position.PhyId == at.PhyId;
    });
}

PSAS_LL_PHYDRV FindPhyDrvBySasAddress(PSAS_LL_PHYDRV pHead, const BYTE *pSasAddress)
{
    if (pSasAddress == nullptr)
        return nullptr;
    return find_first(pHead,
                      [pSasAddress](const SAS_LL_PHYDRV *n) { return sas_same_address(n->bSASAddress, pSasAddress); });
}

PSAS_LL_BOX FindBoxBySasAddress(PSAS_LL_BOX pHead, const BYTE *pSasAddress)
{
    if (pSasAddress == nullptr)
        return nullptr;
    return find_first(pHead,
                      [pSasAddress](const SAS_LL_BOX *n) { return sas_same_address(n->bSASAddress, pSasAddress); });
}

PSAS_LL_EXPANDER FindExpanderBySasAddress(PSAS_LL_EXPANDER pHead, const BYTE *pSasAddress)
{
    if (pSasAddress == nullptr)
        return nullptr;
    return find_first(pHead, [pSasAddress](const SAS_LL_EXPANDER *n) {
        return sas_same_address(n->bSASAddress, pSasAddress);
    });
}

// Identifies a drive by SAS address where both sides have one, and otherwise by serial number. The
// serial comparison ignores case and stops after 16 characters.
PSAS_LL_PHYDRV FindPhyDrvByName(PSAS_LL_PHYDRV pHead, const BYTE *pSasAddress, const BYTE *pSerialNumber,
                                ULONG ulSerialNumberSize)
{
    // Room for 40 characters and the terminator. The helper drops blanks inside the text as well,
    // so the stored serial numbers must be free of blanks to match.
    CHAR serial[41] = "";
    if (pSerialNumber != nullptr)
        RemoveLeadingBlanks(serial, sizeof serial, reinterpret_cast<const CHAR *>(pSerialNumber), ulSerialNumberSize);
    // An address of all zeros counts as no address, so it can't tie together drives that have
    // none.
    const bool have_address = pSasAddress != nullptr && !sas_zero_address(pSasAddress);
    return find_first(pHead, [&](const SAS_LL_PHYDRV *n) {
        // Once both addresses are present they settle the matter: a different address is no match,
        // even if the serial numbers agree. A bDrvType of 3 is left out of this and always goes by
        // serial number.
        if (n->Data.bDrvType != 3 && have_address && !sas_zero_address(n->bSASAddress))
            return sas_same_address(n->bSASAddress, pSasAddress);
        // No serial number names no drive: drives that report none are
        // not one drive.
        return serial[0] != '\0' && strncasecmp(serial, n->Data.SerialNumber, 16) == 0;
    });
}

PSAS_LL_PHYDRV FindPhyDrvByConfig(PSAS_LL_PHYDRV pHead, PCSMI_SAS_RAID_DRIVES pDiskInfo)
{
    if (pDiskInfo == nullptr)
        return nullptr;
    return FindPhyDrvByName(pHead, pDiskInfo->bSASAddress, pDiskInfo->bSerialNumber, sizeof pDiskInfo->bSerialNumber);
}

// Only boxes on the same host connector count, compared without regard to case; a null name is
// treated as an empty one.
BYTE FindNextBoxNumber(PSAS_LL_BOX pHead, const CHAR *pszHostConnector)
{
    const CHAR *want = pszHostConnector != nullptr ? pszHostConnector : "";
    BYTE largest = 0;
    for_each(pHead, [&](const SAS_LL_BOX *n) {
        const auto &s = n->SsBox.RegStorSys;
        // The field may fill all its bytes without a terminator, so it is copied into an array one
        // byte longer, whose last byte stays 0.
        CHAR connector[sizeof s.vqxSSboxHostConnector + 1] = "";
        std::memcpy(connector, s.vqxSSboxHostConnector, sizeof s.vqxSSboxHostConnector);
        if (strcasecmp(connector, want) == 0)
            largest = std::max(largest, s.vqxSSboxBoxOnConnector);
    });
    // One above the highest number, with gaps left open: boxes 1 and 3 give 4, and a connector
    // without boxes gives 1.
    return static_cast<BYTE>(largest + 1);
}

// Looks only at logical drives that have no OS name, and picks the one whose first member disk has
// the lowest number. On a tie the earlier one in the list stays. Null means that each drive has a
// name or that there are none.
PSAS_LL_LOGDRV FindLowestPhy(PSAS_LL_HBA pHba)
{
    if (pHba == nullptr)
        return nullptr;
    PSAS_LL_LOGDRV lowest = nullptr;
    for_each(pHba->pLogDrvHead, [&](SAS_LL_LOGDRV *n) {
        if (n->Data.OsName[0] != '\0')
            return;
        if (lowest == nullptr || n->Data.DiskIds.drives[0] < lowest->Data.DiskIds.drives[0])
            lowest = n;
    });
    return lowest;
}

// ---------------------------------------------------------------------------
// Freeing.

LONG FreeLogDrvList(PSAS_LL_LOGDRV pFirst)
{
    free_all(pFirst, [](SAS_LL_LOGDRV *) {});
    return 0;
}

LONG FreePhysDrvList(PSAS_LL_PHYDRV pFirst)
{
    free_all(pFirst, [](SAS_LL_PHYDRV *) {});
    return 0;
}

LONG FreeBoxList(PSAS_LL_BOX pFirst)
{
    // The instance table points into this node, so its entry is removed while the node still
    // exists.
    free_all(pFirst, [](SAS_LL_BOX *n) { BoxRemoveInstance(&n->SsBox); });
    return 0;
}

LONG FreeExpanderList(PSAS_LL_EXPANDER pFirst)
{
    free_all(pFirst, [](SAS_LL_EXPANDER *) {});
    return 0;
}

LONG FreeTapeDrvList(PSAS_LL_TAPE_DRV pFirst)
{
    free_all(pFirst, [](SAS_LL_TAPE_DRV *) {});
    return 0;
}

// pHba must already be out of its list, because the list's link to it is not touched here.
// FreeHbaByIndex unlinks it first, and FreeSasList detaches the whole chain.
LONG FreeHbaData(PSAS_LL_HBA pHba)
{
    if (pHba == nullptr)
        return -1;
    CloseSasHandle(pHba->hHBA);
    FreePhysDrvList(pHba->pPhyDrvHead);
    FreeLogDrvList(pHba->pLogDrvHead);
    FreeBoxList(pHba->pBoxHead);
    FreeExpanderList(pHba->pExpanderHead);
    FreeTapeDrvList(pHba->pTapeDrvHead);
    SasFreeMemory(pHba);
    return 0;
}

LONG FreeHbaByIndex(PSAS_LL_HEAD pSasList, unsigned int ulIndex)
{
    if (pSasList == nullptr)
        return -1;
    PSAS_LL_HBA hba = RemoveHbaByIndex(&pSasList->pHead, ulIndex);
    if (hba == nullptr)
        return -1;
    return FreeHbaData(hba);
}

LONG FreeSasList(PSAS_LL_HEAD pSasList)
{
    if (pSasList == nullptr)
        return -1;
    PSAS_LL_HBA hba = pSasList->pHead;
    // The head is cleared before the first adapter goes, so the list reads as empty while its
    // nodes are being freed. The list head structure itself stays with the caller.
    pSasList->pHead = nullptr;
    while (hba != nullptr) {
        // Has to be read first, as FreeHbaData frees the adapter that holds the link.
        PSAS_LL_HBA next = hba->pNext;
        FreeHbaData(hba);
        hba = next;
    }
    return 0;
}

// ---------------------------------------------------------------------------
// Per-pass marks.

void ClearPhyDrvStatus(PSAS_LL_HBA pHba)
{
    // Only the marks are reset and the nodes stay listed, so a later pass can find known drives
    // again. As in the other functions of this group, pHba is used without a test and must not be
    // null.
    for_each(pHba->pPhyDrvHead, [](SAS_LL_PHYDRV *n) {
        n->Status = 0;
        n->BayId = 0;
    });
}

void ClearPhyDriveMapping(PSAS_LL_HBA pHba)
{
    for_each(pHba->pPhyDrvHead, [](SAS_LL_PHYDRV *n) { n->Data.MemberLogDrv = kMemberNone; });
}

void ClearLogicalDriveMapping(PSAS_LL_HBA pHba)
{
    // An emptied OS name also makes the drive a candidate for FindLowestPhy again.
    for_each(pHba->pLogDrvHead, [](SAS_LL_LOGDRV *n) { n->Data.OsName[0] = '\0'; });
}

void ClearBoxExplored(PSAS_LL_HBA pHba)
{
    for_each(pHba->pBoxHead, [](SAS_LL_BOX *n) {
        n->Explored = 0;
        n->Status = 0;
    });
}

void ClearExpanderStatus(PSAS_LL_HBA pHba)
{
    for_each(pHba->pExpanderHead, [](SAS_LL_EXPANDER *n) { n->Status = 0; });
}

void SetTapeDrivesOffline(PSAS_LL_HBA pHba)
{
    // Puts each known tape drive down as failed without removing it, so one that isn't updated
    // afterwards keeps that state.
    for_each(pHba->pTapeDrvHead, [](SAS_LL_TAPE_DRV *n) {
        n->DataStatus = 0;
        n->Data.Status = 3;
        n->Data.Condition = kCondFailed;
    });
}

// ---------------------------------------------------------------------------
// Texts.

void HexArrayToString(PCHAR pDestStr, const BYTE *bOrigArray, ULONG ulLength)
{
    static const char digits[] = "0123456789ABCDEF";
    // Each byte gives two digits, high half first: 0x5A becomes "5A". The destination needs 2 *
    // ulLength + 1 characters, so 8 address bytes take 17.
    for (ULONG i = 0; i < ulLength; ++i) {
        pDestStr[2 * i] = digits[bOrigArray[i] >> 4];
        pDestStr[2 * i + 1] = digits[bOrigArray[i] & 0x0F];
    }
    pDestStr[2 * ulLength] = '\0';
}

void RemoveTrailingBlanks(PCHAR pszString)
{
    if (pszString == nullptr)
        return;
    // Cuts blanks only, not tabs or line ends. A text of nothing but blanks becomes empty, and the
    // test of n keeps the loop from stepping in front of the string.
    std::size_t n = std::strlen(pszString);
    while (n > 0 && pszString[n - 1] == ' ')
        pszString[--n] = '\0';
}

// Drops every blank, not just the leading ones: "  AB 12 " becomes "AB12". The source needs no
// terminator, as reading ends at a NUL or after ulSizeArray characters, and a null source gives an
// empty result.
void RemoveLeadingBlanks(PCHAR pszResult, ULONG ulSizeString, const CHAR *pszCharArray, ULONG ulSizeArray)
{
    if (pszResult == nullptr || ulSizeString == 0)
        return;
    ULONG out = 0;
    // out + 1 keeps a place for the terminator: a result of 41 characters takes at most 40, and
    // the rest of the source is cut off.
    for (ULONG i = 0; pszCharArray != nullptr && i < ulSizeArray && out + 1 < ulSizeString; ++i) {
        if (pszCharArray[i] == '\0')
            break;
        if (pszCharArray[i] != ' ')
            pszResult[out++] = pszCharArray[i];
    }
    pszResult[out] = '\0';
}

// Swaps on any host, whatever its byte order: 0x12345678 becomes 0x78563412. A second call
// restores the value.
ULONG ReorderDword(ULONG ulValue)
{
    return __builtin_bswap32(ulValue);
}

uint64_t ReorderUlongLong(uint64_t ullValue)
{
    return __builtin_bswap64(ullValue);
}
