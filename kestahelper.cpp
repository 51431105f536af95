// kestahelper: the SNMP agent daemon that reaches the management processor
// directly over the channel. Start-up, supported-server gate, main loop and
// stop.
#include "kesta_dc.h"
#include "kesta_globals.h"
#include "kestahelper_modules.h"
#include "mib_status.h"
#include "pci.h"
#include "smbios_vmw.h"
#include "utils.h"
#include "agentx_subagent.h"
#include "snmpQVLUMODomain.h"

#include "kesta_paths.h"
#include "kesta_command.h"
#include "kesta_syslog.h"

#include <net-snmp/net-snmp-config.h>
#include <net-snmp/net-snmp-includes.h>
#include <net-snmp/agent/net-snmp-agent-includes.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <syslog.h>
#include <unistd.h>
#include <vector>

int bb_interval = 0;

int system_is_supported();
int family_is_supported();
void stop_server(int);
void run_kesta_loop();
void init_kesta_modules();
void deinit_kesta_modules();
void usb_init();

namespace {

const char kUsage[] =
    "usage: kestahelper [-D<tokens>] [-f] [-L]\n\t-f      Do not fork() from the calling shell.\n"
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

void usage() { std::printf("%s\n", kUsage); }

void set_process_name(const char *name) { ::prctl(PR_SET_NAME, name, 0, 0, 0); }

// The library's log lines go to the host's syslog through the one writer.
int log_to_syslog(int, int, void *serverarg, void *)
{
    auto *msg = static_cast<struct snmp_log_message *>(serverarg);
    if (msg != nullptr && msg->msg != nullptr)
        kesta::syslog_send("kestahelper", LOG_DAEMON, msg->priority, msg->msg);
    return 0;
}

void log_library_to_syslog()
{
    snmp_disable_log();
    snmp_register_callback(SNMP_CALLBACK_LIBRARY, SNMP_CALLBACK_LOGGING, log_to_syslog, nullptr);
    snmp_enable_calllog();
}

// A zombie (or a process that is gone) counts as stopped: once the agent has
// daemonised, its collector is no longer its child and is reaped by init.
bool process_gone(pid_t pid)
{
    int st;
    pid_t w = ::waitpid(pid, &st, WNOHANG);
    if (w == pid)
        return true;
    if (w < 0 && errno != ECHILD)
        return true;
    if (::kill(pid, 0) != 0 && errno == ESRCH)
        return true;
    // Our own process table entry, not host data: read directly.
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string stat;
    std::getline(in, stat);
    std::size_t paren = stat.rfind(')');
    return paren != std::string::npos && paren + 2 < stat.size() && stat[paren + 2] == 'Z';
}

void stop_children()
{
    for (pid_t pid : g_children)
        ::kill(pid, SIGTERM);
    for (pid_t pid : g_children) {
        bool gone = false;
        for (int i = 0; i < 100 && !(gone = process_gone(pid)); ++i)
            ::usleep(50000);
        if (!gone) {
            ::kill(pid, SIGKILL);
            for (int i = 0; i < 20 && !process_gone(pid); ++i)
                ::usleep(50000);
        }
    }
    g_children.clear();
}

void remember_child(pid_t pid)
{
    if (pid > 0)
        g_children.push_back(pid);
}

// "rm -f /tmp/kesta*.txt", without a shell.
void remove_collector_files()
{
    std::error_code ec;
    for (const auto &e : std::filesystem::directory_iterator(kesta::path("/tmp"), ec)) {
        std::string n = e.path().filename().string();
        if (n.rfind("kesta", 0) == 0 && n.size() >= 9 && n.compare(n.size() - 4, 4, ".txt") == 0)
            std::filesystem::remove(e.path(), ec);
    }
}

bool parse_id(const char *line, const char *label, const char *format, unsigned want)
{
    if (std::strstr(line, label) == nullptr)
        return false;
    unsigned v = 0;
    return std::sscanf(line, format, &v) == 1 && v == want;
}

}  // namespace

void stop_server(int) { kesta_running = 0; }

