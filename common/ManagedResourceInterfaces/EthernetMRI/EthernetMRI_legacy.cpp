// The older way of filling net_if records: the NIC device nodes of the
// driver directory, kept when the NIC list file names them, asked through
// the drivers' ethtool device controls; and the partition checks.
#include "EthernetMRI.h"

#include <algorithm>
#include <cerrno>
#include <cctype>
#include <charconv>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <linux/ethtool.h>
#include <linux/sockios.h>
#include <net/if.h>
#include <string_view>
#include <sys/socket.h>
#include <unistd.h>

#include "PCIMRI.h"
#include "ethmri_text.h"
#include "kesta_paths.h"
#include "nic_devctl.h"
#include "nic_driver_stats.h"

namespace {

using ethmri::field_text;

constexpr char kNicListFile[] = "/opt/nrx/niclist.txt";
constexpr char kDriverDir[] = "/vmfs/devices/char/vmkdriver/";
// fgets takes at most this many characters at a time, so a longer line of the list file arrives in
// pieces and each piece is parsed as a line of its own.
constexpr std::size_t kMaxLine = 1023;
// "/dev/" and the name fit the host's 19-character node path.
constexpr std::size_t kMaxNodeName = 14;
// A driver claiming more statistics than this is not believed.
constexpr uint32_t kMaxStats = 1u << 16;

// The private control of the NetXen drivers that reads one adapter
// register; register 0x082020E0 holds the partition mode.
struct netxen_request {
    uint32_t cmd;
    uint32_t unused;
    uint64_t offset;
    uint32_t size;
    // The driver's own result, separate from the device control's return value: the control can
    // succeed while this is nonzero, and data is used only when it is 0.
    uint32_t rv;
    uint8_t data[64];
    uint8_t reserved[8];
};
// The request goes to the driver as raw memory, so its layout must not shift. The members add up
// without padding: 4 + 4 + 8 + 4 + 4 + 64 + 8 = 96 bytes, with offset falling on an 8-byte
// boundary.
static_assert(sizeof(netxen_request) == 96);
static_assert(offsetof(netxen_request, offset) == 8);
static_assert(offsetof(netxen_request, size) == 16);
static_assert(offsetof(netxen_request, rv) == 20);
static_assert(offsetof(netxen_request, data) == 24);
constexpr unsigned long kNetXenControl = SIOCDEVPRIVATE + 1;  // 0x89F1
static_assert(kNetXenControl == 0x89F1);

// These structures are also handed to the drivers by address. The checks stop the build if the
// system headers give them a different size.
static_assert(sizeof(ethtool_drvinfo) == 196);
static_assert(sizeof(ethtool_cmd) == 44);
static_assert(sizeof(ethtool_coalesce) == 92);
static_assert(sizeof(ethtool_wolinfo) == 20);
static_assert(sizeof(ethtool_gstrings) == 12);
static_assert(sizeof(ethtool_stats) == 8);
static_assert(sizeof(ethtool_perm_addr) + 6 == 14);

// For memory from calloc, which must go back through free and not delete. unique_ptr does not call
// its deleter on null, so a failed allocation needs no special case.
struct FreeDeleter {
    void operator()(void *p) const { std::free(p); }
};

struct FileCloser {
    void operator()(std::FILE *f) const { std::fclose(f); }
};

struct DirCloser {
    void operator()(DIR *d) const { ::closedir(d); }
};

// An interface request naming the record's NIC; false, logged, when the
// name does not fit its 15 characters.
bool prepare_ifreq(ifreq &ifr, net_if const *pinfo, Logger const &logger)
{
    std::memset(&ifr, 0, sizeof ifr);
    return ethmri::copy_name(ifr.ifr_name, pinfo->if_name, logger, "the interface request");
}

// One ethtool request on the record's node: the device-control result,
// with errno set on failure.
int ethtool_request(net_if *pinfo, void *command, Logger const &logger)
{
    // Needs sock_desc to have been opened by _get_socket_desc first; the descriptor is passed on
    // as it stands. The driver writes its answer into the caller's command structure, which
    // ifr_data points at.
    ifreq ifr;
    if (!prepare_ifreq(ifr, pinfo, logger)) {
        // No request is made for a name that does not fit. Setting errno here gives the callers,
        // which log errno after a failure, a matching reason instead of a leftover one.
        errno = ENAMETOOLONG;
        return -1;
    }
    ifr.ifr_data = static_cast<char *>(command);
    // Cleared so that a failure which sets no errno is not logged with the code of some earlier
    // call.
    errno = 0;
    return nic_devctl().control(pinfo->sock_desc, SIOCETHTOOL, &ifr);
}

std::string mac_text(uint8_t const *m)
{
    // Twelve upper-case digits without separators, plus the terminator. The bytes 00 1B 21 0A 0B
    // 0C become "001B210A0B0C". The caller must supply at least six readable bytes.
    char text[13];
    std::snprintf(text, sizeof text, "%02X%02X%02X%02X%02X%02X", m[0], m[1], m[2], m[3], m[4], m[5]);
    return text;
}

// One "%x" conversion: leading blanks, an optional "0x", hexadecimal
// digits; false when there are none or they pass 32 bits.
bool scan_hex(std::string_view &text, int32_t &out)
{
    // from_chars accepts neither leading blanks nor a "0x" prefix, so both are stepped over by
    // hand. On failure text and out are left as they were; on success text starts just after the
    // last digit read.
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\n'))
        ++i;
    // The prefix is skipped only when a hexadecimal digit follows it. For "0xg" the 0 is read as
    // the number and "xg" stays in the text, so the separator check that comes next rejects it.
    if (i + 2 < text.size() && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X') &&
        std::isxdigit(static_cast<unsigned char>(text[i + 2])))
        i += 2;
    uint32_t v = 0;
    auto [end, ec] = std::from_chars(text.data() + i, text.data() + text.size(), v, 16);
    if (ec != std::errc())
        return false;
    // Values above 0x7FFFFFFF come out negative, since the fields are signed 32-bit numbers.
    out = static_cast<int32_t>(v);
    text.remove_prefix(static_cast<std::size_t>(end - text.data()));
    return true;
}

bool scan_char(std::string_view &text, char c)
{
    if (text.empty() || text[0] != c)
        return false;
    text.remove_prefix(1);
    return true;
}

// The PCI address in the driver's bus text: "%x:%x:%x.%x" (domain, bus,
// device, function) with two colons, "%x:%x.%x" (bus, device, function)
// with one, all four 0 without. As a scan does, the fields before the first
// that does not read are set.
void parse_bus_info(std::string const &text, net_if *pinfo)
{
    std::size_t first = text.find(':');
    if (first == std::string::npos) {
        pinfo->domain = pinfo->bus = pinfo->slot = pinfo->func = 0;
        return;
    }
    // The number of colons picks the starting field. "0000:03:00.1" gives domain 0, bus 3, slot 0,
    // function 1. "03:00.1" starts at the bus, gives 3, 0 and 1, and leaves domain at the value it
    // had before.
    const bool with_domain = text.find(':', first + 1) != std::string::npos;
    int32_t *fields[4] = {&pinfo->domain, &pinfo->bus, &pinfo->slot, &pinfo->func};
    // Entry i is the character that must follow field i, so this array and fields must stay in
    // step. The '\0' entry means that nothing is required after the function number, and text
    // behind it is ignored.
    char const separators[4] = {':', ':', '.', '\0'};
    std::string_view rest(text);
    for (int i = with_domain ? 0 : 1; i < 4; ++i) {
        if (!scan_hex(rest, *fields[i]))
            return;
        if (separators[i] != '\0' && !scan_char(rest, separators[i]))
            return;
    }
}

// Driver statistics names and the counter each fills.
struct StatName {
    char const *name;
    // A pointer to member, so that the one loop in _get_eth_stats can store into whichever counter
    // of the record the name selects.
    uint64_t net_if::*counter;
};
// Drivers name the same statistic differently, so several names lead to one counter. Names are
// compared whole and case counts. If a driver reports two names of the same counter, the values
// are not added: the one later in the driver's list replaces the earlier.
const StatName kStatNames[] = {
    {"rx_bytes", &net_if::rx_bytes},
    {"rx_octets", &net_if::rx_bytes},
    {"rx bytes", &net_if::rx_bytes},
    {"tx_bytes", &net_if::tx_bytes},
    {"tx_octets", &net_if::tx_bytes},
    {"tx bytes", &net_if::tx_bytes},
    {"rx_ucast_packets", &net_if::rx_packets},
    {"rx_packets", &net_if::rx_packets},
    {"tx_ucast_packets", &net_if::tx_packets},
    {"tx_packets", &net_if::tx_packets},
    {"rx_align_errors", &net_if::align_errors},
    {"tx_deferred", &net_if::deferred_tx},
    {"tx_excess_collisions", &net_if::excessive_collisions},
    {"tx_excessive_collisions", &net_if::excessive_collisions},
    {"rx_fcs_errors", &net_if::fcs_errors},
    {"rx_frame_errors", &net_if::fcs_errors},
    {"rx_mac_ctrl_frames", &net_if::int_mac_rx_errors},
    {"rx_mac_ctrl_rcvd", &net_if::int_mac_rx_errors},
    {"rx_errors", &net_if::int_mac_rx_errors},
    {"tx_errors", &net_if::int_mac_tx_errors},
    {"tx_mac_errors", &net_if::int_mac_tx_errors},
    {"tx_late_collisions", &net_if::late_collisions},
    {"tx_multi_collisions", &net_if::multi_collisions},
    {"tx_mult_collisions", &net_if::multi_collisions},
    {"tx_multi_coll_ok", &net_if::multi_collisions},
    {"tx_single_collisions", &net_if::single_collisions},
    {"tx_single_coll_ok", &net_if::single_collisions},
};

}  // namespace

