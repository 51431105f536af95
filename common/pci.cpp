// PCI function list of the agent: built once from the saved command output,
// handed out as copies under pciLibMutex.
#include "pci.h"

#include <net-snmp/net-snmp-config.h>
#include <net-snmp/net-snmp-includes.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <sstream>

#include "kesta_command.h"
#include "kesta_paths.h"
#include "kesta_pci_gate.h"

// Turns a saved text listing of PCI functions into PCIDevice records, gives each one names and a
// slot number, and answers lookups from the resulting vector. PCIinit reads the slot records
// first, since the parser needs the map made from them, then parses the listing and publishes the
// devices and the ready flag together under this mutex. Lookups in the device vector take the same
// mutex and fail with -1 until that has happened. Names come from id databases, then lspci or
// "Unknown", with two product tables able to override them and the listing's own text filling an
// empty one. PCI_deInit empties the shared state so that PCIinit can run again.
pthread_mutex_t pciLibMutex = PTHREAD_MUTEX_INITIALIZER;

namespace {

// find_device returns pointers into this vector, so such a pointer may be used only while
// pciLibMutex is held.
std::vector<PCIDevice> g_devices;
std::vector<PCI_SLOT_MAP> g_slot_map;
std::vector<kesta::pci::SlotRecord> g_slot_records;
// Set even when the listing gave no device: lookups then work on an empty list, and another
// PCIinit returns -1 until PCI_deInit clears the flag.
bool g_initialised = false;

constexpr const char *kKestaDir = "/opt/kesta";
constexpr const char *kPciListName = "pcilist.txt";
constexpr const char *kMpPciIdsName = "pci.ids";
constexpr const char *kVmwarePciIds = "/etc/vmware/pci.ids";
// Searched in this order and before kVmwarePciIds; the first file that knows both vendor and
// device ends the search.
constexpr const char *kFragmentDirs[] = {"/usr/share/hwdata/default.pciids.d",
                                         "/usr/share/hwdata/driver.pciids.d"};

std::string join_dir(const char *dir, const char *name)
{
    return std::string(dir) + "/" + name;
}

// Copies text into a fixed buffer, always terminated.
template <std::size_t N>
void copy_text(char (&dst)[N], std::string_view src)
{
    // One byte is kept back for the terminator, so a 128-byte field holds at most 127 characters
    // and longer text is cut without notice.
    std::size_t n = std::min(src.size(), N - 1);
    std::memcpy(dst, src.data(), n);
    dst[n] = '\0';
}

// Blank lines are kept as "\n", which matters because parse_pci_list finds fields by their line
// distance from the record label. A final newline adds no extra empty line: "a\nb\n" gives two
// entries.
std::vector<std::string> split_lines(std::string_view text)
{
    std::vector<std::string> lines;
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t nl = text.find('\n', pos);
        if (nl == std::string_view::npos) {
            lines.emplace_back(text.substr(pos));
            break;
        }
        lines.emplace_back(text.substr(pos, nl - pos + 1));  // keeps the newline
        pos = nl + 1;
    }
    return lines;
}

// Strips the whole run of trailing '\r' and '\n', so text with "\r\n" line ends works too.
std::string strip_newline(std::string s)
{
    while (!s.empty() && (s.back() == '\n' || s.back() == '\r'))
        s.pop_back();
    return s;
}

// "   Key: 0x%x" style fields; false when the line does not parse.
bool scan_hex(const std::string &line, const char *fmt, int *out)
{
    // A failed match leaves *out as it was, so a field the caller has zeroed stays 0 when its line
    // is absent or garbled.
    unsigned v = 0;
    if (std::sscanf(line.c_str(), fmt, &v) != 1)
        return false;
    *out = static_cast<int>(v);
    return true;
}

bool scan_int(const std::string &line, const char *fmt, int *out)
{
    int v = 0;
    if (std::sscanf(line.c_str(), fmt, &v) != 1)
        return false;
    *out = v;
    return true;
}

// "   Key: %s" (one word, at most max characters).
std::string scan_word(const std::string &line, const char *key, std::size_t max)
{
    // The key may stand anywhere in the line. A missing key and a key with nothing after it both
    // give an empty string.
    std::size_t k = line.find(key);
    if (k == std::string::npos)
        return {};
    std::size_t p = k + std::strlen(key);
    while (p < line.size() && std::isspace(static_cast<unsigned char>(line[p])))
        ++p;
    std::size_t e = p;
    while (e < line.size() && !std::isspace(static_cast<unsigned char>(line[e])))
        ++e;
    return line.substr(p, std::min(e - p, max));
}

