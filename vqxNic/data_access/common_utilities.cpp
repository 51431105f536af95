/*
 * Collects data on physical NICs, VMkernel interfaces, virtual switches and routes. NIC data comes
 * from ioctls through nic_devctl or, in the functions ending in native_common, from NicMgmtCall;
 * addresses, switches, routes and MTU come from text files read by LineFile. The address table is
 * built in order: get_numIPs gives its size, update_ipAddressTable stores names and IPv4 data,
 * then IPv6 data, switch names and uplinks are joined on by name. vmw_get_ip finally searches that
 * table by NIC name. The global vswTbl is refilled by update_vmnic_names, without a lock here.
 */
#include "common_utilities.h"

#include <net-snmp/net-snmp-config.h>
#include <net-snmp/net-snmp-includes.h>

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <linux/ethtool.h>
#include <linux/sockios.h>
#include <memory>
#include <net/if.h>
#include <string>
#include <strings.h>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

#include "kesta_fd.h"
#include "kesta_globals.h"
#include "kesta_paths.h"
#include "mibtable.h"
#include "nic_devctl.h"
#include "nic_driver_stats.h"
#include "port_map_vmw.h"

// Shared list of virtual switches. update_vmnic_names clears it before each refill, so slots after
// the last switch read are all zero.
vsw_tbl vswTbl[VQXNIC_MAX_VSWITCHES];


namespace {

constexpr std::size_t kMaxLine = 1023;
constexpr std::size_t kMaxIfName = 15;  // an interface request name holds 16 bytes


// Accepts a name that can be appended to "/dev/" and still mean one entry there: no slash, blank
// or control character, and neither "." nor "..". Null and empty names are refused, as are names
// over 15 characters, since the sixteenth byte of an interface request is the terminator.
bool valid_ifname(const char *name)
{
    if (name == nullptr || name[0] == '\0')
        return false;
    // Looks at 16 characters at most; a result of 16 is enough to know the name is too long.
    std::size_t n = strnlen(name, kMaxIfName + 1);
    if (n > kMaxIfName)
        return false;
    // Where char is signed, bytes from 0x80 up count as negative and are refused by the same
    // comparison with the blank.
    for (std::size_t i = 0; i < n; ++i)
        if (name[i] == '/' || name[i] <= ' ' || name[i] == 0x7f)
            return false;
    return std::strcmp(name, ".") != 0 && std::strcmp(name, "..") != 0;
}

// Clearing the whole request first means no stack contents go to the driver in unused members.
// snprintf cuts the name at 15 characters and terminates it.
void prepare_ifreq(ifreq *ifr, const char *name)
{
    std::memset(ifr, 0, sizeof *ifr);
    std::snprintf(ifr->ifr_name, sizeof ifr->ifr_name, "%s", name);
}

// Sends one ethtool command block. The block begins with its command number, and the answer is
// written into the same block, so cmd must point to writable memory of the command's own type.
// Failure is reported as by ioctl, through the result and errno.
int ethtool_call(int fd, const char *name, void *cmd)
{
    ifreq ifr;
    prepare_ifreq(&ifr, name);
    ifr.ifr_data = static_cast<char *>(cmd);
    return nic_devctl().control(fd, SIOCETHTOOL, &ifr);
}

// Hardware address of a NIC through SIOCGIFHWADDR; false on failure (errno set).
bool hw_address(int fd, const char *name, uint8_t out[6])
{
    ifreq ifr;
    prepare_ifreq(&ifr, name);
    ifr.ifr_hwaddr.sa_family = AF_INET;  // preset to 2 as the drivers expect
    if (nic_devctl().control(fd, SIOCGIFHWADDR, &ifr) != 0)
        return false;
    // Runs after the request has succeeded, so out keeps its former contents on failure.
    std::memcpy(out, ifr.ifr_hwaddr.sa_data, 6);
    return true;
}

// Writes 17 characters and a terminator, for example 00:1B:21:0A:0B:0C. The precision forces two
// upper-case digits per byte, also for the fifth one with its slightly different format.
void format_mac(char (&dst)[32], const uint8_t m[6])
{
    std::snprintf(dst, sizeof dst, "%.2X:%.2X:%.2X:%.2X:%.02X:%.2X", m[0], m[1], m[2], m[3], m[4],
                  m[5]);
}

bool contains_nocase(const char *hay, const char *needle)
{
    return strcasestr(hay, needle) != nullptr;
}

// Line reader of the collector files: only a regular file of the expected
// owner is read; every line is cut at kMaxLine.
class LineFile {
public:
    // Reads the whole file at once, with 4u << 20 (4194304) as the size argument. Any result other
    // than WorkFile::ok leaves ok() false, so callers test it before the first line.
    explicit LineFile(const char *fixed)
    {
        ok_ = kesta::read_work_file(fixed, text_, 4u << 20) == kesta::WorkFile::ok;
    }
    bool ok() const { return ok_; }
    // Gives the next line and returns false at the end of the text. An empty line still returns
    // true, and a last line without a newline is delivered too. The part of a line beyond 1023
    // characters is dropped, not returned as a line of its own, because the position moves past
    // the newline.
    bool next(std::string *line)
    {
        if (pos_ >= text_.size())
            return false;
        std::size_t nl = text_.find('\n', pos_);
        std::size_t end = nl == std::string::npos ? text_.size() : nl;
        *line = text_.substr(pos_, std::min(end - pos_, kMaxLine));
        pos_ = nl == std::string::npos ? text_.size() : nl + 1;
        // Files with CR LF endings would otherwise leave a carriage return on the last field and
        // spoil comparisons.
        if (!line->empty() && line->back() == '\r')
            line->pop_back();
        return true;
    }
    // Stops quietly at the end of the text; the caller notices when its following next() returns
    // false.
    void skip(int n)
    {
        std::string l;
        for (int i = 0; i < n && next(&l); ++i) {
        }
    }

private:
    std::string text_;
    std::size_t pos_ = 0;
    bool ok_ = false;
};

// Blank-separated fields, each cut at its limit.
std::vector<std::string> fields(const std::string &line, std::size_t max_fields = 16)
{
    std::vector<std::string> out;
    std::size_t p = 0;
    while (p < line.size() && out.size() < max_fields) {
        while (p < line.size() && (line[p] == ' ' || line[p] == '\t'))
            ++p;
        // Reached with trailing blanks; without the break an empty field would be added at the
        // end.
        if (p >= line.size())
            break;
        std::size_t e = p;
        while (e < line.size() && line[e] != ' ' && line[e] != '\t')
            ++e;
        out.push_back(line.substr(p, e - p));
        p = e;
    }
    return out;
}

// A missing field comes back as an empty string, which lets the parsers below read short lines
// without checking the number of words.
std::string field(const std::vector<std::string> &f, std::size_t i, std::size_t max)
{
    return i < f.size() ? f[i].substr(0, max) : std::string();
}

// The word after "<key>:" in lines such as "   Name: vmk0".
bool keyed_word(const std::string &line, const char *key, std::size_t max, std::string *out)
{
    // The key must follow exactly three blanks at the start of the line, so deeper indented lines
    // do not match. Only the first word after the colon is taken, and out keeps its value when the
    // function returns false.
    std::string k = std::string("   ") + key + ":";
    if (line.compare(0, k.size(), k) != 0)
        return false;
    std::vector<std::string> f = fields(line.substr(k.size()), 1);
    if (f.empty())
        return false;
    *out = f[0].substr(0, max);
    return true;
}

bool starts_with(const std::string &s, const char *p)
{
    return s.compare(0, std::strlen(p), p) == 0;
}

}  // namespace

