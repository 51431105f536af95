// Private-data pages refreshed on the controller simulator: which commands
// a refresh sends, which records it stores, how failing commands end it,
// and pages copied and assigned.
#include "TesselonControllerPrivateData.h"
#include "page_test_support.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

using page_test::Link;
using page_test::Via;

const uint8_t kLunA[8] = {0, 0, 0, 0, 0, 0, 0x40, 0x00};
const uint8_t kLunB[8] = {0, 0, 0, 0, 0, 0, 0x40, 0x01};

// ---- the default fixture host: A through its node, B through the native driver ----

class DefaultScenario : public ::testing::Test {
protected:
    DefaultScenario()
    {
        zksim::reset();
        vmkmgmt_standin::reset();
        a_.open();
        b_.open();
        zksim::clear_log();
    }
    // The links close while the simulator still has its state; only then is that state dropped.
    ~DefaultScenario() override
    {
        a_.close();
        b_.close();
        zksim::reset();
        vmkmgmt_standin::reset();
    }

    // Declared ahead of the links because members are built in this order and destroyed in
    // reverse, which keeps the host in place for as long as the links exist.
    kesta::testing::FixtureHost host_{"default"};
    Link a_{Via::Node, "/dev/qvdzk0", kLunA, 0};
    Link b_{Via::Native, "/dev/nqvzk1", kLunB, 1};
};

// Appends the drive part of an expected log. Statistics follow their own drive directly and are
// not gathered at the end: two drives with statistics give identify 0, statistics 0, identify 1,
// statistics 1.
std::vector<std::string> withDrives(std::vector<std::string> lines, const std::string &prefix, int drives,
                                    bool statistics)
{
    for (int d = 0; d < drives; ++d) {
        lines.push_back("identify_physical_device " + prefix + std::to_string(d));
        if (statistics)
            lines.push_back("sense_statistics " + prefix + std::to_string(d));
    }
    return lines;
}

TEST_F(DefaultScenario, ARescanOfAFreshPageSendsEveryCommand)
{
    TesselonControllerPrivateData a;
    ASSERT_EQ(a_.refresh(a, true, nullptr), 0);
    // Whole logs are compared, so the order of the commands counts as well as their number. A step
    // moved within the refresh has to be moved here too.
    std::vector<std::string> want = {
        "get_pci_info node A",
        "identify_controller node A",
        "posted_write_status node A",
        "inquiry node A",
        "sense_subsystem_info node A",
        "sense_controller_parameters node A",
        "sense_erase_progress node A",
        "identify_logical_drive_status node A:0",
        "sense_configuration node A:0",
        "identify_logical_drive node A:0",
        "logical_drive_os_name node A:0",
    };
    want = withDrives(want, "node A:", 5, true);
    // Boxes are probed by number from 0. Controller A has none there, so the log shows an "absent"
    // try before box 1.
    want.push_back("sense_bus_parameters node A:0 absent");
    want.push_back("sense_bus_parameters node A:1");
    EXPECT_EQ(zksim::log(), want);

    zksim::clear_log();
    TesselonControllerPrivateData b;
    ASSERT_EQ(b_.refresh(b, true, nullptr), 0);
    want = {
        "get_pci_info handle 1 B",
        "identify_controller handle 1 B",
        "posted_write_status handle 1 B",
        "inquiry handle 1 B",
        "sense_subsystem_info handle 1 B",
        "sense_controller_parameters handle 1 B",
        // No erase progress: B does not report it. The RAID 50 drive has
        // parity groups; the native driver knows no operating-system names.
        "identify_logical_drive_status handle 1 B:0",
        "sense_configuration handle 1 B:0",
        "identify_logical_drive handle 1 B:0",
        "parity_groups handle 1 B:0",
        "identify_logical_drive_status handle 1 B:1",
        "sense_configuration handle 1 B:1",
        "identify_logical_drive handle 1 B:1",
    };
    want = withDrives(want, "handle 1 B:", 10, true);
    want.push_back("sense_bus_parameters handle 1 B:0 absent");
    want.push_back("sense_bus_parameters handle 1 B:1");
    want.push_back("sense_bus_parameters handle 1 B:2");
    EXPECT_EQ(zksim::log(), want);
}

