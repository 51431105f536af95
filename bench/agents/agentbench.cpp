/*
 * Turns the command line into options and operands, hands them to the subcommand named by argv[1],
 * and supplies the clock and the SNMP session settings. Options stay text until a subcommand asks
 * for one by name, giving its own default. Exit status 2 marks a usage error.
 */
#include "agentbench.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace agentbench {

std::string Args::get(const std::string &name, const std::string &def) const
{
    auto it = opts.find(name);
    return it == opts.end() ? def : it->second;
}

long Args::number(const std::string &name, long def) const
{
    auto it = opts.find(name);
    return it == opts.end() ? def : std::strtol(it->second.c_str(), nullptr, 10);
}

Args parse_args(int argc, char **argv, int first)
{
    Args a;
    int i = first;
    for (; i < argc; ++i) {
        std::string s = argv[i];
        if (s == "--") {
            ++i;
            break;
        }
        if (s.rfind("--", 0) != 0)
            break;
        // For "--rounds=9" the '=' is at index 8, so the name is the 6 characters from index 2 and
        // the value is "9"; a bare "--name" gets the value "1".
        std::size_t eq = s.find('=');
        if (eq == std::string::npos)
            a.opts.emplace(s.substr(2), "1");
        else
            a.opts.emplace(s.substr(2, eq - 2), s.substr(eq + 1));
    }
    for (; i < argc; ++i)
        a.rest.emplace_back(argv[i]);
    return a;
}

std::int64_t now_ns()
{
    timespec ts{};
    ::clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<std::int64_t>(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

ManagerSession::ManagerSession(const Args &a, long timeout_us)
    : peer(a.get("peer")), community(a.get("community", "public"))
{
    snmp_sess_init(&s);
    s.version = SNMP_VERSION_2c;
    // These pointers lead into the object's own strings, so the strings must live as long as s and
    // stay unmodified; a copied object would still point into the first one.
    s.peername = peer.data();
    s.community = reinterpret_cast<u_char *>(community.data());
    s.community_len = community.size();
    s.timeout = timeout_us;
    s.retries = 0;
}

}  // namespace agentbench

int main(int argc, char **argv)
{
    using namespace agentbench;
    if (argc < 2) {
        std::fprintf(stderr, "usage: agentbench walk|start|passthru ...\n");
        return 2;
    }
    Args a = parse_args(argc, argv, 2);
    if (std::strcmp(argv[1], "walk") == 0)
        return walk_main(a);
    if (std::strcmp(argv[1], "start") == 0)
        return start_main(a);
    if (std::strcmp(argv[1], "passthru") == 0)
        return passthru_main(a);
    std::fprintf(stderr, "agentbench: unknown command %s\n", argv[1]);
    return 2;
}
