/*
 * Turns two process listing files into the rows of two SNMP tables. Each load function first calls
 * read_listing, which takes a new file if its marker is there, finds the columns from the header
 * line, cuts every process line at those columns and replaces the static listing for that table.
 * The load function then builds rows from that static listing, so a load without a new or usable
 * file still serves the previous processes. The column positions must come from the same file as
 * the lines they cut, because the name and command are found by offset and not by word.
 */
#include "hostdata.h"

#include "kesta_dc.h"
#include "mibtable.h"

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace {

// One parsed process line. The strings come from 128-byte buffers, so each holds at most 127
// characters.
struct Process {
    int pid;
    std::string name, path, params;
};

// The last good listing of each table; rows are rebuilt from it at every
// load.
struct Listing {
    std::vector<Process> procs;
    bool valid = false;
};
// One listing per table, because each has its own file and marker and may be renewed without the
// other.
Listing g_hr, g_vqx;

// Copies at most max characters and then writes the terminator, so dst needs room for max + 1
// bytes: a limit of 127 goes with a char[128].
void copy_bounded(char *dst, std::string_view src, std::size_t max)
{
    std::size_t n = std::min(src.size(), max);
    // An empty view may carry a null pointer, which memcpy must not be given even for zero bytes.
    if (n != 0)
        std::memcpy(dst, src.data(), n);
    dst[n] = '\0';
}

// Reads one listing into `out`: false when there is nothing new to read
// (no marker, or the file could not be used). The file and its marker are
// consumed either way once the marker was there.
bool read_listing(const char *file, const char *marker, const char *loader_name, Listing &out)
{
    if (kesta::done_wait(marker) != 0)
        return false;
    std::string text;
    switch (kesta::read_work_file(file, text)) {
    case kesta::WorkFile::ok:
        break;
    case kesta::WorkFile::untrusted:
        snmp_log(LOG_ERR, "%s: ignoring %s: not owned by root\n", loader_name, file);
        kesta::remove_file(marker);
        return false;
    default:
        snmp_log(LOG_ERR, "Unable to open %s\n", file);
        kesta::remove_file(marker);
        return false;
    }
    if (text.find_first_not_of(" \t\r\n") == std::string::npos) {
        // A host always runs processes: an empty listing is a command that
        // failed, not news, and the last good listing stays.
        snmp_log(LOG_WARNING, "%s: %s is empty; the last listing stays\n", loader_name, file);
        kesta::remove_file(file);
        kesta::remove_file(marker);
        return false;
    }
    std::vector<std::string> lines;
    // Splits at line feeds. A last line without one is still kept, and a final line feed adds no
    // empty line. Each line is cut to 1023 bytes after its carriage return is dropped.
    for (std::string_view t = text; !t.empty();) {
        std::size_t nl = t.find('\n');
        std::string_view l = t.substr(0, nl);
        t.remove_prefix(nl == std::string_view::npos ? t.size() : nl + 1);
        if (!l.empty() && l.back() == '\r')
            l.remove_suffix(1);
        lines.emplace_back(l.substr(0, 1023));
    }
    if (!lines.empty() && lines[0].find("Id") == std::string::npos) {
        snmp_log(LOG_ERR, "Unexpected contents in %s file.  %s() Failed.\n", file, loader_name);
        kesta::remove_file(file);
        kesta::remove_file(marker);
        return false;  // the last good listing stays
    }
    int namecol = 0, namelen = 0, cmdcol = 0;
    if (!lines.empty())
        cmdcol = get_command_name_column_num(lines[0].data(), &namecol, &namelen);
    std::vector<Process> procs;
    // The first two lines are the header and the row of dashes under it.
    for (std::size_t i = 2; i < lines.size(); ++i) {
        std::string &l = lines[i];
        // A line that does not start with a process ID (a blank last line)
        // is not a process.
        std::size_t b = l.find_first_not_of(" \t");
        if (b == std::string::npos || l[b] < '0' || l[b] > '9')
            continue;
        int pid = 0;
        char name[128], path[128], prm[128];
        get_process_info(l.data(), cmdcol, namecol, namelen, &pid, nullptr, name, nullptr, path,
                         prm);
        procs.push_back({pid, name, path, prm});
    }
    // The old listing is replaced after the whole file has been parsed, so no earlier return can
    // leave it half changed.
    out.procs = std::move(procs);
    out.valid = true;
    kesta::remove_file(file);
    kesta::remove_file(marker);
    return true;
}

}  // namespace

