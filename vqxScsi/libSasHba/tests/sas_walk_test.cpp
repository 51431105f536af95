// The topology walk over the simulated HBAs: phys, expanders, tape drives,
// and what becomes of what vanishes.
#include "sas_internal.h"
#include "sashba_sim.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using kesta::testing::SasListTest;

// Lines added to one block of the topology.
struct Extra {
    std::string hba, expander, tape;
};

// Phy 0 is listed but not the HBA's own; the expander hangs on phys 1 and
// 2; phy 5 has nothing attached; a tape sits on phy 6. The expander's phy 4
// reports its own address as an end device, a tape sits on its phy 5, a
// second expander on its phy 6, with another tape on that one's phy 2.
std::string topology(bool with_first_tape, const Extra &x = {})
{
    return "hba mpt2ctl 0\n"
           "  address 500605b000000100\n"
           "  board 0x00421590\n"
           "  pci 3 0 0\n"
           "  status 1\n"
           "  phy 0 own-type 0\n"
           "  phy 1 -> 5003048000000001\n"
           "  phy 2 -> 5003048000000001\n"
           "  phy 5\n"
           "  phy 6 -> 5000e11100000003\n" +
           x.hba +
           "expander 5003048000000001\n"
           "  phy 0 -> 500605b000000100\n"
           "  phy 1 -> 500605b000000100\n"
           "  phy 4 -> 5003048000000001 device-type 1 target 0x08\n"
           "  phy 5 -> 5000e11100000001\n"
           "  phy 6 -> 5003048000000002\n"
           "  phy 7\n" +
           x.expander +
           "expander 5003048000000002\n"
           "  phy 0 -> 5003048000000001\n"
           "  phy 2 -> 5000e11100000002\n"
           "tape 5000e11100000002\n"
           "  vendor \"ACME\"\n"
           "  product \"TAPE-7\"\n"
           "  revision \"A1A1\"\n"
           "  inquiry-byte 41 0x0c\n"
           "  serial \"  TAPE SN 02  \"\n"
           "  page 0xcc vendor \"OTHERCO\" product \"NOT-THIS\" revision \"ZZZZ\"\n"
           "tape 5000e11100000003\n"
           "  vendor \"BRIXTON \"\n"
           "  product \"LTX DRIVE 5     \"\n"
           "  revision \"0042\"\n"
           "  serial \"T3\"\n" +
           (with_first_tape ? "tape 5000e11100000001\n"
                              "  vendor \"ACME\"\n"
                              "  product \"TAPE-9\"\n"
                              "  revision \"B2C3\"\n"
                              "  inquiry-byte 41 0x5c\n"
                              "  serial \"TAPESN01\"\n"
                              "  page 0xcc vendor \"VANTREL\" product \"ULTRIUM-X9\" revision \"Q1Q2\"\n" +
                                  x.tape
                            : "");
}

const SAS_LL_TAPE_DRV *tape(const SAS_LL_HBA *h, ULONG index)
{
    for (const SAS_LL_TAPE_DRV *t = h->pTapeDrvHead; t != nullptr; t = t->pNext)
        if (t->Data.Index == index)
            return t;
    return nullptr;
}

std::vector<const SAS_LL_EXPANDER *> expanders(const SAS_LL_HBA *h)
{
    std::vector<const SAS_LL_EXPANDER *> out;
    for (const SAS_LL_EXPANDER *e = h->pExpanderHead; e != nullptr; e = e->pNext)
        out.push_back(e);
    return out;
}

using SasWalk = SasListTest;

