// brovad: the daemon between the local SNMP agent and the management
// processor. Without options it runs the forward proxy, which serves the
// agent's AgentX master socket /var/agentx/bmc; with -R (or an -E that
// enabled it) the reverse mode, which relays notifications to the host's
// own trap targets; -C, -D and -E read and change the reverse-mode switch
// kept in the processor's NVRAM.
#include "brovad_channel.h"
#include "brovad_forward.h"
#include "brovad_reverse.h"
#include "brovad_start.h"
#include "brovad_trap.h"

#include "kesta_fd.h"

#include <cstdlib>
#include <syslog.h>
#include <unistd.h>

int main(int argc, char *argv[])
{
    // The debug switch is read once, before anything else.
    init_debug_mode();
    brovad_paths_init();
    kesta::close_inherited_descriptors();
    debuglog("brovad Top of main\n");

    bool announce = false;
    int c;
    while ((c = ::getopt(argc, argv, "DRCE")) != -1) {
        switch (c) {
        case 'C':
            brovad_check_command();
        case 'D':
            brovad_disable_command();
        case 'E':
            brovad_enable_command();
            announce = true;
            brovad_reverse_option();
            break;
        case 'R':
            brovad_reverse_option();
            break;
        default:
            // getopt has reported the letter; it is otherwise ignored.
            break;
        }
    }

    ensure_agentx_dir();
    brovad_daemonize(announce);
    if (reverse_mode) {
        brova_rev_proxy_kesta();
        // This process's own trap targets and host address.
        if (host_snmp_enabled() != 1) {
            brovalog(LOG_INFO, "ESXi Host SNMP disabled. Cannot run BROVA Reverse Proxy.\n");
            std::exit(0);
        }
        brovad_reverse();
    }
    brovad_forward();
}
