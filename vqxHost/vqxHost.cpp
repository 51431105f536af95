/*
 * Answers SNMP requests for the host MIB's scalar objects and starts up the host tables.
 * init_vqxHost() registers the tables, the memory group and the variable list, then marks the
 * MIB's entry in the shared status array. For a request, the agent calls var_vqxHostOs() with an
 * entry of that list; scalar_match() decides whether the name fits, and the entry's magic number
 * picks the value. Values are returned in static buffers, so a result is good until the next call.
 */
#include "vqxHost.h"

#include "distro.h"
#include "kesta_globals.h"
#include "mib_status.h"

#include <cstring>
#include <string>
#include <unistd.h>

namespace {

const oid vqxHostOs_variables_oid[] = {1, 3, 6, 1, 4, 1, 232, 11};

// What the agent's status arrays are called in the host MIB: entry 11.
constexpr std::size_t kHostMib = 11;

// The request name as the object's name followed by instance 0; the old
// API's generic scalar check, kept here (the agent links no MIB modules).
bool scalar_match(struct variable *vp, oid *name, size_t *length, int exact, size_t *var_len,
                  WriteMethod **write_method)
{
    oid newname[MAX_OID_LEN];
    // Leaves room for the instance number appended below.
    if (vp->namelen + 1 > MAX_OID_LEN)
        return false;
    std::memcpy(newname, vp->name, vp->namelen * sizeof(oid));
    newname[vp->namelen] = 0;
    int result = snmp_oid_compare(name, *length, newname, vp->namelen + 1);
    // A GET must name the instance exactly, while a GETNEXT must come before it. For object 1.1, a
    // GETNEXT on 1.1 matches and gets 1.1.0, but one on 1.1.0 fails and the agent moves on to 1.2.
    if ((exact && result != 0) || (!exact && result >= 0))
        return false;
    // Writes back the name of the object answered, which is how a GETNEXT learns where it landed.
    // The length set here is a default that the value helpers replace.
    std::memcpy(name, newname, (vp->namelen + 1) * sizeof(oid));
    *length = vp->namelen + 1;
    *write_method = nullptr;
    *var_len = sizeof(long);
    return true;
}

#define RO NETSNMP_OLDAPI_RONLY
#define RW NETSNMP_OLDAPI_RWRITE
// The entries are ordered by the OID suffix, as a GETNEXT walk needs, and not by magic number: 38
// stands between 16 and 17 because its suffix is 2.2.13.
struct variable7 vqxHostOs_variables[] = {
    {1, ASN_INTEGER, RO, var_vqxHostOs, 2, {1, 1}},
    {2, ASN_INTEGER, RO, var_vqxHostOs, 2, {1, 2}},
    {3, ASN_INTEGER, RO, var_vqxHostOs, 2, {1, 3}},
    {5, ASN_OCTET_STR, RO, var_vqxHostOs, 3, {2, 2, 1}},
    {6, ASN_OCTET_STR, RO, var_vqxHostOs, 3, {2, 2, 2}},
    {7, ASN_OCTET_STR, RO, var_vqxHostOs, 3, {2, 2, 3}},
    {8, ASN_INTEGER, RO, var_vqxHostOs, 3, {2, 2, 4}},
    {9, ASN_INTEGER, RO, var_vqxHostOs, 3, {2, 2, 5}},
    {10, ASN_OCTET_STR, RO, var_vqxHostOs, 3, {2, 2, 6}},
    {11, ASN_OCTET_STR, RO, var_vqxHostOs, 3, {2, 2, 7}},
    {16, ASN_OCTET_STR, RO, var_vqxHostOs, 3, {2, 2, 12}},
    {38, ASN_OCTET_STR, RO, var_vqxHostOs, 3, {2, 2, 13}},
    {17, ASN_INTEGER, RO, var_vqxHostOs, 3, {2, 4, 2}},
    {19, ASN_OCTET_STR, RO, var_vqxHostOs, 3, {2, 6, 2}},
    {20, ASN_INTEGER, RO, var_vqxHostOs, 3, {2, 7, 1}},
    {21, ASN_OCTET_STR, RO, var_vqxHostOs, 3, {2, 7, 3}},
    {22, ASN_OCTET_STR, RW, var_vqxHostOs, 3, {2, 8, 1}},
    {25, ASN_OCTET_STR, RO, var_vqxHostOs, 3, {2, 10, 1}},
    {26, ASN_OCTET_STR, RO, var_vqxHostOs, 3, {2, 10, 7}},
    {31, ASN_INTEGER, RO, var_vqxHostOs, 3, {2, 11, 1}},
};
#undef RO
#undef RW
// Guards the literal 20 that init_vqxHost() passes to register_mib().
static_assert(sizeof vqxHostOs_variables / sizeof vqxHostOs_variables[0] == 20);

}  // namespace

