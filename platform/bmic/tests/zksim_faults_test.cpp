// Faults on demand hit exactly their command and key; the log shows what
// was asked, in order.
#include "qvbmic.h"
#include "zksim.h"

#include "fixture_host.h"
#include "kesta_paths.h"
#include "vmkmgmt_standin.h"
#include "zksim_control.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {

// The same eight bytes as the lun of controller A in the script below: 0000000000004000 read two
// digits at a time puts 0x40 in byte 6.
const std::uint8_t kLun[8] = {0, 0, 0, 0, 0, 0, 0x40, 0};

// Controller A (node) with logical drives 0 and 1, drives 0-3 and box 1;
// controller N (native, slot 2).
zksim::Scenario two_controllers()
{
    zksim::Scenario s;
    std::string error;
    // EXPECT rather than ASSERT, because a fatal assertion can only stand in a function that
    // returns void. A script that fails to apply is reported here, and the scenario is still
    // returned.
    EXPECT_TRUE(s.apply(R"(
controller A swraid node /dev/zk/a lun 0000000000004000
box 1
pd 0
pd 1
pd 2
pd 3
ld 0 raid raid1 data 0,1
ld 1 raid raid1 data 2,3
set ild.label second
controller N native slot 2
pd 0
)",
                        error))
        << error;
    return s;
}

class Faults : public ::testing::Test {
protected:
    void SetUp() override
    {
        zksim::reset();
        vmkmgmt_standin::reset();
        // The scenario has to be in place before the node is opened and before the native handle
        // is made, since both belong to controllers that it describes.
        zksim::install(two_controllers());
        fd_ = ::open64(kesta::path("/dev/zk/a").c_str(), O_RDWR);
        ASSERT_GE(fd_, 0);
        handle_ = init_nqvzk();
        ASSERT_NE(handle_, nullptr);
        // Opening the native handle writes log lines of its own. Clearing them here lets a test
        // compare the whole log with only its own calls.
        zksim::clear_log();
    }
    void TearDown() override
    {
        ::close(fd_);
        vmk_MgmtUserDestroy(handle_);
        zksim::reset();
    }

public:
    // One call of a command: its result and error status.
    struct Outcome {
        int result;
        std::uint32_t status;
    };
    // These helpers are public because the probe lambdas call them through a plain Faults
    // reference, and protected members of a base cannot be reached that way from a derived test
    // class. Each helper starts with a zeroed error structure, so a status of 0 means that the
    // call reported none.
    Outcome identify_ld(int n)
    {
        tesselon_error_info_t err{};
        bmic_identify_logical_drive_t r{};
        int result = bmic_identify_logical_drive(fd_, kLun, n, &r, &err);
        return {result, err.status};
    }
    Outcome identify_controller()
    {
        tesselon_error_info_t err{};
        bmic_identify_controller_t r{};
        int result = bmic_identify_controller(fd_, kLun, &r, &err);
        return {result, err.status};
    }
    Outcome native_identify_controller()
    {
        tesselon_error_info_t err{};
        bmic_identify_controller_t r{};
        // The native path takes the handle and the number 2, which is the slot of controller N in
        // the script, where the other helpers take a descriptor and a LUN.
        int result = bmic_nqvzk_identify_controller(handle_, 2, &r, &err);
        return {result, err.status};
    }
    Outcome identify_pd(int n)
    {
        tesselon_error_info_t err{};
        bmic_identify_physical_device_t r{};
        int result = bmic_identify_physical_device(fd_, kLun, n, &r, &err);
        return {result, err.status};
    }

protected:
    kesta::testing::FixtureHost host_{""};
    // Stays -1 if the open in SetUp fails. TearDown runs even then, and its close must not hit a
    // descriptor that belongs to something else.
    int fd_ = -1;
    vmk_MgmtUserHandle handle_ = nullptr;
};

