// kestad: the SNMP agent daemon for servers whose management processor is
// reached through brovad. Its AgentX master is the Unix socket
// /var/agentx/bmc that brovad serves, and while brovad's reverse proxy
// waits it copies every notification it sends there too (kestad_rev).
// Start-up, main loop and stop; the modules, collector and health-log
// feeder are the same as kestahelper's.
#include "kesta_agent.h"
#include "kestad_rev.h"

#include "kesta_dc.h"
#include "kesta_globals.h"
#include "kestahelper_modules.h"
#include "mib_status.h"
#include "smbios_vmw.h"
#include "utils.h"
#include "agentx_subagent.h"

#include "kesta_fd.h"
#include "kesta_paths.h"

#include "kesta_snmp.h"

#include <cstdio>
#include <unistd.h>

void run_kesta_loop();

// The subagent's identity in its AgentX Open; the last arc is set at
// start-up.
oid kesta_version_sysoid[13] = {1, 3, 6, 1, 4, 1, 232, 11, 2, 2, 4, 0, 0};
int kesta_version_sysoid_len = 13;

namespace {

const kesta_agent_profile kProfile = {
    .identity = {.syslog_ident = "kestad",
                 .dhx_syslog_ident = "kestad-dhx",
                 .collector_name = "kestad-dc",
                 .main_name = "kestad",
                 .bb_name = "kestad-dhx",
                 .health_bytes = 256},
    .app_name = "kestad",
    .ver_prefix = "kestad",
    .init_prefix = "",
    .mp = {.vendor = 0x103C, .device = 0x3307, .subvendor = 0x1590, .subdevice = 0x00E4,
           .first_device_decides = true,
           .detected_message = "system_is_supported(): Detected Supported Lumo5 system.\n"},
    .gate_token = "kesta2",
    .module_token = "kestad",
    .step_tokens = {"kestad", "kestad", "kesta", "kestad", "kestad", "kestad", "kestad"},
};

const char kMasterSocket[] = "/var/agentx/bmc";
const char kSubagentDescr[] = "KESTA VMware AgentX sub-agent";

}  // namespace

void run_kesta_loop()
{
    int step = 0;
    while (kesta_running) {
        DEBUGMSGTL(("kestad", "Top of while-loop.  Calling agent_check_process...\n"));
        if (agent_check_and_process(1) < 0)
            return;
        // Before the step, so a trap the step raises in the pass the link
        // came up in is copied too.
        brova_rev_upkeep();
        step = kesta_run_check_step(step);
    }
}

int main(int argc, char *argv[])
{
    // Descriptors left open by whoever started us, down to standard error.
    kesta::close_inherited_descriptors();
    kesta_agent_begin(kProfile);
    kesta_startup_step("main entered");
    snmp_disable_log();
    if (!kesta_load_smbios())
        return 1;
    kesta_startup_step("SMBIOS read");

    bool foreground = false;
    int c;
    while ((c = ::getopt(argc, argv, "D:fLOIAS")) != -1) {
        switch (c) {
        case 'D':
            debug_register_tokens(optarg);
            snmp_set_do_debugging(1);
            break;
        case 'f':
            foreground = true;
            snmp_enable_stderrlog();
            break;
        case 'L':
            break;
        case 'S':
            return kesta_check_only();
        default:
            // getopt has said what was wrong; c is '?' for a letter it does
            // not know or a missing argument.
            std::fprintf(stderr, "unknown option %c\n", c);
            kesta_print_usage();
            return 0;
        }
    }

    if (!kesta_server_supported())
        return 1;
    kesta_startup_step("options, supported-server gate");
    kesta_prepare_host();

    brovaipv4File = "ipv4.txt";

    kesta_snmp_settings(kesta::path(kMasterSocket).c_str());
    if (!foreground)
        kesta_daemonize();
    // Forked by the daemon itself, which the collector then watches.
    kesta_start_collector();
    snmp_log(LOG_INFO, "kestad ver %s is running...\n", KESTAVERSION);
    kesta_startup_step("log set up, collector started");

    clear_mib_status_arrays();
    usb_init();
    kesta_startup_step("USB devices");
    init_distro();
    kesta_startup_step("OS identity");
    kesta_start_feeder();
    kesta_startup_step("health-log feeder started");

    kesta_version_sysoid[12] = 25;
    init_agent("kestad");
    kesta_agentx_subagent_init();
    kesta_agentx_settings agentx;
    agentx.open_id = kesta_version_sysoid;
    agentx.open_id_len = static_cast<size_t>(kesta_version_sysoid_len);
    agentx.open_descr = kSubagentDescr;
    agentx.connected_format = "NET-SNMP version %s KESTA AgentX subagent connected\n";
    agentx.disconnect_messages = false;
    agentx.notify_copy = brova_rev_copy;
    kesta_agentx_configure(agentx);
    kesta_session_settings();
    kesta_startup_step("init_agent");
    init_snmp("kestad");
    kesta_startup_step("init_snmp, AgentX session open");
    init_kesta_modules();
    // The reverse link comes up in the loop's first pass: the cold start is
    // never copied.
    send_easy_trap(0, 0);
    snmp_log(LOG_INFO, "---- kestad done with initialize...\n");
    kesta_startup_step("cold-start trap sent");

    run_kesta_loop();

    kesta_syslog("performing shutdown...");
    kesta_snmp_stop();
    brova_rev_close();
    kesta_stop_helpers();
    kesta_syslog("kestad ver %s: kestad has shutdown.", KESTAVERSION);
    return 0;
}
