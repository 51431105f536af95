#include "agentx_subagent.h"

#include <net-snmp/agent/net-snmp-agent-includes.h>
#include <net-snmp/agent/agent_callbacks.h>
#include <net-snmp/agent/agent_sysORTable.h>

#include <dlfcn.h>
#include <string>
#include <utility>
#include <vector>

// The library's subagent entries that its public headers do not declare.
extern "C" {
extern netsnmp_session *main_session;
int subagent_open_master_session(void);
int subagent_startup(int majorID, int minorID, void *serverarg, void *clientarg);
int agentx_send_ping(netsnmp_session *ss);
void agentx_unregister_callbacks(netsnmp_session *ss);
int agentx_add_agentcaps(netsnmp_session *ss, const oid *agent_ID, size_t agent_ID_len,
                         const char *descr);
}

// One sysORTable row as the library keeps it.
struct sysORTable {
    char *OR_descr;
    oid *OR_oid;
    size_t OR_oidlen;
    netsnmp_session *OR_sess;
    u_long OR_uptime;
};

int _reopen_alarm_registered = 0;

namespace {

using handler_fn = int (*)(int, netsnmp_session *, int, netsnmp_pdu *, void *);
using register_fn = int (*)(netsnmp_session *, oid *, size_t, int, int, oid, int, u_char, const char *);

int ping_interval()
{
    return netsnmp_ds_get_int(NETSNMP_DS_APPLICATION_ID, NETSNMP_DS_AGENT_AGENTX_PING_INTERVAL);
}

handler_fn library_handler()
{
    static handler_fn next = reinterpret_cast<handler_fn>(::dlsym(RTLD_NEXT, "handle_agentx_packet"));
    return next;
}

register_fn library_register()
{
    static register_fn next = reinterpret_cast<register_fn>(::dlsym(RTLD_NEXT, "agentx_register"));
    return next;
}

// One registration as the master tells it from another.
struct Registration {
    std::vector<oid> name;
    int priority;
    int range_subid;
    oid range_ubound;
    std::string context;
    bool operator==(const Registration &) const = default;
};

// The re-sending of the registry on a reopened session. The registry holds
// a subtree split by later registrations as several pieces, each re-sent
// under the one name it was registered with; the master refuses the second
// of those as a duplicate of our own first, so a registration this session
// already has accepted is not sent again and is no refusal. After a
// refusal the session is given up, so the rest is not sent.
struct Resend {
    bool active = false;
    bool refused = false;
    std::vector<Registration> accepted;
};
Resend resend;

int reopen_timers = 0;         // reopen timers running; the flag's shadow, for tests
unsigned reopen_timer_id = 0;  // the one reopen timer, 0 when none

void start_reopen_timer(int period)
{
    unsigned id = snmp_alarm_register(static_cast<unsigned>(period), SA_REPEAT, agentx_reopen_session, nullptr);
    if (id != 0) {
        ++reopen_timers;
        reopen_timer_id = id;
    }
    _reopen_alarm_registered = 1;
}

// A session that opened by any road ends the reopen timer: a timer left
// behind by a direct reopen would otherwise outlive the flag and run
// beside the next one.
void stop_reopen_timer(unsigned clientreg)
{
    if (clientreg != 0 && clientreg != reopen_timer_id)
        snmp_alarm_unregister(clientreg);
    if (reopen_timer_id != 0)
        snmp_alarm_unregister(reopen_timer_id);
    reopen_timer_id = 0;
    reopen_timers = 0;
}

// Closes the master session from our side; its subtrees are marked for
// re-registration on the next session.
void close_main_session()
{
    register_mib_detach();
    if (main_session == nullptr)
        return;
    if (main_session->securityModel != SNMP_DEFAULT_SECMODEL)
        snmp_alarm_unregister(static_cast<unsigned>(main_session->securityModel));
    agentx_unregister_callbacks(main_session);
    remove_trap_session(main_session);
    snmp_close(main_session);
    main_session = nullptr;
}

// The ping check: a master that does not answer is closed and reopened.
void check_session(unsigned int clientreg, void *clientarg)
{
    auto *ss = static_cast<netsnmp_session *>(clientarg);
    if (ss == nullptr) {
        if (clientreg)
            snmp_alarm_unregister(clientreg);
        return;
    }
    if (agentx_send_ping(ss) != 0)
        return;
    snmp_log(LOG_WARNING, "AgentX master agent failed to respond to ping.  Attempting to re-register.\n");
    close_main_session();
    agentx_reopen_session(0, nullptr);
}

void reopen_sysor(const struct sysORTable *row, void *ctx)
{
    auto *ss = static_cast<netsnmp_session *>(ctx);
    if (row != nullptr && ss != nullptr)
        agentx_add_agentcaps(ss, row->OR_oid, row->OR_oidlen, row->OR_descr);
}

int startup(int, int, void *, void *)
{
    if (ping_interval() > 0)
        agentx_reopen_session(0, nullptr);
    else
        subagent_open_master_session();
    return 0;
}

}  // namespace