bool vqxnic::dotted_quad(const std::string &text, uint32_t *out)
{
    unsigned a, b, c, d;
    char tail;
    if (std::sscanf(text.c_str(), "%u.%u.%u.%u%c", &a, &b, &c, &d, &tail) != 4 || a > 255 ||
        b > 255 || c > 255 || d > 255)
        return false;
    uint8_t bytes[4] = {static_cast<uint8_t>(a), static_cast<uint8_t>(b), static_cast<uint8_t>(c),
                        static_cast<uint8_t>(d)};
    std::memcpy(out, bytes, 4);
    return true;
}

// Returns a descriptor that the caller has to close, or -1 with errno set. On the hypervisor it
// opens the NIC's device node and ignores type and protocol; elsewhere it makes an ordinary socket
// and ignores the name.
int openSocket(const char *ifname, int type, int protocol)
{
    if (isVMwareHypervisor) {
        if (!valid_ifname(ifname)) {
            // Set by hand because no system call has failed here, while the callers log errno.
            errno = EINVAL;
            return -1;
        }
        std::string dev = kesta::path(std::string("/dev/") + ifname);
        return ::open(dev.c_str(), O_RDWR | O_CLOEXEC);
    }
    return ::socket(AF_INET, type | SOCK_CLOEXEC, protocol);
}

// Prepares the properties with arrays large enough for the NIC. It asks first with one element per
// array; if that call fails, the counts it wrote are used to allocate again. The properties
// themselves still have to be fetched by another call. The arrays belong to props until
// deinitCommonMgmtProps.
void initCommonMgmtProps(NicMgmtProperties *props, const char *nicName)
{
    if (props == nullptr)
        return;
    // Overwrites the pointers without freeing them, so props must not still own arrays from an
    // earlier use.
    std::memset(props, 0, sizeof *props);
    using Elem = char[NICMGMT_ELEM_LEN];
    props->supportedPortsInfo.ports = static_cast<Elem *>(std::calloc(1, sizeof(Elem)));
    props->advLinkModesInfo.advModes = static_cast<Elem *>(std::calloc(1, sizeof(Elem)));
    props->wakeOnOptionsInfo.option = static_cast<Elem *>(std::calloc(1, sizeof(Elem)));
    // numFilled has two roles: capacity when a call is made, number of elements afterwards. A
    // failed allocation is therefore announced as capacity 0.
    props->supportedPortsInfo.numFilled = props->supportedPortsInfo.ports ? 1 : 0;
    props->advLinkModesInfo.numFilled = props->advLinkModesInfo.advModes ? 1 : 0;
    props->wakeOnOptionsInfo.numFilled = props->wakeOnOptionsInfo.option ? 1 : 0;
    if (NicMgmtCall(NICMGMT_GET_PROPERTIES, nicName, props) == 0)
        return;
    // The first call tells how many elements each array needs.
    auto grow = [](uint32_t *numFilled, Elem **elems) {
        // An array whose count is 0 or 1 already has the room it needs and is kept.
        if (*numFilled <= 1 && *elems != nullptr)
            return;
        std::free(*elems);
        // A count of 12 gives 12 zeroed elements, while 5000 exceeds the bound below and falls
        // back to one. If the allocation fails, the count becomes 0 so that it agrees with the
        // null pointer.
        uint32_t n = *numFilled > 1 ? *numFilled : 1;
        // A count far beyond what any driver lists is not believed.
        if (n > 4096)
            n = 1;
        *elems = static_cast<Elem *>(std::calloc(n, sizeof(Elem)));
        *numFilled = *elems ? n : 0;
    };
    grow(&props->supportedPortsInfo.numFilled, &props->supportedPortsInfo.ports);
    grow(&props->advLinkModesInfo.numFilled, &props->advLinkModesInfo.advModes);
    grow(&props->wakeOnOptionsInfo.numFilled, &props->wakeOnOptionsInfo.option);
}

// Sets the pointers to null after freeing, so a second call does no harm. The counts are left
// alone and say nothing about the arrays any more.
void deinitCommonMgmtProps(NicMgmtProperties *props)
{
    if (props == nullptr)
        return;
    std::free(props->supportedPortsInfo.ports);
    std::free(props->advLinkModesInfo.advModes);
    std::free(props->wakeOnOptionsInfo.option);
    props->supportedPortsInfo.ports = nullptr;
    props->advLinkModesInfo.advModes = nullptr;
    props->wakeOnOptionsInfo.option = nullptr;
}

namespace {

// Properties with arrays sized by a first call; freed on scope exit.
class Props {
public:
    // The constructor already talks to the driver library, because sizing the arrays takes a call.
    explicit Props(const char *nic)
    {
        initCommonMgmtProps(&p_, nic);
    }
    ~Props() { deinitCommonMgmtProps(&p_); }
    // A copy would hold the same three pointers and free them a second time.
    Props(const Props &) = delete;
    Props &operator=(const Props &) = delete;
    NicMgmtProperties *get() { return &p_; }

private:
    NicMgmtProperties p_{};
};

// Calls the properties command with the prepared arrays; their capacity is
// restored first, since a call rewrites numFilled.
int call_properties(const char *nic, Props &props, uint32_t caps[3])
{
    NicMgmtProperties *p = props.get();
    p->supportedPortsInfo.numFilled = caps[0];
    p->advLinkModesInfo.numFilled = caps[1];
    p->wakeOnOptionsInfo.numFilled = caps[2];
    return NicMgmtCall(NICMGMT_GET_PROPERTIES, nic, p);
}

// Has to run before call_properties: that call rewrites numFilled, and the capacity could not be
// recovered from the properties afterwards.
void capacities(Props &props, uint32_t caps[3])
{
    NicMgmtProperties *p = props.get();
    caps[0] = p->supportedPortsInfo.numFilled;
    caps[1] = p->advLinkModesInfo.numFilled;
    caps[2] = p->wakeOnOptionsInfo.numFilled;
}

// With fewer than six hexadecimal parts out is left as it was, which is all zero for the caller
// here because it clears its structure first.
void parse_mac(const char *text, uint8_t out[6])
{
    unsigned m[6];
    if (std::sscanf(text, "%x:%x:%x:%x:%x:%x", &m[0], &m[1], &m[2], &m[3], &m[4], &m[5]) != 6)
        return;
    for (int i = 0; i < 6; ++i)
        out[i] = static_cast<uint8_t>(m[i]);
}

}  // namespace

