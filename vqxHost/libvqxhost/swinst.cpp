// Data side of the installed-software tables: every installed VIB for the
// HOST-RESOURCES table, and the maker's VIBs followed by the drivers of
// the host's NICs, SAS HBAs and FC adapters for the software-version
// table. Each source is read under its owner's lock, one lock at a time.
#include "hostdata.h"

#include "fca_vmware.h"
#include "mibtable.h"
#include "sas_vmware.h"
#include "utils.h"
#include "vqxnic.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <set>
#include <string>
#include <string_view>

namespace {

// Reported as the location of each driver row; nothing here looks into the directory.
constexpr char kDriverLocation[] = "/usr/lib/vmware/vmkmod";
constexpr int kDriverType = 2;
constexpr int kAgentBundleType = 3;
constexpr int kMakerBundleType = 5;

template <std::size_t N>
std::string_view field(const char (&s)[N])
{
    // The length is bounded by the array, so a text that fills it without a terminator is still
    // read correctly. The view points into the owner's table and must not be used after that
    // table's lock is released.
    return std::string_view(s, strnlen(s, N));
}

bool contains(std::string_view s, std::string_view word)
{
    return s.find(word) != std::string_view::npos;
}

// The 7 date octets of a date text.
void date_octets(std::string_view date, const char *source, char *out)
{
    std::string text(date);
    // Fourteen characters and the terminator; `out` receives seven octets.
    char form[15];
    process_rel_date(source, text.c_str(), form);
    ConvertChTime_2_NumTime(form, out);
}

// hrSWInstalledDate (a DateAndTime of 8 octets, deci-seconds 0) of an
// install date text. A date that is missing or outside DateAndTime's
// ranges (month 1..12, day 1..31, hour 0..23, minutes 0..59, seconds
// 0..60) is served as the MIB's "not known" value, 0-1-1 00:00:00.0.
void hr_install_date(std::string_view date, char *out)
{
    static constexpr unsigned char kNotKnown[8] = {0, 0, 1, 1, 0, 0, 0, 0};
    unsigned char o[7];
    date_octets(date, "Software", reinterpret_cast<char *>(o));
    // A date without a time still counts as known: "2023-04-05" gives 7, 231, 4, 5, 0, 0, 0 and is
    // served as midnight. An empty text gives year 0 and fails the first test.
    const bool known = (o[0] | o[1]) != 0 && o[2] >= 1 && o[2] <= 12 && o[3] >= 1 && o[3] <= 31 && o[4] <= 23 &&
                       o[5] <= 59 && o[6] <= 60;
    if (!known) {
        std::memcpy(out, kNotKnown, sizeof kNotKnown);
        return;
    }
    std::memcpy(out, o, sizeof o);
    out[7] = 0;  // deci-seconds
}

// The next part of `rest` up to `delimiter` (all of it when there is
// none); nothing when `rest` is used up.
std::optional<std::string_view> next_part(std::string_view &rest, char delimiter)
{
    // Used-up text and an empty part between two delimiters differ here, but put_part() writes the
    // placeholder for both.
    if (rest.empty())
        return std::nullopt;
    std::size_t p = rest.find(delimiter);
    std::string_view part = rest.substr(0, p);
    rest = p == std::string_view::npos ? std::string_view() : rest.substr(p + 1);
    return part;
}

// One part into its slot of the 14-character form: cut to the slot's
// width, a shorter number padded with zeros on the left, a missing or
// empty part as its placeholder.
void put_part(char *slot, std::size_t width, std::optional<std::string_view> part, char placeholder)
{
    if (!part || part->empty()) {
        std::memset(slot, placeholder, width);
        return;
    }
    // With width 2, "5" becomes "05" and "07Z" becomes "07".
    std::string_view p = part->substr(0, width);
    std::size_t pad = width - p.size();
    std::memset(slot, '0', pad);
    std::memcpy(slot + pad, p.data(), p.size());
}

int decimal(const char *s, std::size_t n)
{
    // Stops at the first character that is no digit, so the placeholders "YYYY" and "XX" read as
    // 0. Callers pass at most four characters, which cannot overflow an int.
    int v = 0;
    for (std::size_t i = 0; i < n && s[i] >= '0' && s[i] <= '9'; ++i)
        v = v * 10 + (s[i] - '0');
    return v;
}

int insert_row(netsnmp_container *container, netsnmp_swver_entry_t *e)
{
    // The row belongs to the container on success and is freed on failure, so callers must not
    // touch it after this call.
    int rc = CONTAINER_INSERT(container, e);
    if (rc != 0)
        netsnmp_swver_entry_free(e);
    return rc;
}

// One driver row of the driver pass.
netsnmp_swver_entry_t *driver_row(unsigned index, std::string_view name, std::string_view version,
                                  std::string_view date, const char *source, std::string_view desc)
{
    netsnmp_swver_entry_t *e = netsnmp_swver_entry_create(index);
    if (e == nullptr)
        return nullptr;
    // Replaces the status 1 that netsnmp_swver_entry_create() presets.
    e->version_status = 2;
    e->version_type = kDriverType;
    kesta::set_text(e->version_name, name);
    kesta::set_text(e->version_version, version);
    kesta::set_text(e->version_desc, desc);
    kesta::set_text(e->version_loc, kDriverLocation);
    date_octets(date, source, e->version_date);
    e->version_date_length = 7;
    return e;
}

// One source of the driver pass: a driver already given a row by this
// source gets none. An item without a driver name is no driver.
class DriverSource {
public:
    DriverSource(netsnmp_container *c, int &result) : container_(c), result_(result)
    {
        // Numbering continues behind the rows already present: after rows 0 to 11 the first driver
        // gets 12. Each source needs its own object, made after the previous source has finished,
        // so that this count includes the earlier rows.
        next_ = static_cast<unsigned>(CONTAINER_SIZE(c));
    }
    void add(std::string_view name, std::string_view version, std::string_view date,
             const char *source, std::string_view desc)
    {
        // 255 characters is what version_name can hold, so names that differ only beyond that
        // count as one driver. The set belongs to this object: the same name from another source
        // gets its own row.
        std::string key(name.substr(0, 255));
        if (key.empty() || !seen_.insert(key).second)
            return;
        if (netsnmp_swver_entry_t *e = driver_row(next_, name, version, date, source, desc)) {
            // Advances only when a row was allocated, so a failed allocation leaves no gap in the
            // numbers.
            ++next_;
            result_ = insert_row(container_, e);
        }
    }

private:
    netsnmp_container *container_;
    int &result_;
    unsigned next_ = 0;
    std::set<std::string> seen_;
};

void nic_drivers(netsnmp_container *container, int &result)
{
    DriverSource src(container, result);
    // Held across the whole loop because the names, versions and dates passed to add() are views
    // into the NIC table; the rows hold their own copies by the time it is released.
    lock_mibvar_mutex();
    const vqxNic_t *nic = pstrGetNicMibVariables();
    for (int i = 0; nic && nic->pIfPhys && i < nic->NumPhysNics; ++i) {
        const vqxNicIfPhysical_t &p = nic->pIfPhys[i];
        // When several NICs share a driver, the single row carries the description of the first
        // one in the table.
        std::string desc = "NIC Driver for " + std::string(field(p.AdapterName));
        src.add(field(p.pchDriverName), field(p.pchDriverVersion), field(p.pchDriverDate), "NIC Driver",
                desc);
    }
    unlock_mibvar_mutex();
}

int sas_drivers(netsnmp_container *container, int &result)
{
    // Without the lock the list is not walked at all, and the -1 makes sw_ver_get_driver_info()
    // end its pass.
    if (lock_sas_mutex() != 0) {
        DEBUGMSGTL(("swver", "lock_sas_mutex() returned ERROR.\n"));
        return -1;
    }
    DriverSource src(container, result);
    for (const SAS_LL_HBA *h = getSasList()->pHead; h != nullptr; h = h->pNext) {
        const VQX_SAS_HBA &d = h->Data;
        src.add(field(d.driverName), field(d.driverVersion), field(d.driverDate), "SAS HBA Driver",
                field(d.driverDesc));
    }
    unlock_sas_mutex();
    return 0;
}

int fc_drivers(netsnmp_container *container, int &result)
{
    if (lock_fca_mutex() != 0) {
        DEBUGMSGTL(("swver", "lock_fca_mutex() returned ERROR.\n"));
        return -1;
    }
    DriverSource src(container, result);
    int count = 0;
    const FCHBA_ADAPTER *fc = getFcaTable(&count);
    // A null table or a count of 0 gives no rows and still returns 0; only a failed lock is an
    // error here.
    for (int i = 0; fc && i < count; ++i) {
        std::string desc = "FC Driver for " + std::string(field(fc[i].modelDescription));
        src.add(field(fc[i].driverName), field(fc[i].driverVersion), field(fc[i].driverDate),
                "FC-FCoE HBA Driver", desc);
    }
    unlock_fca_mutex();
    return 0;
}

}  // namespace