// The controller's next refresh runs on a copy of the page it just filled.
TEST_F(DefaultScenario, ARefreshWithoutRescanSendsOnlyWhatChanges)
{
    TesselonControllerPrivateData a;
    ASSERT_EQ(a_.refresh(a, true, nullptr), 0);
    TesselonControllerPrivateData next(a);
    zksim::clear_log();
    ASSERT_EQ(a_.refresh(next, false, &a), 0);
    // Identity, inquiry, parameters, names and statistics are taken from the other page. Status,
    // configuration and drive identity are asked again for what that page knows, and box 0, absent
    // in the rescan, is not probed a second time.
    std::vector<std::string> want = {
        "sense_erase_progress node A",
        "identify_logical_drive_status node A:0",
        "sense_configuration node A:0",
    };
    want = withDrives(want, "node A:", 5, false);
    want.push_back("sense_bus_parameters node A:1");
    EXPECT_EQ(zksim::log(), want);

    TesselonControllerPrivateData b;
    ASSERT_EQ(b_.refresh(b, true, nullptr), 0);
    TesselonControllerPrivateData nextB(b);
    zksim::clear_log();
    ASSERT_EQ(b_.refresh(nextB, false, &b), 0);
    want = {
        "identify_logical_drive_status handle 1 B:0",
        "sense_configuration handle 1 B:0",
        "identify_logical_drive_status handle 1 B:1",
        "sense_configuration handle 1 B:1",
    };
    want = withDrives(want, "handle 1 B:", 10, false);
    want.push_back("sense_bus_parameters handle 1 B:1");
    want.push_back("sense_bus_parameters handle 1 B:2");
    EXPECT_EQ(zksim::log(), want);

    // The copied replies are those of the rescan.
    ZK_logical_disk parity;
    // No parity group command was sent in this refresh, so the six pairs can only have come from
    // the other page; the same goes for the drive statistics below.
    ASSERT_EQ(nextB.get_ZK_logical_disk(0, &parity), 0);
    EXPECT_EQ(parity.getBMICDriveToParityGroupTuples().size(), 6u);
    ZK_physical_disk statistics;
    ASSERT_EQ(nextB.get_ZK_physical_disk(0, &statistics), 0);
    EXPECT_TRUE(statistics.hasMNPData());
}

// Against an empty other page the controller-level commands go out (the
// inquiry bytes are taken from the other page whatever they are), and
// neither logical drives nor boxes are found.
TEST_F(DefaultScenario, ARefreshWithoutRescanAgainstAnEmptyPageSendsTheControllerCommands)
{
    // The page has no replies to take over, so the refresh has to ask for them even though no
    // rescan was requested.
    TesselonControllerPrivateData empty, a;
    ASSERT_EQ(a_.refresh(a, false, &empty), 0);
    std::vector<std::string> want = {
        "get_pci_info node A",
        "identify_controller node A",
        "posted_write_status node A",
        "sense_subsystem_info node A",
        "sense_controller_parameters node A",
        "sense_erase_progress node A",
    };
    // All five drives are still identified, because drives are found through the controller's
    // bitmap. Logical drives and boxes come from the other page's records, and an empty page has
    // none.
    EXPECT_EQ(zksim::log(), withDrives(want, "node A:", 5, false));
    ZK_logical_disk ld;
    EXPECT_EQ(a.get_ZK_logical_disk(0, &ld), -1);
    ZK_enclosure box;
    EXPECT_EQ(a.get_ZK_enclosure(1, &box), -1);
}

