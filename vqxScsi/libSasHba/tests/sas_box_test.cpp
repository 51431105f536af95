// Enclosures over the simulated HBAs: box records, port labels and box
// numbers, SES health, drives in enclosure slots, target-managed arrays.
#include "sas_internal.h"
#include "sashba_sim.h"

#include "tbm_products.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using kesta::testing::SasListTest;
using namespace kesta::testing::sas_topology;

// These two boards get their connector labels in different ways. In the cases below model 7 gives
// "1E" for phys 0 and 2 and "2E" for phy 4 with no names in the topology, while model 10 loses its
// "1I" label when the connector-info request fails.
constexpr const char *kModel7 = kBoardModel7;
constexpr const char *kModel10 = kBoardModel10;
// The addresses are 16 lower-case hex digits, used both as topology text and as the key for box().
// The records themselves hold them in upper case, so the expected strings differ from these
// constants in case.
constexpr const char *kBox = "5001438000000e00";
constexpr const char *kBox2 = "5001438000000f00";
constexpr const char *kExpander = "5001438000000a00";

// Builds the topology block of one enclosure. The address needs at least 10 characters, because
// its tail makes the serial number: "5001438000000e00" from offset 10 is "000e00", so the serial
// becomes "BOX000e00". The extra lines are appended as they are and must each end in a newline, or
// the next block would run into them.
std::string enclosure(const char *address, const std::string &lines, const char *product = "QVJ-2400 SFF")
{
    // The leading std::string makes the chain a string concatenation. The parentheses around
    // address + 10 keep that part pointer arithmetic; without them the number would not be applied
    // to the address.
    return std::string("enclosure ") + address + "\n  vendor \"QV\"\n  product \"" + product +
           "\"\n  revision \"0150\"\n  serial \"BOX" + (address + 10) + "\"\n" + lines;
}

// A box on phys 0 to 3 of a model-7 HBA.
std::string wide_port_box(const std::string &box_lines, const std::string &more = "")
{
    // Four phys that all name the same attached address form one wide port, so a pass meets this
    // box four times but must list it once.
    std::string phys;
    for (int p = 0; p < 4; ++p)
        phys += "  phy " + std::to_string(p) + " -> " + kBox + "\n";
    // The box lines go inside the enclosure's own block and the further devices after it. Swapping
    // the two would attach the box lines to the last device instead.
    return hba_block(kModel7, phys) + enclosure(kBox, box_lines) + more;
}

using SasBox = SasListTest;

