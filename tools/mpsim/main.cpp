// mpsim: the simulated management processor for tests and the demo.
//
//   mpsim [--root=DIR] [--control=PATH] [--log=PATH] [--ready=PATH]
//         [--ipv4=A.B.C.D] [--ipv6=ADDR|none] [--ipv6-options=N]
//         [--ipv6-errcode=N] [--netsettings-silent=1] [--agentx=MASTER_SOCKET]
//         [--dhx-log=PATH] [--dhx-supported=0] [--rxhvm6=HEX]
//       runs the processor: the 16 channel devices under DIR (default
//       KESTA_ROOT) until SIGTERM or the control command "quit".
//   mpsim --ctl=PATH WORD...
//       sends one control command to a running mpsim and prints its reply;
//       exits 0 when the reply starts with "ok".
#include "sim.h"

#include "kesta_paths.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

int run_ctl(const std::string &path, int argc, char **argv, int first)
{
    std::string line;
    for (int i = first; i < argc; ++i) {
        if (!line.empty())
            line += ' ';
        line += argv[i];
    }
    line += '\n';
    sockaddr_un sa{};
    if (path.size() >= sizeof sa.sun_path)
        return 2;
    sa.sun_family = AF_UNIX;
    std::memcpy(sa.sun_path, path.c_str(), path.size() + 1);
    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0 || ::connect(fd, reinterpret_cast<sockaddr *>(&sa), sizeof sa) != 0) {
        std::fprintf(stderr, "mpsim: cannot reach %s: %s\n", path.c_str(), std::strerror(errno));
        return 2;
    }
    (void)!::write(fd, line.data(), line.size());
    std::string reply;
    char buf[512];
    ssize_t n;
    while ((n = ::read(fd, buf, sizeof buf)) > 0)
        reply.append(buf, static_cast<std::size_t>(n));
    ::close(fd);
    std::fputs(reply.c_str(), stdout);
    return reply.rfind("ok", 0) == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char **argv)
{
    mpsim::Config cfg;
    int i = 1;
    for (; i < argc; ++i) {
        std::string a = argv[i];
        if (a.rfind("--", 0) != 0)
            break;
        std::size_t eq = a.find('=');
        if (eq == std::string::npos)
            cfg[a.substr(2)] = "1";
        else
            cfg[a.substr(2, eq - 2)] = a.substr(eq + 1);
    }
    if (cfg.count("ctl"))
        return run_ctl(cfg["ctl"], argc, argv, i);
    if (i < argc) {
        std::fprintf(stderr, "mpsim: unexpected argument %s\n", argv[i]);
        return 2;
    }

    mpsim::Options o;
    o.root = cfg.count("root") ? cfg["root"] : kesta::root();
    o.control_path = cfg["control"];
    o.log_path = cfg["log"];
    o.ready_path = cfg["ready"];
    mpsim::Sim sim(o);
    sim.add_service(mpsim::make_netsettings_service(cfg));
    sim.add_service(mpsim::make_agentx_service(cfg));
    sim.add_service(mpsim::make_healthlog_service(cfg));
    sim.add_service(mpsim::make_ipmi_service(cfg));
    sim.add_service(mpsim::make_reverse_service(cfg));
    return sim.run();
}
