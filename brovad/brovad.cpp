// brovad: the daemon between the local SNMP agent and the management
// processor. Without options it runs the forward proxy, which serves the
// agent's AgentX master socket /var/agentx/bmc; -C, -D and -E read and
// change the reverse-mode switch kept in the processor's NVRAM.
#include "brovad_channel.h"
#include "brovad_forward.h"
#include "brovad_start.h"

#include "kesta_fd.h"

#include <cstdlib>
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
            reverse_mode = 1;
            break;
        case 'R':
            reverse_mode = 1;
            break;
        default:
            // getopt has reported the letter; it is otherwise ignored.
            break;
        }
    }

    ensure_agentx_dir();
    brovad_daemonize(announce);
    // The reverse mode (the trap relay) is not part of this daemon yet: a
    // reverse start ends once daemonised.
    if (reverse_mode)
        std::exit(0);
    brovad_forward();
}
