/*
 * Builds the single row of each entity table from module-level state. For the server, SMBIOS
 * records are copied once into static structures, get_entphysdata turns them into text in
 * entmibphys, and the container load copies that into a row, so the three must run in that order.
 * For the SNMP agent, each container load first calls get_entlogdata, which may refresh entmiblog
 * from the entity file and then removes the file with its marker. Between refreshes the row is
 * built from what entmiblog already holds.
 */
#include "entity_vmware.h"

#include "entityMIB.h"
#include "kesta_clock.h"
#include "kesta_dc.h"
#include "kesta_paths.h"
#include "mibtable.h"
#include "smbios_vmw.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <vector>

entmiblog_str entmiblog;
entmibphys_str entmibphys;
// Both times start at 0, so the first load reads the entity file without waiting out a period and
// parses its configuration part.
std::time_t timeToPoll = 0;
std::time_t prevTimeStamp = 0;

namespace {

constexpr int kPollSeconds = 120;
// A missing marker is retried after this shorter wait instead of a whole poll period.
constexpr int kMarkerWaitSeconds = 10;
constexpr std::size_t kMaxField = 127;
// The UDP over IPv4 transport domain. The last sub-identifier is the one that changes to 2 for
// IPv6.
constexpr oid kDomainIpv4[9] = {1, 3, 6, 1, 2, 1, 100, 1, 1};
constexpr oid kLogicalType[6] = {1, 3, 6, 1, 2, 1};

SMBIOS_SYSTEM_INFORMATION systemInfo;
SMBIOS_BIOS_INFORMATION biosInfo;
struct stat vmwSnmpStat;

using Lines = std::vector<std::string_view>;

bool contains(std::string_view s, std::string_view w)
{
    return s.find(w) != std::string_view::npos;
}

// A field that fills its buffer has no terminator, so the length is bounded by N. The view points
// into the buffer and is valid only while that stays unchanged.
template <std::size_t N>
std::string_view text_of(const std::uint8_t (&buf)[N])
{
    const char *p = reinterpret_cast<const char *>(buf);
    return std::string_view(p, strnlen(p, N));
}
template <std::size_t N>
std::string_view text_of(const char (&buf)[N])
{
    return std::string_view(buf, strnlen(buf, N));
}

// The text between a line's first '>' and the '<' after it.
std::string_view element_text(std::string_view line)
{
    // For <string>public</string> the rest after '>' is public</string>, and the cut at '<' gives
    // public. Without a '<' the find returns npos, and the minimum then keeps up to 127
    // characters.
    std::size_t gt = line.find('>');
    if (gt == std::string_view::npos)
        return {};
    std::string_view rest = line.substr(gt + 1);
    return rest.substr(0, std::min(rest.find('<'), kMaxField));
}

// Word `n` (1-based) of the blank-separated words of `s`.
std::string_view word(std::string_view s, int n)
{
    std::size_t at = 0;
    for (int k = 1;; ++k) {
        at = s.find_first_not_of(" \t", at);
        if (at == std::string_view::npos)
            return {};
        std::size_t end = s.find_first_of(" \t", at);
        if (k == n)
            return s.substr(at, end == std::string_view::npos ? std::string_view::npos : end - at);
        if (end == std::string_view::npos)
            return {};
        at = end;
    }
}

// An address field of the listing (u'10.0.0.5',) without its quoting.
std::string bare_address(std::string_view w)
{
    std::string out;
    for (char c : w)
        if (c != 'u' && c != '\'' && c != ',' && c != ']' && c != '}')
            out += c;
    return out;
}

// The address of the first group of an "IPv6" line that is not link-local.
bool ipv6_address(std::string_view line, std::string &out)
{
    for (std::size_t g = line.find('{'); g != std::string_view::npos; g = line.find('{', g + 1)) {
        std::size_t a = line.find("Address", g);
        if (a == std::string_view::npos)
            return false;
        std::string_view w = word(line.substr(a), 2);
        // The word still carries its leading u', so two characters are skipped before the prefix
        // test. For u'fe80::1', the part starts with fe80 and the search moves on to the next '{'.
        std::string_view part = w.size() >= 2 ? w.substr(2) : std::string_view();
        if (part.substr(0, 4) == "fe80")
            continue;
        out = bare_address(w);
        return true;
    }
    return false;
}

void remove_entity_files()
{
    kesta::remove_file(entFile);
    kesta::remove_file(ENTdone);
}

// The SNMP configuration part of the entity file (its first lines). The
// position after what the parse read is where the address search goes on.
// False when the host's agent is disabled.
bool parse_configuration(const Lines &lines, std::size_t &pos)
{
    // Cleared first, so a configuration without an "enable" line counts as disabled. The first
    // such line decides, by whether the line after it contains "true".
    entmiblog.snmpEnabled = 0;
    for (std::size_t i = pos; i < lines.size(); ++i)
        if (contains(lines[i], "enable")) {
            if (i + 1 < lines.size() && contains(lines[i + 1], "true"))
                entmiblog.snmpEnabled = 1;
            break;
        }
    if (!entmiblog.snmpEnabled)
        return false;
    for (std::size_t i = 0; i < lines.size(); ++i)
        if (contains(lines[i], "communities")) {
            // The value is expected two lines below the key. If no <string> is there, the
            // community from an earlier parse stays.
            if (i + 2 < lines.size() && contains(lines[i + 2], "<string>"))
                kesta::set_text(entmiblog.entLogicalCommunity, element_text(lines[i + 2]));
            break;
        }
    // The engine ID is only held here until the users field is found. It is stored when that field
    // has a <string> two lines below, so "engineid" has to come before "users" in the file.
    std::string_view engine;
    std::size_t after = lines.size();
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (contains(lines[i], "engineid")) {
            if (i + 1 < lines.size() && contains(lines[i + 1], "<string>"))
                engine = element_text(lines[i + 1]);
            ++i;
        } else if (contains(lines[i], "\"users\"")) {
            if (i + 2 < lines.size() && contains(lines[i + 2], "<string>"))
                kesta::set_text(entmiblog.entLogicalContextEngineID, engine);
            after = i + 3;
            break;
        }
    }
    // A configuration without a users field was read to its end: the
    // listings after it are searched from the top again, not skipped.
    pos = after < lines.size() ? after : 1;
    entmiblog.entLogicalContextName[0] = '\0';
    return true;
}

