// What the drive, volume and enclosure records decode from the replies a
// page refresh stored, and the page-wide answers they rest on: arrays, the
// highest block a drive uses, whether a volume may be deleted.
#include "TesselonControllerPrivateData.h"
#include "page_test_support.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <type_traits>
#include <vector>

namespace {

using page_test::Via;
using zksim::Controller;

// Turns a value into decimal text so that the rows of DecodedValues can compare different types as
// strings. An enum goes through long long and shows its number, so an expected "32769" is the
// enumerator's value and fails if the enumerators are renumbered.
template <class T>
std::string text(T v)
{
    if constexpr (std::is_enum_v<T>)
        return std::to_string(static_cast<long long>(v));
    else
        return std::to_string(v);
}

// Writes a path as port/box/status and joins paths with commas in the order the record lists them,
// so a changed order fails as well: two paths give "1I/1/2,2I/2/5". An empty list gives an empty
// string.
std::string pathsText(const std::vector<TesselonPhysicalPath> &paths)
{
    std::string out;
    for (const TesselonPhysicalPath &p : paths)
        out += (out.empty() ? "" : ",") + p.getPort() + "/" + std::to_string(p.getBoxNumber()) + "/" +
               std::to_string(p.getStatus());
    return out;
}

// at() throws when the scenario has no such entry, so a changed scenario ends the test instead of
// quietly adding a drive, volume or box.
zksim::PhysicalDrive &pd0(Controller &c) { return c.physical.at(0); }
zksim::LogicalDrive &ld0(Controller &c) { return c.logical.at(0); }
bmic_sense_bus_parameters_t &box0(Controller &c) { return c.boxes.at(0).busParameters; }

// Sets up a progress calculation: percent done is (perDrive - blocksLeft) * 100 / perDrive, so 250
// left of 1000 gives 75. The status byte decides whether the volume reports progress: 5 and 10 do,
// 0 gives -1, and 18 feeds the separate rapid parity figure.
void remaining(Controller &c, uint8_t status, uint32_t blocksLeft, uint32_t perDrive)
{
    ld0(c).status.status = status;
    ld0(c).status.blocks_remaining.set(blocksLeft);
    ld0(c).configuration.blocks_per_drive.set(perDrive);
}

// Sets both values because the code alone settles some levels (0 gives 1, 4 gives 6), while for
// others the variant chooses: code 5 gives 7 with variant 2, 9 with variant 7 and 0 with variant
// 3.
void tolerance(Controller &c, uint16_t code, uint8_t variant)
{
    ld0(c).configuration.fault_tolerance.set(code);
    ld0(c).configuration.raid_variant = variant;
}

// A controller that supports multipath, with the volume's second drive on
// two working paths and the first on the paths given.
void multipath(Controller &c, uint8_t present, uint8_t failed)
{
    // In the unchanged scenario, without this flag, the volume answers 1 for multipath; with the
    // flag and single paths it answers 2.
    c.identify.controller_flags.set(0x20000);
    pd0(c).identify.path_present = present;
    // The bitmaps hold one bit per path: present 0x03 with failed 0 gives 3, and failed 0x02 turns
    // the answer into 4.
    pd0(c).identify.path_failed = failed;
    c.physical.at(1).identify.path_present = 0x03;
}

// Holds the page that a test reads. refreshed() returns a reference to page_, so a second call
// replaces the contents behind a reference taken earlier; finish reading one page before asking
// for the next.
class Records : public page_test::SimulatorTest {
protected:
    // The page of the small scenario after `change`, refreshed by a rescan.
    TesselonControllerPrivateData &refreshed(const std::function<void(Controller &)> &change)
    {
        // DecodedValues calls this once per table row, so the simulator is reset before a new
        // scenario goes in.
        zksim::reset();
        zksim::Scenario s = page_test::smallScenario(Via::Node);
        // The change has to be made before the install; a test that alters the scenario later
        // installs it again before it refreshes.
        if (change)
            change(page_test::controllerC(s));
        page_test::Link &link = install(s, Via::Node);
        // Starts from an empty page, with nullptr for the previous one, so that no value of an
        // earlier row is carried over; a refresh can keep old values, as StatisticsBetweenRescans
        // shows.
        page_ = TesselonControllerPrivateData();
        // EXPECT and not ASSERT, because gtest's ASSERT macros return without a value and this
        // function has to return the page. A failed refresh is therefore reported and the reading
        // goes on.
        EXPECT_EQ(link.refresh(page_, true, nullptr), 0);
        return page_;
    }