// True means that the file could be opened, even if it named no NIC. The method does not set
// NicListread itself, yet _get_interface_list refuses to work until that flag is set.
bool EthernetMRI::getNetworkNicList()
{
    // Emptied before the open, so a missing file leaves an empty list rather than the names of an
    // earlier read.
    ifdevnameNicList.clear();
    std::unique_ptr<std::FILE, FileCloser> file(std::fopen(kesta::path(kNicListFile).c_str(), "r"));
    if (!file) {
        logger.info(" Unable to open file %s\n", kNicListFile);
        return false;
    }
    char line[kMaxLine + 1];
    while (std::fgets(line, sizeof line, file.get()) != nullptr) {
        logger.info("data line :%s\n", line);
        // The first token between blanks; the line end is no part of a name.
        std::string_view text(line);
        // Only the space character separates tokens here. The line "  vmnic0 up" yields "vmnic0"
        // and the rest is ignored.
        std::size_t b = text.find_first_not_of(' ');
        if (b == std::string_view::npos)
            continue;
        text.remove_prefix(b);
        std::string token(text.substr(0, text.find(' ')));
        // The line end sticks to the token when nothing follows the name. An empty line consists
        // of the line end alone, so it shrinks to nothing here and is skipped below.
        while (!token.empty() && (token.back() == '\n' || token.back() == '\r'))
            token.pop_back();
        if (token.empty())
            continue;
        // The text may stand anywhere in the token, and a name listed twice is stored twice.
        if (token.find("vmnic") != std::string::npos) {
            logger.info(" devNameStr is %s\n", token.c_str());
            ifdevnameNicList.push_back(token);
        }
    }
    file.reset();
    logger.info("Size of the ifdevnameNicList vector is %d\n", static_cast<int>(ifdevnameNicList.size()));
    logger.info("Interfaces in the NetworkNIC list are:");
    for (std::string const &name : ifdevnameNicList)
        logger.info(" %s ", name.c_str());
    return true;
}

