#include "ide_vmware.h"

#include "kesta_clock.h"
#include "kesta_dc.h"
#include "kesta_fd.h"
#include "kesta_globals.h"
#include "mib_status.h"
#include "mibtable.h"
#include "scsi_info.h"
#include "scsi_passthru.h"
#include "vqxIde.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <memory>

PCIDevice *pSataHostDeviceTbl = nullptr;
int sataHostDeviceCount = 0;
int NumSataHost = 0;
int NumSataDisk = 0;
int forceRefreshIde = 0;
std::time_t timeToRefreshIde = 0;
std::time_t trapRefreshIde = 0;

namespace {

constexpr int kIdeMibNumber = 14;
constexpr std::size_t kIdeHealthByte = 12;
constexpr int kTrapDiskStatus = 14004;
constexpr int kDiskRefreshSeconds = 300;

// Bounds of the values written to and read from the SATA disk file.
constexpr std::size_t kMaxIdentifier = 255;
constexpr std::size_t kMaxModelWritten = 63;
constexpr std::size_t kMaxRevision = 8;
constexpr std::size_t kMaxState = 31;
constexpr std::size_t kMaxSerialRead = 63;
constexpr std::size_t kMaxPathKept = 135;
constexpr std::size_t kMaxSerialKept = 40;
constexpr std::size_t kMaxModelKept = 40;

struct FreeDeleter {
    void operator()(void *p) const { std::free(p); }
};

// One line at a time, without its line end.
class Lines {
public:
    explicit Lines(std::string_view text) : rest_(text) {}
    bool next(std::string_view &line)
    {
        if (rest_.empty())
            return false;
        std::size_t nl = rest_.find('\n');
        ended_ = nl != std::string_view::npos;
        line = rest_.substr(0, nl);
        rest_.remove_prefix(ended_ ? nl + 1 : rest_.size());
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        return true;
    }
    // Whether the last line came with its line end (a listing cut short
    // ends inside its last line).
    bool ended() const { return ended_; }

private:
    std::string_view rest_;
    bool ended_ = false;
};

bool contains(std::string_view s, std::string_view word)
{
    return s.find(word) != std::string_view::npos;
}

bool icontains(std::string_view s, std::string_view word)
{
    auto it = std::search(s.begin(), s.end(), word.begin(), word.end(), [](char a, char b) {
        return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
    });
    return it != s.end() || word.empty();
}

// The word (up to the next blank) after `key` in `line`; empty when the key
// is not there.
std::string_view word_after(std::string_view line, std::string_view key)
{
    std::size_t at = line.find(key);
    if (at == std::string_view::npos)
        return {};
    std::string_view rest = line.substr(at + key.size());
    std::size_t b = rest.find_first_not_of(" \t");
    if (b == std::string_view::npos)
        return {};
    rest.remove_prefix(b);
    return rest.substr(0, rest.find_first_of(" \t"));
}

std::string cut(std::string_view s, std::size_t max)
{
    return std::string(s.substr(0, max));
}

int leading_number(std::string_view s)
{
    std::size_t b = s.find_first_not_of(" \t");
    if (b == std::string_view::npos)
        return 0;
    s.remove_prefix(b);
    int v = 0;
    std::from_chars(s.data(), s.data() + s.size(), v);
    return v;
}

// Text from a drive or a listing as one field of the SATA disk file:
// printable characters only, inner runs of blanks made one, none at the
// ends, so that two blanks always part the fields.
std::string field_text(std::string_view s)
{
    std::string out;
    for (char c : s) {
        if (c < 0x20 || c > 0x7E)
            continue;
        if (c == ' ' && (out.empty() || out.back() == ' '))
            continue;
        out += c;
    }
    while (!out.empty() && out.back() == ' ')
        out.pop_back();
    return out;
}

void write_or_log(const char *file, std::string_view content)
{
    if (!kesta::write_work_file(file, content))
        snmp_log(LOG_ERR, "kesta: cannot write %s: %s\n", file, std::strerror(errno));
}

// The rated maximum temperature from the disk's self-monitoring report: the
// "Rated Max Temp" line's value, which starts at character 30; 0 when the
// line is missing or reads "N/A".
int rated_max_temperature(kesta::CollectorPass &pass, const std::string &id)
{
    std::string lines = kesta::lines_containing(
        pass.run({"localcli", "storage", "core", "device", "smart", "get", "-d", id}), "Rated Max Temp");
    write_or_log(sataSmartFile, lines);
    std::string_view first = lines;
    first = first.substr(0, first.find('\n'));
    if (first.empty() || contains(first, "N/A") || first.size() <= 30)
        return 0;
    return leading_number(first.substr(30));
}

std::string unit_serial(const std::string &devfs)
{
    char serial[kMaxSerialRead + 1] = {};
    if (get_unit_sn(devfs.c_str(), serial, sizeof serial) != 0)
        return {};
    return field_text(serial);
}

bool at_margin(std::string_view line)
{
    return !line.empty() && line.front() != ' ' && line.front() != '\t';
}

// Whether the device list holds a device record at all: a device's name at
// the margin with its "Display Name:" line right below it.
bool has_device_record(std::string_view text)
{
    Lines lines(text);
    std::string_view line;
    bool after_name = false;
    while (lines.next(line)) {
        if (after_name && !at_margin(line) && contains(line, "Display Name:"))
            return true;
        after_name = at_margin(line);
    }
    return false;
}

// One path of the path list: its first line, at the margin, names the
// adapter type and the disk; its own indented lines give its "Adapter:"
// and "State:".
struct PathRecord {
    std::string_view head;
    std::string_view adapter;
    bool has_adapter = false;
    std::string_view state;  // empty when the path has none (or its line was cut)
};

std::vector<PathRecord> path_records(std::string_view text)
{
    std::vector<PathRecord> out;
    Lines lines(text);
    std::string_view line;
    while (lines.next(line)) {
        if (at_margin(line)) {
            out.push_back({line});
            continue;
        }
        if (out.empty())
            continue;
        PathRecord &p = out.back();
        if (!p.has_adapter && contains(line, "Adapter:")) {
            p.adapter = word_after(line, "   Adapter: ");
            p.has_adapter = true;
        } else if (p.state.empty() && contains(line, "State:") && lines.ended()) {
            p.state = word_after(line, "   State: ");
        }
    }
    return out;
}

// Why a path list that ran to completion is not the host's paths, or null
// when it may be. The listed local ATA disks have paths (a host lists at
// least its boot device), so a list that names none of them, gives one of
// them no state, or ends inside a path was not read whole.
const char *unread_paths(std::string_view text, const std::vector<vqxide::ListedDisk> &disks)
{
    const std::vector<PathRecord> paths = path_records(text);
    if (!paths.empty() && paths.back().state.empty())
        return "the path list ends inside a path";
    bool named = false;
    for (const PathRecord &p : paths) {
        for (const vqxide::ListedDisk &d : disks) {
            if (d.id.empty() || !contains(p.head, d.id))
                continue;
            if (p.state.empty())
                return "the path list gives a local ATA disk no state";
            named = true;
        }
    }
    return named ? nullptr : "the path list names none of the local ATA disks";
}

// The end of a producer pass that read every listing: the SATA disk file
// (empty when no disk matched), the scratch files removed, the marker.
void finish_pass(std::string_view disks)
{
    write_or_log(sataDiskFile, disks);
    cleanup_files();
    if (!kesta::touch_marker(IDEdone))
        snmp_log(LOG_ERR, "Failed to create donefile %s.\n", IDEdone);
}

const PCIDevice *sata_host(int cntlr)
{
    if (pSataHostDeviceTbl == nullptr || cntlr < 0 || cntlr >= sataHostDeviceCount)
        return nullptr;
    return &pSataHostDeviceTbl[cntlr];
}

// Bus, device and function of the adapter list's PCI text ("0000:00:1f.2)").
bool parse_pci_address(const char *pci, int &bus, int &dev, int &fn)
{
    int dom = -1;
    int n;
    if (isVMwareESXi_5 == 4) {
        n = std::sscanf(pci, "%04x:%02x:%02x.%01x", &dom, &bus, &dev, &fn);
    } else {
        // Older releases print the numbers in decimal there.
        n = std::sscanf(pci, "%04d:%02d:%02d.%01d", &dom, &bus, &dev, &fn);
        if (n == 4) {
            char hex[64];
            std::snprintf(hex, sizeof hex, "%x:%x:%x.%x", dom, bus, dev, fn);
            n = std::sscanf(hex, "%04x:%02x:%02x.%01x", &dom, &bus, &dev, &fn);
        }
    }
    if (n == 4)
        return true;
    // No domain in the text.
    if (std::sscanf(pci, "%02d:%02d.%01d", &bus, &dev, &fn) != 3)
        return false;
    char hex[64];
    std::snprintf(hex, sizeof hex, "%x:%x.%x", bus, dev, fn);
    return std::sscanf(hex, "%02x:%02x.%01x", &bus, &dev, &fn) == 3;
}

using Disk = vqxIdeAtaDiskTable_entry;

// Reads the drive's own values through its open node.
void read_drive(Disk &row, int fd, int rated)
{
    if (std::unique_ptr<unsigned char, FreeDeleter> rev{get_sata_DiskRev(fd)}) {
        std::string text = field_text(std::string_view(reinterpret_cast<const char *>(rev.get()),
                                                       strnlen(reinterpret_cast<const char *>(rev.get()), kMaxRevision)));
        if (!text.empty())
            kesta::set_octets(row.vqxIdeAtaDiskFwRev, row.vqxIdeAtaDiskFwRev_len, text);
    }
    row.vqxIdeAtaDiskTemperatureThreshold = static_cast<uint32_t>(rated);
    row.vqxIdeAtaDiskCurrTemperature = 0;
    if (std::unique_ptr<char, FreeDeleter> sct{get_sata_sct_stat(fd)}) {
        unsigned t = static_cast<unsigned char>(sct.get()[200]);
        row.vqxIdeAtaDiskCurrTemperature = t == 128 ? 0 : t;
    }
    if (row.vqxIdeAtaDiskMediaType == 3) {
        row.vqxIdeAtaDiskPowerOnHours = static_cast<uint32_t>(get_sata_pwron(fd));
        row.vqxIdeAtaDiskSSDPercntEndrnceUsed = static_cast<uint32_t>(get_sata_ssd_wear(fd));
        row.vqxIdeAtaDiskSSDWearStatus = disk_wear_status(row.vqxIdeAtaDiskSSDPercntEndrnceUsed);
        row.vqxIdeAtaDiskSSDEstTimeRemainingHours = static_cast<uint32_t>(get_remaining_hours(&row));
    } else {
        row.vqxIdeAtaDiskPowerOnHours = 0xFFFFFFFFu;
        row.vqxIdeAtaDiskSSDPercntEndrnceUsed = 0xFFFFFFFFu;
        row.vqxIdeAtaDiskSSDEstTimeRemainingHours = 0xFFFFFFFFu;
        row.vqxIdeAtaDiskSSDWearStatus = 1;
    }
}

// Whether the row shows this disk of the SATA disk file: a row follows its
// disk, which its device path names on its controller (a disk listed
// without a path can only be told by its number).
bool shows_disk(const Disk &row, const vqxide::DiskLine &d)
{
    if (row.vqxIdeAtaDiskControllerIndex != static_cast<oid>(d.host + 1))
        return false;
    std::string_view path(row.vqxIdeAtaDiskOsName,
                          std::min<std::size_t>(row.vqxIdeAtaDiskOsName_len, sizeof row.vqxIdeAtaDiskOsName));
    if (path != d.dname)
        return false;
    return !d.dname.empty() || row.vqxIdeAtaDiskIndex == static_cast<oid>(d.disk);
}

// A new disk's number on its controller: the one the file gives it unless
// another disk's row holds it, else the lowest free one. (The file counts
// its disks anew at every pass; a disk that stays keeps the number it
// had.)
oid new_disk_number(netsnmp_container *container, oid cntlr, int listed)
{
    if (listed > 0 && kesta::find_row(container, {cntlr, static_cast<oid>(listed)}) == nullptr)
        return static_cast<oid>(listed);
    oid n = 1;
    while (kesta::find_row(container, {cntlr, n}) != nullptr)
        ++n;
    return n;
}

// A row for a disk new to the table, with the values kept from its
// creation on, inserted; null when it cannot be made.
Disk *new_disk_row(netsnmp_container *container, const vqxide::DiskLine &d)
{
    const oid cntlr = static_cast<oid>(d.host + 1);
    Disk *row = vqxIdeAtaDiskTable_createEntry(container, cntlr, new_disk_number(container, cntlr, d.disk));
    if (row == nullptr)
        return nullptr;
    kesta::set_octets(row->vqxIdeAtaDiskModel, row->vqxIdeAtaDiskModel_len, d.model);
    kesta::set_octets(row->vqxIdeAtaDiskFwRev, row->vqxIdeAtaDiskFwRev_len, d.fwrev);
    kesta::set_octets(row->vqxIdeAtaDiskSerialNumber, row->vqxIdeAtaDiskSerialNumber_len, d.serial);
    kesta::set_octets(row->vqxIdeAtaDiskOsName, row->vqxIdeAtaDiskOsName_len, d.dname);
    row->vqxIdeAtaDiskCapacity = d.size_mb;
    row->vqxIdeAtaDiskMediaType = d.ssd == 1 ? 3 : 2;
    row->vqxIdeAtaDiskStatus = row->vqxIdeAtaDiskCondition = row->OldStatus = 2;
    row->vqxIdeAtaDiskSmartEnabled = 1;
    if (CONTAINER_INSERT(container, row) != 0) {
        vqxIdeAtaDiskTable_freeEntry(row);
        return nullptr;
    }
    return row;
}

// Health byte 12 and the condition of status group 14: the worst condition
// of the disk rows, 2 when there is none.
void set_module_condition(netsnmp_container *container)
{
    int worst = 2;
    for (void *row : kesta::table_rows(container))
        worst = std::max(worst, static_cast<int>(static_cast<const Disk *>(row)->vqxIdeAtaDiskCondition));
    vqxHostMibHealthStatusArray[kIdeHealthByte] = static_cast<uint8_t>(worst);
    vqxHostMibStatusArray[kIdeMibNumber].cond = static_cast<uint8_t>(worst);
}

}  // namespace

