#include "mpsim_process.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <spawn.h>
#include <stdexcept>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char **environ;

namespace fs = std::filesystem;

namespace kesta::testing {

MpsimProcess::MpsimProcess(const std::vector<std::string> &args)
{
    std::string tmpl = (fs::temp_directory_path() / "kesta-mpsim-XXXXXX").string();
    if (::mkdtemp(tmpl.data()) == nullptr)
        throw std::runtime_error("mkdtemp failed");
    dir_ = tmpl;
    log_ = dir_ + "/packets.log";
    control_ = dir_ + "/ctl";
    std::string ready = dir_ + "/ready";

    std::vector<std::string> argv_s = {std::string(KESTA_BINARY_DIR) + "/bin/mpsim",
                                       "--control=" + control_, "--log=" + log_,
                                       "--ready=" + ready};
    argv_s.insert(argv_s.end(), args.begin(), args.end());
    std::vector<char *> argv;
    for (auto &a : argv_s)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    if (::posix_spawn(&pid_, argv[0], nullptr, nullptr, argv.data(), environ) != 0)
        throw std::runtime_error("cannot start mpsim");
    for (int i = 0; i < 500 && !fs::exists(ready); ++i) {
        int st;
        if (::waitpid(pid_, &st, WNOHANG) == pid_) {
            pid_ = -1;
            throw std::runtime_error("mpsim exited at start");
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (!fs::exists(ready))
        throw std::runtime_error("mpsim did not come up");
}

MpsimProcess::~MpsimProcess()
{
    if (pid_ > 0) {
        ::kill(pid_, SIGTERM);
        int st;
        while (::waitpid(pid_, &st, 0) < 0 && errno == EINTR) {
        }
    }
    std::error_code ec;
    fs::remove_all(dir_, ec);
}

std::string MpsimProcess::ctl(const std::string &command) const
{
    sockaddr_un sa{};
    sa.sun_family = AF_UNIX;
    std::strncpy(sa.sun_path, control_.c_str(), sizeof sa.sun_path - 1);
    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0 || ::connect(fd, reinterpret_cast<sockaddr *>(&sa), sizeof sa) != 0) {
        if (fd >= 0)
            ::close(fd);
        return "err cannot connect";
    }
    std::string line = command + "\n";
    (void)!::write(fd, line.data(), line.size());
    std::string reply;
    char buf[256];
    ssize_t n;
    while ((n = ::read(fd, buf, sizeof buf)) > 0)
        reply.append(buf, static_cast<std::size_t>(n));
    ::close(fd);
    while (!reply.empty() && reply.back() == '\n')
        reply.pop_back();
    return reply;
}

std::vector<std::string> MpsimProcess::log_lines() const
{
    std::vector<std::string> lines;
    std::ifstream in(log_);
    for (std::string l; std::getline(in, l);)
        lines.push_back(l);
    return lines;
}

}  // namespace kesta::testing