// The text after the first ": ", at most max characters, newline removed.
std::string after_colon(const std::string &line, std::size_t max)
{
    // Only the first ": " splits the line, so a value may hold more of them: "Name: A: B" gives
    // "A: B". A key that ends the line with no space after its colon gives an empty string.
    std::size_t c = line.find(": ");
    if (c == std::string::npos)
        return {};
    return strip_newline(line.substr(c + 2)).substr(0, max);
}

bool has_text(const std::string &s, const char *needle)
{
    return s.find(needle) != std::string::npos;
}

// Gives 1 when the slot map had no entry for the device, and 0 when the map's slot has no record
// here. The first record with the slot ID decides.
int slot_type_for(int slot, bool map_gave_slot, const std::vector<kesta::pci::SlotRecord> &records)
{
    if (!map_gave_slot)
        return 1;
    for (const auto &r : records)
        if (r.slotID == slot)
            return r.slotType;
    return 0;
}

std::string read_file(const std::string &p, bool *ok);

// What the names of one list build are read from, each read once for the
// whole build however many functions ask: the name databases' folders and
// files, and the output of lspci.
class NameSources {
public:
    NameSources() = default;
    NameSources(const NameSources &) = delete;
    NameSources &operator=(const NameSources &) = delete;

    // The text of a file; null when it cannot be opened.
    const std::string *file(const std::string &path);
    // The files of a fragment folder in reverse alphabetical order.
    const std::vector<std::string> &fragments(const char *dir);
    const kesta::CommandResult &lspci();

private:
    // An empty optional records that the file could not be opened, so failures are remembered and
    // not tried again.
    std::map<std::string, std::optional<std::string>> files_;
    std::map<std::string, std::vector<std::string>> folders_;
    std::optional<kesta::CommandResult> lspci_;
};

// The two kinds of failure differ for the caller: "Unknown" is kept as the product name, while the
// empty result for an unlisted function lets fill_names_from use the listing's own name.
std::string lspci_product(NameSources &sources, int bus, int dev, int fn)
{
    const kesta::CommandResult &r = sources.lspci();
    if (r.status < 0)
        return "Unknown";
    char key[32];
    std::snprintf(key, sizeof key, "%03d:%02d.%d", bus, dev, fn);
    for (const std::string &line : split_lines(r.out)) {
        if (line.find(key) == std::string::npos)
            continue;
        std::size_t sp = line.find(' ');
        if (sp == std::string::npos)
            return "Unknown";
        return strip_newline(line.substr(sp + 1, 127));
    }
    return {};  // no line: unchanged (empty here)
}

// Looks up vendor and product in the text of one pci.ids-format file, the
// way kesta::pci::pci_ids_lookup does in the file.
bool ids_lookup(std::string_view text, int ven, int dev, int sv, int sd, std::string *vendor,
                std::string *product, bool *sub_matched);

// The pointer stays good for the life of this object, because adding entries to a std::map does
// not move the existing ones.
const std::string *NameSources::file(const std::string &path)
{
    auto it = files_.find(path);
    if (it == files_.end()) {
        bool ok = false;
        std::string text = read_file(path, &ok);
        it = files_.emplace(path, ok ? std::optional<std::string>(std::move(text)) : std::nullopt).first;
    }
    return it->second ? &*it->second : nullptr;
}

const std::vector<std::string> &NameSources::fragments(const char *dir)
{
    auto it = folders_.find(dir);
    if (it != folders_.end())
        return it->second;
    // A folder that cannot be opened is stored as an empty list, so the search just moves on to
    // the next source.
    std::vector<std::string> names;
    std::string real = kesta::path(dir);
    if (DIR *d = ::opendir(real.c_str())) {
        while (dirent *e = ::readdir(d)) {
            if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0)
                continue;
            // The stored names are full paths that have already gone through kesta::path, so
            // callers must pass them on as they are.
            names.push_back(real + "/" + e->d_name);
        }
        ::closedir(d);
    }
    // Sorting through reverse iterators puts the highest name first, so "b.ids" is asked before
    // "a.ids" and its answer wins.
    std::sort(names.rbegin(), names.rend());
    return folders_.emplace(dir, std::move(names)).first->second;
}

const kesta::CommandResult &NameSources::lspci()
{
    // The result is kept even when the command failed, so a hanging lspci costs its 20 second
    // limit once per build and not once per device.
    if (!lspci_) {
        kesta::CommandOptions opts;
        opts.timeout_ms = 20000;
        lspci_ = kesta::run_command({"lspci"}, opts);
    }
    return *lspci_;
}

bool lookup(NameSources &sources, const std::string &file, int ven, int dev, int sv, int sd,
            std::string *vendor, std::string *product, bool *sub_matched)
{
    // Cleared before the file is opened, so the caller reads false even when there is no file to
    // search.
    if (sub_matched)
        *sub_matched = false;
    const std::string *text = sources.file(file);
    return text != nullptr && ids_lookup(*text, ven, dev, sv, sd, vendor, product, sub_matched);
}