// Runs every probe against every case, so a fault that reaches too far fails just as one that
// misses does.
TEST_F(Faults, EachFaultHitsExactlyItsCommandAndKey)
{
    struct Probe {
        const char *name;
        std::function<Outcome(Faults &)> call;
    };
    const std::vector<Probe> probes = {
        {"identify_logical_drive A:0", [](Faults &f) { return f.identify_ld(0); }},
        {"identify_logical_drive A:1", [](Faults &f) { return f.identify_ld(1); }},
        {"identify_controller A", [](Faults &f) { return f.identify_controller(); }},
        {"identify_controller N", [](Faults &f) { return f.native_identify_controller(); }},
        {"identify_physical_device A:1", [](Faults &f) { return f.identify_pd(1); }},
    };
    // An effect of status=N leaves the call's result at 0 and reports N in the error status. An
    // effect of result=N is returned by the call itself and leaves the status at 0. A key of A
    // covers both A:0 and A:1, while * covers both controllers.
    struct Case {
        const char *command, *key, *effect;
        std::vector<const char *> hit;  // probes it must hit; the others answer normally
        Outcome expected;
    } cases[] = {
        {"identify_logical_drive", "A:1", "status=1", {"identify_logical_drive A:1"}, {0, 1}},
        {"identify_logical_drive", "A", "result=-5", {"identify_logical_drive A:0", "identify_logical_drive A:1"},
         {-5, 0}},
        {"identify_controller", "N", "status=3", {"identify_controller N"}, {0, 3}},
        {"identify_controller", "*", "status=1", {"identify_controller A", "identify_controller N"}, {0, 1}},
        {"identify_physical_device", "A:1", "result=9", {"identify_physical_device A:1"}, {9, 0}},
        {"identify_physical_device", "A:10", "result=9", {}, {0, 0}},  // A:10 is not A:1
    };
    for (const auto &c : cases) {
        // Faults added without the once flag stay in force. Without this, the A:1 fault of the
        // first case would still be there when the second case expects -5 with status 0.
        zksim::clear_faults();
        zksim::add_fault(c.command, c.key, c.effect);
        for (const auto &p : probes) {
            // The names are compared as strings. Comparing two const char pointers would test
            // addresses, which need not be equal for equal literals.
            bool hit = std::find_if(c.hit.begin(), c.hit.end(), [&p](const char *h) { return p.name == std::string(h); }) !=
                       c.hit.end();
            Outcome o = p.call(*this);
            Outcome want = hit ? c.expected : Outcome{0, 0};
            EXPECT_EQ(o.result, want.result) << c.command << " " << c.key << " on " << p.name;
            EXPECT_EQ(o.status, want.status) << c.command << " " << c.key << " on " << p.name;
        }
    }
}

TEST_F(Faults, OnceFaultsFireOnceAndTheLogShowsThem)
{
    // The last argument makes the fault a single-use one: the first call consumes it, and the
    // second gets the normal reply. The log marks only the call that was hit.
    zksim::add_fault("identify_controller", "A", "status=1", true);
    EXPECT_EQ(identify_controller().status, 1u);
    EXPECT_EQ(identify_controller().status, 0u);
    EXPECT_EQ(zksim::log(), (std::vector<std::string>{"identify_controller node A fault status=1",
                                                      "identify_controller node A"}));
}

TEST_F(Faults, AShortAnswerHoldsTheFirstHalfOfTheReply)
{
    zksim::add_fault("identify_logical_drive", "A:1", "status=2");
    tesselon_error_info_t err{};
    bmic_identify_logical_drive_t r{};
    // Filled with a non-zero pattern so that the zeros found in the second half must have been
    // written by the call. With a zeroed reply, a half left untouched would look the same.
    std::memset(&r, 0xEE, sizeof r);
    ASSERT_EQ(bmic_identify_logical_drive(fd_, kLun, 1, &r, &err), 0);
    EXPECT_EQ(err.status, 2u);
    EXPECT_EQ(r.block_size.value(), 512);  // the first half is the scenario's reply
    EXPECT_STREQ(r.label, "second");
    const auto *bytes = reinterpret_cast<const std::uint8_t *>(&r);
    for (std::size_t i = sizeof r / 2; i < sizeof r; ++i)
        ASSERT_EQ(bytes[i], 0) << i;
}

TEST_F(Faults, StatusReplyCanBeShortOrRefused)
{
    // Two single-use faults on one key are consumed in the order they were added: the first call
    // gets 1024 bytes, the second is refused with 4, and the third gets the full 1536.
    zksim::add_fault("identify_logical_drive_status", "A:0", "short=1024", true);
    zksim::add_fault("identify_logical_drive_status", "A:0", "result=4", true);
    bmic_identify_logical_drive_status_t *status = nullptr;
    std::uint32_t size = 0;
    tesselon_error_info_t err{};
    ASSERT_EQ(bmic_identify_logical_drive_status_alloc(fd_, kLun, 0, &status, &size, &err), 0);
    EXPECT_EQ(size, 1024u);
    EXPECT_NE(status, nullptr);
    // Each successful call allocates a new reply that the caller frees. The pointer and size keep
    // their old values here, so the null and 0 checked next prove that the refused call resets
    // both outputs.
    std::free(status);
    EXPECT_EQ(bmic_identify_logical_drive_status_alloc(fd_, kLun, 0, &status, &size, &err), 4);
    EXPECT_EQ(status, nullptr);
    EXPECT_EQ(size, 0u);
    ASSERT_EQ(bmic_identify_logical_drive_status_alloc(fd_, kLun, 0, &status, &size, &err), 0);
    EXPECT_EQ(size, 1536u);
    std::free(status);
}

