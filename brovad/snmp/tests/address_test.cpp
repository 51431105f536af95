/*
 * Checks how the address classes read text, print themselves, convert into one another and
 * compare. Tables pair an input text with the printed form it must give, where an empty printed
 * form stands for an invalid address. A FakeResolver takes the place of name lookup and knows only
 * the names a test adds, so its counters show when a text was treated as a host name. Several
 * GenAddress cases depend on the order in which the address kinds are tried.
 */
#include "address.h"

#include <gtest/gtest.h>
#include <netdb.h>

#include <string>

#include "fake_resolver.h"

namespace vuredev {
namespace {

using testing::FakeResolver;

// A text refused as dotted decimal goes to the resolver as a host name. Leading zeros are read as
// decimal, so "010" is 10 and not octal 8, yet "00" as the last part is refused while "0" is
// accepted.
TEST(IpAddressText, DottedRules) {
  FakeResolver dns;  // knows nothing: every non-dotted text is refused by it
  struct Case {
    const char* text;
    const char* printed;  // "" when invalid
    bool asks_resolver;
  } cases[] = {
      {"10.1.2.3", "10.1.2.3", false},
      {"10.1.2.0", "10.1.2.0", false},
      {"  10.1.2.3", "10.1.2.3", false},
      {"10.1.2.3 and more", "10.1.2.3", false},
      {"010.1.2.3", "10.1.2.3", false},
      {"10.1.2.00", "", true},
      {"10.1.2.256", "", true},
      {"10.1.2", "", true},
      {"10..1.2", "", true},
      {"1.2.3.4.5", "", true},
      {"1.2.3.a", "", true},
      {"1.2.3.1234", "", true},
      {"\t10.1.2.3", "", true},  // only blanks are trimmed
      {"                10.100.200.250", "", true},  // 30 characters
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    // One resolver serves every case, so its count has to start afresh.
    dns.lookups = 0;
    IpAddress a(c.text);
    EXPECT_EQ(a.valid(), c.printed[0] ? 1 : 0);
    EXPECT_STREQ(a.get_printable(), c.printed);
    EXPECT_EQ(dns.lookups, c.asks_resolver ? 1 : 0);
    if (c.asks_resolver) {
      // The resolver must see the text exactly as given, with its leading tab or blanks.
      EXPECT_EQ(dns.last_name, c.text);
      // Starts at a value other than HOST_NOT_FOUND, so the check passes only if friendly_name
      // writes the status.
      int status = 0;
      a.friendly_name(status);
      EXPECT_EQ(status, HOST_NOT_FOUND);
    }
  }
}

// A name is resolved to an address and an address back to its name. The status starts at -1, so
// the 0 expected after the first lookup has to be written by the call.
TEST(IpAddressText, NamesResolveBothWays) {
  FakeResolver dns;
  dns.add("trapsink", 192, 0, 2, 10);
  IpAddress a("trapsink");
  ASSERT_TRUE(a.valid());
  EXPECT_STREQ(a.get_printable(), "192.0.2.10");
  int status = -1;
  EXPECT_STREQ(a.friendly_name(status), "trapsink");
  EXPECT_EQ(status, 0);

  IpAddress b("192.0.2.10");
  EXPECT_STREQ(b.friendly_name(status), "trapsink");  // reverse lookup
  IpAddress c("192.0.2.11");
  EXPECT_STREQ(c.friendly_name(status), "");
  EXPECT_EQ(status, HOST_NOT_FOUND);
  IpAddress all("255.255.255.255");
  EXPECT_STREQ(all.friendly_name(status), "");  // no lookup for all-ones

  IpAddress copy(a);
  EXPECT_STREQ(copy.friendly_name(status), "trapsink");
}

TEST(IpAddressOps, MaskCopyAndAnyValue) {
  IpAddress a("10.1.2.3");
  a.mask(IpAddress("255.255.0.0"));
  EXPECT_STREQ(a.get_printable(), "10.1.0.0");
  // An invalid mask leaves the address as it was.
  a.mask(IpAddress());
  EXPECT_STREQ(a.get_printable(), "10.1.0.0");

  const unsigned char four[] = {0xC0, 0xA8, 1, 2};
  OctetStr raw(four, 4);
  IpAddress b;
  // The cast selects the assignment from a general SNMP value, which here takes four raw bytes:
  // 0xC0 is 192 and 0xA8 is 168.
  b = static_cast<SnmpSyntax&>(raw);
  EXPECT_STREQ(b.get_printable(), "192.168.1.2");
  OctetStr five(four, 3);
  b = static_cast<SnmpSyntax&>(five);
  EXPECT_FALSE(b.valid());
  EXPECT_STREQ(b.get_printable(), "");

  // An IpAddress read as an octet string gives its four bytes.
  OctetStr back;
  IpAddress c("192.168.1.2");
  back = static_cast<SnmpSyntax&>(c);
  EXPECT_EQ(back, OctetStr(four, 4));
}

// Both ':' and '/' introduce a port, but printing uses '/'. A port keeps its low 16 bits, so 70000
// becomes 70000 - 65536 = 4464; reading stops at the first non-digit, and a missing port is 0. The
// last text fails because the resolver does not know "10.1.2".
TEST(UdpAddressText, PortsAndSeparators) {
  FakeResolver dns;
  struct Case {
    const char* text;
    const char* printed;
    unsigned short port;
  } cases[] = {
      {"10.1.2.3:161", "10.1.2.3/161", 161},
      {"10.1.2.3/161", "10.1.2.3/161", 161},
      {"10.1.2.3", "10.1.2.3/0", 0},
      {"10.1.2.3:70000", "10.1.2.3/4464", 4464},
      {"10.1.2.3: 99x", "10.1.2.3/99", 99},
      {"10.1.2.3:", "10.1.2.3/0", 0},
      {"10.1.2:161", "", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    UdpAddress u(c.text);
    EXPECT_STREQ(u.get_printable(), c.printed);
    EXPECT_EQ(u.get_port(), c.port);
  }
  UdpAddress u("10.1.2.3/5");
  u.set_port(1162);
  EXPECT_STREQ(u.get_printable(), "10.1.2.3/1162");
  UdpAddress from_ip(IpAddress("10.9.9.9"));
  EXPECT_STREQ(from_ip.get_printable(), "10.9.9.9/0");
  // A UDP address travels as an octet string of six bytes: four for the IP address and two for the
  // port.
  EXPECT_EQ(from_ip.get_syntax(), SMI_SYNTAX_OCTET_STRING);
  EXPECT_EQ(from_ip.smival.value.string.len, 6u);
}

TEST(IpxAndMacText, Forms) {
  // The extra '-' is at index 15, after 8 network digits, the separator and 6 node digits. It is
  // accepted on input but not printed, and the digits come out in lower case.
  IpxAddress ipx("0A0B0C0D:0A0B0C-0D0E0F");
  EXPECT_STREQ(ipx.get_printable(), "0a0b0c0d-0a0b0c0d0e0f");
  EXPECT_TRUE(IpxAddress("0a0b0c0d.0a0b0c0d0e0f").valid());
  EXPECT_FALSE(IpxAddress("0a0b0c0d;0a0b0c0d0e0f").valid());
  EXPECT_FALSE(IpxAddress("0a0b0c0d:0a0b0c0d0e0g").valid());
  EXPECT_FALSE(IpxAddress("0a0b0c0d:0a0b0c0d0e0f0").valid());  // 22 without '-' at 15

  IpxSockAddress sock("0a0b0c0d-0a0b0c0d0e0f/5");
  EXPECT_STREQ(sock.get_printable(), "0a0b0c0d-0a0b0c0d0e0f/5");
  EXPECT_EQ(sock.get_socket(), 5);

  MacAddress host;
  // The host id is the six node bytes, printed in MAC form; an invalid IPX address has none and
  // returns 0.
  EXPECT_EQ(ipx.get_hostid(host), 1);
  EXPECT_STREQ(host.get_printable(), "0a:0b:0c:0d:0e:0f");
  EXPECT_EQ(IpxAddress().get_hostid(host), 0);

  EXPECT_STREQ(MacAddress("AA:bb:cc:dd:ee:ff").get_printable(), "aa:bb:cc:dd:ee:ff");
  // Has the 17 characters of a full MAC text, so its length alone would pass; the colon where the
  // second hex digit belongs makes it invalid.
  EXPECT_FALSE(MacAddress("0::02:03:04:05:06").valid());
  EXPECT_FALSE(MacAddress("aa-bb-cc-dd-ee-ff").valid());
  MacAddress m("01:02:03:04:05:06");
  // The six bytes are taken as three 16-bit words with weights 19, 13 and 7: 4902 + 10036 + 9002 =
  // 23940.
  EXPECT_EQ(m.hashFunction(), (0x0102u * 19u + 0x0304u * 13u + 0x0506u * 7u));
  EXPECT_EQ(ipx.hashFunction(), 0u);
}

TEST(GenAddressText, CandidateOrder) {
  FakeResolver dns;
  struct Case {
    const char* text;
    addr_type type;
    SmiUINT32 syntax;
    const char* printed;
  } cases[] = {
      {"10.1.2.3", type_ip, SMI_SYNTAX_IP_ADDRESS, "10.1.2.3"},
      {"192.0.2.10/1162", type_udp, SMI_SYNTAX_OCTET_STRING, "192.0.2.10/1162"},
      {"10.1.2.3/0", type_invalid, SMI_SYNTAX_NULL, ""},
      {"0a0b0c0d-0a0b0c0d0e0f/5", type_ipxsock, SMI_SYNTAX_OCTET_STRING,
       "0a0b0c0d-0a0b0c0d0e0f/5"},
      {"0a0b0c0d-0a0b0c0d0e0f", type_ipx, SMI_SYNTAX_OCTET_STRING, "0a0b0c0d-0a0b0c0d0e0f"},
      {"aa:bb:cc:dd:ee:ff", type_mac, SMI_SYNTAX_OCTET_STRING, "aa:bb:cc:dd:ee:ff"},
      {"", type_invalid, SMI_SYNTAX_NULL, ""},
      {nullptr, type_invalid, SMI_SYNTAX_NULL, ""},
  };
  for (const auto& c : cases) {
    // The null case needs a printable label of its own.
    SCOPED_TRACE(c.text ? c.text : "(null)");
    GenAddress g(c.text);
    EXPECT_EQ(g.get_type(), c.type);
    EXPECT_EQ(g.get_syntax(), c.syntax);
    EXPECT_STREQ(g.get_printable(), c.printed);
    EXPECT_EQ(g.valid(), c.type != type_invalid ? 1 : 0);
  }

  // The UDP candidate hands "aa" to the resolver with port 0xbb... read as a
  // number; a resolver that knows "aa" turns the MAC text into a UDP address.
  dns.add("aa", 10, 0, 0, 1);
  GenAddress g("aa:bb:cc:dd:ee:ff");
  EXPECT_EQ(g.get_type(), type_mac);  // "bb..." reads as port 0: not acceptable
  dns.add("aa", 10, 0, 0, 1);
  // Here "17" reads as a usable port and "aa" resolves, so UDP wins although the whole text is
  // also a well-formed MAC address. The UDP candidate is therefore tried before the MAC one.
  GenAddress g2("aa:17:cc:dd:ee:ff");
  EXPECT_EQ(g2.get_type(), type_udp);
  EXPECT_STREQ(g2.get_printable(), "10.0.0.1/17");
}

// Raw octets carry no kind, so their count decides it. The port is in network order: 0x04 0x8A is
// 1162.
TEST(GenAddressValue, FromOctetsByCount) {
  const unsigned char six[] = {10, 1, 2, 3, 0x04, 0x8A};
  OctetStr raw(six, 6);
  GenAddress g;
  g = static_cast<SnmpSyntax&>(raw);
  EXPECT_EQ(g.get_type(), type_udp);  // six bytes are a UDP address, never a MAC
  EXPECT_STREQ(g.get_printable(), "10.1.2.3/1162");
  EXPECT_EQ(g.smival.value.string.len, 6u);

  // Holds five bytes, a count that is refused; the UDP value assigned before must not survive.
  OctetStr seven(six, 5);
  g = static_cast<SnmpSyntax&>(seven);
  EXPECT_FALSE(g.valid());
  EXPECT_EQ(g.get_syntax(), SMI_SYNTAX_NULL);

  IpAddress ip("10.1.2.3");
  g = static_cast<SnmpSyntax&>(ip);
  EXPECT_EQ(g.get_type(), type_ip);

  // Conversions back out of a GenAddress.
  GenAddress held_ip("10.1.2.3");
  // Converting an IP address to UDP gives port 0, although GenAddress does not accept that port
  // from text.
  EXPECT_STREQ(UdpAddress(held_ip).get_printable(), "10.1.2.3/0");
  GenAddress held_udp("10.1.2.3/99");
  EXPECT_STREQ(IpAddress(held_udp).get_printable(), "10.1.2.3");
  EXPECT_STREQ(UdpAddress(held_udp).get_printable(), "10.1.2.3/99");
  // A UDP address and a MAC address both take six bytes, but the held type counts and the
  // conversion is refused.
  EXPECT_FALSE(MacAddress(held_udp).valid());
  GenAddress held_sock("0a0b0c0d-0a0b0c0d0e0f/5");
  EXPECT_STREQ(IpxAddress(held_sock).get_printable(), "0a0b0c0d-0a0b0c0d0e0f");

  GenAddress copy(held_udp);
  GenAddress other;
  other = copy;
  // Self-assignment must leave the value intact.
  other = other;
  EXPECT_STREQ(other.get_printable(), "10.1.2.3/99");
  // The cast picks the constructor that wraps any Address rather than the copy constructor.
  GenAddress wrap(static_cast<const Address&>(held_udp));
  EXPECT_EQ(wrap.get_type(), type_udp);
}

TEST(AddressCompare, TextOrderAndNull) {
  EXPECT_TRUE(IpAddress("10.0.0.10") < IpAddress("10.0.0.2"));
  EXPECT_TRUE(IpAddress() == IpAddress());
  EXPECT_TRUE(IpAddress() == static_cast<const char*>(nullptr));
  EXPECT_TRUE(IpAddress() == "");
  EXPECT_FALSE(IpAddress("1.2.3.4") == static_cast<const char*>(nullptr));
  EXPECT_TRUE(IpAddress("1.2.3.4") > static_cast<const char*>(nullptr));
  EXPECT_FALSE(IpAddress() > static_cast<const char*>(nullptr));
  EXPECT_TRUE(IpAddress() >= static_cast<const char*>(nullptr));
  EXPECT_FALSE(IpAddress("1.2.3.4") < static_cast<const char*>(nullptr));
  EXPECT_TRUE(IpAddress("1.2.3.4") == "1.2.3.4");
  EXPECT_TRUE(GenAddress("1.2.3.4") == IpAddress("1.2.3.4"));

  IpAddress a("1.2.3.4");
  EXPECT_EQ(a[0], 1);
  a[40] = 9;  // out of range: byte 0
  a[-1] = 9;
  EXPECT_EQ(a[0], 9);
}

}  // namespace
}  // namespace vuredev
