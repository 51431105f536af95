// What the two agent daemons' start-up, main loop and stop share. Both link
// the same library and modules; each main describes itself once in a
// profile (names, the management processor it serves, its debug tokens)
// and calls the pieces below in its own order.
#pragma once

#include "kesta_globals.h"

#include <array>
#include <sys/types.h>

// The management processor's PCI function, as its four id lines in the
// host's PCI listing name it.
struct kesta_mp_function {
    unsigned vendor, device, subvendor, subdevice;
    // The first function with this vendor and device decides: another
    // subsystem vendor there is the other daemon's server, and ends the scan.
    bool first_device_decides;
    const char *detected_message;  // debug line of a full match
};

struct kesta_agent_profile {
    kesta_identity identity;
    const char *app_name;      // net-snmp's application name
    const char *ver_prefix;    // "<ver_prefix> ver <version>: ..." messages
    const char *init_prefix;   // "<init_prefix> SMBIOS initialization failed..."
    kesta_mp_function mp;
    const char *gate_token;    // debug token of the supported-server test
    const char *module_token;  // debug token of the module registrations
    std::array<const char *, 7> step_tokens;  // of each status check's message
};

// First thing in main: takes the daemon's identity for everything after.
void kesta_agent_begin(const kesta_agent_profile &profile);
const kesta_agent_profile &kesta_agent();

// The usage text, on standard output.
void kesta_print_usage();

// Start-up steps in the daemons' words. SMBIOS: false (logged) when it
// cannot be loaded, and the daemon exits 1. -S: the check's exit status.
// The gate: true when the server is supported, each outcome logged.
bool kesta_load_smbios();
int kesta_check_only();
bool kesta_server_supported();
// What both do next, in order: old work files cleared, kesta_running set
// and the stop handler installed, the host classified, the PCI list (a
// failure logged and gone past), the software table and the entity-MIB
// folder.
void kesta_prepare_host();

// Fixed start-up operations, the same in both daemons.
int system_is_supported();
int family_is_supported();
void usb_init();
void init_kesta_modules();
void deinit_kesta_modules();
void stop_server(int);

// Runs status check `step` (0-6) of the main loop and returns the next one.
int kesta_run_check_step(int step);

// Fork the data collector (with the health log's producers) and the
// health-log feeder under their process names, the main process's name
// back after each; both are remembered and stopped by
// kesta_stop_helpers(). Both are started by the process that runs the
// loop, after kesta_daemonize(): each child stops by itself once its
// parent is gone (kesta_keep_running()), so that parent must be the agent
// and not the shell that started it.
void kesta_start_collector();
void kesta_start_feeder();

// The stop, in two parts: the modules released and net-snmp shut down (a
// Close to the master); then the collector and feeder stopped (a few
// seconds for both together, then killed) and the collector's files in
// /tmp removed ("rm -f /tmp/kesta*.txt", done without a shell).
void kesta_snmp_stop();
void kesta_stop_helpers();

// The library's log lines to syslog under the daemon's ident, the main
// process's name, and netsnmp_daemonize; on a failed fork the process
// exits with 255.
void kesta_daemonize();

// Start-up steps timed on the monotonic clock, so that the ones that cost
// can be seen: each call ends a step and logs, at debug level under the
// token "kesta:startup", the step's name, its own time and the time since
// the first call. Steps that end while the library's logging is still off
// are kept and logged by the first call made once it is on. A name that
// starts with "wait:" is one of the fixed waits of the start-up.
void kesta_startup_step(const char *step);

// Seconds between AgentX pings, and between reopen tries while the master
// is away.
inline constexpr int interval2ping = 15;

// Default-store settings before init_agent (master address, subagent role,
// log time stamps, the library's state under the root) and after it (the
// AgentX timeout and ping, session time-out and retries).
void kesta_snmp_settings(const char *agentx_socket);
void kesta_session_settings();