// The management address and the version listing, from `pos` on.
void parse_address_and_version(const Lines &lines, std::size_t pos)
{
    // The domain is reset on each read, because an earlier one may have left the IPv6 value in the
    // last sub-identifier.
    std::memcpy(entmiblog.entLogicalTDomain, kDomainIpv4, sizeof kDomainIpv4);
    const char *family = "IPv4";
    while (pos < lines.size() && !contains(lines[pos], "IPv4"))
        ++pos;
    if (pos < lines.size()) {
        std::string_view line = lines[pos++];
        std::size_t a = line.find("Address");
        if (a != std::string_view::npos) {
            kesta::set_text(entmiblog.entLogicalTAddress, bare_address(word(line.substr(a), 2)));
        } else if (pos < lines.size()) {
            // Only the line right after an IPv4 line without an address is tried for IPv6. The
            // domain and the family in the description change together with the address.
            std::string_view next = lines[pos++];
            std::string address;
            if (contains(next, "IPv6") && ipv6_address(next, address)) {
                kesta::set_text(entmiblog.entLogicalTAddress, address);
                entmiblog.entLogicalTDomain[8] = 2;
                family = "IPv6";
            }
        }
    }
    // Copies are kept as strings because the "%s" formats below need terminated text, which a view
    // into a line does not give.
    std::string product, version, build, update;
    for (; pos < lines.size(); ++pos) {
        std::string_view l = lines[pos];
        if (contains(l, "Product")) {
            product = word(l, 3);
        } else if (contains(l, "Version")) {
            version = word(l, 2);
        } else if (contains(l, "Build")) {
            build = word(l, 2);
        } else if (contains(l, "Update")) {
            // The update line ends the listing. With words ESXi, 7.0.3, B1 and 3 over IPv4 the
            // description reads "ESXi 7.0.3 B1 Update 3 SNMP Agent over IPv4".
            update = word(l, 2);
            break;
        }
    }
    std::snprintf(entmiblog.entLogicalDescr, sizeof entmiblog.entLogicalDescr,
                  "%s %s %s Update %s SNMP Agent over %s", product.c_str(), version.c_str(), build.c_str(),
                  update.c_str(), family);
}

