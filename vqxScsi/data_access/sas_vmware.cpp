/*
 * Keeps the shared list of SAS HBAs and drives up to date and gives the drives their disk device
 * paths. initialize_SasList creates the mutex and the list once; getSasData then refreshes the
 * list when its time has come or a refresh is forced. A refresh updates the hardware data first,
 * then the driver dates, then takes in the collector's files and matches drives to paths. The
 * table loaders hold the mutex while they refresh and walk the list. The collector's lines are
 * kept between refreshes, and reset_sas_state puts everything back to the start.
 */
#include "sas_vmware.h"

#include "kesta_clock.h"
#include "kesta_dc.h"
#include "kesta_globals.h"
#include "mibtable.h"
#include "pci.h"
#include "sas_internal.h"
#include "scsi_info.h"
#include "utils.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <pthread.h>

// Tells whether sasMutex exists; the lock and unlock functions test it before touching the mutex.
int sasInitialized = 0;
int NumSasHost = 0;
// Set by initialize_SasList and cleared by the first full drive load, which uses it to choose the
// old status of new drives.
int sas_first_run_from_boot = 0;
// A one-time request: getSasData clears it as soon as it acts on it.
int forceRefreshSas = 0;
std::time_t timeToRefreshSas = 0;
std::time_t timeToUpdateDriverDate = 0;
std::time_t trapRefreshSas = 0;

pthread_mutex_t sasMutex;
pthread_mutexattr_t sasMutexAttr;

