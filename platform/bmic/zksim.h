// The controller simulator behind this tree's BMIC command library
// (qvbmic.h): the controllers of a scenario answer every command with
// replies prebuilt in the scenario, faults make chosen commands fail, and a
// log records what was asked.
//
// A scenario is built in C++ (Scenario below) and installed in the process,
// or read from the control folder's file "/fixture/zksim/scenario" (under
// KESTA_ROOT; read again whenever it changes), a script of statements, one
// per line, "#" starting a comment:
//
//   native-driver present|absent
//       Whether init_nqvzk gives a handle. Without the statement: absent
//       when the scenario has legacy controllers and no other, else present.
//   controller <name> [legacy|swraid|native] [node <path>] [lun <16 hex digits>]
//              [slot <n>] [nofile]
//       A new controller (the driver is needed) or an existing one selected
//       again; later statements apply to the selected controller. legacy:
//       listed by bmic_discover_controllers; swraid: by
//       bmic_qvdzk_discover_controllers; native: by
//       bmic_nqvzk_discover_controllers, reached by handle and slot. The
//       device node is a file under KESTA_ROOT that the simulator creates
//       when it installs the scenario, unless "nofile". A node of 1024
//       characters or more fills its discovery entry's field without a
//       terminating zero (cut there).
//   board <id>                       identify-controller board id
//   pci <seg>:<bus>:<dev>.<fn> [word <n>]   (hexadecimal numbers)
//   driver-info <name> <version>
//   pd <n> | ld <n> [raid <level>] [data <drives>] [spares <drives>] | box <n>
//       Adds (with healthy defaults) or selects physical drive, logical
//       drive or enclosure box n; `ld` with members also sets their data or
//       spare bits. Levels: raid0 raid1 raid10 raid4 raid5 raid50 raid51
//       raid6 raid60 raid1trv raid10trv raidram.
//   remove pd|ld|box <n>
//   set <reply>.<field> <value>
//       Replies: ic pws ssi cp inq erase (controller), ipd stats (selected
//       physical drive), sc ild status (selected logical drive), sbp
//       (selected box); fields as named in bmic_layout.h. Numbers in decimal
//       or 0x hexadecimal; texts as a word (quoted with "..." when it holds
//       blanks), zero-filled; byte fields as hexadecimal digits ("0102"),
//       zero-filled; bitmaps as drive lists.
//   raw <reply> <offset> <hex bytes>...     any bytes at any offset
//   erase ld|pd <n> <code>                   erase-progress status of a drive
//   parity <drive>:<group>...                (selected logical drive) its groups
//   replaced <spare>:<drive>...              (selected logical drive)
//   active-spares <drives> | rebuilding <drives>   (selected logical drive)
//   os-name <text>                           (selected logical drive)
//   cache on|off                             (selected logical drive) accelerator
// Drive lists: "0,1,2", ranges "0-3", or "none".
//
// How commands are answered:
//   - A device-node command finds its controller by the node's file (the
//     descriptor's file) and the LUN; a native command by a live handle of
//     init_nqvzk and the slot. None found: -1, logged as such.
//   - A drive, logical drive or box the controller lacks: identify physical
//     device, statistics, sense configuration, identify logical drive and
//     parity groups report status 1; the status reply reads "not
//     configured" (status byte 2); sense bus parameters gives zero drive
//     bays.
//   - Faults (zksim_control.h) take effect first: result=<n> returns n,
//     status=<n> reports it (status 2 fills the first half of the reply,
//     zeros the rest), short=<n> shortens the status reply.
//
// Log lines (in order, stable text):
//   <command> <transport> <key>[ absent][ fault <effect>]
//       command as faults name it (identify_controller, posted_write_status,
//       sense_subsystem_info, sense_controller_parameters, inquiry,
//       sense_erase_progress, get_pci_info, sense_configuration,
//       identify_logical_drive, identify_logical_drive_status,
//       parity_groups, logical_drive_os_name, identify_physical_device,
//       sense_statistics, sense_bus_parameters, stop_blinking); transport
//       "node" or "handle <n>"; key as for faults ("A", "A:3", or "?" when
//       no controller answers; identify_physical_device names the drive
//       number without the controller's offset); "absent" when the item does
//       not exist
//   blink <transport> <key> set <drives> duration <n>[ fault <effect>]
//   identify_driver_info word <n> <key> / identify_driver_info handle <n> <key>
//   discover <legacy|swraid|native> <count>[ fault <effect>]
//   init_nqvzk[ absent| fault null]
//   handle <n> opened / handle <n> released
//   whitelist <board id> "<model>" <length> / whitelist free
//   scenario error line <n>: <reason>
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "bmic_layout.h"

