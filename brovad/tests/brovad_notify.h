// AgentX Notify-PDUs built by hand for the trap relay's tests: the 20-byte
// header in the host's order, then the bindings as a master writes them.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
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

}  // namespace brovad_test