// Database lookup; true when the databases answered.
bool database_lookup(NameSources &sources, int ven, int dev, int sv, int sd, std::string *vendor,
                     std::string *product)
{
    vendor->clear();
    product->clear();
    // These boards get a combined name from two lookups, one for the device alone and one with its
    // subsystem: "Adapter" and "Board" become "Adapter (Board)". Without a subsystem match the
    // result is false, but *vendor is already set and the caller still uses it.
    if ((sv == 0x1590 || sv == 0x103C) && sd == 0x3381) {
        std::string file = kesta::path(join_dir(kKestaDir, kMpPciIdsName));
        std::string n1, n2, v1, v2;
        bool sub = false;
        lookup(sources, file, ven, dev, -1, -1, &v1, &n1, nullptr);
        lookup(sources, file, ven, dev, sv, sd, &v2, &n2, &sub);
        *vendor = !v2.empty() ? v2 : v1;
        if (!sub)
            return false;
        *product = n1 + " (" + n2 + ")";
        return true;
    }
    for (const char *dir : kFragmentDirs) {
        for (const std::string &file : sources.fragments(dir)) {
            std::string v, p;
            // A file that knows the vendor but not the device also counts as a miss, and its
            // vendor name is dropped because v and p are local to this round.
            if (!lookup(sources, file, ven, dev, sv, sd, &v, &p, nullptr) || v.empty())
                continue;
            // The prefix goes only on names without "QV" in them: for vendor 0x1590 "Adapter"
            // becomes "QVE Adapter", while "QVE Adapter" stays as it is. Names from the
            // kVmwarePciIds fallback get no prefix.
            const char *prefix = ven == 0x103C ? "QV" : ven == 0x1590 ? "QVE" : nullptr;
            if (prefix != nullptr && p.find("QV") == std::string::npos)
                p = std::string(prefix) + " " + p;
            *vendor = v;
            *product = p;
            return true;
        }
    }
    // This may set *vendor and still return false, when the vendor is listed but the device is
    // not.
    return lookup(sources, kesta::path(kVmwarePciIds), ven, dev, sv, sd, vendor, product, nullptr);
}

void fill_names_from(NameSources &sources, PCIDevice &d, const std::string &record_device_name);

// Holds pciLibMutex until the end of the scope, so early returns release it as well. The mutex is
// not recursive: code holding a Lock must not call another function that takes one.
struct Lock {
    Lock() { pthread_mutex_lock(&pciLibMutex); }
    ~Lock() { pthread_mutex_unlock(&pciLibMutex); }
    Lock(const Lock &) = delete;
    Lock &operator=(const Lock &) = delete;
};

// The caller must hold pciLibMutex for the call and for as long as it uses the result.
const PCIDevice *find_device(int bus, int dev, int fn)
{
    for (const PCIDevice &d : g_devices)
        if (d.busNum == bus && d.deviceNum == dev && d.functionNum == fn)
            return &d;
    return nullptr;
}

// *ok tells only whether the file opened, so an empty file gives true with empty text. Text past
// kMax is dropped without an error.
std::string read_file(const std::string &p, bool *ok)
{
    std::ifstream in(p, std::ios::binary);
    *ok = static_cast<bool>(in);
    std::ostringstream ss;
    // The command output of a large host is a few hundred kilobytes; anything
    // far beyond that is not a listing.
    constexpr std::size_t kMax = 16u << 20;
    char buf[65536];
    std::size_t total = 0;
    // The last, short read puts the stream in a failed state, yet gcount still reports its bytes;
    // they are written before the loop condition ends the loop.
    while (in && total < kMax) {
        in.read(buf, sizeof buf);
        std::streamsize n = in.gcount();
        if (n <= 0)
            break;
        ss.write(buf, n);
        total += static_cast<std::size_t>(n);
    }
    return ss.str();
}

}  // namespace

namespace kesta::pci {

std::vector<PCI_SLOT_MAP> build_slot_map(const std::vector<SlotRecord> &records)
{
    std::vector<PCI_SLOT_MAP> map;
    for (const SlotRecord &r : records) {
        if (r.busNum == 0xFF || r.devFuncNum == 0xFF)
            continue;
        map.push_back({r.busNum, r.devFuncNum, r.slotID});
    }
    return map;
}

// Uses its own NameSources, so each call reads the file afresh. The path is opened as given,
// without kesta::path.
bool pci_ids_lookup(const std::string &file, int ven, int dev, int sv, int sd,
                    std::string *vendor, std::string *product, bool *sub_matched)
{
    NameSources sources;
    return lookup(sources, file, ven, dev, sv, sd, vendor, product, sub_matched);
}

// The sources live for this one call, so nothing is cached between calls and each may run lspci
// again; a list build shares one NameSources instead.
void fill_names(PCIDevice &d, const std::string &record_device_name)
{
    NameSources sources;
    fill_names_from(sources, d, record_device_name);
}

}  // namespace kesta::pci