TEST_F(SasWalk, PhysExpandersAndTapeDrives)
{
    ASSERT_EQ(create(topology(true), 1), 0);
    pass();
    const SAS_LL_HBA *h = hba();
    ASSERT_NE(h, nullptr);

    // The expander seen through two HBA phys is listed once, the one behind
    // it after it; both take indexes from the HBA's counter.
    auto ex = expanders(h);
    ASSERT_EQ(ex.size(), 2u);
    EXPECT_EQ(ex[0]->Index, 1u);
    EXPECT_EQ(ex[0]->Position.Index, 0u);
    EXPECT_EQ(ex[0]->Position.PhyId, 1u);
    EXPECT_EQ(ex[0]->bPhyIdentifier, 1);
    EXPECT_EQ(ex[0]->bPortIdentifier, 255);  // model 10: any port
    EXPECT_EQ(ex[0]->bNegotiatedLinkRate, 0x09);
    EXPECT_EQ(ex[0]->bTargetPortProtocol, 0x02);
    EXPECT_EQ(ex[0]->NumberOfPhys, 8);
    EXPECT_EQ(ex[0]->Status, 1);
    EXPECT_EQ(ex[1]->Index, 2u);
    EXPECT_EQ(ex[1]->Position.Index, 1u);
    EXPECT_EQ(ex[1]->Position.PhyId, 6u);
    EXPECT_EQ(ex[1]->bPhyIdentifier, 1);
    EXPECT_EQ(ex[1]->bPortIdentifier, 255);
    EXPECT_EQ(ex[1]->bNegotiatedLinkRate, 0);
    EXPECT_EQ(ex[1]->Status, 1);

    // The phy attached back to the expander's own address was passed over.
    EXPECT_TRUE(sim_->commands("ssp dest=5003048000000001").empty());
    // Phy 6, the last, was reached although entry 0 is not the HBA's: it did
    // not count.
    EXPECT_EQ(sim_->commands("ssp dest=5000e11100000003 phy=6 port=255 cdb=120000007400 inquiry").size(), 1u);

    struct Want {
        ULONG index;
        const char *name, *rev, *serial, *address;
    } const want[] = {
        {3, "ACME TAPE-7", "A1A1", "TAPESN02", "5000E11100000002"},  // its vendor page names another maker
        {7, "BRIXTON LTX DRIVE 5", "0042", "T3", "5000E11100000003"},  // on HBA phy 6
        {6, "VANTREL ULTRIUM-X9", "Q1Q2", "TAPESN01", "5000E11100000001"},  // expander phy 5, from page CCh
    };
    int n = 0;
    for (const SAS_LL_TAPE_DRV *t = h->pTapeDrvHead; t != nullptr; t = t->pNext)
        ++n;
    EXPECT_EQ(n, 3);
    for (const Want &w : want) {
        const SAS_LL_TAPE_DRV *t = tape(h, w.index);
        ASSERT_NE(t, nullptr) << w.index;
        EXPECT_EQ(t->Data.HbaIndex, 0u);
        EXPECT_STREQ(t->Data.Name, w.name);
        EXPECT_STREQ(t->Data.FWRev, w.rev);
        EXPECT_STREQ(t->Data.SerialNumber, w.serial);
        EXPECT_STREQ(t->Data.szSASAddress, w.address);
        EXPECT_STREQ(t->Data.LocationString, ("Device " + std::to_string(w.index)).c_str());
        EXPECT_STREQ(t->Data.HWLocation, "Slot 0");
        EXPECT_EQ(t->Data.Status, 2);
        EXPECT_EQ(t->Data.Condition, kCondOk);
        EXPECT_EQ(t->DataStatus, 1);
    }
    // Only a drive that says so is asked for page CCh.
    EXPECT_TRUE(sim_->commands("dest=5000e11100000003 cdb=1201cc").empty());
    EXPECT_EQ(h->Data.OverallCondition, kCondOk);
}

TEST_F(SasWalk, AVanishedTapeDriveStaysOfflineAndFailsItsHba)
{
    ASSERT_EQ(create(topology(true), 1), 0);
    pass();
    const SAS_LL_HBA *h = hba();
    ASSERT_NE(tape(h, 6), nullptr);
    const std::size_t serial_reads = sim_->commands("vpd-80").size();

    sim_->rewrite(topology(false));
    pass();
    pass();
    const SAS_LL_TAPE_DRV *gone = tape(h, 6);
    ASSERT_NE(gone, nullptr);
    EXPECT_EQ(gone->Data.Status, 3);
    EXPECT_EQ(gone->Data.Condition, kCondFailed);
    EXPECT_EQ(gone->DataStatus, 0);
    EXPECT_STREQ(gone->Data.Name, "VANTREL ULTRIUM-X9");
    EXPECT_EQ(tape(h, 7)->Data.Status, 2);
    EXPECT_EQ(h->Data.OverallCondition, kCondFailed);
    EXPECT_EQ(head_.bOverallCondition, kCondFailed);
    // Known tape drives are not asked for their identity again.
    EXPECT_EQ(sim_->commands("vpd-80").size(), serial_reads);

    // Back again: seen, and the HBA is well.
    sim_->rewrite(topology(true));
    pass();
    EXPECT_EQ(tape(h, 6)->Data.Status, 2);
    EXPECT_EQ(h->Data.OverallCondition, kCondOk);
}