// Fills info for a NIC through ethtool. It returns 1 if the device cannot be opened, if the driver
// data fails, or if the link settings fail with anything but EOPNOTSUPP; info may be partly filled
// then. A missing permanent address does not count as failure.
int get_ethtool_info(const char *nicName, ethtool_info *info)
{
    if (info == nullptr)
        return 1;
    std::memset(info, 0, sizeof *info);
    kesta::UniqueFd h(openSocket(nicName, SOCK_DGRAM, 0));
    if (!h.valid()) {
        snmp_log(LOG_ERR, "ERROR: get_ethtool_info(): could not open socket for %s, (errno=%d)\n",
                 nicName ? nicName : "", errno);
        return 1;
    }
    ethtool_drvinfo drv{};
    drv.cmd = ETHTOOL_GDRVINFO;
    if (ethtool_call(h.get(), nicName, &drv) != 0) {
        // errno is saved first, since the logging calls may change it.
        int e = errno;
        DEBUGMSGTL(("vqxNic", "ERROR: get_ethtool_info(): ETHTOOL_GDRVINFO ioctl to %s failed, (errno=%d, %d), %s\n",
                    nicName, e, e, std::strerror(e)));
        return 1;
    }
    // The driver's texts are fixed arrays that may be full to the last byte, so strnlen bounds the
    // read instead of relying on a terminator.
    kesta::set_text(info->pdriver_name, std::string_view(drv.driver, strnlen(drv.driver, sizeof drv.driver)));
    kesta::set_text(info->pdriver_version, std::string_view(drv.version, strnlen(drv.version, sizeof drv.version)));
    kesta::set_text(info->pfirmware_version,
              std::string_view(drv.fw_version, strnlen(drv.fw_version, sizeof drv.fw_version)));
    kesta::set_text(info->pbus_info, std::string_view(drv.bus_info, strnlen(drv.bus_info, sizeof drv.bus_info)));
    info->n_stats = drv.n_stats;

    // Uses the descriptor already open, which saves a second open of the device.
    info->link_status = get_phys_link_status(h.get(), nicName);

    ethtool_cmd set{};
    set.cmd = ETHTOOL_GSET;
    if (ethtool_call(h.get(), nicName, &set) == 0) {
        info->autoneg = set.autoneg;
        info->duplex = set.duplex;
        // All ones is ethtool's mark for an unknown speed; link_speed then stays 0 from the
        // memset.
        if (set.speed != 0xFFFF)
            info->link_speed = set.speed;
    } else if (errno != EOPNOTSUPP) {
        int e = errno;
        DEBUGMSGTL(("vqxNic", "ERROR: get_ethtool_info(): ETHTOOL_GSET ioctl to %s failed, (errno=%d, %d)\n",
                    nicName, e, e));
        return 1;
    }

    // The permanent address, with room for six bytes behind the header.
    alignas(ethtool_perm_addr) unsigned char perm_buf[sizeof(ethtool_perm_addr) + 32] = {};
    auto *perm = reinterpret_cast<ethtool_perm_addr *>(perm_buf);
    perm->cmd = ETHTOOL_GPERMADDR;
    // Tells the driver how many address bytes may be written behind the header. The address has no
    // fixed member to copy from, so it is read at the offset of the header's size.
    perm->size = 6;
    int rc = ethtool_call(h.get(), nicName, perm);
    if (rc == 0) {
        std::memcpy(info->perm_addr, perm_buf + sizeof(ethtool_perm_addr), 6);
    } else if (rc > 0 || errno == EOPNOTSUPP) {
        // When the driver does not support the query, or answers with a positive result, the
        // current hardware address stands in for the permanent one.
        if (!hw_address(h.get(), nicName, info->perm_addr)) {
            int e = errno;
            // If that fails too, the address is reported as six zero bytes. A device that has gone
            // away (ENODEV) is not worth a message.
            std::memset(info->perm_addr, 0, 6);
            if (e != ENODEV)
                DEBUGMSGTL(("vqxNic", "ERROR: get_ethtool_info(): ioctl(SIOCGIFHWADDR) for %s: errno=%d, %s\n",
                            nicName, e, std::strerror(e)));
        }
    } else {
        int e = errno;
        DEBUGMSGTL(("vqxNic", "ERROR: get_ethtool_info(): ETHTOOL_GPERMADDR ioctl to %s failed, (errno=%d, %d), %s\n",
                    nicName, e, e, std::strerror(e)));
    }
    return 0;
}

// The counterpart of get_ethtool_info for native drivers. Bus information comes from the NIC row,
// not from a driver. Failing driver information is logged and leaves those texts empty, but
// failing properties end the function with the library's own code, so callers should test for
// nonzero rather than for 1.
int get_ethtool_info_native_common(const vqxNicIfPhysical_t *nic, ethtool_info *info)
{
    if (info == nullptr || nic == nullptr)
        return 1;
    std::memset(info, 0, sizeof *info);
    kesta::set_text(info->pbus_info, std::string_view(nic->busdevfuncStr,
                                                strnlen(nic->busdevfuncStr, sizeof nic->busdevfuncStr)));
    const char *name = nic->InterfaceName;
    // Constructing Props makes the sizing call; call_properties below makes the one whose answer
    // is used.
    Props props(name);
    uint32_t caps[3];
    capacities(props, caps);

    NicMgmtDriverInfo drv{};
    int rc = NicMgmtCall(NICMGMT_GET_DRIVER_INFO, name, &drv);
    if (rc == 0) {
        kesta::set_text(info->pdriver_name, std::string_view(drv.driverName, strnlen(drv.driverName, sizeof drv.driverName)));
        kesta::set_text(info->pdriver_version, std::string_view(drv.version, strnlen(drv.version, sizeof drv.version)));
        kesta::set_text(info->pfirmware_version, std::string_view(drv.fwVersion, strnlen(drv.fwVersion, sizeof drv.fwVersion)));
    } else {
        DEBUGMSGTL(("vqxNic", "Common Native Driver common interface command failed with rc = 0x%x\n",
                    static_cast<unsigned>(rc)));
    }

    rc = call_properties(name, props, caps);
    if (rc != 0) {
        DEBUGMSGTL(("vqxNic", "Common Native Drvier Interface failed with rc = 0x%x\n", static_cast<unsigned>(rc)));
        return rc;
    }
    NicMgmtProperties *p = props.get();
    // The searches below run until a terminator, so the last byte of each text is forced to zero
    // first.
    p->linkStatus[sizeof p->linkStatus - 1] = '\0';
    p->duplexSetting[sizeof p->duplexSetting - 1] = '\0';
    p->macAddress[sizeof p->macAddress - 1] = '\0';
    // Keeps the low 16 bits; a speed of 25000 passes unchanged.
    info->link_speed = static_cast<uint16_t>(p->linkSpeed & 0xFFFF);
    // 1 and 0 are the ethtool numbers for full and half duplex, so both variants fill the member
    // alike. Any text without "Full" counts as half.
    info->duplex = contains_nocase(p->duplexSetting, "Full") ? 1 : 0;
    parse_mac(p->macAddress, info->perm_addr);
    info->link_status = contains_nocase(p->linkStatus, "Up") ? link_up : link_down;
    return 0;
}