// The BIOS release date MM/DD/YYYY as DateAndTime octets (year high first,
// month, day, then zeros); all zero for a date of another form.
void release_date_octets(std::string_view date, char (&out)[8])
{
    std::memset(out, 0, sizeof out);
    auto digit = [&](std::size_t i) { return i < date.size() && date[i] >= '0' && date[i] <= '9'; };
    // The digit test also checks the length. Once position 9 has passed, the date has at least ten
    // characters and the direct indexing below stays inside it.
    for (std::size_t i : {0, 1, 3, 4, 6, 7, 8, 9})
        if (!digit(i))
            return;
    if (date[2] != '/' || date[5] != '/')
        return;
    auto at = [&](std::size_t i) { return date[i] - '0'; };
    const int month = at(0) * 10 + at(1);
    const int day = at(3) * 10 + at(4);
    const int year = at(6) * 1000 + at(7) * 100 + at(8) * 10 + at(9);
    // For 03/15/2021 the octets are 7, 229, 3, 15, since 7 * 256 + 229 = 2021. Month and day are
    // stored without a range check.
    out[0] = static_cast<char>(year / 256);
    out[1] = static_cast<char>(year % 256);
    out[2] = static_cast<char>(month);
    out[3] = static_cast<char>(day);
}

template <std::size_t N, std::size_t M>
void copy_member(char (&buf)[N], size_t &len, const char (&from)[M])
{
    kesta::set_octets(buf, len, text_of(from));
}

}  // namespace

int ENTdone_wait(void)
{
    return kesta::done_wait(ENTdone);
}

void netsnmp_arch_entityPhysical_init(void)
{
    // Everything is zeroed before the records are read, so a missing record later shows up as
    // empty text and not as stale data.
    std::memset(&systemInfo, 0, sizeof systemInfo);
    std::memset(&biosInfo, 0, sizeof biosInfo);
    std::memset(&entmibphys, 0, sizeof entmibphys);
    struct FreeDeleter {
        void operator()(unsigned char *p) const { std::free(p); }
    };
    unsigned char *raw = nullptr;
    int n = 0;
    int rc = getSmbiosRecordsByType(SMBIOS_TYPE_SYSTEM, &raw, &n);
    // Ownership is taken before the result is checked, so a buffer handed back along with an error
    // is freed too.
    std::unique_ptr<unsigned char, FreeDeleter> system(raw);
    if (rc != 0 || system == nullptr || n < 1) {
        DEBUGMSGTL(("entityMIB", "no SMBIOS system record\n"));
        return;
    }
    std::memcpy(&systemInfo, system.get(), sizeof systemInfo);
    // The first buffer now belongs to system. Were raw not cleared, a second call that leaves it
    // untouched would make bios free the same buffer again.
    raw = nullptr;
    rc = getSmbiosRecordsByType(SMBIOS_TYPE_BIOS, &raw, &n);
    std::unique_ptr<unsigned char, FreeDeleter> bios(raw);
    // A missing BIOS record is tolerated: the system data stays, and firmware version and
    // manufacturing date come out empty.
    if (rc == 0 && bios != nullptr && n >= 1)
        std::memcpy(&biosInfo, bios.get(), sizeof biosInfo);
}

