// What the trap relay's tests share: AgentX Notify-PDUs built by hand (the
// 20-byte header in the host's order, then the bindings as a master writes
// them) and a trap target that counts what reaches it.
#pragma once

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <cstdint>
#include <cstring>
#include <netinet/in.h>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace brovad_test {

using Bytes = std::vector<uint8_t>;

inline void put16(Bytes &b, uint16_t v)
{
    b.push_back(static_cast<uint8_t>(v));
    b.push_back(static_cast<uint8_t>(v >> 8));
}

inline void put32(Bytes &b, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// An object identifier: the count, the prefix (the fifth arc of
// 1.3.6.1.<prefix>, 0 for none), then the sub-identifiers given.
inline Bytes oid(uint8_t prefix, const std::vector<uint32_t> &subids)
{
    Bytes b = {static_cast<uint8_t>(subids.size()), prefix, 0, 0};
    for (uint32_t s : subids)
        put32(b, s);
    return b;
}

// A binding of `type` named `name`, with `value` as its bytes.
inline Bytes vb(uint16_t type, const Bytes &name, const Bytes &value = {})
{
    Bytes b;
    put16(b, type);
    put16(b, 0);
    b.insert(b.end(), name.begin(), name.end());
    b.insert(b.end(), value.begin(), value.end());
    return b;
}

inline Bytes u32(uint32_t v)
{
    Bytes b;
    put32(b, v);
    return b;
}

// An octet value: length, bytes, zeros up to a multiple of four.
inline Bytes octets(const Bytes &v)
{
    Bytes b = u32(static_cast<uint32_t>(v.size()));
    b.insert(b.end(), v.begin(), v.end());
    while (b.size() % 4 != 0)
        b.push_back(0);
    return b;
}

// The Notify-PDU of `bindings`; `payload` replaces the header's payload
// length when given.
inline Bytes notify(const std::vector<Bytes> &bindings, int64_t payload = -1)
{
    Bytes body;
    for (const Bytes &b : bindings)
        body.insert(body.end(), b.begin(), b.end());
    Bytes p = {1, 12, 0, 0};
    put32(p, 1);
    put32(p, 2);
    put32(p, 3);
    put32(p, payload < 0 ? static_cast<uint32_t>(body.size()) : static_cast<uint32_t>(payload));
    p.insert(p.end(), body.begin(), body.end());
    return p;
}

// sysUpTime.0 and snmpTrapOID.0 as a master puts them first.
inline Bytes uptime(uint32_t ticks) { return vb(67, oid(2, {1, 1, 3, 0}), u32(ticks)); }
inline Bytes trap_oid(const std::vector<uint32_t> &enterprise_arcs)
{
    return vb(6, oid(6, {3, 1, 1, 4, 1, 0}), oid(4, enterprise_arcs));
}

// A UDP socket on loopback standing in for a trap target.
class TrapSink {
public:
    TrapSink()
    {
        fd_ = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        sockaddr_in sa{};
        sa.sin_family = AF_INET;
        sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        EXPECT_EQ(::bind(fd_, reinterpret_cast<sockaddr *>(&sa), sizeof sa), 0);
        socklen_t len = sizeof sa;
        ::getsockname(fd_, reinterpret_cast<sockaddr *>(&sa), &len);
        port_ = ntohs(sa.sin_port);
    }
    ~TrapSink() { ::close(fd_); }
    TrapSink(const TrapSink &) = delete;
    TrapSink &operator=(const TrapSink &) = delete;

    unsigned short port() const { return port_; }
    // The datagrams that arrive within `ms`.
    int count(int ms = 300)
    {
        int n = 0;
        pollfd p{fd_, POLLIN, 0};
        while (::poll(&p, 1, ms) > 0) {
            char buf[2048];
            if (::recv(fd_, buf, sizeof buf, 0) > 0)
                ++n;
        }
        return n;
    }

private:
    int fd_ = -1;
    unsigned short port_ = 0;
};

}  // namespace brovad_test