int family_is_supported()
{
    unsigned char *raw = nullptr;
    int count = 0;
    if (getSmbiosRecordsByType(1, &raw, &count) != 0 || raw == nullptr || count < 1) {
        std::free(raw);
        DEBUGMSGTL(("kesta", "getSmBiosRecordsByType for SYSTEM_INFORMATION FAILED!\n"));
        return 0;
    }
    std::unique_ptr<unsigned char, decltype(&std::free)> owner(raw, &std::free);
    const auto *sys = reinterpret_cast<const SMBIOS_SYSTEM_INFORMATION *>(raw);
    char manufacturer[sizeof sys->manufacturer + 1] = {};
    char family[sizeof sys->family + 1] = {};
    std::memcpy(manufacturer, sys->manufacturer, sizeof sys->manufacturer);
    std::memcpy(family, sys->family, sizeof sys->family);
    DEBUGMSGTL(("kesta", "family_is_supported(): smbios manufacturer [%s] family [%s]\n",
                manufacturer, family));
    if (std::strstr(manufacturer, "QV") == nullptr ||
        std::strstr(family, "Maravel") != nullptr || std::strstr(family, "Convexa") != nullptr) {
        DEBUGMSGTL(("kesta", "family_is_supported(): Detected Supported Server Family.\n"));
        return 1;
    }
    DEBUGMSGTL(("kesta", "family_is_supported(): Server Family Not Supported.\n"));
    return 0;
}

int system_is_supported()
{
    std::string file = std::string(kPciListDir) + "/" + kPciListName;
    std::string rooted = kesta::path(file);
    if (::access(rooted.c_str(), F_OK) != 0) {
        kesta::CommandOptions o;
        o.stdout_file = file;
        int rc = kesta::run_command({"/sbin/localcli", "hardware", "pci", "list"}, o).status;
        DEBUGMSGTL(("kesta2", "system_is_supported(): return from localcli hardware pci list command is [%d]\n", rc));
    }
    FILE *f = std::fopen(rooted.c_str(), "r");
    if (f == nullptr) {
        kesta_syslog("system_is_supported(): Error opening file [%s]\n", file.c_str());
        return 0;
    }
    int status = 0;
    char line[1024];
    bool have = std::fgets(line, sizeof line, f) != nullptr;
    while (have) {
        if (!parse_id(line, "Vendor ID:", "   Vendor ID: 0x%x", 0x103C)) {
            have = std::fgets(line, sizeof line, f) != nullptr;
            continue;
        }
        // The management processor's function: its next three lines must
        // name it; a line that does not is scanned again from the top.
        struct Want {
            const char *label, *format;
            unsigned value;
        } const chain[] = {
            {"Device ID:", "   Device ID: 0x%x", 0x3307},
            {"SubVendor ID:", "   SubVendor ID: 0x%x", 0x103C},
            {"SubDevice ID:", "   SubDevice ID: 0x%x", 0x3381},
        };
        bool matched = true;
        for (const Want &w : chain) {
            have = std::fgets(line, sizeof line, f) != nullptr;
            if (!have || !parse_id(line, w.label, w.format, w.value)) {
                matched = false;
                break;
            }
        }
        if (matched) {
            DEBUGMSGTL(("kesta", "system_is_supported(): Detected Supported Lumo4 system.\n"));
            status = family_is_supported();
            break;
        }
    }
    std::fclose(f);
    DEBUGMSGTL(("kesta", "system_is_supported() check done.  Returning status [%d]\n", status));
    return status;
}

void usb_init()
{
    if (::access(kesta::path(USBDdone).c_str(), F_OK) != 0)
        ::sleep(1);
    netsnmp_arch_usb_init();
    read_usb_log();
    ::unlink(kesta::path(USBDdone).c_str());
}