// Asks for the carrier state. A handle of 0 or more is borrowed and stays open; a negative one
// makes the function open the device itself, and UniqueFd closes it on every return. Failure gives
// link_unknown, never link_down.
link_status_t get_phys_link_status(int handle, const char *nicName)
{
    kesta::UniqueFd own;
    int fd = handle;
    if (fd < 0) {
        own.reset(openSocket(nicName, SOCK_DGRAM, 0));
        if (!own.valid()) {
            snmp_log(LOG_ERR, "ERROR: get_phys_link_status(): could not open socket for %s, (errno=%d)\n",
                     nicName ? nicName : "", errno);
            return link_unknown;
        }
        fd = own.get();
    }
    ethtool_value v{};
    v.cmd = ETHTOOL_GLINK;
    if (ethtool_call(fd, nicName, &v) != 0) {
        int e = errno;
        // A driver without this query is an ordinary case and is not logged.
        if (e != EOPNOTSUPP)
            DEBUGMSGTL(("vqxNic", "ERROR: get_phys_link_status(): ETHTOOL_GLINK ioctl to %s failed, (errno=%d, %d)\n",
                        nicName, e, e));
        return link_unknown;
    }
    return v.data != 0 ? link_up : link_down;
}

// Differs from the ioctl variant in its failure value: a null NIC or a failed call gives
// link_down, not link_unknown.
link_status_t get_phys_link_status_native_common(const vqxNicIfPhysical_t *nic)
{
    if (nic == nullptr)
        return link_down;
    Props props(nic->InterfaceName);
    uint32_t caps[3];
    capacities(props, caps);
    int rc = call_properties(nic->InterfaceName, props, caps);
    if (rc != 0) {
        DEBUGMSGTL(("vqxNic", "Common Interface NicMgmtProperties failed with rc = 0x%x \n", static_cast<unsigned>(rc)));
        return link_down;
    }
    NicMgmtProperties *p = props.get();
    p->linkStatus[sizeof p->linkStatus - 1] = '\0';
    return contains_nocase(p->linkStatus, "Up") ? link_up : link_down;
}

// Reports the interface's IFF_UP flag, which says that it is enabled, not that a cable is
// connected; get_phys_link_status answers that. Failure to open or to query gives link_unknown.
link_status_t get_logical_interface_status(const char *ifName)
{
    kesta::UniqueFd h(openSocket(ifName, SOCK_RAW, 255));
    if (!h.valid())
        return link_unknown;
    ifreq ifr;
    prepare_ifreq(&ifr, ifName);
    if (nic_devctl().control(h.get(), SIOCGIFFLAGS, &ifr) != 0) {
        int e = errno;
        if (e != ENODEV)
            DEBUGMSGTL(("vqxNic", "INFO: get_logical_interface_status(): ioctl(SIOCGIFFLAGS) for %s: errno=%d, %s\n",
                        ifName, e, std::strerror(e)));
        return link_unknown;
    }
    return (ifr.ifr_flags & IFF_UP) ? link_up : link_down;
}

namespace {

// Set overwrites, so the last matching statistic of the driver wins. Sum adds, for counters that a
// driver splits over several names.
enum class How { Set, Sum };
struct StatName {
    const char *name;
    uint32_t nic_stats_t::*field;
    How how;
};

// Maps the drivers' various spellings to one counter each. Names are compared exactly, including
// case and blanks. With Sum, rx_bcast 5 and rx_mcast 7 give 12 in AdapterInNUCastPackets; a driver
// that reports the same packets under two of the summed names would have them counted twice, so
// add names with care.
const StatName kStatNames[] = {
    {"rx_bytes", &nic_stats_t::AdapterInOctets, How::Set},
    {"rx_octets", &nic_stats_t::AdapterInOctets, How::Set},
    {"rx bytes", &nic_stats_t::AdapterInOctets, How::Set},
    {"tx_bytes", &nic_stats_t::AdapterOutOctets, How::Set},
    {"tx_octets", &nic_stats_t::AdapterOutOctets, How::Set},
    {"tx bytes", &nic_stats_t::AdapterOutOctets, How::Set},
    {"rx_packets", &nic_stats_t::AdapterGoodReceives, How::Set},
    {"rx_64_byte_packets", &nic_stats_t::AdapterGoodReceives, How::Set},
    {"tx_packets", &nic_stats_t::AdapterGoodTransmits, How::Set},
    {"tx_64_byte_packets", &nic_stats_t::AdapterGoodTransmits, How::Set},
    {"rx_align_errors", &nic_stats_t::AdapterAlignmentErrors, How::Set},
    {"tx_deferred", &nic_stats_t::AdapterDeferredTransmissions, How::Set},
    {"tx_excess_collisions", &nic_stats_t::AdapterExcessiveCollisions, How::Set},
    {"tx_excessive_collisions", &nic_stats_t::AdapterExcessiveCollisions, How::Set},
    {"rx_fcs_errors", &nic_stats_t::AdapterFCSErrors, How::Set},
    {"rx_frame_errors", &nic_stats_t::AdapterFCSErrors, How::Set},
    {"rx_mac_ctrl_frames", &nic_stats_t::AdapterInternalMacReceiveErrors, How::Set},
    {"rx_mac_ctrl_rcvd", &nic_stats_t::AdapterInternalMacReceiveErrors, How::Set},
    {"rx_errors", &nic_stats_t::AdapterInternalMacReceiveErrors, How::Set},
    {"tx_errors", &nic_stats_t::AdapterInternalMacTransmitErrors, How::Set},
    {"tx_mac_errors", &nic_stats_t::AdapterInternalMacTransmitErrors, How::Set},
    {"tx_late_collisions", &nic_stats_t::AdapterLateCollisions, How::Set},
    {"tx_multi_collisions", &nic_stats_t::AdapterMultipleCollisionFrames, How::Set},
    {"tx_mult_collisions", &nic_stats_t::AdapterMultipleCollisionFrames, How::Set},
    {"tx_multi_coll_ok", &nic_stats_t::AdapterMultipleCollisionFrames, How::Set},
    {"tx_single_collisions", &nic_stats_t::AdapterSingleCollisionFrames, How::Set},
    {"tx_single_coll_ok", &nic_stats_t::AdapterSingleCollisionFrames, How::Set},
    {"tx_carrier_errors", &nic_stats_t::AdapterCarrierSenseErrors, How::Set},
    {"rx_long_length_errors", &nic_stats_t::AdapterFrameTooLongs, How::Sum},
    {"rx_length_errors", &nic_stats_t::AdapterFrameTooLongs, How::Sum},
    {"rx_ucast_packets", &nic_stats_t::AdapterInUCastPackets, How::Set},
    {"rx_ucast", &nic_stats_t::AdapterInUCastPackets, How::Set},
    {"tx_ucast_packets", &nic_stats_t::AdapterOutUCastPackets, How::Set},
    {"tx_ucast", &nic_stats_t::AdapterOutUCastPackets, How::Set},
    {"rx_broadcast", &nic_stats_t::AdapterInNUCastPackets, How::Sum},
    {"rx_bcast", &nic_stats_t::AdapterInNUCastPackets, How::Sum},
    {"rx_bcast_packets", &nic_stats_t::AdapterInNUCastPackets, How::Sum},
    {"rx_multicast", &nic_stats_t::AdapterInNUCastPackets, How::Sum},
    {"rx_mcast", &nic_stats_t::AdapterInNUCastPackets, How::Sum},
    {"rx_mcast_packets", &nic_stats_t::AdapterInNUCastPackets, How::Sum},
    {"tx_broadcast", &nic_stats_t::AdapterOutNUCastPackets, How::Sum},
    {"tx_bcast", &nic_stats_t::AdapterOutNUCastPackets, How::Sum},
    {"tx_bcast_packets", &nic_stats_t::AdapterOutNUCastPackets, How::Sum},
    {"tx_multicast", &nic_stats_t::AdapterOutNUCastPackets, How::Sum},
    {"tx_mcast", &nic_stats_t::AdapterOutNUCastPackets, How::Sum},
    {"tx_mcast_packets", &nic_stats_t::AdapterOutNUCastPackets, How::Sum},
    {"rx_ftq_discards", &nic_stats_t::AdapterInDiscards, How::Sum},
    {"rx_discards", &nic_stats_t::AdapterInDiscards, How::Sum},
    {"rx_fw_discards", &nic_stats_t::AdapterInDiscards, How::Sum},
    {"tx_dropped", &nic_stats_t::AdapterOutDiscards, How::Sum},
};

}  // namespace

