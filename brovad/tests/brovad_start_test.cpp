#include "brovad_start.h"

#include "brovad_test_support.h"
#include "pci_listing.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using kesta::testing::FixtureHost;
using kesta::testing::PciRecord;
using kesta::testing::pci_record;

// The processor's function with the given ids, as the listing names it.
std::string mp_function(int did, int sv, int sd, int bus = 1)
{
    return pci_record({bus, 0, 2, 0x103c, did, sv, sd, 0x0880});
}

const std::string kNic = pci_record({2, 0, 0, 0x14e4, 0x165f, 0x103c, 0x22be, 0x0200});

class Start : public ::testing::Test {
protected:
    void SetUp() override { brovad_paths_init(); }
    // The default host: its fake localcli lists another server.
    FixtureHost host_{"default"};
};

TEST_F(Start, SupportedServerTest)
{
    struct Case {
        const char *what;
        std::string listing;
        int supported;
    } cases[] = {
        {"the processor brovad serves", kNic + mp_function(0x3307, 0x1590, 0x00e4), 1},
        {"the older processor", kNic + mp_function(0x3381, 0x1590, 0x00e4), 0},
        {"the first 3307 of another subsystem vendor decides",
         mp_function(0x3307, 0x103c, 0x00e4) + mp_function(0x3307, 0x1590, 0x00e4, 3), 0},
        {"another subsystem device is passed over",
         mp_function(0x3307, 0x1590, 0x00e5) + mp_function(0x3307, 0x1590, 0x00e4, 3), 1},
        {"an empty listing", "", 0},
        {"no processor", kNic, 0},
        {"a device line that does not parse",
         "   Vendor ID: 0x103c\n   Device ID: 3307\n   SubVendor ID: 0x1590\n   SubDevice ID: 0x00e4\n", 0},
    };
    for (const Case &c : cases) {
        host_.write(HW_PCILIST2, c.listing);
        EXPECT_EQ(system_is_supported(), c.supported) << c.what;
    }
}

TEST_F(Start, TheListingIsMadeOnceAndThenTrusted)
{
    host_.answer("localcli", "hardware_pci_list", kNic + mp_function(0x3307, 0x1590, 0x00e4));
    EXPECT_EQ(system_is_supported(), 1);
    struct stat st {};
    ASSERT_EQ(::lstat(host_.at(HW_PCILIST2).c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    EXPECT_EQ(host_.read(HW_PCILIST2), kNic + mp_function(0x3307, 0x1590, 0x00e4));

    // Not refreshed, however stale.
    host_.answer("localcli", "hardware_pci_list", kNic);
    EXPECT_EQ(system_is_supported(), 1);

    // A link in its place is not ours: the listing is made anew beside it,
    // and where the link pointed stays as it was.
    std::string elsewhere = host_.at("/elsewhere.txt");
    host_.write("/elsewhere.txt", kNic + mp_function(0x3307, 0x1590, 0x00e4));
    ::unlink(host_.at(HW_PCILIST2).c_str());
    ASSERT_EQ(::symlink(elsewhere.c_str(), host_.at(HW_PCILIST2).c_str()), 0);
    EXPECT_EQ(system_is_supported(), 0);
    ASSERT_EQ(::lstat(host_.at(HW_PCILIST2).c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    EXPECT_EQ(host_.read("/elsewhere.txt"), kNic + mp_function(0x3307, 0x1590, 0x00e4));

    // Something that cannot be a listing counts as not supported.
    ::unlink(host_.at(HW_PCILIST2).c_str());
    std::filesystem::create_directories(host_.at(HW_PCILIST2));
    EXPECT_EQ(system_is_supported(), 0);
}

// A listing the command runner cut off (here at its size cap: the answer
// never ends) is not the host's: the PCI listing is not kept, or it would
// be trusted from then on, and the IPv4 listing keeps the last one.
TEST_F(Start, CutListingsAreNotKept)
{
    auto answer = [&](const char *args_key) {
        return host_.at(std::string("/fixture/cmd/localcli/") + args_key + ".out");
    };
    auto endless = [&](const char *args_key) {
        host_.answer("localcli", args_key, "");
        std::filesystem::remove(answer(args_key));
        std::filesystem::create_symlink("/dev/zero", answer(args_key));
    };
    endless("hardware_pci_list");
    EXPECT_EQ(system_is_supported(), 0);
    EXPECT_FALSE(host_.exists(HW_PCILIST2));
    std::filesystem::remove(answer("hardware_pci_list"));
    host_.answer("localcli", "hardware_pci_list", kNic + mp_function(0x3307, 0x1590, 0x00e4));
    EXPECT_EQ(system_is_supported(), 1);

    const std::string ipv4 = "vmk0  192.0.2.10  255.255.255.0\n";
    host_.write("/opt/kesta/ipv4.txt", ipv4);
    endless("network_ip_interface_ipv4_get");
    brovad_reverse_option();
    EXPECT_EQ(host_.read("/opt/kesta/ipv4.txt"), ipv4);
    std::filesystem::remove(answer("network_ip_interface_ipv4_get"));
    host_.answer("localcli", "network_ip_interface_ipv4_get", "vmk0  192.0.2.11  255.255.255.0\n");
    brovad_reverse_option();
    EXPECT_EQ(host_.read("/opt/kesta/ipv4.txt"), "vmk0  192.0.2.11  255.255.255.0\n");
}

TEST_F(Start, MarkerFile)
{
    EXPECT_STREQ(brova_rev_file, "/opt/kesta/brova_rev.text");
    EXPECT_STREQ(stop_brova_rev, "/opt/kesta/stop_brova_rev.text");
    EXPECT_EQ(brova_rev_running(), 0);
    host_.write(brova_rev_file, "");
    EXPECT_EQ(brova_rev_running(), 1);
}

TEST_F(Start, AgentxFolder)
{
    auto mode = [&](const std::string &p) {
        struct stat st {};
        return ::stat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode) ? static_cast<int>(st.st_mode & 07777) : -1;
    };
    std::filesystem::create_directories(host_.at("/var"));
    ::umask(022);
    ensure_agentx_dir();
    EXPECT_EQ(mode(host_.at("/var/agentx")), 0700);

    // One that is there is left as it is.
    ASSERT_EQ(::chmod(host_.at("/var/agentx").c_str(), 0755), 0);
    ensure_agentx_dir();
    EXPECT_EQ(mode(host_.at("/var/agentx")), 0755);

    // A dangling link: its target is made.
    std::filesystem::remove(host_.at("/var/agentx"));
    ASSERT_EQ(::symlink("run/agentx", host_.at("/var/agentx").c_str()), 0);
    std::filesystem::create_directories(host_.at("/var/run"));
    ensure_agentx_dir();
    EXPECT_EQ(mode(host_.at("/var/run/agentx")), 0700);
    EXPECT_EQ(mode(host_.at("/var/agentx")), 0700) << "through the link";
}

}  // namespace