TEST_F(DefaultScenario, PagesAnswerWithTheControllersReplies)
{
    TesselonControllerPrivateData a, b;
    ASSERT_EQ(a_.refresh(a, true, nullptr), 0);
    ASSERT_EQ(b_.refresh(b, true, nullptr), 0);

    bmic_identify_controller_t ic{};
    ASSERT_EQ(a.get_identify_controller_data(&ic), 0);
    EXPECT_EQ(ic.board_id.value(), 0x7A24103Cu);
    bmic_posted_write_status_t pws{};
    ASSERT_EQ(a.get_posted_write_status_data(&pws), 0);
    EXPECT_EQ(pws.cache_size_mib.value(), 2048u);
    bmic_sense_subsystem_info_t ssi{};
    ASSERT_EQ(b.get_sense_subsystem_info_data(&ssi), 0);
    EXPECT_STREQ(ssi.serial_number, "ZKS2B0B00233");
    bmic_controller_parameters_t cp{};
    ASSERT_EQ(a.get_sense_controller_parameters_data(&cp), 0);
    EXPECT_EQ(cp.rebuild_priority, 70);
    unsigned char inquiry[70];
    // The filler shows how far the call writes. The buffer is six bytes longer than the answer,
    // and byte 64, the first one past it, must still hold 0xEE.
    std::memset(inquiry, 0xEE, sizeof inquiry);
    a.get_inquiry_bytes(inquiry, sizeof inquiry);
    // Bytes 8 to 15 of a SCSI inquiry answer are the vendor name, padded with blanks and not
    // terminated, hence the explicit length of 8.
    EXPECT_EQ(std::string(reinterpret_cast<char *>(inquiry + 8), 8), "QVQ     ");
    EXPECT_EQ(inquiry[64], 0xEE);  // 64 bytes at most

    TesselonControllerPCIInfo pci{};
    a.getPCIInfo(pci);
    EXPECT_EQ(pci.word, 2u);
    EXPECT_EQ(pci.segment, 0u);
    EXPECT_EQ(pci.bus, 0x0B);
    b.getPCIInfo(pci);
    EXPECT_EQ(pci.word, 3u);
    EXPECT_EQ(pci.bus, 0x5C);

    EXPECT_EQ(a.number_of_configured_logical_drives(), 1);
    EXPECT_EQ(b.number_of_configured_logical_drives(), 2);
    EXPECT_FALSE(a.multiPathSupported());
    EXPECT_TRUE(b.multiPathSupported());
    EXPECT_TRUE(a.supports_gas_gauge());
    EXPECT_FALSE(a.getSupportsCadrelAuthentication());
    EXPECT_TRUE(b.getSupportsCadrelAuthentication());
    EXPECT_EQ(a.getAcceleratorStatus(0), ACCELERATOR_ENABLED);
    EXPECT_EQ(a.getAcceleratorStatus(1), ACCELERATOR_DISABLED);
    // A number beyond what the controller can have is unknown, whereas 1 is in range but without
    // acceleration. A page that never refreshed answers unknown for 0 as well.
    EXPECT_EQ(a.getAcceleratorStatus(5000), ACCELERATOR_UNKNOWN);
    ZK_logical_disk ld;
    ASSERT_EQ(a.get_ZK_logical_disk(0, &ld), 0);
    EXPECT_EQ(ld.getAcceleratorStatus(), ACCELERATOR_ENABLED);
    EXPECT_EQ(ld.getOSName(), "vmhba2:C0:T0:L0");
    EXPECT_EQ(ld.getDriveLabel(), "Database");
    ASSERT_EQ(b.get_ZK_logical_disk(1, &ld), 0);
    EXPECT_EQ(ld.getOSName(), "Unknown");

    std::string name, version;
    a.updatedriverinfo(2u, name, version);
    EXPECT_EQ(name, "qvdzk");
    EXPECT_EQ(version, "2.1.0-7");
    b.updatedriverinfo(b_.handle(), name, version);
    EXPECT_EQ(name, "nqvzk");
    EXPECT_EQ(version, "4.0.2-1");

    // A page that never refreshed has nothing to give.
    TesselonControllerPrivateData fresh;
    EXPECT_EQ(fresh.get_identify_controller_data(&ic), -1);
    EXPECT_EQ(a.get_identify_controller_data(nullptr), -1);
    EXPECT_EQ(fresh.number_of_configured_logical_drives(), -1);
    // Not every getter reports a missing reply as -1: without data the erase status is 0, the same
    // value as for a drive with no erase to report.
    EXPECT_EQ(fresh.get_logical_drive_erase_status(0), 0);
    EXPECT_EQ(fresh.getAcceleratorStatus(0), ACCELERATOR_UNKNOWN);
    // Filled with sevens first, because this getter returns no result: on an empty page it must
    // leave the caller's structure untouched.
    pci = TesselonControllerPCIInfo{7, 7, 7, 7, 7};
    fresh.getPCIInfo(pci);
    EXPECT_EQ(pci.word, 7u);
}

// ---- scenarios built in place, over both transports -------------------------------

class PageRefresh : public page_test::SimulatorTest, public ::testing::WithParamInterface<Via> {};

// Runs each test of the suite once per transport and puts the transport's name into the test name,
// so a failure tells which of the two it was.
INSTANTIATE_TEST_SUITE_P(BothTransports, PageRefresh, ::testing::Values(Via::Node, Via::Native),
                         [](const auto &info) { return std::string(page_test::viaName(info.param)); });

// The simulator's log names the target differently for each transport, so expected lines are put
// together with this prefix.
std::string prefix(Via via) { return via == Via::Node ? "node C:" : "handle 1 C:"; }

