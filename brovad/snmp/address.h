// VureDev's address classes: SMI values holding a transport address as raw
// bytes, parsed from text and printed back. An address that is not one of
// its class is invalid (valid() 0, text ""); nothing throws.
#pragma once

#include <cstdint>

#include "smi.h"

namespace vuredev {

// Names the concrete kind of an address. The constructors that convert from a GenAddress test it
// before they read the text, and type_invalid marks a GenAddress that holds nothing.
enum addr_type {
  type_ip = 0,
  type_ipx = 1,
  type_udp = 2,
  type_ipxsock = 3,
  type_mac = 4,
  type_invalid = 5,
};

class GenAddress;
class MacAddress;

// Holds the flag and the raw bytes that the address classes share, while each subclass supplies
// its parser and formatter. The text is derived from these two, so code that changes them has to
// call format_output for the text to match.
class Address : public SnmpSyntax {
 public:
  ~Address() override = default;
  int valid() const override { return valid_flag; }
  // The comparison operators work on this text. In the concrete classes the pointer leads into the
  // object itself, so the text changes at the next formatting and the pointer ends with the
  // object.
  virtual operator const char*() const = 0;
  virtual addr_type get_type() const = 0;
  // MacAddress overrides this; the other address classes here all hash to 0.
  virtual std::uint32_t hashFunction() const { return 0; }
  // Positions outside 0..39 refer to byte 0.
  unsigned char& operator[](int position);

 protected:
  Address(SmiUINT32 syntax, std::uint32_t length);
  // Each class copies its own bytes; the descriptor must keep pointing at
  // the object's own buffer.
  Address(const Address& other) = delete;
  // Declaring this hides the assignment inherited from SnmpSyntax, so each derived class declares
  // its own and a call through an Address pointer has to be cast to SnmpSyntax first.
  Address& operator=(const Address& other) = delete;

  // Returns 1 on success and 0 otherwise. The concrete classes leave valid_flag to the caller,
  // which stores the result there and then formats.
  virtual int parse_address(const char* text) = 0;
  virtual void format_output() = 0;
  // Drops leading blanks, then cuts the text at its first remaining blank.
  static void trim_white_space(char* text);
  // Takes `n` raw bytes (the class's own count) from a valid octet source.
  bool take_bytes(const SnmpSyntax& source, std::uint32_t n);

  int valid_flag = 0;
  // The longest kind, IPX with a socket, uses 12 of these bytes. Starting at zero is what gives
  // port or socket 0 to an address converted from one without.
  unsigned char address_buffer[40] = {};
};

bool operator==(const Address& a, const Address& b);
bool operator!=(const Address& a, const Address& b);
bool operator<(const Address& a, const Address& b);
bool operator<=(const Address& a, const Address& b);
bool operator>(const Address& a, const Address& b);
bool operator>=(const Address& a, const Address& b);
// A null text stands for "no address".
bool operator==(const Address& a, const char* b);
bool operator!=(const Address& a, const char* b);
bool operator<(const Address& a, const char* b);
bool operator<=(const Address& a, const char* b);
bool operator>(const Address& a, const char* b);
bool operator>=(const Address& a, const char* b);

// Four address bytes with a host name kept beside them. The text may be dotted decimal or a host
// name, so constructing from text can involve a lookup.
class IpAddress : public Address {
 public:
  IpAddress();
  IpAddress(const char* text);
  IpAddress(const IpAddress& other);
  IpAddress(const GenAddress& other);
  ~IpAddress() override = default;

  IpAddress& operator=(const IpAddress& other);
  SnmpSyntax& operator=(SnmpSyntax& other) override;

  const char* get_printable() const override { return output_buffer; }
  operator const char*() const override { return output_buffer; }
  SmiUINT32 get_syntax() const override { return SMI_SYNTAX_IP_ADDRESS; }
  // Gives a new heap object of the same concrete class, owned by the caller; GenAddress relies on
  // this to copy what it holds.
  SnmpSyntax* clone() const override { return new IpAddress(*this); }
  addr_type get_type() const override { return type_ip; }

  // The host name of the address, looked up in reverse when none is known.
  const char* friendly_name(int& status);
  void mask(const IpAddress& other);

 protected:
  // Lets UdpAddress build on this class with its own syntax and length.
  IpAddress(SmiUINT32 syntax, std::uint32_t length);
  int parse_address(const char* text) override;
  void format_output() override;
  int parse_dotted_ipstring(const char* text);
  int addr_to_friendly();
  void copy_ip(const IpAddress& other);

  char output_buffer[80] = {};
  // Empty means no name is known, which makes friendly_name look one up. Parsing a new address
  // clears it first.
  char iv_friendly_name[80] = {};
  int iv_friendly_name_status = 0;
};

// Adds the port in bytes 4 and 5, high byte first. As an SNMP value it is a six-byte octet string,
// not an IP address, so it overrides the syntax.
class UdpAddress : public IpAddress {
 public:
  UdpAddress();
  UdpAddress(const char* text);
  UdpAddress(const UdpAddress& other);
  UdpAddress(const IpAddress& other);
  UdpAddress(const GenAddress& other);
  ~UdpAddress() override = default;