namespace {

// Works in two passes over one position: the first stops just after the vendor's line, the second
// goes on from there through that vendor's indented lines. *vendor is written as soon as its line
// is found, even if the device is then missing.
bool ids_lookup(std::string_view text, int ven, int dev, int sv, int sd, std::string *vendor,
                std::string *product, bool *sub_matched)
{
    // Lines as getline gives them: without their '\n', none after a last
    // line end.
    std::size_t pos = 0;
    auto next_line = [&](std::string &line) {
        if (pos >= text.size())
            return false;
        std::size_t nl = text.find('\n', pos);
        std::size_t end = nl == std::string_view::npos ? text.size() : nl;
        line.assign(text.substr(pos, end - pos));
        pos = nl == std::string_view::npos ? text.size() : nl + 1;
        return true;
    };
    std::string line;
    bool vendor_found = false;
    while (next_line(line)) {
        // Indented lines here belong to vendors already passed over.
        if (line.empty() || line[0] == ' ' || line[0] == '\t')
            continue;
        unsigned id = 0;
        char rest[2];
        // Asks for a hex id followed by some text, so '#' comment lines fail at once. The name
        // starts at column 6, after four digits and two spaces, as in "1234  Name"; the size check
        // keeps substr within the line.
        if (std::sscanf(line.c_str(), "%4x  %1s", &id, rest) == 2 && static_cast<int>(id) == ven &&
            line.size() > 6) {
            *vendor = strip_newline(line.substr(6));
            vendor_found = true;
            break;
        }
    }
    if (!vendor_found)
        return false;

    const bool with_sub = sv >= 0 && sd >= 0;
    char dev_key[16], sub_key[24];
    // Devices and subsystems are compared as text, in lower-case hex padded to four digits and
    // with both spaces: 0x193F gives "193f  ".
    std::snprintf(dev_key, sizeof dev_key, "%04x  ", static_cast<unsigned>(dev & 0xFFFF));
    std::snprintf(sub_key, sizeof sub_key, "%04x %04x  ", static_cast<unsigned>(sv & 0xFFFF),
                  static_cast<unsigned>(sd & 0xFFFF));
    bool device_matched = false;
    bool in_device_block = false;  // subsystem lines count only under device `dev`
    while (next_line(line)) {
        if (!line.empty() && line[0] == '#')
            continue;
        // A blank or unindented line ends the vendor's block. Going further would match devices of
        // the next vendor.
        if (line.empty() || (line[0] != ' ' && line[0] != '\t'))
            break;
        // Counts leading tabs or spaces up to two: one marks a device line, two a subsystem line.
        std::size_t depth = 0;
        while (depth < line.size() && (line[depth] == '\t' || line[depth] == ' ') && depth < 2)
            ++depth;
        std::string body = line.substr(depth);
        if (depth == 1) {
            in_device_block = body.compare(0, std::strlen(dev_key), dev_key) == 0;
            if (in_device_block) {
                *product = strip_newline(body.substr(std::strlen(dev_key)));
                device_matched = true;
                // With a subsystem wanted, the device name is only provisional: the scan goes on
                // and a matching subsystem line below replaces it.
                if (!with_sub)
                    return true;
            }
        } else if (with_sub && in_device_block &&
                   body.compare(0, std::strlen(sub_key), sub_key) == 0) {
            *product = strip_newline(body.substr(std::strlen(sub_key)));
            if (sub_matched)
                *sub_matched = true;
            return true;
        }
    }
    // True here means the device was found but its subsystem was not, so *product holds the plain
    // device name and *sub_matched was not set.
    return device_matched;
}

// Later steps overwrite earlier ones, so their order sets the precedence: database or fallback
// name first, then the product tables, then the listing's name if the field is still empty. The
// ids, class and address fields of d must be filled in before the call.
void fill_names_from(NameSources &sources, PCIDevice &d, const std::string &record_device_name)
{
    // This one device takes its product name straight from the listing, and vendorName is left
    // untouched.
    if (d.vendorID == 0x103C && d.deviceID == 0x193F) {
        copy_text(d.productName, record_device_name);
        return;
    }
    int sv = d.subsystemVendorID, sd = d.subsystemID;
    // Subsystem id 0x3381 has to be among these cases, or the combined-name branch of
    // database_lookup would see -1 instead of the ids it tests for.
    bool use_sub = d.vendorID == 0x1590 || d.vendorID == 0x103C || d.subsystemID == 0x3381 ||
                   d.classCode == PCI_CLASS_NETWORK ||
                   (d.classCode == PCI_CLASS_STORAGE && d.subClassCode != 0x01 &&
                    d.subClassCode != 0x06);
    if (!use_sub)
        sv = sd = -1;

    std::string vendor, product;
    // Only these two vendors are worth a run of lspci; the rest become "Unknown". The vendor name
    // may be known even when this lookup fails.
    if (!database_lookup(sources, d.vendorID, d.deviceID, sv, sd, &vendor, &product)) {
        if (d.vendorID == 0x1590 || d.vendorID == 0x8086)
            product = lspci_product(sources, d.busNum, d.deviceNum, d.functionNum);
        else
            product = "Unknown";
    }
    copy_text(d.vendorName, vendor);
    copy_text(d.productName, product);

    const bool maker_sub = d.subsystemVendorID == 0x103C || d.subsystemVendorID == 0x1590;
    // Done after the database names are copied so that the table's name wins; a missing row or a
    // null pname keeps the database name.
    if (d.classCode == PCI_CLASS_NETWORK && maker_sub) {
        if (const nic_hw_db *row = get_nic_hw_info(d.vendorID, d.deviceID, d.subsystemVendorID,
                                                   d.subsystemID);
            row != nullptr && row->pname != nullptr)
            copy_text(d.productName, row->pname);
    }
    if (d.subClassCode == 0x04 && maker_sub) {
        // Packs the ids the way the table stores them, vendor in the low half: vendor 0x103C with
        // subsystem 0x3344 gives 0x3344103C.
        uint32_t board = static_cast<uint32_t>(d.subsystemVendorID & 0xFFFF) |
                         (static_cast<uint32_t>(d.subsystemID & 0xFFFF) << 16);
        for (const FCA_HBA_LIST &f : kesta::pci::fca_product_table())
            if (f.ulBoardId == board) {
                copy_text(d.productName, f.szHbaQVModel);
                break;
            }
    }
    // "Unknown" is not empty and therefore stays; this catches an lspci run without a line for the
    // device, or a database entry with no name.
    if (d.productName[0] == '\0')
        copy_text(d.productName, record_device_name);
}

}  // namespace