// Follows one box from discovery to its record, then the drive that is reachable only through the
// box's slot list. The drive's location text and its copies of the box's model, firmware, vendor
// and serial number depend on the box record being filled.
TEST_F(SasBox, ABoxOnAWidePortAndTheDriveInItsSlot)
{
    // Slot 5 is listed without a drive on purpose: the box must report 5 bays although only two
    // slots are named and only one is occupied.
    const std::string slots = "  element 2 ok ok ok\n  slot 3 -> 5000c50000000003\n  slot 5\n";
    ASSERT_EQ(create(wide_port_box(slots, disk("5000c50000000003")), 1), 0);
    pass();
    PSAS_LL_BOX b = box(kBox);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->pNext, nullptr);
    // This is a reference into the live record, not a copy, so it holds only as long as the box
    // stays listed. After the second pass the test looks the box up again.
    const VQX_STORAGE_SYSTEM &s = b->SsBox.RegStorSys;
    EXPECT_STREQ(s.vqxSSboxLocationString, "Port 1E Box 1");
    EXPECT_STREQ(s.vqxSSboxHostConnector, "1E");
    EXPECT_EQ(s.vqxSSboxBoxOnConnector, 1);
    EXPECT_EQ(s.vqxSSboxBusIndex, 1);
    EXPECT_EQ(s.vqxSSboxNewCntlrIndex, 0u);
    EXPECT_STREQ(s.vqxSSboxModel, "QVJ-2400 SFF");
    EXPECT_STREQ(s.vqxSSboxVendor, "QV");
    EXPECT_STREQ(s.vqxSSboxFWRev, "0150");
    EXPECT_STREQ(s.vqxSSboxSerialNumber, "BOX000e00");
    EXPECT_STREQ(s.vqxSSboxHardwareLocation, "Slot 0");
    EXPECT_EQ(s.vqxSSboxTotalBays, 5);
    EXPECT_EQ(s.vqxSSboxArrayDeviceElementStatus[3], 1);
    EXPECT_EQ(s.vqxSSboxArrayDeviceElementStatus[4], 5);  // not installed
    EXPECT_EQ(s.vqxSSboxType, 1);
    EXPECT_EQ(s.vqxSSboxConnectionStatus, 2);
    EXPECT_EQ(s.vqxSSboxTargetBasedManagement, 2);
    EXPECT_EQ(s.vqxSSboxConnectionType, 3);
    EXPECT_EQ(s.vqxSSboxSupportsDriveAuthentication, 0);
    EXPECT_EQ(s.vqxSSboxCondition, kCondOk);
    EXPECT_STREQ(b->szSASAddress, "5001438000000E00");
    EXPECT_EQ(b->Status, 1);
    EXPECT_EQ(storage_boxes.bNumInstance, 1);

    PSAS_LL_PHYDRV d = drive("5000c50000000003");
    ASSERT_NE(d, nullptr);
    // A drive in a box has its position given relative to the box: the index is kPositionInBox
    // plus 1 and PhyId carries the slot number 3, the same as BayId. The HBA phy that leads there,
    // 0, is kept apart in bPhyIdentifier.
    EXPECT_EQ(d->Position.Index, kPositionInBox + 1);
    EXPECT_EQ(d->Position.PhyId, 3u);
    EXPECT_EQ(d->BayId, 3);
    EXPECT_STREQ(d->Data.LocationString, "Port 1E Box 1 Bay 3");
    EXPECT_STREQ(d->Data.vqxSSboxModel, "QVJ-2400 SFF");
    EXPECT_STREQ(d->Data.vqxSSboxFWRev, "0150");
    EXPECT_STREQ(d->Data.vqxSSboxVendor, "QV");
    EXPECT_STREQ(d->Data.vqxSSboxSerialNumber, "BOX000e00");
    EXPECT_EQ(d->Data.phyDrvBehindExpander, 1);
    EXPECT_EQ(d->Data.bPhyIdentifier, 0);
    EXPECT_EQ(d->Data.phyDrvAuthenticationStatus, 1);
    EXPECT_EQ(d->Data.Status, kDrvStatusOk);

    // The enclosure reached through four phys is read once a pass.
    EXPECT_EQ(sim_->commands("dest=5001438000000e00 phy=0 port=255 cdb=1c0101080000 diag-01").size(), 1u);
    pass();
    // The simulator's log runs on across passes, so 2 here means one read in each pass. The box
    // number and the drive's location must come out the same when the box is seen again.
    EXPECT_EQ(sim_->commands("diag-01").size(), 2u);
    EXPECT_EQ(box(kBox)->SsBox.RegStorSys.vqxSSboxBusIndex, 1);
    EXPECT_STREQ(drive("5000c50000000003")->Data.LocationString, "Port 1E Box 1 Bay 3");
}