namespace zksim {

enum class Driver { Legacy, SoftwareRaid, Native };

enum class Raid { Raid0, Raid1, Raid10, Raid4, Raid5, Raid50, Raid51, Raid6, Raid60, Raid1Trv, Raid10Trv, RaidRam };

struct PhysicalDrive {
    std::uint16_t number = 0;
    bmic_identify_physical_device_t identify{};
    bmic_monitor_performance_statistics_t statistics{};
};

struct LogicalDrive {
    std::uint32_t number = 0;
    bmic_sense_configuration_t configuration{};
    bmic_identify_logical_drive_t identify{};
    bmic_identify_logical_drive_status_t status{};
    std::vector<bmic_parity_group_entry_t> parityGroups;
    std::string osName;  // empty: the driver knows no name
};

struct Box {
    std::uint32_t index = 0;
    bmic_sense_bus_parameters_t busParameters{};
};

struct Controller {
    std::string name;
    Driver driver = Driver::SoftwareRaid;
    std::string node;  // device node; empty: none
    bool createNode = true;
    std::uint8_t lun[8] = {};
    std::uint16_t slot = 0;
    bmic_pci_info_t pci{};
    std::string driverName;
    std::string driverVersion;
    bmic_identify_controller_t identify{};
    bmic_posted_write_status_t postedWriteStatus{};
    bmic_sense_subsystem_info_t subsystemInfo{};
    bmic_controller_parameters_t parameters{};
    bmic_inquiry_t inquiry{};
    bmic_sense_erase_progress_t eraseProgress{};
    std::map<std::uint16_t, PhysicalDrive> physical;
    std::map<std::uint32_t, LogicalDrive> logical;
    std::map<std::uint32_t, Box> boxes;

    // Add with defaults, or return the existing item. Adding keeps the
    // identify-controller counts and drive bitmap in step.
    PhysicalDrive &pd(std::uint16_t number);
    LogicalDrive &ld(std::uint32_t number);
    Box &box(std::uint32_t index);
    void remove_pd(std::uint16_t number);
    void remove_ld(std::uint32_t number);
    void remove_box(std::uint32_t index);
    // Sets the level (fault tolerance and variant) and the member drives of
    // a logical drive; the drives' data or spare bits follow for the
    // physical drives the controller holds. RAID 50 and 60 also get parity
    // groups: the data drives split into two halves.
    void members(LogicalDrive &drive, Raid level, const std::vector<int> &data, const std::vector<int> &spares);
};

struct Scenario {
    std::vector<Controller> controllers;
    int nativeDriver = -1;  // 1 present, 0 absent, -1 by the rule above

    // A new controller with healthy defaults (or the existing one of that name).
    Controller &controller(const std::string &name, Driver driver);
    Controller *find(const std::string &name);
    const Controller *find(const std::string &name) const;
    bool native_driver_present() const;

    // Applies script statements (see above) to this scenario; false with
    // "line <n>: <reason>" for the first bad statement. Statements before
    // it stay applied.
    bool apply(std::string_view script, std::string &error);

private:
    int current_ = -1;         // index of the selected controller
    std::string currentItem_;  // "pd", "ld" or "box"
    std::uint32_t currentNumber_ = 0;
};

// Copies text into a fixed field, zero-filled; longer text is cut.
template <std::size_t N>
void put(char (&field)[N], std::string_view text)
{
    for (std::size_t i = 0; i < N; ++i)
        field[i] = i < text.size() ? text[i] : '\0';
}
// Sets drive numbers in a bitmap (those outside 0 to 1023 are ignored).
void put_drives(bmic_drive_bitmap_t &bitmap, const std::vector<int> &drives);

// ---- the scenario in force ---------------------------------------------------

// Answers from this scenario (creating its device-node files) until
// use_fixture_scenario(); replaces the fixture file's.
void install(const Scenario &scenario);
void use_fixture_scenario();
// The scenario in force now (the installed one, or the file's as last read).
Scenario current_scenario();

// ---- faults and log ---------------------------------------------------------------

// A fault of this process (see zksim_control.h); returns its id.
std::uint64_t add_fault(const std::string &command, const std::string &key, const std::string &effect,
                        bool once = false);
void clear_faults();
// This process's log lines since the last clear (also appended to the
// control folder's log file while that folder exists).
std::vector<std::string> log();
void clear_log();

struct Counts {
    int listEntriesOutstanding = 0;  // discovery entries not yet freed
    int whitelistBoards = 0;         // boards added since the last free
};
Counts counts();

// Installed scenario, faults, log and counts back to their start.
void reset();

}  // namespace zksim