// Yields the names found both in the list file and in the driver directory. getNetworkNicList must
// have filled ifdevnameNicList beforehand. With a result of 1 names is empty, whichever step
// failed.
int EthernetMRI::_get_interface_list(std::vector<std::string> &names)
{
    names.clear();
    logger.info("_get_interface_list() function ");
    if (!NicListread) {
        logger.info("NetworkList file IS NOT read successfully");
        return 1;
    }
    if (ifdevnameNicList.empty()) {
        logger.info("ifdevnameNicList.size is 0");
        return 1;
    }
    logger.info("Interfaces in the NetworkNIC list are:");
    for (std::string const &name : ifdevnameNicList)
        logger.info(" %s ", name.c_str());

    std::vector<std::string> entries;
    {
        std::unique_ptr<DIR, DirCloser> dir(::opendir(kesta::path(kDriverDir).c_str()));
        if (!dir) {
            logger.info("No file entries in %s found ", kDriverDir);
            return 1;
        }
        while (dirent *e = ::readdir(dir.get()))
            entries.emplace_back(e->d_name);
    }
    // readdir promises no order, so sorting makes the result repeatable. The order is by
    // character, not by number: vmnic10 comes before vmnic2.
    std::sort(entries.begin(), entries.end());
    for (std::string const &entry : entries) {
        if (entry.empty() || entry[0] == '.' || entry.find("vmnic") == std::string::npos)
            continue;
        logger.info("Interface name in the vmkdriver path is: %s  ", entry.c_str());
        // The loop runs over the directory entries, so a name repeated in the list file still
        // enters names once. The comparison is for the whole name: vmnic1 in the list does not
        // admit vmnic10.
        if (std::find(ifdevnameNicList.begin(), ifdevnameNicList.end(), entry) != ifdevnameNicList.end()) {
            logger.info("Interface name %s is found in the ifdevnameNicList vector \n", entry.c_str());
            names.push_back(entry);
        } else {
            logger.info("Interface name %s is NOT found in the ifdevnameNicList vector \n", entry.c_str());
        }
    }
    if (names.empty()) {
        logger.info("No valid interface names found! ");
        return 1;
    }
    logger.info("Total valid Interface names found is %d", static_cast<int>(names.size()));
    return 0;
}

