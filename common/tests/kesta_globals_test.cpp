#include "kesta_globals.h"

#include "fixture_host.h"

#include <gtest/gtest.h>

namespace {

TEST(OsType, FromTheHostsUname)
{
    struct Case {
        const char *sysname;
        const char *release;
        int hypervisor, classic, esxi;
    } cases[] = {
        {"VMkernel", "6.5.0", 1, 0, 4},
        {"VMkernel", "6.7.0", 1, 0, 4},
        {"VMkernel", "7.0.3", 1, 0, 0},
        {"VMkernel", "5.0.0", 1, 0, 1},
        {"VMkernel", "5.1.0", 1, 0, 2},
        {"VMkernel", "5.5.0", 1, 0, 3},
        {"VMkernel", "4.1.0-ESX", 1, 1, 0},
        {"Linux", "6.1.0", 0, 0, 0},  // not the hypervisor: no version code
    };
    for (const Case &c : cases) {
        kesta::testing::FixtureHost host("default");
        host.answer("uname", "-a",
                    std::string(c.sysname) + " esx-host " + c.release + " #1 SMP x86_64\n");
        init_osType();
        EXPECT_EQ(isVMwareHypervisor, c.hypervisor) << c.release;
        EXPECT_EQ(isVMwareClassic, c.classic) << c.release;
        EXPECT_EQ(isVMwareESXi_5, c.esxi) << c.release;
        kesta_uname_info u;
        ASSERT_TRUE(kesta_uname(u));
        EXPECT_EQ(u.nodename, "esx-host");
    }
}

TEST(OsType, FailingUnameLeavesAllFlagsClear)
{
    kesta::testing::FixtureHost host("default");
    host.answer("uname", "-a", "", 1);
    isVMwareHypervisor = isVMwareClassic = isVMwareESXi_5 = 9;
    init_osType();
    EXPECT_EQ(isVMwareHypervisor + isVMwareClassic + isVMwareESXi_5, 0);
}

TEST(OsType, WithoutAFixtureTheKernelAnswers)
{
    kesta::testing::FixtureHost host("");
    kesta_uname_info u;
    ASSERT_TRUE(kesta_uname(u));
    EXPECT_EQ(u.sysname, "Linux");
}

}  // namespace

namespace {

TEST(OsType, FixtureHostVariants)
{
    {
        kesta::testing::FixtureHost host("default");
        init_osType();
        EXPECT_EQ(isVMwareESXi_5, 4);
    }
    {
        kesta::testing::FixtureHost host("esxi70");
        EXPECT_FALSE(host.exists("/BASE"));
        EXPECT_TRUE(host.exists("/vmfs/devices/char/mem/smbios"));  // from the base host
        init_osType();
        EXPECT_EQ(isVMwareHypervisor, 1);
        EXPECT_EQ(isVMwareESXi_5, 0);
    }
}

}  // namespace
