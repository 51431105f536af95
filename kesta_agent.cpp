/*
 * Holds the life cycle of an SNMP subagent on an ESXi host: the support check, host preparation,
 * module registration, status checks and shutdown. kesta_agent_begin() has to come first, because
 * the messages, tokens and PCI ids used later are read from the profile it stores. The PCI listing
 * and then the SMBIOS system record decide whether the server is supported. Once running,
 * kesta_run_check_step() does one check per call and returns the step to pass in next. Helper
 * processes are remembered as they start, so that the stop can signal and reap them.
 */
#include "kesta_agent.h"

#include "kesta_dc.h"
#include "kestahelper_modules.h"
#include "pci.h"
#include "smbios_vmw.h"
#include "utils.h"

#include "kesta_paths.h"
#include "kesta_pci_gate.h"
#include "kesta_syslog.h"

#include "kesta_snmp.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <syslog.h>
#include <unistd.h>
#include <vector>

namespace {

// Points at the caller's profile and does not own it, so the profile must stay alive for as long
// as the agent runs.
const kesta_agent_profile *g_profile = nullptr;

// After "usage: <daemon>".
const char kUsage[] =
    " [-D<tokens>] [-f] [-L]\n\t-f      Do not fork() from the calling shell.\n"
    "\t-DTOKEN[,TOKEN,...]\n\t\tTurn on debugging output for the given TOKEN(s).\n"
    "\t\tWithout any tokens specified, it defaults to printing\n"
    "\t\tall the tokens (which is equivalent to the keyword 'ALL').\n"
    "\t\tYou might want to try ALL for extremely verbose output.\n"
    "\t\tNote: You can't put a space between the -D and the TOKENs.\n"
    "\t-I<interval>\n\t\tThe <interval> parameter indicates how often performance data\n"
    "\t\twill be logged to Dorid Odi:\n"
    "\t\t\t0 = do not log any performance counters (default)\n"
    "\t\t\t1 = log performance counters every minute\n"
    "\t\t\t2 = log performance counters every 10 minutes\n"
    "\t\t\t3 = log performance counters every hour\n"
    "\t-L\tDo not open a log file; print all messages to stderr.";

const char kPciListDir[] = "/opt/kesta";
const char kPciListName[] = "pcilist.txt";

// The children this process started (collector, health-log feeder); they
// are stopped by pid when the agent stops.
std::vector<pid_t> g_children;

// Only a real pid is kept. The list is later passed to kill(), where 0 would mean the whole
// process group and -1 nearly every process the agent may signal.
void remember_child(pid_t pid)
{
    if (pid > 0)
        g_children.push_back(pid);
}

// Both children are forked by the process that runs the loop (after it
// has daemonised), so each is reaped here; one that cannot be waited for
// any more was reaped already.
bool process_gone(pid_t pid)
{
    int st;
    // WNOHANG makes this a poll: the result is 0 while the child is still running, and its pid
    // once, when it has ended and is reaped by this very call.
    pid_t w = ::waitpid(pid, &st, WNOHANG);
    return w == pid || (w < 0 && errno == ECHILD);
}

// The library's log lines go to the host's syslog through the one writer.
int log_to_syslog(int, int, void *serverarg, void *)
{
    // The library passes its message as the server argument; an empty one is dropped without an
    // error.
    auto *msg = static_cast<struct snmp_log_message *>(serverarg);
    if (msg != nullptr && msg->msg != nullptr)
        kesta::syslog_send(kesta_syslog_ident, LOG_DAEMON, msg->priority, msg->msg);
    return 0;
}

// Names the calling process. A child forked afterwards starts with the same name, which the two
// start functions below make use of.
void set_process_name(const char *name) { ::prctl(PR_SET_NAME, name, 0, 0, 0); }

// Waits up to `polls` times 50 ms until every child in `pids` is gone;
// the ones still there.
std::vector<pid_t> wait_gone(std::vector<pid_t> pids, int polls)
{
    // Checks before the first sleep, so children that have already ended cost no time. With 100
    // polls there are at most 100 sleeps of 50 ms, about 5 seconds, and one last check after them.
    for (int i = 0; !pids.empty(); ++i) {
        std::erase_if(pids, process_gone);
        if (pids.empty() || i >= polls)
            break;
        ::usleep(50000);
    }
    return pids;
}

// The children have five seconds together to end (the feeder sends its
// shutdown records in that time), then whatever is left is killed: the
// stop is bounded whatever the processor does.
void stop_children()
{
    // All children are signalled before any is waited for, so they share one waiting time instead
    // of each adding its own.
    for (pid_t pid : g_children)
        ::kill(pid, SIGTERM);
    std::vector<pid_t> left = wait_gone(g_children, 100);
    for (pid_t pid : left)
        ::kill(pid, SIGKILL);
    // Reaps the killed children, for at most 20 times 50 ms. Together with the first wait, the
    // stop takes about 6 seconds at worst.
    wait_gone(left, 20);
    // The pids are reaped and may be given to other processes, so a second stop must not signal
    // them again.
    g_children.clear();
}

void log_library_to_syslog()
{
    // Other log outputs are switched off first, and the callback is registered before callback
    // logging is turned on.
    snmp_disable_log();
    snmp_register_callback(SNMP_CALLBACK_LIBRARY, SNMP_CALLBACK_LOGGING, log_to_syslog, nullptr);
    snmp_enable_calllog();
}

// Registration order of the MIB modules; the entity MIB's two tables only
// from ESXi 5.1 on.
struct Module {
    const char *message;
    void (*init)();
    const char *step;  // its start-up step
};
const Module kModules[] = {
    {"****CALLING INIT_VQXNIC()...****\n", init_vqxNic, "module vqxNic"},
    {"*****CALLING INIT_VQXSCSI()...****\n", init_vqxScsi, "module vqxScsi"},
    {"****CALLING INIT_VQXIDE()...*****\n", init_vqxIde, "module vqxIde"},
    {"****CALLING INIT_VQXFIBREARRAY()...*****\n", init_vqxFibreArray, "module vqxFca"},
    {"****CALLING INIT_VQXSTDPCITABLE()...*****\n", init_vqxStdPciTable, "module vqxSe"},
    {"****CALLING INIT_VQXHOST()...*****\n", init_vqxHost, "module vqxHost"},
    {"****CALLING INIT_VQXSEUSBPORTTABLE()...****\n", init_vqxSeUSBPortTable, "module vqxSe USB ports"},
};
const char kEntityMessage[] = "****Detected ESXi 5.1 or later.  INITIALIZING ENTITY MIB...*****\n";
void (*const kEntityModules[])() = {init_entityPhysical, init_entityLogical};

// Release order; the USB port and entity tables have none.
void (*const kDeinit[])() = {
    deinit_vqxScsi,
    vqxIde_deinit,
    deinit_vqxStdPciTable,
    [] { deinit_vqxNic(); },
    [] { deinit_vqxHost(); },
    vqxFca_deinit,
    deinit_sw_installed_table,
    [] { PCI_deInit(); },
    SmBiosDeinit,
};

// The main loop's status checks, one per pass, in this order.
struct Step {
    const char *message;
    void (*run)();
};
// The position in this table is the step number, which also picks the token from the profile's
// step_tokens, so both must keep the same order and length. The lambdas give every check the same
// type and drop any result.
const Step kSteps[7] = {
    {"Calling check_nic_link_status...\n", [] { check_nic_link_status(); }},
    {"Calling check_sasdrv_status...\n", [] { check_sasdrv_status(); }},
    {"Calling check_ide_drv_status...\n", [] { check_ide_drv_status(); }},
    {"Calling check_FcaHostCntlr_status...\n", [] { check_FcaHostCntlr_status(); }},
    {"Calling check_nvme_disk_events...\n", [] { check_nvme_status(); }},
    {"Calling check_usb_device_events...\n", [] { check_usb_device_events(); }},
    {"Updating entity MIB XML...\n", [] { update_ent_mib_xml(); }},
};
// The position of the entity step in kSteps. It is also where the round ends, so it has to remain
// the last entry if steps are added.
constexpr int kEntityStep = 6;

// The start-up steps not logged yet, and when the last one ended.
struct StartupClock {
    using clock = std::chrono::steady_clock;
    struct Step {
        // Only the pointer is kept until the step is logged, so callers must pass text that lives
        // that long, such as a literal.
        const char *name;
        clock::time_point end;
    };
    // A zero first time means that no step has been reported yet.
    clock::time_point first{}, last{};
    Step pending[48];
    std::size_t npending = 0;
};
StartupClock g_startup;

void log_startup_step(const StartupClock::Step &s)
{
    using ms = std::chrono::duration<double, std::milli>;
    // Prints the time since the step before and the time since the first one. With the first step
    // at 100 ms, the last at 130 and this one at 150, the line shows 20 and 50.
    DEBUGMSGTL(("kesta:startup", "%-40s %9.3f ms %10.3f ms\n", s.name, ms(s.end - g_startup.last).count(),
                ms(s.end - g_startup.first).count()));
    g_startup.last = s.end;
}

}  // namespace