void get_entphysdata(void)
{
    entmibphys_str &p = entmibphys;
    const std::string_view maker = text_of(systemInfo.manufacturer);
    const std::string_view product = text_of(systemInfo.productName);
    // With both names empty the description stays as it is, instead of becoming a lone blank.
    if (!maker.empty() || !product.empty())
        kesta::set_text(p.entPhysicalDescr, std::string(maker) + " " + std::string(product));
    kesta::set_text(p.entPhysicalModelName, product);
    kesta::set_text(p.entPhysicalName, "smbios");
    p.entPhysicalHWRev[0] = p.entPhysicalSWRev[0] = p.entPhysicalAlias[0] = p.entPhysicalAssetID[0] = '\0';
    kesta::set_text(p.entPhysicalFWRev, text_of(biosInfo.version));
    kesta::set_text(p.entPhysicalSerialNum, text_of(systemInfo.serialNumber));
    kesta::set_text(p.entPhysicalMfgName, maker);
    // The object identifier 0.0 is the conventional value for an unknown vendor type.
    p.entPhysicalVendorType[0] = p.entPhysicalVendorType[1] = 0;
    p.entPhysicalVendorType_len = 2;
    p.entPhysicalContainedIn = 0;
    p.entPhysicalClass = 4;
    p.entPhysicalParentRelPos = -1;
    p.entPhysicalIsFRU = 1;
    release_date_octets(text_of(biosInfo.releaseDate), p.entPhysicalMfgDate);
    const std::string_view uuid = text_of(systemInfo.systemUUID);
    // Without a UUID the field is left alone, so a bare "urn:uuid:" prefix is not published.
    if (!uuid.empty())
        kesta::set_text(p.entPhysicalUris, "urn:uuid:" + std::string(uuid));
}

int netsnmp_arch_entityPhysical_container_load(netsnmp_container *container)
{
    if (container == nullptr)
        return -1;
    entityPhysical_entry *row = entityPhysical_createEntry(container, 1);
    if (row == nullptr)
        return -1;
    const entmibphys_str &p = entmibphys;
    copy_member(row->entPhysicalDescr, row->entPhysicalDescr_len, p.entPhysicalDescr);
    std::memcpy(row->entPhysicalVendorType, p.entPhysicalVendorType, sizeof row->entPhysicalVendorType);
    row->entPhysicalVendorType_len = std::min<size_t>(p.entPhysicalVendorType_len, 2);
    row->entPhysicalContainedIn = p.entPhysicalContainedIn;
    row->entPhysicalClass = p.entPhysicalClass;
    row->entPhysicalParentRelPos = p.entPhysicalParentRelPos;
    copy_member(row->entPhysicalName, row->entPhysicalName_len, p.entPhysicalName);
    copy_member(row->entPhysicalHWRev, row->entPhysicalHWRev_len, p.entPhysicalHWRev);
    copy_member(row->entPhysicalFWRev, row->entPhysicalFWRev_len, p.entPhysicalFWRev);
    copy_member(row->entPhysicalSWRev, row->entPhysicalSWRev_len, p.entPhysicalSWRev);
    copy_member(row->entPhysicalSerialNum, row->entPhysicalSerialNum_len, p.entPhysicalSerialNum);
    copy_member(row->entPhysicalMfgName, row->entPhysicalMfgName_len, p.entPhysicalMfgName);
    copy_member(row->entPhysicalModelName, row->entPhysicalModelName_len, p.entPhysicalModelName);
    copy_member(row->entPhysicalAlias, row->entPhysicalAlias_len, p.entPhysicalAlias);
    copy_member(row->entPhysicalAssetID, row->entPhysicalAssetID_len, p.entPhysicalAssetID);
    row->entPhysicalIsFRU = p.entPhysicalIsFRU;
    // The date is passed with its full eight octets. Taken as text, 7, 229, 3, 15, 0, 0, 0, 0
    // would end at the first zero and lose half its length.
    kesta::set_octets(row->entPhysicalMfgDate, row->entPhysicalMfgDate_len,
                      std::string_view(p.entPhysicalMfgDate, sizeof p.entPhysicalMfgDate));
    copy_member(row->entPhysicalUris, row->entPhysicalUris_len, p.entPhysicalUris);
    int rc = CONTAINER_INSERT(container, row);
    // A row that was not inserted still belongs to this function and has to be freed here.
    if (rc != 0)
        entityPhysical_freeEntry(row);
    return rc;
}