int EthernetMRI::_get_socket_desc(net_if *pinfo)
{
    logger.info("get_socket_desc()");
    if (pinfo == nullptr)
        return -1;
    std::string const &name = pinfo->if_name;
    // Only a plain name is placed under /dev: nothing that climbs out of it.
    if (name.empty() || name.size() > kMaxNodeName || name.find('/') != std::string::npos ||
        name.find('\0') != std::string::npos || name == "." || name == "..") {
        logger.info("ERROR: NIC name %s does not fit the device node path", name.c_str());
        return -1;
    }
    const std::string node = "/dev/" + name;
    logger.info("ifname is %s", node.c_str());
    // The descriptor is stored in the record, and the requests of the older path go through it, so
    // this call has to come before them. It replaces whatever sock_desc held, so a record should
    // be opened once. O_CLOEXEC keeps the node from being inherited by programs the process
    // starts.
    pinfo->sock_desc = ::open(kesta::path(node).c_str(), O_RDWR | O_CLOEXEC);
    if (pinfo->sock_desc < 0) {
        pinfo->sock_desc = -1;
        logger.info("ERROR! Cannot open network device!");
        return -1;
    }
    return 0;
}

// Besides the texts, this fills n_stats, which _get_eth_stats later hands to the statistics
// reader, so it belongs before that call. If the request fails, the record keeps its earlier
// values.
int EthernetMRI::_get_driver_info(net_if *pinfo)
{
    logger.info("get_driver_info()\n");
    if (pinfo == nullptr)
        return 1;
    ethtool_drvinfo info{};
    info.cmd = ETHTOOL_GDRVINFO;
    int rc = ethtool_request(pinfo, &info, logger);
    if (rc != 0) {
        // Copied at once, because the calls that follow, logging included, may change errno.
        int e = errno;
        logger.info("ERROR: ETHTOOL_GDRVINFO ioctl to %s failed with errno %d %s\n", pinfo->if_name.c_str(), e,
                    std::strerror(e));
        // The device control's own result is passed on, which can be -1 as well as 1. Callers
        // should test for nonzero, not for 1.
        return rc;
    }
    pinfo->driver = field_text(info.driver);
    pinfo->version = field_text(info.version);
    pinfo->fw_version = field_text(info.fw_version);
    pinfo->bus_info = field_text(info.bus_info);
    pinfo->n_stats = info.n_stats;
    parse_bus_info(pinfo->bus_info, pinfo);
    return 0;
}