namespace kesta::pci {

// The first pass counts the records to keep, the second reads each record at fixed line distances
// from its label line. A listing with another line order would leave fields at zero or empty.
std::vector<PCIDevice> parse_pci_list(std::string_view text, const std::vector<PCI_SLOT_MAP> &map,
                                      const std::vector<SlotRecord> &records)
{
    const std::vector<std::string> lines = split_lines(text);
    NameSources sources;
    std::size_t capacity = 0;
    for (const std::string &l : lines) {
        if (!has_text(l, "Device Class:"))
            continue;
        int cls = 0;
        if (!scan_hex(l, "   Device Class: 0x%x", &cls))
            continue;
        // The base class is the second byte: 0x0200 gives 0x02 and is counted, 0x0604 gives 0x06
        // and is not.
        int base = (cls >> 8) & 0xFF;
        if (base != 0x06 && base != 0x00)
            ++capacity;
    }
    std::vector<PCIDevice> out;
    if (capacity == 0)
        return out;
    out.reserve(capacity);

    // Past the end it returns a static empty line, so a record cut off at the end of the text
    // fails its scans instead of reading outside the vector.
    auto at = [&](std::size_t i) -> const std::string & {
        static const std::string empty;
        return i < lines.size() ? lines[i] : empty;
    };
    for (std::size_t i = 0; i < lines.size() && out.size() < capacity; ++i) {
        if (!has_text(lines[i], kesta::kPciRecordLabel))
            continue;
        // Value-initialised, so a field that does not parse reads as 0 or as an empty string.
        PCIDevice d{};
        std::string addr = scan_word(lines[i], "Address:", 15);
        copy_text(d.busdevfuncStr, "0" + addr);
        scan_hex(at(i + 1), "   Segment: 0x%x", &d.segmentNum);
        scan_hex(at(i + 2), "   Bus: 0x%x", &d.busNum);
        scan_hex(at(i + 3), "   Slot: 0x%x", &d.deviceNum);
        scan_hex(at(i + 4), "   Function: 0x%x", &d.functionNum);
        copy_text(d.devName, scan_word(at(i + 5), "VMkernel Name:", 127));
        std::string devname = after_colon(at(i + 7), 127);
        // Drops a leading bracketed part: "<x> Name" gives "Name". A '<' with no "> " after it
        // leaves no name at all.
        if (!devname.empty() && devname[0] == '<') {
            std::size_t gt = devname.find("> ");
            devname = gt == std::string::npos ? std::string() : devname.substr(gt + 2);
        }
        scan_hex(at(i + 10), "   Vendor ID: 0x%x", &d.vendorID);
        scan_hex(at(i + 11), "   Device ID: 0x%x", &d.deviceID);
        scan_hex(at(i + 12), "   SubVendor ID: 0x%x", &d.subsystemVendorID);
        scan_hex(at(i + 13), "   SubDevice ID: 0x%x", &d.subsystemID);
        int cls = 0;
        scan_hex(at(i + 14), "   Device Class: 0x%x", &cls);
        d.classCode = (cls >> 8) & 0xFF;
        d.subClassCode = cls & 0xFF;
        // Bridges and records without a class are not listed. The scan goes
        // on line by line rather than skipping the record's length, so a
        // short (garbled) record cannot hide the next one.
        if (d.classCode == PCI_CLASS_BRIDGE || d.classCode == 0x00)
            continue;
        scan_hex(at(i + 16), "   Programming Interface: 0x%x", &d.progIF);
        scan_hex(at(i + 17), "   Revision ID: 0x%x", &d.revisionID);
        int irq = 0;
        if (scan_int(at(i + 19), "   IRQ: %d", &irq))
            d.IRQ = irq & 0xFF;
        copy_text(d.driverName, scan_word(at(i + 25), "Module Name:", 127));
        int phys = 0;
        // Both 0 and 255 end up as 0, which below means that the listing gives no slot. The mask
        // comes first, so -1 also turns into 255 and then 0.
        if (scan_int(at(i + 27), "   Physical Slot: %d", &phys)) {
            phys &= 0xFF;
            if (phys == 255)
                phys = 0;
        }
        std::string descr = after_colon(at(i + 28), 127);
        copy_text(d.slotDescr, descr);

        d.status = 16;
        std::snprintf(d.revisionStr, sizeof d.revisionStr, "%02x", d.revisionID & 0xFF);
        // Must follow the scans above, since the lookup depends on the ids, the class and the bus
        // address.
        fill_names_from(sources, d, devname);

        int slot = 0;
        // The upper five bits of devfn are the device number, so every function of a device gets
        // the same slot: 0x18 and 0x1A both mean device 3.
        for (const PCI_SLOT_MAP &m : map)
            if (m.bus == d.busNum && ((m.devfn >> 3) & 0x1F) == d.deviceNum) {
                slot = m.slot;
                break;
            }
        // Settled before the fallbacks below, so a slot number taken from the listing or its
        // description keeps type 1.
        d.slotType = slot_type_for(slot, slot != 0, records);
        if (slot == 0) {
            slot = phys;
            // Last resort is a number in the description: "PCI Slot 3" gives 3. The lower-case
            // spelling is tried when the first is absent or has no number after it; otherwise the
            // slot stays 0.
            if (slot < 1) {
                const char *p = std::strstr(d.slotDescr, "Slot");
                int n = 0;
                if (p != nullptr && std::sscanf(p, "Slot %d", &n) == 1)
                    slot = n;
                else if ((p = std::strstr(d.slotDescr, "slot")) != nullptr &&
                         std::sscanf(p, "slot %d", &n) == 1)
                    slot = n;
            }
        }
        d.slot = slot;
        out.push_back(d);
    }
    return out;
}

}  // namespace kesta::pci