// Replaces the counters in stats with the driver's current ones. ifname and n_stats are inputs and
// must be set before the call. The result is -1 for bad arguments, a device that does not open,
// too many statistics or lack of memory.
int vmw_get_stat_values(nic_stats_t *stats)
{
    if (stats == nullptr) {
        DEBUGMSGTL(("vqxNic", "vmw_get_stat_values(): Received NULL pNicStats ptr!\n"));
        return -1;
    }
    char name[kMaxIfName + 1];
    kesta::set_text(name, std::string_view(stats->ifname, strnlen(stats->ifname, sizeof stats->ifname)));
    kesta::UniqueFd h(openSocket(name, SOCK_DGRAM, 0));
    if (!h.valid()) {
        DEBUGMSGTL(("vqxNic", "ERROR: vmw_get_stat_values(): could not open socket for %s, (errno=%d)\n", name, errno));
        return -1;
    }
    // Checked before the conversion to unsigned, where a negative count would turn into a huge
    // one.
    if (stats->n_stats < 0 || static_cast<uint32_t>(stats->n_stats) > VQXNIC_MAX_DRIVER_STATS) {
        DEBUGMSGTL(("vqxNic", "vmw_get_stat_values(): %s reports %d statistics, not read\n", name, stats->n_stats));
        return -1;
    }
    const uint32_t n = static_cast<uint32_t>(stats->n_stats);
    DriverStatistics driver;
    // The reader sends its commands through this lambda, so the descriptor stays owned by this
    // function and has to remain open during the read.
    switch (driver.read([&](void *command) { return ethtool_call(h.get(), name, command); }, n,
                        VQXNIC_MAX_DRIVER_STATS)) {
    case DriverStatistics::Outcome::read:
        break;
    case DriverStatistics::Outcome::too_many:
        DEBUGMSGTL(("vqxNic", "vmw_get_stat_values(): %s reports %u statistics, not read\n", name, driver.room()));
        return -1;
    case DriverStatistics::Outcome::no_memory_for_strings:
        DEBUGMSGTL(("vqxNic", "vmw_get_stat_values(): No memory available for ethtool strings!\n"));
        return -1;
    case DriverStatistics::Outcome::no_memory_for_stats:
        DEBUGMSGTL(("vqxNic", "vmw_get_stat_values(): No memory available for ethtool stats!\n"));
        return -1;
    case DriverStatistics::Outcome::strings_failed:
        DEBUGMSGTL(("vqxNic", "ERROR: vmw_get_stat_values(): ETHTOOL_GSTRINGS ioctl to %s failed with errno %d %s\n",
                    name, driver.error(), std::strerror(driver.error())));
        // A refused query returns 0 and leaves the caller's counters as they were, unlike the
        // failures above.
        return 0;
    case DriverStatistics::Outcome::stats_failed:
        DEBUGMSGTL(("vqxNic", "ERROR: vmw_get_stat_values(): ETHTOOL_GSTATS ioctl to %s failed with errno %d %s\n",
                    name, driver.error(), std::strerror(driver.error())));
        return 0;
    }
    // The driver may answer with another number of statistics than expected; the loop uses the
    // number it actually gave.
    const uint32_t count = driver.size();
    if (count != n)
        DEBUGMSGTL(("vqxNic", "vmw_get_stat_values(): %s answered %u of %u statistics\n", name, count, n));

    // Collected in a zeroed copy, so that sums start at 0 and the caller never sees half-updated
    // counters. Name and count are carried over because the final assignment replaces the whole
    // structure.
    nic_stats_t out{};
    std::memcpy(out.ifname, stats->ifname, sizeof out.ifname);
    out.n_stats = stats->n_stats;
    for (uint32_t i = 0; i < count; ++i) {
        std::string_view sv = driver.name(i);
        // Keeps the low 32 bits, so a counter wraps as an SNMP Counter32 does: 4294967297 becomes
        // 1.
        uint32_t v = static_cast<uint32_t>(driver.value(i) & 0xFFFFFFFFu);
        for (const StatName &s : kStatNames) {
            if (sv != s.name)
                continue;
            if (s.how == How::Set)
                out.*(s.field) = v;
            else
                out.*(s.field) += v;
        }
    }
    // For drivers that name no unicast counter, the packet total takes its place. The same happens
    // when the counter exists and is 0.
    if (out.AdapterInUCastPackets == 0)
        out.AdapterInUCastPackets = out.AdapterGoodReceives;
    if (out.AdapterOutUCastPackets == 0)
        out.AdapterOutUCastPackets = out.AdapterGoodTransmits;
    *stats = out;
    return 0;
}

