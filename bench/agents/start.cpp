// agentbench start: a program's start-up as the processor and an SNMP
// manager see it. The times are taken from the fork, on the monotonic
// clock: the processor's packet log gives the answer to the AgentX Open
// ("session-open") and the first answered Register (a master Response
// without error to a host PDU of type 3), and a GET of the given OID,
// asked every few milliseconds, gives the first answer with a value.
#include "agentbench.h"

#include "kesta_snmp.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <sched.h>
#include <set>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace agentbench {
namespace {

constexpr std::int64_t kMs = 1000000;

// Follows the processor's packet log as it grows.
class PacketLog {
public:
    // Only what is added from now on counts.
    explicit PacketLog(const std::string &path) : path_(path)
    {
        fd_ = ::open(path_.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd_ >= 0)
            ::lseek(fd_, 0, SEEK_END);
    }
    ~PacketLog()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    PacketLog(const PacketLog &) = delete;
    PacketLog &operator=(const PacketLog &) = delete;

    // Reads what was added; sets the times of the first session opened and
    // the first registration answered.
    void poll(std::int64_t now, std::int64_t &opened, std::int64_t &registered)
    {
        if (fd_ < 0 && (fd_ = ::open(path_.c_str(), O_RDONLY | O_CLOEXEC)) < 0)
            return;
        char buf[8192];
        ssize_t n;
        while ((n = ::read(fd_, buf, sizeof buf)) > 0)
            pending_.append(buf, static_cast<std::size_t>(n));
        for (std::size_t nl; (nl = pending_.find('\n')) != std::string::npos;) {
            line(pending_.substr(0, nl), now, opened, registered);
            pending_.erase(0, nl + 1);
        }
    }

private:
    static long field(const std::string &l, const char *key)
    {
        std::size_t p = l.find(key);
        return p == std::string::npos ? -1 : std::atol(l.c_str() + p + std::strlen(key));
    }

    void line(const std::string &l, std::int64_t now, std::int64_t &opened, std::int64_t &registered)
    {
        if (l.rfind("agentx dev=", 0) != 0)
            return;
        long dev = field(l, "dev="), type = field(l, "type="), packet = field(l, "packet=");
        if (l.find(" host ") != std::string::npos) {
            if (type == 3)
                registers_[dev].insert(packet);
            return;
        }
        if (l.find(" master ") == std::string::npos || type != 18)
            return;
        if (opened < 0 && l.find("session-open") != std::string::npos)
            opened = now;
        if (registered < 0 && registers_[dev].count(packet) && field(l, "error=") == 0)
            registered = now;
    }

    std::string path_;
    int fd_ = -1;
    std::string pending_;
    std::map<long, std::set<long>> registers_;
};

struct Probe {
    std::int64_t answered = -1;
    bool outstanding = false;
    std::int64_t *now = nullptr;
};

int on_response(int op, netsnmp_session *, int, netsnmp_pdu *pdu, void *magic)
{
    auto *p = static_cast<Probe *>(magic);
    p->outstanding = false;
    if (op != NETSNMP_CALLBACK_OP_RECEIVED_MESSAGE || pdu == nullptr || pdu->errstat != 0)
        return 1;
    netsnmp_variable_list *v = pdu->variables;
    if (v && v->type != SNMP_NOSUCHOBJECT && v->type != SNMP_NOSUCHINSTANCE &&
        v->type != SNMP_ENDOFMIBVIEW && v->type != ASN_NULL && p->answered < 0)
        p->answered = *p->now;
    return 1;
}

void stop_child(pid_t pid)
{
    ::kill(pid, SIGTERM);
    for (int i = 0; i < 300; ++i) {
        if (::waitpid(pid, nullptr, WNOHANG) == pid)
            return;
        ::usleep(50000);
    }
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
}

double ms(std::int64_t t) { return t < 0 ? -1.0 : static_cast<double>(t) / kMs; }

}  // namespace