// Returns -1 without touching anything if the list is already built. Otherwise the value is the
// listing command's status if it ran, or else 0 or -1 depending on whether a slot map could be
// made; the list becomes usable in either case.
int PCIinit()
{
    if (g_initialised)
        return -1;
    const std::string pcilist = join_dir(kKestaDir, kPciListName);

    int result = -1;
    g_slot_records.clear();
    if (kesta::pci::read_slot_records(&g_slot_records) == 0) {
        g_slot_map = kesta::pci::build_slot_map(g_slot_records);
        result = g_slot_map.empty() ? -1 : 0;
    }

    // The listing is made once and then read as it is, even when stale; a
    // failed one is not kept and leaves the list empty until the next start.
    kesta::PciListing listing =
        kesta::pci_listing(pcilist, 120000, [](const char *line) { snmp_log(LOG_ERR, "PCIinit(): %s\n", line); });
    // Replaces the slot map's result, so once the command has run, missing slot records no longer
    // show in the return value.
    if (listing.ran)
        result = listing.status;
    // Done outside the lock because naming may wait for lspci; lookups meanwhile return -1 at once
    // instead of blocking.
    std::vector<PCIDevice> devices = kesta::pci::parse_pci_list(listing.text, g_slot_map, g_slot_records);
    if (!listing.text.empty() && devices.empty())
        snmp_log(LOG_ERR, "PCIinit(): no PCI function found in %s\n", kesta::path(pcilist).c_str());
    {
        // List and flag change under one lock, so a reader sees either no list or the complete
        // one.
        Lock lock;
        g_devices = std::move(devices);
        g_initialised = true;
    }
    return result;
}