// Takes the counters from the driver library instead of from named statistics. It returns -1 on a
// null argument or a failed call and does not touch stats then.
int vmw_get_stat_values_native_common(const vqxNicIfPhysical_t *nic, nic_stats_t *stats)
{
    if (stats == nullptr || nic == nullptr) {
        DEBUGMSGTL(("vqxNic", "vmw_get_stat_values_native_common(): Received NULL pNicStats ptr!\n"));
        return -1;
    }
    NicMgmtStats s{};
    if (NicMgmtCall(NICMGMT_GET_STATS, nic->InterfaceName, &s) != 0) {
        DEBUGMSGTL(("vqxNic", "vmw_get_stat_values_native_common(): Received non-0 from NicMgmtCall\n"));
        return -1;
    }
    auto lo = [](uint64_t v) { return static_cast<uint32_t>(v & 0xFFFFFFFFu); };
    nic_stats_t out{};
    // Just the name is carried over; members not assigned below, n_stats among them, end up 0.
    std::memcpy(out.ifname, stats->ifname, sizeof out.ifname);
    out.AdapterInOctets = lo(s.bytesRx);
    out.AdapterOutOctets = lo(s.bytesTx);
    out.AdapterGoodTransmits = lo(s.packetsTx);
    out.AdapterInNUCastPackets = lo(s.broadcastPktsRx);
    out.AdapterAlignmentErrors = lo(s.rxFrameErrors);
    out.AdapterInternalMacReceiveErrors = lo(s.errorsRx);
    out.AdapterInternalMacTransmitErrors = lo(s.errorsTx);
    out.AdapterFrameTooLongs = lo(s.rxLengthErrors);
    out.AdapterInDiscards = lo(s.droppedRx);
    // The library counts packets received in total and the broadcast and
    // multicast ones apart; unicast is what remains, never below zero.
    out.AdapterGoodReceives = lo(s.packetsRx);
    // Added in 64 bits before any cut to 32. With 1000 packets, 30 broadcast and 20 multicast,
    // unicast is 950; if the parts exceed the total, the result is 0 instead of a wrapped huge
    // number.
    uint64_t nucast = s.broadcastPktsRx + s.multicastPktsRx;
    out.AdapterInUCastPackets = lo(s.packetsRx > nucast ? s.packetsRx - nucast : 0);
    *stats = out;
    return 0;
}

// Copies the addresses of the first table entry that has this NIC among its uplinks. The result is
// 0 in every case, so a missing match shows only in info, where the short IPv6 text is "N/A" and
// the other members keep their values.
int vmw_get_ip(const char *nicName, dynamic_interface_info_t *info, int numIPs, const ipTable_t *ipTable)
{
    if (numIPs <= 0 || ipTable == nullptr || info == nullptr || nicName == nullptr)
        return 0;
    kesta::set_text(info->pipv6_shorthand_addr, "N/A");
    for (int i = 0; i < numIPs; ++i) {
        const ipTable_t &e = ipTable[i];
        // ifcount is bounded by the size of the name array before it is used as a loop limit.
        uint32_t n = std::min<uint32_t>(e.ifcount, VQXNIC_MAX_UPLINKS);
        for (uint32_t k = 0; k < n; ++k) {
            if (strncmp(e.ifName[k], nicName, sizeof e.ifName[k]) != 0)
                continue;
            kesta::set_text(info->pip_addr, std::string_view(e.MapIPV4Address, strnlen(e.MapIPV4Address, sizeof e.MapIPV4Address)));
            kesta::set_text(info->pnetmask, std::string_view(e.ipv4_netMask, strnlen(e.ipv4_netMask, sizeof e.ipv4_netMask)));
            kesta::set_text(info->pbroadcast, std::string_view(e.broadcast, strnlen(e.broadcast, sizeof e.broadcast)));
            info->ipv4_dhcp = static_cast<int>(e.ipv4_dhcp);
            kesta::set_text(info->pipv6_addr, std::string_view(e.MapIPV6Address, strnlen(e.MapIPV6Address, sizeof e.MapIPV6Address)));
            kesta::set_text(info->pipv6_shorthand_addr,
                      std::string_view(e.MapIPV6Address, strnlen(e.MapIPV6Address, sizeof e.MapIPV6Address)));
            info->pipv6_refix_length = e.pipv6_refix_length;
            info->ipv6_dhcp = static_cast<int>(e.ipv6_dhcp);
            return 0;
        }
    }
    return 0;
}

// Gathers address, link state and IP data for a NIC. Only a null info or a failed open returns -1.
// Without a hardware address the text stays empty and the rest is still filled in.
int get_dynamic_interface_info(const char *nicName, dynamic_interface_info_t *info, int numIPs,
                               const ipTable_t *ipTable)
{
    if (info == nullptr)
        return -1;
    std::memset(info, 0, sizeof *info);
    kesta::UniqueFd h(openSocket(nicName, SOCK_RAW, 255));
    if (!h.valid()) {
        DEBUGMSGTL(("vqxNic", "get_dynamic_interface:  openSocket Failed!\n"));
        return -1;
    }
    uint8_t mac[6];
    if (hw_address(h.get(), nicName, mac)) {
        format_mac(info->pcurrent_mac, mac);
    } else if (errno != ENODEV) {
        int e = errno;
        DEBUGMSGTL(("vqxNic", "ERROR: get_dynamic_interface_info(): ioctl(SIOCGIFHWADDR) for %s: errno=%d, %s\n",
                    nicName, e, std::strerror(e)));
    }
    info->if_status = get_phys_link_status(h.get(), nicName);
    vmw_get_ip(nicName, info, numIPs, ipTable);
    return 0;
}

// Needs no descriptor: the address comes from the NIC row and the link state from the driver
// library. The IP lookup is the same as above.
int get_dynamic_interface_info_native_common(const vqxNicIfPhysical_t *nic, dynamic_interface_info_t *info,
                                             int numIPs, const ipTable_t *ipTable)
{
    if (info == nullptr || nic == nullptr)
        return -1;
    std::memset(info, 0, sizeof *info);
    info->if_status = get_phys_link_status_native_common(nic);
    format_mac(info->pcurrent_mac, nic->AdapterMACAddress);
    vmw_get_ip(nic->InterfaceName, info, numIPs, ipTable);
    return 0;
}

// Counts the lines after the two heading lines, which is the number of rows update_ipAddressTable
// will want. An unreadable file gives -1, a file with headings alone gives 0, and empty lines are
// counted as well.
int get_numIPs(void)
{
    LineFile f(ipv4File);
    if (!f.ok()) {
        DEBUGMSGTL(("vqxNic", "get_numIPs(): Unable to open %s\n", ipv4File));
        return -1;
    }
    f.skip(2);
    int n = 0;
    std::string line;
    while (f.next(&line))
        ++n;
    return n;
}