// The blank after the command matters: without it, "identify_logical_drive" would also pick up the
// lines of "identify_logical_drive_status".
std::vector<std::string> logLinesOf(const std::string &command)
{
    std::vector<std::string> lines;
    for (const std::string &l : zksim::log())
        if (l.rfind(command + " ", 0) == 0)
            lines.push_back(l);
    return lines;
}

// The PCI information is read on a controller's first refresh only; a
// first read that fails is tried again rather than kept empty.
TEST_P(PageRefresh, PciInformationIsReadOnceItIsThere)
{
    zksim::Scenario s = page_test::smallScenario(GetParam());
    Link &link = install(s, GetParam());
    // The final true makes the fault act once, so the second refresh gets a proper answer without
    // the fault having to be removed.
    zksim::add_fault("get_pci_info", "C", "result=-1", true);
    TesselonControllerPrivateData page;
    EXPECT_EQ(link.refresh(page, true, nullptr), -1);
    // The PCI step comes first, and its failure ends the refresh before the controller is even
    // identified.
    EXPECT_EQ(logLinesOf("identify_controller").size(), 0u);
    ASSERT_EQ(link.refresh(page, true, nullptr), 0);
    ASSERT_EQ(link.refresh(page, true, nullptr), 0);
    // Three refreshes give two reads: the one that failed and the one that succeeded. The third
    // finds the information already stored.
    EXPECT_EQ(logLinesOf("get_pci_info").size(), 2u);
    TesselonControllerPCIInfo pci{};
    page.getPCIInfo(pci);
    EXPECT_EQ(pci.word, GetParam() == Via::Node ? 2u : 3u);
}

TEST_P(PageRefresh, NewLogicalDrivesAndBoxesNeedARescanNewDrivesDoNot)
{
    zksim::Scenario s = page_test::smallScenario(GetParam());
    zksim::Controller &c = page_test::controllerC(s);
    c.pd(2);
    Link &link = install(s, GetParam());
    // Drive 2 fails to identify just once, so the first page lacks it although the controller
    // lists it. That makes it a new drive for the second refresh.
    zksim::add_fault("identify_physical_device", "C:2", "status=1", true);
    TesselonControllerPrivateData first;
    ASSERT_EQ(link.refresh(first, true, nullptr), 0);
    ZK_physical_disk pd;
    ASSERT_EQ(first.get_ZK_physical_disk(2, &pd), -1);

    c.pd(3);
    c.members(c.ld(1), zksim::Raid::Raid0, {2}, {});
    c.box(1);
    // Drive 3 is a spare of logical drive 0 that the controller's bitmap lacks.
    c.members(c.ld(0), zksim::Raid::Raid1, {0, 1}, {3});
    // Bit 3 of the first byte stands for drive 3. With it cleared, the configuration of logical
    // drive 0 is the only place that still mentions the drive.
    c.identify.physical_drives.bits[0] &= static_cast<uint8_t>(~0x08);
    zksim::install(s);

    // The refresh works from the logical drives and boxes its predecessor held, so number 1 of
    // either kind stays unseen. Physical drives are gathered anew from the bitmap and the
    // configurations, which brings in both 2 and 3.
    TesselonControllerPrivateData second(first);
    ASSERT_EQ(link.refresh(second, false, &first), 0);
    ZK_logical_disk ld;
    ZK_enclosure box;
    EXPECT_EQ(second.get_ZK_logical_disk(1, &ld), -1);
    EXPECT_EQ(second.get_ZK_enclosure(1, &box), -1);
    EXPECT_EQ(second.get_ZK_physical_disk(2, &pd), 0) << "a drive of the controller's bitmap";
    EXPECT_EQ(second.get_ZK_physical_disk(3, &pd), 0) << "a spare of a configuration";

    // The same state with a rescan: numbers are probed again, and the logical drive and box that
    // were passed over now appear.
    TesselonControllerPrivateData third(second);
    ASSERT_EQ(link.refresh(third, true, &second), 0);
    EXPECT_EQ(third.get_ZK_logical_disk(1, &ld), 0);
    EXPECT_EQ(ld.getLogicalVolumeNumber(), 1);
    EXPECT_EQ(third.get_ZK_enclosure(1, &box), 0);
    EXPECT_EQ(box.getEnclosureBoxNumber(), 1u);
}

