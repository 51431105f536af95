// kestahelper: the SNMP agent daemon that reaches the management processor
// directly over the channel. Start-up, supported-server gate, main loop and
// stop.
#include "kesta_agent.h"
#include "kesta_dc.h"
#include "kesta_globals.h"
#include "kestahelper_modules.h"
#include "mib_status.h"
#include "smbios_vmw.h"
#include "utils.h"
#include "agentx_subagent.h"
#include "snmpQVLUMODomain.h"

#include "kesta_snmp.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>

// Set by -I to a whole number from 0 to 3, and 0 without the option. The options are read before
// the helper processes are forked, so these inherit the value.
int bb_interval = 0;

void run_kesta_loop();

namespace {

// Unlike kestad's profile, this one lets the PCI scan go on past a function with the right vendor
// and device but another subsystem. Status check 4 has its own debug token, so "-D kesta" alone
// does not show its message.
const kesta_agent_profile kProfile = {
    .identity = {.syslog_ident = "kestahelper",
                 .dhx_syslog_ident = "kesta-dhx",
                 .collector_name = "kesta-dc",
                 .main_name = "kesta-main",
                 .bb_name = "kesta-dhx",
                 .health_bytes = 64},
    .app_name = "kestahelper",
    .ver_prefix = "kesta",
    .init_prefix = "kesta",
    .mp = {.vendor = 0x103C, .device = 0x3307, .subvendor = 0x103C, .subdevice = 0x3381,
           .first_device_decides = false,
           .detected_message = "system_is_supported(): Detected Supported Lumo4 system.\n"},
    .gate_token = "kesta",
    .module_token = "kesta",
    .step_tokens = {"kesta", "kesta", "kesta", "kesta", "pcie", "kesta", "kesta"},
};

}  // namespace

void run_kesta_loop()
{
    int step = 0;
    while (kesta_running) {
        DEBUGMSGTL(("kesta", "Top of while-loop.  Calling agent_check_process...\n"));
        // The argument 1 makes the call wait for a packet or a due alarm, so a pass has no fixed
        // length. A negative result leads main to the same stop as a cleared kesta_running.
        if (agent_check_and_process(1) < 0)
            return;
        step = kesta_run_check_step(step);
    }
}

#ifndef KESTA_NO_MAIN
int main(int argc, char *argv[])
{
    kesta_agent_begin(kProfile);
    kesta_startup_step("main entered");
    snmp_disable_log();
    // Loaded before the options are read, so even -S or a wrong option exits with 1 when this
    // fails.
    if (!kesta_load_smbios())
        return 1;
    kesta_startup_step("SMBIOS read");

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
            // strtol reports overflow only through errno and never clears it.
            errno = 0;
            long v = std::strtol(optarg, &end, 10);
            // "2" passes. An empty argument leaves end at optarg, "2x" leaves it at the x, and "4"
            // is out of range, so these three print the usage.
            if (errno != 0 || end == optarg || *end != '\0' || v < 0 || v > 3) {
                kesta_print_usage();
                return 0;
            }
            bb_interval = static_cast<int>(v);
            break;
        }
        case 'S':
            return kesta_check_only();
        default:
            // With opterr 0 getopt prints nothing itself. For an unknown letter c is '?' and
            // optopt holds the letter, so -x is reported as x.
            std::fprintf(stderr, "unknown option %c\n", optopt ? optopt : c);
            kesta_print_usage();
            return 0;
        }
    }

    if (!kesta_server_supported())
        return 1;
    kesta_startup_step("options, supported-server gate");
    kesta_prepare_host();

    kesta_snmp_settings("qvlumo:");

    if (!dont_fork) {
        kesta_syslog("kesta ver %s: Configuring kestahelper to log to VMware syslog....", KESTAVERSION);
        kesta_daemonize();
    } else {
        snmp_enable_stderrlog();
    }
    // Forked by the daemon itself, which the collector then watches.
    kesta_start_collector();
    snmp_log(LOG_INFO, "kesta ver %s is running...\n", KESTAVERSION);
    kesta_startup_step("log set up, collector started");

    clear_mib_status_arrays();
    usb_init();
    kesta_startup_step("USB devices");
    init_distro();
    kesta_startup_step("OS identity");

    // Forked before init_snmp() opens the AgentX session, so the feeder inherits no descriptor of
    // it.
    kesta_start_feeder();
    kesta_startup_step("health-log feeder started");

    init_agent("kestahelper");
    // Our reconnect logic instead of the library's start-up, and the
    // channel transport, both before the library initialises.
    kesta_agentx_subagent_init();
    netsnmp_qvlumo_ctor();
    // The HELLO flags are the transport's own constant (LUMO_HELLO_FLAGS):
    // the library's integer slot 16 is its maximum send size.
    kesta_session_settings();
    kesta_startup_step("init_agent");
    init_snmp("kestahelper");
    kesta_startup_step("init_snmp, AgentX session open");
    init_kesta_modules();
    send_easy_trap(0, 0);
    snmp_log(LOG_INFO, "---- kesta done with initialize...\n");
    kesta_startup_step("cold-start trap sent");

    run_kesta_loop();

    // Closing the session first tells the master at once, not after the seconds the helpers may
    // take to stop.
    kesta_snmp_stop();
    kesta_stop_helpers();
    kesta_syslog("kesta ver %s: kestahelper has shutdown.", KESTAVERSION);
    return 0;
}
#endif