    TesselonControllerPrivateData page_;
};

// Looks a drive up by its number, so drive(p, 5) reads the drive added with c.pd(5). A failed
// lookup is reported but a record is still returned, so later checks of the same test may fail as
// a consequence.
ZK_physical_disk drive(TesselonControllerPrivateData &page, uint16_t n = 0)
{
    ZK_physical_disk d;
    EXPECT_EQ(page.get_ZK_physical_disk(n, &d), 0);
    return d;
}

ZK_logical_disk volume(TesselonControllerPrivateData &page, int n = 0)
{
    ZK_logical_disk d;
    EXPECT_EQ(page.get_ZK_logical_disk(n, &d), 0);
    return d;
}

ZK_enclosure enclosure(TesselonControllerPrivateData &page, int n = 0)
{
    ZK_enclosure e;
    EXPECT_EQ(page.get_ZK_enclosure(n, &e), 0);
    return e;
}

// One row of DecodedValues: change edits the controller before the refresh, read turns the
// refreshed page's answer into text, and expected is that text. change may be nullptr, which makes
// an empty function that is skipped, so the row checks the unchanged scenario.
struct Case {
    const char *what;
    std::function<void(Controller &)> change;
    std::function<std::string(TesselonControllerPrivateData &)> read;
    std::string expected;
};

using Page = TesselonControllerPrivateData;

TEST_F(Records, DecodedValues)
{
    // Rows do not build on each other, since each gets its own scenario and page. A row takes the
    // fields it leaves alone from the small scenario, so a changed default there can move the
    // expected numbers here.
    const std::vector<Case> cases = {
        // ---- physical drives ----
        {"total blocks beyond 32 bits",
         [](Controller &c) {
             // All ones in the 32-bit count sends the reader to the 64-bit field. 8589934592 is 2
             // to the power 33, so a result cut to 32 bits would be 0.
             pd0(c).identify.total_blocks.set(0xFFFFFFFF);
             pd0(c).identify.total_blocks_64.set(8589934592ull);
         },
         [](Page &p) { return text(drive(p).getTotalBlocks()); }, "8589934592"},
        {"firmware holding QV", [](Controller &c) { zksim::put(pd0(c).identify.firmware_revision, "ABQV1234"); },
         [](Page &p) { return drive(p).getFirmWareRevision(); }, "QV12"},
        {"firmware without it", [](Controller &c) { zksim::put(pd0(c).identify.firmware_revision, "1234ABCD"); },
         [](Page &p) { return drive(p).getFirmWareRevision(); }, "1234ABCD"},
        {"firmware with QV at its end", [](Controller &c) { zksim::put(pd0(c).identify.firmware_revision, "123456QV"); },
         [](Page &p) { return drive(p).getFirmWareRevision(); }, "QV"},
        {"model without blanks", [](Controller &c) { zksim::put(pd0(c).identify.model, " ACME  DISK 1 "); },
         [](Page &p) { return drive(p).getModel(); }, "ACMEDISK1"},
        {"serial with a blank", [](Controller &c) { zksim::put(pd0(c).identify.serial_number, "S1 2"); },
         [](Page &p) { return drive(p).getSerialNumber(); }, "S1 2"},
        {"serial ending at a zero byte",
         [](Controller &c) {
             // Writes eight characters and then a zero at index 5: the serial must end there, as
             // "ABCDE", although "GH" still follows.
             zksim::put(pd0(c).identify.serial_number, "ABCDEFGH");
             pd0(c).identify.serial_number[5] = '\0';
         },
         [](Page &p) { return drive(p).getSerialNumber(); }, "ABCDE"},
        {"serial filling its field", [](Controller &c) { zksim::put(pd0(c).identify.serial_number, std::string(40, 'S')); },
         [](Page &p) { return drive(p).getSerialNumber(); }, std::string(40, 'S')},
        {"manufacturer", [](Controller &c) { zksim::put(pd0(c).identify.vendor, "ACME"); },
         [](Page &p) { return drive(p).getManufacturer(); }, "ACME"},
        {"failure reason 0", [](Controller &c) { pd0(c).identify.last_failure_reason = 0; },
         [](Page &p) { return text(drive(p).getLastFailureReason()); }, "255"},
        {"failure reason 9", [](Controller &c) { pd0(c).identify.last_failure_reason = 9; },
         [](Page &p) { return text(drive(p).getLastFailureReason()); }, "10"},
        {"failure reason 44", [](Controller &c) { pd0(c).identify.last_failure_reason = 44; },
         [](Page &p) { return text(drive(p).getLastFailureReason()); }, "255"},
        {"failure reason 131", [](Controller &c) { pd0(c).identify.last_failure_reason = 131; },
         [](Page &p) { return text(drive(p).getLastFailureReason()); }, "131"},
        {"no path bitmaps: the drive's own port and box",
         [](Controller &c) {
             auto &r = pd0(c).identify;
             // With no path bit set the bitmaps give nothing to list, so one path is built from
             // the drive's own port and box, with status 6.
             r.path_present = 0;
             zksim::put(r.port, "2I");
             r.box = 3;
         },
         [](Page &p) { return pathsText(drive(p).getPaths()); }, "2I/3/6"},
        {"two paths, the second failed",
         [](Controller &c) {
             auto &r = pd0(c).identify;
             // Bits 0 and 1 mark two paths as present, and bit 1 of the next field marks the
             // second as failed. The active path 0 gets status 2 and the failed one 5.
             r.path_present = 0x03;
             r.path_failed = 0x02;
             r.active_path = 0;
             // Port names lie end to end, two characters per path, so "1I2I" is "1I" for path 0
             // and "2I" for path 1; the boxes have one entry per path.
             zksim::put(r.path_ports, "1I2I");
             r.path_boxes[0] = 1;
             r.path_boxes[1] = 2;
         },
         [](Page &p) { return pathsText(drive(p).getPaths()); }, "1I/1/2,2I/2/5"},
        {"remaining blocks above the volume",
         [](Controller &c) { ld0(c).configuration.blocks_per_drive.set(500000); },
         [](Page &p) { return text(drive(p).getRemainingBlocks()); }, "585404732"},
        {"remaining blocks of a drive no volume uses", nullptr,
         [](Page &p) { return text(drive(p, 5).getRemainingBlocks()); }, "585904732"},
        {"remaining blocks when used and reserved exceed the drive",
         [](Controller &c) {
             // Remaining is total less used less reserved; the unchanged drive has 585937500 -
             // 500000 - 32768 = 585404732 left. Here 950 used and 100 reserved exceed the 1000
             // blocks, and the result must stop at 0 instead of wrapping round to a huge unsigned
             // number.
             pd0(c).identify.total_blocks.set(1000);
             pd0(c).identify.reserved_blocks.set(100);
             ld0(c).configuration.blocks_per_drive.set(950);
         },
         [](Page &p) { return text(drive(p).getRemainingBlocks()); }, "0"},
        {"external port", [](Controller &c) { zksim::put(pd0(c).identify.port, "1E"); },
         [](Page &p) { return text(drive(p).getPlacement()); }, "2"},
        {"expander port", [](Controller &c) { zksim::put(pd0(c).identify.port, "X1"); },
         [](Page &p) { return text(drive(p).getPlacement()); }, "2"},
        {"internal port", nullptr, [](Page &p) { return text(drive(p).getPlacement()); }, "1"},
        {"port of neither kind", [](Controller &c) { zksim::put(pd0(c).identify.port, "AB"); },
         [](Page &p) { return text(drive(p).getPlacement()); }, "0"},
        {"wide parallel bus",
         [](Controller &c) {
             // The reported interface is not the raw type: 0 becomes 1, 1 becomes 2, and the
             // unknown 7 becomes 0. For type 0 the status flags settle the width: 0x05 gives 16,
             // while the next row keeps the scenario's flags and gets 8.
             pd0(c).identify.interface_type = 0;
             pd0(c).identify.status_flags = 0x05;
         },
         [](Page &p) { return text(drive(p).getInterface()) + "/" + text(drive(p).getNegotiatedWidth()); }, "1/16"},
        {"narrow parallel bus", [](Controller &c) { pd0(c).identify.interface_type = 0; },
         [](Page &p) { return text(drive(p).getInterface()) + "/" + text(drive(p).getNegotiatedWidth()); }, "1/8"},
        {"SATA link", [](Controller &c) { pd0(c).identify.interface_type = 1; },
         [](Page &p) { return text(drive(p).getInterface()) + "/" + text(drive(p).getNegotiatedWidth()); }, "2/1"},
        {"unknown interface", [](Controller &c) { pd0(c).identify.interface_type = 7; },
         [](Page &p) { return text(drive(p).getInterface()) + "/" + text(drive(p).getNegotiatedWidth()); }, "0/0"},
        {"spare configuration", [](Controller &c) { pd0(c).identify.config_flags = 0x60; },
         [](Page &p) { return text(drive(p).getConfiguration()); }, "3"},
        {"unconfigured", [](Controller &c) { pd0(c).identify.config_flags = 0; },
         [](Page &p) { return text(drive(p).getConfiguration()); }, "1"},
        {"gas gauge of drive and controller",
         [](Controller &c) {
             // Wear and hours are passed on when the controller flag 0x1000 and the drive flag
             // 0x400 are both set. The next row leaves out the controller's flag and gets -1 for
             // the wear, though the drive holds 1234.
             c.identify.extended_flags.set(0x1000);
             pd0(c).identify.drive_flags.set(0x400);
             pd0(c).identify.percent_endurance_used.set(1234);
             pd0(c).identify.power_on_hours.set(4321);
         },
         [](Page &p) { return text(drive(p).getPercentEnduranceUsed()) + "/" + text(drive(p).getTotalPowerOnHours()); },
         "1234/4321"},
        {"gas gauge of the drive only",
         [](Controller &c) {
             pd0(c).identify.drive_flags.set(0x400);
             pd0(c).identify.percent_endurance_used.set(1234);
         },
         [](Page &p) { return text(drive(p).getPercentEnduranceUsed()) + "/" + text(drive(p).getTotalPowerOnHours()); },
         "-1/0"},
        {"erase capabilities",
         [](Controller &c) { pd0(c).identify.erase_capabilities = 0x85; },
         [](Page &p) {
             // Joins four yes/no answers into one text, in the order sanitize, crypto scramble,
             // block, overwrite. 0x85 sets the second and fourth, so "0101" also catches an answer
             // swapped with its neighbour.
             ZK_physical_disk d = drive(p);
             return text(int{d.getSanitizeEraseSupported()}) + text(int{d.getCryptoScrambleEraseSupported()}) +
                    text(int{d.getBlockEraseSupported()}) + text(int{d.getOverWriteEraseSupported()});
         },
         "0101"},
        {"encrypted drive", [](Controller &c) { pd0(c).identify.encryption_flags.set(0x02); },
         [](Page &p) { return text(drive(p).getEncryptionStatus()); }, "2"},
        {"carrier authentication passed",
         [](Controller &c) {
             // The controller flag 0x4000 switches the carrier data on; without it the status is 0
             // even with result 1. With marker 0x80, result 1 is a pass and gives status 2 along
             // with both firmware revisions.
             c.identify.extended_flags.set(0x4000);
             pd0(c).identify.carrier_auth_marker = 0x80;
             pd0(c).identify.carrier_auth_result = 1;
             pd0(c).identify.carrier_app_fw_rev = 7;
             pd0(c).identify.carrier_boot_fw_rev = 3;
         },
         [](Page &p) {
             ZK_physical_disk d = drive(p);
             return text(d.getCadrelAuthStatus()) + "/" + text(d.getCadrelAppFWRev()) + "/" +
                    text(d.getCadrelBootLoaderFWRev());
         },
         "2/7/3"},
        {"carrier not authentic",
         [](Controller &c) {
             c.identify.extended_flags.set(0x4000);
             // Result 1 would be a pass, but the marker 0x11 takes precedence: the status is 1 and
             // the firmware revision comes back as -1.
             pd0(c).identify.carrier_auth_marker = 0x11;
             pd0(c).identify.carrier_auth_result = 1;
         },
         [](Page &p) { return text(drive(p).getCadrelAuthStatus()) + "/" + text(drive(p).getCadrelAppFWRev()); },
         "1/-1"},
        {"carrier authentication failed otherwise",
         [](Controller &c) {
             c.identify.extended_flags.set(0x4000);
             pd0(c).identify.carrier_auth_marker = 0x80;
             // The marker is that of the passing row, so the result 5 alone turns the status from
             // 2 into 3.
             pd0(c).identify.carrier_auth_result = 5;
         },
         [](Page &p) { return text(drive(p).getCadrelAuthStatus()); }, "3"},
        {"carrier authentication unsupported", [](Controller &c) { pd0(c).identify.carrier_auth_result = 1; },
         [](Page &p) { return text(drive(p).getCadrelAuthStatus()); }, "0"},
        {"hot-swappable follows the controller", [](Controller &c) { c.identify.hotplug_support = 0; },
         [](Page &p) { return text(int{drive(p).getIsHotSwappable()}); }, "0"},
        {"service hours all ones", [](Controller &c) { pd0(c).statistics.service_minutes.set(0xFFFFFFFF); },
         [](Page &p) { return text(drive(p).getDiskStatistics().ServiceHours); }, "307445734561825860"},
        {"16- and 32-bit counters all ones",
         [](Controller &c) {
             // All ones in a narrow counter is widened to all ones in 64 bits, so 0xFFFF becomes
             // 18446744073709551615 and not 65535. Service minutes go the same way before the
             // division by 60, which is where the 307445734561825860 hours of the row above come
             // from.
             pd0(c).statistics.media_failures.set(0xFFFF);
             pd0(c).statistics.hard_read_errors.set(0xFFFFFFFF);
         },
         [](Page &p) {
             TesselonDiskStats s = drive(p).getDiskStatistics();
             return text(s.MediaFailures) + "/" + text(s.HardReadErrors);
         },
         "18446744073709551615/18446744073709551615"},

        // ---- physical drive status, first match wins ----
        {"status: carrier not authenticated marks the page",
         [](Controller &c) {
             c.identify.extended_flags.set(0x4000);
             pd0(c).identify.carrier_auth_result = 2;
             // This value alone gives status 2, as the predictive failure row shows. The carrier's
             // result must win over it, so the answer is 32775.
             pd0(c).identify.config_flags = 0x27;
         },
         [](Page &p) {
             // Reading the drive's status marks the page, so the flag is read before and after it,
             // the first time in a statement of its own; inside one expression the order of the
             // calls would not be fixed.
             bool before = p.getUnauthenticatedDisksDetected();
             std::string status = text(drive(p).getStatus());
             return text(int{before}) + "/" + status + "/" + text(int{p.getUnauthenticatedDisksDetected()});
         },
         "0/32775/1"},
        {"status: erase running",
         [](Controller &c) {
             // A running erase takes the controller's erase flag, the drive's entry in the
             // progress reply and both drive flags in 0x18. The progress byte 0x0A counts as
             // running and gives 32769; with the drive flags alone, two rows further on from the
             // finished erase, the status stays 1.
             c.identify.erase_flags = 0x02;
             c.eraseProgress.physical_drives[0] = 0x0A;
             pd0(c).identify.drive_flags.set(0x18);
         },
         [](Page &p) { return text(drive(p).getStatus()); }, "32769"},
        {"status: erase done",
         [](Controller &c) {
             c.identify.erase_flags = 0x02;
             // Progress 3 is a finished erase and gives 32770, while 1 in the next row is a queued
             // one and gives 32768.
             c.eraseProgress.physical_drives[0] = 3;
             pd0(c).identify.drive_flags.set(0x18);
         },
         [](Page &p) { return text(drive(p).getStatus()); }, "32770"},
        {"status: erase queued",
         [](Controller &c) {
             c.identify.erase_flags = 0x02;
             c.eraseProgress.physical_drives[0] = 1;
             pd0(c).identify.drive_flags.set(0x18);
         },
         [](Page &p) { return text(drive(p).getStatus()); }, "32768"},
        {"status: erase applies but none is known",
         [](Controller &c) { pd0(c).identify.drive_flags.set(0x18); },
         [](Page &p) { return text(drive(p).getStatus()); }, "1"},
        // Erase applies only with both drive flags: either bit alone
        // leaves a running erase unreported.
        {"status: erase running, drive flag 0x08 alone",
         [](Controller &c) {
             // Controller flag and progress byte match the running row above, so the change from
             // 32769 to 1 comes from the drive flags alone.
             c.identify.erase_flags = 0x02;
             c.eraseProgress.physical_drives[0] = 0x0A;
             pd0(c).identify.drive_flags.set(0x08);
         },
         [](Page &p) { return text(drive(p).getStatus()); }, "1"},
        {"status: erase running, drive flag 0x10 alone",
         [](Controller &c) {
             c.identify.erase_flags = 0x02;
             c.eraseProgress.physical_drives[0] = 0x0A;
             pd0(c).identify.drive_flags.set(0x10);
         },
         [](Page &p) { return text(drive(p).getStatus()); }, "1"},
        {"status: worn out by the wear bit",
         [](Controller &c) {
             pd0(c).identify.drive_flags.set(0x400);
             // 0x80 is 128, far below the limit of 10000, so the bit itself has to report the
             // wear.
             pd0(c).identify.percent_endurance_used.set(0x80);
         },
         [](Page &p) { return text(drive(p).getStatus()); }, "32774"},
        {"status: worn out beyond 10000",
         [](Controller &c) {
             pd0(c).identify.drive_flags.set(0x400);
             // 10001 is 0x2711, in which bit 0x80 is clear, so here the limit of 10000 decides and
             // not the bit.
             pd0(c).identify.percent_endurance_used.set(10001);
         },
         [](Page &p) { return text(drive(p).getStatus()); }, "32774"},
        {"status: wear judged by a controller with a gas gauge elsewhere",
         [](Controller &c) {
             // Once the controller has its own gas gauge flag, the same 10001 no longer makes the
             // drive count as worn out, and the status stays 1.
             c.identify.extended_flags.set(0x1000);
             pd0(c).identify.drive_flags.set(0x400);
             pd0(c).identify.percent_endurance_used.set(10001);
         },
         [](Page &p) { return text(drive(p).getStatus()); }, "1"},
        {"status: out of service on its paths", [](Controller &c) { pd0(c).identify.status_flags = 0; },
         [](Page &p) { return text(drive(p).getStatus()); }, "4"},
        {"status: out of service without paths",
         [](Controller &c) {
             // Status flags of 0 take the drive out of service. With a path still present that
             // gives 4, as in the row before; with the present bitmap empty as well it gives 3.
             pd0(c).identify.status_flags = 0;
             pd0(c).identify.path_present = 0;
         },
         [](Page &p) { return text(drive(p).getStatus()); }, "3"},
        {"status: predictive failure", [](Controller &c) { pd0(c).identify.config_flags = 0x27; },
         [](Page &p) { return text(drive(p).getStatus()); }, "2"},
        {"status: a path in error", [](Controller &c) { pd0(c).identify.path_failed = 0x02; },
         [](Page &p) { return text(drive(p).getStatus()); }, "32771"},
        {"status: rebuilding", [](Controller &c) { zksim::put_drives(ld0(c).status.rebuilding_drives, {0}); },
         [](Page &p) { return text(drive(p).getStatus()) + "/" + text(drive(p, 1).getStatus()); }, "32773/1"},
        {"status: OK", nullptr, [](Page &p) { return text(drive(p).getStatus()); }, "1"},

        // ---- logical drives ----
        {"percent complete", [](Controller &c) { remaining(c, 5, 250, 1000); },
         [](Page &p) { return text(volume(p).getPercentComplete()); }, "75"},
        {"percent complete expanding", [](Controller &c) { remaining(c, 10, 250, 1000); },
         [](Page &p) { return text(volume(p).getPercentComplete()); }, "75"},
        {"percent complete of a 64-bit count",
         [](Controller &c) {
             // All ones in both 32-bit fields sends the calculation to the 64-bit ones, where 250
             // left of 1000 gives 75 again. Rows below fix the edges: more blocks left than a
             // drive holds gives 0 instead of a negative figure, and a size of 0 gives 0 instead
             // of a division by zero.
             remaining(c, 15, 0xFFFFFFFF, 0xFFFFFFFF);
             ld0(c).status.blocks_remaining_low.set(250);
             ld0(c).configuration.blocks_per_drive_64.set(1000);
         },
         [](Page &p) { return text(volume(p).getPercentComplete()); }, "75"},
        {"percent complete when not recovering", [](Controller &c) { remaining(c, 0, 250, 1000); },
         [](Page &p) { return text(volume(p).getPercentComplete()); }, "-1"},
        {"percent complete with more left than a drive holds", [](Controller &c) { remaining(c, 5, 2000, 1000); },
         [](Page &p) { return text(volume(p).getPercentComplete()); }, "0"},
        {"percent complete without blocks per drive", [](Controller &c) { remaining(c, 5, 250, 0); },
         [](Page &p) { return text(volume(p).getPercentComplete()); }, "0"},
        {"rapid parity percent complete", [](Controller &c) { remaining(c, 18, 250, 1000); },
         [](Page &p) { return std::to_string(volume(p).getRapidParityPercentComplete()); }, "75.000000"},
        {"rapid parity with more left than a drive holds", [](Controller &c) { remaining(c, 18, 2000, 1000); },
         [](Page &p) { return std::to_string(volume(p).getRapidParityPercentComplete()); }, "0.000000"},
        {"rapid parity when not initialising", [](Controller &c) { remaining(c, 5, 250, 1000); },
         [](Page &p) { return std::to_string(volume(p).getRapidParityPercentComplete()); }, "0.000000"},
        {"tolerance 0", [](Controller &c) { tolerance(c, 0, 0); },
         [](Page &p) { return text(volume(p).getTolerance()); }, "1"},
        {"tolerance 1 variant 2", [](Controller &c) { tolerance(c, 1, 2); },
         [](Page &p) { return text(volume(p).getTolerance()); }, "4"},
        {"tolerance 1 variant 0", [](Controller &c) { tolerance(c, 1, 0); },
         [](Page &p) { return text(volume(p).getTolerance()); }, "0"},
        {"tolerance 2 with two data drives", [](Controller &c) { tolerance(c, 2, 0); },
         [](Page &p) { return text(volume(p).getTolerance()); }, "2"},
        {"tolerance 2 with four data drives",
         [](Controller &c) {
             // Code 2 covers two levels, told apart by the number of data drives: two drives give
             // 2, four give 3. Drives 2 and 3 are added first and then named as members.
             c.pd(2);
             c.pd(3);
             c.members(ld0(c), zksim::Raid::Raid1, {0, 1, 2, 3}, {});
         },
         [](Page &p) { return text(volume(p).getTolerance()); }, "3"},
        {"tolerance 3 variant 3", [](Controller &c) { tolerance(c, 3, 3); },
         [](Page &p) { return text(volume(p).getTolerance()); }, "5"},
        {"tolerance 3 variant 16", [](Controller &c) { tolerance(c, 3, 16); },
         [](Page &p) { return text(volume(p).getTolerance()); }, "8"},
        {"tolerance 3 variant 9", [](Controller &c) { tolerance(c, 3, 9); },
         [](Page &p) { return text(volume(p).getTolerance()); }, "0"},
        {"tolerance 4", [](Controller &c) { tolerance(c, 4, 0); },
         [](Page &p) { return text(volume(p).getTolerance()); }, "6"},
        {"tolerance 5 variant 2", [](Controller &c) { tolerance(c, 5, 2); },
         [](Page &p) { return text(volume(p).getTolerance()); }, "7"},
        {"tolerance 5 variant 7", [](Controller &c) { tolerance(c, 5, 7); },
         [](Page &p) { return text(volume(p).getTolerance()); }, "9"},
        {"tolerance 5 variant 3", [](Controller &c) { tolerance(c, 5, 3); },
         [](Page &p) { return text(volume(p).getTolerance()); }, "0"},
        {"tolerance 6, counts 3 and 1",
         [](Controller &c) {
             // Code 6 is split by the two mirror counts: 3 and 1 give 11, while 2 and 1 in the
             // next row give 10.
             tolerance(c, 6, 0);
             ld0(c).configuration.mirror_count_a.set(3);
             ld0(c).configuration.mirror_count_b.set(1);
         },
         [](Page &p) { return text(volume(p).getTolerance()); }, "11"},
        {"tolerance 6, counts 2 and 1",
         [](Controller &c) {
             tolerance(c, 6, 0);
             ld0(c).configuration.mirror_count_a.set(2);
             ld0(c).configuration.mirror_count_b.set(1);
         },
         [](Page &p) { return text(volume(p).getTolerance()); }, "10"},
        {"tolerance 6, counts 1 and 3",
         [](Controller &c) {
             tolerance(c, 6, 0);
             // The counts of the first of these rows swapped: the result is 10 and not 11, so it
             // matters which field holds the 3.
             ld0(c).configuration.mirror_count_a.set(1);
             ld0(c).configuration.mirror_count_b.set(3);
         },
         [](Page &p) { return text(volume(p).getTolerance()); }, "10"},
        {"tolerance 128", [](Controller &c) { tolerance(c, 128, 0); },
         [](Page &p) { return text(volume(p).getTolerance()); }, "12"},
        {"tolerance 7", [](Controller &c) { tolerance(c, 7, 0); },
         [](Page &p) { return text(volume(p).getTolerance()); }, "0"},
        {"volume serial number",
         [](Controller &c) {
             // Each byte becomes two lower-case hex digits in the order of the reply, with a
             // leading zero kept, so 0x01 gives "01" and the sixteen bytes give 32 characters.
             const uint8_t id[16] = {0x01, 0x23, 0x45, 0x67, 0x89, 0xab, 0xcd, 0xef,
                                     0xfe, 0xdc, 0xba, 0x98, 0x76, 0x54, 0x32, 0x10};
             std::memcpy(ld0(c).identify.unique_id, id, 16);
         },
         [](Page &p) { return volume(p).getSerialNumber(); }, "0123456789abcdeffedcba9876543210"},
        {"label running to the end of the reply",
         [](Controller &c) {
             // Fills the reply through a byte pointer, from the label's start at offset 30 to the
             // end of its 512 bytes, leaving no zero to end the text. The label must stop where
             // the reply does: 512 - 30 = 482 characters.
             auto *reply = reinterpret_cast<uint8_t *>(&ld0(c).identify);
             std::memset(reply + 30, 'L', 512 - 30);
         },
         [](Page &p) { return text(uint64_t{volume(p).getDriveLabel().size()}); }, "482"},
        {"volume blocks beyond 32 bits",
         [](Controller &c) {
             // All ones here means that the count is in the two halves below: 1 * 4294967296 + 5 =
             // 4294967301.
             ld0(c).identify.total_blocks.set(0xFFFFFFFF);
             ld0(c).identify.total_blocks_low.set(5);
             ld0(c).identify.total_blocks_high.set(1);
         },
         [](Page &p) { return text(volume(p).getTotalBlocks()); }, "4294967301"},
        {"stripe size in bytes", [](Controller &c) { ld0(c).configuration.stripe_size_blocks.set(128); },
         [](Page &p) { return text(volume(p).getStripeSize()); }, "65536"},
        {"consumed physical bytes",
         [](Controller &c) {
             // Drive 1 is a data drive and now also the spare, and it counts in both roles: 2 data
             // + 1 spare = 3 drives of 500000 blocks.
             zksim::put_drives(ld0(c).configuration.spare_drives, {1});
         },
         [](Page &p) {
             ZK_logical_disk v = volume(p);
             // The caller sets the block size on the record. 3 * 500000 * 4096 = 6144000000 bytes,
             // which does not fit in 32 bits, so the product needs 64-bit arithmetic.
             v.setPhysicalDiskBlockSize(4096);
             return text(v.getConsumedPhysicalBytes());
         },
         "6144000000"},
        {"cache volume", [](Controller &c) { ld0(c).configuration.volume_type = 1; },
         [](Page &p) { return text(volume(p).getLogicalVolumeType()); }, "3"},
        {"data volume", nullptr, [](Page &p) { return text(volume(p).getLogicalVolumeType()); }, "2"},
        {"volume type by the controller's fallback",
         [](Controller &c) {
             // Type 0 leaves the decision to the controller: its flag 0x80 gives 1, and without
             // it, as in the next row, the type is unknown and gives 0. A type of 1 in the volume
             // itself gives 3.
             ld0(c).configuration.volume_type = 0;
             c.identify.volume_flags = 0x80;
         },
         [](Page &p) { return text(volume(p).getLogicalVolumeType()); }, "1"},
        {"volume type unknown", [](Controller &c) { ld0(c).configuration.volume_type = 0; },
         [](Page &p) { return text(volume(p).getLogicalVolumeType()); }, "0"},
        {"cache state 1", [](Controller &c) { ld0(c).configuration.cache_state = 1; },
         [](Page &p) { return text(volume(p).getCacheVolumeCacheState()); }, "2"},
        {"cache state 64", [](Controller &c) { ld0(c).configuration.cache_state = 64; },
         [](Page &p) { return text(volume(p).getCacheVolumeCacheState()); }, "8"},
        {"cache state 3", [](Controller &c) { ld0(c).configuration.cache_state = 3; },
         [](Page &p) { return text(volume(p).getCacheVolumeCacheState()); }, "1"},
        {"no related volume", nullptr, [](Page &p) { return text(int{volume(p).getRelatedLUN()}); }, "65535"},
        {"Veloth not supported", nullptr, [](Page &p) { return text(volume(p).getSSDVelothStatus()); }, "1"},
        {"Veloth enabled",
         [](Controller &c) {
             // This is a bit of extended_flags, not the 0x20000 of controller_flags that the
             // multipath rows use. With it the volume's flag 0x08 chooses between enabled (2) and
             // disabled (3); without it the answer is 1.
             c.identify.extended_flags.set(0x20000);
             ld0(c).configuration.accel_flags = 0x08;
         },
         [](Page &p) { return text(volume(p).getSSDVelothStatus()); }, "2"},
        {"Veloth disabled", [](Controller &c) { c.identify.extended_flags.set(0x20000); },
         [](Page &p) { return text(volume(p).getSSDVelothStatus()); }, "3"},
        {"a spare available and encrypted",
         [](Controller &c) {
             // The two answers come from separate status bytes: spare flag 0x20 gives 1 for the
             // spare, encryption flag 0x01 gives 2. The unchanged volume in the next row gives 0
             // and 3.
             ld0(c).status.spare_flags = 0x20;
             ld0(c).status.encryption_flags = 0x01;
         },
         [](Page &p) {
             return text(int{volume(p).getAtLeastOneSpareAvailable()}) + "/" + text(volume(p).getEncryptionStatus());
         },
         "1/2"},
        {"no spare, not encrypted", nullptr,
         [](Page &p) {
             return text(int{volume(p).getAtLeastOneSpareAvailable()}) + "/" + text(volume(p).getEncryptionStatus());
         },
         "0/3"},
        {"multipath unsupported", nullptr, [](Page &p) { return text(volume(p).getMultiPathAccess()); }, "1"},
        {"multipath with single paths", [](Controller &c) { c.identify.controller_flags.set(0x20000); },
         [](Page &p) { return text(volume(p).getMultiPathAccess()); }, "2"},
        {"multipath redundant", [](Controller &c) { multipath(c, 0x03, 0); },
         [](Page &p) { return text(volume(p).getMultiPathAccess()); }, "3"},
        {"multipath with a failed path", [](Controller &c) { multipath(c, 0x03, 0x02); },
         [](Page &p) { return text(volume(p).getMultiPathAccess()); }, "4"},
        {"a failed path the drive does not report present", [](Controller &c) { multipath(c, 0x01, 0x02); },
         [](Page &p) {
             // A path counts if either bitmap names it, so present 0x01 and failed 0x02 make two
             // paths. The failed one then shows in the volume as well: multipath 4 and status
             // 32781.
             return text(uint64_t{drive(p).getPaths().size()}) + "/" + text(volume(p).getMultiPathAccess()) +
                    "/" + text(volume(p).getStatus());
         },
         "2/4/32781"},
        {"parity groups of RAID 50",
         [](Controller &c) {
             c.pd(2);
             c.pd(3);
             // Four drives in RAID 50 are split into two parity groups of two, in drive order: 0
             // and 1 in group 0, 2 and 3 in group 1.
             c.members(ld0(c), zksim::Raid::Raid50, {0, 1, 2, 3}, {});
         },
         [](Page &p) {
             std::string out;
             for (const BMIC_drive_to_parity_group_tuple &t : volume(p).getBMICDriveToParityGroupTuples())
                 out += (out.empty() ? "" : ",") + text(int{t.drive}) + ":" + text(int{t.parity_group});
             return out;
         },
         "0:0,1:0,2:1,3:1"},
        {"no parity groups for RAID 1", nullptr,
         [](Page &p) { return text(uint64_t{volume(p).getBMICDriveToParityGroupTuples().size()}); }, "0"},

        // ---- logical drive status ----
        {"status 0: erase running",
         [](Controller &c) {
             c.identify.erase_flags = 0x02;
             c.eraseProgress.logical_drives[0] = 2;
             // With volume status 0 the erase is reported because the volume's own flag 0x80 says
             // that it takes part; without the flag, as in the next row, the same progress leaves
             // the status at 2.
             ld0(c).status.erase_flags = 0x80;
         },
         [](Page &p) { return text(volume(p).getStatus()); }, "32779"},
        {"status 0: erase running but not involved",
         [](Controller &c) {
             c.identify.erase_flags = 0x02;
             c.eraseProgress.logical_drives[0] = 2;
         },
         [](Page &p) { return text(volume(p).getStatus()); }, "2"},
        {"status 0: a member's path in error", [](Controller &c) { c.physical.at(1).identify.path_failed = 0x01; },
         [](Page &p) { return text(volume(p).getStatus()); }, "32781"},
        {"status 0: OK", nullptr, [](Page &p) { return text(volume(p).getStatus()); }, "2"},
        {"status 1: erase queued",
         [](Controller &c) {
             c.identify.erase_flags = 0x02;
             // With status 1 a queued erase is enough for 32779, the number a running one gives,
             // and the volume's flag 0x80 is not needed.
             c.eraseProgress.logical_drives[0] = 1;
             ld0(c).status.status = 1;
         },
         [](Page &p) { return text(volume(p).getStatus()); }, "32779"},
        {"status 1: erase done",
         [](Controller &c) {
             c.identify.erase_flags = 0x02;
             // 0x0B counts as a finished erase, so the status moves on from 32779 to 32780.
             c.eraseProgress.logical_drives[0] = 0x0B;
             ld0(c).status.status = 1;
         },
         [](Page &p) { return text(volume(p).getStatus()); }, "32780"},
        {"status 1: every path failed",
         [](Controller &c) {
             ld0(c).status.status = 1;
             // Both member drives lose their present bits and get a failed one, so the volume has
             // no working path left and gives 4. Status 1 with the paths untouched gives 3, which
             // keeps lost paths apart from a plain failure.
             for (int d : {0, 1}) {
                 c.physical.at(static_cast<uint16_t>(d)).identify.path_present = 0;
                 c.physical.at(static_cast<uint16_t>(d)).identify.path_failed = 0x01;
             }
         },
         [](Page &p) { return text(volume(p).getStatus()); }, "4"},
        {"status 1: failed", [](Controller &c) { ld0(c).status.status = 1; },
         [](Page &p) { return text(volume(p).getStatus()); }, "3"},

        // ---- enclosures ----
        {"enclosure serial of letters and digits",
         [](Controller &c) { zksim::put(box0(c).serial_number, "AB-12 x"); },
         [](Page &p) { return enclosure(p).getSerialNumber(); }, "AB12x"},
        {"enclosure texts",
         [](Controller &c) {
             zksim::put(box0(c).vendor, "ACME");
             // Here blanks stay and the vendor's name is kept in the model, while a drive's model
             // loses its blanks: " ACME  DISK 1 " reads as "ACMEDISK1". The enclosure's serial
             // number is stricter: "AB-12 x" becomes "AB12x".
             zksim::put(box0(c).model, "ACME CAGE 8 BAYS");
             zksim::put(box0(c).firmware_version, "0102");
             zksim::put(box0(c).port, "2E");
             box0(c).box_number = 7;
             box0(c).drive_bays = 12;
         },
         [](Page &p) {
             ZK_enclosure e = enclosure(p);
             return e.getManufacturer() + "|" + e.getModel() + "|" + e.getFWVersion() + "|" + e.getZKPorts().at(0) +
                    "|" + text(e.getBoxNumber()) + "|" + text(e.getDriveBays());
         },
         "ACME|ACME CAGE 8 BAYS|0102|2E|7|12"},
        {"enclosure without path bitmaps",
         [](Controller &c) {
             // The same fallback as for a drive: without path bits the enclosure's own port and
             // box number make one path with status 6.
             box0(c).path_present = 0;
             box0(c).box_number = 4;
         },
         [](Page &p) { return pathsText(enclosure(p).getPaths()); }, "1I/4/6"},
        {"enclosure on two paths, the first failed",
         [](Controller &c) {
             box0(c).path_present = 0x03;
             box0(c).path_failed = 0x01;
             // Path 1 is the active one and gets 2; path 0 failed and gets 5. The boxes come from
             // path_boxes, so path 0, whose entry this row leaves alone, shows box 0.
             box0(c).active_path = 1;
             zksim::put(box0(c).path_ports, "1I2I");
             box0(c).path_boxes[1] = 5;
         },
         [](Page &p) { return pathsText(enclosure(p).getPaths()); }, "1I/0/5,2I/5/2"},
        {"fan not detected", [](Controller &c) { box0(c).present_flags = 0; },
         [](Page &p) { return text(enclosure(p).getFanStatus()); }, "32768"},
        {"fan failed",
         [](Controller &c) {
             // Fault and degraded bits are both set: the fault must win, with 32771 and not the
             // 32770 that degraded alone gives in the next row.
             box0(c).fault_flags = 0x01;
             box0(c).degraded_flags = 0x01;
         },
         [](Page &p) { return text(enclosure(p).getFanStatus()); }, "32771"},
        {"fan degraded", [](Controller &c) { box0(c).degraded_flags = 0x01; },
         [](Page &p) { return text(enclosure(p).getFanStatus()); }, "32770"},
        {"fan OK", nullptr, [](Page &p) { return text(enclosure(p).getFanStatus()); }, "32769"},
        {"power not redundant", [](Controller &c) { box0(c).present_flags = 0x03; },
         [](Page &p) { return text(enclosure(p).getPowerSupplyStatus()); }, "32773"},
        {"power redundant, degraded", [](Controller &c) { box0(c).fault_flags = 0x08; },
         [](Page &p) { return text(enclosure(p).getPowerSupplyStatus()); }, "32775"},
        {"power redundant", nullptr, [](Page &p) { return text(enclosure(p).getPowerSupplyStatus()); }, "32774"},
        {"temperature sensor not detected", [](Controller &c) { box0(c).present_flags = 0x09; },
         [](Page &p) { return text(enclosure(p).getTempSensorStatus()); }, "32776"},
        {"temperature warning", [](Controller &c) { box0(c).temperature_flags = 0x03; },
         [](Page &p) { return text(enclosure(p).getTempSensorStatus()); }, "32778"},
        {"temperature critical", [](Controller &c) { box0(c).temperature_flags = 0x02; },
         [](Page &p) { return text(enclosure(p).getTempSensorStatus()); }, "32779"},
        {"temperature OK", nullptr, [](Page &p) { return text(enclosure(p).getTempSensorStatus()); }, "32777"},
    };
    for (const Case &k : cases) {
        // Names the row in a failure message, which would otherwise show two short strings with no
        // hint of where they belong.
        SCOPED_TRACE(k.what);
        TesselonControllerPrivateData &page = refreshed([&k](Controller &c) {
            // Added before the row's own change, so that the change could edit this drive too.
            c.pd(5);  // a drive no volume uses
            if (k.change)
                k.change(c);
        });
        EXPECT_EQ(k.read(page), k.expected);
    }
}

// Codes 3 and up of a volume's status byte; 2 ("not configured") keeps a
// volume out of its page.
TEST_F(Records, VolumeStatusCodes)
{
    // Statuses are in hex here and in decimal in DecodedValues: code 15 gives 0x800B, which is the
    // 32779 that a running erase gives. Codes without a status of their own, such as 16, 21 and
    // 255, give 0. Codes 0 and 1 are left to the rows above, since their answer also depends on
    // erases and paths.
    const std::vector<std::pair<uint8_t, int>> codes = {
        {3, 0x8004},  {4, 0x8008},  {5, 0x8009},  {6, 0x800A},  {7, 0x8000},  {8, 0x8002},  {9, 0x8003},
        {10, 0x8001}, {11, 0x8006}, {12, 0x8007}, {13, 0x8015}, {14, 0x8016}, {15, 0x800B}, {16, 0},
        {17, 0},      {18, 0x8017}, {19, 0x8018}, {20, 0x800E}, {21, 0},      {22, 0x8011}, {23, 0x8012},
        {24, 0x8010}, {25, 0x8013}, {26, 0x8014}, {27, 0},      {255, 0},
    };
    for (auto [code, status] : codes) {
        TesselonControllerPrivateData &page = refreshed([code](Controller &c) { ld0(c).status.status = code; });
        // int{code} prints the code as a number; a uint8_t would go to the stream as a character.
        EXPECT_EQ(volume(page).getStatus(), status) << int{code};
    }
}

TEST_F(Records, EveryStatisticsCounterFromItsOwnField)
{
    // The counters get different values, so a counter read from a neighbour's field shows up as a
    // wrong number.
    TesselonControllerPrivateData &page = refreshed([](Controller &c) {
        auto &s = pd0(c).statistics;
        s.aborted_commands.set(1);
        s.bad_target_errors.set(2);
        // Both halves are non-zero, as in the two sector counters, so a value cut to 32 bits, here
        // 3, would not match.
        s.ecc_recovered_read_errors.set(0x300000003ull);
        s.format_errors.set(4);
        s.hard_read_errors.set(5);
        s.hard_write_errors.set(6);
        s.hardware_errors.set(7);
        s.hot_plug_count.set(8);
        s.media_failures.set(9);
        s.not_ready_errors.set(10);
        s.other_timeouts.set(11);
        s.scsi_bus_faults.set(12);
        s.sectors_read.set(0x1300000013ull);
        s.sectors_written.set(0x1400000014ull);
        s.seek_count.set(15);
        s.seek_errors.set(16);
        s.spin_up_errors.set(17);
        s.drq_timeouts.set(18);
        s.retry_recovered_read_errors.set(19);
        s.retry_recovered_write_errors.set(20);
        s.failed_read_recovers.set(21);
        s.failed_write_recovers.set(22);
        // The record reports whole hours: 1439 minutes / 60 = 23, and the odd 59 minutes are
        // dropped, not rounded up to 24.
        s.service_minutes.set(23 * 60 + 59);
    });
    ZK_physical_disk d = drive(page);
    // True because this refresh was a rescan of a drive in service; StatisticsBetweenRescans shows
    // it false for a drive that is out of service.
    EXPECT_TRUE(d.hasMNPData());
    TesselonDiskStats s = d.getDiskStatistics();
    EXPECT_EQ(s.AbortedCommands, 1u);
    EXPECT_EQ(s.BadTargetErrors, 2u);
    EXPECT_EQ(s.ECCRecoveredReadErrors, 0x300000003ull);
    EXPECT_EQ(s.FormatErrors, 4u);
    EXPECT_EQ(s.HardReadErrors, 5u);
    EXPECT_EQ(s.HardWriteErrors, 6u);
    EXPECT_EQ(s.HardwareErrors, 7u);
    EXPECT_EQ(s.HotPlugCount, 8u);
    EXPECT_EQ(s.MediaFailures, 9u);
    EXPECT_EQ(s.NotReadyErrors, 10u);
    EXPECT_EQ(s.OtherTimeOuts, 11u);
    EXPECT_EQ(s.SCSIBusFaults, 12u);
    EXPECT_EQ(s.SectorsRead, 0x1300000013ull);
    EXPECT_EQ(s.SectorsWritten, 0x1400000014ull);
    EXPECT_EQ(s.SeekCount, 15u);
    EXPECT_EQ(s.SeekErrors, 16u);
    EXPECT_EQ(s.SpinUpErrors, 17u);
    EXPECT_EQ(s.DRQTimeOuts, 18u);
    EXPECT_EQ(s.RetryRecoveredReadErrors, 19u);
    EXPECT_EQ(s.RetryRecoveredWriteErrors, 20u);
    EXPECT_EQ(s.FailedReadRecovers, 21u);
    EXPECT_EQ(s.FailedWriteRecovers, 22u);
    EXPECT_EQ(s.ServiceHours, 23u);
}

// Statistics are read on a rescan; otherwise the drive keeps those of its
// last record, and a drive out of service reports none.
TEST_F(Records, StatisticsBetweenRescans)
{
    zksim::Scenario s = page_test::smallScenario(Via::Node);
    // c refers into s, so later changes through it edit the scenario; installing s again hands
    // them to the simulator.
    Controller &c = page_test::controllerC(s);
    pd0(c).statistics.seek_count.set(100);
    page_test::Link &link = install(s, Via::Node);
    TesselonControllerPrivateData first;
    ASSERT_EQ(link.refresh(first, true, nullptr), 0);

    pd0(c).statistics.seek_count.set(200);
    zksim::install(s);
    // The new page starts as a copy of the one before it, and the refresh also receives that page
    // as the previous one. Passing false asks for no rescan, so the count stays 100 although the
    // controller now holds 200.
    TesselonControllerPrivateData second(first);
    ASSERT_EQ(link.refresh(second, false, &first), 0);
    EXPECT_EQ(drive(second).getDiskStatistics().SeekCount, 100u);

    TesselonControllerPrivateData third(second);
    // The same step with true is a rescan and picks up the 200.
    ASSERT_EQ(link.refresh(third, true, &second), 0);
    EXPECT_EQ(drive(third).getDiskStatistics().SeekCount, 200u);

    pd0(c).identify.status_flags = 0;
    zksim::install(s);
    // Starts from second, whose count is 100, and not from third: the controller still holds 200,
    // so 100 at the end shows that the number was carried over and not read again.
    TesselonControllerPrivateData fourth(second);
    ASSERT_EQ(link.refresh(fourth, false, &second), 0);
    // The old counters stay in place, so hasMNPData() is what tells a caller that they were not
    // freshly read.
    EXPECT_FALSE(drive(fourth).hasMNPData());
    EXPECT_EQ(drive(fourth).getDiskStatistics().SeekCount, 100u);
}

TEST_F(Records, ArraysRepresentativesAndTheHighestBlockUsed)
{
    // Volume 1 shares drives 0 and 1 with volume 0, so the two form one array; volume 2 has drives
    // 2 and 3 and the spare 5 and forms another.
    TesselonControllerPrivateData &page = refreshed([](Controller &c) {
        c.pd(2);
        c.pd(3);
        c.members(c.ld(1), zksim::Raid::Raid1, {0, 1}, {});
        c.members(c.ld(2), zksim::Raid::Raid1, {2, 3}, {5});
        c.logical.at(1).configuration.first_block.set(1000);
        // All ones in the 32-bit size switches to the 64-bit fields, and the start is then taken
        // from first_block_64 too.
        c.logical.at(2).configuration.blocks_per_drive.set(0xFFFFFFFF);
        c.logical.at(2).configuration.first_block_64.set(0x100000000ull);
        c.logical.at(2).configuration.blocks_per_drive_64.set(0x200000000ull);
    });
    std::vector<bmic_drive_bitmap_t> data, spares;
    // The 42 checks that get_bmic_arrays() discards what the vector held before.
    std::vector<int> representatives = {42};
    page.get_bmic_arrays(data, spares, representatives);
    // One entry per array, holding the highest volume number in it: volumes 0 and 1 give 1, volume
    // 2 gives 2. ASSERT stops the test on a mismatch, since the lines below index data and spares
    // by array.
    ASSERT_EQ(representatives, (std::vector<int>{1, 2}));
    // The text is allocated for the caller, who releases it with std::free().
    char *text = bmic_drive_bitmap_to_str(&data[0]);
    EXPECT_STREQ(text, "0,1");
    std::free(text);
    // An empty bitmap gives a null pointer and not an empty string, so a caller has to test for
    // null before using the text.
    EXPECT_EQ(bmic_drive_bitmap_to_str(&spares[0]), nullptr);
    text = bmic_drive_bitmap_to_str(&spares[1]);
    EXPECT_STREQ(text, "5");
    std::free(text);

    // A volume may be deleted when it represents its array, that is, when no later volume shares
    // its drives: 0 is blocked by 1, while 1 and 2 may go. Volume 3 does not exist and gives
    // false.
    EXPECT_FALSE(page.getDeleteable(0));
    EXPECT_TRUE(page.getDeleteable(1));
    EXPECT_TRUE(page.getDeleteable(2));
    EXPECT_FALSE(page.getDeleteable(3));
    EXPECT_FALSE(volume(page, 0).getDeleteable());
    EXPECT_TRUE(volume(page, 1).getDeleteable());

    // The last block is start + size - 1: 0 + 500000 - 1 = 499999 for volume 0, and 1000 + 500000
    // - 1 = 500999 for volume 1.
    EXPECT_EQ(volume(page, 0).find_highest_block_used(0), 499999u);
    EXPECT_EQ(volume(page, 1).find_highest_block_used(1), 1000u + 500000u - 1u);
    // The page takes the highest block over the volumes on the drive, so 500999 of volume 1
    // outranks 499999 of volume 0.
    EXPECT_EQ(page.find_highest_block_used(0), 500999u);
    // A spare counts as used up to the same block as the data drives of its volume, whose place it
    // may have to take.
    EXPECT_EQ(page.find_highest_block_used(5), 0x100000000ull + 0x200000000ull - 1u) << "a spare";
    EXPECT_EQ(page.find_highest_block_used(4), 0u);
    // Blocks count from 0, so a highest block of 500999 means 501000 blocks in use; a further
    // 32768 are reserved.
    EXPECT_EQ(drive(page, 0).getRemainingBlocks(), 585937500u - 501000u - 32768u);
}

// Logical drives of one array that do not follow each other: the later one
// counts for the array whose drives it shares.
TEST_F(Records, AnArrayWhoseVolumesAreNotInNumberOrder)
{
    // Volume 2 uses the drives of volume 0 while volume 1 lies between them on other drives, so
    // comparing just neighbouring numbers would not find the shared array.
    TesselonControllerPrivateData &page = refreshed([](Controller &c) {
        c.pd(2);
        c.pd(3);
        c.members(c.ld(1), zksim::Raid::Raid1, {2, 3}, {});
        c.members(c.ld(2), zksim::Raid::Raid1, {0, 1}, {});
        c.logical.at(2).configuration.first_block.set(1000);
    });
    std::vector<bmic_drive_bitmap_t> data, spares;
    std::vector<int> representatives;
    page.get_bmic_arrays(data, spares, representatives);
    // Arrays are listed in the order of their first volume but named by their last: drives 0 and 1
    // come first through volume 0 and are represented by 2, drives 2 and 3 by 1.
    EXPECT_EQ(representatives, (std::vector<int>{2, 1}));
    EXPECT_FALSE(page.getDeleteable(0));
}

TEST_F(Records, CopiesCarryTheirRepliesAndTheBindingTheyAreGiven)
{
    TesselonControllerPrivateData &page = refreshed([](Controller &c) {
        // This and the next setting belong to the controller, so they show whether a record is
        // bound to a page: a bound drive reports no hot-swap and a gas gauge, an unbound copy the
        // opposite.
        c.identify.hotplug_support = 0;
        c.identify.extended_flags.set(0x1000);
        pd0(c).identify.drive_flags.set(0x400);
        zksim::put_drives(ld0(c).status.rebuilding_drives, {1});
        // One replacement entry pairs spare 1 with the replaced drive 7, so a lookup by 1 gives 7
        // and a lookup by 0, which has no entry, gives -1.
        ld0(c).status.replaced_count = 1;
        ld0(c).status.replaced[0].spare.set(1);
        ld0(c).status.replaced[0].replaced.set(7);
    });
    ZK_physical_disk bound = drive(page);
    // The copy keeps the stored reply, so serial and drive number can still be read, but it loses
    // its link to the page and with it the answers that need the controller.
    ZK_physical_disk unbound(bound);
    EXPECT_TRUE(bound.getSupportsGasGauge());
    EXPECT_FALSE(unbound.getSupportsGasGauge()) << "a copy is bound to no page";
    EXPECT_TRUE(unbound.getIsHotSwappable()) << "a copy starts hot-swappable";
    EXPECT_EQ(unbound.getSerialNumber(), "ZKSCP0");
    EXPECT_EQ(unbound.GetBMICDriveNumber(), 0u);
    // Made with a page, so this record is bound before the assignment. Assigning brings in the
    // data of drive 1, and the rebuild state, which is set in the volume's status and not in the
    // drive's reply, can still be found.
    ZK_physical_disk assigned(&page);
    assigned = drive(page, 1);
    EXPECT_TRUE(assigned.getRebuilding());
    EXPECT_FALSE(drive(page, 1).getIsHotSwappable());
    EXPECT_TRUE(assigned.getIsHotSwappable()) << "assignment keeps the flag it had";

    ZK_logical_disk boundVolume = volume(page);
    ZK_logical_disk volumeCopy(boundVolume);
    EXPECT_TRUE(boundVolume.getDeleteable());
    EXPECT_EQ(volumeCopy.getLogicalVolumeNumber(), 0);
    EXPECT_EQ(volumeCopy.getReplacedDriveID(1), 7);
    EXPECT_EQ(volumeCopy.getReplacedDriveID(0), -1);
    // Whether a volume may be deleted depends on the other volumes of its array, which are known
    // through the page; unbound, the answer is false.
    EXPECT_FALSE(volumeCopy.getDeleteable()) << "unbound";
    bmic_identify_logical_drive_status_t *status = nullptr;
    uint32_t size = 0;
    // The reply comes in a buffer allocated for the caller, who frees it; ASSERT keeps the test
    // from going on without one.
    ASSERT_EQ(volumeCopy.getLogicalDriveStatus(&status, &size), 0);
    EXPECT_EQ(size, 1536u);
    std::free(status);
    bmic_sense_configuration_t configuration{};
    EXPECT_EQ(volumeCopy.getConfiguration(&configuration), 0);
    EXPECT_EQ(configuration.fault_tolerance.value(), 2u);
    // Walks the drive numbers: -1 starts the search, the answer is passed back in, and -1 marks
    // the end. Drives 0 and 1 give 0, 1, -1; with no spare the search ends at once.
    EXPECT_EQ(volumeCopy.next_data_disk_index(-1), 0);
    EXPECT_EQ(volumeCopy.next_data_disk_index(0), 1);
    EXPECT_EQ(volumeCopy.next_data_disk_index(1), -1);
    EXPECT_EQ(volumeCopy.next_spare_disk_index(-1), -1);
    // A record without replies has to fail in a defined way: -1 from the getters that return a
    // result code, an unknown status, and -1 for the percentage, which is also what a volume gives
    // when it is not recovering.
    ZK_logical_disk empty;
    EXPECT_EQ(empty.getConfiguration(&configuration), -1);
    EXPECT_EQ(empty.getLogicalDriveStatus(&status, &size), -1);
    EXPECT_EQ(empty.getStatus(), LD_STATUS_UNKNOWN);
    EXPECT_EQ(empty.getPercentComplete(), -1);

    // An enclosure's copy likewise still answers from the data it was copied with.
    ZK_enclosure boxCopy(enclosure(page));
    EXPECT_EQ(boxCopy.getEnclosureBoxNumber(), 0u);
    EXPECT_EQ(boxCopy.getDriveBays(), 8u);
    // 512 is the block size a drive record gives before it has received a reply.
    EXPECT_EQ(ZK_physical_disk().getBlockSize(), 512u);
}

}  // namespace