void kesta_startup_step(const char *step)
{
    StartupClock::Step s{step, StartupClock::clock::now()};
    // The first step reported starts the clock, so its own line shows 0 ms for both times.
    if (g_startup.first == StartupClock::clock::time_point{})
        g_startup.first = g_startup.last = s.end;
    if (!snmp_get_do_logging()) {
        // Until logging is on, steps wait here. When all 48 places are taken a further step gets
        // no line, but its time is not lost: it is counted in the next step that is logged.
        if (g_startup.npending < std::size(g_startup.pending))
            g_startup.pending[g_startup.npending++] = s;
        return;
    }
    // The waiting steps go out first and in order, since each line is timed from the one logged
    // before it.
    for (std::size_t i = 0; i < g_startup.npending; ++i)
        log_startup_step(g_startup.pending[i]);
    g_startup.npending = 0;
    log_startup_step(s);
}

void kesta_agent_begin(const kesta_agent_profile &profile)
{
    g_profile = &profile;
    kesta_set_identity(profile.identity);
}

const kesta_agent_profile &kesta_agent()
{
    return *g_profile;
}

void kesta_print_usage()
{
    std::printf("usage: %s%s\n", kesta_agent().app_name, kUsage);
}

// Does no more than clear a flag, as little else may be done in a signal handler.
void stop_server(int) { kesta_running = 0; }

