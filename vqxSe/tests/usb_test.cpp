// The USB boot device: its discovery from the device lists, the scans of
// its event log copies (what is reported, what only changes the state,
// what an earlier run reported already), the log hand-over with the
// collector, the table row and the traps 1010 to 1014.
#include "usb_vmware.h"

#include "fixture_host.h"
#include "kesta_dc.h"
#include "mibtable.h"
#include "table_rows.h"
#include "trap_capture.h"
#include "usblog.h"

#include <gtest/gtest.h>

#include <chrono>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using kesta::testing::FixtureHost;

constexpr char kDeviceList[] = "/fixture/cmd/localcli/storage_core_device_list.out";
// Holds the time of the last record taken in, in the log's own form with a colon at the end, such
// as "2019:10:21:09:05:00:". It outlives the agent and so tells a restarted one what was reported
// already.
const std::string kStampFile = "/opt/kesta/kestausb-tstamp.txt";

// The start of a session: firmware, state, both cards' counts, their states.
std::vector<std::string> session_start(int session, const char *card0 = "(100, 90, 0, 1)",
                                       const char *card1 = "(100, 90, 2, 0)")
{
    // The text stops after the first digit of the seconds, and the records add the second: p + "2"
    // is 08:15:02. A whole record is the time, the session number and the text, separated by
    // colons. The time is the same for every session number.
    const std::string p = "2019:10:21:08:15:0";
    const std::string s = ":" + std::to_string(session) + ":";
    // The four numbers of an Error Status are write threshold, read threshold, write errors and
    // read errors. The defaults therefore start card 0 with one read error and card 1 with two
    // write errors, which later Transfer Error records are compared with.
    return {p + "2" + s + "Active Fw Version 1.04",
            p + "2" + s + "System State Redundant Active",
            p + "3" + s + "Error Status SD0 = " + card0,
            p + "3" + s + "Error Status SD1 = " + card1,
            p + "3" + s + "SD0 State Active",
            p + "3" + s + "SD1 State Active"};
}