namespace {

constexpr int kRefreshSeconds = 120;
constexpr int kDriverDateSeconds = 120;
constexpr int kCheckSeconds = 120;
constexpr std::size_t kUidChars = 16;
constexpr std::size_t kTargetOffset = 5;  // "-sas." before the target address
// The lines of a path's block that the search skips after its first line:
// 16 after a path of another HBA, 15 after one of this HBA that is not the
// drive's (so its detail lines, several holding "sas." too, are not taken
// for paths).
constexpr std::size_t kOtherHbaLines = 16;
constexpr std::size_t kOtherPathLines = 15;
constexpr char kDiskDir[] = "/vmfs/devices/disks/";
constexpr std::size_t kUnitSerialBuffer = 1024;

SAS_LL_HEAD saslist{};

// What the refresh matched the drives against the last time the collector
// left its pair of files: the adapter lines (with "(" and ":") and the
// path lines (with "sas."). Kept, so that a refresh that finds no fresh
// pair names every drive as before.
struct KeptLists {
    // The flags tell a list that was never read from one that was read and came out empty.
    bool have_adapters = false;
    std::vector<std::string> adapters;
    bool have_paths = false;
    std::vector<vqxscsi::NumberedLine> paths;
};
KeptLists g_kept;

bool contains(std::string_view s, std::string_view part)
{
    return s.find(part) != std::string_view::npos;
}

bool is_blank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

std::string_view first_word(std::string_view s)
{
    while (!s.empty() && is_blank(s.front()))
        s.remove_prefix(1);
    std::size_t end = 0;
    while (end < s.size() && !is_blank(s[end]))
        ++end;
    return s.substr(0, end);
}

// Steps of the refresh that read the collector's pair: nothing at all
// while the marker is absent; both files and the marker go once read.
void take_collector_files()
{
    if (SASdone_wait() != 0) {
        DEBUGMSGTL(("sas", "no collector marker: the paths of the last pair are kept\n"));
        return;
    }
    // Half a pair is of no use: what is left of it is removed with the marker, and the lists kept
    // from the last pair stay in force.
    if (!kesta::file_exists(sas2File) || !kesta::file_exists(sasFile)) {
        DEBUGMSGTL(("sas", "a collector file is missing\n"));
        for (const char *f : {sas2File, sasFile, SASdone})
            kesta::remove_file(f);
        return;
    }
    std::string adapters;
    if (kesta::read_work_file(sas2File, adapters) != kesta::WorkFile::ok) {
        snmp_log(LOG_ERR, "sas: cannot read %s\n", sas2File);
        kesta::remove_file(SASdone);
        return;
    }
    // Cleared only after the new file has been read, so a failed read leaves the earlier adapter
    // lines usable.
    g_kept.adapters.clear();
    for (std::string_view line : kesta::text_lines(adapters))
        if (contains(line, "(") && contains(line, ":"))
            g_kept.adapters.emplace_back(line);
    g_kept.have_adapters = true;

    std::string paths;
    if (kesta::read_work_file(sasFile, paths) != kesta::WorkFile::ok) {
        snmp_log(LOG_ERR, "sas: cannot read %s\n", sasFile);
        kesta::remove_file(SASdone);
        return;
    }
    g_kept.paths = vqxscsi::sas_lines(paths);
    g_kept.have_paths = true;
    // The marker goes last. If the removal is cut short, the marker still stands and the next
    // refresh clears up through the branch for a missing file.
    for (const char *f : {sas2File, sasFile, SASdone})
        kesta::remove_file(f);
}

// Each HBA's adapter UID and each drive's device path, from the kept lists.
void name_drives()
{
    const bool hex = isVMwareESXi_5 == 4;
    // Every drive's search may read the same devices' serial numbers.
    vqxscsi::SerialCache serials;
    for (SAS_LL_HBA *h = saslist.pHead; h != nullptr; h = h->pNext) {
        VQX_SAS_HBA &d = h->Data;
        if (g_kept.have_adapters) {
            for (const std::string &line : g_kept.adapters) {
                std::string uid = vqxscsi::adapter_uid(line, d.bus, d.dev, d.func, hex);
                if (uid.empty())
                    continue;
                // The first adapter line with this HBA's PCI address wins. The UID must be set
                // before the drive loop below, which finds the paths by it.
                kesta::set_text(d.OS_HBA_UID, uid);
                DEBUGMSGTL(("sashba:", "HBA %lu (%02x:%02x.%x) is %s\n", static_cast<unsigned long>(d.Index),
                            unsigned{d.bus}, unsigned{d.dev}, unsigned{d.func}, d.OS_HBA_UID));
                break;
            }
        }
        if (!g_kept.have_paths)
            continue;
        for (SAS_LL_PHYDRV *p = h->pPhyDrvHead; p != nullptr; p = p->pNext) {
            std::string device = vqxscsi::match_device(g_kept.paths, d.OS_HBA_UID, p->Data, &serials);
            if (device.empty())
                continue;
            // Without a match this line is not reached and OsName is left as the list holds it.
            std::snprintf(p->Data.OsName, sizeof p->Data.OsName, "%s%s", kDiskDir, device.c_str());
            DEBUGMSGTL(("sas:", "drive %lu.%lu (%s) is %s\n", static_cast<unsigned long>(d.Index),
                        static_cast<unsigned long>(p->Data.Index), p->Data.szSASAddress, p->Data.OsName));
        }
    }
}

// The unit serial number of a disk device, blanks after it dropped; empty
// when it cannot be read.
std::string unit_serial(const std::string &device, vqxscsi::SerialCache *serials)
{
    if (serials != nullptr) {
        auto known = serials->find(device);
        if (known != serials->end())
            return known->second;
    }
    // Zero-filled, so an answer shorter than the buffer ends in a terminator.
    char sn[kUnitSerialBuffer] = {};
    const std::string node = kDiskDir + device;
    std::string out;
    if (get_unit_sn(node.c_str(), sn, sizeof sn) == 0) {
        out = sn;
        // match_device compares serial numbers exactly, so padding left here would make equal ones
        // differ.
        while (!out.empty() && out.back() == ' ')
            out.pop_back();
    }
    // A failed read is stored too, as an empty text, so a device that does not answer is not asked
    // again for each drive.
    if (serials != nullptr)
        (*serials)[device] = out;
    return out;
}

}  // namespace