// Two numberings are checked together. Where the connector is known, the box number in the label
// starts at 1 on each connector; the bus index counts over the whole HBA. A second box on phy 4 of
// a model-7 board is therefore "Port 2E Box 1" with bus index 2. Where no connector name is to be
// had, the label is "Index 2 Box 2".
TEST_F(SasBox, BoxNumbersByConnector)
{
    struct Case {
        const char *name;
        std::string topology;
        const char *first, *second;  // location texts of the two boxes
    } const cases[] = {
        {"two boxes on one connector",
         hba_block(kModel7, std::string("  phy 0 -> ") + kBox + "\n  phy 2 -> " + kBox2 + "\n"),
         "Port 1E Box 1", "Port 1E Box 2"},
        {"a box on each connector",
         hba_block(kModel7, std::string("  phy 0 -> ") + kBox + "\n  phy 4 -> " + kBox2 + "\n"),
         "Port 1E Box 1", "Port 2E Box 1"},
        {"a generic HBA", hba_block(kBoardGeneric, std::string("  phy 0 -> ") + kBox + "\n  phy 4 -> " + kBox2 + "\n"),
         "Index 1 Box 1", "Index 2 Box 2"},
        {"connector names from the HBA",
         hba_block(kModel10, std::string("  phy 0 -> ") + kBox + "\n  phy 1 -> " + kBox2 + "\n"),
         "Port 1I Box 1", "Port 1I Box 2"},
        {"connector names not read",
         hba_block(kModel10, std::string("  phy 0 -> ") + kBox + "\n  phy 1 -> " + kBox2 +
                                 "\n  fail connector-info rc 1\n"),
         "Index 1 Box 1", "Index 2 Box 2"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case needs a new start before create(), because bus indexes are not given out again
        // after a box goes. On a list carried over from the case before, the second box would not
        // get index 2.
        restart();
        ASSERT_EQ(create(c.topology + enclosure(kBox, "") + enclosure(kBox2, ""), 1), 0);
        pass();
        ASSERT_NE(box(kBox), nullptr);
        ASSERT_NE(box(kBox2), nullptr);
        EXPECT_STREQ(box(kBox)->SsBox.RegStorSys.vqxSSboxLocationString, c.first);
        EXPECT_STREQ(box(kBox2)->SsBox.RegStorSys.vqxSSboxLocationString, c.second);
        EXPECT_EQ(box(kBox2)->SsBox.RegStorSys.vqxSSboxBusIndex, 2);
        EXPECT_EQ(storage_boxes.bNumInstance, 2);
        // The storage instance counts from 0 and the bus index from 1, so the second box has
        // instance 1 and index 2.
        EXPECT_EQ(box(kBox2)->SsBox.bStorageInstance, 1);
    }
}

// Element types 2, 3 and 4 are power supplies, fans and temperature sensors. Each kind is reduced
// to a status and a condition, and the box condition is the highest of the three conditions. For
// "ok ok critical" supplies alone, the conditions are 3, 2 and 2, which makes the box 3.
TEST_F(SasBox, EnclosureHealthFromTheSesPages)
{
    struct Case {
        const char *name;
        std::string elements;
        // The status codes are not shared between the kinds, but the conditions are. No elements
        // reads as 5 for supplies and sensors but 4 for fans; all critical reads as 4 for supplies
        // but 3 for fans. Status 5 for fans means degraded, so a missing fan gives condition 3,
        // while a missing supply gives status 5 with condition 2.
        BYTE ftps, ftps_cond, fan, fan_cond, temp, temp_cond, box_cond;
    } const cases[] = {
        {"no elements", "", 5, 2, 4, 2, 5, 2, 2},
        {"supplies ok, ok, critical", "  element 2 ok ok critical\n", 3, 3, 4, 2, 5, 2, 3},
        {"supplies all critical", "  element 2 critical critical critical\n", 4, 4, 4, 2, 5, 2, 4},
        {"supplies ok, ok, not installed", "  element 2 ok ok not-installed\n", 5, 2, 4, 2, 5, 2, 2},
        {"supplies all ok", "  element 2 ok ok ok\n", 2, 2, 4, 2, 5, 2, 2},
        {"a supply non-critical", "  element 2 ok noncritical\n", 3, 3, 4, 2, 5, 2, 3},
        {"supplies of unknown state only", "  element 2 unknown not-available\n", 1, 1, 4, 2, 5, 2, 2},
        {"supplies that do not count", "  element 2 unsupported 9\n", 5, 2, 4, 2, 5, 2, 2},
        {"fans ok x3 and critical", "  element 3 ok ok ok critical\n", 5, 2, 5, 3, 5, 2, 3},
        {"fans all critical", "  element 3 critical critical\n", 5, 2, 3, 4, 5, 2, 4},
        {"fans ok", "  element 3 ok ok\n", 5, 2, 2, 2, 5, 2, 2},
        {"a fan not installed", "  element 3 ok not-installed\n", 5, 2, 5, 3, 5, 2, 3},
        {"a fan of unknown state", "  element 3 ok unknown\n", 5, 2, 2, 2, 5, 2, 2},
        {"sensors all ok", "  element 4 ok ok ok\n", 5, 2, 4, 2, 2, 2, 2},
        {"a sensor non-critical", "  element 4 ok ok noncritical\n", 5, 2, 4, 2, 3, 3, 3},
        {"sensors unknown", "  element 4 unknown unknown\n", 5, 2, 4, 2, 1, 1, 2},
        {"a sensor unrecoverable", "  element 4 ok unrecoverable\n", 5, 2, 4, 2, 3, 3, 3},
        {"all three, and a type passed over",
         "  element 2 ok ok critical\n  element 7 critical critical\n  element 3 ok ok ok critical\n"
         "  element 4 ok ok\n",
         3, 3, 5, 3, 2, 2, 3},
        {"the status page refused", "  element 2 ok ok critical\n  fail diag-02 status 2\n", 5, 2, 4, 2, 5, 2, 2},
        {"a status page shorter than the types", "  element 2 ok ok critical\n  fail diag-02 bytes 16\n", 5, 2, 4,
         2, 5, 2, 2},
    };
    // In the last two cases an unusable status page gives the same values as a box without
    // elements, not a failure. Three supplies need 8 header bytes, 4 for the overall element and
    // 12 for the elements, 24 in all, so a page of 16 bytes cannot describe them.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        restart();
        ASSERT_EQ(create(wide_port_box(c.elements), 1), 0);
        pass();
        ASSERT_NE(box(kBox), nullptr);
        const VQX_STORAGE_SYSTEM &s = box(kBox)->SsBox.RegStorSys;
        EXPECT_EQ(s.vqxSSboxFtpsStatus, c.ftps);
        EXPECT_EQ(s.vqxSSboxFtpsCondition, c.ftps_cond);
        EXPECT_EQ(s.vqxSSboxFanStatus, c.fan);
        EXPECT_EQ(s.vqxSSboxFanCondition, c.fan_cond);
        EXPECT_EQ(s.vqxSSboxTempStatus, c.temp);
        EXPECT_EQ(s.vqxSSboxTempCondition, c.temp_cond);
        EXPECT_EQ(s.vqxSSboxCondition, c.box_cond);
    }
}