// Returns the offset of "Command" and gives the start and width of the name column. With "Name" at
// 17 and "Security" at 27 the width is 27 - 17 - 1 = 9, leaving out the blank between the columns.
// A missing word counts as offset 0, and the width is 0 unless "Name" comes before "Security".
int get_command_name_column_num(char *header, int *namecol, int *namelen)
{
    std::string_view h = header ? header : "";
    auto pos = [&h](const char *w) {
        std::size_t p = h.find(w);
        return p == std::string_view::npos ? 0 : static_cast<int>(p);
    };
    int cmd = pos("Command");
    int name = pos("Name");
    int security = pos("Security");
    if (namecol)
        *namecol = name;
    if (namelen)
        *namelen = name < security ? security - name - 1 : 0;
    return cmd;
}

// Takes the process ID, cidstr and pdomain by word, but the name and command by column offset. Any
// output pointer may be null to skip that field; each text buffer given must hold 128 bytes.
void get_process_info(char *line, int cmdcol, int namecol, int namelen, int *pid, char *cidstr,
                      char *pname, char *pdomain, char *ppath, char *pprm)
{
    std::string_view l = line ? line : "";
    // Returns the nth blank-separated word, counting from 1, or an empty view when the line has
    // fewer words.
    auto word = [&l](int n) {
        std::size_t p = 0;
        for (int i = 1;; ++i) {
            p = l.find_first_not_of(" \t", p);
            if (p == std::string_view::npos)
                return std::string_view();
            std::size_t e = l.find_first_of(" \t", p);
            if (e == std::string_view::npos)
                e = l.size();
            if (i == n)
                return l.substr(p, e - p);
            p = e;
        }
    };
    if (pid) {
        std::string_view w = word(1);
        *pid = 0;
        // from_chars leaves the 0 in place when the word is no number or does not fit an int.
        std::from_chars(w.data(), w.data() + w.size(), *pid);
    }
    if (cidstr)
        copy_bounded(cidstr, word(2), 127);
    if (pdomain)
        copy_bounded(pdomain, word(4), 127);
    // A line shorter than the column gives an empty view; substr alone would throw for an offset
    // past the end.
    auto from = [&l](int col) {
        return col >= 0 && static_cast<std::size_t>(col) < l.size() ? l.substr(col) : std::string_view();
    };
    // The name keeps its padding blanks, such as "hostd    " for a width of 9. A negative width is
    // raised to 0, since as a size it would become huge.
    if (pname)
        copy_bounded(pname, from(namecol).substr(0, std::max(namelen, 0)), 127);
    std::string_view cmd = from(cmdcol);
    std::string_view path, prm;
    if (!cmd.empty() && cmd.front() != ' ') {
        std::size_t blank = cmd.find(' ');
        path = cmd.substr(0, blank);
        // Parameters start after exactly one blank and end at the first double blank. "/bin/foo -a
        // -b      " gives "-a -b", while "/bin/foo  -x" gives none.
        if (blank != std::string_view::npos && blank + 1 < cmd.size() && cmd[blank + 1] != ' ') {
            std::string_view rest = cmd.substr(blank + 1);
            prm = rest.substr(0, rest.find("  "));
        }
    }
    if (ppath)
        copy_bounded(ppath, path, 127);
    if (pprm)
        copy_bounded(pprm, prm, 127);
}

int HHSWdone_wait()
{
    return kesta::done_wait(HHSWdone);
}

int HCSWdone_wait()
{
    return kesta::done_wait(HCSWdone);
}