extern "C" {

void subagent_register_ping_alarm(netsnmp_session *session)
{
    int period = ping_interval();
    if (period <= 0)
        return;
    if (session != nullptr) {
        if (session->securityModel != SNMP_DEFAULT_SECMODEL)
            snmp_alarm_unregister(static_cast<unsigned>(session->securityModel));
        session->securityModel = static_cast<int>(
            snmp_alarm_register(static_cast<unsigned>(period), SA_REPEAT, check_session, session));
        return;
    }
    if (!_reopen_alarm_registered) {
        DEBUGMSGTL(("agentx/subagent",
                    "subagent_register_ping_alarm(): register agentx_reopen_session every %d seconds\n",
                    period));
        start_reopen_timer(period);
    } else {
        DEBUGMSGTL(("agentx/subagent",
                    "subagent not properly attached. reopen session alarm already registered, so not duplicating...\n"));
    }
}

void agentx_reopen_session(unsigned int clientreg, void *)
{
    if (subagent_open_master_session() == 0) {
        _reopen_alarm_registered = 0;
        stop_reopen_timer(clientreg);
        resend = Resend{true, false, {}};
        register_mib_reattach();
        bool refused = resend.refused;
        resend = Resend{};
        // A master that still holds our previous session (it has not yet
        // seen it go) refuses the subtrees as duplicates. Connected but
        // serving nothing would last for ever: drop this session and let
        // the one reopen timer try again once the master has let go.
        if (refused && main_session != nullptr) {
            snmp_log(LOG_WARNING,
                     "AgentX master refused a registration on the reopened session, "
                     "closing it and reopening in %d\n",
                     ping_interval());
            close_main_session();
            subagent_register_ping_alarm(nullptr);
            return;
        }
        netsnmp_sysORTable_foreach(reopen_sysor, main_session);
        subagent_register_ping_alarm(main_session);
        return;
    }
    if (clientreg == 0)
        subagent_register_ping_alarm(nullptr);
}

int agentx_register(netsnmp_session *ss, oid start[], size_t startlen, int priority, int range_subid,
                    oid range_ubound, int timeout, u_char flags, const char *contextName)
{
    register_fn next = library_register();
    if (next == nullptr)
        return 0;
    if (!resend.active)
        return next(ss, start, startlen, priority, range_subid, range_ubound, timeout, flags, contextName);
    if (resend.refused)
        return 0;
    Registration reg{std::vector<oid>(start, start + (start != nullptr ? startlen : 0)), priority, range_subid,
                     range_ubound, contextName != nullptr ? contextName : ""};
    for (const Registration &done : resend.accepted)
        if (done == reg)
            return 1;
    int ok = next(ss, start, startlen, priority, range_subid, range_ubound, timeout, flags, contextName);
    if (ok != 0)
        resend.accepted.push_back(std::move(reg));
    else
        resend.refused = true;
    return ok;
}

int handle_agentx_packet(int operation, netsnmp_session *session, int reqid, netsnmp_pdu *pdu,
                         void *magic)
{
    if (operation != NETSNMP_CALLBACK_OP_DISCONNECT) {
        handler_fn next = library_handler();
        return next != nullptr ? next(operation, session, reqid, pdu, magic) : 0;
    }

    int period = ping_interval();
    DEBUGMSGTL(("agentx/subagent", "transport disconnect indication\n"));
    // A synchronous request waiting on this session ends as failed.
    if (magic != nullptr) {
        auto *state = static_cast<struct synch_state *>(magic);
        state->waiting = 0;
        state->pdu = nullptr;
        state->status = STAT_ERROR;
        if (session != nullptr)
            session->s_snmp_errno = SNMPERR_ABORT;
        SET_SNMP_ERROR(SNMPERR_ABORT);
    }
    if (session != nullptr) {
        if (session->securityModel != SNMP_DEFAULT_SECMODEL) {
            snmp_alarm_unregister(static_cast<unsigned>(session->securityModel));
            session->securityModel = SNMP_DEFAULT_SECMODEL;
        }
        snmp_call_callbacks(SNMP_CALLBACK_APPLICATION, SNMPD_CALLBACK_INDEX_STOP, session);
        agentx_unregister_callbacks(session);
        remove_trap_session(session);
    }
    register_mib_detach();
    main_session = nullptr;
    if (period == 0) {
        snmp_log(LOG_INFO, "AgentX master disconnected us, not reconnecting\n");
    } else if (_reopen_alarm_registered) {
        snmp_log(LOG_INFO, "AgentX master disconnected us, but agentx_reopen_session alarm has already been registered.\n");
    } else {
        start_reopen_timer(period);
        snmp_log(LOG_INFO, "AgentX master disconnected us, reconnecting in %d\n", period);
    }
    return 0;
}

}  // extern "C"

void kesta_agentx_subagent_init()
{
    snmp_unregister_callback(SNMP_CALLBACK_LIBRARY, SNMP_CALLBACK_POST_READ_CONFIG, subagent_startup,
                             nullptr, 0);
    snmp_register_callback(SNMP_CALLBACK_LIBRARY, SNMP_CALLBACK_POST_READ_CONFIG, startup, nullptr);
}

int kesta_agentx_reopen_timers()
{
    return reopen_timers;
}