TEST_F(SasWalk, FailuresSkipWhatTheyFeed)
{
    struct Case {
        const char *name;
        Extra extra;
        std::vector<ULONG> tapes;  // the tape drives listed after one pass
        std::size_t expanders;
    } const cases[] = {
        {"nothing fails", {}, {3, 6, 7}, 2},
        {"phy information fails", {.hba = "  fail phy-info rc 3\n"}, {}, 0},
        {"every SSP command fails", {.hba = "  fail ssp errno EIO\n"}, {}, 2},
        {"one DISCOVER fails", {.expander = "  fail discover-5 result 0x10\n"}, {3, 7}, 2},
        {"REPORT GENERAL fails", {.expander = "  fail report-general result 0x10\n"}, {7}, 1},
        {"the tape's inquiry is refused", {.tape = "  fail inquiry status 2\n"}, {3, 7}, 2},
        {"the tape is not reached", {.tape = "  fail inquiry connection 1\n"}, {3, 7}, 2},
        {"page CCh fails", {.tape = "  fail vpd-cc status 2\n"}, {3, 6, 7}, 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        FreeSasList(&head_);
        SasResetProcessState();
        head_ = SAS_LL_HEAD{};
        sim_.reset();
        ASSERT_EQ(create(topology(true, c.extra), 1), 0);
        pass();
        std::vector<ULONG> tapes;
        for (const SAS_LL_TAPE_DRV *t = hba()->pTapeDrvHead; t != nullptr; t = t->pNext)
            tapes.push_back(t->Data.Index);
        EXPECT_EQ(tapes, c.tapes);
        EXPECT_EQ(expanders(hba()).size(), c.expanders);
    }
    // Without its vendor page the tape drive is named from its inquiry.
    EXPECT_STREQ(tape(hba(), 6)->Data.Name, "ACME TAPE-9");
}

TEST_F(SasWalk, TapeDrivesAreNotLookedAtWhenDisabled)
{
    head_.ulDisableFlags = kDisableTapes;
    ASSERT_EQ(create(topology(true), 1), 0);
    pass();
    EXPECT_EQ(hba()->pTapeDrvHead, nullptr);
    EXPECT_EQ(expanders(hba()).size(), 2u);
}

TEST_F(SasWalk, ADriveAtAnEmptyPlaceIsMissingForOnePassThenDropped)
{
    ASSERT_EQ(create(topology(true), 1), 0);
    PSAS_LL_HBA h = hba();
    // A drive recorded on HBA phy 5, where nothing is attached, and one
    // behind the expander's phy 7, also empty.
    for (ULONG at : {0u, 1u}) {
        auto *d = SasNew<SAS_LL_PHYDRV>();
        d->Data.Index = ++h->NextIndex;
        d->Data.Status = kDrvStatusOk;
        d->Data.Condition = kCondOk;
        d->Position = {at, at == 0 ? 5u : 7u};
        h->pPhyDrvHead = InsertPhyDrv(h->pPhyDrvHead, d);
    }
    pass();
    ASSERT_NE(h->pPhyDrvHead, nullptr);
    for (const SAS_LL_PHYDRV *d = h->pPhyDrvHead; d != nullptr; d = d->pNext) {
        EXPECT_EQ(d->Data.Status, 6);
        EXPECT_EQ(d->Data.Condition, kCondFailed);
        EXPECT_EQ(d->Data.MemberLogDrv, kMemberNone);
    }
    EXPECT_EQ(h->Data.OverallCondition, kCondFailed);
    pass();
    EXPECT_EQ(h->pPhyDrvHead, nullptr);
    EXPECT_EQ(h->Data.OverallCondition, kCondOk);
    // Indexes are not reused: the expanders found meanwhile came after them.
    EXPECT_EQ(expanders(h)[0]->Index, 3u);
}

}  // namespace