// Cuts the text from left to right, each next_part() call taking up where the last one stopped, so
// the order of the calls is the order of the date's parts. "2023-4-5T06:07:08" becomes
// "20230405060708"; a null or empty text becomes "YYYY" followed by ten X characters.
void process_rel_date(const char *Id_buffer, const char *Rel_data_buffer, char *MIB_date_buffer)
{
    if (MIB_date_buffer == nullptr)
        return;
    std::string_view rest = Rel_data_buffer ? Rel_data_buffer : "";
    char *f = MIB_date_buffer;
    put_part(f, 4, next_part(rest, '-'), 'Y');
    put_part(f + 4, 2, next_part(rest, '-'), 'X');
    // Without a 'T' the day takes all that is left and is cut to two characters: "2023-04-05
    // 10:20:30" keeps day 05, and the time parts become "XX".
    put_part(f + 6, 2, next_part(rest, 'T'), 'X');
    put_part(f + 8, 2, next_part(rest, ':'), 'X');
    put_part(f + 10, 2, next_part(rest, ':'), 'X');
    // The seconds have no closing delimiter, so they take the remainder, and put_part() drops a
    // fraction or zone: "08.123Z" gives "08".
    put_part(f + 12, 2, rest.empty() ? std::nullopt : std::optional(rest), 'X');
    f[14] = '\0';
    DEBUGMSGTL(("swver", "%s date [%s] as %s\n", Id_buffer ? Id_buffer : "", Rel_data_buffer ? Rel_data_buffer : "",
                MIB_date_buffer));
}