namespace vqxide {

bool parse_device_list(std::string_view text, int expected, std::vector<ListedDisk> &out)
{
    Lines lines(text);
    std::string_view line;
    for (int k = 0; k < expected; ++k) {
        if (!lines.next(line))
            return false;
        while (!icontains(line, "Local ATA Disk"))
            if (!lines.next(line))
                return false;
        ListedDisk d;
        std::size_t paren = line.find('(');
        if (paren != std::string_view::npos) {
            std::string_view id = line.substr(paren + 1);
            id = id.substr(0, id.find_first_of(" \t"));
            if (!id.empty() && (id.back() == ':' || id.back() == ')'))
                id.remove_suffix(1);
            d.id = cut(id, kMaxIdentifier);
        }
        // The block's own lines, up to its "Is SSD:" line. (Device names
        // and models often hold "SSD" themselves, so a line merely
        // containing it does not end the block.)
        for (;;) {
            if (!lines.next(line))
                return false;
            if (icontains(line, "Size:") && contains(line, "   Size: "))
                d.size_mb = leading_number(line.substr(line.find("   Size: ") + 9));
            if (contains(line, "Devfs"))
                d.devfs = cut(word_after(line, "   Devfs Path: "), kMaxIdentifier);
            if (contains(line, "Model"))
                d.model = cut(word_after(line, "   Model: "), kMaxModelWritten);
            if (contains(line, "Revision"))
                d.revision = cut(word_after(line, "   Revision: "), kMaxRevision);
            if (contains(line, "Is SSD:")) {
                d.ssd = contains(word_after(line, "   Is SSD: "), "true");
                break;
            }
        }
        out.push_back(std::move(d));
    }
    return true;
}

std::vector<DiskLine> parse_sata_disk_file(std::string_view text)
{
    std::vector<DiskLine> out;
    Lines lines(text);
    std::string_view line;
    bool have = lines.next(line);
    while (have) {
        if (line.rfind("Host ", 0) != 0) {
            have = lines.next(line);
            continue;
        }
        DiskLine d;
        int host = -1, disk = -1, size = 0;
        std::string first(line.substr(0, 255));
        bool ok = std::sscanf(first.c_str(), "Host %d  Disk %d Size %d", &host, &disk, &size) == 3 &&
                  host >= 0 && disk >= 0;
        std::string_view dname, values;
        ok = ok && lines.next(dname) && dname.rfind("dname ", 0) == 0;
        ok = ok && lines.next(values);
        if (ok) {
            std::vector<std::string_view> f;
            std::string_view rest = values;
            for (std::size_t sep; (sep = rest.find("  ")) != std::string_view::npos;) {
                f.push_back(rest.substr(0, sep));
                rest.remove_prefix(sep + 2);
            }
            f.push_back(rest);
            ok = f.size() == 6;
            if (ok) {
                d.host = host;
                d.disk = disk;
                d.size_mb = size;
                d.dname = cut(word_after(dname, "dname"), kMaxPathKept);
                d.serial = cut(f[0], kMaxSerialKept);
                d.model = cut(f[1], kMaxModelKept);
                d.fwrev = cut(f[2], kMaxRevision);
                d.state = cut(f[3], kMaxState);
                d.ssd = leading_number(f[4]);
                d.rated = leading_number(f[5]);
                out.push_back(std::move(d));
            }
        }
        if (!ok)
            DEBUGMSGTL(("ide_vmware", "skipping a malformed disk in %s\n", sataDiskFile));
        have = lines.next(line);
    }
    return out;
}

std::string format_disk_lines(const DiskLine &d)
{
    char head[96];
    std::snprintf(head, sizeof head, "Host %d  Disk %d Size %d \r\n", d.host, d.disk, d.size_mb);
    std::string s = head;
    s += "dname " + field_text(d.dname) + " \r\n";
    s += field_text(d.serial) + "  " + field_text(d.model) + "  " + field_text(d.fwrev) + "  " +
         field_text(d.state) + "  " + std::to_string(d.ssd) + "  " + std::to_string(d.rated) + "\r\n";
    return s;
}

int path_state_value(std::string_view state)
{
    if (contains(state, "active"))
        return 2;
    if (contains(state, "dead"))
        return 4;
    return 1;
}

}  // namespace vqxide