int EthernetMRI::_get_link_status(net_if *pinfo)
{
    logger.info("get_phys_link_status()\n");
    if (pinfo == nullptr)
        return 1;
    // Reset before asking, so a failed request leaves "unknown" and not the state of an earlier
    // call.
    pinfo->link_status = 0;
    ethtool_value value{};
    value.cmd = ETHTOOL_GLINK;
    int rc = ethtool_request(pinfo, &value, logger);
    if (rc != 0) {
        int e = errno;
        logger.info("ERROR: ETHTOOL_GLINK ioctl to %s  failed with errno %d %s\n", pinfo->if_name.c_str(), e,
                    std::strerror(e));
        return rc;
    }
    // The driver answers with zero or nonzero, while the record has three states: nonzero becomes
    // 1 (up), zero becomes 2 (down), and 0 is kept for a request that failed.
    pinfo->link_status = value.data != 0 ? 1 : 2;
    logger.info("linkStatus from ioctl() is %d  (%s)", static_cast<int>(pinfo->link_status),
                link_status_text[pinfo->link_status]);
    return 0;
}

int EthernetMRI::_get_eth_settings(net_if *pinfo)
{
    logger.info("get_eth_Settings()\n");
    if (pinfo == nullptr)
        return 1;
    ethtool_cmd settings{};
    settings.cmd = ETHTOOL_GSET;
    int rc = ethtool_request(pinfo, &settings, logger);
    if (rc != 0) {
        int e = errno;
        logger.info("ERROR: ETHTOOL_GSET ioctl to %s failed with rval %d, errno %d\n", pinfo->if_name.c_str(), rc,
                    e);
        return rc;
    }
    pinfo->link_speed = settings.speed;
    // The ethtool value for unknown duplex is 0xFF, which turns into -1 in the signed member; 0
    // and 1 pass through unchanged.
    pinfo->duplex = static_cast<int8_t>(settings.duplex);
    pinfo->port_type = settings.port;
    pinfo->auto_neg = settings.autoneg;
    logger.info("ecmd.port    = %d,  pinfo->port_type  = %d", settings.port, pinfo->port_type);
    logger.info("ecmd.autoneg = %d,  pinfo->auto_neg   = %d", settings.autoneg, pinfo->auto_neg);
    logger.info("ecmd.speed   = %d,  pinfo->link_speed = %d", settings.speed, pinfo->link_speed);
    return 0;
}

int EthernetMRI::_get_coalesce(net_if *pinfo)
{
    logger.info("_get_coalesce()\n");
    if (pinfo == nullptr)
        return 1;
    ethtool_coalesce coalesce{};
    coalesce.cmd = ETHTOOL_GCOALESCE;
    int rc = ethtool_request(pinfo, &coalesce, logger);
    if (rc != 0) {
        int e = errno;
        logger.info("ERROR: ETHTOOL_GCOALESCE ioctl to %s  failed with errno %d %s\n", pinfo->if_name.c_str(), e,
                    std::strerror(e));
        return rc;
    }
    // The one value taken from the coalescing parameters; the others are dropped with the local
    // structure.
    pinfo->sample_interval = coalesce.rate_sample_interval;
    return 0;
}