namespace vqxscsi {

// Gives the UID only if the line's PCI address equals the one passed in; a line of another adapter
// or with an unreadable address gives an empty text.
std::string adapter_uid(std::string_view line, int bus, int dev, int func, bool hex)
{
    if (!contains(line, "(") || !contains(line, ":"))
        return {};
    // The PCI address: the text after the line's first ':' ("0000:05:00.0"
    // gives "05:00.0").
    std::string pci(line.substr(line.find(':') + 1, 32));
    int b = -1, dv = -1, fn = -1;
    bool read;
    // The base changes the meaning: "10:00.0" is bus 16 in hexadecimal and bus 10 in decimal, and
    // "1a:00.0" can be read only as hexadecimal.
    if (hex) {
        unsigned ub = 0, ud = 0, uf = 0;
        read = std::sscanf(pci.c_str(), "%02x:%02x.%01x", &ub, &ud, &uf) == 3;
        b = static_cast<int>(ub), dv = static_cast<int>(ud), fn = static_cast<int>(uf);
    } else {
        read = std::sscanf(pci.c_str(), "%d:%d.%d", &b, &dv, &fn) == 3;
    }
    if (!read || b != bus || dv != dev || fn != func)
        return {};
    std::size_t at = line.find("sas.");
    if (at == std::string_view::npos)
        return {};
    // Cut to 16 characters, "sas." included, so "sas.0123456789abcdef" becomes "sas.0123456789ab".
    // match_device cuts the path lines to the same length, and the two must stay equal.
    return std::string(first_word(line.substr(at)).substr(0, kUidChars));
}

// Splits a line at its first two dashes. In "sas.1111-sas.22ab-naa.33:x" they stand at 8 and 17,
// so the target is the 4 characters from 13, stored as "22AB", and the device is "naa.33". False
// means that "sas." or a dash is absent.
bool parse_path_line(std::string_view line, PathLine &out)
{
    std::size_t at = line.find("sas.");
    std::size_t d1 = line.find('-');
    if (at == std::string_view::npos || d1 == std::string_view::npos)
        return false;
    std::size_t d2 = line.find('-', d1 + 1);
    if (d2 == std::string_view::npos)
        return false;
    out.adapter = std::string(line.substr(at, kUidChars));
    out.target.clear();
    // With fewer than four characters between the dashes the length would wrap below zero, so the
    // target stays empty.
    if (d1 + kTargetOffset <= d2)
        out.target = std::string(line.substr(d1 + kTargetOffset, d2 - d1 - kTargetOffset));
    // Upper case lets a path's "5000c5" equal a drive address written "5000C5".
    for (char &c : out.target)
        if (c >= 'a' && c <= 'f')
            c = static_cast<char>(c - 'a' + 'A');
    std::string_view rest = line.substr(d2 + 1);
    rest = rest.substr(0, rest.find(':'));
    std::string_view device = first_word(rest);
    // A device name is a file name under the disk directory.
    if (contains(device, "/"))
        device = {};
    // sizeof kDiskDir counts its terminator, so directory, device and final null together just fit
    // OsName.
    out.device = std::string(device.substr(0, sizeof(VQX_SAS_PHYSICAL::OsName) - sizeof kDiskDir));
    return true;
}

// Keeps each line's number in the whole file, because match_device counts its skips in file lines,
// not in entries of this list.
std::vector<NumberedLine> sas_lines(std::string_view path_list)
{
    std::vector<NumberedLine> out;
    std::vector<std::string_view> lines = kesta::text_lines(path_list);
    for (std::size_t n = 0; n < lines.size(); ++n)
        if (contains(lines[n], "sas."))
            out.push_back({n, std::string(lines[n])});
    return out;
}

// Tries the paths in file order and returns the first device whose target address or unit serial
// number fits the drive. The result is empty when the HBA has no UID yet or no path fits.
std::string match_device(const std::vector<NumberedLine> &paths, const char *adapter_uid,
                         const VQX_SAS_PHYSICAL &drive, SerialCache *serials)
{
    if (adapter_uid == nullptr || adapter_uid[0] == '\0')
        return {};
    const std::string_view uid(adapter_uid, strnlen(adapter_uid, kUidChars));
    const std::string_view address(drive.szSASAddress, strnlen(drive.szSASAddress, sizeof drive.szSASAddress));
    const std::string_view serial(drive.SerialNumber, strnlen(drive.SerialNumber, sizeof drive.SerialNumber));
    std::size_t next = 0;  // lines before this number are dropped
    for (const NumberedLine &l : paths) {
        if (l.number < next)
            continue;
        std::string_view line = l.text;
        // Each line must contain "sas.", as those from sas_lines do; otherwise substr would throw
        // on the failed search.
        if (line.substr(line.find("sas."), kUidChars) != uid) {
            next = l.number + 1 + kOtherHbaLines;
            continue;
        }
        PathLine p;
        if (parse_path_line(line, p)) {
            if (p.target == address)
                return p.device;
            // A SATA drive behind the HBA reports another address than its
            // path: its unit serial number tells.
            if (!p.device.empty() && !serial.empty() && serial == unit_serial(p.device, serials))
                return p.device;
        }
        next = l.number + 1 + kOtherPathLines;
    }
    return {};
}

// Reads the number after "Port" and judges by the letter behind it: "Port 1I Box 1" gives 2, "Port
// 2E" gives 3. No port, no number, no letter or another letter gives 1.
int placement_of(std::string_view location)
{
    std::size_t at = location.find("Port");
    if (at == std::string_view::npos || at + 5 > location.size())
        return 1;
    // Skips the four letters and the one character that follows them, whatever it is.
    std::string_view s = location.substr(at + 5);
    while (!s.empty() && is_blank(s.front()))
        s.remove_prefix(1);
    if (!s.empty() && (s.front() == '-' || s.front() == '+'))
        s.remove_prefix(1);
    std::size_t digits = 0;
    while (digits < s.size() && s[digits] >= '0' && s[digits] <= '9')
        ++digits;
    // Without digits, or with nothing behind them as in "Port 12", there is no letter to look at.
    if (digits == 0 || digits == s.size())
        return 1;
    switch (s[digits]) {
    case 'I':
        return 2;
    case 'E':
        return 3;
    default:
        return 1;
    }
}

// The caller must not hold the mutex, which is destroyed here. Since sasInitialized drops to 0,
// the next initialize_SasList builds the mutex and the list again.
void reset_sas_state()
{
    uninitialize_Sas();
    FreeSasList(&saslist);
    // Freed nodes must not stay reachable through the head.
    saslist = SAS_LL_HEAD{};
    SasResetProcessState();
    g_kept = KeptLists{};
    forget_drive_statuses();
    NumSasHost = 0;
    sas_first_run_from_boot = 0;
    forceRefreshSas = 0;
    timeToRefreshSas = 0;
    timeToUpdateDriverDate = 0;
    trapRefreshSas = 0;
}

}  // namespace vqxscsi