// Unlike a refused status page, which resets the values to those of a box without elements, a
// refused configuration page must leave the whole health record alone. The later pages are not
// asked for in that pass.
TEST_F(SasBox, AConfigurationPageNotReadKeepsTheLastValues)
{
    ASSERT_EQ(create(wide_port_box("  element 2 ok ok critical\n"), 1), 0);
    pass();
    // The supplies turn ok in the same step as the refusal. Had the box been read again, the
    // supply status would be 2, so the 3 expected below can only be the value kept from the first
    // pass.
    sim_->rewrite(wide_port_box("  element 2 ok ok ok\n  fail diag-01 status 2\n"));
    pass();
    const VQX_STORAGE_SYSTEM &s = box(kBox)->SsBox.RegStorSys;
    EXPECT_EQ(s.vqxSSboxFtpsStatus, 3);
    EXPECT_EQ(s.vqxSSboxFtpsCondition, 3);
    EXPECT_EQ(s.vqxSSboxCondition, kCondDegraded);
    EXPECT_TRUE(sim_->commands("diag-0a").size() == 1u);  // only the first pass got that far
}

// Drives are found here through the box's slot descriptors alone, since the HBA phys lead only to
// the box. A slot number that is given wins. The slot marked no-index is the second descriptor, so
// its drive gets bay 2 although the topology lists it as slot 4.
TEST_F(SasBox, SlotsOfTheAdditionalElementPage)
{
    struct Case {
        const char *name;
        std::string slots;
        std::vector<std::pair<const char *, ULONG>> bays;  // drive, bay; 0: not found
    } const cases[] = {
        {"slot numbers given",
         "  slot 1 -> 5000c50000000001\n  slot 4 -> 5000c50000000002\n",
         {{"5000c50000000001", 1}, {"5000c50000000002", 4}}},
        {"no element index and no slot number: the count of device descriptors",
         "  slot 1 -> 5000c50000000001\n  slot 4 -> 5000c50000000002 no-index\n",
         {{"5000c50000000001", 1}, {"5000c50000000002", 2}}},
        {"an element index but slot number 0", "  slot 2\n  slot 3 -> 5000c50000000002 slot-number 0\n",
         {{"5000c50000000002", 2}}},
        {"an empty slot is passed over", "  slot 1\n  slot 2 -> 5000c50000000002\n", {{"5000c50000000002", 2}}},
        {"the page refused", "  slot 1 -> 5000c50000000001\n  fail diag-0a status 2\n", {{"5000c50000000001", 0}}},
        {"a page cut inside a descriptor", "  slot 1 -> 5000c50000000001\n  slot 2 -> 5000c50000000002\n"
                                           "  fail diag-0a bytes 60\n",
         {{"5000c50000000001", 1}, {"5000c50000000002", 0}}},
    };
    // In the cut-page case the first descriptor, 36 bytes with its one phy, follows the 8-byte
    // header and ends at byte 44. The second would end at byte 80, so 60 bytes hold the first
    // drive whole and the second only in part, and the partial one must not be used.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        restart();
        // Both disks exist in every case, so a drive that is not found was left out because of the
        // slot page and not because the device is absent.
        ASSERT_EQ(create(wide_port_box(c.slots, disk("5000c50000000001") + disk("5000c50000000002")), 1), 0);
        pass();
        for (const auto &[address, bay] : c.bays) {
            SCOPED_TRACE(address);
            PSAS_LL_PHYDRV d = drive(address);
            // Bay 0 turns the expectation round: the drive must be missing altogether, not listed
            // with an unknown bay. The remaining checks would go through a null pointer, hence the
            // continue.
            if (bay == 0) {
                EXPECT_EQ(d, nullptr);
                continue;
            }
            ASSERT_NE(d, nullptr);
            EXPECT_EQ(d->BayId, bay);
            // With a std::string on one side EXPECT_EQ compares the text. Two plain character
            // pointers would be compared by address.
            EXPECT_EQ(d->Data.LocationString, "Port 1E Box 1 Bay " + std::to_string(bay));
        }
    }
}