int getSataHosts(void)
{
    if (pSataHostDeviceTbl != nullptr || sataHostDeviceCount != 0)
        return sataHostDeviceCount;
    PCIDevice *raw = nullptr;
    unsigned n = 0;
    if (getPciDeviceInfo(&raw, &n, PCI_CLASS_STORAGE) != 0) {
        std::free(raw);
        return 0;
    }
    std::unique_ptr<PCIDevice, FreeDeleter> copy(raw);
    if (copy == nullptr || n == 0)
        return 0;
    auto is_host = [](const PCIDevice &d) { return d.subClassCode == 1 || d.subClassCode == 6; };
    int count = static_cast<int>(std::count_if(copy.get(), copy.get() + n, is_host));
    if (count == 0)
        return 0;
    auto *tbl = static_cast<PCIDevice *>(std::calloc(static_cast<std::size_t>(count), sizeof(PCIDevice)));
    if (tbl == nullptr)
        return 0;
    // The last matching function of the PCI list comes first.
    int k = 0;
    for (unsigned i = n; i-- > 0;)
        if (is_host(copy.get()[i]))
            tbl[k++] = copy.get()[i];
    pSataHostDeviceTbl = tbl;
    sataHostDeviceCount = count;
    return count;
}

void free_sata_hosts(void)
{
    std::free(pSataHostDeviceTbl);
    pSataHostDeviceTbl = nullptr;
    sataHostDeviceCount = 0;
}

