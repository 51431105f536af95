/*
 * Answers NIC device controls from a text file per interface, so that code using NicDevCtl can run
 * without a driver. Each control call loads the file named by ifr_name, picks a branch by request
 * number and, for SIOCETHTOOL, by the command word in the caller's buffer, then writes the reply
 * into that buffer. In many branches the key that supplies the data can instead hold an errno
 * name, which makes the request fail with that error.
 */
#include "nicdev_fixture.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <linux/ethtool.h>
#include <linux/sockios.h>
#include <map>
#include <net/if.h>
#include <string>
#include <utility>
#include <vector>

#include "kesta_paths.h"

namespace {

// A repeated key in kv keeps its last value, while stats keeps every line in file order, since a
// statistic's position ties its name to its value.
struct Conf {
    std::map<std::string, std::string> kv;
    std::vector<std::pair<std::string, unsigned long long>> stats;
};

std::string trim(const std::string &s)
{
    std::size_t b = s.find_first_not_of(" \t");
    if (b == std::string::npos)
        return {};
    // Carriage returns are trimmed at the end only, which copes with CRLF files. For a lone "\r"
    // the search yields npos, and the length wraps to 0, giving an empty string.
    return s.substr(b, s.find_last_not_of(" \t\r") - b + 1);
}

bool load(const char *nic, Conf *c)
{
    std::ifstream in(kesta::path(std::string("/fixture/nicdev/") + nic + ".conf"));
    if (!in)
        return false;
    std::string line;
    while (std::getline(in, line)) {
        std::size_t eq = line.find('=');
        // The test for '=' comes first, so line[0] is read only on a non-empty line. A '#' marks a
        // comment only in the first column.
        if (eq == std::string::npos || line[0] == '#')
            continue;
        std::string k = trim(line.substr(0, eq)), v = trim(line.substr(eq + 1));
        // "stat rx_bytes = 0x10" becomes the pair rx_bytes, 16; base 0 accepts decimal, hex and
        // octal.
        if (k.rfind("stat ", 0) == 0)
            c->stats.emplace_back(trim(k.substr(5)), std::strtoull(v.c_str(), nullptr, 0));
        else
            c->kv[k] = v;
    }
    return true;
}

int errno_of(const std::string &v)
{
    static const std::map<std::string, int> names = {
        {"EOPNOTSUPP", EOPNOTSUPP}, {"EIO", EIO}, {"ENODEV", ENODEV}, {"EINVAL", EINVAL}};
    auto it = names.find(v);
    // 0 means the text is not one of these names, so fail_if treats it as ordinary data.
    return it == names.end() ? 0 : it->second;
}

// -1 with errno when the key names an error, else 0.
int fail_if(const Conf &c, const char *key)
{
    auto it = c.kv.find(key);
    if (it == c.kv.end())
        return 0;
    if (int e = errno_of(it->second)) {
        errno = e;
        return -1;
    }
    return 0;
}

std::string get(const Conf &c, const char *key)
{
    auto it = c.kv.find(key);
    return it == c.kv.end() ? std::string() : it->second;
}

bool mac(const std::string &t, unsigned char out[6])
{
    unsigned m[6];
    // All six parts must parse before out is touched, so a malformed address leaves it unchanged.
    if (std::sscanf(t.c_str(), "%x:%x:%x:%x:%x:%x", &m[0], &m[1], &m[2], &m[3], &m[4], &m[5]) != 6)
        return false;
    for (int i = 0; i < 6; ++i)
        out[i] = static_cast<unsigned char>(m[i]);
    return true;
}

// The one private request the drivers answer here: the 96-byte record,
// zeroed, asking with command word 1 for the 4 bytes of register
// 0x082020E0, the partition mode. All 96 bytes are read, and those of no
// field must be zero.
bool netxen_partition_request(const char *record)
{
    unsigned char r[96];
    std::memcpy(r, record, sizeof r);
    uint32_t cmd, size;
    uint64_t offset;
    std::memcpy(&cmd, r, 4);
    std::memcpy(&offset, r + 8, 8);
    std::memcpy(&size, r + 16, 4);
    if (cmd != 1 || offset != 0x082020E0u || size != 4)
        return false;
    // Zero but for the command word, the offset and the size.
    for (std::size_t i = 4; i < sizeof r; ++i)
        if ((i < 8 || i >= 20) && r[i] != 0)
            return false;
    return true;
}

}  // namespace

