#include "agentx_subagent.h"

#include <net-snmp/agent/net-snmp-agent-includes.h>
#include <net-snmp/agent/agent_callbacks.h>
#include <net-snmp/agent/agent_sysORTable.h>
#include <net-snmp/agent/sysORTable.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <deque>
#include <dlfcn.h>
#include <string>
#include <utility>
#include <vector>

// The library's subagent entries that its public headers do not declare.
extern "C" {
extern netsnmp_session *main_session;
int subagent_startup(int majorID, int minorID, void *serverarg, void *clientarg);
int agentx_send_ping(netsnmp_session *ss);
int agentx_unregister(netsnmp_session *ss, oid start[], size_t startlen, int priority, int range_subid,
                      oid range_ubound, const char *contextName);
int agentx_add_agentcaps(netsnmp_session *ss, const oid *agent_ID, size_t agent_ID_len,
                         const char *descr);
int agentx_remove_agentcaps(netsnmp_session *ss, const oid *agent_ID, size_t agent_ID_len);
int agentx_close_session(netsnmp_session *ss, int why);
// The AgentX codec a master session is created with.
int agentx_parse(netsnmp_session *ss, netsnmp_pdu *pdu, u_char *data, size_t len);
int agentx_realloc_build(netsnmp_session *ss, netsnmp_pdu *pdu, u_char **buf, size_t *buf_len,
                         size_t *out_len);
int agentx_check_packet(u_char *packet, size_t packet_len);
}

int _reopen_alarm_registered = 0;

