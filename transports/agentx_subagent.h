// The agents' AgentX subagent session module: opening the master session,
// pinging it, and reconnecting after the master drops it, with at most one
// reopen timer at any time however often the master goes away. Shared by
// both agent daemons.
//
// The library's handle_agentx_packet is overridden by the definition here:
// its disconnect branch is ours, and so are the CommitSet, UndoSet and
// CleanupSet of a SET transaction whose TestSet never reached the library,
// which it would answer with an error no set phase carries; every other
// case is handed to the library's own definition. So is its agentx_register, which it calls for
// every subtree it re-sends on a reopened session: ours hands it on and
// notes a refusal, after which the reopened session is closed and retried
// by the one reopen timer. The executable must link this object (calling
// kesta_agentx_subagent_init pulls it in).
//
// The master session is opened here too (subagent_open_master_session), so
// that a daemon can give its own Open identity and connect message and see
// every Notify its master is sent (kesta_agentx_configure). What the agent
// registers, unregisters or adds to sysORTable goes to the session of the
// moment through callbacks registered once, never taken down on a
// disconnect.
#pragma once

#include <net-snmp/net-snmp-config.h>
#include <net-snmp/net-snmp-includes.h>

extern "C" {
// 1 while a repeating reopen timer exists.
extern int _reopen_alarm_registered;

// Tries to open the master session; `clientreg` is the timer that called
// it, 0 when called directly.
void agentx_reopen_session(unsigned int clientreg, void *clientarg);
// With a session: (re)starts its ping timer. Without one: starts the one
// reopen timer unless it exists.
void subagent_register_ping_alarm(netsnmp_session *session);
// 0 when the master session is open and set up, -1 otherwise.
int subagent_open_master_session(void);
// Sends the Open PDU and waits for its answer: 1 accepted, 0 not.
int agentx_open_session(netsnmp_session *ss);
int handle_agentx_packet(int operation, netsnmp_session *session, int reqid, netsnmp_pdu *pdu,
                         void *magic);
// 1 when the master accepted the registration, 0 otherwise.
int agentx_register(netsnmp_session *ss, oid start[], size_t startlen, int priority, int range_subid,
                    oid range_ubound, int timeout, u_char flags, const char *contextName);
}

// Replaces the library's subagent start-up with ours; call after
// init_agent and before init_snmp.
void kesta_agentx_subagent_init();

// What a daemon changes in its master session. The defaults are the
// library's own Open PDU and connect message, and a log line for each
// disconnect.
struct kesta_agentx_settings {
    // The Open PDU's o.id and o.descr; a null id keeps the library's Open.
    const oid *open_id = nullptr;
    size_t open_id_len = 0;
    const char *open_descr = nullptr;
    // Logged at info when the session is open, with the library's version.
    const char *connected_format = "NET-SNMP version %s AgentX subagent connected\n";
    // Whether a disconnect that starts (or finds) the reopen timer is logged.
    bool disconnect_messages = true;
    // Given every AgentX Notify PDU the master's transport has taken whole:
    // exactly the bytes sent, header to last payload byte. None when null.
    void (*notify_copy)(const void *pdu, size_t len) = nullptr;
};
// Call before init_snmp; the settings stay for the process's life.
void kesta_agentx_configure(const kesta_agentx_settings &s);

// How many reopen timers this module has running (0 or 1); for tests.
int kesta_agentx_reopen_timers();