// Fills row k from data line k of the IPv4 listing, then has the three other readers complete the
// rows. Rows without a line are not written here, so their earlier contents remain.
void update_ipAddressTable(int numIPs, ipTable_t *ipTable)
{
    if (numIPs <= 0 || ipTable == nullptr)
        return;
    LineFile f(ipv4File);
    if (!f.ok()) {
        DEBUGMSGTL(("vqxNic", "update_ipAddressTable(): Unable to open %s\n", ipv4File));
        return;
    }
    f.skip(2);
    std::string line;
    // Bounded by both the table and the file, since the file may have changed after get_numIPs
    // counted its lines.
    for (int k = 0; k < numIPs && f.next(&line); ++k) {
        std::vector<std::string> fl = fields(line);
        ipTable_t &e = ipTable[k];
        kesta::set_text(e.vmkName, field(fl, 0, 19));
        std::string addr = field(fl, 1, 59), mask = field(fl, 2, 59), bcast = field(fl, 3, 59);
        kesta::set_text(e.MapIPV4Address, addr);
        kesta::set_text(e.ipv4_netMask, mask);
        kesta::set_text(e.broadcast, bcast);
        // 1 stands for DHCP and 2 for anything else, a missing word included.
        e.ipv4_dhcp = field(fl, 4, 19) == "DHCP" ? 1 : 2;
        if (!addr.empty()) {
            if (!vqxnic::dotted_quad(addr, &e.ipAddress))
                DEBUGMSGTL(("vqxNic", "update_ipAddressTable(): address of %s is not IPv4\n", e.vmkName));
            vqxnic::dotted_quad(mask, &e.netMask);
            std::size_t dot = bcast.rfind('.');
            if (dot != std::string::npos)
                e.bcastAddr = static_cast<uint32_t>(std::strtoul(bcast.c_str() + dot + 1, nullptr, 10) % 2);
        }
    }
    // These calls find rows by vmkName, so they come after the loop. update_vmnic_names must stay
    // behind update_vswitch_names, because it looks up the switch name that the latter stores.
    update_ipv6_addrs(numIPs, ipTable);
    update_vswitch_names(numIPs, ipTable);
    update_vmnic_names(numIPs, ipTable);
}

// Joins the IPv6 listing to existing rows by interface name; names not in the table are passed
// over. If an interface has several lines, each overwrites the one before, so the last address
// stays.
void update_ipv6_addrs(int numIPs, ipTable_t *ipTable)
{
    if (numIPs <= 0 || ipTable == nullptr)
        return;
    LineFile f(ipv6File);
    if (!f.ok()) {
        DEBUGMSGTL(("vqxNic", "update_ipv6_addrs(): Unable to open %s\n", ipv6File));
        return;
    }
    f.skip(2);
    std::string line;
    while (f.next(&line)) {
        std::vector<std::string> fl = fields(line);
        std::string name = field(fl, 0, 19);
        if (name.empty())
            continue;
        for (int i = 0; i < numIPs; ++i) {
            ipTable_t &e = ipTable[i];
            if (name != e.vmkName)
                continue;
            kesta::set_text(e.MapIPV6Address, field(fl, 1, 59));
            // A missing length reads as 0. Base 0 lets strtoul recognise prefixes, while a plain
            // "64" is read as decimal.
            e.pipv6_refix_length = static_cast<uint32_t>(std::strtoul(field(fl, 2, 19).c_str(), nullptr, 0));
            // Some releases list the type and status together ("DHCP, PREFERRED").
            std::string type = field(fl, 3, 19);
            // Without this "DHCP," would not equal "DHCP" and the address would be reported as not
            // from DHCP.
            if (!type.empty() && type.back() == ',')
                type.pop_back();
            e.ipv6_dhcp = type == "DHCP" ? 1 : 2;
            break;
        }
    }
}

// Reads blocks that open with a line starting "vmk" and stores each interface's portset as its
// switch name. Lines are found by position within a block, so a listing with more or fewer lines
// per block would leave vswitch unset.
void update_vswitch_names(int numIPs, ipTable_t *ipTable)
{
    if (numIPs <= 0 || ipTable == nullptr)
        return;
    LineFile f(ipFile);
    if (!f.ok()) {
        DEBUGMSGTL(("vqxNic", "update_vswitch_names(): Unable to open %s\n", ipFile));
        return;
    }
    std::string line;
    bool first = true;
    while (f.next(&line)) {
        // The first line is a heading unless it already opens a block.
        if (first && !starts_with(line, "vmk")) {
            first = false;
            continue;
        }
        first = false;
        if (!starts_with(line, "vmk"))
            continue;
        std::string name_line, name;
        // The name must be on the line right after the opening one; otherwise the block is given
        // up and the search for the next opening line goes on.
        if (!f.next(&name_line) || !keyed_word(name_line, "Name", 31, &name))
            continue;
        ipTable_t *hit = nullptr;
        for (int i = 0; i < numIPs && hit == nullptr; ++i)
            if (name == ipTable[i].vmkName)
                hit = &ipTable[i];
        if (hit == nullptr)
            continue;
        // Two lines lie between the name and the portset.
        f.skip(2);
        std::string ps_line, portset;
        if (f.next(&ps_line) && keyed_word(ps_line, "Portset", 63, &portset))
            kesta::set_text(hit->vswitch, portset);
    }
}

namespace {

// Uplink names of an "   Uplinks: a, b" line.
uint32_t parse_uplinks(const std::string &line, char (*names)[128])
{
    // For "   Uplinks: vmnic0, vmnic1" this writes two names and returns 2. A line without a
    // colon, or with nothing after it, returns 0. names must have room for VQXNIC_MAX_UPLINKS
    // entries.
    std::size_t colon = line.find(':');
    if (colon == std::string::npos)
        return 0;
    uint32_t n = 0;
    std::size_t p = colon + 1;
    while (n < VQXNIC_MAX_UPLINKS) {
        while (p < line.size() && (line[p] == ' ' || line[p] == '\t'))
            ++p;
        std::size_t e = p;
        while (e < line.size() && line[e] != ' ' && line[e] != '\t' && line[e] != ',')
            ++e;
        // An empty place between two commas is passed over without using up a slot.
        if (e > p) {
            // At most 127 characters are copied, leaving the last byte of the 128 for the
            // terminator.
            std::snprintf(names[n], 128, "%.*s", static_cast<int>(std::min<std::size_t>(e - p, 127)),
                          line.c_str() + p);
            ++n;
        }
        // The search starts at the end of the word, so further words before the comma are ignored.
        std::size_t comma = line.find(',', e);
        if (comma == std::string::npos)
            break;
        p = comma + 1;
    }
    return n;
}

}  // namespace