int start_main(const Args &a)
{
    std::string packets = a.get("packets"), peer = a.get("peer"), oid_text = a.get("oid");
    long limit_s = a.number("limit", 60);
    oid target[MAX_OID_LEN];
    std::size_t target_len = MAX_OID_LEN;
    if (packets.empty() || peer.empty() || oid_text.empty() || a.rest.empty()) {
        std::fprintf(stderr, "usage: agentbench start --packets=FILE --peer=HOST:PORT --oid=OID "
                             "[--limit=S] -- PROGRAM [ARG...]\n");
        return 2;
    }
    netsnmp_ds_set_boolean(NETSNMP_DS_LIBRARY_ID, NETSNMP_DS_LIB_DONT_PERSIST_STATE, 1);
    init_snmp("agentbench");
    if (!snmp_parse_oid(oid_text.c_str(), target, &target_len)) {
        std::fprintf(stderr, "agentbench start: bad OID %s\n", oid_text.c_str());
        return 2;
    }
    ManagerSession m(a, 200000);
    Probe probe;
    std::int64_t now = 0;
    probe.now = &now;
    m.s.callback = on_response;
    m.s.callback_magic = &probe;
    netsnmp_session *sess = snmp_open(&m.s);
    if (sess == nullptr) {
        std::fprintf(stderr, "agentbench start: cannot open a session to %s\n", peer.c_str());
        return 1;
    }

    std::vector<char *> argv;
    for (const std::string &s2 : a.rest)
        argv.push_back(const_cast<char *>(s2.c_str()));
    argv.push_back(nullptr);
    PacketLog log(packets);
    std::int64_t opened = -1, registered = -1, last_ask = 0;
    // On the benchmark's one CPU this observer would otherwise wait its
    // turn behind the program it watches: it runs first when it wakes (every
    // millisecond, for a few microseconds), and the program it starts runs
    // under the normal policy again.
    sched_param prio{};
    prio.sched_priority = 1;
    if (::sched_setscheduler(0, SCHED_FIFO | SCHED_RESET_ON_FORK, &prio) != 0)
        std::fprintf(stderr, "agentbench start: no real-time priority (%s); times may run late\n",
                     std::strerror(errno));
    std::int64_t t0 = now_ns();
    pid_t pid = ::fork();
    if (pid < 0)
        return 1;
    if (pid == 0) {
        ::execvp(argv[0], argv.data());
        std::perror("agentbench start: exec");
        ::_exit(127);
    }
    while ((now = now_ns() - t0) < limit_s * 1000 * kMs) {
        log.poll(now, opened, registered);
        if (!probe.outstanding && probe.answered < 0 && now - last_ask >= 5 * kMs) {
            netsnmp_pdu *pdu = snmp_pdu_create(SNMP_MSG_GET);
            snmp_add_null_var(pdu, target, target_len);
            if (snmp_send(sess, pdu) != 0) {
                probe.outstanding = true;
                last_ask = now;
            } else {
                snmp_free_pdu(pdu);
            }
        }
        if (opened >= 0 && registered >= 0 && probe.answered >= 0)
            break;
        if (::waitpid(pid, nullptr, WNOHANG) == pid) {
            std::fprintf(stderr, "agentbench start: %s ended early\n", argv[0]);
            pid = -1;
            break;
        }
        int fds = 0, block = 0;
        fd_set set;
        FD_ZERO(&set);
        timeval tv{0, 1000};
        snmp_select_info(&fds, &set, &tv, &block);
        tv = {0, 1000};
        if (::select(fds, &set, nullptr, nullptr, &tv) > 0)
            snmp_read(&set);
        else
            snmp_timeout();
    }
    if (pid > 0)
        stop_child(pid);
    snmp_close(sess);
    std::printf("opened_ms=%.1f registered_ms=%.1f answered_ms=%.1f\n", ms(opened), ms(registered),
                ms(probe.answered));
    return opened >= 0 && registered >= 0 && probe.answered >= 0 ? 0 : 1;
}

}  // namespace agentbench