// Drives found through an expander first, their enclosure behind the
// expander's virtual phy.
std::string behind_expander(const std::string &box_lines, const std::string &expander_lines = "")
{
    // Expander phy 0 leads back to the HBA, phys 1 to 3 to the drives and virtual phy 8 to the
    // box. The expander lines must come before the enclosure block to belong to the expander. The
    // first two drives carry the same carrier data and the third has none.
    return hba_block(kModel10, std::string("  phy 0 -> ") + kExpander + "\n") + "expander " + kExpander +
           "\n  phy 0 -> 500605b000000100\n  phy 1 -> 5000c50000000001\n  phy 2 -> 5000c50000000002\n"
           "  phy 3 -> 5000c50000000003\n  phy 8 -> " +
           kBox + " virtual\n" + expander_lines + enclosure(kBox, box_lines) +
           disk("5000c50000000001", "  carrier 1 5 6\n") + disk("5000c50000000002", "  carrier 1 5 6\n") +
           disk("5000c50000000003");
}

// The drives are met on expander phys first, and the box then supplies their bay, location and
// carrier data. The authentication status follows the slot status: ok gives 4, noncritical 3 and
// critical 1. Without inquiry byte 54 set to 4 all three read 2.
TEST_F(SasBox, DriveCarriersThroughTheEnclosure)
{
    const std::string slots = "  slot 1 -> 5000c50000000001 status ok\n"
                              "  slot 2 -> 5000c50000000002 status noncritical\n"
                              "  slot 3 -> 5000c50000000003 status critical\n";
    struct Case {
        const char *name;
        std::string box;
        // Entry i of each array belongs to drive i in bay i + 1. The second drive has carrier
        // versions 5 and 6 in the topology just like the first, yet 0 is expected: the versions
        // are filled in only for the drive with status 4. Refused registers leave the versions at
        // 0 but do not change the authentication status.
        BYTE auth[3], bay[3], app[3], boot[3];
    } const cases[] = {
        {"authentication supported", slots + "  inquiry-byte 54 4\n", {4, 3, 1}, {1, 2, 3}, {5, 0, 0}, {6, 0, 0}},
        {"authentication not supported", slots, {2, 2, 2}, {1, 2, 3}, {0, 0, 0}, {0, 0, 0}},
        {"the carrier registers refused", slots + "  inquiry-byte 54 4\n  fail carrier-regs status 2\n",
         {4, 3, 1}, {1, 2, 3}, {0, 0, 0}, {0, 0, 0}},
    };
    const char *drives[3] = {"5000c50000000001", "5000c50000000002", "5000c50000000003"};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        restart();
        ASSERT_EQ(create(behind_expander(c.box), 1), 0);
        pass();
        const VQX_STORAGE_SYSTEM &s = box(kBox)->SsBox.RegStorSys;
        EXPECT_STREQ(s.vqxSSboxLocationString, "Port 1I Box 1");
        for (int i = 0; i < 3; ++i) {
            SCOPED_TRACE(drives[i]);
            PSAS_LL_PHYDRV d = drive(drives[i]);
            ASSERT_NE(d, nullptr);
            EXPECT_EQ(d->Data.phyDrvAuthenticationStatus, c.auth[i]);
            EXPECT_EQ(d->BayId, c.bay[i]);
            EXPECT_EQ(d->Data.phyDrvCadrelAppFWVersion, c.app[i]);
            EXPECT_EQ(d->Data.phyDrvCadrelBootldrFwVersion, c.boot[i]);
            // The position must be the one in the box, even though the drive was reached through
            // the expander's phy first.
            EXPECT_EQ(d->Position.Index, kPositionInBox + 1);
            EXPECT_EQ(d->Data.LocationString, "Port 1I Box 1 Bay " + std::to_string(i + 1));
        }
    }
    // The carrier registers of bay 1 were asked of the enclosure.
    EXPECT_EQ(sim_->commands("ssp dest=5001438000000e00 phy=0 port=255 cdb=26000100000023001000 carrier-regs").size(),
              1u);
}