TEST_P(PageRefresh, ThreeHundredLogicalDrivesCountedAtOffset154)
{
    zksim::Scenario s = page_test::smallScenario(GetParam());
    zksim::Controller &c = page_test::controllerC(s);
    // Even numbers from 2 to 598 are 299 drives, which make 300 with drive 0 of the small
    // scenario.
    for (uint32_t n = 2; n < 600; n += 2)
        c.ld(n);
    // The one-byte count cannot hold 300 and stays at 255, so the page has to use the wider field
    // to find them all.
    ASSERT_EQ(c.identify.num_logical_drives, 255);
    ASSERT_EQ(c.identify.extended_logical_drive_count.value(), 300u);
    Link &link = install(s, GetParam());
    TesselonControllerPrivateData page;
    ASSERT_EQ(link.refresh(page, true, nullptr), 0);
    EXPECT_EQ(page.number_of_configured_logical_drives(), 300);
    ZK_logical_disk ld;
    EXPECT_EQ(page.get_ZK_logical_disk(598, &ld), 0);
    EXPECT_EQ(page.get_ZK_logical_disk(599, &ld), -1);
    std::vector<std::string> status = logLinesOf("identify_logical_drive_status");
    // The scan also asks for the 299 odd numbers in between and stops as soon as the 300th drive
    // is found, at 598; number 599 is not tried.
    ASSERT_EQ(status.size(), 599u);  // numbers 0 to 598
    EXPECT_EQ(status.back(), "identify_logical_drive_status " + prefix(GetParam()) + "598");
}

TEST_P(PageRefresh, TheScanStopsAtTheConfiguredCount)
{
    zksim::Scenario s = page_test::smallScenario(GetParam());
    zksim::Controller &c = page_test::controllerC(s);
    c.ld(5);
    c.ld(9);
    c.ld(12);
    // Four logical drives exist, 0, 5, 9 and 12, but the controller now claims three. It is set
    // after the drives are added, because adding them adjusts the count.
    c.identify.num_logical_drives = 3;
    Link &link = install(s, GetParam());
    TesselonControllerPrivateData page;
    ASSERT_EQ(link.refresh(page, true, nullptr), 0);
    std::vector<std::string> want;
    for (int n = 0; n <= 9; ++n) {
        bool there = n == 0 || n == 5 || n == 9;
        want.push_back("identify_logical_drive_status " + prefix(GetParam()) + std::to_string(n) +
                       (there ? "" : " absent"));
    }
    // The third drive found is number 9, so the scan ends there. Gaps cost a command each but do
    // not count, and drive 12 is not reached.
    EXPECT_EQ(logLinesOf("identify_logical_drive_status"), want);
    ZK_logical_disk ld;
    EXPECT_EQ(page.get_ZK_logical_disk(9, &ld), 0);
    EXPECT_EQ(page.get_ZK_logical_disk(12, &ld), -1);
}

TEST_P(PageRefresh, AFailingControllerCommandEndsTheRefreshAndLaterStepsKeepTheirData)
{
    zksim::Scenario s = page_test::smallScenario(GetParam());
    Link &link = install(s, GetParam());
    TesselonControllerPrivateData page;
    ASSERT_EQ(link.refresh(page, true, nullptr), 0);

    // Changes to the scenario reach the simulator only with the next install, so new values are
    // prepared here and then put in force together.
    zksim::Controller &c = page_test::controllerC(s);
    zksim::put(c.identify.firmware_version, "9.99");
    zksim::put(c.subsystemInfo.serial_number, "NEWSERIAL");
    zksim::put(c.physical.at(0).identify.model, "NEW MODEL");
    zksim::install(s);
    zksim::clear_log();
    // The fault hits the second controller command. One of the three new values belongs to a step
    // before it and two to steps after it, which shows exactly where the refresh stopped.
    zksim::add_fault("posted_write_status", "C", "status=1");
    EXPECT_EQ(link.refresh(page, true, nullptr), -1);

    bmic_identify_controller_t ic{};
    ASSERT_EQ(page.get_identify_controller_data(&ic), 0);
    EXPECT_EQ(std::string(ic.firmware_version, 4), "9.99") << "the step before the failure ran";
    bmic_sense_subsystem_info_t ssi{};
    ASSERT_EQ(page.get_sense_subsystem_info_data(&ssi), 0);
    // The old serial number and the old model below remain: steps that were not reached keep their
    // earlier replies and do not clear them.
    EXPECT_STREQ(ssi.serial_number, "ZKSNC");
    ZK_physical_disk pd;
    ASSERT_EQ(page.get_ZK_physical_disk(0, &pd), 0);
    EXPECT_EQ(pd.getModel(), "ZKSIMZS300SAS");
    EXPECT_EQ(logLinesOf("sense_subsystem_info"), std::vector<std::string>{});
}

