/*
 * Turns the collector's df listing and memory line into file-system rows and four memory globals.
 * A table load parses a listing only when HFSYSdone_wait() returns 0, stores the records in
 * g_fsys, and then builds its rows from that store rather than from the text. A load without a
 * fresh listing therefore yields the previous rows again. update_mem_info() works apart from this
 * and writes straight into the globals, which keep their old values when the file cannot be used.
 */
#include "hostdata.h"

#include "kesta_dc.h"
#include "kesta_globals.h"
#include "mibtable.h"
#include "utils.h"

#include <charconv>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

int TotalPhysMemSz = 0;
int FreePhysMemSz = 0;
int TotalPagingMemSz = 0;
int FreePagingMemSz = 0;

namespace {

// One parsed df line, with the sizes already divided down to megabytes, so the load copies them
// unchanged.
struct FsRecord {
    std::string path, device;
    uint64_t size, used, avail;
};

// The last good listing, rows are rebuilt from it at every load.
std::vector<FsRecord> g_fsys;
// Set by the first listing that is not blank and never cleared. It separates "nothing read yet",
// where the load returns -1, from a listing that held only a header, which gives no rows but
// returns 0.
bool g_fsys_valid = false;
// A memory file of another owner stays in place and is met on every GET of
// the memory objects: it is logged when it appears and when it has gone.
bool g_mem_file_foreign = false;

void note_mem_file_foreign(bool foreign)
{
    if (foreign == g_mem_file_foreign)
        return;
    g_mem_file_foreign = foreign;
    if (foreign)
        snmp_log(LOG_ERR, "vqxHostMem: ignoring %s: not owned by root; the memory values stay\n",
                 hostMemFile);
    else
        snmp_log(LOG_INFO, "vqxHostMem: the foreign-owned %s is gone\n", hostMemFile);
}

// The words are views into `line`, so the text behind it must outlive the result. Runs of blanks
// give no empty words.
std::vector<std::string_view> words(std::string_view line)
{
    std::vector<std::string_view> w;
    std::size_t pos = 0;
    while ((pos = line.find_first_not_of(" \t\r\n", pos)) != std::string_view::npos) {
        std::size_t end = line.find_first_of(" \t\r\n", pos);
        if (end == std::string_view::npos)
            end = line.size();
        w.push_back(line.substr(pos, end - pos));
        pos = end;
    }
    return w;
}

bool to_u64(std::string_view s, uint64_t &v)
{
    // The word must be digits to its end: "12K" stops at the K and is refused, as are an empty
    // word, a minus sign and a value beyond 64 bits.
    s = s.substr(0, 29);
    auto r = std::from_chars(s.data(), s.data() + s.size(), v);
    return r.ec == std::errc() && r.ptr == s.data() + s.size();
}

// df output: a header, then "filesystem size used available use% mount".
// Lines without six words or with a bad number are skipped.
std::vector<FsRecord> parse_df(std::string_view text)
{
    std::vector<FsRecord> out;
    bool header = true;
    while (!text.empty()) {
        std::size_t nl = text.find('\n');
        std::string_view line = text.substr(0, nl);
        // Moves on before any `continue` below, so a skipped line cannot be met again; a last line
        // without a line end empties the text.
        text.remove_prefix(nl == std::string_view::npos ? text.size() : nl + 1);
        if (header) {
            header = false;
            continue;
        }
        line = line.substr(0, 3071);
        std::vector<std::string_view> w = words(line);
        if (w.size() < 6)
            continue;
        FsRecord r;
        if (!to_u64(w[1], r.size) || !to_u64(w[2], r.used) || !to_u64(w[3], r.avail)) {
            snmp_log(LOG_ERR, "vqxHoFileSysTable: skipping unreadable line for %.*s\n",
                     static_cast<int>(std::min<std::size_t>(w[0].size(), 256)), w[0].data());
            continue;
        }
        // Both units reach the same figure: 5368709120 bytes / 1048576 and 5242880 kilobytes /
        // 1024 are each 5120. The division truncates, so less than one megabyte reads 0.
        const uint64_t unit = isVMwareESXi_5 != 0 ? 1048576u : 1024u;  // bytes or kilobytes
        r.size /= unit;
        r.used /= unit;
        r.avail /= unit;
        r.path = std::string(w[0].substr(0, 1024));
        r.device = std::string(w[5].substr(0, 1024));
        out.push_back(std::move(r));
    }
    return out;
}

}  // namespace