TEST_F(SasBox, ABoxThatIsNotItsOwnEnclosureDevice)
{
    // The enclosure processor answers INQUIRY as a disk would: its identity
    // comes from the expander's manufacturer information, its bays from
    // the phy it sits on.
    ASSERT_EQ(create(behind_expander("  inquiry-byte 0 0\n  slot 1 -> 5000c50000000001\n"), 1), 0);
    pass();
    PSAS_LL_BOX b = box(kBox);
    ASSERT_NE(b, nullptr);
    const VQX_STORAGE_SYSTEM &s = b->SsBox.RegStorSys;
    // These strings keep the blanks of their fixed fields, 8 characters for the vendor and 16 for
    // the product. The same box read through INQUIRY in the first test has them trimmed.
    EXPECT_STREQ(s.vqxSSboxVendor, "QV      ");
    EXPECT_STREQ(s.vqxSSboxModel, "QVJ-2400 SFF    ");
    EXPECT_STREQ(s.vqxSSboxFWRev, "0150");
    // Only one slot is listed, so 6 bays cannot be a count of the slots; no diagnostic page is
    // requested from this box at all.
    EXPECT_EQ(s.vqxSSboxTotalBays, 6);
    EXPECT_EQ(sim_->commands("smp dest=5001438000000e00 phy=0 port=255 manufacturer").size(), 1u);
    EXPECT_TRUE(sim_->commands("diag-").empty());
}