// Tables and records already handed out are separate copies and stay usable afterwards.
int PCI_deInit()
{
    Lock lock;
    g_slot_records.clear();
    g_slot_records.shrink_to_fit();
    g_slot_map.clear();
    g_slot_map.shrink_to_fit();
    g_devices.clear();
    g_devices.shrink_to_fit();
    g_initialised = false;
    // The mutex is statically initialised and stays usable, so a later
    // PCIinit (tests, a restart of the module) works without re-creating it.
    return 0;
}

// A classCode of 0 or less selects every device. The table stored in *pTbl belongs to the caller,
// who must release it with free(). With a null pTbl the call only counts.
int getPciDeviceInfo(PCIDevice **pTbl, unsigned *devCount, int classCode)
{
    Lock lock;
    if (!g_initialised)
        return -1;
    std::size_t n = 0;
    for (const PCIDevice &d : g_devices)
        if (classCode <= 0 || d.classCode == classCode)
            ++n;
    // At least one element is requested because calloc may return null for zero, which would look
    // like a failure; no match thus gives a valid pointer and a count of 0.
    auto *tbl = static_cast<PCIDevice *>(std::calloc(n ? n : 1, sizeof(PCIDevice)));
    if (tbl == nullptr)
        return -1;
    // The same test under the same lock selects exactly the n devices counted above, so k cannot
    // run past the table.
    std::size_t k = 0;
    for (const PCIDevice &d : g_devices)
        if (classCode <= 0 || d.classCode == classCode)
            tbl[k++] = d;
    if (pTbl)
        *pTbl = tbl;
    else
        std::free(tbl);
    if (devCount)
        *devCount = static_cast<unsigned>(n);
    return 0;
}

// Gives the slot worked out during parsing, fallbacks included; 0 with a successful return means
// that none was known. A null slot makes this a test of whether the device exists.
int getPCIDeviceSlotNum(int bus, int dev, int fn, unsigned *slot)
{
    Lock lock;
    if (!g_initialised)
        return -1;
    const PCIDevice *d = find_device(bus, dev, fn);
    if (d == nullptr)
        return -1;
    if (slot)
        *slot = static_cast<unsigned>(d->slot);
    return 0;
}

// Answers from the slot map alone, without the listing's physical slot or description, so it can
// give 0 where getPCIDeviceSlotNum gives a number. No match is not an error: *slot is 0 and so is
// the return value.
int getPCISlotNum(int bus, int dev, int fn, int *slot)
{
    (void)fn;  // a slot holds the whole device
    if (slot == nullptr)
        return 0;
    *slot = 0;
    for (const PCI_SLOT_MAP &m : g_slot_map)
        if (m.bus == bus && ((m.devfn >> 3) & 0x1F) == dev) {
            *slot = m.slot;
            break;
        }
    return 0;
}

// Only the low 16 bits of each id count, because the table's fields are signed and wider. The row
// belongs to the product table and must not be freed. Takes no lock, so fill_names_from and lock
// holders can call it.
const nic_hw_db *get_nic_hw_info(unsigned ven, unsigned dev, unsigned subven, unsigned subdev)
{
    for (const nic_hw_db &r : kesta::pci::nic_product_table())
        if ((static_cast<unsigned>(r.pci_ven) & 0xFFFF) == (ven & 0xFFFF) &&
            (static_cast<unsigned>(r.pci_dev) & 0xFFFF) == (dev & 0xFFFF) &&
            (static_cast<unsigned>(r.pci_sub_ven) & 0xFFFF) == (subven & 0xFFFF) &&
            (static_cast<unsigned>(r.pci_sub_dev) & 0xFFFF) == (subdev & 0xFFFF))
            return &r;
    return nullptr;
}