int IDEdone_wait(void)
{
    return kesta::done_wait(IDEdone);
}

void cleanup_files(void)
{
    for (const char *f : {sataAdapterFile, sataStatFile, sataDevFile, sataSmartFile})
        kesta::remove_file(f);
}

void set_no_ide(void)
{
    char marker[64];
    std::snprintf(marker, sizeof marker, "%s/kesta-no-ide.done", noIdeDir);
    if (!kesta::touch_marker(marker))
        snmp_log(LOG_ERR, "Failed to create no-ide file .\n");
    cleanup_files();
}

int vmware_is_sata_controller(char *devname, int cntlr, char *dstate)
{
    if (dstate != nullptr)
        dstate[0] = '\0';
    const PCIDevice *host = sata_host(cntlr);
    if (devname == nullptr || devname[0] == '\0' || host == nullptr)
        return 0;
    std::string stat;
    if (kesta::read_work_file(sataStatFile, stat) != kesta::WorkFile::ok)
        return 0;
    // The disk's SATA path; its adapter and state are its own (a path
    // without them takes none of the next path's).
    std::string adapter;
    for (const PathRecord &p : path_records(stat)) {
        if (!contains(p.head, "sata.") || !contains(p.head, devname))
            continue;
        if (p.has_adapter) {
            adapter = p.adapter;
            if (dstate != nullptr) {
                std::string state = cut(p.state, kMaxState);
                std::memcpy(dstate, state.c_str(), state.size() + 1);
            }
        }
        break;
    }
    // A disk that no path names has no adapter: it hangs on no host.
    if (adapter.empty())
        return 0;

    std::string sata;
    if (kesta::read_work_file(sataAdapterFile, sata) != kesta::WorkFile::ok)
        return 0;
    Lines adapters(sata);
    std::string_view line;
    bool listed = false;
    while (!listed && adapters.next(line))
        listed = contains(line, adapter);
    if (!listed)
        return 0;
    // adapter, driver, link state, UID, then "(<pci address>)".
    std::string_view rest = line;
    std::string_view field;
    for (int i = 0; i < 5; ++i) {
        std::size_t b = rest.find_first_not_of(" \t");
        if (b == std::string_view::npos)
            return 0;
        rest.remove_prefix(b);
        field = rest.substr(0, rest.find_first_of(" \t"));
        rest.remove_prefix(field.size());
    }
    if (field.size() < 2 || field.front() != '(')
        return 0;
    std::string pci = cut(field.substr(1), 63);
    int bus = -1, dev = -1, fn = -1;
    if (!parse_pci_address(pci.c_str(), bus, dev, fn))
        return 0;
    return bus == host->busNum && fn == host->functionNum && dev == host->deviceNum ? 1 : 0;
}