int ConvertChTime_2_NumTime(const char *pChTime, char *pNumTime)
{
    // A null argument leaves the output untouched and still returns 0.
    if (pChTime == nullptr || pNumTime == nullptr)
        return 0;
    char form[15] = {};
    // Copies up to the terminator or 14 characters into a zeroed buffer, so a short form is not
    // read past its end and its lacking parts give 0.
    std::memcpy(form, pChTime, strnlen(pChTime, 14));
    int year = decimal(form, 4);
    // The year is split high octet first: 2023 is 7 * 256 + 231.
    pNumTime[0] = static_cast<char>(year / 256);
    pNumTime[1] = static_cast<char>(year % 256);
    // The five two-digit parts start at offsets 4, 6, 8, 10 and 12. Ranges are not checked, so
    // "99" passes as 99; hr_install_date() does its own check on the result.
    for (int i = 0; i < 5; ++i)
        pNumTime[2 + i] = static_cast<char>(decimal(form + 4 + 2 * i, 2));
    return 0;
}

// --- hrSWInstalledTable --------------------------------------------------------

hrSWInstalled_entry *hrSWInstalledTable_createEntry(netsnmp_container *, oid index)
{
    // The row is only made here; the caller fills it and puts it into the container.
    auto *e = kesta::alloc_row<hrSWInstalled_entry>();
    if (e == nullptr)
        return nullptr;
    e->sw_index = index;
    kesta::set_row_index(e->oid_index, &e->sw_index, 1);
    e->sw_type = 4;
    return e;
}

void hrSWInstalledTable_freeEntry(hrSWInstalled_entry *entry)
{
    std::free(entry);
}

void netsnmp_arch_hrSWInstalled_container_load(netsnmp_container *container)
{
    // Without the lock the container is left as it was, and as the function returns nothing the
    // caller gets no sign of it.
    if (lock_swtbl_mutex() != 0)
        return;
    int count = 0;
    const sw_table *sw = get_software_installed_table(&count);
    for (int i = 0; sw != nullptr && i < count; ++i) {
        // Indexes follow the position in the software table and start at 1, unlike the version
        // table's, which start at 0.
        hrSWInstalled_entry *e = hrSWInstalledTable_createEntry(container, static_cast<oid>(i + 1));
        if (e == nullptr)
            continue;  // its index stays unused
        std::string_view name = field(sw[i].name);
        // For a name of blanks only, the search returns npos and the minimum turns that into the
        // full length, leaving an empty name. Otherwise the first word remains: "  abc 1.2"
        // becomes "abc".
        name.remove_prefix(std::min(name.size(), name.find_first_not_of(' ')));
        name = name.substr(0, name.find(' '));
        kesta::set_octets(e->sw_name, e->sw_name_len, name.substr(0, sizeof e->sw_name - 1));
        e->sw_ID[0] = e->sw_ID[1] = 0;
        e->sw_ID_len = 2;
        e->sw_type = contains(field(sw[i].swtag), "driver") ? 3 : 4;
        hr_install_date(field(sw[i].installdate), e->sw_date);
        e->sw_date_len = 8;
        if (CONTAINER_INSERT(container, e) != 0)
            hrSWInstalledTable_freeEntry(e);
    }
    unlock_swtbl_mutex();
}