// A failure is logged and returned but does not end the process; the caller decides whether to go
// on.
bool kesta_load_smbios()
{
    if (SmBiosInit() >= 0)
        return true;
    kesta_syslog("%s SMBIOS initialization failed. Some functionality may not exist.",
                 kesta_agent().init_prefix);
    return false;
}

int kesta_check_only()
{
    kesta_syslog("%s ver %s: Running check for supported server...", kesta_agent().ver_prefix, KESTAVERSION);
    // The result follows the convention for exit codes, 0 for supported and 1 for not, which is
    // the reverse of system_is_supported().
    return system_is_supported() ? 0 : 1;
}

bool kesta_server_supported()
{
    if (!system_is_supported()) {
        kesta_syslog("%s ver %s: Server not supported.", kesta_agent().ver_prefix, KESTAVERSION);
        return false;
    }
    kesta_syslog("%s ver %s: Supported server detected.", kesta_agent().ver_prefix, KESTAVERSION);
    return true;
}

void kesta_prepare_host()
{
    // Its version probe's listing serves the OS identity read later on.
    kesta_keep_version_listing();
    kesta_clear_data("all");
    kesta_startup_step("old work files cleared");

    // Set before the handlers are installed. The other way round, a stop arriving in between would
    // be overwritten and lost.
    kesta_running = 1;
    // No SA_RESTART: a stop ends the SNMP wait at once.
    struct sigaction sa {};
    sa.sa_handler = stop_server;
    sigemptyset(&sa.sa_mask);
    ::sigaction(SIGTERM, &sa, nullptr);
    ::sigaction(SIGINT, &sa, nullptr);

    init_osType();
    kesta_startup_step("stop handler, host classified");
    if (PCIinit() < 0)
        kesta_syslog("%s PCI initialization failed. Some functionality may not exist.", kesta_agent().init_prefix);
    kesta_startup_step("PCI device list");
    init_sw_installed_table();
    kesta_startup_step("installed-software table");
    // "mkdir -p", without a shell.
    std::error_code ec;
    // With the error code argument a failure does not throw, and a folder that is already there is
    // not an error, so start-up goes on either way.
    std::filesystem::create_directories(kesta::path("/etc/config/ent_mib"), ec);
    kesta_startup_step("entity-MIB folder");
}

