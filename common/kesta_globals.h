// Process-wide state of the agent daemons: the run flag, the host
// classification and the process names. Each of the agent's processes (the
// agent, its collector, its health-log feeder) has its own copy after the
// forks.
#pragma once

#include <string>
#include <sys/types.h>

// 1 while the process should keep running; the stop handler clears it.
extern volatile int kesta_running;

// The agent's collector and health-log feeder stop, as on their own stop
// signal, once the agent that started them is gone, whatever ended it (a
// crash, SIGKILL): they would otherwise run on beside the next agent's.
// The sign is the parent pid, which changes when an orphan is adopted;
// nothing but getppid() is needed, so it holds on every host.
//
// The child names its agent right after the fork, with the pid the agent
// read (getpid()) before forking: an agent that ended in between already
// counts as gone.
void kesta_watch_agent(pid_t agent);
// True once the watched agent is no longer this process's parent; false
// in a process that watches none (the agent itself).
bool kesta_agent_gone();
// kesta_running is set and the watched agent, if any, is still there: the
// condition of every pass and every wait of the collector and the feeder.
bool kesta_keep_running();
// Sleeps `seconds` of clock time, looking at kesta_keep_running() at least
// once a clock second; true when the whole time was slept, false as soon
// as the process should stop (at once when it should already).
bool kesta_sleep_running(double seconds);

// 1 when the kernel name starts with "VMkern".
extern int isVMwareHypervisor;
// 1 when the kernel release contains "ESX" (the older service-console product).
extern int isVMwareClassic;
// 0 other or not ESXi, 1 ESXi 5.0.0, 2 ESXi 5.1.0, 3 other 5.x, 4 6.x.
extern int isVMwareESXi_5;

// The names the agent's processes run under ("kesta-dc", "kesta-main" and
// "kesta-dhx" unless the daemon's identity says otherwise).
extern const char *collector_process_name;
extern const char *main_process_name;
extern const char *bb_process_name;
inline constexpr const char KESTAVERSION[] = "650.11.1.5-16";

// Both agent daemons link the same library; what tells them apart is set
// once, first thing in main, before anything logs or forks.
struct kesta_identity {
    const char *syslog_ident;    // kesta_syslog and the library's log lines
    const char *dhx_syslog_ident;
    const char *collector_name;
    const char *main_name;
    const char *bb_name;
    unsigned health_bytes;       // length of vqxHostMibHealthStatusArray
};
void kesta_set_identity(const kesta_identity &id);

// Fills the three host flags from uname.
void init_osType();

// What uname tells: from the fixture host's `uname` command when the root
// supplies one (`uname -a`), else from the kernel.
struct kesta_uname_info {
    std::string sysname;
    std::string release;
    std::string nodename;
};
// False when the names cannot be had.
bool kesta_uname(kesta_uname_info &out);
