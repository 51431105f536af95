// sashbasim: the simulated SAS HBAs for tests and fixture hosts.
//
//   sashbasim [--root=DIR] [--topology=PATH] [--log=PATH] [--ready=PATH]
//
// Serves the MPT drivers' management devices of the HBAs the topology
// description names ("/dev/mptctl_sas", "/dev/mpt2ctl" under DIR, default
// KESTA_ROOT) and the SCSI generic devices it names ("/dev/sgN") as Unix
// sockets, the way the SAS discovery library's device layer speaks to a
// served device, and lists the first driver's controllers under
// "/proc/mpt" (ioc0, ioc1, ...). The description (default
// DIR/fixture/sas/topology, see topology.h) is read again for every
// command, so a test changes the topology by rewriting it; a description
// that does not parse leaves the last good one in use. One line per open,
// command and close goes to the log. Runs until SIGTERM or SIGINT.
#include "answer.h"
#include "topology.h"

#include "kesta_paths.h"
#include "sas_device.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <map>
#include <poll.h>
#include <set>
#include <sstream>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <sys/un.h>
#include <unistd.h>
#include <vector>

namespace {

// Set by on_signal and polled by Server::run; volatile sig_atomic_t is the type a handler may
// write while the main flow reads it.
volatile sig_atomic_t g_stop = 0;

void on_signal(int)
{
    g_stop = 1;
}

// An empty string means the option was not given. main then fills in root and topology; an empty
// log or ready path turns that output off.
struct Options {
    std::string root;
    std::string topology;
    std::string log;
    std::string ready;
};

// Owns the log descriptor, so copying is deleted: a second owner would close the same descriptor
// twice. With an empty path or a failed open fd_ stays -1 and line() does nothing.
class Log {
public:
    explicit Log(const std::string &path)
    {
        if (!path.empty())
            fd_ = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    }
    ~Log()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    Log(const Log &) = delete;
    Log &operator=(const Log &) = delete;

    void line(const std::string &s) const
    {
        if (fd_ < 0)
            return;
        // The newline is joined on first so that a line goes out in one append write.
        std::string l = s + "\n";
        (void)!::write(fd_, l.data(), l.size());
    }

private:
    int fd_ = -1;
};

// Returns false only when the open fails; an empty file gives true and an empty string.
bool read_file(const std::string &path, std::string &out)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    std::ostringstream ss;
    ss << in.rdbuf();
    out = ss.str();
    return true;
}

// Creates each prefix that ends before a slash, then the whole path: "/a/b" gives "/a" and "/a/b".
// Starting at 1 skips the leading slash. Results are ignored because existing directories are
// normal.
void make_dirs(const std::string &path)
{
    for (std::size_t i = 1; i <= path.size(); ++i)
        if (i == path.size() || path[i] == '/')
            ::mkdir(path.substr(0, i).c_str(), 0755);
}

int listen_at(const std::string &path)
{
    sockaddr_un sa{};
    // The path must be shorter than sun_path, since the copy below includes the terminating NUL.
    if (path.size() >= sizeof sa.sun_path) {
        std::fprintf(stderr, "sashbasim: socket path too long: %s\n", path.c_str());
        return -1;
    }
    // A socket left by an earlier run would make bind fail, so it is removed. Anything else at the
    // path is left alone, and bind then reports it. lstat keeps a symbolic link from being
    // followed.
    struct stat st {};
    if (::lstat(path.c_str(), &st) == 0 && S_ISSOCK(st.st_mode))
        ::unlink(path.c_str());
    // SOCK_SEQPACKET keeps message boundaries, so in serve one recv takes one command without any
    // framing.
    int fd = ::socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    sa.sun_family = AF_UNIX;
    std::memcpy(sa.sun_path, path.c_str(), path.size() + 1);
    if (::bind(fd, reinterpret_cast<sockaddr *>(&sa), sizeof sa) != 0 || ::listen(fd, 16) != 0) {
        std::fprintf(stderr, "sashbasim: cannot serve %s: %s\n", path.c_str(), std::strerror(errno));
        ::close(fd);
        return -1;
    }
    return fd;
}

struct Client {
    std::string device;
    int number;
};

// Keeps references to the Options and the Log, so both must outlive it; main declares them first.
// Everything runs on one thread, so the maps and the topology need no lock.
class Server {
public:
    Server(const Options &o, const Log &log) : o_(o), log_(log) {}

