// Bounded fuzzing of what the library reads from outside: the NIC list file,
// the NIC management properties record and the drivers' device-control
// replies.
#include "EthernetMRI.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <linux/ethtool.h>
#include <linux/sockios.h>
#include <net/if.h>
#include <random>
#include <string>

#include "ethmri_fixture.h"

namespace {

using ethmri_test::Host;

// The library logs every step; the fuzz runs keep none of it.
struct Quiet {
    // The sink is shared by all loggers, so this object has to outlive the calls it silences.
    Quiet() { nrxlog::setSink([](nrxlog::Record const &) {}); }
    ~Quiet() { nrxlog::clearSink(); }
    Quiet(Quiet const &) = delete;
    Quiet &operator=(Quiet const &) = delete;
};

// A driver answering every request with random bytes inside the record the
// request names, and a random outcome.
class RandomDriver final : public NicDevCtl {
public:
    // Shares the test's generator: replies and the test's own draws form one sequence, which a
    // fixed seed repeats exactly.
    explicit RandomDriver(std::mt19937 &rng) : rng_(rng) {}
    int control(int, unsigned long request, ifreq *ifr) override
    {
        // One call in eight fails with EIO, one returns 1 to 3 without touching the record, and
        // the other six go on to fill it.
        switch (rng_() % 8) {
        case 0: errno = EIO; return -1;
        case 1: return static_cast<int>(rng_() % 3) + 1;
        default: break;
        }
        // This request answers inside the ifreq itself, so it is handled before ifr_data is used
        // as a pointer.
        if (request == SIOCGIFHWADDR) {
            fill(ifr->ifr_hwaddr.sa_data, sizeof ifr->ifr_hwaddr.sa_data);
            return 0;
        }
        char *data = ifr->ifr_data;
        if (request == SIOCDEVPRIVATE + 1) {
            fill(data, 96);
            return 0;
        }
        // An ethtool record starts with its 32-bit command. The fills below begin at byte 4 to
        // leave it intact.
        uint32_t cmd;
        std::memcpy(&cmd, data, 4);
        switch (cmd) {
        case ETHTOOL_GDRVINFO: {
            fill(data + 4, sizeof(ethtool_drvinfo) - 4);
            // Mostly a count a driver could have, now and then any.
            auto *d = reinterpret_cast<ethtool_drvinfo *>(data);
            // Seven replies in eight report 0 to 299 counters, which falls on both sides of the
            // test's limit of 256.
            if (rng_() % 8)
                d->n_stats %= 300;
            break;
        }
        case ETHTOOL_GLINK: fill(data + 4, sizeof(ethtool_value) - 4); break;
        case ETHTOOL_GSET: fill(data + 4, sizeof(ethtool_cmd) - 4); break;
        case ETHTOOL_GCOALESCE: fill(data + 4, sizeof(ethtool_coalesce) - 4); break;
        case ETHTOOL_GWOL: fill(data + 4, sizeof(ethtool_wolinfo) - 4); break;
        case ETHTOOL_GPERMADDR: {
            auto *p = reinterpret_cast<ethtool_perm_addr *>(data);
            // The caller's size is the room it has, so the fill uses it before the next line
            // replaces it with a random claim.
            fill(reinterpret_cast<char *>(p->data), p->size);
            p->size = rng_();
            break;
        }
        case ETHTOOL_GSTRINGS: {
            auto *g = reinterpret_cast<ethtool_gstrings *>(data);
            // Sized by the count the caller passed in: 64 names take 64 * 32 = 2048 bytes.
            // Widening first keeps the product from wrapping at 32 bits.
            fill(reinterpret_cast<char *>(g->data), std::size_t{g->len} * ETH_GSTRING_LEN);
            // Now and then a known name, so values get stored.
            if (g->len > 0 && rng_() % 2)
                std::strcpy(reinterpret_cast<char *>(g->data) + (rng_() % g->len) * ETH_GSTRING_LEN, "rx_bytes");
            // Half the replies claim a count unrelated to what was written, and the library must
            // not read by it.
            g->len = rng_() % 2 ? g->len : rng_();
            break;
        }
        case ETHTOOL_GSTATS: {
            auto *s = reinterpret_cast<ethtool_stats *>(data);
            // Eight bytes a counter, again by the caller's count and before that count is changed.
            fill(reinterpret_cast<char *>(s->data), std::size_t{s->n_stats} * 8);
            s->n_stats = rng_() % 2 ? s->n_stats : rng_();
            break;
        }
        default: errno = EOPNOTSUPP; return -1;
        }
        return 0;
    }

private:
    void fill(char *p, std::size_t n)
    {
        // About one byte in four is forced to zero, so texts end at varying places within their
        // fields.
        for (std::size_t i = 0; i < n; ++i)
            p[i] = static_cast<char>(rng_() % 4 ? rng_() : 0);
    }
    std::mt19937 &rng_;
};

TEST(Fuzz, DriverRepliesStayInsideTheirRecords)
{
    Host host;
    Quiet quiet;
    // Creates the device node that _get_socket_desc() opens below.
    host.driver("vmnic0", "");
    Logger logger("fuzz");
    EthernetMRI mri(logger);
    std::mt19937 rng(4711);
    RandomDriver driver(rng);
    set_nic_devctl(&driver);
    net_if rec(logger);
    rec.if_name = "vmnic0";
    ASSERT_EQ(mri._get_socket_desc(&rec), 0);
    for (int i = 0; i < 1500; ++i) {
        // Set anew each round because a failed driver-info reply may leave the count as it was.
        rec.n_stats = rng() % 64;
        mri._get_driver_info(&rec);
        // Keeps the statistics step to a modest count: 280 is redrawn as 0 to 255, while 256
        // stays.
        if (rec.n_stats > 256)
            rec.n_stats = rng() % 256;
        mri._get_link_status(&rec);
        mri._get_eth_settings(&rec);
        mri._get_coalesce(&rec);
        mri._get_wol_settings(&rec);
        mri._get_perm_MAC(&rec);
        mri._get_curr_MAC(&rec);
        mri._get_eth_stats(&rec);
        // The ethtool field is 32 bytes wide, and a text without a NUL may fill all of it.
        ASSERT_LE(rec.driver.size(), 32u);
        ASSERT_LE(rec.bus_info.size(), 32u);
        // Six bytes as hex digits, or nothing, whatever size the reply claimed.
        ASSERT_TRUE(rec.perm_mac.empty() || rec.perm_mac.size() == 12u);
        ASSERT_TRUE(rec.link_status >= 0 && rec.link_status <= 2);
    }
    // The driver is a local, so the global pointer must leave it before it goes. If an assertion
    // returns early, Host's destructor does this instead. The record belongs to no list, hence the
    // explicit close after it.
    set_nic_devctl(host.previous);
    ::close(rec.sock_desc);
}

TEST(Fuzz, NetXenRepliesStayInsideTheirRecord)
{
    Host host;
    Quiet quiet;
    host.nic_list("vmnic0\n");
    host.nic("vmnic0", "");
    host.driver("vmnic0", "");
    Logger logger("fuzz");
    EthernetMRI mri(logger);
    ASSERT_EQ(mri.get_network_data(), 0);
    // This record is in the object's list, so the object closes the descriptor itself.
    ASSERT_EQ(mri._get_socket_desc(&mri.netIfList[0]), 0);
    std::mt19937 rng(99);
    RandomDriver driver(rng);
    set_nic_devctl(&driver);
    for (int i = 0; i < 500; ++i) {
        // 9 is outside the allowed answers, so the check below also proves that the output is
        // written when the driver fails.
        unsigned partitioned = 9;
        int rc = mri._getNtXnPartitionInfo("vmnic0", partitioned);
        ASSERT_TRUE(rc == 0 || rc == 1);
        ASSERT_LE(partitioned, 1u);
    }
    set_nic_devctl(host.previous);
}

TEST(Fuzz, PropertiesRecordsAreReadWithinTheirFields)
{
    Host host;
    Quiet quiet;
    Logger logger("fuzz");
    EthernetMRI mri(logger);
    net_if rec(logger);
    std::mt19937 rng(5);
    for (int i = 0; i < 2000; ++i) {
        NicMgmtProperties props;
        auto *bytes = reinterpret_cast<unsigned char *>(&props);
        // Two bytes in three are printable, from 'A' to '^'; the rest can be anything, zero
        // included. Many fields therefore have no NUL at all.
        for (std::size_t b = 0; b < sizeof props; ++b)
            bytes[b] = static_cast<unsigned char>(rng() % 3 ? 'A' + rng() % 30 : rng());
        // Copies two letters and no NUL, so random bytes follow the word the parser looks for.
        if (rng() % 2)
            std::memcpy(props.linkStatus, "Up", 2);
        mri._fill_eth_properties_650(&rec, &props);
        ASSERT_LE(rec.perm_mac.size(), sizeof props.macAddress);
        // Both addresses come from the one macAddress field.
        ASSERT_EQ(rec.curr_mac, rec.perm_mac);
        ASSERT_TRUE(rec.link_status >= 0 && rec.link_status <= 2);
        ASSERT_TRUE(rec.duplex >= -1 && rec.duplex <= 1);
    }
}

TEST(Fuzz, NicListFileGivesOnlyNicNames)
{
    Host host;
    Quiet quiet;
    Logger logger("fuzz");
    // Holds a bare name, a name with further columns, an indented name with a CRLF ending, a
    // heading without a NIC and an empty line.
    const std::string seed = "vmnic0\nvmnic1 0000:02:00.1 ntg3 Up\n  vmnic2\r\nName PCI Device\n\n";
    std::mt19937 rng(17);
    for (int i = 0; i < 300; ++i) {
        std::string text = seed;
        for (int e = 0; e < 6; ++e) {
            // The extra one allows edits at the very end: insert and erase accept that position,
            // but the overwrite has to exclude it.
            std::size_t at = rng() % (text.size() + 1);
            switch (rng() % 5) {
            case 0: if (at < text.size()) text[at] = static_cast<char>(rng()); break;
            case 1: text.insert(at, std::string(rng() % 3000, rng() % 2 ? 'x' : ' ')); break;
            case 2: text.insert(at, rng() % 2 ? "vmnic" : "\r\n"); break;
            case 3: text.insert(at, 1, '\0'); break;
            default: text.erase(at, rng() % 8); break;
            }
        }
        // Written before the object is built, because the constructor reads the list.
        host.host.write("/opt/nrx/niclist.txt", text);
        EthernetMRI mri(logger);
        ASSERT_TRUE(mri.NicListread);
        for (std::string const &name : mri.ifdevnameNicList) {
            ASSERT_NE(name.find("vmnic"), std::string::npos);
            ASSERT_EQ(name.find(' '), std::string::npos);
            ASSERT_EQ(name.find('\n'), std::string::npos);
            // The inserted runs reach 2999 characters, well past this limit.
            ASSERT_LE(name.size(), 1023u);
            // back() needs a non-empty name, which the first check in this loop has established.
            ASSERT_FALSE(name.back() == '\r');
        }
    }
}

}  // namespace