// --- vqxHoSwVer ------------------------------------------------------------------

netsnmp_swver_entry_t *netsnmp_swver_entry_create(unsigned index)
{
    auto *e = kesta::alloc_row<netsnmp_swver_entry_t>();
    if (e == nullptr)
        return nullptr;
    e->version_index = index;
    kesta::set_row_index(e->oid_index, &e->version_index, 1);
    // Defaults only; both loader passes set the status and the type again.
    e->version_status = 1;
    e->version_type = 2;
    return e;
}

void netsnmp_swver_entry_free(netsnmp_swver_entry_t *entry)
{
    std::free(entry);
}

// Filters the installed VIBs down to the maker's own and the pqi drivers, numbering the kept ones
// from 0. It returns -1 only when the lock fails; a row that cannot be allocated or inserted is
// dropped and the pass goes on.
int sw_ver_Processing_for_ESXi_50_vibs(netsnmp_container *container)
{
    if (lock_swtbl_mutex() != 0)
        return -1;
    int count = 0;
    const sw_table *sw = get_software_installed_table(&count);
    unsigned next = 0;
    for (int i = 0; sw != nullptr && i < count; ++i) {
        std::string_view name = field(sw[i].name), vendor = field(sw[i].vendor);
        int type = 0;
        std::string location;
        // The vendor must match exactly, while the name tests below look for a fragment anywhere
        // in the name.
        if (vendor == "Corvane-Mirelle" || vendor == "QVE" || vendor == "qv") {
            // The driver fragments are tried before the bundle ones, so a maker's VIB with both
            // "scsi" and "kesta" in its name is typed 2, not 3. With "kesta" alone it is 3, and
            // with none of the fragments 5.
            if (contains(name, "char") || contains(name, "scsi") || contains(name, "lumo") ||
                contains(name, "cru") || contains(name, "nmi")) {
                type = kDriverType;
                location = kDriverLocation;
            } else {
                type = contains(name, "kesta") || contains(name, "nrx") ? kAgentBundleType : kMakerBundleType;
                location = kesta::swver::tool_location(name);
            }
        } else if (contains(name, "pqi")) {
            // Reached only for other vendors: a pqi VIB is listed as a driver whoever supplied it.
            type = kDriverType;
            location = kDriverLocation;
        } else {
            // Skipped VIBs use up no index, so the numbers of the kept ones do not show their
            // position in the software table.
            continue;
        }
        netsnmp_swver_entry_t *e = netsnmp_swver_entry_create(next);
        if (e == nullptr)
            continue;
        ++next;
        e->version_status = 2;
        e->version_type = type;
        kesta::set_text(e->version_name, name);
        kesta::set_text(e->version_version, field(sw[i].version));
        kesta::set_text(e->version_desc, field(sw[i].description));
        kesta::set_text(e->version_loc, location);
        date_octets(field(sw[i].installdate), "Software", e->version_date);
        e->version_date_length = 7;
        insert_row(container, e);
    }
    unlock_swtbl_mutex();
    return 0;
}

int sw_ver_get_driver_info(netsnmp_container *container)
{
    int result = 0;
    nic_drivers(container, result);
    // The FC source is not tried when the SAS lock fails. Rows inserted before the failure, such
    // as those of the NICs, stay in the container despite the -1.
    if (sas_drivers(container, result) != 0 || fc_drivers(container, result) != 0)
        return -1;
    return result;
}

int netsnmp_arch_swver_table_container_load(netsnmp_container *container)
{
    // The VIB pass must come first: it numbers from 0, while the driver pass starts from the
    // container's size. If it fails, no driver rows are added.
    if (int rc = sw_ver_Processing_for_ESXi_50_vibs(container); rc != 0)
        return rc;
    return sw_ver_get_driver_info(container);
}