void get_ide_data(int esxi60U0wa)
{
    NumSataHost = getSataHosts();
    if (NumSataHost <= 0) {
        if (esxi60U0wa)
            set_no_ide();
        return;
    }
    // A listing that fails names no disk, which must not read as "no SATA
    // disk": the pass is then a failed read, the previous SATA disk file
    // stays and no marker is made, so the rows keep their last state until
    // a pass reads every listing.
    kesta::CollectorPass pass("IDE/SATA");
    auto failed = [&pass](const char *why) {
        pass.fail(why);
        pass.ok();
    };
    if (!esxi60U0wa) {
        std::string dev = pass.run({"localcli", "storage", "core", "device", "list"});
        std::string paths = pass.run({"localcli", "storage", "core", "path", "list"});
        std::string adapters = pass.run({"localcli", "storage", "core", "adapter", "list"});
        if (!pass.failing()) {
            write_or_log(sataDevFile, dev);
            write_or_log(sataStatFile, paths);
            write_or_log(sataAdapterFile, kesta::lines_containing(adapters, "sata"));
        }
    }
    std::string list;
    if (pass.failing()) {
        pass.ok();
        return;
    }
    if (kesta::read_work_file(sataDevFile, list) != kesta::WorkFile::ok) {
        if (esxi60U0wa)
            set_no_ide();
        failed("the device list cannot be read");
        return;
    }
    // Every host lists at least its boot device.
    if (!has_device_record(list)) {
        failed("the device list holds no device");
        return;
    }
    NumSataDisk = 0;
    {
        Lines lines(list);
        std::string_view line;
        while (lines.next(line))
            NumSataDisk += icontains(line, "Local ATA Disk") ? 1 : 0;
    }
    if (NumSataDisk == 0) {
        // The host has no SATA disk now: an empty file tells the agent so.
        if (esxi60U0wa)
            set_no_ide();
        pass.ok();
        finish_pass("");
        return;
    }
    std::string paths, unused;
    if (kesta::read_work_file(sataStatFile, paths) != kesta::WorkFile::ok ||
        kesta::read_work_file(sataAdapterFile, unused) != kesta::WorkFile::ok) {
        failed("the path or adapter list cannot be read");
        return;
    }
    std::vector<vqxide::ListedDisk> listed_disks;
    if (!vqxide::parse_device_list(list, NumSataDisk, listed_disks)) {
        failed("the device list ends inside a disk");
        return;
    }
    if (const char *why = unread_paths(paths, listed_disks)) {
        failed(why);
        return;
    }
    struct Found {
        vqxide::ListedDisk disk;
        std::string serial;
        int rated;
    };
    std::vector<Found> found;
    for (vqxide::ListedDisk &d : listed_disks) {
        std::string serial = unit_serial(d.devfs);
        int rated = rated_max_temperature(pass, d.id);
        found.push_back({std::move(d), std::move(serial), rated});
    }
    if (!pass.ok())
        return;
    std::string out;
    int number = 0;
    for (int h = 0; h < NumSataHost; ++h) {
        for (Found &f : found) {
            char state[kMaxState + 1] = {};
            if (vmware_is_sata_controller(f.disk.id.data(), h, state) != 1)
                continue;
            vqxide::DiskLine line;
            line.host = h;
            line.disk = ++number;
            line.size_mb = f.disk.size_mb;
            line.dname = f.disk.devfs;
            line.serial = f.serial;
            line.model = f.disk.model;
            line.fwrev = f.disk.revision;
            line.state = state;
            line.ssd = f.disk.ssd ? 1 : 0;
            line.rated = f.rated;
            out += vqxide::format_disk_lines(line);
        }
    }
    // Written even when no disk matched: every listing was read, so the
    // host has no SATA disk now, and the previous pass's disks must not be
    // read again as the current ones.
    finish_pass(out);
}

