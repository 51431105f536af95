// brovad's reverse mode: the host's own SNMP trap targets get the
// notifications instead of the management processor getting the agent.
// Two processes named "brovad_rev" do the work:
//   - the reverse-mode loop registers with the processor over the channel
//     (hello, then connect), and relays every Notify-PDU the processor sends
//     to the trap relay; the processor's reset notification makes it say
//     goodbye, wait and register again;
//   - the listener accepts the agent on /var/agentx/brovad and relays every
//     Notify-PDU the agent copies there. While it waits for the agent or
//     serves it, the marker /opt/kesta/brova_rev.text tells the agent to
//     connect.
// Both end when the stop file /opt/kesta/stop_brova_rev.text appears.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

inline constexpr char BROVA_REVERSE_SOCKET[] = "/var/agentx/brovad";

// The session id of the connect packet: 0 before every registration.
extern uint32_t rev_sess;
// Registered-OID entries of the replies seen (not kept); 0 before every
// hello and connect.
extern int n_oids;

// The reverse-mode loop; never returns (the stop file ends the process
// with status 0).
[[noreturn]] void brovad_reverse();

// The registration exchanges: 0 accepted, -1 not.
int do_hello_rev(int fd);
int do_connect_rev(int fd);
// The goodbye: 0 answered, -1 on failure, or the short result of a failed
// write. Closes `fd` on every path.
int go_bye_rev(int fd);

// One channel packet to the trap relay: 1 the processor's reset
// notification, 0 otherwise, -1 nothing could be relayed.
int proxy_bmc_trap(int bmc);

// Forks the listener; returns at once in the parent.
void brova_rev_proxy_kesta();

// What the agent wrote and is not yet a whole PDU.
struct KestadStream {
    std::vector<uint8_t> pending;
};
// One read from the agent: every whole Notify-PDU it completes goes to the
// trap relay, a partial one waits for the next read. 0 done or nothing
// read, -1 failure.
int proxy_kestad_trap(int sock, KestadStream &stream);

// Creates the marker when it is missing.
void make_brova_rev_file();