u_char *var_vqxHostOs(struct variable *vp, oid *name, size_t *length, int exact,
                      size_t *var_len, WriteMethod **write_method)
{
    static int32_t long_ret;
    static char string[2560];

    if (!scalar_match(vp, name, length, exact, var_len, write_method))
        return nullptr;
    // Comes after the match, so names that do not fit cost no refresh.
    refresh_distro();

    auto text = [&](const char *s) {
        // Bounded by the buffer. The terminating zero is not copied, since var_len carries the
        // length.
        std::size_t n = strnlen(s, sizeof string);
        std::memcpy(string, s, n);
        *var_len = n;
        return reinterpret_cast<u_char *>(string);
    };
    // The length becomes four octets here, in place of the sizeof(long) set by scalar_match().
    auto integer = [&](int32_t v) {
        long_ret = v;
        *var_len = sizeof long_ret;
        return reinterpret_cast<u_char *>(&long_ret);
    };

    switch (vp->magic) {
    case 1: return integer(1);
    case 2: return integer(35);
    case 3: return integer(2);
    case 5: return text(myDistro.Description);
    case 6: return text(myDistro.VersionString);
    case 7: return text(myDistro.LongDistro);
    case 8: return integer(isVMwareClassic ? 24 : 25);
    case 9: return integer(3);
    case 10:
    case 11: return text(myDistro.Role);
    case 16: {
        // The host's node name, through the same seam as every uname use.
        kesta_uname_info un;
        // Stays empty if both lookups fail, and the answer is then a string of length 0.
        // gethostname() may leave a cut name without its zero, hence strnlen.
        std::string host;
        if (kesta_uname(un))
            host = un.nodename;
        else if (char buf[256]; ::gethostname(buf, sizeof buf) == 0)
            host.assign(buf, strnlen(buf, sizeof buf));
        std::size_t n = std::min(host.size(), sizeof string);
        std::memcpy(string, host.data(), n);
        *var_len = n;
        return reinterpret_cast<u_char *>(string);
    }
    case 38: return text(myDistro.SysDescr);
    case 17: return integer(2);
    case 21: {
        std::memset(string, 0, sizeof string);
        std::string_view v = KESTAVERSION;
        // The value is the part before the first dash: 1.2.3-4 would give 1.2.3. The search starts
        // at 1, so a leading dash is kept, and with no dash the whole text is used.
        std::size_t dash = v.find('-', 1);
        v = v.substr(0, dash);
        std::memcpy(string, v.data(), v.size());
        *var_len = v.size();
        return reinterpret_cast<u_char *>(string);
    }
    case 22: {
        static const char generic[] = "generic trap data";  // 17 characters and the zero
        // sizeof counts the zero, so 18 octets are sent, whereas text() leaves it out.
        std::memcpy(string, generic, sizeof generic);
        *var_len = sizeof generic;
        return reinterpret_cast<u_char *>(string);
    }
    case 25:
        // The array goes out as raw memory, so a change in its entry layout or count would change
        // what managers receive.
        static_assert(sizeof vqxHostMibStatusArray == 80);
        std::memcpy(string, vqxHostMibStatusArray, sizeof vqxHostMibStatusArray);
        *var_len = sizeof vqxHostMibStatusArray;
        return reinterpret_cast<u_char *>(string);
    case 26:
        static_assert(sizeof vqxHostMibHealthStatusArray <= sizeof string);
        // The length is held in a variable and may be less than the array; the assertion covers
        // the array's full size.
        std::memcpy(string, vqxHostMibHealthStatusArray, vqx_host_mib_health_bytes);
        *var_len = vqx_host_mib_health_bytes;
        return reinterpret_cast<u_char *>(string);
    default:
        // 19, 20 and 31 carry no value: a GET answers noSuchInstance and a
        // GETNEXT passes on to the next object.
        snmp_set_detail("");
        return nullptr;
    }
}

void init_vqxHostTables()
{
    initialize_table_vqxSwRunningTable();
    init_hrSWRunTable();
    initialize_table_vqxHoSwVer();
    init_hrSWInstalledTable();
}

void init_vqxHost()
{
    MibStatusEntry &e = vqxHostMibStatusArray[kHostMib];
    // The same 1 and 35 that objects 1 and 2 return, so the two places must change together.
    e.major = 1;
    e.minor = 35;
    init_vqxHoFileSysTable();
    init_vqxHostTables();
    init_vqxHostOsMem();
    // A failed registration leaves a debug message and start-up goes on.
    if (register_mib("vqxHostOs", reinterpret_cast<struct variable *>(vqxHostOs_variables),
                     sizeof(struct variable7), 20, vqxHostOs_variables_oid,
                     OID_LENGTH(vqxHostOs_variables_oid)) != MIB_REGISTERED_OK)
        DEBUGMSGTL(("register_mib", "%s registration failed\n", "vqxHostOs"));
    // Set last, once the tables and variables have been through registration.
    e.stat = 1;
    e.cond = 2;
}

// Undoes none of the registrations and reports 0.
int deinit_vqxHost()
{
    return 0;
}
