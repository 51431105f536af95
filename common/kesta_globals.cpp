/*
 * Answers what the agent's processes ask about themselves: whether to go on running, what host
 * they are on and what names they carry. kesta_set_identity replaces the default names, so it has
 * to run before anything uses them. kesta_sleep_running rests on kesta_keep_running, which joins
 * the run flag with the parent check. init_osType sorts the host by the strings that kesta_uname
 * fetches.
 */
#include "kesta_globals.h"

#include "mib_status.h"
#include "utils.h"

#include "kesta_clock.h"
#include "kesta_command.h"
#include "kesta_paths.h"

#include <algorithm>

#include <sys/utsname.h>
#include <unistd.h>

// Until this is set, kesta_sleep_running returns false at once.
volatile int kesta_running = 0;
int isVMwareHypervisor = 0;
int isVMwareClassic = 0;
int isVMwareESXi_5 = 0;
const char *collector_process_name = "kesta-dc";
const char *main_process_name = "kesta-main";
const char *bb_process_name = "kesta-dhx";

namespace {

pid_t g_watched_agent = 0;  // 0: none

// "uname -a" prints the kernel name, the node name and the release first,
// separated by blanks.
bool uname_from_command(kesta_uname_info &out)
{
    kesta::CommandOptions o;
    o.timeout_ms = 10000;
    kesta::CommandResult r = kesta::run_command({"uname", "-a"}, o);
    if (!r.ok())
        return false;
    std::string line = r.out.substr(0, r.out.find('\n'));
    std::string *fields[3] = {&out.sysname, &out.nodename, &out.release};
    std::size_t pos = 0;
    for (std::string *f : fields) {
        pos = line.find_first_not_of(" \t", pos);
        if (pos == std::string::npos)
            return false;
        std::size_t end = line.find_first_of(" \t", pos);
        *f = line.substr(pos, end == std::string::npos ? std::string::npos : end - pos);
        // After the last word end is npos, so looking for a further field fails: "Linux host"
        // fills two fields, then returns false.
        pos = end;
    }
    return true;
}

}  // namespace

void kesta_set_identity(const kesta_identity &id)
{
    kesta_syslog_ident = id.syslog_ident;
    dhx_syslog_ident = id.dhx_syslog_ident;
    collector_process_name = id.collector_name;
    main_process_name = id.main_name;
    bb_process_name = id.bb_name;
    // Capped at the array's size, because this length is used as the bound for indexing it.
    vqx_host_mib_health_bytes = std::min<std::size_t>(id.health_bytes, VQX_HOST_MIB_HEALTH_CAPACITY);
}

void kesta_watch_agent(pid_t agent)
{
    g_watched_agent = agent;
}

bool kesta_agent_gone()
{
    return g_watched_agent > 0 && ::getppid() != g_watched_agent;
}

bool kesta_keep_running()
{
    return kesta_running && !kesta_agent_gone();
}

bool kesta_sleep_running(double seconds)
{
    while (kesta_keep_running()) {
        if (seconds <= 0)
            return true;
        // 2.5 seconds become slices of 1, 1 and 0.5. The run check follows the last slice too, so
        // a stop during it still gives false.
        double slice = std::min(seconds, 1.0);
        kesta::clock_sleep(slice);
        seconds -= slice;
    }
    return false;
}

bool kesta_uname(kesta_uname_info &out)
{
    std::string root = kesta::root();
    std::string cmd = kesta::resolve_command("uname");
    // A prefix test: root /fx accepts /fx/bin/uname, while the added slash keeps out
    // /fxb/bin/uname.
    if (!root.empty() && cmd.rfind(root + "/", 0) == 0)
        return uname_from_command(out);
    struct utsname u {};
    if (::uname(&u) != 0)
        return false;
    out.sysname = u.sysname;
    out.release = u.release;
    out.nodename = u.nodename;
    return true;
}

void init_osType()
{
    // Cleared first, so a failed uname leaves the host classed as not VMware.
    isVMwareHypervisor = 0;
    isVMwareClassic = 0;
    isVMwareESXi_5 = 0;
    kesta_uname_info u;
    if (!kesta_uname(u))
        return;
    if (u.sysname.compare(0, 6, "VMkern") == 0)
        isVMwareHypervisor = 1;
    const std::string &rel = u.release;
    if (rel.find("ESX") != std::string::npos) {
        isVMwareClassic = 1;
        return;
    }
    if (!isVMwareHypervisor)
        return;
    if (rel.find("5.") != std::string::npos) {
        if (rel.find("5.0.0") != std::string::npos)
            isVMwareESXi_5 = 1;
        else if (rel.find("5.1.0") != std::string::npos)
            isVMwareESXi_5 = 2;
        else
            isVMwareESXi_5 = 3;
    }
    // Not an else: "6.5.0" also contains "5.", which has just set 3, and this test replaces it
    // with 4.
    if (rel.find("6.") != std::string::npos)
        isVMwareESXi_5 = 4;
}