int netsnmp_arch_idecntlr_container_load(netsnmp_container *container)
{
    NumSataHost = getSataHosts();
    if (NumSataHost < 1 || container == nullptr)
        return -1;
    int rc = 0;
    for (int h = 0; h < NumSataHost; ++h) {
        const PCIDevice &d = pSataHostDeviceTbl[h];
        const oid index = static_cast<oid>(h + 1);
        auto *row = static_cast<vqxIdeControllerTable_entry *>(kesta::find_row(container, {index}));
        bool fresh = row == nullptr;
        if (fresh && (row = vqxIdeControllerTable_createEntry(container, index)) == nullptr)
            continue;
        row->vqxIdeControllerOverallCondition = 2;
        kesta::set_octets(row->vqxIdeControllerModel, row->vqxIdeControllerModel_len,
                          std::string_view(d.productName, strnlen(d.productName, 79)));
        row->vqxIdeControllerFwRev_len = 0;
        row->vqxIdeControllerSlot = d.slot;
        row->vqxIdeControllerStatus = 2;
        row->vqxIdeControllerCondition = 2;
        row->vqxIdeControllerSerialNumber_len = 0;
        char text[64];
        std::snprintf(text, sizeof text, "Slot %d", d.slot);
        kesta::set_octets(row->vqxIdeControllerHwLocation, row->vqxIdeControllerHwLocation_len, text);
        std::snprintf(text, sizeof text, "0000:%02x:%02x.%1x", d.busNum & 0xFF, d.deviceNum & 0xFF,
                      d.functionNum & 0xF);
        kesta::set_octets(row->vqxIdeControllerPciLocation, row->vqxIdeControllerPciLocation_len, text);
        if (fresh)
            rc = CONTAINER_INSERT(container, row);
        if (rc != 0 && fresh)
            vqxIdeControllerTable_freeEntry(row);
    }
    return rc;
}