void netsnmp_arch_entityLogical_init(void)
{
    std::memset(&entmiblog, 0, sizeof entmiblog);
    std::memset(&vmwSnmpStat, 0, sizeof vmwSnmpStat);
}

void get_entlogdata(void)
{
    const std::time_t now = kesta::clock_now();
    // Until the next poll is due, entmiblog is left untouched and the caller serves the values of
    // the last read.
    if (now < timeToPoll)
        return;
    if (ENTdone_wait() != 0) {
        timeToPoll = now + kMarkerWaitSeconds;
        return;
    }
    // A failed stat leaves a modification time of 0, which is not later than the last parse, so
    // the earlier settings are kept.
    if (::stat(kesta::path(vmwSnmpXml).c_str(), &vmwSnmpStat) != 0)
        std::memset(&vmwSnmpStat, 0, sizeof vmwSnmpStat);
    // Set before the file is opened, so an unreadable or unexpected file also waits the full
    // period: a read at 1000 allows the next at 1120, while a missing marker allows it at 1010.
    timeToPoll = now + kPollSeconds;

    std::string text;
    if (kesta::read_work_file(entFile, text) != kesta::WorkFile::ok) {
        snmp_log(LOG_ERR, "netsnmp_arch_entityLogical_container_load(): Unable to open file %s\n", entFile);
        return;
    }
    const Lines lines = kesta::text_lines(text);
    if (!lines.empty() && !contains(lines[0], "xml")) {
        snmp_log(LOG_ERR, "Unexpected contents in %s file.  get_entlogdata() Failed.\n", entFile);
        return;
    }
    std::size_t pos = 1;
    if (vmwSnmpStat.st_mtime > prevTimeStamp) {
        // Recorded before the parse, so a configuration found disabled is not parsed again until
        // its file changes, and snmpEnabled stays 0 until then.
        prevTimeStamp = vmwSnmpStat.st_mtime;
        if (!parse_configuration(lines, pos)) {
            DEBUGMSGTL(("entityMIB", "the host's SNMP agent is disabled\n"));
            remove_entity_files();
            return;
        }
    }
    if (entmiblog.snmpEnabled)
        parse_address_and_version(lines, pos);
    remove_entity_files();
}

int netsnmp_arch_entityLogical_container_load(netsnmp_container *container)
{
    if (container == nullptr)
        return -1;
    get_entlogdata();
    // A disabled agent is no error: the load succeeds and leaves the table without a row.
    if (!entmiblog.snmpEnabled)
        return 0;
    entityLogical_entry *row = entityLogical_createEntry(container, 1);
    if (row == nullptr)
        return -1;
    const entmiblog_str &l = entmiblog;
    copy_member(row->entLogicalDescr, row->entLogicalDescr_len, l.entLogicalDescr);
    copy_member(row->entLogicalCommunity, row->entLogicalCommunity_len, l.entLogicalCommunity);
    copy_member(row->entLogicalTAddress, row->entLogicalTAddress_len, l.entLogicalTAddress);
    std::memcpy(row->entLogicalTDomain, l.entLogicalTDomain, sizeof row->entLogicalTDomain);
    row->entLogicalTDomain_len = 9;
    copy_member(row->entLogicalContextEngineID, row->entLogicalContextEngineID_len, l.entLogicalContextEngineID);
    std::memcpy(row->entLogicalType, kLogicalType, sizeof kLogicalType);
    row->entLogicalType_len = 6;
    row->entLogicalContextName_len = 0;
    int rc = CONTAINER_INSERT(container, row);
    if (rc != 0)
        entityLogical_freeEntry(row);
    return rc;
}
