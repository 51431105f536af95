// Data access of the SCSI/SAS module: the SAS list (the agent's model of the
// host's SAS HBAs and their drives, built and refreshed by the discovery
// library, sashba.h), its lock, its refresh, and the two table loaders.
//
// The refresh adds two things the library does not know: each HBA's
// driver install date, from the installed-software table, and each drive's
// ESXi device path, matched in the storage path list that the collector
// leaves in /tmp (kesta_dc.h): /tmp/kesta-sas2.txt holds the adapter list's
// lines that contain "mpt" (name, driver, link state, UID "sas.<address>",
// "(<PCI address>)", description), /tmp/kesta-sas.txt the whole path list
// (blocks whose first line is "<adapter UID>-<target UID>-<device name>",
// then detail lines), and /tmp/kestasas.done says both are complete. The
// refresh consumes and deletes the pair; what it matched last is kept, so a
// refresh between two collector passes gives every drive the same path
// again instead of none.
//
// Readers outside the SAS tables (the software-version table): call
// lock_sas_mutex(); when it returns non-zero, skip the read; otherwise walk
// getSasList()->pHead through pNext, copy what is needed, and call
// unlock_sas_mutex(). Keep no pointer into the list after unlocking. The
// SAS lock is taken before the software table's lock, never after it.
#pragma once

#include "kesta_snmp.h"
#include "sashba.h"

#include <cstddef>
#include <cstdlib>
#include <ctime>
#include <map>
#include <memory>
#include <pthread.h>
#include <string>
#include <string_view>
#include <vector>

struct vqxSasPhyDrvTable_entry;

// Module globals. The list's mutex is of the error-checking kind.
extern pthread_mutex_t sasMutex;
extern pthread_mutexattr_t sasMutexAttr;
extern int sasInitialized;       // 1 once the list and its mutex exist
extern int NumSasHost;           // PCI storage functions of subclass 0 or 7 at start-up
extern int sas_first_run_from_boot;  // 1 until the drive table has completed a load;
                                     // 1 again each time its cache empties it
extern int forceRefreshSas;      // set by the status check, cleared by the refresh
extern std::time_t timeToRefreshSas;
extern std::time_t timeToUpdateDriverDate;
extern std::time_t trapRefreshSas;  // next run of the SAS status check

// The list head; never null.
SAS_LL_HEAD *getSasList(void);
// 0 when locked, else the lock call's error (the same thread locking twice
// gets EDEADLK; before start-up or after the stop, EINVAL). On an error the
// caller must neither read the list nor unlock.
int lock_sas_mutex(void);
void unlock_sas_mutex(void);

// Start-up: the mutex, the HBA nodes (one per management device the library
// opens, at most NumSasHost), the first refresh; the status check's first
// run 120 seconds on.
void initialize_SasList(void);
// Agent stop: destroys the mutex (the list stays as it is).
void uninitialize_Sas(void);
// The refresh, at most every 120 seconds unless forced; the loaders call it
// with the mutex held.
void getSasData(void);
// Fills driverDate of every HBA from pHbaList on, from the installed-software
// table (the software table's lock taken inside).
void get_sas_driver_date(SAS_LL_HBA *pHbaList);
// 0 when the collector's marker /tmp/kestasas.done exists, 1 when not.
int SASdone_wait(void);

// The table loaders (the HBA table's, then the drive table's, which walks
// the HBA table's rows) and the drive row fill.
int netsnmp_arch_sashba_container_load(netsnmp_container *container);
int netsnmp_arch_sasphydrv_container_load(netsnmp_container *container);
void load_Disk_Data(vqxSasPhyDrvTable_entry *disk, VQX_SAS_PHYSICAL KestaSasPhyDrvData);

// Pieces of the refresh, declared for the tests (namespace vqxscsi: not
// fixed names).
namespace vqxscsi {

// What a lookup hands out with malloc, freed on leaving.
struct FreeDeleter {
    void operator()(void *p) const { std::free(p); }
};
template <class T>
using MallocPtr = std::unique_ptr<T, FreeDeleter>;

// The first 16 characters of the adapter UID in the adapter-list line
// `line` when the line names the PCI function bus:dev.func ("%02x:%02x.%01x"
// after the line's first ':' when `hex`, else "%d:%d.%d"); empty otherwise.
std::string adapter_uid(std::string_view line, int bus, int dev, int func, bool hex);

// One line of the path list that names a path: the 16 characters from its
// first "sas." (the adapter UID as the HBAs keep it), the target address
// in upper case and the device name. False for a line that does not
// (no "sas.", fewer than two "-" after it).
struct PathLine {
    std::string adapter;
    std::string target;
    std::string device;
};
bool parse_path_line(std::string_view line, PathLine &out);

// The path list's lines that contain "sas.", each with its line number
// (from 0) in the file, so the matching can skip a block's detail lines by
// number.
struct NumberedLine {
    std::size_t number;
    std::string text;
};
std::vector<NumberedLine> sas_lines(std::string_view path_list);

// The device name of `drive` among the paths of the HBA whose adapter UID
// is `adapter_uid` (the first 16 characters): the path whose target address
// is the drive's, or (a SATA drive reports another address) one whose
// device's unit serial number is the drive's; empty when none. Unit serial
// numbers are read with get_unit_sn, each device's once per `serials`
// (device name to serial number, empty when unreadable) when one is given.
using SerialCache = std::map<std::string, std::string>;
std::string match_device(const std::vector<NumberedLine> &paths, const char *adapter_uid,
                         const VQX_SAS_PHYSICAL &drive, SerialCache *serials = nullptr);

// 2 internal, 3 external, 1 other, from a location text "Port <n><I|E> ...".
int placement_of(std::string_view location);

// Forgets every drive's kept previous status (as at start-up).
void forget_drive_statuses();

// Back to a fresh process's SAS state: the list freed, the library's
// process state reset, the mutex gone, every global and every kept status
// and path list forgotten.
void reset_sas_state();

}  // namespace vqxscsi
