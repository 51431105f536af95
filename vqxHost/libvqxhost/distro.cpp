#include "distro.h"

#include "kesta_clock.h"
#include "kesta_dc.h"
#include "kesta_snmp.h"
#include "mibtable.h"
#include "utils.h"

#include <charconv>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>
#include <string_view>
#include <vector>

distro_id_t myDistro;

namespace {

const char VMware_code[] = "Server_3";
const char VMware_role[] = "Server";

distro_id_t g_distro_id;
bool distro_init = false;
// Only the kernel line is known: the version listing failed when the file
// was written. Later calls read the file again, which the collector's next
// pass rewrites with the listing, and run nothing themselves.
bool distro_partial = false;

// Lines as a 256-byte line buffer reads them: at most 255 characters, the
// line end kept.
std::vector<std::string_view> listing_lines(std::string_view text)
{
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        std::size_t nl = text.find('\n');
        std::size_t n = nl == std::string_view::npos ? text.size() : nl + 1;
        lines.push_back(text.substr(0, std::min<std::size_t>(n, 255)));
        text.remove_prefix(n);
    }
    return lines;
}

// The n-th blank-separated word (from 1), or empty.
std::string_view word(std::string_view line, int n)
{
    std::size_t pos = 0;
    for (int i = 1;; ++i) {
        pos = line.find_first_not_of(" \t\r\n", pos);
        if (pos == std::string_view::npos)
            return {};
        std::size_t end = line.find_first_of(" \t\r\n", pos);
        if (end == std::string_view::npos)
            end = line.size();
        if (i == n)
            return line.substr(pos, end - pos);
        pos = end;
    }
}

int number(std::string_view s)
{
    int v = 0;
    std::from_chars(s.data(), s.data() + s.size(), v);
    return v;
}

void build(std::string_view text)
{
    std::vector<std::string_view> lines = listing_lines(text);
    auto line = [&lines](std::size_t i) -> std::string_view {
        return i < lines.size() ? lines[i] : std::string_view();
    };
    std::string product, kind, version;
    int build_no = 0, update = 0, patch = 0;
    if (line(1).find("Product") != std::string_view::npos) {
        product = word(line(1), 2).substr(0, 19);
        kind = word(line(1), 3).substr(0, 19);
    }
    if (line(2).find("Version") != std::string_view::npos)
        version = word(line(2), 2).substr(0, 9);
    std::string_view b = line(3);
    if (b.find("Build") != std::string_view::npos && b.find('-') != std::string_view::npos)
        build_no = number(b.substr(b.find('-') + 1));
    if (line(4).find("Update") != std::string_view::npos)
        update = number(word(line(4), 2));
    if (line(5).find("Patch") != std::string_view::npos)
        patch = number(word(line(5), 2));
    if (lines.size() > 6) {
        // Only the line end goes: a kernel line cut short by a truncated
        // listing keeps its last character.
        std::string_view k = line(6);
        while (!k.empty() && (k.back() == '\n' || k.back() == '\r'))
            k.remove_suffix(1);
        kesta::set_text(g_distro_id.SysDescr, k);
    }

    char longd[256];
    char vs[128];
    const char *p = product.c_str(), *kd = kind.c_str(), *v = version.c_str();
    if (update > 0 && patch > 0) {
        std::snprintf(longd, sizeof longd, "%s %s %s Build-%d Update %d Patch %d", p, kd, v,
                      build_no, update, patch);
        std::snprintf(vs, sizeof vs, "%s Build-%d Update %d Patch %d", v, build_no, update, patch);
    } else if (update > 0) {
        std::snprintf(longd, sizeof longd, "%s %s %s Build-%d Update %d", p, kd, v, build_no,
                      update);
        std::snprintf(vs, sizeof vs, "%s Build-%d Update %d", v, build_no, update);
    } else if (patch > 0) {
        std::snprintf(longd, sizeof longd, "%s %s %s Build-%d Patch %d", p, kd, v, build_no, patch);
        std::snprintf(vs, sizeof vs, "%s Build-%d Patch %d", v, build_no, patch);
    } else {
        std::snprintf(longd, sizeof longd, "%s %s %s Build-%d", p, kd, v, build_no);
        std::snprintf(vs, sizeof vs, "%s Build-%d", v, build_no);
    }
    std::snprintf(g_distro_id.Vendor, sizeof g_distro_id.Vendor, "%.29s",
                  (product + " " + kind).c_str());
    kesta::set_text(g_distro_id.VersionString, vs);
    kesta::set_text(g_distro_id.Description, longd);
    kesta::set_text(g_distro_id.LongDistro, longd);
    cleanStr(g_distro_id.Description);
    cleanStr(g_distro_id.LongDistro);
    kesta::set_text(g_distro_id.Role, VMware_role);

    std::string_view vw = version;
    const char *s = vw.data(), *e = vw.data() + vw.size();
    auto r = std::from_chars(s, e, g_distro_id.Version);
    if (r.ec == std::errc() && r.ptr < e && *r.ptr == '.')
        std::from_chars(r.ptr + 1, e, g_distro_id.SubVersion);
    g_distro_id.BuildNumber = build_no;
}

}  // namespace

