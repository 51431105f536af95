// One SNMP variable of a trap that a provider passes through to the
// management processor: a fixed 156-byte record that the processor library
// reads field by field in memory. Both providers build their traps from it.
//
// A record is zero-filled before it is filled: OID components past the OID
// length and value bytes past the value are 0. The builders below are the
// only way our code fills one, so the 24 components and the 48 value bytes
// are never overrun.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string_view>

struct varbind {
    std::int32_t type;          // ASN.1 tag of the value: 2 INTEGER, 4 OCTET STRING
    std::uint32_t oidLength;    // OID components in use
    std::uint32_t valueLength;  // bytes of the value that count
    std::uint32_t oid[24];
    std::uint8_t value[48];     // a text and its NUL, or an integer at the start
};
static_assert(sizeof(varbind) == 156);
static_assert(offsetof(varbind, type) == 0);
static_assert(offsetof(varbind, oidLength) == 4);
static_assert(offsetof(varbind, valueLength) == 8);
static_assert(offsetof(varbind, oid) == 12);
static_assert(offsetof(varbind, value) == 108);

inline constexpr std::int32_t varbindInteger = 2;
inline constexpr std::int32_t varbindOctetString = 4;
inline constexpr std::size_t varbindMaxOid = sizeof(varbind::oid) / sizeof(varbind::oid[0]);
inline constexpr std::size_t varbindValueSize = sizeof(varbind::value);

// A zeroed record of `type` naming `oid`; components past the 24th are
// dropped.
inline varbind varbindFor(std::int32_t type, std::span<std::uint32_t const> oid)
{
    varbind v;
    std::memset(&v, 0, sizeof v);
    v.type = type;
    std::size_t n = std::min(oid.size(), varbindMaxOid);
    std::copy_n(oid.begin(), n, v.oid);
    v.oidLength = static_cast<std::uint32_t>(n);
    return v;
}

// OCTET STRING: at most 47 bytes of the text, then its NUL; the value
// length counts the bytes copied.
inline varbind textVarbind(std::span<std::uint32_t const> oid, std::string_view text)
{
    varbind v = varbindFor(varbindOctetString, oid);
    std::size_t n = std::min(text.size(), varbindValueSize - 1);
    std::memcpy(v.value, text.data(), n);
    v.valueLength = static_cast<std::uint32_t>(n);
    return v;
}

// INTEGER: the value in the first four bytes, in the host's byte order;
// length 4.
inline varbind integerVarbind(std::span<std::uint32_t const> oid, std::int32_t value)
{
    varbind v = varbindFor(varbindInteger, oid);
    std::memcpy(v.value, &value, sizeof value);
    v.valueLength = sizeof value;
    return v;
}

// INTEGER of 16 bits: the value in the first two bytes, in the host's byte
// order; length 2.
inline varbind integer16Varbind(std::span<std::uint32_t const> oid, std::uint16_t value)
{
    varbind v = varbindFor(varbindInteger, oid);
    std::memcpy(v.value, &value, sizeof value);
    v.valueLength = sizeof value;
    return v;
}
