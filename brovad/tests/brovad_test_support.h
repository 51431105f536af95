// What brovad's tests share: the master agent behind the simulated
// processor's AgentX relay, waits on the processor's packet log and the
// captured syslog, AgentX PDUs built by hand, and the daemon run under the
// subreaper tool.
#pragma once

#include "fixture_host.h"
#include "mpsim_process.h"
#include "syslog_capture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <poll.h>
#include <spawn.h>
#include <string>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char **environ;

namespace brovad_test {

using Bytes = std::vector<uint8_t>;

inline void pause_ms(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

inline sockaddr_un unix_address(const std::string &path)
{
    sockaddr_un sa{};
    sa.sun_family = AF_UNIX;
    std::strncpy(sa.sun_path, path.c_str(), sizeof sa.sun_path - 1);
    return sa;
}

// A connected Unix stream client, or -1.
inline int connect_stream(const std::string &path)
{
    sockaddr_un sa = unix_address(path);
    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd >= 0 && ::connect(fd, reinterpret_cast<sockaddr *>(&sa), sizeof sa) != 0) {
        ::close(fd);
        fd = -1;
    }
    return fd;
}

// Exactly `n` bytes from a stream within `ms`; fewer when it closes or the
// time is up.
inline Bytes read_bytes(int fd, std::size_t n, int ms = 3000)
{
    Bytes out;
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (out.size() < n && std::chrono::steady_clock::now() < end) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 50) <= 0)
            continue;
        uint8_t buf[8192];
        ssize_t r = ::recv(fd, buf, std::min(sizeof buf, n - out.size()), 0);
        if (r <= 0)
            break;
        out.insert(out.end(), buf, buf + r);
    }
    return out;
}

// True when the peer of `fd` closes within `ms` (what it sends meanwhile
// is discarded).
inline bool closed_within(int fd, int ms)
{
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < end) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 50) <= 0)
            continue;
        uint8_t buf[4096];
        if (::recv(fd, buf, sizeof buf, MSG_DONTWAIT) == 0)
            return true;
    }
    return false;
}

// The AgentX master the simulated processor relays to: a listening socket
// in the test root and the connections it accepted, the latest one first
// in line.
class FakeMaster {
public:
    explicit FakeMaster(const kesta::testing::FixtureHost &host) : path_(host.at("/master.sock"))
    {
        sockaddr_un sa = unix_address(path_);
        listen_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        EXPECT_EQ(::bind(listen_, reinterpret_cast<sockaddr *>(&sa), sizeof sa), 0);
        EXPECT_EQ(::listen(listen_, 8), 0);
    }
    ~FakeMaster()
    {
        while (!conns_.empty())
            drop();
        ::close(listen_);
    }
    FakeMaster(const FakeMaster &) = delete;
    FakeMaster &operator=(const FakeMaster &) = delete;

    const std::string &path() const { return path_; }
    std::string arg() const { return "--agentx=" + path_; }

    // The processor's next connection (made when a hello is accepted).
    bool accept_within(int ms = 3000)
    {
        for (int waited = 0; waited < ms; waited += 10) {
            int c = ::accept4(listen_, nullptr, nullptr, SOCK_CLOEXEC);
            if (c >= 0) {
                conns_.push_back(c);
                return true;
            }
            pause_ms(10);
        }
        return false;
    }
    // The latest connection, -1 when none.
    int conn() const { return conns_.empty() ? -1 : conns_.back(); }
    // Closes the latest connection.
    void drop()
    {
        if (conns_.empty())
            return;
        ::close(conns_.back());
        conns_.pop_back();
    }

private:
    std::string path_;
    int listen_ = -1;
    std::vector<int> conns_;
};

// An AgentX PDU of `len` bytes (at least the 20-byte header): version 1,
// `type`, host byte order, the payload length in the header, the payload
// filled with `fill`.
inline Bytes pdu(uint8_t type, std::size_t len, uint8_t fill = 0xA5, uint32_t packet_id = 1)
{
    Bytes p(len, fill);
    p[0] = 1;
    p[1] = type;
    p[2] = 0;
    p[3] = 0;
    uint32_t zero = 0, payload = static_cast<uint32_t>(len - 20);
    std::memcpy(p.data() + 4, &zero, 4);
    std::memcpy(p.data() + 8, &zero, 4);
    std::memcpy(p.data() + 12, &packet_id, 4);
    std::memcpy(p.data() + 16, &payload, 4);
    return p;
}

inline std::string to_hex(const Bytes &b)
{
    static const char d[] = "0123456789abcdef";
    std::string s;
    for (uint8_t c : b) {
        s += d[c >> 4];
        s += d[c & 15];
    }
    return s;
}

// Lines of the processor's packet log that contain `text`.
inline std::vector<std::string> log_matching(const kesta::testing::MpsimProcess &sim, const std::string &text)
{
    std::vector<std::string> out;
    for (const std::string &l : sim.log_lines())
        if (l.find(text) != std::string::npos)
            out.push_back(l);
    return out;
}

// Waits until the packet log holds `count` lines containing `text`.
inline bool wait_log(const kesta::testing::MpsimProcess &sim, const std::string &text, std::size_t count = 1,
                     int ms = 5000)
{
    for (int waited = 0; waited < ms; waited += 10) {
        if (log_matching(sim, text).size() >= count)
            return true;
        pause_ms(10);
    }
    return false;
}

