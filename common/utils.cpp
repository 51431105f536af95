/*
 * Gives the agents their common helpers: bounded syslog lines, shell commands, time and string
 * functions, a table of installed packages and a periodically refreshed entity MIB file. The
 * package table is built by scanning two folders and parsing each accepted file line by line into
 * a zeroed row. It lives in two globals behind a mutex that init_sw_installed_table creates, so
 * init comes before any lock, and code that rebuilds or walks the table holds the lock. The MIB
 * file is rewritten from the processor's address and a community setting once its waiting period
 * has passed.
 */
#include "utils.h"

#include "kesta_clock.h"
#include "kesta_command.h"
#include "kesta_paths.h"
#include "kesta_syslog.h"
#include "kesta_workfile.h"
#include "mp_request.h"

#include <net-snmp/net-snmp-config.h>
#include <net-snmp/net-snmp-includes.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <pthread.h>
#include <string>
#include <sys/sysinfo.h>
#include <sys/time.h>
#include <syslog.h>
#include <ctime>

const char *kesta_syslog_ident = "kestahelper";
const char *dhx_syslog_ident = "kesta-dhx";

// Pointer and count change together: either null and 0, or an array with at least one row. A
// rebuild frees the array, so a pointer kept from before it is no longer valid.
sw_table *pSW_installed_table = nullptr;
int SW_installed_count = 0;

namespace {

pthread_mutex_t swtblMutex;
pthread_mutexattr_t swtblMutexAttr;
// Tells whether the mutex exists. It is read without a lock, so init and deinit belong where no
// other thread uses the table.
bool swtbl_mutex_ready = false;

// The earliest time of the next refresh; 0 makes the next call due at once.
std::time_t timeToUpdateLumoIP = 0;

void vlog(const char *ident, const char *format, va_list ap)
{
    // Longer text is cut to 511 bytes; vsnprintf terminates it in either case.
    char msg[512];
    std::vsnprintf(msg, sizeof msg, format, ap);
    kesta::syslog_send(ident, LOG_USER, LOG_INFO, msg);
}

template <std::size_t N>
void copy_field(char (&dst)[N], const char *src, std::size_t len)
{
    std::size_t n = std::min(len, N - 1);
    std::memcpy(dst, src, n);
    dst[n] = '\0';
}

// Sets only the fields whose tags are found, so the caller has to pass a zeroed entry for the rest
// to read as empty strings.
void fill_entry(FILE *f, sw_table &e)
{
    struct Tag {
        const char *open;
        const char *close;
        char *field;
        std::size_t size;
    };
    const Tag tags[] = {
        {"<name>", "</name>", e.name, sizeof e.name},
        {"<version>", "</version>", e.version, sizeof e.version},
        {"<vendor>", "</vendor>", e.vendor, sizeof e.vendor},
        {"<summary>", "</summary>", e.summary, sizeof e.summary},
        {"<description>", "</description>", e.description, sizeof e.description},
        {"<release-date>", "</release-date>", e.releasedate, sizeof e.releasedate},
        {"<installdate>", "</installdate>", e.installdate, sizeof e.installdate},
        {"<acceptance-level>", "</acceptance-level>", e.acceptancelevel, sizeof e.acceptancelevel},
    };
    // Works on one line at a time, in pieces of up to 4095 bytes: an element whose two tags fall
    // into different pieces is not seen.
    char line[4096];
    while (std::fgets(line, sizeof line, f) != nullptr) {
        for (const Tag &t : tags) {
            const char *o = std::strstr(line, t.open);
            if (o == nullptr)
                continue;
            // The closing tag is looked for behind the opening one, so the length below cannot be
            // negative. A match on a later line overwrites an earlier value.
            const char *start = o + std::strlen(t.open);
            const char *c = std::strstr(start, t.close);
            if (c == nullptr)
                continue;
            // Leaves room for the terminator: 300 characters for a field of 256 bytes become 255.
            std::size_t n = std::min<std::size_t>(static_cast<std::size_t>(c - start), t.size - 1);
            std::memcpy(t.field, start, n);
            t.field[n] = '\0';
        }
        if (std::strstr(line, "<tag>driver") != nullptr)
            copy_field(e.swtag, "driver", 6);
    }
}

// Owns the sorted result of one scandir call. A folder that cannot be read counts as empty, so
// callers need no error path for it.
struct DirList {
    struct dirent **names = nullptr;
    int count = 0;
    explicit DirList(const std::string &dir)
    {
        count = ::scandir(dir.c_str(), &names, nullptr, alphasort);
        if (count < 0)
            count = 0;
    }
    ~DirList()
    {
        for (int i = 0; i < count; ++i)
            std::free(names[i]);
        std::free(names);
    }
    // A copy would free the same names twice.
    DirList(const DirList &) = delete;
    DirList &operator=(const DirList &) = delete;
};

std::string xml_escape(const std::string &s)
{
    std::string out;
    // Goes through the input once, so an ampersand put in by a replacement is not escaped again.
    for (char c : s) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        default: out += c;
        }
    }
    return out;
}