TEST_F(Faults, DiscoveryNativeHandleAndPciFaults)
{
    // The key depends on the command: discovery is keyed by the kind of list, the handle by the
    // word native, and the PCI query by the controller's name.
    zksim::add_fault("discover", "swraid", "result=7");
    zksim::add_fault("init_nqvzk", "native", "null", true);
    zksim::add_fault("get_pci_info", "A", "result=-1");
    bmic_controller_list_t *list = nullptr;
    EXPECT_EQ(bmic_qvdzk_discover_controllers(&list), 7);
    EXPECT_EQ(list, nullptr);
    tesselon_error_info_t err{};
    EXPECT_EQ(bmic_nqvzk_discover_controllers(handle_, &list, &err), 0);  // the other list is untouched
    ASSERT_NE(list, nullptr);
    bmic_free_controller_list(list);
    EXPECT_EQ(init_nqvzk(), nullptr);
    // The null fault was single-use, so this second attempt succeeds. It becomes handle 2 because
    // SetUp holds handle 1 and the refused attempt took no number.
    vmk_MgmtUserHandle again = init_nqvzk();
    EXPECT_NE(again, nullptr);
    vmk_MgmtUserDestroy(again);
    bmic_pci_info_t pci{};
    EXPECT_EQ(bmic_get_pci_info(fd_, &pci), -1);
    EXPECT_EQ(bmic_nqvzk_get_pci_info(handle_, 2, &pci), 0);
    EXPECT_EQ(zksim::log(),
              (std::vector<std::string>{"discover swraid 0 fault result=7", "discover native 1",
                                        "init_nqvzk fault null", "init_nqvzk", "handle 2 opened",
                                        "handle 2 released", "get_pci_info node A fault result=-1",
                                        "get_pci_info handle 1 N"}));
}

TEST_F(Faults, DrivesAreIdentifiedWithTheControllersOffset)
{
    zksim::Scenario s = two_controllers();
    // This edits a local copy, which has no effect on commands until it is installed again. The
    // descriptor opened in SetUp stays in use across that second install.
    s.find("A")->identify.drive_number_offset = 0x80;
    zksim::install(s);
    zksim::add_fault("identify_physical_device", "A:1", "status=3", true);
    // With an offset of 0x80, the number 0x81 names drive 1 (0x81 - 0x80), so both the fault key
    // and the log say A:1. A plain 1 is below the offset and gets status 1, logged as absent.
    EXPECT_EQ(identify_pd(0x81).status, 3u);  // the fault keyed by the drive number
    EXPECT_EQ(identify_pd(0x81).status, 0u);
    EXPECT_EQ(identify_pd(1).status, 1u);     // the number alone names no drive
    tesselon_error_info_t err{};
    bmic_monitor_performance_statistics_t stats{};
    EXPECT_EQ(bmic_sense_monitor_and_performance_statistics(fd_, kLun, 1, 0, &stats, &err), 0);
    EXPECT_EQ(err.status, 0u);  // statistics take the plain number
    EXPECT_EQ(zksim::log(), (std::vector<std::string>{"identify_physical_device node A:1 fault status=3",
                                                      "identify_physical_device node A:1",
                                                      "identify_physical_device node A:1 absent",
                                                      "sense_statistics node A:1"}));
}

TEST_F(Faults, FaultsFileAppliesToThisProcess)
{
    // The line carries the same parts as an add_fault call: command, key, effect and the once
    // flag. The next command picks it up with no further call from the test.
    host_.write(zksim::kFaultsFile, "fault 1 identify_controller A status=2 once\n");
    EXPECT_EQ(identify_controller().status, 2u);
    EXPECT_EQ(identify_controller().status, 0u);
}

TEST_F(Faults, TheLogShowsCommandsBlinksAndWhitelistInOrder)
{
    // The name is bounded by the length argument, not by its terminator: the first 14 characters
    // end just before "more", and the log shows those alone.
    bmic_whitelist_add_board(0x0a011f5a, "ZK Z410i      more", 14);
    identify_ld(1);
    identify_pd(3);
    native_identify_controller();
    // One byte per drive, not one bit: the index is the drive number. Index 255 is the last that a
    // count of 256 admits, and the log must list it.
    std::uint8_t set[256] = {};
    set[0] = set[2] = set[255] = 1;
    EXPECT_EQ(bmic_stop_blinking_drives(fd_, kLun), 0);
    EXPECT_EQ(bmic_blink_physical_drive_set(fd_, kLun, set, 256, 30), 0);
    // Has to come before the count is checked, as it is what brings the number of whitelisted
    // boards back to 0.
    bmic_free_whitelist();
    std::vector<std::string> want = {
        "whitelist 0x0a011f5a \"ZK Z410i      \" 14",
        "identify_logical_drive node A:1",
        "identify_physical_device node A:3",
        "identify_controller handle 1 N",
        "stop_blinking node A",
        "blink node A set 0,2,255 duration 30",
        "whitelist free",
    };
    EXPECT_EQ(zksim::log(), want);
    EXPECT_EQ(zksim::counts().whitelistBoards, 0);
}

TEST_F(Faults, TheControlFolderLogIsTheSame)
{
    // Writing a placeholder makes the control folder exist, and the commands after it are then
    // read back from the log file instead of from memory.
    host_.write(std::string(zksim::kControlFolder) + "/.keep", "");
    identify_controller();
    identify_ld(0);
    EXPECT_EQ(zksim::read_log_file(),
              (std::vector<std::string>{"identify_controller node A", "identify_logical_drive node A:0"}));
}

}  // namespace