inline bool wait_status(const kesta::testing::MpsimProcess &sim, const std::string &status, int ms = 5000)
{
    for (int waited = 0; waited < ms; waited += 10) {
        if (sim.ctl("status") == status)
            return true;
        pause_ms(10);
    }
    return false;
}

// The captured syslog lines, kept as they come.
class Syslog {
public:
    explicit Syslog(const kesta::testing::FixtureHost &host) : cap_(host) {}

    const std::vector<std::string> &lines()
    {
        for (std::string l = cap_.next(); !l.empty(); l = cap_.next())
            lines_.push_back(l);
        return lines_;
    }
    // Lines ending in `text` (after the "ident[pid]: " of the line).
    std::vector<std::string> ending(const std::string &text)
    {
        std::vector<std::string> out;
        for (const std::string &l : lines())
            if (l.size() >= text.size() && l.compare(l.size() - text.size(), text.size(), text) == 0)
                out.push_back(l);
        return out;
    }
    bool wait_ending(const std::string &text, std::size_t count = 1, int ms = 5000)
    {
        for (int waited = 0; waited < ms; waited += 10) {
            if (ending(text).size() >= count)
                return true;
            pause_ms(10);
        }
        return false;
    }
    void clear()
    {
        lines();
        lines_.clear();
    }

private:
    kesta::testing::SyslogCapture cap_;
    std::vector<std::string> lines_;
};

// A channel device that takes fewer bytes than it is sent: a file whose
// writes stop `room` bytes in, as the file-size limit cuts a write short.
// The limit holds for this process while the device exists.
class ShortWriteDevice {
public:
    ShortWriteDevice(const kesta::testing::FixtureHost &host, rlim_t room)
    {
        fd_ = ::open(host.at("/short-device").c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        EXPECT_GE(fd_, 0);
        old_signal_ = ::signal(SIGXFSZ, SIG_IGN);
        EXPECT_EQ(::getrlimit(RLIMIT_FSIZE, &old_limit_), 0);
        struct rlimit cut = old_limit_;
        cut.rlim_cur = room;
        EXPECT_EQ(::setrlimit(RLIMIT_FSIZE, &cut), 0);
    }
    ~ShortWriteDevice()
    {
        ::setrlimit(RLIMIT_FSIZE, &old_limit_);
        ::signal(SIGXFSZ, old_signal_);
        ::close(fd_);
    }
    ShortWriteDevice(const ShortWriteDevice &) = delete;
    ShortWriteDevice &operator=(const ShortWriteDevice &) = delete;

    int fd() const { return fd_; }

private:
    int fd_ = -1;
    struct rlimit old_limit_ {};
    sighandler_t old_signal_ = SIG_DFL;
};

// The brovad daemon started (without options unless given) under the
// subreaper tool, so that stopping it stops every process it forked. Its
// clock runs `scale` times faster. It is up once `socket` (a host path) is
// there.
class BrovadDaemon {
public:
    explicit BrovadDaemon(const kesta::testing::FixtureHost &host, const char *scale = "25",
                          const std::vector<std::string> &options = {}, const char *socket = "/var/agentx/bmc")
        : socket_(host.at(socket))
    {
        std::filesystem::create_directories(host.at("/var"));
        std::string bin = std::string(KESTA_BINARY_DIR) + "/bin/";
        std::vector<std::string> args = {bin + "subreaper", bin + "brovad"};
        args.insert(args.end(), options.begin(), options.end());
        std::vector<char *> argv;
        for (auto &a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        std::vector<std::string> env_s;
        for (char **e = environ; *e != nullptr; ++e)
            if (std::strncmp(*e, "KESTA_TIME_SCALE=", 17) != 0)
                env_s.push_back(*e);
        env_s.push_back(std::string("KESTA_TIME_SCALE=") + scale);
        std::vector<char *> env;
        for (auto &e : env_s)
            env.push_back(e.data());
        env.push_back(nullptr);
        if (::posix_spawn(&pid_, argv[0], nullptr, nullptr, argv.data(), env.data()) != 0)
            pid_ = -1;
        for (int i = 0; i < 500 && !std::filesystem::exists(socket_); ++i)
            pause_ms(10);
    }
    ~BrovadDaemon()
    {
        if (pid_ <= 0)
            return;
        ::kill(pid_, SIGTERM);
        int st;
        while (::waitpid(pid_, &st, 0) < 0 && errno == EINTR) {
        }
    }
    BrovadDaemon(const BrovadDaemon &) = delete;
    BrovadDaemon &operator=(const BrovadDaemon &) = delete;

    bool listening() const { return std::filesystem::exists(socket_); }
    // True when every process of the daemon has ended within `ms`.
    bool ended_within(int ms)
    {
        for (int waited = 0; waited < ms && pid_ > 0; waited += 10) {
            int st;
            if (::waitpid(pid_, &st, WNOHANG) == pid_)
                pid_ = -1;
            else
                pause_ms(10);
        }
        return pid_ <= 0;
    }
    int connect() const { return connect_stream(socket_); }
    const std::string &socket_path() const { return socket_; }

private:
    pid_t pid_ = -1;
    std::string socket_;
};

}  // namespace brovad_test
