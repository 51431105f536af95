#include "ending_agent.h"

#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

namespace kesta::testing {

EndingAgentResult run_ending_agent(const std::function<void(int out)> &agent, int bound_seconds)
{
    EndingAgentResult r;
    int p[2];
    if (::pipe2(p, O_CLOEXEC) != 0)
        return r;
    pid_t pid = ::fork();
    if (pid == 0) {
        ::close(p[0]);
        agent(p[1]);
        ::_exit(0);
    }
    ::close(p[1]);
    if (pid > 0)
        ::waitpid(pid, nullptr, 0);
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(bound_seconds);
    while (pid > 0) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            end - std::chrono::steady_clock::now()).count();
        if (left <= 0)
            break;
        struct pollfd pfd {p[0], POLLIN, 0};
        int n = ::poll(&pfd, 1, static_cast<int>(left));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        char buf[256];
        ssize_t got = ::read(p[0], buf, sizeof buf);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0) {
            r.all_ended = got == 0;
            break;
        }
        r.written.append(buf, static_cast<std::size_t>(got));
    }
    ::close(p[0]);
    return r;
}

}  // namespace kesta::testing