// Reads the first line of the setting at each refresh. A missing, empty or blank setting gives
// "public".
std::string ent_mib_community()
{
    std::string community = "public";
    FILE *f = std::fopen(kesta::path(ent_mib_community_file).c_str(), "r");
    if (f == nullptr)
        return community;
    char line[256];
    if (std::fgets(line, sizeof line, f) != nullptr) {
        std::string s(line);
        while (!s.empty() && (s.back() == '\n' || s.back() == '\r' || s.back() == ' '))
            s.pop_back();
        if (!s.empty())
            community = s;
    }
    std::fclose(f);
    return community;
}

}  // namespace

void kesta_syslog(const char *format, ...)
{
    va_list ap;
    va_start(ap, format);
    vlog(kesta_syslog_ident, format, ap);
    va_end(ap);
}

void dhx_syslog(const char *format, ...)
{
    va_list ap;
    va_start(ap, format);
    vlog(dhx_syslog_ident, format, ap);
    va_end(ap);
}

int kesta_systemCmd(const char *pCmdStr)
{
    if (pCmdStr == nullptr)
        return -1;
    kesta::CommandOptions o;
    o.capture = false;
    // The caller is blocked until the command ends.
    o.timeout_ms = 0;  // as the shell would: no bound
    return kesta::run_shell(pCmdStr, o).status;
}

char *_getTime()
{
    // Shared by all calls: the next one overwrites the text, so a caller that keeps it must copy
    // it, and two threads must not use it at once.
    static char buf[128];
    struct timeval tv {};
    ::gettimeofday(&tv, nullptr);
    struct tm tmv {};
    time_t secs = tv.tv_sec;
    ::localtime_r(&secs, &tmv);
    char stamp[64];
    std::strftime(stamp, sizeof stamp, "%F %T", &tmv);
    // The microseconds are not padded: 42 of them end the text in ":42", not ":000042".
    std::snprintf(buf, sizeof buf, "%s:%d", stamp, static_cast<int>(tv.tv_usec));
    return buf;
}

long _get_kern_uptime()
{
    struct sysinfo si {};
    if (::sysinfo(&si) != 0)
        return 0;
    return si.uptime;
}

void cleanStr(char *str)
{
    if (str == nullptr)
        return;
    std::size_t len = std::strlen(str);
    // Strips from the end whatever lies outside 0x21 to 0x7D, which includes spaces, "~" and bytes
    // above ASCII. "abc \r\n" shrinks from 6 to 3 characters; the first character is left in place
    // whatever it is.
    while (len > 1) {
        unsigned char c = static_cast<unsigned char>(str[len - 1]);
        if (c >= 0x21 && c <= 0x7D)
            break;
        str[--len] = '\0';
    }
}

void free_software_installed_table()
{
    std::free(pSW_installed_table);
    pSW_installed_table = nullptr;
    SW_installed_count = 0;
}

// Rebuilds the table from disk and returns the array, which stays owned by the global, so the
// caller must not free it. It does not lock: callers hold the mutex, except for init.
sw_table *get_software_installed_table(int *pVibCount)
{
    // Done first, so that every early return below leaves an empty table instead of an outdated
    // one.
    free_software_installed_table();
    if (pVibCount != nullptr)
        *pVibCount = 0;
    const std::string dirs[2] = {"/var/db/esximg/vibs/", "/locker/packages/var/db/locker/vibs/"};
    DirList l1(kesta::path(dirs[0]));
    DirList l2(kesta::path(dirs[1]));
    // An upper bound, as it also counts "." and ".." and the files skipped below; the rows
    // actually used are counted in filled.
    int total = l1.count + l2.count;
    DEBUGMSGTL(("common", "vibcount1 [%d] vibcount2 [%d] total [%d]. Allocating mem...\n",
                l1.count, l2.count, total));
    if (total == 0)
        return nullptr;
    // The zeroed rows are what fill_entry relies on for tags it does not find.
    auto *table = static_cast<sw_table *>(std::calloc(static_cast<std::size_t>(total), sizeof(sw_table)));
    if (table == nullptr)
        return nullptr;
    int filled = 0;
    const DirList *lists[2] = {&l1, &l2};
    for (int d = 0; d < 2; ++d) {
        for (int i = 0; i < lists[d]->count; ++i) {
            const char *name = lists[d]->names[i]->d_name;
            if (name[0] == '.' || std::strstr(name, "orig") || std::strstr(name, ".sig"))
                continue;
            std::string file = kesta::path(dirs[d] + name);
            FILE *f = std::fopen(file.c_str(), "r");
            if (f == nullptr)
                continue;
            fill_entry(f, table[filled]);
            // Advances only after a file was opened, so the used rows have no gaps.
            ++filled;
            std::fclose(f);
        }
    }
    DEBUGMSGTL(("common", "get_vib_list: Total VIBs processed  is (%d)\n", filled));
    if (filled == 0) {
        std::free(table);
        return nullptr;
    }
    pSW_installed_table = table;
    SW_installed_count = filled;
    if (pVibCount != nullptr)
        *pVibCount = filled;
    return table;
}