void init_kesta_modules()
{
    DEBUGMSGTL(("kesta", "****CALLING INIT_VQXNIC()...****\n"));
    init_vqxNic();
    DEBUGMSGTL(("kesta", "*****CALLING INIT_VQXSCSI()...****\n"));
    init_vqxScsi();
    DEBUGMSGTL(("kesta", "****CALLING INIT_VQXIDE()...*****\n"));
    init_vqxIde();
    DEBUGMSGTL(("kesta", "****CALLING INIT_VQXFIBREARRAY()...*****\n"));
    init_vqxFibreArray();
    DEBUGMSGTL(("kesta", "****CALLING INIT_VQXSTDPCITABLE()...*****\n"));
    init_vqxStdPciTable();
    DEBUGMSGTL(("kesta", "****CALLING INIT_VQXHOST()...*****\n"));
    init_vqxHost();
    DEBUGMSGTL(("kesta", "****CALLING INIT_VQXSEUSBPORTTABLE()...****\n"));
    init_vqxSeUSBPortTable();
    if (isVMwareESXi_5 >= 2) {
        DEBUGMSGTL(("kesta", "****Detected ESXi 5.1 or later.  INITIALIZING ENTITY MIB...*****\n"));
        init_entityPhysical();
        init_entityLogical();
    }
}

void deinit_kesta_modules()
{
    deinit_vqxScsi();
    vqxIde_deinit();
    deinit_vqxStdPciTable();
    deinit_vqxNic();
    deinit_vqxHost();
    vqxFca_deinit();
    deinit_sw_installed_table();
    PCI_deInit();
    SmBiosDeinit();
    ::sleep(2);
}

void run_kesta_loop()
{
    int step = 0;
    while (kesta_running) {
        DEBUGMSGTL(("kesta", "Top of while-loop.  Calling agent_check_process...\n"));
        if (agent_check_and_process(1) < 0)
            return;
        switch (step) {
        case 0:
            DEBUGMSGTL(("kesta", "Calling check_nic_link_status...\n"));
            check_nic_link_status();
            break;
        case 1:
            DEBUGMSGTL(("kesta", "Calling check_sasdrv_status...\n"));
            check_sasdrv_status();
            break;
        case 2:
            DEBUGMSGTL(("kesta", "Calling check_ide_drv_status...\n"));
            check_ide_drv_status();
            break;
        case 3:
            DEBUGMSGTL(("kesta", "Calling check_FcaHostCntlr_status...\n"));
            check_FcaHostCntlr_status();
            break;
        case 4:
            DEBUGMSGTL(("pcie", "Calling check_nvme_disk_events...\n"));
            check_nvme_status();
            break;
        case 5:
            DEBUGMSGTL(("kesta", "Calling check_usb_device_events...\n"));
            check_usb_device_events();
            break;
        case 6:
            if (isVMwareESXi_5 >= 2) {
                DEBUGMSGTL(("kesta", "Updating entity MIB XML...\n"));
                update_ent_mib_xml();
            }
            break;
        }
        step = step == 6 ? 0 : step + 1;
    }
}

