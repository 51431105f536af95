/*
 * Serves a set of exclusive packet devices from one thread: run() creates the sockets, then polls
 * listeners, clients, the control socket and the services' own descriptors. A device has a
 * listener while free and a client while held; reset_until_ and busy_ hold back new listeners, so
 * code that frees a device must look at both. Packets pass from read_client() to the services in
 * the order they were added, and answers leave through send(). Nothing here locks, so a slow
 * service holds up the whole loop.
 */
#include "sim.h"

#include "kesta_paths.h"

#include <cctype>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace mpsim {
namespace {

volatile sig_atomic_t g_stop = 0;
void on_stop(int) { g_stop = 1; }

bool fill_addr(const std::string &p, sockaddr_un &sa)
{
    if (p.size() >= sizeof sa.sun_path)
        return false;
    std::memset(&sa, 0, sizeof sa);
    sa.sun_family = AF_UNIX;
    std::memcpy(sa.sun_path, p.c_str(), p.size() + 1);
    return true;
}

int listen_unix(const std::string &p, int type)
{
    sockaddr_un sa;
    if (!fill_addr(p, sa))
        return -1;
    ::unlink(p.c_str());
    // SOCK_NONBLOCK matters to accept_client(), which accepts in a loop until the queue is empty;
    // on a blocking listener its last accept4() would hang the simulator. The path is unlinked
    // first because bind() fails on a socket file left by an earlier run.
    int fd = ::socket(AF_UNIX, type | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0)
        return -1;
    if (::bind(fd, reinterpret_cast<sockaddr *>(&sa), sizeof sa) != 0 || ::listen(fd, 1) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

std::vector<std::string> split_words(const std::string &line)
{
    std::vector<std::string> w;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t'))
            ++i;
        if (i >= line.size())
            break;
        std::size_t j = line.find_first_of(" \t", i);
        if (j == std::string::npos)
            j = line.size();
        w.push_back(line.substr(i, j - i));
        i = j;
    }
    return w;
}

}  // namespace

double now_seconds()
{
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

std::string hex_cmd(uint16_t cmd)
{
    char b[8];
    std::snprintf(b, sizeof b, "0x%04x", cmd);
    return b;
}

std::string hex(const uint8_t *p, std::size_t n)
{
    static const char d[] = "0123456789abcdef";
    std::string o;
    for (std::size_t i = 0; i < n; ++i) {
        o += d[p[i] >> 4];
        o += d[p[i] & 15];
    }
    return o;
}

bool parse_hex(const std::string &text, std::vector<uint8_t> &out)
{
    static const char d[] = "0123456789abcdef";
    if (text.size() % 2 != 0)
        return false;
    out.clear();
    for (std::size_t i = 0; i < text.size(); i += 2) {
        const char *hi = std::strchr(d, std::tolower(static_cast<unsigned char>(text[i])));
        const char *lo = std::strchr(d, std::tolower(static_cast<unsigned char>(text[i + 1])));
        // strchr() also finds the terminating NUL of the digit table, so without the two tests for
        // it a NUL byte in the text would pass as a digit of value 16.
        if (hi == nullptr || lo == nullptr || *hi == '\0' || *lo == '\0')
            return false;
        out.push_back(static_cast<uint8_t>((hi - d) << 4 | (lo - d)));
    }
    return true;
}

Sim::Sim(Options o) : opt_(std::move(o))
{
    // n equals the device's position in devs_, which device() and the owners list in run() rely
    // on. No device socket is opened here; the listeners appear in run().
    for (int n = 0; n < kesta::kChannelDeviceCount; ++n) {
        Device d;
        d.n = n;
        d.path = opt_.root + kesta::channel_device_path(n);
        devs_.push_back(d);
    }
    if (!opt_.log_path.empty())
        log_fd_ = ::open(opt_.log_path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
}

Sim::~Sim()
{
    for (Device &d : devs_) {
        if (d.client_fd >= 0)
            ::close(d.client_fd);
        close_listener(d);
        ::unlink(d.path.c_str());
    }
    if (control_fd_ >= 0) {
        ::close(control_fd_);
        ::unlink(opt_.control_path.c_str());
    }
    if (log_fd_ >= 0)
        ::close(log_fd_);
}

Device *Sim::device(int n)
{
    return n >= 0 && n < static_cast<int>(devs_.size()) ? &devs_[n] : nullptr;
}

void Sim::log_line(const std::string &line)
{
    if (log_fd_ < 0)
        return;
    std::string l = line + "\n";
    (void)!::write(log_fd_, l.data(), l.size());
}

bool Sim::make_listener(Device &d)
{
    d.listen_fd = listen_unix(d.path, SOCK_SEQPACKET);
    return d.listen_fd >= 0;
}

void Sim::close_listener(Device &d)
{
    // The socket file stays in place, so a client that connects while the device is held or busy
    // is refused; reset() unlinks the file as well, and then the path is gone. Setting -1 keeps a
    // second call from closing a descriptor number that has been reused.
    if (d.listen_fd >= 0)
        ::close(d.listen_fd);
    d.listen_fd = -1;
}

void Sim::accept_client(Device &d)
{
    int c = ::accept4(d.listen_fd, nullptr, nullptr, SOCK_CLOEXEC);
    if (c < 0)
        return;
    // Exclusive: stop listening while this client holds the device, so a
    // second opener is refused.
    d.client_fd = c;
    log_line("open dev=" + std::to_string(d.n));
    // A connection that raced in before the listener closed has already
    // been told its open succeeded, which a real device never does. Serve it
    // as the next free device, where the real opener would have landed, or
    // turn it away when none is free.
    for (int extra; (extra = ::accept4(d.listen_fd, nullptr, nullptr, SOCK_CLOEXEC)) >= 0;) {
        Device *spare = nullptr;
        // The search runs from the highest device down. With devices 0 to 3, an extra connection
        // on 0 goes to 3, or to 2 when 3 is held. A device without a listener is passed over.
        for (auto it = devs_.rbegin(); it != devs_.rend() && spare == nullptr; ++it)
            if (&*it != &d && it->client_fd < 0 && it->listen_fd >= 0)
                spare = &*it;
        if (spare == nullptr) {
            ::close(extra);
            continue;
        }
        close_listener(*spare);
        spare->client_fd = extra;
        log_line("open dev=" + std::to_string(spare->n));
    }
    close_listener(d);
}

void Sim::drop_client(Device &d)
{
    if (d.client_fd < 0)
        return;
    ::close(d.client_fd);
    // Cleared before the services are told, so a send() to this device from on_client_gone()
    // returns false and does not write to a closed descriptor.
    d.client_fd = -1;
    log_line("close dev=" + std::to_string(d.n));
    for (auto &s : services_)
        s->on_client_gone(*this, d);
    if (reset_until_ == 0 && !busy_)
        make_listener(d);
}

bool Sim::send(Device &dev, const void *pkt, std::size_t len)
{
    if (dev.client_fd < 0)
        return false;
    // A packet shorter than the header is still logged, with the fields it lacks shown as zero.
    // The line is written before the send, so a tx line tells of an attempt, and the return value
    // tells whether the packet went out whole.
    pkt_hdr h{};
    std::memcpy(&h, pkt, std::min(len, sizeof h));
    char line[160];
    std::snprintf(line, sizeof line, "tx dev=%d cmd=%s seq=%u svc=%u len=%zu", dev.n,
                  hex_cmd(h.cmd).c_str(), h.seq, h.svc, len);
    log_line(line);
    // MSG_DONTWAIT makes a full client queue a failed send where it would otherwise stall all the
    // devices, and MSG_NOSIGNAL turns a departed client into an error without SIGPIPE.
    return ::send(dev.client_fd, pkt, len, MSG_NOSIGNAL | MSG_DONTWAIT) == static_cast<ssize_t>(len);
}

void Sim::read_client(Device &d)
{
    uint8_t buf[8192];
    ssize_t n = ::recv(d.client_fd, buf, sizeof buf, MSG_DONTWAIT);
    if (n < 0 && (errno == EAGAIN || errno == EINTR))
        return;
    if (n <= 0) {
        drop_client(d);
        return;
    }
    pkt_hdr h{};
    std::memcpy(&h, buf, std::min<std::size_t>(n, sizeof h));
    char line[160];
    std::snprintf(line, sizeof line, "rx dev=%d cmd=%s seq=%u svc=%u len=%zd", d.n,
                  hex_cmd(h.cmd).c_str(), h.seq, h.svc, n);
    log_line(line);
    for (auto &s : services_)
        if (s->on_packet(*this, d, buf, static_cast<std::size_t>(n)))
            return;
    log_line("unhandled dev=" + std::to_string(d.n) + " cmd=" + hex_cmd(h.cmd));
}

void Sim::reset(double seconds)
{
    for (Device &d : devs_) {
        // drop_client() may open a new listener here, because reset_until_ is set after this loop.
        // The listener is therefore closed after it and the socket file removed last; the other
        // way round, the device could still be opened during the reset.
        drop_client(d);
        close_listener(d);
        ::unlink(d.path.c_str());
    }
    reset_until_ = now_seconds() + seconds;
    log_line("reset");
}

// The core's commands: quit; status ("ok held N..." for the devices held);
// reset SECONDS; drop DEV (its client); busy on|off (free devices refuse
// new users, as when others hold them). Anything else goes to the service
// named by the first word.
std::string Sim::control(const std::vector<std::string> &w)
{
    if (w.empty())
        return "err empty";
    if (w[0] == "quit") {
        quit_ = true;
        return "ok";
    }
    if (w[0] == "status") {
        std::string r = "ok held";
        for (const Device &d : devs_)
            if (d.client_fd >= 0)
                r += " " + std::to_string(d.n);
        return r;
    }
    if (w[0] == "busy" && w.size() == 2) {
        // Every free device refuses new users (as held by others), or no
        // longer does.
        busy_ = w[1] == "on";
        // Held devices keep their clients: closing an absent listener does nothing, and
        // drop_client() looks at busy_ when they are freed. Switching busy off during a reset
        // opens nothing, since run() does that when the reset ends.
        for (Device &d : devs_) {
            if (busy_)
                close_listener(d);
            else if (d.client_fd < 0 && d.listen_fd < 0 && reset_until_ == 0)
                make_listener(d);
        }
        return "ok";
    }
    if (w[0] == "reset" && w.size() == 2) {
        reset(std::strtod(w[1].c_str(), nullptr));
        return "ok";
    }
    if (w[0] == "drop" && w.size() == 2) {
        Device *d = device(std::atoi(w[1].c_str()));
        if (d == nullptr)
            return "err no such device";
        drop_client(*d);
        return "ok";
    }
    for (auto &s : services_) {
        if (w[0] != s->name())
            continue;
        std::string reply;
        if (s->control(*this, w, reply))
            return reply;
        return "err unknown " + w[0] + " command";
    }
    return "err unknown command";
}

void Sim::handle_control_client(int fd)
{
    // One command line per connection, answered with one line.
    std::string line;
    char c;
    double deadline = now_seconds() + 2;
    while (now_seconds() < deadline) {
        ssize_t n = ::read(fd, &c, 1);
        if (n == 1) {
            if (c == '\n')
                break;
            line += c;
            continue;
        }
        if (n == 0)
            break;
        if (errno != EAGAIN && errno != EINTR)
            break;
        pollfd p{fd, POLLIN, 0};
        ::poll(&p, 1, 100);
    }
    std::string reply = control(split_words(line)) + "\n";
    (void)!::write(fd, reply.data(), reply.size());
    ::close(fd);
}

int Sim::run()
{
    struct sigaction sa {};
    sa.sa_handler = on_stop;
    ::sigaction(SIGTERM, &sa, nullptr);
    ::sigaction(SIGINT, &sa, nullptr);
    ::signal(SIGPIPE, SIG_IGN);

    std::filesystem::create_directories(std::filesystem::path(devs_[0].path).parent_path());
    for (Device &d : devs_)
        if (!make_listener(d)) {
            std::fprintf(stderr, "mpsim: cannot create %s: %s\n", d.path.c_str(), std::strerror(errno));
            return 1;
        }
    if (!opt_.control_path.empty()) {
        control_fd_ = listen_unix(opt_.control_path, SOCK_STREAM);
        if (control_fd_ < 0) {
            std::fprintf(stderr, "mpsim: cannot create control socket %s\n", opt_.control_path.c_str());
            return 1;
        }
    }
    if (!opt_.ready_path.empty()) {
        int fd = ::open(opt_.ready_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (fd >= 0)
            ::close(fd);
    }

    double next_tick = now_seconds() + 0.1;
    while (!g_stop && !quit_) {
        if (reset_until_ != 0 && now_seconds() >= reset_until_) {
            reset_until_ = 0;
            for (Device &d : devs_)
                if (d.client_fd < 0 && !busy_)
                    make_listener(d);
            log_line("devices back");
        }
        std::vector<pollfd> fds;
        std::vector<std::pair<int, bool>> owners;  // device index, is client
        for (Device &d : devs_) {
            if (d.listen_fd >= 0) {
                fds.push_back({d.listen_fd, POLLIN, 0});
                owners.push_back({d.n, false});
            }
            if (d.client_fd >= 0) {
                fds.push_back({d.client_fd, POLLIN, 0});
                owners.push_back({d.n, true});
            }
        }
        // fds holds the device descriptors at 0 to own - 1, matched one to one by owners, then the
        // control socket at index own if there is one, then the services' descriptors from
        // svc_first on. The code after poll() finds each part by these positions.
        std::size_t own = fds.size();
        if (control_fd_ >= 0)
            fds.push_back({control_fd_, POLLIN, 0});
        std::size_t svc_first = fds.size();
        std::vector<pollfd> svc_fds;
        for (auto &s : services_)
            s->add_poll_fds(svc_fds);
        fds.insert(fds.end(), svc_fds.begin(), svc_fds.end());

        int rc = ::poll(fds.data(), fds.size(), 50);
        if (rc < 0 && errno != EINTR)
            break;
        if (rc > 0) {
            for (std::size_t i = 0; i < own; ++i) {
                if (fds[i].revents == 0)
                    continue;
                // An earlier handler in this round may have closed or replaced this descriptor,
                // for instance when an extra connection took over a spare device. The entry counts
                // only if the device still holds the same descriptor number.
                Device &d = devs_[owners[i].first];
                if (!owners[i].second) {
                    if (d.listen_fd == fds[i].fd)
                        accept_client(d);
                } else if (d.client_fd == fds[i].fd) {
                    read_client(d);
                }
            }
            if (control_fd_ >= 0 && (fds[own].revents & POLLIN)) {
                int c = ::accept4(control_fd_, nullptr, nullptr, SOCK_CLOEXEC);
                if (c >= 0)
                    handle_control_client(c);
            }
            // Each service gets the descriptors of all the services and has to pick out its own.
            // The call follows activity on any descriptor, so the revents passed here may all be
            // zero.
            std::vector<pollfd> ready(fds.begin() + svc_first, fds.end());
            for (auto &s : services_)
                s->on_poll(*this, ready);
        }
        if (now_seconds() >= next_tick) {
            // Counted from now and not from the missed time, so a long stall gives one tick and no
            // burst to catch up.
            next_tick = now_seconds() + 0.1;
            for (auto &s : services_)
                s->tick(*this);
        }
    }
    return 0;
}

}  // namespace mpsim