// Reads the manufacturer and family from the SMBIOS type 1 (system information) record and returns
// 1 or 0. A missing record counts as not supported.
int family_is_supported()
{
    const char *token = kesta_agent().gate_token;
    unsigned char *raw = nullptr;
    int count = 0;
    if (getSmbiosRecordsByType(1, &raw, &count) != 0 || raw == nullptr || count < 1) {
        // The buffer has to be freed here too, as the call may have set it before the count turned
        // out too small; freeing null does nothing.
        std::free(raw);
        DEBUGMSGTL((token, "getSmBiosRecordsByType for SYSTEM_INFORMATION FAILED!\n"));
        return 0;
    }
    // From here on the buffer is released on each way out of the function.
    std::unique_ptr<unsigned char, decltype(&std::free)> owner(raw, &std::free);
    const auto *sys = reinterpret_cast<const SMBIOS_SYSTEM_INFORMATION *>(raw);
    // The record's fields may be filled to the last byte without a terminator. The copies are one
    // byte longer and start out zeroed, so strstr() and the log line always find an end.
    char manufacturer[sizeof sys->manufacturer + 1] = {};
    char family[sizeof sys->family + 1] = {};
    std::memcpy(manufacturer, sys->manufacturer, sizeof sys->manufacturer);
    std::memcpy(family, sys->family, sizeof sys->family);
    DEBUGMSGTL((token, "family_is_supported(): smbios manufacturer [%s] family [%s]\n", manufacturer,
                family));
    if (std::strstr(manufacturer, "QV") == nullptr || std::strstr(family, "Maravel") != nullptr ||
        std::strstr(family, "Convexa") != nullptr) {
        DEBUGMSGTL((token, "family_is_supported(): Detected Supported Server Family.\n"));
        return 1;
    }
    DEBUGMSGTL((token, "family_is_supported(): Server Family Not Supported.\n"));
    return 0;
}

int system_is_supported()
{
    const kesta_mp_function &mp = kesta_agent().mp;
    const char *token = kesta_agent().gate_token;
    std::string file = std::string(kPciListDir) + "/" + kPciListName;
    // A failed listing is not kept: this start is not supported, the next
    // one lists again.
    kesta::PciListing listing =
        kesta::pci_listing(file, 60000, [](const char *line) { kesta_syslog("system_is_supported(): %s\n", line); });
    // The exit status is logged only when the command was run for this call.
    if (listing.ran)
        DEBUGMSGTL(("kesta2", "system_is_supported(): return from localcli hardware pci list command is [%d]\n",
                    listing.status));
    int status = 0;
    kesta::PciFunctionIds ids{mp.vendor, mp.device, mp.subvendor, mp.subdevice};
    // Both tests have to pass. If the PCI function is not in the listing, the family is not looked
    // at and the result stays 0.
    if (kesta::scan_pci_listing(listing.text, ids, mp.first_device_decides) == kesta::PciListingScan::found) {
        DEBUGMSGTL((token, "%s", mp.detected_message));
        status = family_is_supported();
    }
    DEBUGMSGTL((token, "system_is_supported() check done.  Returning status [%d]\n", status));
    return status;
}

void usb_init()
{
    // Waits one second at most, and only once. The USB log is read afterwards even if the marker
    // has still not appeared, and then the marker is removed.
    if (::access(kesta::path(USBDdone).c_str(), F_OK) != 0) {
        kesta_startup_step("USB marker looked for");
        ::sleep(1);
        kesta_startup_step("wait: USB marker (1 s)");
    }
    netsnmp_arch_usb_init();
    read_usb_log();
    ::unlink(kesta::path(USBDdone).c_str());
}

void init_kesta_modules()
{
    const char *token = kesta_agent().module_token;
    for (const Module &m : kModules) {
        DEBUGMSGTL((token, "%s", m.message));
        m.init();
        kesta_startup_step(m.step);
    }
    // The same condition guards the entity step in kesta_run_check_step(), so the two have to be
    // changed together.
    if (isVMwareESXi_5 >= 2) {
        DEBUGMSGTL((token, "%s", kEntityMessage));
        for (auto init : kEntityModules)
            init();
        kesta_startup_step("module entityMIB");
    }
}