    ~Server()
    {
        for (auto &[fd, c] : clients_)
            ::close(fd);
        for (auto &[fd, dev] : listeners_) {
            ::close(fd);
            ::unlink(socket_path(dev).c_str());
        }
    }
    Server(const Server &) = delete;
    Server &operator=(const Server &) = delete;

    // On failure the listeners opened so far stay in listeners_, and the destructor closes and
    // unlinks them.
    bool start()
    {
        std::string text, error;
        if (!read_file(o_.topology, text)) {
            std::fprintf(stderr, "sashbasim: cannot read %s\n", o_.topology.c_str());
            return false;
        }
        if (!sashbasim::parse(text, topo_, error)) {
            std::fprintf(stderr, "sashbasim: %s: %s\n", o_.topology.c_str(), error.c_str());
            return false;
        }
        text_ = text;
        // A set, because HBAs naming the same device share one socket, and binding its path twice
        // would fail.
        std::set<std::string> devices;
        for (const auto &h : topo_.hbas) {
            devices.insert(h.device);
            if (h.device == "mptctl_sas")
                make_dirs(kesta::path("/proc/mpt/ioc" + std::to_string(h.controller)));
        }
        // The SCSI generic devices described at the start are served for
        // the whole run; one taken out of the description later answers
        // as gone.
        for (const auto &[n, sg] : topo_.sgs)
            devices.insert("sg" + std::to_string(n));
        make_dirs(kesta::path("/dev"));
        for (const auto &dev : devices) {
            int fd = listen_at(socket_path(dev));
            if (fd < 0)
                return false;
            listeners_[fd] = dev;
        }
        return true;
    }

    void run()
    {
        while (!g_stop) {
            // Rebuilt on each pass because accept_on and drop change clients_. Listeners go first,
            // so a pass accepts before it drops anyone, and a descriptor number freed by drop
            // cannot be reused for a new client while old results are still being walked.
            std::vector<pollfd> fds;
            for (auto &[fd, dev] : listeners_)
                fds.push_back({fd, POLLIN, 0});
            for (auto &[fd, c] : clients_)
                fds.push_back({fd, POLLIN, 0});
            // The timeout bounds the stop delay: a signal landing between the g_stop test and poll
            // is noticed within about 200 ms. An interrupted poll returns -1 and goes back to that
            // test.
            int n = ::poll(fds.data(), fds.size(), 200);
            if (n <= 0)
                continue;
            for (const pollfd &p : fds) {
                // Hangups and errors count too, not just POLLIN; recv in serve then reports them
                // and the client is dropped.
                if (p.revents == 0)
                    continue;
                if (listeners_.count(p.fd) != 0)
                    accept_on(p.fd);
                else
                    serve(p.fd);
            }
        }
    }

private:
    std::string socket_path(const std::string &dev) const { return o_.root + "/dev/" + dev; }

    void accept_on(int lfd)
    {
        int fd = ::accept4(lfd, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0)
            return;
        Client c{listeners_[lfd], ++opened_};
        clients_[fd] = c;
        log_.line("open " + c.device + " conn=" + std::to_string(c.number));
    }

    void drop(int fd)
    {
        auto it = clients_.find(fd);
        if (it == clients_.end())
            return;
        log_.line("close " + it->second.device + " conn=" + std::to_string(it->second.number));
        ::close(fd);
        clients_.erase(it);
    }

    // The description as it is now; the last good one when it is broken.
    void reload()
    {
        std::string text, error;
        // Parsed into a separate object so that a failed parse cannot leave topo_ half changed.
        sashbasim::Topology fresh;
        if (!read_file(o_.topology, text)) {
            log_.line("topology unreadable; keeping the last one");
            return;
        }
        // Unchanged text skips the parse. text_ changes only on success, so a broken description
        // is parsed and logged again at each command until it is mended. Listeners are not touched
        // here: a device added later gets no socket.
        if (text == text_)
            return;
        if (!sashbasim::parse(text, fresh, error)) {
            log_.line("topology " + error + "; keeping the last one");
            return;
        }
        topo_ = std::move(fresh);
        text_ = std::move(text);
    }