TEST_P(PageRefresh, AShortAnswerTakesTheOtherPagesReply)
{
    zksim::Scenario s = page_test::smallScenario(GetParam());
    zksim::Controller &c = page_test::controllerC(s);
    c.identify.extended_flags.set(0x5000);  // beyond the first half of the reply
    Link &link = install(s, GetParam());
    TesselonControllerPrivateData other;
    ASSERT_EQ(link.refresh(other, true, nullptr), 0);

    zksim::put(c.identify.firmware_version, "9.99");
    zksim::install(s);
    zksim::add_fault("identify_controller", "C", "status=2");
    TesselonControllerPrivateData page;
    // A shortened answer is no failure; the refresh goes on and returns 0.
    ASSERT_EQ(link.refresh(page, true, &other), 0);
    bmic_identify_controller_t ic{};
    ASSERT_EQ(page.get_identify_controller_data(&ic), 0);
    // The version lies in the part that did arrive and had already changed to 9.99. Reading 1.00
    // shows that the whole reply is taken from the other page, not just the missing end, so old
    // and new halves are never mixed.
    EXPECT_EQ(std::string(ic.firmware_version, 4), "1.00");
    EXPECT_EQ(ic.extended_flags.value(), 0x5000u);

    // Without another page the short answer is all there is.
    TesselonControllerPrivateData alone;
    ASSERT_EQ(link.refresh(alone, true, nullptr), 0);
    ASSERT_EQ(alone.get_identify_controller_data(&ic), 0);
    EXPECT_EQ(std::string(ic.firmware_version, 4), "9.99");
    // The bytes that did not arrive read as zero, not as leftovers of an earlier use.
    EXPECT_EQ(ic.extended_flags.value(), 0u);
}

TEST_P(PageRefresh, ADriveOrBoxThatFailsIsLeftOut)
{
    struct Case {
        const char *what;
        std::function<void(zksim::Controller &)> change;
        const char *command;
        const char *key;
        const char *effect;
        // The number that must be missing from the page, or -1 when nothing of that kind is lost.
        int leftOutDrive, leftOutLogical, leftOutBox;
    };
    // Each row spoils one item, either by changing the scenario before it is installed or by a
    // fault on one command; a null change or command means that the other way is used. Refused
    // statistics are the exception, since they cost the drive nothing but its statistics.
    const std::vector<Case> cases = {
        {"identify of a drive not carried out", nullptr, "identify_physical_device", "C:1", "result=-5", 1, -1, -1},
        {"identify of a drive refused", nullptr, "identify_physical_device", "C:1", "status=4", 1, -1, -1},
        {"statistics refused: the drive stays", nullptr, "sense_statistics", "C:1", "status=1", -1, -1, -1},
        {"logical drive not configured",
         [](zksim::Controller &c) { c.logical.at(1).status.status = 2; }, nullptr, nullptr, nullptr, -1, 1, -1},
        {"status refused (its reply is freed)", nullptr, "identify_logical_drive_status", "C:1", "status=1", -1, 1,
         -1},
        {"status reply shorter than it is read", nullptr, "identify_logical_drive_status", "C:1", "short=400", -1,
         1, -1},
        {"configuration refused", nullptr, "sense_configuration", "C:1", "status=1", -1, 1, -1},
        {"parity groups refused", nullptr, "parity_groups", "C:1", "result=-1", -1, 1, -1},
        {"box without drive bays", [](zksim::Controller &c) { c.boxes.at(1).busParameters.drive_bays = 0; },
         nullptr, nullptr, nullptr, -1, -1, 1},
        {"box refused", nullptr, "sense_bus_parameters", "C:1", "status=3", -1, -1, 1},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.what);
        zksim::reset();
        zksim::Scenario s = page_test::smallScenario(GetParam());
        zksim::Controller &c = page_test::controllerC(s);
        c.pd(2);
        // RAID 50 gives logical drive 1 parity groups. With a level that has none, the parity
        // command would not be sent and its fault would have nothing to act on.
        c.members(c.ld(1), zksim::Raid::Raid50, {1, 2}, {});
        c.box(1);
        if (k.change)
            k.change(c);
        Link &link = install(s, GetParam());
        if (k.command)
            zksim::add_fault(k.command, k.key, k.effect);
        TesselonControllerPrivateData page;
        // Losing a drive, a logical drive or a box does not fail the refresh, in contrast to a
        // failing controller command.
        ASSERT_EQ(link.refresh(page, true, nullptr), 0);
        ZK_physical_disk pd;
        ZK_logical_disk ld;
        ZK_enclosure box;
        // The neighbours are checked as well, so a failure must not spread. With drive 1 refused,
        // drives 0 and 2 stay, and so does logical drive 1, which has it as a member.
        for (int n : {0, 1, 2})
            EXPECT_EQ(page.get_ZK_physical_disk(static_cast<uint16_t>(n), &pd), n == k.leftOutDrive ? -1 : 0) << n;
        for (int n : {0, 1})
            EXPECT_EQ(page.get_ZK_logical_disk(n, &ld), n == k.leftOutLogical ? -1 : 0) << n;
        for (int n : {0, 1})
            EXPECT_EQ(page.get_ZK_enclosure(n, &box), n == k.leftOutBox ? -1 : 0) << n;
    }
}