int EthernetMRI::_get_wol_settings(net_if *pinfo)
{
    logger.info("get_wol_settings()\n");
    if (pinfo == nullptr)
        return 1;
    ethtool_wolinfo wol{};
    wol.cmd = ETHTOOL_GWOL;
    int rc = ethtool_request(pinfo, &wol, logger);
    if (rc != 0) {
        int e = errno;
        logger.info("ERROR! ETHTOOL_GWOL ioctl to %s failed with errno %d %s\n", pinfo->if_name.c_str(), e,
                    std::strerror(e));
        return rc;
    }
    // Both members are sets of ethtool wake-up bits, not yes/no flags: support for the magic
    // packet alone gives 0x20. The masks are 32 bits wide in the request and the record keeps
    // their low eight.
    pinfo->wakeOnLanSupported = static_cast<uint8_t>(wol.supported & 0xFF);
    pinfo->wakeOnLanEnabled = static_cast<uint8_t>(wol.wolopts & 0xFF);
    logger.info("wolinfo.supported = %x,  pinfo->wakeOnLanSupported = %x", wol.supported, pinfo->wakeOnLanSupported);
    logger.info("wolinfo.wolopts   = %x,  pinfo->wakeOnLanEnabled   = %x", wol.wolopts, pinfo->wakeOnLanEnabled);
    return 0;
}

int EthernetMRI::_get_perm_MAC(net_if *pinfo)
{
    logger.info("get_permMAC_gpermaddr()\n");
    if (pinfo == nullptr)
        return 1;
    // ethtool_perm_addr ends in an array without a size of its own, so room for the six address
    // bytes is added behind the header. The structure must therefore be allocated and cannot be a
    // plain local variable.
    std::unique_ptr<ethtool_perm_addr, FreeDeleter> perm(
        static_cast<ethtool_perm_addr *>(std::calloc(1, sizeof(ethtool_perm_addr) + 6)));
    if (!perm)
        return -1;
    logger.info("permaddr_data addr malloc is 0x%" PRIxPTR "\n", reinterpret_cast<uintptr_t>(perm.get()));
    perm->cmd = ETHTOOL_GPERMADDR;
    // Tells the driver how much room follows the header. It must match the six bytes added to the
    // allocation.
    perm->size = 6;
    int rc = ethtool_request(pinfo, perm.get(), logger);
    if (rc == 0) {
        pinfo->perm_mac = mac_text(perm->data);
        return 0;
    }
    int e = errno;
    char const *name = pinfo->if_name.c_str();
    // A driver that does not offer this request is logged apart from other failures, but the
    // result is nonzero all the same and perm_mac stays as it was.
    if (e == EOPNOTSUPP)
        logger.info("ERROR: ETHTOOL_GPERMADDR ioctl to %s failed with rval %d, (errno %d) EOPNOTSUPP!\n", name, rc, e);
    else if (rc < 0)
        logger.info("ERROR: ETHTOOL_GPERMADDR ioctl to %s failed, (errno=%d, %d), %s,%d\n", name, e, rc,
                    __FILE_NAME__, __LINE__);
    else
        logger.info("ERROR: ETHTOOL_GPERMADDR ioctl to %s failed with rval %d, errno %d\n", name, rc, e);
    return rc;
}

// The result is 0 on every path, so it does not tell whether the address was read. After a failure
// curr_mac simply keeps its previous value, and the reason is found only in the log.
int EthernetMRI::_get_curr_MAC(net_if *pinfo)
{
    logger.info("_get_currMAC()");
    if (pinfo == nullptr)
        return 0;
    ifreq ifr;
    if (!prepare_ifreq(ifr, pinfo, logger))
        return 0;
    ifr.ifr_hwaddr.sa_family = AF_INET;  // preset to 2 as the drivers expect
    errno = 0;
    // This is an ordinary interface request, not an ethtool one: the address comes back inside the
    // ifreq itself, so ethtool_request is not used.
    if (nic_devctl().control(pinfo->sock_desc, SIOCGIFHWADDR, &ifr) == 0) {
        pinfo->curr_mac = mac_text(reinterpret_cast<uint8_t const *>(ifr.ifr_hwaddr.sa_data));
        return 0;
    }
    int e = errno;
    if (e == ENODEV)
        logger.info("INFO: ioctl(SIOCGIFHWADDR) for %s: errno=%d, %s, %s,%d\n", pinfo->if_name.c_str(), e,
                    std::strerror(e), __FILE_NAME__, __LINE__);
    else
        logger.info("ERROR: ioctl(SIOCGIFHWADDR) for %s: errno=%d, %s, %s,%d\n", pinfo->if_name.c_str(), e,
                    std::strerror(e), __FILE_NAME__, __LINE__);
    return 0;
}

