// agentbench walk: interleaved bulk walks, each timed on the monotonic
// clock, with the CPU time every named process spent during it (from the
// scheduler's own account, /proc/PID/task/*/schedstat, in nanoseconds).
#include "agentbench.h"

#include "kesta_snmp.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <map>
#include <string>
#include <unistd.h>
#include <vector>

namespace agentbench {
namespace {

struct Case {
    std::string name;
    oid root[MAX_OID_LEN];
    // Holds the capacity of root going into snmp_parse_oid and the parsed length coming out, hence
    // the start at the maximum.
    std::size_t root_len = MAX_OID_LEN;
    std::vector<double> us_per_object;
    std::vector<std::vector<double>> cpu_per_object;  // per process, per walk
    // Object count of the latest successful walk; -1 until there has been one.
    long objects = -1;
};

struct Proc {
    std::string name;
    long pid;
    bool with_descendants;  // "NAME:PID+": a daemon that forks per client
};

// The start of a small /proc file; empty when it cannot be read (its
// process may end between the open and the read).
std::string proc_text(const std::string &path)
{
    char buf[512];
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return {};
    ssize_t n = ::read(fd, buf, sizeof buf - 1);
    ::close(fd);
    return n > 0 ? std::string(buf, static_cast<std::size_t>(n)) : std::string();
}

// Nanoseconds on a CPU of every thread of `pid`.
std::int64_t task_cpu_ns(long pid)
{
    // Sums the threads listed at this moment, so the time of a thread that has already exited is
    // not in it. An unreadable process gives 0.
    std::int64_t total = 0;
    std::string dir = "/proc/" + std::to_string(pid) + "/task";
    DIR *d = ::opendir(dir.c_str());
    if (d == nullptr)
        return 0;
    while (dirent *e = ::readdir(d)) {
        if (e->d_name[0] == '.')
            continue;
        std::string text = proc_text(dir + "/" + e->d_name + "/schedstat");
        long long ns = 0;
        // The first schedstat field is the time spent on a CPU; empty text from a vanished thread
        // matches nothing and adds nothing.
        if (std::sscanf(text.c_str(), "%lld", &ns) == 1)
            total += ns;
    }
    ::closedir(d);
    return total;
}

// The parent of every process, from the process table.
std::map<long, long> parents()
{
    std::map<long, long> out;
    DIR *d = ::opendir("/proc");
    if (d == nullptr)
        return out;
    while (dirent *e = ::readdir(d)) {
        char *end = nullptr;
        long pid = std::strtol(e->d_name, &end, 10);
        // Skips the entries of /proc that are not processes, such as "self", where strtol gives 0.
        if (pid <= 0 || *end != '\0')
            continue;
        std::string stat = proc_text(std::string("/proc/") + e->d_name + "/stat");
        // The command name in parentheses may itself hold blanks or ')', so parsing starts after
        // the last one: "42 (a) b) S 7" skips the state S and yields parent 7.
        std::size_t close = stat.rfind(')');
        long ppid = 0;
        if (close != std::string::npos && std::sscanf(stat.c_str() + close + 1, " %*c %ld", &ppid) == 1)
            out[pid] = ppid;
    }
    ::closedir(d);
    return out;
}

std::int64_t cpu_ns(const Proc &p)
{
    if (!p.with_descendants)
        return task_cpu_ns(p.pid);
    // Follows each process's parents upward and counts it if the chain meets p.pid. If 100 forked
    // 120 and that forked 130, then 130, 120 and 100 all count for 100. A chain ends at PID 1 or
    // at a parent missing from the snapshot.
    std::map<long, long> up = parents();
    std::int64_t total = 0;
    for (auto [pid, ppid] : up) {
        for (long q = pid; q > 1; q = up.count(q) ? up[q] : 0)
            if (q == p.pid) {
                total += task_cpu_ns(pid);
                break;
            }
    }
    return total;
}

// One bulk walk of the subtree under `c.root`; the objects in it, or -1.
long bulk_walk(void *sess, const Case &c, long reps)
{
    // The cursor of the walk: it starts at the root, and after each response holds the last OID
    // received inside the subtree, from which the next GETBULK continues.
    oid name[MAX_OID_LEN];
    std::size_t name_len = c.root_len;
    std::copy(c.root, c.root + c.root_len, name);
    long objects = 0;
    for (;;) {
        netsnmp_pdu *pdu = snmp_pdu_create(SNMP_MSG_GETBULK);
        pdu->non_repeaters = 0;
        pdu->max_repetitions = reps;
        snmp_add_null_var(pdu, name, name_len);
        netsnmp_pdu *resp = nullptr;
        // The library takes over the request pdu here; only the response is left for this function
        // to free, on both the error and the normal path.
        int rc = snmp_sess_synch_response(sess, pdu, &resp);
        if (rc != STAT_SUCCESS || resp == nullptr || resp->errstat != SNMP_ERR_NOERROR) {
            if (resp)
                snmp_free_pdu(resp);
            return -1;
        }
        bool done = resp->variables == nullptr;
        for (netsnmp_variable_list *v = resp->variables; v && !done; v = v->next_variable) {
            // GETBULK runs on past the end of the table, so the first name outside the root ends
            // the walk. With 25 repetitions and 60 objects, the third response holds the last 10
            // and shows the end; with exactly 50, a third request is still needed to see it.
            if (v->type == SNMP_ENDOFMIBVIEW || v->type == SNMP_NOSUCHOBJECT ||
                v->type == SNMP_NOSUCHINSTANCE ||
                snmp_oidtree_compare(c.root, c.root_len, v->name, v->name_length) != 0) {
                done = true;
                break;
            }
            ++objects;
            name_len = std::min<std::size_t>(v->name_length, MAX_OID_LEN);
            std::copy(v->name, v->name + name_len, name);
        }
        snmp_free_pdu(resp);
        if (done)
            return objects;
    }
}

// Takes the vector by value because it sorts it, leaving the caller's samples in walk order. {3,
// 1, 2} gives 2 and {4, 1, 3, 2} gives 2.5.
double median(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    std::size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

}  // namespace

int walk_main(const Args &a)
{
    std::string peer = a.get("peer");
    long rounds = a.number("rounds", 9), reps = a.number("reps", 25);
    if (peer.empty() || a.rest.empty() || rounds < 1 || reps < 1) {
        std::fprintf(stderr, "usage: agentbench walk --peer=HOST:PORT [--rounds=N] [--reps=R] "
                             "[--cpu=NAME:PID]... CASE=OID...\n");
        return 2;
    }
    std::vector<Proc> procs;
    // Repeated --cpu options keep their command-line order. "agent:812+" gives the name "agent",
    // the PID 812, as atol stops at the '+', and with_descendants true.
    for (auto [it, end] = a.opts.equal_range("cpu"); it != end; ++it) {
        std::size_t colon = it->second.find(':');
        if (colon != std::string::npos)
            procs.push_back({it->second.substr(0, colon), std::atol(it->second.c_str() + colon + 1),
                             it->second.back() == '+'});
    }
    netsnmp_ds_set_boolean(NETSNMP_DS_LIBRARY_ID, NETSNMP_DS_LIB_DONT_PERSIST_STATE, 1);
    init_snmp("agentbench");
    std::vector<Case> cases;
    for (const std::string &s : a.rest) {
        std::size_t eq = s.find('=');
        Case c;
        c.name = s.substr(0, eq);
        if (eq == std::string::npos ||
            !snmp_parse_oid(s.substr(eq + 1).c_str(), c.root, &c.root_len)) {
            std::fprintf(stderr, "agentbench walk: bad case %s\n", s.c_str());
            return 2;
        }
        // One sample list per entry of procs, at the same index.
        c.cpu_per_object.resize(procs.size());
        cases.push_back(std::move(c));
    }

    ManagerSession m(a, 10000000);
    void *sess = snmp_sess_open(&m.s);
    if (sess == nullptr) {
        std::fprintf(stderr, "agentbench walk: cannot open a session to %s\n", peer.c_str());
        return 1;
    }

    // Round 0 warms every case up (cache loads, first lookups) and is not
    // counted; each later round starts with the next case, so that none is
    // always walked first.
    int status = 0;
    for (long r = 0; r <= rounds; ++r) {
        for (std::size_t k = 0; k < cases.size(); ++k) {
            // With cases A, B and C, round 1 walks B, C, A and round 2 walks C, A, B.
            Case &c = cases[(k + static_cast<std::size_t>(r)) % cases.size()];
            std::vector<std::int64_t> cpu0(procs.size());
            // The first CPU readings come before t0 and the second after t1, so the cost of
            // reading /proc stays out of the walk's elapsed time.
            for (std::size_t p = 0; p < procs.size(); ++p)
                cpu0[p] = cpu_ns(procs[p]);
            std::int64_t t0 = now_ns();
            long n = bulk_walk(sess, c, reps);
            std::int64_t t1 = now_ns();
            // An empty walk counts as a failure, which also keeps n above zero for the divisions
            // below.
            if (n <= 0) {
                std::fprintf(stderr, "agentbench walk: %s: the walk failed or found nothing\n",
                             c.name.c_str());
                status = 1;
                continue;
            }
            // A changed count sets the exit status, but the walk is still recorded, divided by its
            // own n.
            if (c.objects >= 0 && n != c.objects) {
                std::fprintf(stderr, "agentbench walk: %s: %ld objects, %ld before\n",
                             c.name.c_str(), n, c.objects);
                status = 1;
            }
            c.objects = n;
            if (r == 0)
                continue;
            // Nanoseconds to microseconds per object: 2,100,000 ns over 700 objects gives 3.00.
            c.us_per_object.push_back(static_cast<double>(t1 - t0) / 1000.0 / static_cast<double>(n));
            for (std::size_t p = 0; p < procs.size(); ++p)
                c.cpu_per_object[p].push_back(static_cast<double>(cpu_ns(procs[p]) - cpu0[p]) /
                                              1000.0 / static_cast<double>(n));
        }
    }
    snmp_sess_close(sess);

    for (const Case &c : cases) {
        // A case without a counted walk gets no summary line; this also ensures that the minimum
        // and maximum below exist.
        if (c.us_per_object.empty())
            continue;
        auto [lo, hi] = std::minmax_element(c.us_per_object.begin(), c.us_per_object.end());
        std::printf("case=%s objects=%ld walks=%zu us=%.2f min=%.2f max=%.2f", c.name.c_str(),
                    c.objects, c.us_per_object.size(), median(c.us_per_object), *lo, *hi);
        for (std::size_t p = 0; p < procs.size(); ++p)
            std::printf(" cpu_%s=%.2f", procs[p].name.c_str(), median(c.cpu_per_object[p]));
        std::printf("\n");
    }
    return status;
}

}  // namespace agentbench