// The native driver's status is judged as it arrives; the device-node
// drivers' after a short answer was completed from the last refresh.
TEST_P(PageRefresh, NotConfiguredIsTestedBeforeOrAfterCompletingAShortAnswer)
{
    zksim::Scenario s = page_test::smallScenario(GetParam());
    Link &link = install(s, GetParam());
    TesselonControllerPrivateData first;
    ASSERT_EQ(link.refresh(first, true, nullptr), 0);
    page_test::controllerC(s).logical.at(0).status.status = 2;
    zksim::install(s);
    // The simulator now reports the drive as not configured, and in a short answer. Which of the
    // two facts is handled first decides the result.
    zksim::add_fault("identify_logical_drive_status", "C:0", "status=2");
    TesselonControllerPrivateData second(first);
    ASSERT_EQ(link.refresh(second, false, &first), 0);
    ZK_logical_disk ld;
    // The native path sees the new status 2 at once and drops the drive. The node path first fills
    // in the reply from the earlier page, where the drive was configured, and so keeps it.
    EXPECT_EQ(second.get_ZK_logical_disk(0, &ld), GetParam() == Via::Native ? -1 : 0);
}

TEST_P(PageRefresh, EraseProgressIsReadOnEveryRefreshWhenTheControllerReportsIt)
{
    zksim::Scenario s = page_test::smallScenario(GetParam());
    zksim::Controller &c = page_test::controllerC(s);
    Link &link = install(s, GetParam());
    TesselonControllerPrivateData page;
    ASSERT_EQ(link.refresh(page, true, nullptr), 0);
    EXPECT_EQ(logLinesOf("sense_erase_progress").size(), 0u) << "identify byte 118 bit 1 clear";

    // This bit announces that the controller reports erase progress; without it the command is not
    // sent at all, as the check above has shown.
    c.identify.erase_flags = 0x02;
    c.eraseProgress.logical_drives[0] = 2;
    c.eraseProgress.physical_drives[1] = 3;
    zksim::install(s);
    TesselonControllerPrivateData next(page);
    // A rescan is needed here because the flag is part of the controller's identity, which a plain
    // refresh would take over from the other page with the bit still clear.
    ASSERT_EQ(link.refresh(next, true, &page), 0);
    TesselonControllerPrivateData after(next);
    zksim::clear_log();
    ASSERT_EQ(link.refresh(after, false, &next), 0);
    // This refresh has no rescan and still asks, since progress changes from one refresh to the
    // next and must not be copied.
    EXPECT_EQ(logLinesOf("sense_erase_progress").size(), 1u);
    EXPECT_EQ(after.get_logical_drive_erase_status(0), 2);
    EXPECT_EQ(after.get_physical_drive_erase_status(1), 3);
    EXPECT_EQ(after.get_physical_drive_erase_status(0), 0);

    // A short answer takes the header from the other page; one the
    // controller refuses ends the refresh; one not carried out is left out.
    zksim::add_fault("sense_erase_progress", "C", "status=2", true);
    EXPECT_EQ(link.refresh(after, false, &next), 0);
    EXPECT_EQ(after.get_logical_drive_erase_status(0), 2);
    EXPECT_EQ(after.get_physical_drive_erase_status(1), 0) << "beyond the short answer";
    zksim::add_fault("sense_erase_progress", "C", "status=1", true);
    EXPECT_EQ(link.refresh(after, false, &next), -1);
    zksim::add_fault("sense_erase_progress", "C", "result=-1", true);
    // A command that could not be carried out is tolerated, while one the controller refused ends
    // the refresh. Each fault acts once, so the three refreshes do not disturb one another.
    EXPECT_EQ(link.refresh(after, false, &next), 0);
}