// No request is made to the driver. The record receives the fixed value 65535, and a null record
// is accepted without an error.
int EthernetMRI::_get_mtu(net_if *pinfo)
{
    if (pinfo != nullptr)
        pinfo->mtu = 65535;
    return 0;
}

int EthernetMRI::_get_eth_stats(net_if *pinfo)
{
    if (pinfo == nullptr)
        return 1;
    char const *name = pinfo->if_name.c_str();
    DriverStatistics driver;
    // The reader issues its requests through this callback, so they reach the record's own node.
    // It also receives the count stored by _get_driver_info and the upper limit on how many
    // statistics to accept.
    DriverStatistics::Outcome outcome = driver.read(
        [&](void *command) { return ethtool_request(pinfo, command, logger); }, pinfo->n_stats, kMaxStats);
    // A failed count request is logged but does not end the operation. Whether there are
    // statistics to use is decided by outcome alone.
    if (driver.countError() != 0)
        logger.info("ERROR: ETHTOOL_GDRVINFO ioctl to %s failed with errno %d %s\n", name, driver.countError(),
                    std::strerror(driver.countError()));
    switch (outcome) {
    case DriverStatistics::Outcome::read:
        break;
    // A count above the limit of 65536 is treated like a failed allocation: same message, result
    // 1, and no counter of the record touched.
    case DriverStatistics::Outcome::too_many:
    case DriverStatistics::Outcome::no_memory_for_strings:
    case DriverStatistics::Outcome::no_memory_for_stats:
        logger.info("No memory available for ethtool strings and stats!\n");
        return 1;
    case DriverStatistics::Outcome::strings_failed:
        logger.info("ERROR: ETHTOOL_GSTRINGS ioctl to %s failed with errno %d %s\n", name, driver.error(),
                    std::strerror(driver.error()));
        return driver.result();
    case DriverStatistics::Outcome::stats_failed:
        logger.info("ERROR: ETHTOOL_GSTATS ioctl to %s failed with errno %d %s\n", name, driver.error(),
                    std::strerror(driver.error()));
        return driver.result();
    }

    for (uint32_t i = 0; i < driver.size(); ++i) {
        std::string_view text = driver.name(i);
        // The names in the table differ from each other, so at most one entry matches a statistic.
        // If the driver reports "rx_octets" as 500, rx_bytes becomes 500. Unlisted names are
        // passed over, and counters the driver does not report keep their former values.
        for (StatName const &s : kStatNames)
            if (text == s.name)
                pinfo->*(s.counter) = driver.value(i);
    }
    return 0;
}