int netsnmp_arch_idedisk_container_load(netsnmp_container *container)
{
    if (container == nullptr)
        return -1;
    std::time_t now = kesta::clock_now();
    if (!forceRefreshIde && now < timeToRefreshIde)
        return 0;
    forceRefreshIde = 0;
    timeToRefreshIde = now + kDiskRefreshSeconds;
    // Whatever this load finds, the module's condition is the one of the
    // rows served (the module's start sets it to 2 after the first load).
    struct Condition {
        netsnmp_container *rows;
        ~Condition() { set_module_condition(rows); }
    } condition{container};
    if (IDEdone_wait() != 0)
        return -1;
    std::string text;
    switch (kesta::read_work_file(sataDiskFile, text)) {
    case kesta::WorkFile::ok:
        break;
    case kesta::WorkFile::missing:
        kesta::remove_file(IDEdone);
        return -1;
    default:
        snmp_log(LOG_ERR, "\nidedisk_container_load(): fopen  fp is failed to open dev_cmd\n");
        kesta::remove_file(IDEdone);
        return -1;
    }
    const std::vector<vqxide::DiskLine> disks = vqxide::parse_sata_disk_file(text);
    NumSataHost = getSataHosts();
    // Each listed disk with the row that shows it, if it has one.
    struct Listed {
        const vqxide::DiskLine *line;
        Disk *row;
        bool fresh;
    };
    std::vector<Listed> listed;
    std::vector<void *> rows = kesta::table_rows(container);
    std::vector<bool> kept(rows.size(), false);
    for (int h = 0; h < NumSataHost; ++h) {
        for (const vqxide::DiskLine &d : disks) {
            if (d.host != h)
                continue;
            Disk *row = nullptr;
            for (std::size_t i = 0; i < rows.size() && row == nullptr; ++i) {
                if (!kept[i] && shows_disk(*static_cast<Disk *>(rows[i]), d)) {
                    kept[i] = true;
                    row = static_cast<Disk *>(rows[i]);
                }
            }
            listed.push_back({&d, row, false});
        }
    }
    // A disk that is no longer listed takes its row with it, so that the
    // table and the module's condition show the disks there are.
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (kept[i])
            continue;
        auto *gone = static_cast<Disk *>(rows[i]);
        DEBUGMSGTL(("ide_vmware", "disk %lu.%lu is gone\n", static_cast<unsigned long>(gone->vqxIdeAtaDiskControllerIndex),
                    static_cast<unsigned long>(gone->vqxIdeAtaDiskIndex)));
        vqxIdeAtaDiskTable_removeEntry(container, gone);
    }
    for (Listed &l : listed) {
        if (l.row == nullptr)
            l.fresh = (l.row = new_disk_row(container, *l.line)) != nullptr;
    }
    for (const Listed &l : listed) {
        Disk *row = l.row;
        if (row == nullptr)
            continue;
        if (!l.fresh)
            row->OldStatus = row->vqxIdeAtaDiskStatus;
        kesta::UniqueFd fd(scsi_passthru().open_node(row->vqxIdeAtaDiskOsName, O_RDONLY | O_NONBLOCK));
        if (fd.valid())
            read_drive(*row, fd.get(), l.line->rated);
        row->vqxIdeAtaDiskSmartEnabled = 1;
        row->vqxIdeAtaDiskStatus = row->vqxIdeAtaDiskCondition = vqxide::path_state_value(l.line->state);
        row->vqxIdeAtaDiskTransferMode = 1;
        row->vqxIdeAtaDiskChannel = 4;
        row->vqxIdeAtaDiskLogicalDriveMember = 1;
        row->vqxIdeAtaDiskIsSpare = 1;
        row->vqxIdeAtaDiskType = 3;
        row->vqxIdeAtaDiskSataVersion = 3;
        row->vqxIdeAtaDiskNumber = static_cast<int32_t>(row->vqxIdeAtaDiskIndex + 4);
        // A new row never raises a trap.
        if (l.fresh)
            row->OldStatus = row->vqxIdeAtaDiskStatus;
        if (row->OldStatus != row->vqxIdeAtaDiskStatus)
            SendIdeTrap(kTrapDiskStatus, row);
    }
    kesta::remove_file(IDEdone);
    return 0;
}

long get_remaining_hours(vqxIdeAtaDiskTable_entry *disk)
{
    if (disk == nullptr)
        return -1;
    const uint32_t P = disk->vqxIdeAtaDiskPowerOnHours;
    const uint32_t W = disk->vqxIdeAtaDiskSSDPercntEndrnceUsed;
    if (W > 32767 || P == 65535) {
        disk->vqxIdeAtaDiskPowerOnHours = 0xFFFFFFFFu;
        disk->vqxIdeAtaDiskSSDPercntEndrnceUsed = 0xFFFFFFFFu;
        return -1;
    }
    if (P == 0 || P == 0xFFFFFFFFu || W == 0)
        return -1;
    double left = static_cast<double>(P) * 100.0 / static_cast<double>(W) - static_cast<double>(P);
    DEBUGMSGTL(("ide_ssd", "%u hours at %u %% used: %.1f hours left\n", P, W, left));
    // Beyond 100 % used the estimate falls below zero: no time is left
    // (a negative count would read as billions of hours).
    return left > 0 ? static_cast<long>(left) : 0;
}