  UdpAddress& operator=(const UdpAddress& other);
  SnmpSyntax& operator=(SnmpSyntax& other) override;

  const char* get_printable() const override { return udp_output_buffer; }
  operator const char*() const override { return udp_output_buffer; }
  SmiUINT32 get_syntax() const override { return SMI_SYNTAX_OCTET_STRING; }
  SnmpSyntax* clone() const override { return new UdpAddress(*this); }
  addr_type get_type() const override { return type_udp; }

  void set_port(unsigned short port);
  unsigned short get_port() const;

 protected:
  int parse_address(const char* text) override;
  void format_output() override;

 private:
  // Kept apart from the inherited output_buffer, which holds the address without its port and is
  // the source of this text.
  char udp_output_buffer[80] = {};
};

// Ten bytes, four for the network and six for the node, printed as two groups of hex digits.
class IpxAddress : public Address {
 public:
  IpxAddress();
  IpxAddress(const char* text);
  IpxAddress(const IpxAddress& other);
  IpxAddress(const GenAddress& other);
  ~IpxAddress() override = default;

  IpxAddress& operator=(const IpxAddress& other);
  SnmpSyntax& operator=(SnmpSyntax& other) override;

  const char* get_printable() const override { return output_buffer; }
  operator const char*() const override { return output_buffer; }
  SmiUINT32 get_syntax() const override { return SMI_SYNTAX_OCTET_STRING; }
  SnmpSyntax* clone() const override { return new IpxAddress(*this); }
  addr_type get_type() const override { return type_ipx; }

  // Fills mac from the node bytes and returns 1; an invalid address returns 0 and leaves mac
  // unchanged.
  int get_hostid(MacAddress& mac) const;

 protected:
  IpxAddress(std::uint32_t length);
  int parse_address(const char* text) override;
  void format_output() override;

  char output_buffer[80] = {};
};

// Adds the socket in bytes 10 and 11, high byte first. The syntax is inherited, since both IPX
// classes are octet strings.
class IpxSockAddress : public IpxAddress {
 public:
  IpxSockAddress();
  IpxSockAddress(const char* text);
  IpxSockAddress(const IpxSockAddress& other);
  IpxSockAddress(const IpxAddress& other);
  IpxSockAddress(const GenAddress& other);
  ~IpxSockAddress() override = default;

  IpxSockAddress& operator=(const IpxSockAddress& other);
  SnmpSyntax& operator=(SnmpSyntax& other) override;

  const char* get_printable() const override { return sock_output_buffer; }
  operator const char*() const override { return sock_output_buffer; }
  SnmpSyntax* clone() const override { return new IpxSockAddress(*this); }
  addr_type get_type() const override { return type_ipxsock; }

  // Stores the socket; the text follows at the next formatting.
  void set_socket(unsigned short socket);
  // Gives 0 for an invalid address as well as for socket 0; GenAddress uses this to tell plain IPX
  // from IPX with a socket.
  unsigned short get_socket() const;

 protected:
  int parse_address(const char* text) override;
  void format_output() override;

 private:
  char sock_output_buffer[80] = {};
};

// Six bytes, read from text only as colon-separated pairs of hex digits.
class MacAddress : public Address {
 public:
  MacAddress();
  MacAddress(const char* text);
  MacAddress(const MacAddress& other);
  MacAddress(const GenAddress& other);
  ~MacAddress() override = default;

  MacAddress& operator=(const MacAddress& other);
  SnmpSyntax& operator=(SnmpSyntax& other) override;

  const char* get_printable() const override { return output_buffer; }
  operator const char*() const override { return output_buffer; }
  SmiUINT32 get_syntax() const override { return SMI_SYNTAX_OCTET_STRING; }
  SnmpSyntax* clone() const override { return new MacAddress(*this); }
  addr_type get_type() const override { return type_mac; }
  std::uint32_t hashFunction() const override;

 protected:
  int parse_address(const char* text) override;
  void format_output() override;

 private:
  char output_buffer[80] = {};
};

// Any address: works out from the text (or the value) which kind it is and
// holds one object of that kind.
class GenAddress : public Address {
 public:
  GenAddress();
  GenAddress(const char* text);
  // Holds a clone, so the source may go away afterwards; an invalid source leaves this object
  // empty.
  GenAddress(const Address& other);
  GenAddress(const GenAddress& other);
  ~GenAddress() override;

  GenAddress& operator=(const GenAddress& other);
  SnmpSyntax& operator=(SnmpSyntax& other) override;

  // Text, syntax and kind are all asked of the held object, with fixed answers when there is none.
  const char* get_printable() const override { return address ? address->get_printable() : ""; }
  operator const char*() const override { return get_printable(); }
  SmiUINT32 get_syntax() const override {
    return address ? address->get_syntax() : SMI_SYNTAX_NULL;
  }
  SnmpSyntax* clone() const override { return new GenAddress(*this); }
  addr_type get_type() const override { return address ? address->get_type() : type_invalid; }

 protected:
  int parse_address(const char* text) override;
  void format_output() override;

 private:
  void hold(Address* held);

  // Owned by this object. Null means there is no address, and format_output also drops an invalid
  // one, so after formatting valid_flag is 1 exactly when this is set.
  Address* address = nullptr;
};

}  // namespace vuredev
