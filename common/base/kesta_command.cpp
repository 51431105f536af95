/*
 * Finds a program, runs it as a child with a bounded run time and output, and reports how it
 * ended. The name is resolved first, under the configured root before the host's own folders, and
 * the child is spawned in its own process group with standard output on a pipe or /dev/null. The
 * parent drains the pipe until it closes or a limit is hit, and only then collects the exit
 * status, killing the group if the run was cut. Output meant for a file is written last, after the
 * status is known.
 */
#include "kesta_command.h"

#include "kesta_paths.h"
#include "kesta_workfile.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace kesta {
namespace {

bool is_executable_file(const std::string &p)
{
    struct stat st {};
    // Folders usually carry the execute bit too, so access() alone would accept one; the
    // regular-file test rules them out.
    return ::stat(p.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
           ::access(p.c_str(), X_OK) == 0;
}

std::string search_path_env(std::string_view name)
{
    const char *env = std::getenv("PATH");
    std::string_view rest = env ? env : "/usr/local/bin:/usr/bin:/bin";
    while (true) {
        std::size_t colon = rest.find(':');
        std::string_view dir = rest.substr(0, colon);
        // An empty PATH entry, which a shell reads as the current folder, is skipped.
        if (!dir.empty()) {
            std::string cand(dir);
            cand += '/';
            cand += name;
            if (is_executable_file(cand))
                return cand;
        }
        if (colon == std::string_view::npos)
            break;
        rest.remove_prefix(colon + 1);
    }
    return {};
}

constexpr const char *kRootBinDirs[] = {"/bin", "/sbin", "/usr/bin", "/usr/sbin"};

// PATH for children: the root's command folders first, so a command that
// itself runs others (a shell text, a wrapper script) also finds the
// fixture host's.
std::string child_path()
{
    std::string p;
    std::string r = root();
    if (!r.empty()) {
        for (const char *d : kRootBinDirs) {
            p += r;
            p += d;
            p += ':';
        }
    }
    const char *env = std::getenv("PATH");
    p += env ? env : "/usr/local/bin:/usr/bin:/bin";
    return p;
}

// Sole owner of a descriptor: it can't be copied, so each one is closed once, on whichever return
// path is taken. reset() also allows an early close.
struct Fd {
    int fd = -1;
    Fd() = default;
    explicit Fd(int f) : fd(f) {}
    Fd(const Fd &) = delete;
    Fd &operator=(const Fd &) = delete;
    ~Fd() { reset(); }
    void reset()
    {
        if (fd >= 0)
            ::close(fd);
        fd = -1;
    }
};

struct SpawnActions {
    posix_spawn_file_actions_t a;
    SpawnActions() { posix_spawn_file_actions_init(&a); }
    SpawnActions(const SpawnActions &) = delete;
    SpawnActions &operator=(const SpawnActions &) = delete;
    ~SpawnActions() { posix_spawn_file_actions_destroy(&a); }
};

struct SpawnAttr {
    posix_spawnattr_t a;
    SpawnAttr() { posix_spawnattr_init(&a); }
    SpawnAttr(const SpawnAttr &) = delete;
    SpawnAttr &operator=(const SpawnAttr &) = delete;
    ~SpawnAttr() { posix_spawnattr_destroy(&a); }
};

int decode_status(int wstatus)
{
    if (WIFEXITED(wstatus))
        return WEXITSTATUS(wstatus);
    // The shell's convention: a child ended by SIGKILL (9) gives 137.
    if (WIFSIGNALED(wstatus))
        return 128 + WTERMSIG(wstatus);
    return -1;
}

}  // namespace

// With a root of /r, "/sbin/foo" is tried as /r/sbin/foo, then /sbin/foo, then as plain foo along
// PATH. A relative name with a slash skips the root step, and a plain name tries the root's four
// folders before PATH. Empty when nothing executable is found, or when the name ends in a slash
// and does not itself resolve.
std::string resolve_command(std::string_view name)
{
    if (name.empty())
        return {};
    std::string r = root();
    if (name.find('/') != std::string_view::npos) {
        if (name.front() == '/' && !r.empty()) {
            std::string under = r + std::string(name);
            if (is_executable_file(under))
                return under;
        }
        std::string as_given(name);
        if (is_executable_file(as_given))
            return as_given;
        std::size_t slash = name.rfind('/');
        std::string_view base = name.substr(slash + 1);
        return base.empty() ? std::string{} : search_path_env(base);
    }
    if (!r.empty()) {
        for (const char *d : kRootBinDirs) {
            std::string cand = r + d + '/' + std::string(name);
            if (is_executable_file(cand))
                return cand;
        }
    }
    return search_path_env(name);
}

std::string CommandResult::failure() const
{
    // The reasons for a cut come before the status, because the kill normally leaves 137 there,
    // which would read as the command's own failure.
    if (timed_out)
        return "was cut off at its time limit";
    if (truncated)
        return "was cut off at its size cap";
    if (stopped)
        return "was stopped";
    if (status < 0)
        return "could not be run";
    if (status != 0)
        return "failed with status " + std::to_string(status);
    return {};
}

CommandResult run_command(const std::vector<std::string> &argv, const CommandOptions &opts)
{
    CommandResult res;
    if (argv.empty())
        return res;
    // Asked before anything is spawned, so a shutdown already under way starts no new child.
    if (opts.keep_running != nullptr && !opts.keep_running()) {
        res.stopped = true;
        return res;
    }
    std::string prog = resolve_command(argv[0]);
    if (prog.empty())
        return res;

    std::vector<char *> cargv;
    cargv.reserve(argv.size() + 1);
    for (const auto &a : argv)
        cargv.push_back(const_cast<char *>(a.c_str()));
    cargv.push_back(nullptr);

    // The child's environment: ours, with PATH led by the root's folders.
    std::string path_var = "PATH=" + child_path();
    std::vector<char *> cenv;
    // The inherited PATH is dropped rather than followed by a second one, since which of two
    // entries a child would use is not certain.
    for (char **e = environ; e && *e; ++e)
        if (std::strncmp(*e, "PATH=", 5) != 0)
            cenv.push_back(*e);
    cenv.push_back(path_var.data());
    cenv.push_back(nullptr);

    // Output for a file is gathered here first, so that it is bounded like
    // captured output and written only when it came whole.
    const bool to_file = !opts.stdout_file.empty();
    SpawnActions fa;
    Fd rd, wr;
    if (to_file || opts.capture) {
        int p[2];
        // Close-on-exec keeps both pipe ends out of other children started meanwhile; a stray copy
        // of the write end would hold back end of file. The copy made by dup2 for this child's
        // output does not carry the flag.
        if (::pipe2(p, O_CLOEXEC) != 0)
            return res;
        rd.fd = p[0];
        wr.fd = p[1];
        posix_spawn_file_actions_adddup2(&fa.a, wr.fd, STDOUT_FILENO);
    } else {
        posix_spawn_file_actions_addopen(&fa.a, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    }
    // File actions run in the order added, so standard output must already be in place here for
    // standard error to follow it to the same target.
    if (opts.merge_stderr)
        posix_spawn_file_actions_adddup2(&fa.a, STDOUT_FILENO, STDERR_FILENO);
    else if (opts.discard_stderr)
        posix_spawn_file_actions_addopen(&fa.a, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&fa.a, STDIN_FILENO, "/dev/null", O_RDONLY, 0);

    // Its own process group, so that ending it ends whatever it started;
    // default signal handling, whatever the daemon has set.
    SpawnAttr attr;
    sigset_t none, all;
    sigemptyset(&none);
    sigfillset(&all);
    posix_spawnattr_setsigmask(&attr.a, &none);
    posix_spawnattr_setsigdefault(&attr.a, &all);
    posix_spawnattr_setpgroup(&attr.a, 0);
    posix_spawnattr_setflags(&attr.a, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK |
                                          POSIX_SPAWN_SETSIGDEF);

    pid_t pid = -1;
    if (::posix_spawn(&pid, prog.c_str(), &fa.a, &attr.a, cargv.data(), cenv.data()) != 0)
        return res;
    // The parent's own write end has to go, or the read loop below would never see end of file.
    wr.reset();

    using clock = std::chrono::steady_clock;
    const bool bounded = opts.timeout_ms > 0;
    const auto deadline = clock::now() + std::chrono::milliseconds(opts.timeout_ms);
    auto remaining_ms = [&]() -> int {
        // A wait of -1 means no limit to poll(). With a time-out set, less than a whole
        // millisecond left counts as 0, which must_end takes as expired.
        if (!bounded)
            return -1;
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - clock::now());
        return left.count() > 0 ? static_cast<int>(left.count()) : 0;
    };
    // How long one wait for output may last: up to the time-out, and short
    // enough that keep_running is asked often. A signal ends it earlier.
    constexpr int kAskEveryMs = 100;
    auto wait_ms = [&]() -> int {
        int left = remaining_ms();
        if (opts.keep_running == nullptr)
            return left;
        return left < 0 ? kAskEveryMs : std::min(left, kAskEveryMs);
    };
    // True, with the reason noted, once the command must be ended.
    auto must_end = [&]() -> bool {
        // The time-out is looked at first, so it is the reason given when both apply, and
        // keep_running is then not asked.
        if (bounded && remaining_ms() == 0)
            res.timed_out = true;
        else if (opts.keep_running != nullptr && !opts.keep_running())
            res.stopped = true;
        return res.cut();
    };

    if (rd.fd >= 0) {
        char buf[8192];
        while (!must_end()) {
            struct pollfd pfd = {rd.fd, POLLIN, 0};
            int n = ::poll(&pfd, 1, wait_ms());
            if (n < 0) {
                if (errno == EINTR)
                    continue;
                break;
            }
            if (n == 0)
                continue;
            ssize_t got = ::read(rd.fd, buf, sizeof buf);
            if (got < 0) {
                if (errno == EINTR || errno == EAGAIN)
                    continue;
                break;
            }
            if (got == 0)
                break;
            // With a cap of 10000, a first read of 8192 leaves room for 1808; a second of 3000
            // keeps those 1808 bytes and marks the result truncated. Output of exactly the cap is
            // not truncated, as the next read finds end of file.
            std::size_t room = opts.max_output > res.out.size() ? opts.max_output - res.out.size() : 0;
            if (static_cast<std::size_t>(got) > room) {
                res.out.append(buf, room);
                res.truncated = true;
                break;
            }
            res.out.append(buf, static_cast<std::size_t>(got));
        }
    }

    // The end of a command that is waited for in steps is looked for often
    // at first and then every 2 ms: most commands (and a child that has just
    // closed its output) are done within a fraction of that, and are then
    // seen at once rather than after a whole pause.
    const bool in_steps = bounded || opts.keep_running != nullptr;
    int wstatus = 0;
    useconds_t pause_us = 50;
    while (true) {
        // The child has not been reaped yet, so its number still names its group and the negative
        // pid reaches what it started as well. SIGKILL can't be caught, so the wait that follows
        // needs no limit of its own.
        if (res.cut()) {
            ::kill(-pid, SIGKILL);
            while (::waitpid(pid, &wstatus, 0) < 0 && errno == EINTR) {
            }
            res.status = decode_status(wstatus);
            break;
        }
        // Without a time-out or keep_running nothing needs checking meanwhile, so the wait simply
        // blocks; a signal that interrupts it leads to another round.
        pid_t w = ::waitpid(pid, &wstatus, in_steps ? WNOHANG : 0);
        if (w == pid) {
            res.status = decode_status(wstatus);
            break;
        }
        if (w < 0 && errno != EINTR) {
            res.status = -1;
            break;
        }
        // Going round again leads to the kill at the top of the loop. This also covers a child
        // that closed its output but keeps running.
        if (must_end())
            continue;
        if (in_steps) {
            ::usleep(pause_us);
            // The pauses run 50, 100, 200, 400, 800 and 1600 us, then stay at 2000.
            pause_us = std::min<useconds_t>(pause_us * 2, 2000);
        }
    }

    if (to_file) {
        std::string text = std::move(res.out);
        res.out.clear();
        // A cut run leaves the file as it was. A nonzero exit status does not prevent the write,
        // so callers must check it themselves. A failed write replaces the status with -1, even if
        // the command succeeded.
        if (!res.cut()) {
            bool written = opts.append ? append_work_file(opts.stdout_file, text)
                                       : write_work_file(opts.stdout_file, text);
            if (!written)
                res.status = -1;
        }
    }
    return res;
}

CommandResult run_shell(std::string_view fixed_text, const CommandOptions &opts)
{
    // The shell parses the whole text, so any data placed in it is read as shell syntax. /bin/sh
    // is itself looked up under the root first.
    return run_command({"/bin/sh", "-c", std::string(fixed_text)}, opts);
}

}  // namespace kesta