// Works in two steps: it rebuilds vswTbl from the switch listing, then copies uplinks and MTU to
// the rows whose vswitch has the same name. The first step also runs when there is no table to
// fill. If the file cannot be read, vswTbl is left empty and the rows are not changed.
void update_vmnic_names(int numIPs, ipTable_t *ipTable)
{
    std::memset(vswTbl, 0, sizeof vswTbl);
    LineFile f(vswFile);
    if (!f.ok()) {
        DEBUGMSGTL(("vqxNic", "update_vmnic_names(): Unable to open %s\n", vswFile));
        return;
    }
    int count = 0;
    std::string line;
    bool first = true;
    // The limit is tested first, so the slot index below stays within vswTbl.
    while (count < VQXNIC_MAX_VSWITCHES && f.next(&line)) {
        if (first && !starts_with(line, "vSwitch")) {
            first = false;
            continue;
        }
        first = false;
        if (!starts_with(line, "vSwitch"))
            continue;
        // The slot is taken before the block is read. A block that breaks off keeps its slot, with
        // zeros in whatever was not reached.
        vsw_tbl &v = vswTbl[count++];
        std::string name_line, name;
        if (!f.next(&name_line))
            break;
        if (keyed_word(name_line, "Name", 63, &name))
            kesta::set_text(v.vswname, name);
        // Positions are fixed here too: the MTU is the fifth line after the name, and the uplinks
        // are the sixth after the MTU.
        f.skip(4);
        std::string mtu_line;
        if (!f.next(&mtu_line))
            break;
        // The block does not have the expected layout; the search resumes with the next opening
        // line and the uplink count stays 0.
        if (mtu_line.find("MTU:") == std::string::npos)
            continue;
        int mtu = 0;
        if (std::sscanf(mtu_line.c_str(), "   MTU: %d", &mtu) == 1 && mtu > 0)
            v.mtu = static_cast<uint32_t>(mtu);
        f.skip(5);
        std::string up_line;
        if (!f.next(&up_line))
            break;
        if (up_line.find("Uplinks:") != std::string::npos)
            v.ifcount = parse_uplinks(up_line, v.ifname);
    }
    if (numIPs <= 0 || ipTable == nullptr)
        return;
    for (int i = 0; i < numIPs; ++i) {
        ipTable_t &e = ipTable[i];
        for (int s = 0; s < count; ++s) {
            const vsw_tbl &v = vswTbl[s];
            // Slots without a name are left out, because an empty name would match every row whose
            // switch is still unknown.
            if (v.vswname[0] == '\0' || strncmp(e.vswitch, v.vswname, sizeof e.vswitch) != 0)
                continue;
            e.ifcount = v.ifcount;
            e.reasmMaxSz = v.mtu;
            // Copies unused slots as well; they are zero, and this removes names left from an
            // earlier, longer list.
            for (uint32_t k = 0; k < VQXNIC_MAX_UPLINKS; ++k) {
                std::memcpy(e.ifName[k], v.ifname[k], sizeof e.ifName[k]);
                e.ifIndex[k] = 0;
            }
            break;
        }
    }
}

// Returns the routes in a calloc array that the caller has to free. Both outputs are set to null
// and 0 before anything can fail, so an unreadable or empty file and lack of memory look the same
// to the caller.
void vmw_get_route_info(commonRouteTable_t **routes, int *count)
{
    if (routes == nullptr || count == nullptr)
        return;
    *routes = nullptr;
    *count = 0;
    LineFile f(routeFile);
    if (!f.ok()) {
        snmp_log(LOG_ERR, "vmw_get_route_info(): Unable to open file %s\n", routeFile);
        return;
    }
    std::vector<std::string> lines;
    f.skip(2);
    std::string line;
    while (f.next(&line))
        lines.push_back(line);
    // Keeps the outputs at null and 0 and avoids asking calloc for zero elements, whose result may
    // be null or not.
    if (lines.empty())
        return;
    auto *tbl = static_cast<commonRouteTable_t *>(std::calloc(lines.size(), sizeof(commonRouteTable_t)));
    if (tbl == nullptr)
        return;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        std::vector<std::string> fl = fields(lines[i]);
        // The older route listing writes a direct route's gateway as the two
        // words "Local Subnet".
        if (fl.size() > 3 && fl[2] == "Local" && fl[3] == "Subnet") {
            fl[2] = "0.0.0.0";
            fl.erase(fl.begin() + 3);
        }
        commonRouteTable_t &r = tbl[i];
        std::string dest = field(fl, 0, 59);
        // The default route is written as the all-zero destination, the usual numeric form.
        kesta::set_text(r.routeDest, dest == "default" ? std::string("0.0.0.0") : dest);
        kesta::set_text(r.routeMask, field(fl, 1, 59));
        kesta::set_text(r.routeNextHop, field(fl, 2, 59));
        kesta::set_text(r.vmkname, field(fl, 3, 59));
    }
    *routes = tbl;
    *count = static_cast<int>(lines.size());
}

// Looks up a NIC's MTU in the NIC listing. 0 means unknown: no file, no name, no such NIC, or a
// value that is not a positive number.
int get_mtu(const char *nicName)
{
    LineFile f(niclist);
    if (!f.ok()) {
        snmp_log(LOG_ERR, "get_mtu(): Unable to open %s\n", niclist);
        return 0;
    }
    if (nicName == nullptr)
        return 0;
    // Name, PCI address, driver, admin status (6.x only), link, speed,
    // duplex, MAC address, MTU.
    const std::size_t mtu_field = isVMwareESXi_5 == 4 ? 8 : 7;
    std::string line;
    while (f.next(&line)) {
        if (line.find("vmnic") == std::string::npos)
            continue;
        std::vector<std::string> fl = fields(line);
        // The whole first word is compared, so vmnic1 does not pick up the line of vmnic10.
        if (field(fl, 0, 19) != nicName)
            continue;
        // With the admin column present the MTU is the ninth word, otherwise the eighth. A line
        // that is too short yields an empty text, which atoi turns into 0.
        int mtu = std::atoi(field(fl, mtu_field, 19).c_str());
        return mtu > 0 ? mtu : 0;
    }
    return 0;
}

// Splits a PCI address into hexadecimal parts: "0000:1a:00.1" gives bus 26, device 0 and function
// 1. Any output pointer may be null; the others hold -1 whenever the result is -1.
int getBusDevFunc(const char *pciText, int32_t *bus, int32_t *dev, int32_t *func)
{
    if (bus) *bus = -1;
    if (dev) *dev = -1;
    if (func) *func = -1;
    if (pciText == nullptr)
        return -1;
    // The number of colons tells whether a domain comes first. One means "1a:00.1", two mean the
    // longer form, whose domain is read and then dropped. Other counts fail, and more than two are
    // logged.
    int colons = 0;
    for (const char *p = pciText; *p; ++p)
        colons += *p == ':';
    unsigned d0 = 0, b = 0, d = 0, f = 0;
    int ok = 0;
    if (colons == 1)
        ok = std::sscanf(pciText, "%x:%x.%x", &b, &d, &f) == 3;
    else if (colons == 2)
        ok = std::sscanf(pciText, "%x:%x:%x.%x", &d0, &b, &d, &f) == 4;
    if (colons > 2)
        DEBUGMSGTL(("vqxNic", "WARNING: getBusDevFunc(): unable to parse \"%s\"\n", pciText));
    if (!ok)
        return -1;
    if (bus) *bus = static_cast<int32_t>(b);
    if (dev) *dev = static_cast<int32_t>(d);
    if (func) *func = static_cast<int32_t>(f);
    return 0;
}

// Finds the slot number for a PCI address. It returns 0 on success and 1 otherwise, and *port is
// -1 if the address cannot be parsed.
int get_slot_info(const char *pciText, int32_t *port)
{
    if (port == nullptr)
        return 1;
    *port = -1;
    int32_t b, d, f;
    if (getBusDevFunc(pciText, &b, &d, &f) != 0)
        return 1;
    // Any nonzero result of the lookup is turned into 1, so callers see a single failure value.
    return get_slot_bay_info(b, d, f, port) != 0 ? 1 : 0;
}