FixtureNicDevCtl::FixtureNicDevCtl() = default;
FixtureNicDevCtl::~FixtureNicDevCtl() = default;

// The handle is ignored; the interface name alone selects the file. Nothing is cached between
// calls, so an edited file takes effect at the next request.
int FixtureNicDevCtl::control(int, unsigned long request, ifreq *ifr)
{
    Conf c;
    if (!load(ifr->ifr_name, &c)) {
        errno = ENODEV;
        return -1;
    }
    if (request == SIOCGIFHWADDR) {
        if (fail_if(c, "hwaddr"))
            return -1;
        if (!mac(get(c, "hwaddr"), reinterpret_cast<unsigned char *>(ifr->ifr_hwaddr.sa_data))) {
            errno = EINVAL;
            return -1;
        }
        return 0;
    }
    if (request == SIOCGIFFLAGS) {
        // A missing key or any value other than "up" reads as down.
        ifr->ifr_flags = get(c, "flags") == "up" ? IFF_UP : 0;
        return 0;
    }
    if (request == SIOCDEVPRIVATE + 1) {
        if (fail_if(c, "netxen"))
            return -1;
        if (!netxen_partition_request(ifr->ifr_data)) {
            errno = EINVAL;
            return -1;
        }
        int rv = 0, word = 0;
        // "0 2" stores 0 as the result word and 2 as the data. Numbers that are absent stay 0.
        std::sscanf(get(c, "netxen").c_str(), "%i %i", &rv, &word);
        // The private record: result word at byte 20, data from byte 24.
        std::memcpy(ifr->ifr_data + 20, &rv, 4);
        std::memcpy(ifr->ifr_data + 24, &word, 4);
        return 0;
    }
    if (request != SIOCETHTOOL) {
        errno = EINVAL;
        return -1;
    }
    uint32_t cmd;
    // Each ethtool structure starts with its command word, so it can be read before the
    // structure's type is known.
    std::memcpy(&cmd, ifr->ifr_data, sizeof cmd);
    // An explicit n_stats replaces the real number of stat lines, which lets a fixture report a
    // count that disagrees with what the later replies deliver.
    const uint32_t count = c.kv.count("n_stats")
                               ? static_cast<uint32_t>(std::strtoul(get(c, "n_stats").c_str(), nullptr, 0))
                               : static_cast<uint32_t>(c.stats.size());
    const bool by_driver = get(c, "sized_by_driver") == "1";
    switch (cmd) {
    case ETHTOOL_GDRVINFO: {
        if (fail_if(c, "gdrvinfo"))
            return -1;
        auto *d = reinterpret_cast<ethtool_drvinfo *>(ifr->ifr_data);
        std::snprintf(d->driver, sizeof d->driver, "%s", get(c, "driver").c_str());
        std::snprintf(d->version, sizeof d->version, "%s", get(c, "version").c_str());
        std::snprintf(d->fw_version, sizeof d->fw_version, "%s", get(c, "fw").c_str());
        std::snprintf(d->bus_info, sizeof d->bus_info, "%s", get(c, "bus").c_str());
        d->n_stats = count;
        return 0;
    }
    case ETHTOOL_GLINK: {
        if (fail_if(c, "link"))
            return -1;
        auto *v = reinterpret_cast<ethtool_value *>(ifr->ifr_data);
        v->data = std::strtoul(get(c, "link").c_str(), nullptr, 0);
        return 0;
    }
    case ETHTOOL_GSET: {
        if (fail_if(c, "gset"))
            return -1;
        auto *s = reinterpret_cast<ethtool_cmd *>(ifr->ifr_data);
        unsigned speed = 0, duplex = 0, autoneg = 0, port = 0;
        std::sscanf(get(c, "gset").c_str(), "%u %u %u %u", &speed, &duplex, &autoneg, &port);
        s->speed = static_cast<uint16_t>(speed);
        s->duplex = static_cast<uint8_t>(duplex);
        s->autoneg = static_cast<uint8_t>(autoneg);
        s->port = static_cast<uint8_t>(port);
        return 0;
    }
    case ETHTOOL_GCOALESCE: {
        if (fail_if(c, "coalesce"))
            return -1;
        auto *k = reinterpret_cast<ethtool_coalesce *>(ifr->ifr_data);
        k->rate_sample_interval = static_cast<uint32_t>(std::strtoul(get(c, "coalesce").c_str(), nullptr, 0));
        return 0;
    }
    case ETHTOOL_GWOL: {
        if (fail_if(c, "wol"))
            return -1;
        auto *w = reinterpret_cast<ethtool_wolinfo *>(ifr->ifr_data);
        unsigned supported = 0, enabled = 0;
        // Both masks are read as hexadecimal, unlike the decimal fields of gset.
        std::sscanf(get(c, "wol").c_str(), "%x %x", &supported, &enabled);
        w->supported = supported;
        w->wolopts = enabled;
        return 0;
    }
    case ETHTOOL_GPERMADDR: {
        // Tested before fail_if, which does not know this word; it would otherwise reach mac and
        // end as EINVAL.
        if (get(c, "permaddr") == "positive")
            return 1;
        if (fail_if(c, "permaddr"))
            return -1;
        auto *p = reinterpret_cast<ethtool_perm_addr *>(ifr->ifr_data);
        // The caller's size must allow for six bytes before mac writes into data.
        if (p->size < 6 || !mac(get(c, "permaddr"), p->data)) {
            errno = EINVAL;
            return -1;
        }
        p->size = 6;
        return 0;
    }
    case ETHTOOL_GSTRINGS: {
        if (fail_if(c, "gstrings"))
            return -1;
        auto *g = reinterpret_cast<ethtool_gstrings *>(ifr->ifr_data);
        uint32_t n = static_cast<uint32_t>(c.stats.size());
        // With 5 stat lines and a requested len of 3, three names are written. With
        // sized_by_driver set all 5 are, whatever the request says, so the caller's buffer must
        // have room for them.
        if (!by_driver)
            n = std::min(g->len, n);
        // strncpy pads a short name with zeros to the slot's end and leaves a name of 32 or more
        // characters without a terminator, so readers must bound the length.
        for (uint32_t i = 0; i < n; ++i)
            std::strncpy(reinterpret_cast<char *>(g->data) + i * ETH_GSTRING_LEN, c.stats[i].first.c_str(),
                         ETH_GSTRING_LEN);
        // strings_len changes only the reported length, not how many names were written above.
        g->len = c.kv.count("strings_len")
                     ? static_cast<uint32_t>(std::strtoul(get(c, "strings_len").c_str(), nullptr, 0))
                     : n;
        return 0;
    }
    case ETHTOOL_GSTATS: {
        if (fail_if(c, "gstats"))
            return -1;
        auto *s = reinterpret_cast<ethtool_stats *>(ifr->ifr_data);
        uint32_t n = static_cast<uint32_t>(c.stats.size());
        // The same rule as for the names, but here the reported count is the number of values
        // written.
        if (!by_driver)
            n = std::min(s->n_stats, n);
        for (uint32_t i = 0; i < n; ++i)
            s->data[i] = c.stats[i].second;
        s->n_stats = n;
        return 0;
    }
    default:
        errno = EOPNOTSUPP;
        return -1;
    }
}