void getDistro(distro_id_t *distro_id)
{
    if (!distro_init && !distro_partial)
        std::memset(&g_distro_id, 0, sizeof g_distro_id);
    if (distro_id == nullptr)
        return;
    if (distro_init) {
        *distro_id = g_distro_id;
        return;
    }
    if (!distro_partial)
        get_hdist_data();

    std::string text;
    switch (kesta::read_work_file(hostDistroFile, text, 64 * 1024)) {
    case kesta::WorkFile::ok:
        break;
    case kesta::WorkFile::missing:
        // Neither listing read: nothing is known yet, and the collector's
        // later pass brings the file.
        distro_partial = true;
        *distro_id = g_distro_id;
        return;
    case kesta::WorkFile::untrusted:
        if (distro_partial)
            break;
        // Built all zero: the text objects answer empty strings.
        snmp_log(LOG_ERR, "getDistro(): %s is not owned by root; OS identity left empty\n",
                 hostDistroFile);
        distro_init = true;
        *distro_id = g_distro_id;
        return;
    case kesta::WorkFile::unreadable:
        if (distro_partial)
            break;
        return;  // tried again on the next call
    }
    if (distro_partial && kesta::version_listing(text) != nullptr) {
        *distro_id = g_distro_id;  // still the kernel line alone
        return;
    }
    std::string_view first = std::string_view(text).substr(0, text.find('\n'));
    // An empty listing (both commands failed) is no identity either: built
    // from it, the record would show a blank version for the agent's life.
    if (first.find("VersionGet") == std::string_view::npos) {
        if (kesta::text_listing(text) == nullptr && !first.empty() && first != "\r") {
            // The kernel line alone, written while the version listing
            // fails: served as it is until a later pass brings the listing.
            std::memset(&g_distro_id, 0, sizeof g_distro_id);
            while (!first.empty() && first.back() == '\r')
                first.remove_suffix(1);
            kesta::set_text(g_distro_id.SysDescr, first);
            kesta::set_text(g_distro_id.Code, VMware_code);
            kesta::set_text(g_distro_id.Role, VMware_role);
            distro_partial = true;
            *distro_id = g_distro_id;
            return;
        }
        snmp_log(LOG_ERR, "Unexpected contents in %s file.  getDistro() Failed.\n", hostDistroFile);
        kesta::remove_file(hostDistroFile);
        std::memset(&g_distro_id, 0, sizeof g_distro_id);
        return;
    }
    std::memset(&g_distro_id, 0, sizeof g_distro_id);
    kesta::set_text(g_distro_id.Code, VMware_code);
    build(text);
    distro_init = true;
    distro_partial = false;
    *distro_id = g_distro_id;
}

void refresh_distro()
{
    // Requests come many at a time, and the collector tries the listing
    // again every 120 s: the file is looked at once a minute at most.
    static std::time_t next_look = 0;
    if (!distro_partial || kesta::clock_now() < next_look)
        return;
    next_look = kesta::clock_now() + 60;
    getDistro(&myDistro);
}

void init_distro()
{
    getDistro(&myDistro);
}