void deinit_kesta_modules()
{
    for (auto deinit : kDeinit)
        deinit();
    ::sleep(2);
}

// Runs one check and returns the next step: 0 gives 1, 5 gives 6, and 6 gives 0 again. On a host
// older than ESXi 5.1, step 6 does nothing but still takes up its pass.
int kesta_run_check_step(int step)
{
    // Brings a number outside the table back to 0 before it is used as an index.
    if (step < 0 || step >= static_cast<int>(std::size(kSteps)))
        step = 0;
    if (step != kEntityStep || isVMwareESXi_5 >= 2) {
        DEBUGMSGTL((kesta_agent().step_tokens[step], "%s", kSteps[step].message));
        kSteps[step].run();
    }
    return step == kEntityStep ? 0 : step + 1;
}

void kesta_start_collector()
{
    kesta_dc_producers producers;
    producers.bb_driver = BB_GET_DRIVER_DATA;
    producers.bb_service = BB_GET_SERVICE_DATA;
    producers.ide = get_ide_data;
    // Set before the collector is started, so that the forked child already has the producers in
    // its copy of the memory.
    kesta_dc_set_producers(producers);
    // The name is changed before the fork so that the child inherits it, and is changed back in
    // the parent afterwards.
    set_process_name(collector_process_name);
    remember_child(kesta_collector_daemon());
    set_process_name(main_process_name);
}

void kesta_start_feeder()
{
    set_process_name(bb_process_name);
    remember_child(bb_main_daemon());
    set_process_name(main_process_name);
}

// Must come before the children are started: the process that carries on is a new one, and
// waitpid() works only on a process's own children.
void kesta_daemonize()
{
    log_library_to_syslog();
    set_process_name(main_process_name);
    // The first argument lets the original process exit at once, so only the detached process
    // returns from here to go on.
    if (netsnmp_daemonize(1, 0) != 0)
        std::exit(-1);
}

void kesta_snmp_settings(const char *agentx_socket)
{
    netsnmp_ds_set_string(NETSNMP_DS_APPLICATION_ID, NETSNMP_DS_AGENT_X_SOCKET, agentx_socket);
    // A role of 1 makes this a subagent, which connects to a master agent over the AgentX socket
    // set above instead of answering on the SNMP port itself.
    netsnmp_ds_set_boolean(NETSNMP_DS_APPLICATION_ID, NETSNMP_DS_AGENT_ROLE, 1);
    netsnmp_ds_set_boolean(NETSNMP_DS_LIBRARY_ID, NETSNMP_DS_LIB_LOG_TIMESTAMP, 1);
    // The library's own state files live with the host's, under the root.
    netsnmp_ds_set_string(NETSNMP_DS_LIBRARY_ID, NETSNMP_DS_LIB_PERSISTENT_DIR,
                          kesta::path("/var/lib/net-snmp").c_str());
}

void kesta_session_settings()
{
    // The AgentX timeout is in microseconds, so this is 120 seconds.
    netsnmp_ds_set_int(NETSNMP_DS_APPLICATION_ID, NETSNMP_DS_AGENT_AGENTX_TIMEOUT, 120000000);
    netsnmp_ds_set_int(NETSNMP_DS_APPLICATION_ID, NETSNMP_DS_AGENT_AGENTX_PING_INTERVAL, interval2ping);
    netsnmp_ds_set_int(NETSNMP_DS_LIBRARY_ID, NETSNMP_DS_LIB_TIMEOUT, 10);
    // With zero retries a request is sent once and not repeated after its timeout.
    netsnmp_ds_set_int(NETSNMP_DS_LIBRARY_ID, NETSNMP_DS_LIB_RETRIES, 0);
}

void kesta_snmp_stop()
{
    // The modules are released while the SNMP library is still up; the library itself is shut down
    // last.
    deinit_kesta_modules();
    snmp_shutdown(kesta_agent().app_name);
}

void kesta_stop_helpers()
{
    // The children are stopped first, so that the collector cannot write a new file after the
    // removal.
    stop_children();
    kesta_dc_remove_files();
}
