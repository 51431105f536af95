// Data access of the IDE/SATA module. Two halves meet through work files:
//
//   - the producer get_ide_data runs in the collector process: it runs the
//     host's storage listings, matches each local ATA disk to a SATA
//     controller and writes the SATA disk file, then the marker
//     /tmp/kestaide.done;
//   - the loaders run in the agent: the controller rows come from the PCI
//     device list, the disk rows from the SATA disk file, completed by
//     reading each disk's own statistics through its device node.
//
// The SATA disk file has three lines per disk, each ending in CR LF:
//   "Host %d  Disk %d Size %d "   host index (0-based), disk number (1-based,
//                                 over all hosts), size in megabytes
//   "dname %s "                   the disk's device path
//   "%s  %s  %s  %s  %d  %d"      serial number, model, firmware revision,
//                                 path state, 1 for an SSD, rated maximum
//                                 temperature (0 when none)
// Fields are set apart by two blanks; a field never holds two blanks in a
// row, nor anything but printable characters.
#pragma once

#include "kesta_snmp.h"
#include "pci.h"

#include <ctime>
#include <string>
#include <string_view>
#include <vector>

struct vqxIdeAtaDiskTable_entry;

inline constexpr const char sataDiskFile[] = "/tmp/kesta-sataDisk.txt";
inline constexpr const char sataStatFile[] = "/tmp/kesta-sata-stat.txt";
inline constexpr const char sataAdapterFile[] = "/tmp/kesta-sata.txt";
inline constexpr const char sataSmartFile[] = "/tmp/kesta-sata-smart.txt";
inline constexpr const char noIdeDir[] = "/opt/kesta";

// The SATA host list: every PCI function of class 1 with subclass 1 (IDE)
// or 6 (SATA), in the reverse order of the PCI device list. Host index =
// position; controller index = host index + 1.
extern PCIDevice *pSataHostDeviceTbl;
extern int sataHostDeviceCount;
extern int NumSataHost;
extern int NumSataDisk;

// Set by the status check, cleared by the disk loader; the disk loader's
// next refresh; the status check's next run.
extern int forceRefreshIde;
extern std::time_t timeToRefreshIde;
extern std::time_t trapRefreshIde;

int getSataHosts(void);
void free_sata_hosts(void);
void get_ide_data(int esxi60U0wa);
// Whether disk `devname` hangs on SATA host `cntlr`; writes its path state
// into `dstate` (at least 32 bytes; empty when no path names the disk).
int vmware_is_sata_controller(char *devname, int cntlr, char *dstate);
int netsnmp_arch_idecntlr_container_load(netsnmp_container *container);
int netsnmp_arch_idedisk_container_load(netsnmp_container *container);
long get_remaining_hours(vqxIdeAtaDiskTable_entry *disk);
int IDEdone_wait(void);
void cleanup_files(void);
void set_no_ide(void);

// Pieces of the producer and the loader, declared for the tests.
namespace vqxide {

// One local ATA disk of the device list.
struct ListedDisk {
    std::string id;       // device identifier
    std::string devfs;    // device path
    std::string model;
    std::string revision;
    int size_mb = 0;
    bool ssd = false;
};
// The "Local ATA Disk" blocks of the device list; false when the list ends
// inside one (or before `expected` of them were found).
bool parse_device_list(std::string_view text, int expected, std::vector<ListedDisk> &out);

// One disk of the SATA disk file.
struct DiskLine {
    int host = 0, disk = 0, size_mb = 0;
    std::string dname, serial, model, fwrev, state;
    int ssd = 0, rated = 0;
};
std::vector<DiskLine> parse_sata_disk_file(std::string_view text);
// The three lines of one disk, as the producer writes them.
std::string format_disk_lines(const DiskLine &d);

// 2 for a path state containing "active", 4 for one containing "dead", else 1.
int path_state_value(std::string_view state);

}  // namespace vqxide