// Works on a record already in netIfList whose device node is open. A result of 1 means the
// question could not be answered. For an unknown name partitioned is not even written, so callers
// must look at the result first.
int EthernetMRI::_getNtXnPartitionInfo(std::string name, unsigned int &partitioned)
{
    logger.info("_getNetXnPartitionInfo for %s", name.c_str());
    net_if *rec = _find_interface(name);
    if (rec == nullptr) {
        logger.info("ERROR finding %s in EthMRI data struct", name.c_str());
        return 1;
    }
    partitioned = 0;
    if (rec->sock_desc < 0) {
        logger.info("ERROR opening socket for NetXen ioctl!");
        return 1;
    }
    ifreq ifr;
    if (!prepare_ifreq(ifr, rec, logger))
        return 1;
    // Zeroed as a whole, so the parts not set below, including the answer bytes, hold nothing left
    // over from the stack.
    netxen_request req{};
    req.cmd = 1;
    req.offset = 0x082020E0;
    req.size = 4;
    ifr.ifr_data = reinterpret_cast<char *>(&req);
    logger.info("after bcopy: ifname is %s, ifr.ifr_name is %s", name.c_str(), ifr.ifr_name);
    logger.info("Issuing NetXen ioctl....\n");
    errno = 0;
    if (nic_devctl().control(rec->sock_desc, kNetXenControl, &ifr) != 0) {
        logger.info("NetXen ioctl failed: %s\n", std::strerror(errno));
        return 1;
    }
    // A refusal reported by the driver itself counts as an answer: the method returns 0 with
    // partitioned still 0. Only a failure of the device control returns 1.
    if (req.rv != 0) {
        logger.info("NetXen ioctl rv returns ERROR (0x%x).", req.rv);
        return 0;
    }
    logger.info("NetXen ioctl rv returns Success.");
    uint8_t const *d = req.data;
    // Built byte by byte with the lowest first, so the result does not depend on the host's byte
    // order. The bytes 01 00 00 00 give 1, the one value taken as partitioned.
    const uint32_t word = uint32_t{d[0]} | uint32_t{d[1]} << 8 | uint32_t{d[2]} << 16 | uint32_t{d[3]} << 24;
    // Used for the log line only. A byte of 0x80 or more is printed with its sign extended, so
    // 0x80 appears as ffffff80.
    auto sign_extended = [](uint8_t b) { return static_cast<unsigned>(static_cast<int>(static_cast<int8_t>(b))); };
    logger.info("partitionInfo from NetXen ioctl is (pData)0x%x  ; (iocmd) %02x %02x %02x %02x", word,
                sign_extended(d[0]), sign_extended(d[1]), sign_extended(d[2]), sign_extended(d[3]));
    if (word == 1)
        partitioned = 1;
    logger.info("Returning partitionInfo value %d", partitioned);
    return 0;
}

int EthernetMRI::_getBrcmPartitionInfo(unsigned int deviceId, pcidev_t pcidev, unsigned int &partitioned)
{
    if (deviceId != 0x1650) {
        logger.info("Ethernet interface is not a Broadcom Plyx-10 Capable device.");
        return 1;
    }
    // A missing inventory object counts as an empty one. Both end with result 1 before partitioned
    // is written.
    const std::size_t total = pciMRI ? pciMRI->pciDevices.size() : 0;
    logger.info("Total pciDeviceCount %d", static_cast<int>(total));
    if (total == 0) {
        logger.info("ERROR finding any PCI Devices from PCIMRI!!!");
        return 1;
    }
    partitioned = 0;
    int functions = 0;
    // Counts the functions that share the adapter's bus and device number and have the same vendor
    // and device id. The function number of pcidev plays no part, so any function of the adapter
    // gives the same count.
    for (PCIMRIDevice const &dev : pciMRI->pciDevices)
        if (dev.vendorId == 0x14E4 && dev.deviceId == deviceId && dev.bus == pcidev.bus &&
            dev.device == pcidev.device)
            ++functions;
    logger.info("Total Functions found %d", functions);
    // Two functions still count as an unpartitioned adapter; three or more set partitioned to 1.
    if (functions > 2) {
        partitioned = 1;
        logger.info("Ethernet interface is partitioned");
    }
    return 0;
}

// Unlike _getBrcmPartitionInfo, this ignores vendor and device ids. False also covers an empty or
// absent inventory, which only the log tells apart from an adapter that is not partitioned.
bool EthernetMRI::isAdapterPartitioned(pcidev_t pcidev)
{
    const std::size_t total = pciMRI ? pciMRI->pciDevices.size() : 0;
    logger.info("isAdapterPartitioned(): Total pciDeviceCount %d", static_cast<int>(total));
    if (total == 0) {
        logger.info("ERROR finding any PCI Devices from PCIMRI!!!");
        return false;
    }
    int functions = 0;
    for (PCIMRIDevice const &dev : pciMRI->pciDevices)
        if (dev.bus == pcidev.bus && dev.device == pcidev.device)
            ++functions;
    logger.info("isAdapterPartitioned(): Total Functions found %d", functions);
    // Exactly eight functions are required, the most that a 3-bit PCI function number can address.
    // An adapter showing four is reported as not partitioned.
    if (functions != 8)
        return false;
    logger.info("isAdapterPartitioned(): Ethernet interface is partitioned");
    return true;
}