SAS_LL_HEAD *getSasList(void)
{
    return &saslist;
}

// Returns 0 once the lock is held. Callers must test the result, because before initialization it
// is EINVAL and nothing is locked.
int lock_sas_mutex(void)
{
    if (!sasInitialized)
        return EINVAL;
    return pthread_mutex_lock(&sasMutex);
}

void unlock_sas_mutex(void)
{
    if (sasInitialized)
        pthread_mutex_unlock(&sasMutex);
}

int SASdone_wait(void)
{
    // Zero means that the marker is there and the pair of files can be read.
    return kesta::done_wait(SASdone);
}

// The setup runs once, until uninitialize_Sas undoes it; the refresh and the next check time at
// the end are done on each call.
void initialize_SasList(void)
{
    if (!sasInitialized) {
        pthread_mutexattr_init(&sasMutexAttr);
        // With this type a second lock by the same thread returns an error instead of hanging.
        pthread_mutexattr_settype(&sasMutexAttr, PTHREAD_MUTEX_ERRORCHECK);
        pthread_mutex_init(&sasMutex, &sasMutexAttr);

        int count = 0;
        PCIDevice *raw = nullptr;
        unsigned n = 0;
        const int rc = getPciDeviceInfo(&raw, &n, PCI_CLASS_STORAGE);
        // Takes over the buffer at once, so it is released on the failure path as well.
        vqxscsi::MallocPtr<PCIDevice> copy(raw);
        if (rc != 0 || copy == nullptr || n == 0) {
            // The agent runs as a daemon: its standard error goes nowhere.
            snmp_log(LOG_ERR, "ERROR! Unable to get PCI Devices Table and Count from PCI func!\n");
        } else {
            for (unsigned i = 0; i < n; ++i) {
                const int sub = copy.get()[i].subClassCode;
                // In the PCI storage class, subclass 0 is SCSI and 7 is Serial Attached SCSI; the
                // other storage functions are not counted.
                if (sub == 0 || sub == 7)
                    ++count;
            }
        }
        DEBUGMSGTL(("sashba:container:pcicheck", "%d SAS host(s) among %u storage functions\n", count, n));
        NumSasHost = count;
        CreateSasLists(&saslist, NumSasHost);
        // Set after the mutex and the list exist, because lock_sas_mutex trusts this flag.
        sasInitialized = 1;
        sas_first_run_from_boot = 1;
    }
    getSasData();
    trapRefreshSas = kesta::clock_now() + kCheckSeconds;
}

