// The other side of the interoperability checks: net-snmp's own encoder and
// decoder, behind an interface of plain types only, so that no translation
// unit sees net-snmp's declarations and VureDev's together.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace peer {

struct Binding {
  std::string name;   // dotted
  int type = 0;       // BER tag
  std::string value;  // integers in decimal, strings as bytes, OIDs dotted
};

struct Message {
  int version = -1;  // 0 SNMPv1, 1 SNMPv2c
  std::string community;
  int command = 0;
  std::uint32_t reqid = 0;
  std::string enterprise;
  std::string agent_addr;  // dotted
  long generic = -1;
  long specific = -1;
  std::uint32_t time = 0;
  std::vector<Binding> bindings;
};

// Decodes one message with net-snmp; false when it refuses it.
bool netsnmp_decode(const unsigned char* data, std::size_t len, Message* out);

// Encodes an SNMPv1 trap with net-snmp; empty on failure.
std::vector<unsigned char> netsnmp_encode_v1_trap(const Message& m);

}  // namespace peer
