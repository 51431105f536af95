/*
 * Turns text and SNMP values into transport addresses held as raw bytes, with a printable text
 * beside them. Parsing or assignment fills address_buffer and settles valid_flag; format_output
 * then rebuilds the text from both, so it has to run afterwards. UDP extends an IP address by two
 * port bytes and the IPX socket class extends an IPX address by two socket bytes, each building on
 * the base parser and formatter. GenAddress tries the concrete classes in turn, owns the one that
 * accepts the input and mirrors its bytes. IP and UDP parsing may ask the resolver when the text
 * is not dotted decimal.
 */
#include "address.h"

#include <arpa/inet.h>
#include <netinet/in.h>

#include <cctype>
#include <cstdio>
#include <cstring>

#include "resolver.h"

namespace vuredev {

namespace {

// A port or socket number after its separator: leading blanks and a sign are
// allowed, reading stops at the first non-digit, no digits give 0; the
// number is reduced to 16 bits.
unsigned short read_number(const char* s) {
  while (*s && std::isspace(static_cast<unsigned char>(*s))) ++s;
  bool negative = false;
  if (*s == '+' || *s == '-') negative = *s++ == '-';
  // Unsigned arithmetic wraps modulo 2^32, a multiple of 65536, so even an overlong number ends
  // with the right low 16 bits. 70000 gives 4464 and -1 gives 65535.
  std::uint32_t v = 0;
  while (*s >= '0' && *s <= '9') v = v * 10u + static_cast<std::uint32_t>(*s++ - '0');
  if (negative) v = 0u - v;
  return static_cast<unsigned short>(v & 0xFFFFu);
}

// Accepts either case and gives -1 for any other character, the terminating NUL included; callers
// test for a negative result before they combine two digits.
int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Copies a name of at most 79 characters; longer names are cut.
void store_name(char (&dst)[80], const char* src) {
  std::snprintf(dst, sizeof dst, "%s", src ? src : "");
}

// The text of `text` before its first '/', in a buffer of 80.
void before_slash(const char* text, char (&out)[80]) {
  std::snprintf(out, sizeof out, "%s", text);
  if (char* slash = std::strchr(out, '/')) *slash = '\0';
}

}  // namespace

// ---- Address ----------------------------------------------------------------

Address::Address(SmiUINT32 syntax, std::uint32_t length) {
  // The descriptor points into this very object, so the bytes can be read through smival without a
  // separate allocation. The length is fixed per class: 4 for IP, 6 for UDP and MAC, 10 and 12 for
  // the two IPX classes, 0 for an empty GenAddress.
  smival.syntax = syntax;
  smival.value.string.len = length;
  smival.value.string.ptr = address_buffer;
}

// Writing through the returned reference changes that byte alone; the text and valid_flag stay as
// they were.
unsigned char& Address::operator[](int position) {
  if (position < 0 || position >= static_cast<int>(sizeof address_buffer)) return address_buffer[0];
  return address_buffer[position];
}

void Address::trim_white_space(char* text) {
  char* p = text;
  while (*p == ' ') ++p;
  if (p != text) std::memmove(text, p, std::strlen(p) + 1);
  if (char* blank = std::strchr(text, ' ')) *blank = '\0';
}

// The length must match exactly; on a mismatch or a null pointer the buffer is left untouched.
// Syntax and validity of the source are not looked at, so callers check both first.
bool Address::take_bytes(const SnmpSyntax& source, std::uint32_t n) {
  const SmiOCTETS& s = source.smival.value.string;
  if (s.len != n || !s.ptr) return false;
  std::memmove(address_buffer, s.ptr, n);
  return true;
}

// Equality compares the printed text, not the bytes. Two invalid addresses are equal because both
// print as "", while an IP address differs from a UDP address on the same host because the latter
// prints a port.
bool operator==(const Address& a, const Address& b) {
  return std::strcmp(static_cast<const char*>(a), static_cast<const char*>(b)) == 0;
}
bool operator!=(const Address& a, const Address& b) { return !(a == b); }
bool operator<(const Address& a, const Address& b) {
  return std::strcmp(static_cast<const char*>(a), static_cast<const char*>(b)) < 0;
}
bool operator<=(const Address& a, const Address& b) { return !(b < a); }
bool operator>(const Address& a, const Address& b) { return b < a; }
bool operator>=(const Address& a, const Address& b) { return !(a < b); }

bool operator==(const Address& a, const char* b) {
  if (!b) return !a.valid();
  return std::strcmp(static_cast<const char*>(a), b) == 0;
}
bool operator!=(const Address& a, const char* b) { return !(a == b); }
bool operator<(const Address& a, const char* b) {
  // Null ranks lowest in this group: an invalid address equals it, a valid one is greater, and
  // nothing is less.
  if (!b) return false;
  return std::strcmp(static_cast<const char*>(a), b) < 0;
}
bool operator<=(const Address& a, const char* b) { return a < b || a == b; }
bool operator>(const Address& a, const char* b) {
  if (!b) return a.valid() != 0;
  return std::strcmp(static_cast<const char*>(a), b) > 0;
}
bool operator>=(const Address& a, const char* b) { return !(a < b); }

// ---- IpAddress --------------------------------------------------------------

IpAddress::IpAddress() : Address(SMI_SYNTAX_IP_ADDRESS, 4) {}

IpAddress::IpAddress(SmiUINT32 syntax, std::uint32_t length) : Address(syntax, length) {}

IpAddress::IpAddress(const char* text) : IpAddress() {
  // Parsing must come first, since format_output prints the bytes only when valid_flag is set. The
  // class is named in both calls because a virtual call made in a constructor does not reach a
  // derived override.
  valid_flag = IpAddress::parse_address(text);
  IpAddress::format_output();
}

// Delegating to the default constructor points smival at this object's own buffer before the bytes
// and the name are copied in.
IpAddress::IpAddress(const IpAddress& other) : IpAddress() {
  copy_ip(other);
  iv_friendly_name_status = 0;
  IpAddress::format_output();
}

IpAddress::IpAddress(const GenAddress& other) : IpAddress() {
  if (other.valid() && (other.get_type() == type_ip || other.get_type() == type_udp)) {
    char text[80];
    before_slash(other.get_printable(), text);
    valid_flag = IpAddress::parse_address(text);
  }
  IpAddress::format_output();
}

// Copies the flag, the name and just the four IP bytes, so UdpAddress has to deal with its port
// bytes itself. No text is built here; callers run format_output afterwards.
void IpAddress::copy_ip(const IpAddress& other) {
  valid_flag = other.valid_flag;
  std::memmove(address_buffer, other.address_buffer, 4);
  if (other.valid_flag)
    store_name(iv_friendly_name, other.iv_friendly_name);
  else
    iv_friendly_name[0] = '\0';
}

IpAddress& IpAddress::operator=(const IpAddress& other) {
  if (this == &other) return *this;
  copy_ip(other);
  // This call is virtual, so a UdpAddress assigned to as an IpAddress gets its UDP text renewed as
  // well, with its port bytes unchanged.
  format_output();
  return *this;
}

SnmpSyntax& IpAddress::operator=(SnmpSyntax& other) {
  // Without this test, assigning an address to itself would clear valid_flag before other.valid()
  // is asked, and the address would be lost.
  if (this == &other) return *this;
  valid_flag = 0;
  const SmiUINT32 code = other.get_syntax();
  // Either syntax will do as long as the value has exactly four bytes; a six-byte UDP value is
  // refused and leaves this address invalid.
  if (other.valid() && (code == SMI_SYNTAX_OCTET_STRING || code == SMI_SYNTAX_IP_ADDRESS) &&
      take_bytes(other, 4)) {
    valid_flag = 1;
    // The new bytes may belong to another host, so the old name is dropped and friendly_name looks
    // it up afresh.
    iv_friendly_name[0] = '\0';
  }
  format_output();
  return *this;
}

int IpAddress::parse_dotted_ipstring(const char* text) {
  if (!text || std::strlen(text) >= 30) return 0;
  char copy[30];
  std::snprintf(copy, sizeof copy, "%s", text);
  trim_white_space(copy);
  const std::size_t n = std::strlen(copy);
  if (n < 1 || n > 15) return 0;
  int dots = 0;
  for (std::size_t i = 0; i < n; ++i) dots += copy[i] == '.';
  if (dots != 3) return 0;

  unsigned char bytes[4] = {};
  int tokens = 0;
  bool bad = false;
  // Walks the parts between the dots. An empty part is not counted: "1..2.3" has the three dots
  // but yields only three parts, so it fails the test for four.
  for (char* p = copy; *p;) {
    if (*p == '.') {
      ++p;
      continue;
    }
    char* end = p;
    while (*end && *end != '.') ++end;
    const std::size_t len = static_cast<std::size_t>(end - p);
    if (len > 3) return 0;
    int value = 0;
    for (char* q = p; q < end; ++q) {
      if (*q < '0' || *q > '9') return 0;
      value = value * 10 + (*q - '0');
    }
    if (tokens < 4) {
      // Zero is accepted only as the single digit "0", which keeps the preset 0; "00" and "256"
      // mark the text as bad. Leading zeros before a nonzero value pass and are read as decimal,
      // so "010" is 10.
      if (value >= 1 && value <= 255)
        bytes[tokens] = static_cast<unsigned char>(value);
      else if (!(value == 0 && len == 1))
        bad = true;
    }
    ++tokens;
    p = end;
  }
  if (tokens != 4 || bad) return 0;
  // The buffer is written only once the whole text has passed, so a failed parse keeps the former
  // bytes.
  std::memcpy(address_buffer, bytes, 4);
  return 1;
}

int IpAddress::parse_address(const char* text) {
  iv_friendly_name[0] = '\0';
  iv_friendly_name_status = 0;
  // Valid dotted text is settled here without a lookup; any other non-null text, a malformed
  // dotted one included, goes to the resolver as a host name.
  if (parse_dotted_ipstring(text)) return 1;
  if (!text) return 0;
  int err = 0;
  hostent* host = resolver().by_name(text, &err);
  if (!host) {
    iv_friendly_name_status = err;
    return 0;
  }
  // Only a four-byte result fits this class, and just the first address in the list is used.
  if (host->h_length != 4 || !host->h_addr_list || !host->h_addr_list[0]) return 0;
  const auto* b = reinterpret_cast<const unsigned char*>(host->h_addr_list[0]);
  char dotted[16];
  std::snprintf(dotted, sizeof dotted, "%u.%u.%u.%u", b[0], b[1], b[2], b[3]);
  if (!parse_dotted_ipstring(dotted)) return 0;
  // Keeps the name as the caller gave it, not the h_name of the result, so friendly_name needs no
  // reverse lookup for this address.
  store_name(iv_friendly_name, text);
  return 1;
}

void IpAddress::format_output() {
  if (valid_flag)
    std::snprintf(output_buffer, sizeof output_buffer, "%d.%d.%d.%d", address_buffer[0],
                  address_buffer[1], address_buffer[2], address_buffer[3]);
  else
    output_buffer[0] = '\0';
}

// Returns 0 once a name is stored, -1 when no lookup could be made, and otherwise the value the
// resolver reported, which is also kept for friendly_name.
int IpAddress::addr_to_friendly() {
  if (!valid_flag) return -1;
  char dotted[16];
  std::snprintf(dotted, sizeof dotted, "%d.%d.%d.%d", address_buffer[0], address_buffer[1],
                address_buffer[2], address_buffer[3]);
  const in_addr_t a = inet_addr(dotted);
  if (a == INADDR_NONE) return -1;
  int err = 0;
  hostent* host = resolver().by_addr(&a, 4, AF_INET, &err);
  if (host && host->h_name) {
    store_name(iv_friendly_name, host->h_name);
    return 0;
  }
  iv_friendly_name_status = err;
  return err;
}

const char* IpAddress::friendly_name(int& status) {
  // A stored name is returned without another lookup. After a failed one the name is still empty,
  // so the next call tries again.
  if (iv_friendly_name[0] == '\0' && valid_flag) addr_to_friendly();
  status = iv_friendly_name_status;
  return iv_friendly_name;
}

void IpAddress::mask(const IpAddress& other) {
  if (!valid_flag || !other.valid_flag) return;
  for (int i = 0; i < 4; ++i) address_buffer[i] &= other.address_buffer[i];
  format_output();
}

// ---- UdpAddress -------------------------------------------------------------

UdpAddress::UdpAddress() : IpAddress(SMI_SYNTAX_OCTET_STRING, 6) {}

UdpAddress::UdpAddress(const char* text) : UdpAddress() {
  valid_flag = UdpAddress::parse_address(text);
  UdpAddress::format_output();
}

UdpAddress::UdpAddress(const UdpAddress& other) : UdpAddress() {
  copy_ip(other);
  address_buffer[4] = other.address_buffer[4];
  address_buffer[5] = other.address_buffer[5];
  UdpAddress::format_output();
}

// The port bytes keep the 0 the buffer starts with, so a valid address prints with "/0". A
// UdpAddress passed as an IpAddress loses its port here too.
UdpAddress::UdpAddress(const IpAddress& other) : UdpAddress() {
  copy_ip(other);
  UdpAddress::format_output();
}

UdpAddress::UdpAddress(const GenAddress& other) : UdpAddress() {
  if (other.valid() && (other.get_type() == type_udp || other.get_type() == type_ip))
    valid_flag = UdpAddress::parse_address(other.get_printable());
  UdpAddress::format_output();
}

UdpAddress& UdpAddress::operator=(const UdpAddress& other) {
  if (this == &other) return *this;
  copy_ip(other);
  address_buffer[4] = other.address_buffer[4];
  address_buffer[5] = other.address_buffer[5];
  format_output();
  return *this;
}

SnmpSyntax& UdpAddress::operator=(SnmpSyntax& other) {
  if (this == &other) return *this;
  valid_flag = 0;
  const SmiUINT32 code = other.get_syntax();
  if (other.valid()) {
    // Six octets are taken as they stand, four for the address and two for the port. An IP value
    // has no port, so it goes through its text and ends with port 0.
    if (code == SMI_SYNTAX_OCTET_STRING && take_bytes(other, 6)) {
      valid_flag = 1;
      iv_friendly_name[0] = '\0';
    } else if (code == SMI_SYNTAX_IP_ADDRESS) {
      valid_flag = UdpAddress::parse_address(other.get_printable());
    }
  }
  format_output();
  return *this;
}

int UdpAddress::parse_address(const char* text) {
  if (!text || std::strlen(text) >= 80) return 0;
  char buf[80];
  std::snprintf(buf, sizeof buf, "%s", text);
  char* sep = std::strchr(buf, ':');
  if (!sep) sep = std::strchr(buf, '/');
  unsigned short port = 0;
  if (sep) {
    *sep = '\0';
    port = read_number(sep + 1);
  }
  // The port is stored only after the host part is accepted, so a failure leaves the old port
  // bytes. Port 1162 is stored high byte first, as 4 and 138.
  if (!IpAddress::parse_address(buf)) return 0;
  address_buffer[4] = static_cast<unsigned char>(port >> 8);
  address_buffer[5] = static_cast<unsigned char>(port & 0xFF);
  return 1;
}

void UdpAddress::format_output() {
  // Has to run first, since the UDP text is built from output_buffer. The limit of 60 characters
  // leaves room for the slash, five digits and the NUL.
  IpAddress::format_output();
  if (valid_flag)
    std::snprintf(udp_output_buffer, sizeof udp_output_buffer, "%.60s/%d", output_buffer,
                  (address_buffer[4] << 8) | address_buffer[5]);
  else
    udp_output_buffer[0] = '\0';
}

// The bytes are stored even while the address is invalid, though get_port then reports 0 and the
// text stays empty.
void UdpAddress::set_port(unsigned short port) {
  address_buffer[4] = static_cast<unsigned char>(port >> 8);
  address_buffer[5] = static_cast<unsigned char>(port & 0xFF);
  format_output();
}

unsigned short UdpAddress::get_port() const {
  if (!valid_flag) return 0;
  return static_cast<unsigned short>((address_buffer[4] << 8) | address_buffer[5]);
}

// ---- IpxAddress -------------------------------------------------------------

IpxAddress::IpxAddress() : IpxAddress(10u) {}

IpxAddress::IpxAddress(std::uint32_t length) : Address(SMI_SYNTAX_OCTET_STRING, length) {}

IpxAddress::IpxAddress(const char* text) : IpxAddress() {
  valid_flag = IpxAddress::parse_address(text);
  IpxAddress::format_output();
}

IpxAddress::IpxAddress(const IpxAddress& other) : IpxAddress() {
  valid_flag = other.valid_flag;
  std::memmove(address_buffer, other.address_buffer, 10);
  IpxAddress::format_output();
}

IpxAddress::IpxAddress(const GenAddress& other) : IpxAddress() {
  if (other.valid() && (other.get_type() == type_ipx || other.get_type() == type_ipxsock)) {
    char text[80];
    // Drops the slash and the socket number, which would make the text too long for the IPX
    // parser.
    before_slash(other.get_printable(), text);
    valid_flag = IpxAddress::parse_address(text);
  }
  IpxAddress::format_output();
}

IpxAddress& IpxAddress::operator=(const IpxAddress& other) {
  if (this == &other) return *this;
  valid_flag = other.valid_flag;
  std::memmove(address_buffer, other.address_buffer, 10);
  format_output();
  return *this;
}

SnmpSyntax& IpxAddress::operator=(SnmpSyntax& other) {
  if (this == &other) return *this;
  valid_flag = 0;
  if (other.valid() && other.get_syntax() == SMI_SYNTAX_OCTET_STRING && take_bytes(other, 10))
    valid_flag = 1;
  format_output();
  return *this;
}

// Expects eight hex digits, a separator and twelve more digits, 21 characters in all, or 22 with a
// dash halfway through the second group. "00000001:00a0c9112233" gives the bytes 00 00 00 01 00 a0
// c9 11 22 33.
int IpxAddress::parse_address(const char* text) {
  if (!text || std::strlen(text) >= 30) return 0;
  char buf[30];
  std::snprintf(buf, sizeof buf, "%s", text);
  trim_white_space(buf);
  std::size_t n = std::strlen(buf);
  if (n != 21 && n != 22) return 0;
  for (std::size_t i = 0; i < n; ++i)
    buf[i] = static_cast<char>(std::tolower(static_cast<unsigned char>(buf[i])));
  if (n == 22) {
    if (buf[15] != '-') return 0;
    // Closes the gap left by the dash at index 15. The count n - 15 is 7: the six digits behind it
    // and the NUL.
    std::memmove(buf + 15, buf + 16, n - 15);
    --n;
  }
  const char sep = buf[8];
  if (sep != ':' && sep != '-' && sep != '.' && sep != ' ') return 0;
  const char* first = std::strchr(buf, sep);
  if (first != buf + 8 || std::strlen(first + 1) != 12) return 0;
  char digits[21];
  std::memcpy(digits, buf, 8);
  std::memcpy(digits + 8, buf + 9, 12);
  unsigned char bytes[10];
  for (int i = 0; i < 10; ++i) {
    const int hi = hex_value(digits[2 * i]);
    const int lo = hex_value(digits[2 * i + 1]);
    if (hi < 0 || lo < 0) return 0;
    bytes[i] = static_cast<unsigned char>(hi * 16 + lo);
  }
  std::memcpy(address_buffer, bytes, 10);
  return 1;
}

// Prints a dash whatever separator was read; the 21 characters can be parsed back.
void IpxAddress::format_output() {
  const unsigned char* b = address_buffer;
  if (valid_flag)
    std::snprintf(output_buffer, sizeof output_buffer,
                  "%02x%02x%02x%02x%c%02x%02x%02x%02x%02x%02x", b[0], b[1], b[2], b[3], '-',
                  b[4], b[5], b[6], b[7], b[8], b[9]);
  else
    output_buffer[0] = '\0';
}

int IpxAddress::get_hostid(MacAddress& mac) const {
  if (!valid_flag) return 0;
  char text[18];
  // The last six of the ten bytes are the node part, laid out like a MAC address. Passing them on
  // as text lets MacAddress set its own flag and text.
  const unsigned char* b = address_buffer + 4;
  std::snprintf(text, sizeof text, "%02x:%02x:%02x:%02x:%02x:%02x", b[0], b[1], b[2], b[3], b[4],
                b[5]);
  mac = MacAddress(text);
  return mac.valid() ? 1 : 0;
}

// ---- IpxSockAddress ---------------------------------------------------------

IpxSockAddress::IpxSockAddress() : IpxAddress(12u) {}

IpxSockAddress::IpxSockAddress(const char* text) : IpxSockAddress() {
  valid_flag = IpxSockAddress::parse_address(text);
  IpxSockAddress::format_output();
}

IpxSockAddress::IpxSockAddress(const IpxSockAddress& other) : IpxSockAddress() {
  valid_flag = other.valid_flag;
  std::memmove(address_buffer, other.address_buffer, 12);
  IpxSockAddress::format_output();
}

IpxSockAddress::IpxSockAddress(const IpxAddress& other) : IpxSockAddress() {
  valid_flag = other.valid();
  // The bytes are read through the descriptor because C++ does not let a derived class reach
  // protected members of a plain IpxAddress object. Only ten are copied, so the socket remains 0.
  const SmiOCTETS& s = other.smival.value.string;
  if (s.ptr) std::memmove(address_buffer, s.ptr, 10);
  IpxSockAddress::format_output();
}

IpxSockAddress::IpxSockAddress(const GenAddress& other) : IpxSockAddress() {
  if (other.valid() && (other.get_type() == type_ipxsock || other.get_type() == type_ipx))
    valid_flag = IpxSockAddress::parse_address(other.get_printable());
  IpxSockAddress::format_output();
}

IpxSockAddress& IpxSockAddress::operator=(const IpxSockAddress& other) {
  if (this == &other) return *this;
  valid_flag = other.valid_flag;
  std::memmove(address_buffer, other.address_buffer, 12);
  format_output();
  return *this;
}

SnmpSyntax& IpxSockAddress::operator=(SnmpSyntax& other) {
  if (this == &other) return *this;
  valid_flag = 0;
  if (other.valid() && other.get_syntax() == SMI_SYNTAX_OCTET_STRING) {
    // Text comes first: an IpxAddress source has only ten bytes but prints as an IPX address, so
    // it is accepted with socket 0. If the text does not parse, exactly twelve raw bytes are taken
    // instead; the failed parse has not touched the buffer.
    valid_flag = IpxSockAddress::parse_address(other.get_printable());
    if (!valid_flag && take_bytes(other, 12)) valid_flag = 1;
  }
  format_output();
  return *this;
}

int IpxSockAddress::parse_address(const char* text) {
  if (!text || std::strlen(text) >= 80) return 0;
  char buf[80];
  std::snprintf(buf, sizeof buf, "%s", text);
  unsigned short socket = 0;
  if (char* slash = std::strchr(buf, '/')) {
    *slash = '\0';
    socket = read_number(slash + 1);
  }
  // The socket is stored only after the IPX part is accepted. "/1105" becomes the bytes 4 and 81,
  // and a text without a slash gets socket 0.
  if (!IpxAddress::parse_address(buf)) return 0;
  address_buffer[10] = static_cast<unsigned char>(socket >> 8);
  address_buffer[11] = static_cast<unsigned char>(socket & 0xFF);
  return 1;
}

void IpxSockAddress::format_output() {
  IpxAddress::format_output();
  if (valid_flag)
    std::snprintf(sock_output_buffer, sizeof sock_output_buffer, "%.60s/%d", output_buffer,
                  (address_buffer[10] << 8) | address_buffer[11]);
  else
    sock_output_buffer[0] = '\0';
}

// On a valid address get_socket sees the new number at once, as it reads the bytes and not the
// text.
void IpxSockAddress::set_socket(unsigned short socket) {
  address_buffer[10] = static_cast<unsigned char>(socket >> 8);
  address_buffer[11] = static_cast<unsigned char>(socket & 0xFF);
}

unsigned short IpxSockAddress::get_socket() const {
  if (!valid_flag) return 0;
  return static_cast<unsigned short>((address_buffer[10] << 8) | address_buffer[11]);
}

// ---- MacAddress -------------------------------------------------------------

MacAddress::MacAddress() : Address(SMI_SYNTAX_OCTET_STRING, 6) {}

MacAddress::MacAddress(const char* text) : MacAddress() {
  valid_flag = MacAddress::parse_address(text);
  MacAddress::format_output();
}

MacAddress::MacAddress(const MacAddress& other) : MacAddress() {
  valid_flag = other.valid_flag;
  std::memmove(address_buffer, other.address_buffer, 6);
  MacAddress::format_output();
}

MacAddress::MacAddress(const GenAddress& other) : MacAddress() {
  if (other.valid() && other.get_type() == type_mac)
    valid_flag = MacAddress::parse_address(other.get_printable());
  MacAddress::format_output();
}

MacAddress& MacAddress::operator=(const MacAddress& other) {
  if (this == &other) return *this;
  valid_flag = other.valid_flag;
  std::memmove(address_buffer, other.address_buffer, 6);
  format_output();
  return *this;
}

SnmpSyntax& MacAddress::operator=(SnmpSyntax& other) {
  if (this == &other) return *this;
  valid_flag = 0;
  if (other.valid() && other.get_syntax() == SMI_SYNTAX_OCTET_STRING && take_bytes(other, 6))
    valid_flag = 1;
  format_output();
  return *this;
}

int MacAddress::parse_address(const char* text) {
  if (!text || std::strlen(text) >= 30) return 0;
  char buf[30];
  std::snprintf(buf, sizeof buf, "%s", text);
  trim_white_space(buf);
  if (std::strlen(buf) != 17) return 0;
  unsigned char bytes[6];
  // Pair i starts at index 3 * i, so the last one starts at 15 and ends the 17 characters. No
  // colon follows it, hence the test for i < 5.
  for (int i = 0; i < 6; ++i) {
    const char* p = buf + 3 * i;
    if (i < 5 && p[2] != ':') return 0;
    const int hi = hex_value(p[0]);
    const int lo = hex_value(p[1]);
    if (hi < 0 || lo < 0) return 0;
    bytes[i] = static_cast<unsigned char>(hi * 16 + lo);
  }
  std::memcpy(address_buffer, bytes, 6);
  return 1;
}

void MacAddress::format_output() {
  const unsigned char* b = address_buffer;
  if (valid_flag)
    std::snprintf(output_buffer, sizeof output_buffer, "%02x:%02x:%02x:%02x:%02x:%02x", b[0],
                  b[1], b[2], b[3], b[4], b[5]);
  else
    output_buffer[0] = '\0';
}

// Weights the three 16-bit words differently, so swapping unequal words changes the sum.
// 00:01:00:02:00:03 gives 1*19 + 2*13 + 3*7 = 66, and the largest sum, 65535 * 39, fits easily in
// 32 bits.
std::uint32_t MacAddress::hashFunction() const {
  const unsigned char* b = address_buffer;
  const std::uint32_t w0 = b[0] * 256u + b[1];
  const std::uint32_t w1 = b[2] * 256u + b[3];
  const std::uint32_t w2 = b[4] * 256u + b[5];
  return w0 * 19u + w1 * 13u + w2 * 7u;
}

// ---- GenAddress -------------------------------------------------------------

GenAddress::GenAddress() : Address(SMI_SYNTAX_NULL, 0) {}

GenAddress::GenAddress(const char* text) : GenAddress() {
  // The result can be ignored, because format_output derives valid_flag from whether an object is
  // held.
  GenAddress::parse_address(text);
  GenAddress::format_output();
}

GenAddress::GenAddress(const Address& other) : GenAddress() {
  if (other.valid()) {
    // A GenAddress source supplies a clone of the object inside it, so one wrapper never holds
    // another.
    if (const auto* gen = dynamic_cast<const GenAddress*>(&other)) {
      if (gen->address) hold(static_cast<Address*>(gen->address->clone()));
    } else {
      hold(static_cast<Address*>(other.clone()));
    }
  }
  GenAddress::format_output();
}

GenAddress::GenAddress(const GenAddress& other) : GenAddress() {
  if (other.address) hold(static_cast<Address*>(other.address->clone()));
  GenAddress::format_output();
}

GenAddress::~GenAddress() { delete address; }

// Takes ownership of a heap object and frees the former one; null just empties the holder. The
// argument must not be the object already held, or it would be deleted and then kept.
void GenAddress::hold(Address* held) {
  delete address;
  address = held;
}

GenAddress& GenAddress::operator=(const GenAddress& other) {
  if (this == &other) return *this;
  // The clone is a separate object, so each GenAddress can delete its own without affecting the
  // other.
  hold(other.address ? static_cast<Address*>(other.address->clone()) : nullptr);
  format_output();
  return *this;
}

SnmpSyntax& GenAddress::operator=(SnmpSyntax& other) {
  if (this == &other) return *this;
  hold(nullptr);
  if (other.valid()) {
    const SmiUINT32 code = other.get_syntax();
    if (code == SMI_SYNTAX_OCTET_STRING) {
      Address* fresh = nullptr;
      // Raw octets do not name their kind, so the length decides; six bytes give a UdpAddress
      // wherever they came from. An unlisted length leaves nothing held.
      switch (other.smival.value.string.len) {
        case 6: fresh = new UdpAddress(); break;
        case 4: fresh = new IpAddress(); break;
        case 10: fresh = new IpxAddress(); break;
        case 12: fresh = new IpxSockAddress(); break;
        default: break;
      }
      // The cast reaches the virtual assignment from SnmpSyntax, which runs the concrete class's
      // version; the deleted operator= in Address would otherwise hide it. A refused value leaves
      // the new object invalid, and format_output then drops it.
      if (fresh) *static_cast<SnmpSyntax*>(fresh) = other;
      hold(fresh);
    } else if (code == SMI_SYNTAX_IP_ADDRESS) {
      if (auto* gen = dynamic_cast<GenAddress*>(&other)) {
        if (gen->address) hold(static_cast<Address*>(gen->address->clone()));
      } else if (auto* addr = dynamic_cast<Address*>(&other)) {
        hold(static_cast<Address*>(addr->clone()));
      }
    }
  }
  format_output();
  return *this;
}

int GenAddress::parse_address(const char* text) {
  hold(nullptr);
  {
    auto* a = new IpxSockAddress(text);
    // Socket 0 is what a text without a socket part yields, so such a text is passed on to the
    // plain IPX class below.
    if (a->valid() && a->get_socket() != 0) return hold(a), 1;
    delete a;
  }
  {
    auto* a = new IpxAddress(text);
    if (a->valid()) return hold(a), 1;
    delete a;
  }
  {
    auto* a = new UdpAddress(text);
    if (a->valid() && a->get_port() != 0) return hold(a), 1;
    delete a;
  }
  {
    auto* a = new IpAddress(text);
    if (a->valid()) return hold(a), 1;
    delete a;
  }
  {
    auto* a = new MacAddress(text);
    if (a->valid()) return hold(a), 1;
    delete a;
  }
  return 0;
}

void GenAddress::format_output() {
  // Only a usable address is held; an unusable one leaves nothing.
  if (address && !address->valid()) hold(nullptr);
  // Mirrors the bytes, length and syntax of the held object, so code that reads this object's
  // smival gets the same value as from the object inside.
  if (address) {
    std::uint32_t n = address->smival.value.string.len;
    if (n > sizeof address_buffer) n = sizeof address_buffer;
    std::memmove(address_buffer, address->smival.value.string.ptr, n);
    smival.syntax = address->get_syntax();
    smival.value.string.len = n;
    valid_flag = 1;
  } else {
    std::memset(address_buffer, 0, sizeof address_buffer);
    smival.syntax = SMI_SYNTAX_NULL;
    smival.value.string.len = 0;
    valid_flag = 0;
  }
  smival.value.string.ptr = address_buffer;
}

}  // namespace vuredev