// Does nothing when called a second time. The list and the timers are left as they are;
// reset_sas_state clears those.
void uninitialize_Sas(void)
{
    if (!sasInitialized)
        return;
    pthread_mutex_destroy(&sasMutex);
    pthread_mutexattr_destroy(&sasMutexAttr);
    sasInitialized = 0;
}

void getSasData(void)
{
    const std::time_t now = kesta::clock_now();
    // After a refresh at 1000, calls before 1120 return here and the list stays as it was, unless
    // a refresh is forced.
    if (!forceRefreshSas && now < timeToRefreshSas)
        return;
    forceRefreshSas = 0;
    timeToRefreshSas = now + kRefreshSeconds;
    // Must come before the dates and the names, which are written into the records this call
    // updates.
    UpdateSasData(&saslist);
    if (now >= timeToUpdateDriverDate) {
        get_sas_driver_date(saslist.pHead);
        timeToUpdateDriverDate = now + kDriverDateSeconds;
    }
    // New files are taken in before the naming, so a fresh pair takes effect in the same refresh.
    take_collector_files();
    name_drives();
}

void get_sas_driver_date(SAS_LL_HBA *pHbaList)
{
    // Held until the last use of the table, which is read in place; each return after this point
    // has to unlock.
    if (lock_swtbl_mutex() != 0) {
        DEBUGMSGTL(("swver:sashba", "lock_swtbl_mutex() returned ERROR.\n"));
        return;
    }
    int count = 0;
    const sw_table *table = get_software_installed_table(&count);
    if (table == nullptr || count <= 0) {
        unlock_swtbl_mutex();
        return;
    }
    for (SAS_LL_HBA *h = pHbaList; h != nullptr; h = h->pNext) {
        VQX_SAS_HBA &d = h->Data;
        // Driver names that start with "mpt2" belong to package mpt2sas, others to mptsas; the
        // same name with "scsi-" in front is accepted too.
        const char *package = std::strncmp(d.driverName, "mpt2", 4) == 0 ? "mpt2sas" : "mptsas";
        char alternative[32];
        std::snprintf(alternative, sizeof alternative, "scsi-%s", package);
        for (int i = 0; i < count; ++i) {
            const sw_table &e = table[i];
            // The name must be equal, but the package version need only contain the driver's:
            // "1.2.3-4" fits driver version "1.2.3".
            if ((std::strcmp(e.name, package) == 0 || std::strcmp(e.name, alternative) == 0) &&
                std::strstr(e.version, d.driverVersion) != nullptr) {
                // The first fitting package gives the date; if none fits, driverDate is not
                // touched.
                kesta::set_text(d.driverDate, std::string_view(e.installdate, strnlen(e.installdate, sizeof e.installdate)));
                DEBUGMSGTL(("swver:sashba", "%s %s installed %s\n", e.name, e.version, d.driverDate));
                break;
            }
        }
    }
    unlock_swtbl_mutex();
}
