#include "kesta_pci_gate.h"

#include "fixture_host.h"
#include "pci_listing.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

using kesta::testing::FixtureHost;

constexpr char kList[] = "/opt/kesta/pcilist.txt";

std::vector<std::string> g_log;
void collect(const char *line) { g_log.emplace_back(line); }

class PciListingFile : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_log.clear();
        std::filesystem::create_directories(host_.at("/opt/kesta"));
    }
    // The host's localcli, a script of its own.
    void localcli(const std::string &body) const
    {
        host_.write("/sbin/localcli", "#!/bin/sh\n" + body + "\n");
        ::chmod(host_.at("/sbin/localcli").c_str(), 0755);
    }
    FixtureHost host_{""};
    const std::string record_ = kesta::testing::pci_record({1, 0, 2, 0x103c, 0x3307, 0x1590, 0x00e4, 0x0880});
};

// A listing whose command failed, or that is none, is reported once and
// not kept; a good one after it is listed and kept.
TEST_F(PciListingFile, AFailedListingIsNotKeptAndTheNextIsMade)
{
    host_.write("/listing", record_);
    struct Case {
        const char *what, *script;
        int timeout_ms;
        const char *log;
    } cases[] = {
        {"exit 1, no output", "exit 1", 60000,
         "the PCI listing failed with status 1; /opt/kesta/pcilist.txt is not made from it"},
        {"exit 2 after a whole listing", "cat \"$KESTA_ROOT/listing\"; exit 2", 60000,
         "the PCI listing failed with status 2; /opt/kesta/pcilist.txt is not made from it"},
        {"cut at its time limit", "cat \"$KESTA_ROOT/listing\"; exec sleep 10", 300,
         "the PCI listing was cut off at its time limit; /opt/kesta/pcilist.txt is not made from it"},
        {"cut at its size cap", "exec yes '   Address: 0000:01:00.2'", 60000,
         "the PCI listing was cut off at its size cap; /opt/kesta/pcilist.txt is not made from it"},
        {"a NUL byte", "cat \"$KESTA_ROOT/listing\"; printf '\\000\\n'", 60000,
         "the PCI listing holds NUL bytes; /opt/kesta/pcilist.txt is not made from it"},
        {"no PCI function", "echo 'Unable to reach the PCI bus'", 60000,
         "the PCI listing names no PCI function; /opt/kesta/pcilist.txt is not made from it"},
        {"no output at all", "exit 0", 60000,
         "the PCI listing names no PCI function; /opt/kesta/pcilist.txt is not made from it"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove(host_.at(kList));
        g_log.clear();
        localcli(c.script);
        kesta::PciListing got = kesta::pci_listing(kList, c.timeout_ms, collect);
        EXPECT_EQ(got.text, "");
        EXPECT_TRUE(got.ran);
        EXPECT_FALSE(host_.exists(kList));
        EXPECT_EQ(g_log, std::vector<std::string>{c.log});

        g_log.clear();
        localcli("cat \"$KESTA_ROOT/listing\"");
        got = kesta::pci_listing(kList, c.timeout_ms, collect);
        EXPECT_EQ(got.text, record_);
        EXPECT_TRUE(got.ran);
        EXPECT_EQ(got.status, 0);
        EXPECT_EQ(host_.read(kList), record_);
        EXPECT_TRUE(g_log.empty());
    }
}

// A kept listing that names a PCI function is read as it is, however old;
// one that names none (an empty file a failed start once left) or holds
// a NUL byte is listed anew. A failed command leaves the file as it was.
TEST_F(PciListingFile, AKeptListingIsUsedOnlyWhenItIsOne)
{
    localcli("exit 1");
    for (const std::string &kept : {std::string(""), std::string("   Vendor ID: 0x103c\n"), record_ + '\0'}) {
        host_.write(kList, kept);
        g_log.clear();
        kesta::PciListing got = kesta::pci_listing(kList, 60000, collect);
        EXPECT_TRUE(got.ran);
        EXPECT_EQ(got.status, 1);
        EXPECT_EQ(got.text, "");
        EXPECT_EQ(g_log.size(), 1u);
        EXPECT_EQ(host_.read(kList), kept);
    }
    const std::string stale = kesta::testing::pci_record({2, 0, 0, 0x14e4, 0x165f, 0x103c, 0x22be, 0x0200});
    host_.write(kList, stale);
    g_log.clear();
    kesta::PciListing got = kesta::pci_listing(kList, 60000, collect);
    EXPECT_FALSE(got.ran);
    EXPECT_EQ(got.text, stale);
    EXPECT_TRUE(g_log.empty());
}

}  // namespace