netsnmp_fsys_info *netsnmp_filesys_entry_create(int index)
{
    auto *e = kesta::alloc_row<netsnmp_fsys_info>();
    if (e == nullptr)
        return nullptr;
    e->idx = static_cast<oid>(index);
    kesta::set_row_index(e->oid_index, &e->idx, 1);
    // The load overwrites the first three; the listing carries nothing for the two inums fields,
    // which keep this maximum.
    e->size = e->used = e->avail = e->inums_total = e->inums_avail = UINT64_MAX;
    return e;
}

void netsnmp_filesys_entry_free(netsnmp_fsys_info *entry)
{
    std::free(entry);
}

int HFSYSdone_wait()
{
    return kesta::done_wait(HFSYSdone);
}

int netsnmp_arch_filesys_table_container_load(netsnmp_container *container)
{
    if (HFSYSdone_wait() == 0) {
        std::string text;
        switch (kesta::read_work_file(hostFsysFile, text)) {
        case kesta::WorkFile::ok:
            if (text.find_first_not_of(" \t\r\n") == std::string::npos) {
                // A df that printed nothing failed: the last listing stays.
                snmp_log(LOG_WARNING, "vqxHoFileSysTable: %s is empty; the last listing stays\n",
                         hostFsysFile);
            } else {
                g_fsys = parse_df(text);
                g_fsys_valid = true;
            }
            // A parsed and a blank listing are both consumed; a foreign-owned one is left in
            // place.
            kesta::remove_file(hostFsysFile);
            break;
        case kesta::WorkFile::untrusted:
            snmp_log(LOG_ERR, "vqxHoFileSysTable: ignoring %s: not owned by root\n", hostFsysFile);
            break;
        default:
            snmp_log(LOG_ERR, "Unable to open %s\n", hostFsysFile);
            break;
        }
        // The marker goes after the listing has been dealt with, whatever the outcome was.
        kesta::remove_file(HFSYSdone);
    }
    if (!g_fsys_valid)
        return -1;
    int index = 0;
    for (const FsRecord &r : g_fsys) {
        // Indexes start at 0 and follow the listing's order; a row the container refuses still
        // uses up its number.
        netsnmp_fsys_info *e = netsnmp_filesys_entry_create(index++);
        if (e == nullptr) {
            snmp_log(LOG_ERR, "Unable to allocate an entry for filesys table !!\n");
            return -1;
        }
        kesta::set_text(e->path, r.path);
        kesta::set_text(e->device, r.device);
        e->size = r.size;
        e->used = r.used;
        e->avail = r.avail;
        if (CONTAINER_INSERT(container, e) != 0)
            netsnmp_filesys_entry_free(e);
    }
    return 0;
}

void update_mem_info()
{
    // The marker exists for the whole read and is removed at the end on every path. If it cannot
    // be made, nothing is read and the old values stay.
    if (!kesta::touch_marker(vqxhomemstr)) {
        snmp_log(LOG_ERR, "%s: Failed to create runfile %s.\n", _getTime(), vqxhomemstr);
        return;
    }
    std::string text;
    switch (kesta::read_work_file(hostMemFile, text, 1023)) {
    case kesta::WorkFile::ok: {
        std::string_view line = std::string_view(text).substr(0, text.find('\n'));
        // The order of these pointers is the order of the numbers in the file's first line.
        int *dest[] = {&TotalPhysMemSz, &FreePhysMemSz, &TotalPagingMemSz, &FreePagingMemSz};
        const char *p = line.data(), *end = line.data() + line.size();
        for (int *d : dest) {
            while (p < end && (*p == ' ' || *p == '\t'))
                ++p;
            int v = 0;
            auto r = std::from_chars(p, end, v);
            // Numbers before the bad one are already stored and later ones keep their old values:
            // "4096 1024 x" sets the two physical values and leaves both paging values alone.
            if (r.ec != std::errc())
                break;
            *d = v;
            p = r.ptr;
        }
        kesta::remove_file(hostMemFile);
        note_mem_file_foreign(false);
        break;
    }
    // No error: the file is removed after each good read, so between the collector's passes the
    // last values stand.
    case kesta::WorkFile::missing:
        note_mem_file_foreign(false);
        break;
    case kesta::WorkFile::untrusted:
        note_mem_file_foreign(true);
        break;
    case kesta::WorkFile::unreadable:
        snmp_log(LOG_ERR, "vqxHostMem: Unable to open file %s\n", hostMemFile);
        break;
    }
    kesta::remove_file(vqxhomemstr);
}
