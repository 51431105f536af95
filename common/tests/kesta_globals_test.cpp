/*
 * Turns a host's uname answer into the VMware flags and checks them, then checks how a helper
 * process notices that the agent it watches has ended. The first tests feed uname text through
 * FixtureHost, run init_osType and read the flags it leaves in globals. The later ones set
 * kesta_running and the watched pid, then ask whether the helper may go on or sleep. Flags,
 * running switch and watched pid outlive a single check, so a test sets the ones it depends on
 * first.
 */
#include "kesta_globals.h"

#include "ending_agent.h"
#include "fixture_host.h"

#include <gtest/gtest.h>

#include <unistd.h>

namespace {

TEST(OsType, FromTheHostsUname)
{
    struct Case {
        const char *sysname;
        const char *release;
        // The esxi code is 1, 2 and 3 for releases 5.0, 5.1 and 5.5, while 6.5 and 6.7 share 4.
        // Release 7.0.3 gives 0 although the hypervisor flag is set.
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
    // A nonzero start shows that the failing call clears the flags rather than leaving them:
    // untouched, they would add up to 27.
    isVMwareHypervisor = isVMwareClassic = isVMwareESXi_5 = 9;
    init_osType();
    EXPECT_EQ(isVMwareHypervisor + isVMwareClassic + isVMwareESXi_5, 0);
}

TEST(OsType, WithoutAFixtureTheKernelAnswers)
{
    kesta::testing::FixtureHost host("");
    kesta_uname_info u;
    ASSERT_TRUE(kesta_uname(u));
    // The answer comes from the running kernel, so this holds when the tests run on Linux.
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
        // Zero alone does not mean "no hypervisor"; the flag checked just above tells the two
        // apart.
        EXPECT_EQ(isVMwareESXi_5, 0);
    }
}

}  // namespace

namespace {

// Which agent a helper watches decides whether it may run on.
TEST(WatchedAgent, GoneOnceTheParentIsNoLongerTheAgent)
{
    struct Case {
        const char *what;
        // Zero watches nobody. A process is never its own parent, so its own pid acts as an agent
        // that has already gone.
        pid_t agent;
        bool gone;
    } const cases[] = {
        {"none watched (the agent itself)", 0, false},
        {"the parent", ::getppid(), false},
        {"an agent that ended before the helper looked", ::getpid(), true},
    };
    // Running on needs this switch as well as a living agent; with it set, the agent alone decides
    // the results below.
    kesta_running = 1;
    for (const Case &c : cases) {
        kesta_watch_agent(c.agent);
        EXPECT_EQ(kesta_agent_gone(), c.gone) << c.what;
        EXPECT_EQ(kesta_keep_running(), !c.gone) << c.what;
        if (c.gone)  // at once: an hour's sleep would end the test by its timeout
            EXPECT_FALSE(kesta_sleep_running(3600)) << c.what;
        else
            EXPECT_TRUE(kesta_sleep_running(0.01)) << c.what;
    }
    // With no agent watched, the two refusals below can come from the cleared switch alone.
    kesta_watch_agent(0);
    kesta_running = 0;
    EXPECT_FALSE(kesta_keep_running());
    EXPECT_FALSE(kesta_sleep_running(3600));
}

// A helper asleep for an hour when its agent ends without stopping it
// wakes and stops; while the agent lives it is not gone.
TEST(WatchedAgent, HelperWakesWhenItsAgentEnds)
{
    auto r = kesta::testing::run_ending_agent(
        [](int out) {
            int started[2];
            if (::pipe(started) != 0)
                return;
            // Taken before the fork, because a child asking for its parent later could already
            // have been given a new one.
            pid_t agent = ::getpid();
            if (::fork() == 0) {
                kesta_running = 1;
                kesta_watch_agent(agent);
                char before = kesta_agent_gone() ? 'g' : 'n';
                (void)!::write(out, &before, 1);
                (void)!::write(started[1], "x", 1);
                bool slept = kesta_sleep_running(3600);
                // 'g' needs both a sleep cut short and a vanished agent; anything else writes 's'.
                // The expected text "ng" is therefore alive first, gone after.
                char after = !slept && kesta_agent_gone() ? 'g' : 's';
                (void)!::write(out, &after, 1);
                ::_exit(0);
            }
            char c;
            (void)!::read(started[0], &c, 1);  // the agent ends only then
        },
        30);
    EXPECT_TRUE(r.all_ended);
    EXPECT_EQ(r.written, "ng");
}

}  // namespace