// Board ids hold the subsystem vendor in the low half. On a match the whole model array is copied,
// so pModelName needs 128 bytes. *pFCoE is written only on a match, so callers should set it
// beforehand.
int getFcaHostCntlrModel(int BoardID, char *pModelName, int *pFCoE)
{
    DEBUGMSGTL(("fcahc:", "getFcaHostCntlrModel:  BoardID is 0x%X\n", static_cast<unsigned>(BoardID)));
    for (const FCA_HBA_LIST &f : kesta::pci::fca_product_table()) {
        if (f.ulBoardId != static_cast<uint32_t>(BoardID))
            continue;
        if (pModelName) {
            std::memcpy(pModelName, f.szHbaQVModel, sizeof f.szHbaQVModel);
            pModelName[sizeof f.szHbaQVModel - 1] = '\0';
        }
        // The flag is read from the model's name: either word in it gives 1.
        int fcoe = (std::strstr(f.szHbaQVModel, "Converged") != nullptr ||
                    std::strstr(f.szHbaQVModel, "Plyx") != nullptr)
                       ? 1
                       : 0;
        if (pFCoE)
            *pFCoE = fcoe;
        DEBUGMSGTL(("fcahc:", "   Found matching FCHBA.  Returning FCA Model [ %d]  and fcoe flag [%d]\n",
                    f.bRegModel, fcoe));
        return f.bRegModel;
    }
    if (pModelName)
        std::strcpy(pModelName, "Generic FCHBA Model");
    DEBUGMSGTL(("fcahc:", "   Matching FCHBA Not Found.  Returning FCA Model   %d\n", 18));
    return 18;
}

// Copies the full fixed-size arrays, whatever the length of the text, while the lock still
// protects the device.
int getPCIDeviceNameFromBusDevFn(int bus, int dev, int fn, char *vendorName, char *productName)
{
    Lock lock;
    const PCIDevice *d = g_initialised ? find_device(bus, dev, fn) : nullptr;
    if (d == nullptr)
        return -1;
    if (vendorName)
        std::memcpy(vendorName, d->vendorName, sizeof d->vendorName);
    if (productName)
        std::memcpy(productName, d->productName, sizeof d->productName);
    return 0;
}

int getPCIDeviceRevisionStr(int bus, int dev, int fn, char *revisionStr)
{
    Lock lock;
    const PCIDevice *d = g_initialised ? find_device(bus, dev, fn) : nullptr;
    if (d == nullptr)
        return -1;
    if (revisionStr)
        std::memcpy(revisionStr, d->revisionStr, sizeof d->revisionStr);
    return 0;
}

// Gives the number behind the revision text: 10 here is "0a" there.
int getPCIDeviceRevision(int bus, int dev, int fn, int *revision)
{
    Lock lock;
    const PCIDevice *d = g_initialised ? find_device(bus, dev, fn) : nullptr;
    if (d == nullptr)
        return -1;
    if (revision)
        *revision = d->revisionID;
    return 0;
}

// PCIDevice holds no pointers, so the copy stays complete even after PCI_deInit.
int getPCIDevice(int bus, int dev, int fn, PCIDevice *out)
{
    Lock lock;
    const PCIDevice *d = g_initialised ? find_device(bus, dev, fn) : nullptr;
    if (d == nullptr)
        return -1;
    if (out)
        *out = *d;
    return 0;
}

// A subsystem match anywhere in the list wins over a vendor and device match, which is tried only
// when the first pass finds nothing. Only devices present in this host's list can be named.
int getPCIDeviceNameFromPCIids(int ven, int dev, int subven, int subdev, char *vendorName,
                               char *productName)
{
    Lock lock;
    if (!g_initialised)
        return -1;
    const PCIDevice *hit = nullptr;
    for (const PCIDevice &d : g_devices)
        if (d.subsystemVendorID == subven && d.subsystemID == subdev) {
            hit = &d;
            break;
        }
    if (hit == nullptr)
        for (const PCIDevice &d : g_devices)
            if (d.vendorID == ven && d.deviceID == dev) {
                hit = &d;
                break;
            }
    if (hit == nullptr)
        return -1;
    if (vendorName)
        std::memcpy(vendorName, hit->vendorName, sizeof hit->vendorName);
    if (productName)
        std::memcpy(productName, hit->productName, sizeof hit->productName);
    return 0;
}

// Reads the file directly and needs no device list, so it works before PCIinit. The limits are
// those of a PCI address: 8 bits of bus, 5 of device, 3 of function.
int getPCIConfigHeader(int bus, int dev, int fn, unsigned char *header64)
{
    if (header64 == nullptr || bus < 0 || bus > 0xFF || dev < 0 || dev > 0x1F || fn < 0 || fn > 7)
        return -1;
    char name[64];
    // Bus 2, device 0, function 1 gives "/proc/bus/pci/02/00.1".
    std::snprintf(name, sizeof name, "%s/%2.2x/%2.2x.%1.1x", "/proc/bus/pci", bus, dev, fn);
    std::ifstream in(kesta::path(name), std::ios::binary);
    if (!in)
        return -1;
    in.read(reinterpret_cast<char *>(header64), 64);
    // Fewer than 64 bytes count as failure, though header64 may already be partly overwritten by
    // then.
    return in.gcount() == 64 ? 0 : -1;
}