TEST_P(PageRefresh, CopiedAndAssignedPagesAnswerFromTheCopy)
{
    zksim::Scenario s = page_test::smallScenario(GetParam());
    zksim::Controller &c = page_test::controllerC(s);
    // The settings that follow move many getters away from their usual answers, so a reply that a
    // copy missed would give a visibly different result.
    c.identify.controller_flags.set(0x20000);  // multipath
    c.identify.extended_flags.set(0x5000);     // gas gauge, carrier authentication
    c.identify.erase_flags = 0x02;
    c.identify.hotplug_support = 0;
    c.eraseProgress.logical_drives[0] = 1;
    c.physical.at(0).identify.drive_flags.set(0x400);
    c.physical.at(0).identify.power_on_hours.set(8760);
    c.physical.at(0).identify.carrier_auth_marker = 0x80;
    c.physical.at(0).identify.carrier_auth_result = 1;
    c.physical.at(1).identify.path_present = 0x03;
    c.physical.at(0).identify.path_present = 0x03;
    // Bit 1 marks drive 1 as rebuilding in the status of logical drive 0. The drive's state is
    // thus worked out from another record's reply, and a copied page must find that reply among
    // its own.
    c.logical.at(0).status.rebuilding_drives.bits[0] = 0x02;
    Link &link = install(s, GetParam());

    // Held by pointer so that it can be destroyed in the middle of the test, while its copies are
    // still in use.
    auto original = std::make_unique<TesselonControllerPrivateData>();
    ASSERT_EQ(link.refresh(*original, true, nullptr), 0);
    TesselonControllerPrivateData copy(*original);
    TesselonControllerPrivateData assigned;
    {
        zksim::Scenario other = page_test::smallScenario(GetParam());
        zksim::install(other);
        // The target is filled from an unchanged scenario, so the assignment has real data to
        // replace; anything left behind, such as missing multipath support, would fail the checks
        // below.
        ASSERT_EQ(link.refresh(assigned, true, nullptr), 0);  // a page with data of its own
        zksim::install(s);
    }
    assigned = *original;
    // Self-assignment must leave the page as it is; releasing the old replies before copying would
    // lose them.
    assigned = assigned;
    original.reset();  // the copies must not reach back into it

    for (TesselonControllerPrivateData *page : {&copy, &assigned}) {
        EXPECT_EQ(page->number_of_configured_logical_drives(), 1);
        EXPECT_TRUE(page->multiPathSupported());
        EXPECT_EQ(page->get_logical_drive_erase_status(0), 1);
        TesselonControllerPCIInfo pci{};
        page->getPCIInfo(pci);
        EXPECT_EQ(pci.word, GetParam() == Via::Node ? 2u : 3u);
        ZK_physical_disk pd;
        ASSERT_EQ(page->get_ZK_physical_disk(0, &pd), 0);
        EXPECT_EQ(pd.getTotalPowerOnHours(), 8760u);
        EXPECT_EQ(pd.getCadrelAuthStatus(), CADREL_AUTH_PASSED);
        EXPECT_FALSE(pd.getIsHotSwappable());
        ASSERT_EQ(page->get_ZK_physical_disk(1, &pd), 0);
        // The rebuilding state shows on the physical drive only; logical drive 0 still reports OK
        // below.
        EXPECT_EQ(pd.getStatus(), DISK_STATUS_REBUILDING);
        ZK_logical_disk ld;
        ASSERT_EQ(page->get_ZK_logical_disk(0, &ld), 0);
        EXPECT_EQ(ld.getMultiPathAccess(), MULTIPATH_REDUNDANT);
        EXPECT_EQ(ld.getStatus(), LD_STATUS_OK);
        EXPECT_TRUE(ld.getDeleteable());
        EXPECT_EQ(page->find_highest_block_used(1), 499999u);
    }

    // A copy serves as the other page of the next refresh, which then
    // reads neither the PCI information nor the controller's identity.
    zksim::clear_log();
    // The two pages do not come from each other but hold the same replies, which is all a refresh
    // without rescan needs.
    ASSERT_EQ(link.refresh(copy, false, &assigned), 0);
    EXPECT_EQ(logLinesOf("get_pci_info").size(), 0u);
    EXPECT_EQ(logLinesOf("identify_controller").size(), 0u);
    // Both drives are identified again, so the refresh did run, and the two zeros above are not
    // the result of a log that stayed empty.
    EXPECT_EQ(logLinesOf("identify_physical_device").size(), 2u);
}

}  // namespace