void init_sw_installed_table()
{
    if (!swtbl_mutex_ready) {
        pthread_mutexattr_init(&swtblMutexAttr);
        // With this type a second lock by the same thread returns EDEADLK instead of hanging.
        pthread_mutexattr_settype(&swtblMutexAttr, PTHREAD_MUTEX_ERRORCHECK);
        pthread_mutex_init(&swtblMutex, &swtblMutexAttr);
        swtbl_mutex_ready = true;
    }
    if (get_software_installed_table(nullptr) == nullptr)
        DEBUGMSGTL(("common:", " init_sw_installed_table(): get_software_installed_table() returned NULL table.\n"));
}

void deinit_sw_installed_table()
{
    free_software_installed_table();
    // The mutex must not be held by anyone at this point. Clearing the flag makes later lock calls
    // return EINVAL and lets init create it again.
    if (swtbl_mutex_ready) {
        pthread_mutex_destroy(&swtblMutex);
        pthread_mutexattr_destroy(&swtblMutexAttr);
        swtbl_mutex_ready = false;
    }
}

int lock_swtbl_mutex()
{
    DEBUGMSGTL(("common", " lock_swtbl_mutex...\n"));
    if (!swtbl_mutex_ready)
        return EINVAL;
    return pthread_mutex_lock(&swtblMutex);
}

int unlock_swtbl_mutex()
{
    DEBUGMSGTL(("common", " unlock_swtbl_mutex...\n"));
    if (!swtbl_mutex_ready)
        return EINVAL;
    return pthread_mutex_unlock(&swtblMutex);
}

// Copies the first row with exactly this name, so the caller keeps no pointer into an array that a
// rebuild may free. The result is 0 when nothing matches and also when the lock cannot be taken,
// for instance because this thread already holds it.
int get_sw_entry(const char *pSwName, sw_table *pSwEntry)
{
    if (pSwName == nullptr || pSwEntry == nullptr)
        return 0;
    if (lock_swtbl_mutex() != 0)
        return 0;
    int found = 0;
    for (int i = 0; pSW_installed_table != nullptr && i < SW_installed_count; ++i) {
        if (std::strcmp(pSW_installed_table[i].name, pSwName) == 0) {
            *pSwEntry = pSW_installed_table[i];
            found = 1;
            break;
        }
    }
    unlock_swtbl_mutex();
    return found;
}

void reset_ent_mib_timer()
{
    timeToUpdateLumoIP = 0;
}

int update_ent_mib_xml()
{
    std::time_t now = kesta::clock_now();
    if (now < timeToUpdateLumoIP)
        return 0;
    // Set before the requests, so a failed attempt also waits the 1800 seconds instead of asking
    // the processor again on the next call.
    timeToUpdateLumoIP = now + 1800;

    // 40 bytes hold eight groups of four digits, seven colons and the terminator. The IPv6 result
    // is only remembered here, since its failure matters only if IPv4 gives no address.
    char ipv6[40] = "";
    bool ipv6_ok = get_Lumo_IPv6(ipv6, nullptr, nullptr) == 0;
    char ipv4[16] = "0.0.0.0";
    if (get_Lumo_IPv4(ipv4) != 0)
        return 1;
    const char *addr = ipv4;
    if (std::strstr(ipv4, "0.0.0.0") != nullptr) {
        // No address at all is not an error: the old file stays and the result is 0, unlike a
        // failed IPv4 request.
        if (!ipv6_ok)
            return 0;
        addr = ipv6;
    }
    std::string xml = "<vmw_ent_mib version=\"1.0\">\n"
                      "<logical>\n"
                      "<Descr>BMC SNMP Management Agent</Descr>\n"
                      "<Type>1.3.6.1.2.1</Type>\n";
    xml += "<Community>" + xml_escape(ent_mib_community()) + "</Community>\n";
    xml += "<TAddress>" + std::string(addr) + "</TAddress>\n";
    xml += "<TDomain>1.3.6.1.2.1.100.1.1</TDomain>\n"
           "<ContextEngineID>None</ContextEngineID>\n"
           "<ContextName>None</ContextName>\n"
           "</logical>\n"
           "</vmw_ent_mib>\n";
    // Written as the work files are: a new file renamed over the name, so a
    // link planted there is replaced, never followed; the mode and owner an
    // administrator gave the file stay.
    if (!kesta::write_kept_file(ent_mib_file, xml)) {
        kesta_syslog("Failed to create file %s\n", ent_mib_file);
        return 1;
    }
    return 0;
}