// Walks one array through its life: found, lost for a pass, dropped, found again, and then seen
// with a failing address inquiry. The steps build on one another, because the pending flag and the
// box number depend on the passes before.
TEST_F(SasBox, TargetManagedArrays)
{
    // An empty product list starts with a null pointer. The check must come before the topology
    // text is built, since appending a null pointer to a string is undefined.
    if (kTargetManagedProducts[0] == nullptr)
        GTEST_SKIP() << "no target-managed products listed";
    // The critical supplies are a marker. If the array's SES pages were read, its supply status
    // and condition would show them; the test expects status 1 and an ok condition instead.
    const std::string array = std::string("enclosure ") + kBox2 + "\n  vendor \"QV\"\n  product \"" +
                              kTargetManagedProducts[0] + "\"\n  revision \"0300\"\n  serial \"ARRAYSN1\"\n"
                              "  management \"192.0.2.10\" \"192.0.2.11\"\n  element 2 critical critical\n";
    // The array must stay the last block, because a failure line is appended to this text further
    // down and has to fall inside the array's block.
    const std::string with = hba_block(kModel7, std::string("  phy 0 -> ") + kBox + "\n  phy 4 -> " + kBox2 + "\n") +
                             enclosure(kBox, "") + array;
    // Phy 4 stays on the HBA with nothing attached, so the array disappears while the phy remains.
    const std::string without = hba_block(kModel7, std::string("  phy 0 -> ") + kBox + "\n  phy 4\n") +
                                enclosure(kBox, "");
    ASSERT_EQ(create(with, 1), 0);
    pass();
    PSAS_LL_BOX b = box(kBox2);
    ASSERT_NE(b, nullptr);
    const VQX_STORAGE_SYSTEM &s = b->SsBox.RegStorSys;
    EXPECT_EQ(s.vqxSSboxTargetBasedManagement, 3);
    EXPECT_EQ(s.vqxSSboxConnectionStatus, 3);
    EXPECT_EQ(s.vqxSSboxTotalBays, 255);
    EXPECT_EQ(s.vqxSSboxFanStatus, 1);
    EXPECT_EQ(s.vqxSSboxTempStatus, 1);
    EXPECT_EQ(s.vqxSSboxFtpsStatus, 1);
    EXPECT_EQ(s.vqxSSboxCondition, kCondOk);
    EXPECT_STREQ(s.vqxSSboxSerialNumber, "");
    EXPECT_STREQ(s.vqxSSboxLocalManageIpAddress, "192.0.2.10");
    EXPECT_STREQ(s.vqxSSboxPartnerManageIpAddress, "192.0.2.11");
    EXPECT_STREQ(s.vqxSSboxInitiatorSasAddress, "500605B000000100");
    EXPECT_STREQ(s.vqxSSboxTargetSasAddress, "5001438000000F00");
    EXPECT_STREQ(s.vqxSSboxLocationString, "Port 2E Box 1");
    EXPECT_EQ(b->isTrapPending, 0);  // found in the first pass
    EXPECT_TRUE(sim_->commands("dest=5001438000000f00 phy=4 port=255 cdb=1c01").empty());  // no SES

    // Gone: held as lost for one pass, then dropped.
    sim_->rewrite(without);
    pass();
    // The same pointer shows that the record was kept rather than made anew, which is also what
    // allows the reference s to be read here. After the next pass the record is gone and s must
    // not be used.
    ASSERT_EQ(box(kBox2), b);
    EXPECT_EQ(s.vqxSSboxConnectionStatus, 4);
    EXPECT_EQ(s.vqxSSboxCondition, kCondFailed);
    EXPECT_EQ(b->isTrapPending, 1);
    pass();
    EXPECT_EQ(box(kBox2), nullptr);
    EXPECT_NE(box(kBox), nullptr);
    EXPECT_EQ(storage_boxes.bNumInstance, 1);

    // Back in a later pass: pending from its first sight.
    sim_->rewrite(with);
    pass();
    ASSERT_NE(box(kBox2), nullptr);
    EXPECT_EQ(box(kBox2)->isTrapPending, 1);
    // The first box holds 1 and the array had 2 before it was dropped, so its return gets the next
    // number, 3.
    EXPECT_EQ(box(kBox2)->SsBox.RegStorSys.vqxSSboxBusIndex, 3);  // box numbers are not reused

    // A management address inquiry that fails leaves the addresses as they
    // were, and the array's condition too.
    sim_->rewrite(with + "  fail vpd-85 status 2\n");
    // The condition is set by hand to a value that an ordinary pass would not leave, as the first
    // pass set it to ok. Finding it unchanged afterwards shows that the failed inquiry left the
    // record alone.
    box(kBox2)->SsBox.RegStorSys.vqxSSboxCondition = kCondDegraded;
    pass();
    EXPECT_STREQ(box(kBox2)->SsBox.RegStorSys.vqxSSboxLocalManageIpAddress, "192.0.2.10");
    EXPECT_EQ(box(kBox2)->SsBox.RegStorSys.vqxSSboxCondition, kCondDegraded);
}

