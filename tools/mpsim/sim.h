// The simulated management processor: the channel devices as SOCK_SEQPACKET
// sockets under the root, each held by one client at a time, and services
// that answer the packets clients write. Each service is its own handler;
// the core only moves packets, keeps exclusivity and runs the control
// socket.
#pragma once

#include "kesta_channel.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>
#include <poll.h>

namespace mpsim {

struct Device {
    int n = 0;
    std::string path;    // the socket's path under the root
    int listen_fd = -1;  // -1 while a client holds it or while reset
    int client_fd = -1;
};

class Sim;

class Service {
public:
    Service() = default;
    virtual ~Service() = default;
    Service(const Service &) = delete;
    Service &operator=(const Service &) = delete;

    virtual const char *name() const = 0;
    // A packet from the client of `dev`; true when this service took it.
    virtual bool on_packet(Sim &sim, Device &dev, const uint8_t *pkt, std::size_t len) = 0;
    // The client of `dev` closed or was dropped.
    virtual void on_client_gone(Sim &, Device &) {}
    // Extra descriptors to wait on, and their readiness.
    virtual void add_poll_fds(std::vector<pollfd> &) {}
    virtual void on_poll(Sim &, const std::vector<pollfd> &) {}
    // A control command addressed to this service (first word its name);
    // true when understood, with the reply text.
    virtual bool control(Sim &, const std::vector<std::string> &, std::string &) { return false; }
    // Called about every 100 ms.
    virtual void tick(Sim &) {}
};

struct Options {
    std::string root;
    std::string control_path;  // empty: no control socket
    std::string log_path;      // packet log, one line per packet
    std::string ready_path;    // touched once the devices exist
};

class Sim {
public:
    explicit Sim(Options o);
    ~Sim();
    Sim(const Sim &) = delete;
    Sim &operator=(const Sim &) = delete;

    void add_service(std::unique_ptr<Service> s) { services_.push_back(std::move(s)); }
    int run();  // until SIGTERM/SIGINT or "quit"

    // Sends one packet to the client of device n (logged as "tx").
    bool send(Device &dev, const void *pkt, std::size_t len);
    Device *device(int n);
    std::vector<Device> &devices() { return devs_; }
    // Drops the client of `dev` (the services hear of it).
    void drop_client(Device &dev);
    // Every device gone for `seconds` (clients dropped, sockets removed),
    // then back.
    void reset(double seconds);
    // Appends a line to the packet log.
    void log_line(const std::string &line);

private:
    bool make_listener(Device &d);
    void close_listener(Device &d);
    void accept_client(Device &d);
    void read_client(Device &d);
    void handle_control_client(int fd);
    std::string control(const std::vector<std::string> &words);

    Options opt_;
    std::vector<Device> devs_;
    std::vector<std::unique_ptr<Service>> services_;
    int control_fd_ = -1;
    int log_fd_ = -1;
    bool quit_ = false;
    double reset_until_ = 0;  // monotonic seconds; 0 when not in reset
    bool busy_ = false;       // every free device refuses new users
};

double now_seconds();
std::string hex_cmd(uint16_t cmd);
// Bytes as lowercase hexadecimal, and back (false for text that is not an
// even number of hexadecimal digits).
std::string hex(const uint8_t *p, std::size_t n);
bool parse_hex(const std::string &text, std::vector<uint8_t> &out);

// Settings given as --name=value on the command line; each service reads
// its own.
using Config = std::map<std::string, std::string>;

// Services.
std::unique_ptr<Service> make_netsettings_service(const Config &cfg);
std::unique_ptr<Service> make_agentx_service(const Config &cfg);
std::unique_ptr<Service> make_healthlog_service(const Config &cfg);
std::unique_ptr<Service> make_ipmi_service(const Config &cfg);
std::unique_ptr<Service> make_reverse_service(const Config &cfg);

}  // namespace mpsim