// Builds a row without inserting it; the container argument is unused. The caller must insert the
// row or free it.
hrSWRunTable_entry *hrSWRunTable_createEntry(netsnmp_container *, oid index)
{
    auto *e = kesta::alloc_row<hrSWRunTable_entry>();
    if (e == nullptr)
        return nullptr;
    e->hrSWRunIndex = index;
    kesta::set_row_index(e->oid_index, &e->hrSWRunIndex, 1);
    e->hrSWRunType = 4;
    e->hrSWRunStatus = 1;
    return e;
}

void hrSWRunTable_freeEntry(hrSWRunTable_entry *entry)
{
    std::free(entry);
}

// Returns -1 while no good listing has ever been read, or when a row cannot be allocated. The
// result of read_listing is ignored because having nothing new is no error here.
int netsnmp_arch_hrSWRun_container_load(netsnmp_container *container)
{
    read_listing(hrSwrunFile, HHSWdone, "netsnmp_arch_hrSWRun_container_load", g_hr);
    if (!g_hr.valid)
        return -1;
    for (const Process &p : g_hr.procs) {
        // hrSWRunIndex runs from 1 to 2147483647: a process ID outside
        // that range has no row, nor has one already in the table.
        if (p.pid < 1 || kesta::find_row(container, {static_cast<oid>(p.pid)}))
            continue;
        hrSWRunTable_entry *e = hrSWRunTable_createEntry(container, static_cast<oid>(p.pid));
        if (e == nullptr) {
            std::fputs("Unable to allocate entry for hrSWRun container", stderr);
            return -1;
        }
        e->hrSWRunID[0] = e->hrSWRunID[1] = 0;
        e->hrSWRunID_len = 2;
        kesta::set_octets(e->hrSWRunName, e->hrSWRunName_len, p.name);
        kesta::set_octets(e->hrSWRunPath, e->hrSWRunPath_len, p.path);
        kesta::set_octets(e->hrSWRunParameters, e->hrSWRunParameters_len, p.params);
        // A row the container refuses still belongs to this function, so it is freed and the loop
        // goes on.
        if (CONTAINER_INSERT(container, e) != 0)
            hrSWRunTable_freeEntry(e);
    }
    return 0;
}

netsnmp_swrun_entry_t *netsnmp_swrun_entry_create(unsigned index)
{
    auto *e = kesta::alloc_row<netsnmp_swrun_entry_t>();
    if (e == nullptr)
        return nullptr;
    e->hrSWRun_index = index;
    kesta::set_row_index(e->oid_index, &e->hrSWRun_index, 1);
    e->hrSWRun_monitor = 1;
    e->hrSWRun_state = 2;
    e->hrSWRun_count = 1;
    e->hrSWRun_CountMin = 1;
    e->hrSWRun_CountMax = 1;
    e->hrSWRun_Status = 2;
    e->hrSWRun_ConfigStatus = 1;
    e->hrSWRun_RedundancyMode = 1;
    return e;
}

void netsnmp_swrun_entry_free(netsnmp_swrun_entry_t *entry)
{
    std::free(entry);
}

// Unlike the hrSWRun table, rows are numbered 1, 2, 3 by their place in the listing and the
// process ID is stored as text. Process ID 0 and repeated IDs therefore get rows too, and a
// process may change its index from one listing to the next.
int netsnmp_arch_swrun_table_container_load(netsnmp_container *container)
{
    read_listing(hostSwrunFile, HCSWdone, "netsnmp_arch_swrun_container_load", g_vqx);
    if (!g_vqx.valid)
        return -1;
    unsigned row = 0;
    for (const Process &p : g_vqx.procs) {
        netsnmp_swrun_entry_t *e = netsnmp_swrun_entry_create(++row);
        if (e == nullptr) {
            std::fputs("Unable to allocate entry for hrSWRun container", stderr);
            return -1;
        }
        std::snprintf(e->hrSWRun_Identifier, sizeof e->hrSWRun_Identifier, "%d", p.pid);
        // The limit of 64 excludes the terminator, so the field needs at least 65 bytes.
        copy_bounded(e->hrSWRun_name, p.name, 64);
        if (CONTAINER_INSERT(container, e) != 0)
            netsnmp_swrun_entry_free(e);
    }
    return 0;
}
