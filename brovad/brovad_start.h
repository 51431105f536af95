// brovad's command line and start-up: the reverse-mode commands -C, -D and
// -E, the supported-server test that guards them, the AgentX socket folder
// and the double fork into a daemon.
#pragma once

// The reverse-mode marker (its presence: the reverse proxy's listener is
// up) and the stop file that ends a running reverse mode, as full host
// paths; built by brovad_paths_init().
extern char brova_rev_file[256];
extern char stop_brova_rev[256];
// The cached PCI listing the supported-server test reads.
extern const char *HW_PCILIST2;

void brovad_paths_init();

// 1 when the server carries the management processor brovad serves
// (103c:3307 with subsystem 1590:00e4), else 0.
int system_is_supported();
// 1 when the marker exists, else 0.
int brova_rev_running();

// The commands; each ends the process (-C with the flag byte as its status,
// the others with 0), except an -E that enabled the flag, which returns so
// that the daemon starts.
[[noreturn]] void brovad_check_command();
[[noreturn]] void brovad_disable_command();
void brovad_enable_command();

// Creates the flag file `fixed` (opened for append and closed), never
// through a link or into another user's file.
void brovad_create_file(const char *fixed);

// -R: removes the stop file, writes the host's IPv4 listing to
// /opt/kesta/ipv4.txt, sets reverse_mode and names the process
// "brovad_rev" (inherited by every later process of the run).
void brovad_reverse_option();

// Makes /var/agentx (mode 0700), or the missing target of a link there.
void ensure_agentx_dir();

// The double fork. The first parent prints the reverse-mode start lines
// when `announce` is set and exits 0; only the daemon returns.
void brovad_daemonize(bool announce);