#ifndef KESTA_NO_MAIN
int main(int argc, char *argv[])
{
    snmp_disable_log();
    if (SmBiosInit() < 0) {
        kesta_syslog("kesta SMBIOS initialization failed. Some functionality may not exist.");
        return 1;
    }

    bool dont_fork = false;
    opterr = 0;
    int c;
    while ((c = ::getopt(argc, argv, "D:fLI:SOA")) != -1) {
        switch (c) {
        case 'D':
            debug_register_tokens(optarg);
            snmp_set_do_debugging(1);
            break;
        case 'f':
            dont_fork = true;
            break;
        case 'L':
            break;
        case 'I': {
            char *end = nullptr;
            errno = 0;
            long v = std::strtol(optarg, &end, 10);
            if (errno != 0 || end == optarg || *end != '\0' || v < 0 || v > 3) {
                usage();
                return 0;
            }
            bb_interval = static_cast<int>(v);
            break;
        }
        case 'S':
            kesta_syslog("kesta ver %s: Running check for supported server...", KESTAVERSION);
            return system_is_supported() ? 0 : 1;
        default:
            std::fprintf(stderr, "unknown option %c\n", optopt ? optopt : c);
            usage();
            return 0;
        }
    }

    if (!system_is_supported()) {
        kesta_syslog("kesta ver %s: Server not supported.", KESTAVERSION);
        return 1;
    }
    kesta_syslog("kesta ver %s: Supported server detected.", KESTAVERSION);

    kesta_clear_data("all");

    kesta_running = 1;
    struct sigaction sa {};
    sa.sa_handler = stop_server;
    sigemptyset(&sa.sa_mask);
    ::sigaction(SIGTERM, &sa, nullptr);
    ::sigaction(SIGINT, &sa, nullptr);

    init_osType();
    if (PCIinit() < 0)
        kesta_syslog("kesta PCI initialization failed. Some functionality may not exist.");
    init_sw_installed_table();
    std::error_code ec;
    std::filesystem::create_directories(kesta::path("/etc/config/ent_mib"), ec);

    kesta_dc_producers producers;
    producers.bb_driver = BB_GET_DRIVER_DATA;
    producers.bb_service = BB_GET_SERVICE_DATA;
    producers.ide = get_ide_data;
    kesta_dc_set_producers(producers);
    set_process_name(collector_process_name);
    remember_child(kesta_collector_daemon());

    netsnmp_ds_set_string(NETSNMP_DS_APPLICATION_ID, NETSNMP_DS_AGENT_X_SOCKET, "qvlumo:");
    netsnmp_ds_set_boolean(NETSNMP_DS_APPLICATION_ID, NETSNMP_DS_AGENT_ROLE, 1);
    netsnmp_ds_set_boolean(NETSNMP_DS_LIBRARY_ID, NETSNMP_DS_LIB_LOG_TIMESTAMP, 1);
    // The library's own state files live with the host's, under the root.
    netsnmp_ds_set_string(NETSNMP_DS_LIBRARY_ID, NETSNMP_DS_LIB_PERSISTENT_DIR,
                          kesta::path("/var/lib/net-snmp").c_str());

    if (!dont_fork) {
        kesta_syslog("kesta ver %s: Configuring kestahelper to log to VMware syslog....", KESTAVERSION);
        log_library_to_syslog();
        set_process_name(main_process_name);
        if (netsnmp_daemonize(1, 0) != 0) {
            // Still the collector's parent: do not leave it writing alone.
            stop_children();
            std::exit(-1);
        }
    } else {
        snmp_enable_stderrlog();
    }
    snmp_log(LOG_INFO, "kesta ver %s is running...\n", KESTAVERSION);

    clear_mib_status_arrays();
    usb_init();
    init_distro();

    set_process_name(bb_process_name);
    remember_child(bb_main_daemon());
    set_process_name(main_process_name);

    init_agent("kestahelper");
    // Our reconnect logic instead of the library's start-up, and the
    // channel transport, both before the library initialises.
    kesta_agentx_subagent_init();
    netsnmp_qvlumo_ctor();
    // The HELLO flags are the transport's own constant (LUMO_HELLO_FLAGS):
    // the library's integer slot 16 is its maximum send size.
    netsnmp_ds_set_int(NETSNMP_DS_APPLICATION_ID, NETSNMP_DS_AGENT_AGENTX_TIMEOUT, 120000000);
    netsnmp_ds_set_int(NETSNMP_DS_APPLICATION_ID, NETSNMP_DS_AGENT_AGENTX_PING_INTERVAL, 15);
    netsnmp_ds_set_int(NETSNMP_DS_LIBRARY_ID, NETSNMP_DS_LIB_TIMEOUT, 10);
    netsnmp_ds_set_int(NETSNMP_DS_LIBRARY_ID, NETSNMP_DS_LIB_RETRIES, 0);
    init_snmp("kestahelper");
    init_kesta_modules();
    send_easy_trap(0, 0);
    snmp_log(LOG_INFO, "---- kesta done with initialize...\n");

    run_kesta_loop();

    deinit_kesta_modules();
    snmp_shutdown("kestahelper");
    stop_children();
    remove_collector_files();
    kesta_syslog("kesta ver %s: kestahelper has shutdown.", KESTAVERSION);
    return 0;
}
#endif