// An ordinary box goes at the first pass that misses it, without the one pass of grace that a
// target-managed array gets.
TEST_F(SasBox, ABoxNotSeenIsDropped)
{
    const std::string phys = std::string("  phy 0 -> ") + kBox + "\n  phy 4 -> " + kBox2 + "\n";
    ASSERT_EQ(create(hba_block(kModel7, phys) + enclosure(kBox, "") + enclosure(kBox2, ""), 1), 0);
    pass();
    EXPECT_EQ(storage_boxes.bNumInstance, 2);
    sim_->rewrite(hba_block(kModel7, std::string("  phy 0\n  phy 4 -> ") + kBox2 + "\n") + enclosure(kBox2, ""));
    pass();
    EXPECT_EQ(box(kBox), nullptr);
    ASSERT_NE(box(kBox2), nullptr);
    EXPECT_EQ(storage_boxes.bNumInstance, 1);
    // The table is closed up after a removal: the second box moves from entry 1 to entry 0, and
    // its own instance number must follow. The entries point into the box records, so one left
    // behind would dangle.
    EXPECT_EQ(storage_boxes.stor_boxes[0], &box(kBox2)->SsBox);
    EXPECT_EQ(box(kBox2)->SsBox.bStorageInstance, 0);
}

TEST_F(SasBox, BoxNumbersGoRoundWithoutTakingOneInUse)
{
    const std::string one = hba_block(kModel7, std::string("  phy 0 -> ") + kBox + "\n") + enclosure(kBox, "");
    ASSERT_EQ(create(one, 1), 0);
    pass();
    ASSERT_EQ(box(kBox)->SsBox.RegStorSys.vqxSSboxBusIndex, 1);
    // After 254 more boxes have come and gone, the next numbers are 255,
    // then 2: number 1 is still the first box's.
    hba()->NextBoxIndex = 254;
    const char *others[] = {kBox2, "5001438000000b00"};
    // From 254 the next number is 255. The count then goes round, passing over 0 and the 1 still
    // in use, and gives 2.
    const BYTE want[] = {255, 2};
    // Each round also takes away the second box of the round before, so the first box is the only
    // one whose number must be avoided after the wrap.
    for (int i = 0; i < 2; ++i) {
        sim_->rewrite(hba_block(kModel7, std::string("  phy 0 -> ") + kBox + "\n  phy 4 -> " + others[i] + "\n") +
                      enclosure(kBox, "") + enclosure(others[i], ""));
        pass();
        ASSERT_NE(box(others[i]), nullptr);
        EXPECT_EQ(box(others[i])->SsBox.RegStorSys.vqxSSboxBusIndex, want[i]);
        EXPECT_EQ(box(kBox)->SsBox.RegStorSys.vqxSSboxBusIndex, 1);
    }
}

TEST_F(SasBox, EnclosuresNamingEachOtherInTheirSlots)
{
    // Each lists the other (and itself) in a slot: the pass ends, each box
    // is listed once.
    const std::string topo = hba_block(kModel7, std::string("  phy 0 -> ") + kBox + "\n") +
                             enclosure(kBox, std::string("  slot 1 -> ") + kBox2 + "\n  slot 2 -> " + kBox + "\n") +
                             enclosure(kBox2, std::string("  slot 1 -> ") + kBox + "\n");
    ASSERT_EQ(create(topo, 1), 0);
    pass();
    ASSERT_NE(box(kBox), nullptr);
    // No HBA phy leads to the second box. It is found only because the first box names it in a
    // slot, so the slot walk must follow enclosures as well as drives.
    ASSERT_NE(box(kBox2), nullptr);
    EXPECT_EQ(storage_boxes.bNumInstance, 2);
    // An enclosure address in a slot must not be entered as a drive.
    EXPECT_EQ(drive_count(), 0);
}

}  // namespace