// Joins two record lists so that a test can put events after a session start. The left list is
// taken by value, so the caller's list stays as it was.
std::vector<std::string> operator+(std::vector<std::string> a, const std::vector<std::string> &b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The device row, the last session and the event texts are globals of the module. The fixture
// holds what surrounds them: the host's files, the traps sent and the log as it stands on the log
// disk.
struct Usb : ::testing::Test {
    FixtureHost host{"default"};
    kesta::testing::TrapCapture traps;
    // Grows with each copy(), as the real log does. A later copy thus repeats all earlier records,
    // and the module has to pick out the new ones itself.
    std::string image;

    void SetUp() override
    {
        // Discovery reads this file during the init below, so the list has to be in place before
        // it.
        host.write(usbfile1, host.read(kDeviceList));
        netsnmp_arch_usb_init();
        ASSERT_EQ(usb_dev_count, 1);
    }
    // The collector's next copy holds `records` after what it held before.
    void copy(const std::vector<std::string> &records)
    {
        std::string error;
        ASSERT_TRUE(kesta::usblog::append(image, records, error)) << error;
        host.write(usbfile3, image);
        // The marker tells the module that the copy is complete. It is written after the copy
        // because the module takes a copy only when the marker is there.
        host.write(USBdone, "");
    }
    // A copy scanned through the module's log reading.
    void scan(const std::vector<std::string> &records)
    {
        copy(records);
        // Called directly, and not through check_usb_device_events, whose 60 s interval would hold
        // back a second scan in the same test.
        read_Quillfin_error_log();
    }
    // The per-card columns are two bytes, card 0 first, with no terminator. The array reference
    // makes the compiler refuse a buffer of another size.
    std::string bytes(const char (&b)[2]) { return std::string(b, 2); }
};

std::string text(const char *buf, std::size_t len) { return std::string(buf, len); }

TEST_F(Usb, TheDefaultHostsDeviceFromItsLists)
{
    const vqxSeUSBPortTable_entry &d = usb_dev;
    EXPECT_EQ(d.vqxSeUSBPortIndex, 1u);
    EXPECT_EQ(d.vqxSeUSBPortType, 2);
    EXPECT_EQ(d.vqxSeUSBPortStatus, 3);
    EXPECT_EQ(d.vqxSeUSBPortHwLocation_len, 0u);
    EXPECT_EQ(text(d.vqxSeUSBPortDeviceName, d.vqxSeUSBPortDeviceName_len), "/vmfs/devices/disks/mpx.vmhba32:C0:T0:L0");
    EXPECT_EQ(d.vqxSeUSBPortDeviceCapacity, 7624);
    EXPECT_EQ(text(d.vqxSeUSBPortDeviceManufacturer, d.vqxSeUSBPortDeviceManufacturer_len), "QV");
    EXPECT_EQ(text(d.vqxSeUSBPortDeviceModel, d.vqxSeUSBPortDeviceModel_len), "QV Dual 8GB MicroSD");
    EXPECT_EQ(text(d.vqxSeUSBPortDeviceSerialNumber, d.vqxSeUSBPortDeviceSerialNumber_len), "QVSD8G00A1234");
    EXPECT_EQ(text(d.vqxSeUSBPortDevicePartNumber, d.vqxSeUSBPortDevicePartNumber_len), "319077-016");
    // The firmware version is known only from the log, which has not been read yet. The same goes
    // for the error counts and the present flags below, which are still zero.
    EXPECT_EQ(d.vqxSeUSBPortDeviceFWVersion_len, 0u);
    // Count and status are starting values until a session has been scanned. A log without any
    // records later turns them into 0 and 3.
    EXPECT_EQ(d.vqxSeUSBPortDeviceCount, 2);
    EXPECT_EQ(d.vqxSeUSBPortDeviceStatus, 2);
    EXPECT_EQ(d.vqxSeUSBPortDeviceFeature, 1);
    EXPECT_EQ(d.vqxSeUSBPortDeviceFailedSlot, -1);
    EXPECT_EQ(d.vqxSeUSBPortDeviceLastSlotWithError, -1);
    EXPECT_EQ(d.vqxSeUSBPortDeviceFaultTolerance, 3);
    const std::string zero(2, '\0');
    EXPECT_EQ(text(d.vqxSeUSBPortDeviceReadErrorCount, d.vqxSeUSBPortDeviceReadErrorCount_len), zero);
    EXPECT_EQ(text(d.vqxSeUSBPortDevicePresent, d.vqxSeUSBPortDevicePresent_len), zero);
    // The boot disk is L0 and the log lies on L1 of the same stick. The name of the log disk is
    // handed to the collector through this file.
    EXPECT_EQ(host.read(usbdevname), "/vmfs/devices/disks/mpx.vmhba32:C0:T0:L1");
}

TEST_F(Usb, DiscoveryCases)
{
    const std::string list = host.read(kDeviceList);
    const std::string usb = host.read(usbdevices);
    // Replaces every occurrence and goes on behind the inserted text, so a replacement that
    // contains the searched text is not found again. The searched text must not be empty, or the
    // loop would not end.
    auto replaced = [](std::string s, const std::string &from, const std::string &to) {
        for (std::size_t at = s.find(from); at != std::string::npos; at = s.find(from, at + to.size()))
            s.replace(at, from.size(), to);
        return s;
    };
    const std::string boot_block = "   Is Boot USB Device: true";
    std::string foreign_boot = list;
    // Looks for the vendor line only from the L0 heading on and replaces its 13 characters, so the
    // vendor of L1 remains QV and that disk can still be chosen.
    foreign_boot.replace(foreign_boot.find("   Vendor: QV", foreign_boot.find("mpx.vmhba32:C0:T0:L0\n")), 13,
                         "   Vendor: ACME");
    struct Case {
        const char *name;
        // The two lists answer different questions. The disk list alone decides whether there is a
        // device and which paths it has; the USB list gives the part number. So a 32 GB product
        // changes the part to 406122-K47, while a 32 GB model in the disk list leaves it at
        // 319077-016.
        std::string list, usb;
        bool found;
        const char *path, *log, *part;
    } cases[] = {
        {"32 GB product", list, replaced(usb, "Product=Dual 8GB", "Product=Dual 32GB"), true,
         "/vmfs/devices/disks/mpx.vmhba32:C0:T0:L0", "/vmfs/devices/disks/mpx.vmhba32:C0:T0:L1", "406122-K47"},
        {"32 GB model", replaced(list, "Dual 8GB MicroSD", "Dual 32GB MicroSD"), usb, true,
         "/vmfs/devices/disks/mpx.vmhba32:C0:T0:L0", "/vmfs/devices/disks/mpx.vmhba32:C0:T0:L1", "319077-016"},
        // The boot disk is another maker's: the next USB block is tested.
        {"foreign boot disk", foreign_boot,
         usb, true, "/vmfs/devices/disks/mpx.vmhba32:C0:T0:L1", "", "319077-016"},
        {"no boot disk", replaced(list, boot_block, "   Is Boot USB Device: false"), usb, false, "", "", ""},
        {"no USB block", replaced(list, "Local USB", "Local QV"), usb, false, "", "", ""},
        {"no log disk", list.substr(0, list.find("mpx.vmhba32:C0:T0:L1\n")), usb, true,
         "/vmfs/devices/disks/mpx.vmhba32:C0:T0:L0", "", "319077-016"},
        {"no USB device list", list, "", true, "/vmfs/devices/disks/mpx.vmhba32:C0:T0:L0",
         "/vmfs/devices/disks/mpx.vmhba32:C0:T0:L1", ""},
        {"empty device list", "", usb, false, "", "", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ::unlink(host.at(usbdevname).c_str());
        host.write(usbfile1, c.list);
        host.write(usbdevices, c.usb);
        // The init has to clear what the case before it found, since a case without a device
        // expects an empty name, path and part number.
        netsnmp_arch_usb_init();
        EXPECT_EQ(usb_dev_count, c.found ? 1 : 0);
        EXPECT_EQ(quillfin_found, c.found ? 1 : 0);
        EXPECT_EQ(text(usb_dev.vqxSeUSBPortDeviceName, usb_dev.vqxSeUSBPortDeviceName_len), c.path);
        EXPECT_STREQ(quillfin_LogFileDev, c.log);
        // The file was removed before the init, so its presence shows that this run named a log
        // disk. Without one no file is written.
        EXPECT_EQ(host.exists(usbdevname), c.log[0] != '\0');
        EXPECT_EQ(text(usb_dev.vqxSeUSBPortDevicePartNumber, usb_dev.vqxSeUSBPortDevicePartNumber_len), c.part);
    }
    ::unlink(host.at(usbfile1).c_str());
    // A list file that is missing counts as no device, just like an empty one.
    netsnmp_arch_usb_init();
    EXPECT_EQ(usb_dev_count, 0);
}

TEST_F(Usb, FirstRunAfterTheHostStartedReportsTheCurrentSession)
{
    // An earlier session's events are not the current state of the device.
    const std::vector<std::string> earlier = {"2019:10:19:22:03:17:2:Redundancy lost, running on SD1",
                                              "2019:10:19:22:10:05:2:Card Sync Failed"};
    // There is no stamp file, so the session number alone separates old from new: the two events
    // of session 2 stay silent although nothing says they were reported.
    scan(earlier + session_start(3) +
         std::vector<std::string>{
             "2019:10:21:09:00:00:3:Card Sync Failed",
             "2019:10:21:09:01:00:3:Transfer Error card #0 writes = 0 reads = 1",  // known from Error Status
             "2019:10:21:09:02:00:3:Transfer Error card #0 writes = 0 reads = 2",
             "2019:10:21:09:03:00:3:Transfer Error card #1 writes = 4 reads = 0",
             "2019:10:21:09:04:00:3:Redundancy lost, running on SD0",
             "2019:10:21:09:05:00:3:Redundancy regained",
         });
    // Six records of session 3 give five traps. Reads = 1 on card 0 equals its Error Status and is
    // skipped; reads = 2 is higher and gives 1010, and writes = 4 on card 1 is above its 2 and
    // gives 1011.
    EXPECT_EQ(traps.numbers(), (std::vector<int>{1014, 1010, 1011, 1012, 1013}));
    const vqxSeUSBPortTable_entry &d = usb_dev;
    EXPECT_EQ(text(d.vqxSeUSBPortDeviceFWVersion, d.vqxSeUSBPortDeviceFWVersion_len), "1.04");
    EXPECT_EQ(bytes(d.vqxSeUSBPortDeviceReadErrorCount), std::string("\x02\x00", 2));
    EXPECT_EQ(bytes(d.vqxSeUSBPortDeviceWriteErrorCount), std::string("\x00\x04", 2));
    // The thresholds are raw bytes that happen to be printable: 100 is "d" and 90 is "Z", one for
    // each card.
    EXPECT_EQ(bytes(d.vqxSeUSBPortDeviceWriteThreshold), "dd");
    EXPECT_EQ(bytes(d.vqxSeUSBPortDeviceReadThreshold), "ZZ");
    EXPECT_EQ(bytes(d.vqxSeUSBPortDevicePresent), std::string("\x01\x01", 2));
    // Slots count from 1 and the log's cards from 0, so the write error on card #1 is slot 2.
    // Regained redundancy resets the failed slot, but this value stays.
    EXPECT_EQ(d.vqxSeUSBPortDeviceLastSlotWithError, 2);
    EXPECT_EQ(d.vqxSeUSBPortDeviceStatus, 2);
    EXPECT_EQ(d.vqxSeUSBPortDeviceFailedSlot, -1);
    EXPECT_EQ(d.vqxSeUSBPortDeviceCount, 2);
    EXPECT_EQ(d.vqxSeUSBPortDeviceFaultTolerance, 3);
    EXPECT_EQ(lastSession, 3);
    EXPECT_EQ(host.read(kStampFile), "2019:10:21:09:05:00:");
    // The copy was taken: both files gone, the log disk named again.
    EXPECT_FALSE(host.exists(usbfile3));
    EXPECT_FALSE(host.exists(USBdone));
    EXPECT_EQ(host.read(usbdevname), "/vmfs/devices/disks/mpx.vmhba32:C0:T0:L1");

    // The traps carry the device's values at the time of the event.
    const std::string col = ".1.3.6.1.4.1.232.1.2.15.1.1.";
    // The variables that the five traps share, in the order they are sent. Entry 1 is a gap for
    // the trap's own OID, and the two entries without "=" give an OID but no value to compare.
    const std::vector<std::string> head = {
        ".1.3.6.1.2.1.1.3.0", "", ".1.3.6.1.2.1.1.5.0", ".1.3.6.1.4.1.232.11.2.11.1.0=INTEGER: 8",
        col + "1.1=INTEGER: 1", col + "5.1=STRING: \"/vmfs/devices/disks/mpx.vmhba32:C0:T0:L0\"",
        col + "8.1=STRING: \"QV Dual 8GB MicroSD\"", col + "9.1=STRING: \"1.04\"",
        col + "10.1=STRING: \"QVSD8G00A1234\"", col + "11.1=STRING: \"319077-016\""};
    // Puts the trap number into entry 1 and adds the trap's own variables between the shared ones
    // and the closing enterprise OID.
    auto with = [&](const char *number, std::vector<std::string> tail) {
        std::vector<std::string> w = head;
        w[1] = std::string(".1.3.6.1.6.3.1.1.4.1.0=OID: .1.3.6.1.4.1.232.0.") + number;
        w.insert(w.end(), tail.begin(), tail.end());
        w.push_back(".1.3.6.1.6.3.1.1.4.3.0=OID: .1.3.6.1.4.1.232");
        return w;
    };
    EXPECT_EQ(traps.compare(0, with("1014", {})), "");
    EXPECT_EQ(traps.compare(1, with("1010", {col + "13.1=Hex-STRING: 02 00 ", col + "15.1=STRING: \"ZZ\"",
                                             col + "20.1=INTEGER: 1"})),
              "");
    EXPECT_EQ(traps.compare(2, with("1011", {col + "14.1=Hex-STRING: 00 04 ", col + "16.1=STRING: \"dd\"",
                                             col + "20.1=INTEGER: 2"})),
              "");
    // Running on SD0 means that card 1 failed, which is slot 2. By the end of the scan the row
    // says -1 again, so a 2 here proves that the trap took its values when the event was handled.
    std::vector<std::string> lost = with("1012", {col + "19.1=INTEGER: 2"});
    lost[3] = ".1.3.6.1.4.1.232.11.2.11.1.0=INTEGER: 12";  // degraded
    EXPECT_EQ(traps.compare(3, lost), "");
    EXPECT_EQ(traps.compare(4, with("1013", {})), "");
}

TEST_F(Usb, ARestartedAgentReportsOnlyWhatIsNewerThanItsStamp)
{
    // Only the time at the start of the line counts; the text behind it must not disturb the
    // comparison.
    host.write(kStampFile, "2019:10:21:09:04:00: left by the last run\n");
    scan(session_start(3) + std::vector<std::string>{
                                "2019:10:21:09:00:00:3:Card Sync Failed",
                                "2019:10:21:09:04:00:3:Redundancy lost, running on SD1",
                                "2019:10:21:09:04:30:3:Transfer Error card #1 writes = 2 reads = 3",
                            });
    // Older events are not reported again, but they make the state.
    EXPECT_EQ(traps.numbers(), std::vector<int>{1010});
    // The event at 09:04:00 has exactly the time of the stamp and sends no trap, so only later
    // times are new. It still sets the state: running on SD1 leaves slot 1 failed and the status
    // degraded.
    EXPECT_EQ(usb_dev.vqxSeUSBPortDeviceStatus, 3);
    EXPECT_EQ(usb_dev.vqxSeUSBPortDeviceFailedSlot, 1);
    EXPECT_EQ(host.read(kStampFile), "2019:10:21:09:04:30:");
}

TEST_F(Usb, LaterCopiesReportOnlyTheirNewRecords)
{
    scan(session_start(3));
    // The records of a session start set values but are not events, even when they carry error
    // counts.
    ASSERT_TRUE(traps.traps().empty());
    // The steps build on each other: each adds its records to the same log and starts from the
    // state the step before it left. A repeated count is one equal to the known value, here writes
    // = 2 from the session start.
    struct Step {
        const char *name;
        std::vector<std::string> added;
        std::vector<int> traps;
        int status, failed, count;
    } steps[] = {
        {"the same copy again", {}, {}, 2, -1, 2},
        {"a repeated count", {"2019:10:21:10:00:00:3:Transfer Error card #1 writes = 2 reads = 0"}, {}, 2, -1, 2},
        {"a higher read count, the same write count",
         {"2019:10:21:10:01:00:3:Transfer Error card #1 writes = 2 reads = 5"}, {1010}, 2, -1, 2},
        {"a card that does not exist", {"2019:10:21:10:02:00:3:Transfer Error card #7 writes = 9 reads = 9"}, {}, 2, -1, 2},
        {"two new records",
         {"2019:10:21:10:03:00:3:Redundancy lost, running on SD0", "2019:10:21:10:04:00:3:Card Sync Failed"},
         {1012, 1014}, 3, 2, 2},
        {"active card 1", {"2019:10:21:10:05:00:3:Redundancy lost, running on SD1"}, {1012}, 3, 1, 2},
        {"regained", {"2019:10:21:10:06:00:3:Redundancy regained"}, {1013}, 2, -1, 2},
        // Not an event: nothing but the stamp moves.
        {"other text", {"2019:10:21:10:07:00:3:Temperature fine"}, {}, 2, -1, 2},
    };
    for (const Step &s : steps) {
        SCOPED_TRACE(s.name);
        // Drops the traps of the step before, so that the numbers below belong to this step's
        // records alone.
        traps.clear();
        scan(s.added);
        EXPECT_EQ(traps.numbers(), s.traps);
        EXPECT_EQ(usb_dev.vqxSeUSBPortDeviceStatus, s.status);
        EXPECT_EQ(usb_dev.vqxSeUSBPortDeviceFailedSlot, s.failed);
        EXPECT_EQ(usb_dev.vqxSeUSBPortDeviceCount, s.count);
    }
    // Card 0 still has the 1 of the session start and card 1 the 5 of the third step. The 9
    // reported for card #7 must not appear in either byte.
    EXPECT_EQ(bytes(usb_dev.vqxSeUSBPortDeviceReadErrorCount), std::string("\x01\x05", 2));
    EXPECT_EQ(host.read(kStampFile), "2019:10:21:10:07:00:");
}

TEST_F(Usb, ANewSessionWhileTheAgentRunsIsReported)
{
    scan(session_start(3));
    // The start records of session 4 have the same times as those of session 3, so it is the
    // higher session number that shows the change. The event is newer than the stamp and is
    // reported.
    scan(session_start(4) + std::vector<std::string>{"2019:10:22:07:30:00:4:Card Sync Failed"});
    EXPECT_EQ(traps.numbers(), std::vector<int>{1014});
    EXPECT_EQ(lastSession, 4);
    // And that session goes on like any other.
    traps.clear();
    // The copy still holds the Card Sync Failed of the same session, but only the added record may
    // give a trap.
    scan({"2019:10:22:07:31:00:4:Redundancy lost, running on SD0"});
    EXPECT_EQ(traps.numbers(), std::vector<int>{1012});
}

TEST_F(Usb, TheStartOfASessionTellsTheCards)
{
    // The count is the number of cards with an Error Status, and the failed slot is the card
    // without one: with only card 0 counted it is slot 2, with only card 1 slot 1, with neither
    // slot 2. The status is 2 when both cards are called active, unless a System State record
    // settles it first.
    struct Case {
        const char *name;
        std::vector<std::string> records;
        int status, count, failed, tolerance;
        std::string present;
    } cases[] = {
        {"only card 0 counted",
         {"2019:10:21:08:15:03:3:Error Status SD0 = (100, 100, 0, 0)", "2019:10:21:08:15:03:3:SD0 State Active",
          "2019:10:21:08:15:03:3:SD1 State Active"},
         2, 1, 2, 3, std::string("\x01\x00", 2)},
        {"only card 1 counted", {"2019:10:21:08:15:03:3:Error Status SD1 = (100, 100, 0, 0)"}, 3, 1, 1, 3,
         std::string("\x00\x01", 2)},
        {"no records at all", {}, 3, 0, 2, 3, std::string(2, '\0')},
        {"one card not active",
         {"2019:10:21:08:15:03:3:SD0 State Active", "2019:10:21:08:15:03:3:SD1 State Lost"}, 3, 0, 2, 3,
         std::string(2, '\0')},
        {"the system state decides",
         {"2019:10:21:08:15:02:3:System State Non-redundant Active", "2019:10:21:08:15:03:3:SD1 State Lost"},
         2, 0, 2, 2, std::string(2, '\0')},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case has to look like a first run. The init resets the device, the cleared image
        // drops the records of the case before, and the removed stamp keeps its time from hiding
        // these records.
        netsnmp_arch_usb_init();
        image.clear();
        ::unlink(host.at(kStampFile).c_str());
        scan(c.records);
        EXPECT_EQ(usb_dev.vqxSeUSBPortDeviceStatus, c.status);
        EXPECT_EQ(usb_dev.vqxSeUSBPortDeviceCount, c.count);
        EXPECT_EQ(usb_dev.vqxSeUSBPortDeviceFailedSlot, c.failed);
        EXPECT_EQ(usb_dev.vqxSeUSBPortDeviceFaultTolerance, c.tolerance);
        EXPECT_EQ(bytes(usb_dev.vqxSeUSBPortDevicePresent), c.present);
        EXPECT_TRUE(traps.traps().empty());
    }
}

TEST_F(Usb, OnlyTwoCardsAndRedundancyRegainedCountsBoth)
{
    // A session that counted card 0 alone, among records of cards that do
    // not exist: those change no card's value.
    scan({"2019:10:21:08:15:03:3:Error Status SD2 = (7, 8, 9, 10)",
          "2019:10:21:08:15:03:3:Error Status SD0 = (100, 90, 0, 1)",
          "2019:10:21:08:15:03:3:Error Status SD-1 = (7, 8, 9, 10)",
          "2019:10:21:08:15:03:3:Error Status SD12 = (7, 8, 9, 10)",
          "2019:10:21:08:15:03:3:SD0 State Active", "2019:10:21:08:15:03:3:SD1 State Active"});
    // A reference to the module's row and not a copy, so the checks after the second scan see the
    // new values.
    const vqxSeUSBPortTable_entry &d = usb_dev;
    EXPECT_EQ(d.vqxSeUSBPortDeviceCount, 1);
    EXPECT_EQ(d.vqxSeUSBPortDeviceStatus, 2);
    EXPECT_EQ(d.vqxSeUSBPortDeviceFailedSlot, 2);
    EXPECT_EQ(bytes(d.vqxSeUSBPortDevicePresent), std::string("\x01\x00", 2));
    // The second byte stays zero because card 1 was not counted. If "SD12" were taken for card 1,
    // its 7 would show up here.
    EXPECT_EQ(bytes(d.vqxSeUSBPortDeviceWriteThreshold), std::string("d\x00", 2));
    EXPECT_EQ(bytes(d.vqxSeUSBPortDeviceReadThreshold), std::string("Z\x00", 2));
    EXPECT_EQ(bytes(d.vqxSeUSBPortDeviceWriteErrorCount), std::string(2, '\0'));
    EXPECT_EQ(bytes(d.vqxSeUSBPortDeviceReadErrorCount), std::string("\x01\x00", 2));
    EXPECT_TRUE(traps.traps().empty());

    // Both cards in use again: the count is 2 whatever the session counted.
    scan({"2019:10:21:09:00:00:3:Redundancy regained"});
    EXPECT_EQ(traps.numbers(), std::vector<int>{1013});
    EXPECT_EQ(d.vqxSeUSBPortDeviceCount, 2);
    EXPECT_EQ(d.vqxSeUSBPortDeviceStatus, 2);
    EXPECT_EQ(d.vqxSeUSBPortDeviceFailedSlot, -1);
    // Regained redundancy sets the count to 2 directly and leaves the present flags alone, so the
    // two need not agree until the next session start.
    EXPECT_EQ(bytes(d.vqxSeUSBPortDevicePresent), std::string("\x01\x00", 2));
}

TEST_F(Usb, TheLogHandOverWithTheCollector)
{
    scan(session_start(3));
    const std::string stamp = host.read(kStampFile);
    // No marker: the copy is not read yet.
    copy({"2019:10:21:11:00:00:3:Card Sync Failed"});
    ::unlink(host.at(USBdone).c_str());
    // Without the marker the copy may still be in the making, so it is neither read nor removed.
    read_Quillfin_error_log();
    EXPECT_TRUE(traps.traps().empty());
    EXPECT_TRUE(host.exists(usbfile3));
    // A marker without its copy is given back, or the collector would wait
    // for good.
    ::unlink(host.at(usbfile3).c_str());
    host.write(USBdone, "");
    read_Quillfin_error_log();
    EXPECT_FALSE(host.exists(USBdone));
    // An empty copy (the read of the log disk failed) forgets nothing.
    host.write(usbfile3, "");
    host.write(USBdone, "");
    read_Quillfin_error_log();
    // If an empty copy reset the stamp or the session, the next full copy would be taken for a
    // first run and its events could be reported twice.
    EXPECT_EQ(host.read(kStampFile), stamp);
    EXPECT_EQ(lastSession, 3);
    // Nothing is added, but the image still holds the 11:00:00 record from the copy that was lost
    // above. Its trap shows that a skipped hand-over only delays an event.
    scan({});
    EXPECT_EQ(traps.numbers(), std::vector<int>{1014});
}

TEST_F(Usb, TheCheckAndTheTableRow)
{
    auto rows = kesta::testing::table_container("vqxSeUSBPortTable");
    copy(session_start(3));
    // A new row (every load) takes in the copy first.
    ASSERT_EQ(netsnmp_arch_usbport_container_load(rows.get()), 0);
    ASSERT_EQ(CONTAINER_SIZE(rows.get()), 1u);
    auto *r = static_cast<vqxSeUSBPortTable_entry *>(kesta::find_row(rows.get(), {1}));
    ASSERT_NE(r, nullptr);
    // The row starts as a copy of the global device, so its index pointer has to be set to the
    // row's own field and must not point into the original.
    EXPECT_EQ(r->oid_index.oids, &r->vqxSeUSBPortIndex);
    EXPECT_EQ(text(r->vqxSeUSBPortDeviceFWVersion, r->vqxSeUSBPortDeviceFWVersion_len), "1.04");
    EXPECT_EQ(text(r->vqxSeUSBPortDeviceName, r->vqxSeUSBPortDeviceName_len), "/vmfs/devices/disks/mpx.vmhba32:C0:T0:L0");
    EXPECT_EQ(bytes(r->vqxSeUSBPortDeviceWriteErrorCount), std::string("\x00\x02", 2));
    EXPECT_FALSE(host.exists(USBdone));

    // The check reads the next copy once its 60 s have come.
    copy({"2019:10:21:11:00:00:3:Card Sync Failed"});
    // Makes the next check due at once. That check then sets the time for the following one, so
    // the call after it comes too early and leaves both the copy and its marker in place.
    trapRefreshUsb = 0;
    EXPECT_EQ(check_usb_device_events(), 0);
    EXPECT_EQ(traps.numbers(), std::vector<int>{1014});
    copy({"2019:10:21:11:01:00:3:Card Sync Failed"});
    EXPECT_EQ(check_usb_device_events(), 0);
    EXPECT_EQ(traps.numbers().size(), 1u);
    EXPECT_TRUE(host.exists(USBdone));

    // Without the device there is no row.
    ::unlink(host.at(usbfile1).c_str());
    netsnmp_arch_usb_init();
    // Removes and frees the row of the first load, so the count below tells only what the load
    // without a device did.
    CONTAINER_CLEAR(rows.get(), [](void *p, void *) { std::free(p); }, nullptr);
    EXPECT_EQ(netsnmp_arch_usbport_container_load(rows.get()), 0);
    EXPECT_EQ(CONTAINER_SIZE(rows.get()), 0u);
}

TEST(UsbLogFuzz, AnyCopyIsScannedWithinItsBounds)
{
    FixtureHost host{""};
    kesta::testing::TrapCapture traps;
    // A fixed seed gives the same inputs in the same order on every run; only the two-second limit
    // can make a slow run stop earlier.
    std::mt19937 rng(20);
    std::string seed;
    for (const std::string &r : session_start(3) + std::vector<std::string>{
                                                      "2019:10:21:09:01:00:3:Transfer Error card #0 writes = 0 reads = 2",
                                                      "2019:10:21:09:04:00:3:Redundancy lost, running on SD0"})
        seed += r + '\0';
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    for (int i = 0; i < 3000 && std::chrono::steady_clock::now() < end; ++i) {
        std::string s = seed;
        // Overwrites up to 11 bytes. This comes before the text is exchanged below, because the
        // random position needs a length above zero and the run of digits can be empty.
        for (int k = rng() % 12; k-- > 0;)
            s[rng() % s.size()] = static_cast<char>(rng() % 256);
        if (rng() % 4 == 0)
            s = std::string(rng() % 300, static_cast<char>('0' + rng() % 10));
        // Stretches the text 100 bytes beyond the log size, to try the upper bound of the scan.
        if (rng() % 8 == 0)
            s.resize(kUsbLogSize + 100, 'x');
        // Resets the state in about a third of the rounds. The others go on with the time, session
        // and events that the damaged copy before them left behind.
        if (rng() % 3 == 0)
            vqxse::usb_reset_log_state();
        get_latest_events(s.data(), s.size());
        // strnlen gives the full size when it finds no terminator, so a smaller result proves that
        // the text ends inside its buffer. The same holds for the event texts below.
        ASSERT_LT(strnlen(lastTimeStamp, sizeof lastTimeStamp), sizeof lastTimeStamp);
        for (const auto &e : events)
            ASSERT_LT(strnlen(e, sizeof e), sizeof e);
    }
}

}  // namespace