    void serve(int fd)
    {
        std::vector<uint8_t> msg(sizeof(kesta::sas::DevRequest) + kesta::sas::kMaxDevBuffer + 1);
        // A message longer than msg is cut by recv, and its size field then disagrees with what
        // arrived.
        ssize_t n = ::recv(fd, msg.data(), msg.size(), 0);
        if (n <= 0) {
            drop(fd);
            return;
        }
        // Refers into clients_, so it must not be used after drop, which erases the entry; the log
        // lines below come first for that reason.
        const Client &c = clients_[fd];
        const std::size_t got = static_cast<std::size_t>(n);
        kesta::sas::DevRequest rq{};
        if (got < sizeof rq) {
            log_.line("cmd conn=" + std::to_string(c.number) + " short message");
            drop(fd);
            return;
        }
        std::memcpy(&rq, msg.data(), sizeof rq);
        // The header must state exactly the bytes that follow it: with 100 bytes after the header,
        // rq.size must be 100. The short-message test above keeps this subtraction from wrapping.
        if (rq.size != got - sizeof rq) {
            log_.line("cmd conn=" + std::to_string(c.number) + " size mismatch");
            drop(fd);
            return;
        }
        std::vector<uint8_t> buf(msg.begin() + sizeof rq, msg.begin() + static_cast<std::ptrdiff_t>(got));
        reload();
        sashbasim::Reply r = sashbasim::answer(topo_, c.device, rq.request, buf, ++served_);
        log_.line("cmd conn=" + std::to_string(c.number) + " " + r.log);
        // The reply states rq.size while the second part sends buf.size(), so answer must keep the
        // buffer's length. An untouched buffer sends the header alone with size 0.
        kesta::sas::DevReply rp{r.result, r.error, r.touched ? rq.size : 0};
        iovec iov[2] = {{&rp, sizeof rp}, {buf.data(), r.touched ? buf.size() : 0}};
        msghdr mh{};
        mh.msg_iov = iov;
        mh.msg_iovlen = 2;
        // Both parts leave as one record. A client that has gone gives an error here, not a
        // signal, and is dropped.
        if (::sendmsg(fd, &mh, MSG_NOSIGNAL) < 0)
            drop(fd);
    }

    const Options &o_;
    const Log &log_;
    sashbasim::Topology topo_;
    std::string text_;  // the description topo_ was read from
    std::map<int, std::string> listeners_;
    std::map<int, Client> clients_;
    int opened_ = 0;
    uint32_t served_ = 0;
};

}  // namespace

int main(int argc, char **argv)
{
    Options o;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        // Matches only at the start of the argument: "--root=/tmp/x" puts "/tmp/x" in out. A bare
        // "--root" matches nothing and ends in the usage error; a repeated option keeps its last
        // value.
        auto value = [&](const char *name, std::string &out) {
            std::string p = std::string("--") + name + "=";
            if (a.rfind(p, 0) != 0)
                return false;
            out = a.substr(p.size());
            return true;
        };
        if (!value("root", o.root) && !value("topology", o.topology) && !value("log", o.log) &&
            !value("ready", o.ready)) {
            std::fprintf(stderr, "sashbasim: unexpected argument %s\n", a.c_str());
            return 2;
        }
    }
    // Must come before the kesta::root and kesta::path calls below, so that --root wins over an
    // inherited KESTA_ROOT.
    if (!o.root.empty())
        ::setenv("KESTA_ROOT", o.root.c_str(), 1);
    o.root = kesta::root();
    if (o.root.empty()) {
        // Never on a real host's own /dev.
        std::fprintf(stderr, "sashbasim: no root: give --root or set KESTA_ROOT\n");
        return 2;
    }
    if (o.topology.empty())
        o.topology = kesta::path("/fixture/sas/topology");

    struct sigaction sa {};
    sa.sa_handler = on_signal;
    ::sigaction(SIGTERM, &sa, nullptr);
    ::sigaction(SIGINT, &sa, nullptr);
    std::signal(SIGPIPE, SIG_IGN);

    Log log(o.log);
    Server server(o, log);
    if (!server.start())
        return 1;
    // Created only once every socket is listening, so whoever waits for this file can connect at
    // once.
    if (!o.ready.empty()) {
        int fd = ::open(o.ready.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (fd >= 0)
            ::close(fd);
    }
    server.run();
    return 0;
}