namespace {

using handler_fn = int (*)(int, netsnmp_session *, int, netsnmp_pdu *, void *);
using register_fn = int (*)(netsnmp_session *, oid *, size_t, int, int, oid, int, u_char, const char *);
using open_fn = int (*)(netsnmp_session *);
using send_fn = int (*)(netsnmp_transport *, const void *, int, void **, int *);

// RFC 2741: the version the library gives AgentX sessions, and the PDU
// types this module looks at. The type is the header's second byte.
constexpr int kAgentxVersionBase = 192;
constexpr int kAgentxVersion1 = kAgentxVersionBase | 1;
constexpr int kAgentxOpen = 1;
constexpr u_char kAgentxNotify = 12;
constexpr int kAgentxHeaderSize = 20;
constexpr int kAgentxClose = 2;
// The phases of a SET (RFC 2741): the test that carries the bindings, then
// the commit, undo or cleanup of the same transaction.
constexpr int kAgentxTestSet = 8;
constexpr int kAgentxCommitSet = 9;
constexpr int kAgentxUndoSet = 10;
constexpr int kAgentxCleanupSet = 11;
constexpr int kAgentxResponse = 18;
// res.error of a CommitSet that could not be committed.
constexpr long kAgentxCommitFailed = 14;
// The Close PDU's reasons "timeouts" and "shutdown".
constexpr int kAgentxCloseTimeouts = 4;
constexpr int kAgentxCloseShutdown = 5;

kesta_agentx_settings settings;
// The master transport's own send, which the Notify copy wraps.
send_fn master_send = nullptr;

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

open_fn library_open()
{
    static open_fn next = reinterpret_cast<open_fn>(::dlsym(RTLD_NEXT, "agentx_open_session"));
    return next;
}

// A Notify the master's transport took whole goes to the copy as well: the
// same bytes, and nothing that was not sent.
int send_with_copy(netsnmp_transport *t, const void *buf, int size, void **opaque, int *olength)
{
    int rc = master_send != nullptr ? master_send(t, buf, size, opaque, olength) : -1;
    if (rc == size && size >= kAgentxHeaderSize && settings.notify_copy != nullptr &&
        static_cast<const u_char *>(buf)[1] == kAgentxNotify)
        settings.notify_copy(buf, static_cast<size_t>(size));
    return rc;
}

// The wait for the Open's answer. The library frees the PDU it hands here,
// and its own copy of a whole AgentX answer fails, so what the Open needs
// of it, its error and session id, goes into a PDU of our own.
int open_answer(int op, netsnmp_session *ss, int reqid, netsnmp_pdu *pdu, void *magic)
{
    auto *state = static_cast<struct synch_state *>(magic);
    if (state == nullptr)
        return 0;
    switch (op) {
    case NETSNMP_CALLBACK_OP_RECEIVED_MESSAGE:
        if (pdu == nullptr || reqid != state->reqid)
            return 0;
        state->pdu = snmp_pdu_create(pdu->command);
        if (state->pdu != nullptr) {
            state->pdu->errstat = pdu->errstat;
            state->pdu->sessid = pdu->sessid;
        }
        state->status = state->pdu != nullptr ? STAT_SUCCESS : STAT_ERROR;
        break;
    case NETSNMP_CALLBACK_OP_TIMED_OUT:
        state->pdu = nullptr;
        state->status = STAT_TIMEOUT;
        break;
    case NETSNMP_CALLBACK_OP_DISCONNECT:
        state->pdu = nullptr;
        state->status = STAT_ERROR;
        if (ss != nullptr)
            ss->s_snmp_errno = SNMPERR_ABORT;
        break;
    default:
        return 0;
    }
    state->waiting = 0;
    return 1;
}

bool connection_warnings()
{
    return !netsnmp_ds_get_boolean(NETSNMP_DS_APPLICATION_ID, NETSNMP_DS_AGENT_NO_CONNECTION_WARNINGS);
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

// The SET transactions whose TestSet the library was handed, by session:
// only for those does it hold what their later phases need. A TestSet that
// never reached us (answered tooBig by the transport or the proxy, or
// lost) is followed by the CleanupSet (or a CommitSet or UndoSet) of a
// transaction the library does not know, which it answers processingError,
// an AgentX error that no set phase carries, with a warning of its own
// failure: one for every oversized SET. Those phases are answered here
// with what each means for a transaction that changed nothing. A master
// that never ends its transactions makes the oldest ones fall out.
struct SetTransaction {
    const netsnmp_session *session;
    long transid;
    bool operator==(const SetTransaction &) const = default;
};
constexpr std::size_t kSetTransactionsKept = 64;
std::deque<SetTransaction> set_transactions;

bool set_transaction_known(const SetTransaction &t)
{
    return std::find(set_transactions.begin(), set_transactions.end(), t) != set_transactions.end();
}

void forget_set_transaction(const SetTransaction &t)
{
    std::erase(set_transactions, t);
}

void forget_set_transactions(const netsnmp_session *session)
{
    std::erase_if(set_transactions, [session](const SetTransaction &t) { return t.session == session; });
}

// The Response to a set phase that carries no bindings: the request's ids,
// res.error `error` on the binding `index` names.
void answer_set_phase(netsnmp_session *session, netsnmp_pdu *pdu, long error, long index)
{
    netsnmp_pdu *answer = snmp_clone_pdu(pdu);
    if (answer == nullptr)
        return;
    snmp_free_varbind(answer->variables);
    answer->variables = nullptr;
    answer->command = kAgentxResponse;
    answer->flags &= ~UCD_MSG_FLAG_EXPECT_RESPONSE;
    answer->time = 0;
    answer->errstat = error;
    answer->errindex = index;
    if (snmp_send(session, answer) == 0)
        snmp_free_pdu(answer);
}

// Notes each TestSet for the library, and takes the later phases of a
// transaction it does not know: a CommitSet is answered commitFailed
// (nothing of it was tested, so nothing is committed), an UndoSet noError
// (nothing of it was changed), a CleanupSet noError, as the library
// answers the cleanup of a transaction it knows. True when the PDU was
// taken here.
bool take_set_phase(netsnmp_session *session, netsnmp_pdu *pdu)
{
    if (session == nullptr || pdu == nullptr)
        return false;
    SetTransaction t{session, pdu->transid};
    switch (pdu->command) {
    case kAgentxTestSet:
        if (!set_transaction_known(t)) {
            if (set_transactions.size() == kSetTransactionsKept)
                set_transactions.pop_front();
            set_transactions.push_back(t);
        }
        return false;
    case kAgentxCommitSet:
        if (set_transaction_known(t))
            return false;
        snmp_log(LOG_WARNING, "AgentX CommitSet of transaction %ld, which was never tested, answered commitFailed\n",
                 pdu->transid);
        // On the first binding, as the master names the failed one.
        answer_set_phase(session, pdu, kAgentxCommitFailed, 1);
        return true;
    case kAgentxUndoSet:
    case kAgentxCleanupSet:
        // Either ends the transaction in the library.
        if (set_transaction_known(t)) {
            forget_set_transaction(t);
            return false;
        }
        // The cleanup is what follows a TestSet answered tooBig: no news.
        if (pdu->command == kAgentxUndoSet)
            snmp_log(LOG_WARNING, "AgentX UndoSet of transaction %ld, which was never tested, answered noError\n",
                     pdu->transid);
        else
            DEBUGMSGTL(("agentx/subagent", "cleanupset of transaction %ld, which was never tested\n", pdu->transid));
        answer_set_phase(session, pdu, SNMP_ERR_NOERROR, 0);
        return true;
    default:
        return false;
    }
}

// What a master session leaves behind, taken down alike whether the master
// dropped it or we give it up: its ping timer, what the index-stop
// callbacks release for it, its trap sink; the subtrees are marked for
// re-registration on the next session.
void detach_session(netsnmp_session *session)
{
    forget_set_transactions(session);
    if (session != nullptr) {
        if (session->securityModel != SNMP_DEFAULT_SECMODEL) {
            snmp_alarm_unregister(static_cast<unsigned>(session->securityModel));
            session->securityModel = SNMP_DEFAULT_SECMODEL;
        }
        snmp_call_callbacks(SNMP_CALLBACK_APPLICATION, SNMPD_CALLBACK_INDEX_STOP, session);
        remove_trap_session(session);
    }
    register_mib_detach();
}

// Closes the master session from our side.
void close_main_session()
{
    detach_session(main_session);
    if (main_session == nullptr)
        return;
    snmp_close(main_session);
    main_session = nullptr;
}

int ignore_answer(int, netsnmp_session *, int, netsnmp_pdu *, void *) { return 1; }

// Tells the master why we give its session up, without waiting for its
// answer: a master that left the ping unanswered would leave the agent
// waiting for nothing. Nothing goes when the transport cannot write.
void send_close(netsnmp_session *ss, int reason)
{
    netsnmp_pdu *pdu = snmp_pdu_create(kAgentxClose);
    if (pdu == nullptr)
        return;
    pdu->time = 0;
    pdu->errstat = reason;
    pdu->sessid = ss->sessid;
    if (snmp_async_send(ss, pdu, ignore_answer, nullptr) == 0)
        snmp_free_pdu(pdu);
}

// What the agent registers, unregisters and lists in sysORTable goes to
// the master session of the moment; nothing while there is none (a subtree
// registered then stays marked for the next session). The library's own
// callbacks carry the session they were registered with and have to come
// down with it, but a session is lost in the middle of one of them (a
// registration waiting for its answer), and net-snmp frees a callback
// unregistered during the walk of its own list while the walk still reads
// it. These are registered once and never taken down.
int registration_callback(int, int minor, void *serverarg, void *)
{
    auto *p = static_cast<struct register_parameters *>(serverarg);
    if (main_session == nullptr || p == nullptr)
        return 0;
    if (minor == SNMPD_CALLBACK_REGISTER_OID)
        return agentx_register(main_session, p->name, p->namelen, p->priority, p->range_subid,
                               p->range_ubound, p->timeout, p->flags, p->contextName);
    return agentx_unregister(main_session, p->name, p->namelen, p->priority, p->range_subid,
                             p->range_ubound, p->contextName);
}

int sysor_callback(int, int minor, void *serverarg, void *)
{
    auto *p = static_cast<const struct register_sysOR_parameters *>(serverarg);
    if (main_session == nullptr || p == nullptr)
        return 0;
    if (minor == SNMPD_CALLBACK_REG_SYSOR)
        return agentx_add_agentcaps(main_session, p->name, p->namelen, p->descr);
    return agentx_remove_agentcaps(main_session, p->name, p->namelen);
}

// The library shutting down closes the session with the master.
int shutdown_callback(int, int, void *, void *)
{
    if (main_session == nullptr)
        return 0;
    agentx_close_session(main_session, kAgentxCloseShutdown);
    close_main_session();
    return 1;
}

void register_callbacks_once()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    snmp_register_callback(SNMP_CALLBACK_LIBRARY, SNMP_CALLBACK_SHUTDOWN, shutdown_callback, nullptr);
    snmp_register_callback(SNMP_CALLBACK_APPLICATION, SNMPD_CALLBACK_REGISTER_OID, registration_callback,
                           nullptr);
    snmp_register_callback(SNMP_CALLBACK_APPLICATION, SNMPD_CALLBACK_UNREGISTER_OID, registration_callback,
                           nullptr);
    snmp_register_callback(SNMP_CALLBACK_APPLICATION, SNMPD_CALLBACK_REG_SYSOR, sysor_callback, nullptr);
    snmp_register_callback(SNMP_CALLBACK_APPLICATION, SNMPD_CALLBACK_UNREG_SYSOR, sysor_callback, nullptr);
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
    send_close(ss, kAgentxCloseTimeouts);
    close_main_session();
    agentx_reopen_session(0, nullptr);
}

void reopen_sysor(const struct sysORTable *row, void *ctx)
{
    auto *ss = static_cast<netsnmp_session *>(ctx);
    // Nothing more once the session is gone.
    if (row != nullptr && ss != nullptr && ss == main_session)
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

int agentx_open_session(netsnmp_session *ss)
{
    if (settings.open_id == nullptr) {
        open_fn next = library_open();
        return next != nullptr ? next(ss) : 0;
    }
    if (ss == nullptr || (ss->version & kAgentxVersionBase) != kAgentxVersionBase)
        return 0;
    netsnmp_pdu *pdu = snmp_pdu_create(kAgentxOpen);
    if (pdu == nullptr)
        return 0;
    // The setting is in microseconds, the Open's field in whole seconds.
    int timeout = netsnmp_ds_get_int(NETSNMP_DS_APPLICATION_ID, NETSNMP_DS_AGENT_AGENTX_TIMEOUT);
    pdu->time = timeout < 0 ? 0 : static_cast<u_long>(timeout) / 1000000;
    const char *descr = settings.open_descr != nullptr ? settings.open_descr : "";
    snmp_pdu_add_variable(pdu, settings.open_id, settings.open_id_len, ASN_OCTET_STR, descr,
                          std::strlen(descr));
    // The PDU is the library's from here, answered or not.
    netsnmp_pdu *answer = nullptr;
    if (snmp_synch_response_cb(ss, pdu, &answer, open_answer) != STAT_SUCCESS || answer == nullptr)
        return 0;
    int ok = answer->errstat == SNMP_ERR_NOERROR;
    if (ok)
        ss->sessid = answer->sessid;
    snmp_free_pdu(answer);
    return ok;
}

int subagent_open_master_session(void)
{
    DEBUGMSGTL(("agentx/subagent", "opening session...\n"));
    if (main_session != nullptr) {
        snmp_log(LOG_WARNING, "AgentX session to master agent attempted to be re-opened.\n");
        return -1;
    }
    netsnmp_session sess;
    snmp_sess_init(&sess);
    sess.version = kAgentxVersion1;
    sess.retries = SNMP_DEFAULT_RETRIES;
    sess.timeout = SNMP_DEFAULT_TIMEOUT;
    sess.flags |= SNMP_FLAGS_STREAM_SOCKET;
    sess.callback = handle_agentx_packet;
    sess.authenticator = nullptr;

    const char *address = netsnmp_ds_get_string(NETSNMP_DS_APPLICATION_ID, NETSNMP_DS_AGENT_X_SOCKET);
    netsnmp_transport *t = netsnmp_transport_open_client("agentx", address);
    if (t == nullptr) {
        if (connection_warnings()) {
            char buf[1024];
            std::snprintf(buf, sizeof buf, "Warning: Failed to connect to the agentx master agent (%s)",
                          address != nullptr ? address : "[NIL]");
            netsnmp_sess_log_error(LOG_WARNING, buf, &sess);
        }
        return -1;
    }
    if (settings.notify_copy != nullptr) {
        master_send = t->f_send;
        t->f_send = send_with_copy;
    }
    // On success the session owns the transport; on failure it is ours.
    main_session = snmp_add_full(&sess, t, nullptr, agentx_parse, nullptr, nullptr, agentx_realloc_build,
                                 agentx_check_packet, nullptr);
    if (main_session == nullptr) {
        if (connection_warnings())
            snmp_log(LOG_ERR, "Error: Failed to create the agentx master agent session (%s)\n",
                     address != nullptr ? address : "[NIL]");
        netsnmp_transport_free(t);
        return -1;
    }
    if (agentx_open_session(main_session) != 1) {
        snmp_close(main_session);
        main_session = nullptr;
        return -1;
    }
    // The ping timer's id is kept in securityModel (as the library does);
    // a new session has none.
    main_session->securityModel = SNMP_DEFAULT_SECMODEL;
    if (!add_trap_session(main_session, kAgentxNotify, 1, kAgentxVersion1)) {
        DEBUGMSGTL(("agentx/subagent", "trap session registration failed\n"));
        snmp_close(main_session);
        main_session = nullptr;
        return -1;
    }
    register_callbacks_once();
    snmp_call_callbacks(SNMP_CALLBACK_APPLICATION, SNMPD_CALLBACK_INDEX_START, main_session);
    snmp_log(LOG_INFO, settings.connected_format, netsnmp_get_version());
    return 0;
}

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
        // The master went away while the registry was being re-sent, and
        // the disconnect has armed the reopen timer. The library marks each
        // subtree it went through as registered, sent or not, so the next
        // session would leave out the one that was cut and all after it,
        // serving part of the tree for good: mark them all unsent again.
        if (main_session == nullptr) {
            register_mib_detach();
            return;
        }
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
    if (operation == NETSNMP_CALLBACK_OP_RECEIVED_MESSAGE && take_set_phase(session, pdu))
        return 1;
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
    detach_session(session);
    main_session = nullptr;
    if (period == 0) {
        snmp_log(LOG_INFO, "AgentX master disconnected us, not reconnecting\n");
    } else if (_reopen_alarm_registered) {
        if (settings.disconnect_messages)
            snmp_log(LOG_INFO, "AgentX master disconnected us, but agentx_reopen_session alarm has already been registered.\n");
    } else {
        start_reopen_timer(period);
        if (settings.disconnect_messages)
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

void kesta_agentx_configure(const kesta_agentx_settings &s)
{
    settings = s;
}

int kesta_agentx_reopen_timers()
{
    return reopen_timers;
}
