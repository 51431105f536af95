// Helpers of the session and event tests: a clock the test drives, and a
// UDP socket on a loopback port of the test's own.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>

#include "msec.h"

extern char host_ipaddr[32];

namespace vuredev::testing {

// Time stands still unless the test moves it, or moves by `step_ms` on
// every reading (so that polling loops see time pass).
class FakeClock {
 public:
  explicit FakeClock(long step_ms = 0) {
    step_ms_() = step_ms;
    now_() = timeval{100000, 0};
    previous_ = set_time_source(read);
  }
  ~FakeClock() { set_time_source(previous_); }
  FakeClock(const FakeClock&) = delete;
  FakeClock& operator=(const FakeClock&) = delete;

  void advance_ms(long ms) { add(now_(), ms); }
  long elapsed_ms() const { return (now_().tv_sec - 100000) * 1000 + now_().tv_usec / 1000; }

 private:
  static timeval& now_() {
    static timeval t{};
    return t;
  }
  static long& step_ms_() {
    static long s = 0;
    return s;
  }
  static void add(timeval& t, long ms) {
    t.tv_usec += ms * 1000;
    t.tv_sec += t.tv_usec / 1000000;
    t.tv_usec %= 1000000;
  }
  static void read(timeval* out) {
    add(now_(), step_ms_());
    *out = now_();
  }
  time_source previous_;
};

struct UdpPeer {
  UdpPeer() {
    fd = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t len = sizeof a;
    getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
    port = ntohs(a.sin_port);
  }
  ~UdpPeer() { close(fd); }
  UdpPeer(const UdpPeer&) = delete;
  UdpPeer& operator=(const UdpPeer&) = delete;

  std::string address() const { return "127.0.0.1/" + std::to_string(port); }

  // One datagram within `timeout_ms`, with its sender; empty on time-out.
  std::vector<unsigned char> receive(int timeout_ms, sockaddr_in* from = nullptr) {
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, timeout_ms) != 1) return {};
    unsigned char buf[2048];
    sockaddr_in sender{};
    socklen_t len = sizeof sender;
    const ssize_t n =
        recvfrom(fd, buf, sizeof buf, 0, reinterpret_cast<sockaddr*>(&sender), &len);
    if (from) *from = sender;
    return n > 0 ? std::vector<unsigned char>(buf, buf + n) : std::vector<unsigned char>{};
  }

  void send_to(const sockaddr_in& to, const unsigned char* data, std::size_t len) {
    sendto(fd, data, len, 0, reinterpret_cast<const sockaddr*>(&to), sizeof to);
  }

  int fd = -1;
  unsigned short port = 0;
};

// Puts 10.0.0.5 into the host address every SNMPv1 trap carries, and puts
// back what was there.
class HostAddressTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::memcpy(saved_, host_ipaddr, sizeof saved_);
    std::snprintf(host_ipaddr, sizeof host_ipaddr, "%s", "10.0.0.5");
  }
  void TearDown() override { std::memcpy(host_ipaddr, saved_, sizeof saved_); }

 private:
  char saved_[32];
};

}  // namespace vuredev::testing
