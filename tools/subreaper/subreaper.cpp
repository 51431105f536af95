// subreaper: runs a program that turns itself into a daemon, for a test,
// and stops it again with everything it started.
//   subreaper [--status=FILE] PROGRAM [ARG...]
// It becomes a child subreaper and starts PROGRAM, so that the processes a
// daemon leaves behind when its parents exit (the daemon itself and its
// forks, whatever sessions they start) come back to it: it reaps them and
// exits, with PROGRAM's own exit status, once none is left. --status=FILE
// receives PROGRAM's exit status (the daemon's first parent) when it ends.
// On SIGTERM or SIGINT every process below it gets SIGTERM, and SIGKILL two
// seconds later if still there; then it exits with status 0.
#include "unix_server.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <map>
#include <string>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kGraceMs = 2000;

// Every process below this one, from the process table.
std::vector<pid_t> descendants()
{
    std::multimap<pid_t, pid_t> children;
    DIR *d = ::opendir("/proc");
    if (d == nullptr)
        return {};
    while (dirent *e = ::readdir(d)) {
        char *end = nullptr;
        long pid = std::strtol(e->d_name, &end, 10);
        if (pid <= 0 || *end != '\0')
            continue;
        std::string stat;
        if (FILE *f = std::fopen(("/proc/" + std::string(e->d_name) + "/stat").c_str(), "r")) {
            char buf[512];
            std::size_t n = std::fread(buf, 1, sizeof buf - 1, f);
            std::fclose(f);
            stat.assign(buf, n);
        }
        // "pid (comm) state ppid ...": the name may hold blanks and parens.
        std::size_t paren = stat.rfind(')');
        int ppid = 0;
        if (paren != std::string::npos && std::sscanf(stat.c_str() + paren + 1, " %*c %d", &ppid) == 1)
            children.emplace(ppid, static_cast<pid_t>(pid));
    }
    ::closedir(d);
    std::vector<pid_t> out;
    std::vector<pid_t> todo{::getpid()};
    while (!todo.empty()) {
        pid_t p = todo.back();
        todo.pop_back();
        auto [b, e] = children.equal_range(p);
        for (auto it = b; it != e; ++it) {
            out.push_back(it->second);
            todo.push_back(it->second);
        }
    }
    return out;
}

void signal_all(int sig)
{
    for (pid_t p : descendants())
        ::kill(p, sig);
}

void write_status(const char *file, int status)
{
    if (file == nullptr)
        return;
    int fd = ::open(file, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return;
    std::string s = std::to_string(status) + "\n";
    (void)!::write(fd, s.data(), s.size());
    ::close(fd);
}

int exit_status(int st) { return WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st); }

}  // namespace

int main(int argc, char **argv)
{
    int first = 1;
    const char *status_file = nullptr;
    if (argc > 1 && std::strncmp(argv[1], "--status=", 9) == 0) {
        status_file = argv[1] + 9;
        first = 2;
    }
    if (first >= argc) {
        std::fprintf(stderr, "usage: subreaper [--status=FILE] PROGRAM [ARG...]\n");
        return 2;
    }
    if (::prctl(PR_SET_CHILD_SUBREAPER, 1, 0, 0, 0) != 0) {
        std::perror("subreaper: PR_SET_CHILD_SUBREAPER");
        return 2;
    }
    kesta_tools::stop_on_signals();
    pid_t program = ::fork();
    if (program < 0) {
        std::perror("subreaper: fork");
        return 2;
    }
    if (program == 0) {
        ::execv(argv[first], argv + first);
        std::perror("subreaper: exec");
        _exit(127);
    }

    int result = 0;
    for (;;) {
        if (kesta_tools::stop_requested)
            break;
        int st = 0;
        pid_t p = ::waitpid(-1, &st, 0);
        if (p < 0 && errno == EINTR)
            continue;
        if (p < 0)
            return result;  // nothing left below us
        if (p == program) {
            result = exit_status(st);
            write_status(status_file, result);
        }
    }

    // Stopped: everything below goes, by TERM and then by KILL.
    signal_all(SIGTERM);
    for (int waited = 0;; waited += 20) {
        while (::waitpid(-1, nullptr, WNOHANG) > 0) {
        }
        if (descendants().empty())
            return 0;
        if (waited == kGraceMs)
            signal_all(SIGKILL);
        ::usleep(20000);
    }
}
